#!/usr/bin/env bash
# Rewrites the golden screenshots from the current build, after a deliberate
# change of the pictures: look at every one of them before committing.
# usage: tests/golden/update.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
coilix=$(cd "${1:?usage: update.sh BUILD_DIR}" && pwd)/coilix
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '100 l\n' > wink.txt
"$coilix" --headless --script wink.txt --epoch 0 \
    --shot 50:"$here/title.png" --shot 100:"$here/wink_frame_0.png" \
    --shot 140:"$here/wink_frame_1.png" --shot 180:"$here/wink_frame_2.png"
