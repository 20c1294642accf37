# The Windows packages, both made by `cpack` from the install rules below (./dev package-windows):
# a zip of orvane.exe (the compiler's runtime linked in, so it runs alone), the README and the
# licence; and an installer made with NSIS (makensis, Debian's package nsis) from the project's
# own script template, packaging/windows/NSIS.template.in. One of each per architecture, named
# with the version and the architecture (x86_64 or i686).

# The README written for Windows users and the licence, as text files that Notepad opens, with
# Windows line ends.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
               ${PROJECT_BINARY_DIR}/packaging/README-windows.txt @ONLY)
set(ORVANE_WINDOWS_TEXTS "")
foreach(text IN ITEMS ${PROJECT_BINARY_DIR}/packaging/README-windows.txt:README.txt
                      ${PROJECT_SOURCE_DIR}/LICENSE:LICENSE.txt)
    string(REPLACE ":" ";" text "${text}")
    list(GET text 0 from)
    list(GET text 1 to)
    add_custom_command(
        OUTPUT ${PROJECT_BINARY_DIR}/packaging/${to}
        COMMAND ${CMAKE_COMMAND} -DFROM=${from}
                -DTO=${PROJECT_BINARY_DIR}/packaging/${to}
                -P ${PROJECT_SOURCE_DIR}/packaging/windows/crlf.cmake
        DEPENDS ${from} ${PROJECT_SOURCE_DIR}/packaging/windows/crlf.cmake
        VERBATIM)
    list(APPEND ORVANE_WINDOWS_TEXTS ${PROJECT_BINARY_DIR}/packaging/${to})
endforeach()
add_custom_target(orvane_windows_texts ALL DEPENDS ${ORVANE_WINDOWS_TEXTS})

# The release program is stripped when it is linked, so that the zip and the installer hold the
# very same file (a strip by cpack for each would stamp each copy with its own time).
target_link_options(orvane PRIVATE $<$<CONFIG:Release>:-s>)

# Everything in one folder: the zip's, and the installer's under Program Files.
install(TARGETS orvane RUNTIME DESTINATION .)
install(FILES ${ORVANE_WINDOWS_TEXTS} DESTINATION .)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(ORVANE_WINDOWS_ARCH x86_64)
else()
    set(ORVANE_WINDOWS_ARCH i686)
endif()

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "${ORVANE_VENDOR}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# orvane-1.0.0-windows-x86_64.zip; the installer adds -setup (packaging/windows/cpack_files.cmake).
set(CPACK_PACKAGE_FILE_NAME orvane-${PROJECT_VERSION}-windows-${ORVANE_WINDOWS_ARCH})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/windows/cpack_files.cmake)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${PROJECT_NAME})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# The installer: the project's template before CPack's own.
list(PREPEND CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)
set(CPACK_NSIS_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_NSIS_DISPLAY_NAME ${PROJECT_NAME})
set(CPACK_NSIS_MUI_ICON ${ORVANE_ICO})
set(CPACK_NSIS_MUI_UNIICON ${ORVANE_ICO})
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# Read by the template: the mutex that tells that Orvane runs (the program keeps it).
set(CPACK_NSIS_ORVANE_RUNNING_MUTEX ${ORVANE_RUNNING_MUTEX})
# Read by the template: the 64-bit installer writes into the 64-bit Program Files and registry.
set(CPACK_NSIS_ORVANE_64BIT 0)
if(ORVANE_WINDOWS_ARCH STREQUAL x86_64)
    set(CPACK_NSIS_ORVANE_64BIT 1)
endif()

include(CPack)
