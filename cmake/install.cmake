# Installing Coilix like any desktop game: the program, its desktop entry,
# AppStream metainfo, icons, man page and documents, in the places the
# freedesktop.org and Debian conventions name (GNUInstallDirs), so that
# `cmake --install` and the .deb put the same files in the same places.
include(GNUInstallDirs)

set(COILIX_ICON_SIZES 16 24 32 48 64 128 256)

install(TARGETS coilix RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(FILES "${CMAKE_SOURCE_DIR}/dist/${COILIX_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_SOURCE_DIR}/dist/${COILIX_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
foreach(size IN LISTS COILIX_ICON_SIZES)
    install(FILES "${CMAKE_SOURCE_DIR}/assets/icons/${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME "${COILIX_APP_ID}.png")
endforeach()

# Manual pages are installed compressed, as man-db and Debian expect; -n keeps
# the file's name and time out of it, so that every build gives the same bytes.
set(COILIX_MAN_PAGE "${CMAKE_BINARY_DIR}/man/coilix.6")
add_custom_command(
    OUTPUT "${COILIX_MAN_PAGE}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/docs/coilix.6" "${COILIX_MAN_PAGE}"
    COMMAND gzip -9nf "${COILIX_MAN_PAGE}"
    DEPENDS "${CMAKE_SOURCE_DIR}/docs/coilix.6"
    COMMENT "Compressing the manual page"
    VERBATIM)
add_custom_target(coilix_man_page ALL DEPENDS "${COILIX_MAN_PAGE}.gz")
install(FILES "${COILIX_MAN_PAGE}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

install(FILES "${CMAKE_SOURCE_DIR}/README.md" "${CMAKE_SOURCE_DIR}/LICENSE"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
