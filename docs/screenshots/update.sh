#!/usr/bin/env bash
# Makes the screenshots that the AppStream metainfo shows in software centres,
# with the headless runner: the title, and a round on level 3. Look at them before committing.
# usage: docs/screenshots/update.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
coilix=$(cd "${1:?usage: update.sh BUILD_DIR}" && pwd)/coilix
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '0 l\n10 l\n20 p\n2000 down\n3500 right\n6000 up\n7000 left\n' > round.txt
"$coilix" --headless --epoch 0 --shot 50:"$here/title.png"
"$coilix" --headless --script round.txt --epoch 0 --shot 15000:"$here/round.png" --max-ms 15001
