# orvane.exe's own resources on Windows: the program's icon, drawn at build time from the main
# window's XPM pictures by the icon tool (cmake/icon_tool.cmake), and its version.
#
# The tool runs where the build runs. A Windows build made on another system (mingw-w64 on
# Linux) builds it there with that system's compiler, as a project of its own that holds only the
# tool; a build on Windows itself builds it as one of its targets.
if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    set(ORVANE_ICON_TOOL ${PROJECT_BINARY_DIR}/host-tools/orvane_icon_files)
    ExternalProject_Add(orvane_host_icon_tool
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${PROJECT_BINARY_DIR}/host-tools
        CMAKE_ARGS -DORVANE_ICON_TOOL_ONLY=ON -DCMAKE_BUILD_TYPE=Release
        BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target orvane_icon_files
        INSTALL_COMMAND ""
        # The tool's own build decides whether anything changed.
        BUILD_ALWAYS TRUE
        BUILD_BYPRODUCTS ${ORVANE_ICON_TOOL})
    set(ORVANE_ICON_TOOL_DEPENDS orvane_host_icon_tool ${ORVANE_ICON_TOOL})
else()
    include(${PROJECT_SOURCE_DIR}/cmake/icon_tool.cmake)
    set(ORVANE_ICON_TOOL orvane_icon_files)
    set(ORVANE_ICON_TOOL_DEPENDS orvane_icon_files)
endif()

# The icon file: the 16 x 16 picture, the 32 x 32 one as it is and scaled up 2 and 8 times
# (image index in Icons::MainWindow():scale).
set(ORVANE_ICO ${PROJECT_BINARY_DIR}/app/orvane.ico)

# Adds the icon and the version resource to the program's target; called in app/, where the
# icon is drawn.
function(orvane_windows_resources target)
    add_custom_command(
        OUTPUT ${ORVANE_ICO}
        COMMAND ${ORVANE_ICON_TOOL} --ico ${ORVANE_ICO} 1:1 0:1 0:2 0:8
        DEPENDS ${ORVANE_ICON_TOOL_DEPENDS}
        COMMENT "Drawing the program's icon"
        VERBATIM)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/resources.rc)
    configure_file(${PROJECT_SOURCE_DIR}/app/resources.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    # windres reads the icon, but CMake does not see that in the .rc.
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ORVANE_ICO})
endfunction()
