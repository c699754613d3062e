# The Windows build (a cross build with MinGW-w64): one portable coilix.exe
# that needs nothing but Windows' own libraries.

enable_language(RC)

# Every library linked in, the compiler's own ones included, so that the exe
# runs from any folder alone. The windowed subsystem: a double click opens no
# console window (the program attaches to the console it was started from).
# No symbols (a player has no use for them) and no time stamp in the file, so
# that the same sources give the same bytes.
target_link_options(coilix PRIVATE -static -mwindows -s -Wl,--no-insert-timestamp)

# The icon, made from the PNG icons by a tool built for the build machine.
set(COILIX_HOST_PNG2ICO "" CACHE FILEPATH "png2ico built for the build machine")
if(NOT EXISTS "${COILIX_HOST_PNG2ICO}")
    message(FATAL_ERROR "The Windows build needs -DCOILIX_HOST_PNG2ICO=<png2ico built natively>")
endif()
set(COILIX_ICON_SIZES 16 24 32 48 64 128 256)
set(COILIX_ICON_PNGS)
foreach(size IN LISTS COILIX_ICON_SIZES)
    list(APPEND COILIX_ICON_PNGS "${CMAKE_SOURCE_DIR}/assets/icons/${size}.png")
endforeach()
set(COILIX_ICON_FILE "${CMAKE_BINARY_DIR}/coilix.ico")
add_custom_command(
    OUTPUT "${COILIX_ICON_FILE}"
    COMMAND "${COILIX_HOST_PNG2ICO}" "${COILIX_ICON_FILE}" ${COILIX_ICON_PNGS}
    DEPENDS "${COILIX_HOST_PNG2ICO}" ${COILIX_ICON_PNGS}
    COMMENT "Making the icon"
    VERBATIM)
configure_file(cmake/coilix.rc.in "${CMAKE_BINARY_DIR}/coilix.rc" @ONLY)
target_sources(coilix PRIVATE "${CMAKE_BINARY_DIR}/coilix.rc")
set_source_files_properties("${CMAKE_BINARY_DIR}/coilix.rc" PROPERTIES
    OBJECT_DEPENDS "${COILIX_ICON_FILE}")
