# `cpack` in a configured build directory makes the Debian package from the install rules
# (cmake/install.cmake). Its Depends come from the shared libraries that the installed binary
# really links, through dpkg-shlibdeps (package dpkg-dev; CPack also needs `file`).
set(ORVANE_PACKAGE_MAINTAINER "The Orvane developers <orvane@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Orvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop program that edits its own menu bar while it runs")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvane's main window edits its own menu bar: it adds new popups to the bar, and a click\n"
    "on any menu item opens a dialog that inserts an item or a sub-menu before or after it or\n"
    "deletes it, emptied popups going with it. The whole menu tree can be written as a table\n"
    "to the debug output.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME orvane)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

include(CPack)
