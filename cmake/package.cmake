# The Debian package, built by CPack's DEB generator (scripts/package.sh).
# The run-time dependencies come from dpkg-shlibdeps, which reads them off the
# libraries the program is linked with, so they can never go stale.

set(COILIX_MAINTAINER "The Coilix developers <coilix@example.org>")

# What Debian wants beside every package's files: the licence in its
# machine-readable copyright format and a compressed changelog. Only the
# package gets them; a plain install has README.md and LICENSE.
option(COILIX_DEBIAN_DOCS "Install the Debian copyright and changelog files" OFF)
if(COILIX_DEBIAN_DOCS)
    add_custom_command(
        OUTPUT "${CMAKE_BINARY_DIR}/debian/changelog.gz"
        COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/dist/debian/changelog"
                "${CMAKE_BINARY_DIR}/debian/changelog"
        COMMAND gzip -9nf "${CMAKE_BINARY_DIR}/debian/changelog"
        DEPENDS "${CMAKE_SOURCE_DIR}/dist/debian/changelog"
        VERBATIM)
    add_custom_target(coilix_debian_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/debian/changelog.gz")
    install(FILES "${CMAKE_SOURCE_DIR}/dist/debian/copyright"
                  "${CMAKE_BINARY_DIR}/debian/changelog.gz"
            DESTINATION "${CMAKE_INSTALL_DOCDIR}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME coilix)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${COILIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "snake arcade game: hunt the rabbits, beware of the mongooses")
set(CPACK_PACKAGE_DESCRIPTION
    "Coilix is a faithful re-creation of a DOS-era arcade game. You steer a
snake over a field whose edges join, hunting the rabbits that hop about it;
from level 2 on, mongooses come out of four holes, and the snake can travel
underground. Five levels, each with its ten best scores. It plays exactly
like the original, in its four-colour picture with the PC speaker's tones,
in a resizable window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/coilix/coilix")
include(CPack)
