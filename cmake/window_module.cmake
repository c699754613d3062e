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
include(${CMAKE_CURRENT_LIST_DIR}/loadable_modules.cmake)

set_target_properties(coilix_core coilix_sdl PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

coilix_add_module(coilix_window coilix-window ${COILIX_WINDOW_MODULE_SOURCES})
target_link_libraries(coilix_window PRIVATE coilix_sdl)

target_sources(coilix PRIVATE ${COILIX_WINDOW_LOADER_SOURCES})
target_compile_definitions(coilix PRIVATE COILIX_WINDOW_MODULE=1)
