# The window backend as a module, coilix-window.so, which the program loads
# with dlopen() only when it is about to open a window: a headless run, the
# tests' usual case, then starts without SDL and the libraries it pulls in
# (sound servers, Wayland, X11, codecs), which took most of its time.
#
# The module holds the SDL files and what of the core they use; the program
# keeps its own copy of that core, so nothing crosses between the two but the
# platform interface. Everything that goes into the module is built as
# position-independent code, with hidden symbols, so that it is no slower in
# the program and the module shows the loader one symbol: its entry point.
include(GNUInstallDirs)

set_target_properties(coilix_core coilix_sdl PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

add_library(coilix_window MODULE ${COILIX_WINDOW_MODULE_SOURCES})
target_link_libraries(coilix_window PRIVATE coilix_sdl coilix_warnings)
# Beside the program in the build tree, where the program looks first.
set_target_properties(coilix_window PROPERTIES
    PREFIX ""
    OUTPUT_NAME coilix-window
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
# The static libraries' symbols stay inside the module. Every symbol the
# module uses must be found when it is linked (a sanitizer's run-time library,
# which only the program carries, is the exception) and again when it is
# loaded (-z now), so that an SDL that does not fit gives a message when the
# window opens instead of ending the game when a missing function is called.
target_link_options(coilix_window PRIVATE -Wl,--exclude-libs,ALL -Wl,-z,now)
if(NOT COILIX_SANITIZE)
    target_link_options(coilix_window PRIVATE -Wl,--no-undefined)
endif()

# Installed in a private library folder, found from the program's own
# folder, so that the installed tree can move as a whole (a DESTDIR, another
# prefix) and no library search path is needed.
set(COILIX_WINDOW_MODULE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/coilix")
file(RELATIVE_PATH COILIX_WINDOW_MODULE_RELATIVE_DIR "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBDIR}/coilix")
# Debian's rule for shared libraries: readable, not executable.
install(TARGETS coilix_window
        LIBRARY DESTINATION "${COILIX_WINDOW_MODULE_INSTALL_DIR}"
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

target_sources(coilix PRIVATE ${COILIX_WINDOW_LOADER_SOURCES})
target_link_libraries(coilix PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(coilix PRIVATE
    COILIX_WINDOW_MODULE=1
    COILIX_WINDOW_MODULE_RELATIVE_DIR="${COILIX_WINDOW_MODULE_RELATIVE_DIR}")
# Building the program builds its window.
add_dependencies(coilix coilix_window)
