# What `cmake --install` puts where: the program, its manual page, its desktop entry, its icon in
# the hicolor theme and its AppStream metainfo (the Debian package adds its copyright and
# changelog, cmake/package.cmake). The desktop entry, the icon and the metainfo share one id.
include(GNUInstallDirs)

set(ORVANE_APP_ID org.orvane.Orvane)

install(TARGETS orvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page, compressed as Debian's policy wants it (gzip -9, no name or time stamp).
find_program(ORVANE_GZIP gzip REQUIRED)
configure_file(${PROJECT_SOURCE_DIR}/packaging/orvane.1.in ${PROJECT_BINARY_DIR}/packaging/orvane.1
               @ONLY)
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/packaging/orvane.1.gz
    COMMAND ${ORVANE_GZIP} -9nf -k ${PROJECT_BINARY_DIR}/packaging/orvane.1
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/orvane.1
    VERBATIM)
add_custom_target(orvane_manual ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/orvane.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/orvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${ORVANE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${PROJECT_SOURCE_DIR}/packaging/${ORVANE_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${ORVANE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${ORVANE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The theme's PNGs are made at build time from the main window's own XPM pictures: the 16 x 16
# image as it is, the 32 x 32 image as it is and scaled up by whole factors with every pixel
# copied, so launchers that want a large icon get a sharp one.
include(${PROJECT_SOURCE_DIR}/cmake/icon_tool.cmake)

set(ORVANE_ICON_PNGS "")
# size:image index in Icons::MainWindow():scale
foreach(icon IN ITEMS 16:1:1 32:0:1 64:0:2 128:0:4 256:0:8)
    string(REPLACE ":" ";" icon "${icon}")
    list(GET icon 0 size)
    list(GET icon 1 image)
    list(GET icon 2 scale)
    set(dir ${PROJECT_BINARY_DIR}/packaging/icons/hicolor/${size}x${size}/apps)
    add_custom_command(
        OUTPUT ${dir}/${ORVANE_APP_ID}.png
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND orvane_icon_files ${image} ${scale} ${dir}/${ORVANE_APP_ID}.png
        DEPENDS orvane_icon_files
        COMMENT "Drawing the ${size}x${size} icon"
        VERBATIM)
    list(APPEND ORVANE_ICON_PNGS ${dir}/${ORVANE_APP_ID}.png)
    install(FILES ${dir}/${ORVANE_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(orvane_icons ALL DEPENDS ${ORVANE_ICON_PNGS})
