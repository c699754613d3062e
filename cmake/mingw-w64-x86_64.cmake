# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread
# model, whose C++ library has std::thread and std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(COILIX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${COILIX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${COILIX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${COILIX_MINGW_PREFIX}-windres)

# Libraries and headers come from the MinGW-w64 tree and from the prefixes
# given on the command line (SDL2 built for Windows), never from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${COILIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
