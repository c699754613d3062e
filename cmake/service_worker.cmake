# Writes the service worker with the hash of the page's files in place of
# BUILD_VERSION, so that each build that changes a file is a new worker.
#
#   cmake -DWORKER=sw.js -DOUT=build/sw.js -DFILES="a;b" -P service_worker.cmake

set(hashes "")
foreach(file IN LISTS FILES)
    file(SHA256 "${file}" digest)
    string(APPEND hashes "${digest}\n")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 version)
file(READ "${WORKER}" worker)
string(REPLACE "BUILD_VERSION" "${version}" worker "${worker}")
file(WRITE "${OUT}" "${worker}")
