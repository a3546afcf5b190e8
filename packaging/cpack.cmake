# The Debian package: cmake --build build --target package writes
# build/korvex_VERSION_ARCH.deb with everything the install rules install.
set(KORVEX_PACKAGE_MAINTAINER "Korvex Log Analyzer developers <maintainers@korvex.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvex)
set(CPACK_PACKAGE_VENDOR "Korvex Log Analyzer developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "statistics from the console logs of team capture-the-flag games")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVEX_PACKAGE_MAINTAINER}")
# Not "games": Debian keeps that section for games, whose programs live in
# /usr/games. This one analyses their logs, from /usr/bin.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the libraries the programs link, Qt 6 among them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Reports and korvex --open go to the browser through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary above is its first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Korvex Log Analyzer reads the console log of a team capture-the-flag shooter,
recognises every kill, suicide, flag event and sentry-gun kill, places the
players on Red or Blue, counts per player and writes an HTML report: a frag
table, a flag table and one weapon table per class.
.
The package holds the desktop program korvex-log-analyzer (Qt 6) and the
command-line program korvex, which analyses one or several logs for scripts.")

include(CPack)
