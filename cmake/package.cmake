# `cpack` in a configured build directory makes the Debian package from the install rules
# (cmake/install.cmake). Its Depends come from the shared libraries that the installed binary
# really links, through dpkg-shlibdeps (package dpkg-dev; CPack also needs `file`).
set(ORVANE_PACKAGE_MAINTAINER "The Orvane developers <orvane@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${ORVANE_VENDOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop program that edits its own menu bar while it runs")
# The extended description of the package: lines of at most 79 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Orvane's main window edits its own menu bar: it adds new popups to the bar,\n"
    "and a click on any menu item opens a dialog that inserts an item or a\n"
    "sub-menu before or after it or deletes it, emptied popups going with it.\n"
    "The whole menu tree can be written as a table to the debug output.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME orvane)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The forms use Qt's private API (platform/qt/CMakeLists.txt), which holds only for the Qt version
# they were built against: Debian's Qt libraries give that version as qt6-base-abi.
if(ORVANE_USES_QT_PRIVATE_API)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-base-abi (= ${Qt6_VERSION})")
endif()
# Qt's Wayland platform plugin is loaded at run time, so the library dependencies do not name
# it; without it a Wayland desktop runs the program through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

include(CPack)
