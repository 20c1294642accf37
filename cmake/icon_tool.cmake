# The icon tool: draws the main window's own XPM pictures as PNG files (the Linux icon theme) and
# as a Windows .ico (the program's icon resource, the installer's icon). It runs at build time on
# the machine that builds, so a Windows build made elsewhere builds it for that machine
# (cmake/windows_package.cmake).
add_executable(orvane_icon_files
    ${PROJECT_SOURCE_DIR}/packaging/icon_files.cpp
    ${PROJECT_SOURCE_DIR}/forms/icons.cpp
)
orvane_target_defaults(orvane_icon_files)
orvane_headers(orvane_icon_files PRIVATE
    forms platform platform/forms_runtime platform/window_service)
