# What every module of the program's own shares: the loader in the program,
# the private library folder it is installed in, and how a module is linked.
# A module is a shared object that the program loads with dlopen() only when
# the part in it is used (the window, ranked play's network), so that a run
# without that part starts without the libraries it pulls in.
include_guard(GLOBAL)
include(GNUInstallDirs)

# Installed in a private library folder, found from the program's own
# folder, so that the installed tree can move as a whole (a DESTDIR, another
# prefix) and no library search path is needed.
set(COILIX_MODULE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/coilix")
file(RELATIVE_PATH COILIX_MODULE_RELATIVE_DIR "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBDIR}/coilix")

# The loader, in the program only: it finds a module, checks the file and
# loads it.
add_library(coilix_module_loader STATIC ${COILIX_MODULE_LOADER_SOURCES})
target_include_directories(coilix_module_loader PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(coilix_module_loader PUBLIC ${CMAKE_DL_LIBS} PRIVATE coilix_warnings)
target_compile_definitions(coilix_module_loader PRIVATE
    COILIX_MODULE_RELATIVE_DIR="${COILIX_MODULE_RELATIVE_DIR}")
target_link_libraries(coilix PRIVATE coilix_module_loader)

# coilix_add_module(TARGET FILE_STEM SOURCES...): the module FILE_STEM.so
# beside the program in the build tree, where the program looks first, and
# in the private library folder once installed. Building the program builds
# its modules.
function(coilix_add_module target file_stem)
    add_library(${target} MODULE ${ARGN})
    target_link_libraries(${target} PRIVATE coilix_warnings)
    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/src")
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${file_stem}
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}"
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    # The static libraries' symbols stay inside the module, which shows the
    # loader one symbol: its entry point. Every symbol the module uses must
    # be found when it is linked (a sanitizer's run-time library, which only
    # the program carries, is the exception) and again when it is loaded (-z
    # now), so that a library that does not fit gives a message when the
    # module loads instead of ending the game when a missing function is
    # called.
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,-z,now)
    if(NOT COILIX_SANITIZE)
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    # Debian's rule for shared libraries: readable, not executable.
    install(TARGETS ${target}
            LIBRARY DESTINATION "${COILIX_MODULE_INSTALL_DIR}"
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    add_dependencies(coilix ${target})
endfunction()
