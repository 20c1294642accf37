# Include roots, one per source folder. Sources spell a header from the top of the tree
# ("platform/forms_runtime/forms.h", "menu/menu.h"), but the top of the tree would put every
# folder within reach of every target. So each folder gets a root of its own in the build tree
# that holds only that folder's headers (not those of its subfolders), each as a one-line header
# that includes the real one: compiler messages and editors still point at the file in the
# source tree.
#
#   orvane_headers(<target> <PUBLIC|PRIVATE|INTERFACE> <folder>...)
#
# adds the roots of the folders (relative to the top, e.g. platform or platform/qt) to the
# target's include path. The folder's headers are looked up again whenever the build runs, so a
# new header needs no edit here.
#
#   orvane_private_headers(<folder> HEADERS <header>... [FRIENDS <folder>...])
#
# keeps some of a folder's headers out of its root: they go in a second root, which
# orvane_headers adds only to a target made in the folder itself or in one of its friends (the
# folders that must look inside, named here and nowhere else). Anyone else who includes one
# does not compile. The folder's own CMakeLists.txt says so.

# Writes the forwarding headers of a root: one for each header of the list, none for another.
function(orvane_write_header_root root headers)
    # Forwarding headers of headers that are gone would hide the error of including them.
    file(GLOB_RECURSE previous RELATIVE "${root}" "${root}/*.h")
    if(headers)
        list(REMOVE_ITEM previous ${headers})
    endif()
    foreach(stale IN LISTS previous)
        file(REMOVE "${root}/${stale}")
    endforeach()
    foreach(header IN LISTS headers)
        file(CONFIGURE OUTPUT "${root}/${header}"
             CONTENT "#pragma once\n#include \"${PROJECT_SOURCE_DIR}/${header}\"\n" @ONLY)
    endforeach()
endfunction()

function(orvane_private_headers folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;FRIENDS")
    string(REPLACE "/" "_" name "${folder}")
    set(private "")
    foreach(header IN LISTS arg_HEADERS)
        if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${folder}/${header}")
            message(FATAL_ERROR "orvane_private_headers: no ${folder}/${header}")
        endif()
        list(APPEND private "${folder}/${header}")
    endforeach()
    set_property(GLOBAL PROPERTY ORVANE_PRIVATE_HEADERS_${name} "${private}")
    set_property(GLOBAL PROPERTY ORVANE_HEADER_FRIENDS_${name} "${folder};${arg_FRIENDS}")
    # A root made before (the icon tool's, cmake/icon_tool.cmake) loses the private headers.
    set_property(GLOBAL PROPERTY ORVANE_HEADER_ROOT_${name} FALSE)
    orvane_header_root("${folder}" root)
endfunction()

function(orvane_header_root folder out_var)
    string(REPLACE "/" "_" name "${folder}")
    set(root "${PROJECT_BINARY_DIR}/include/${name}")
    get_property(done GLOBAL PROPERTY ORVANE_HEADER_ROOT_${name})
    if(NOT done)
        file(GLOB headers CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
             "${PROJECT_SOURCE_DIR}/${folder}/*.h")
        get_property(private GLOBAL PROPERTY ORVANE_PRIVATE_HEADERS_${name})
        if(private)
            list(REMOVE_ITEM headers ${private})
        endif()
        orvane_write_header_root("${root}" "${headers}")
        orvane_write_header_root("${root}_private" "${private}")
        set_property(GLOBAL PROPERTY ORVANE_HEADER_ROOT_${name} TRUE)
    endif()
    set(${out_var} "${root}" PARENT_SCOPE)
endfunction()

function(orvane_headers target scope)
    foreach(folder IN LISTS ARGN)
        orvane_header_root("${folder}" root)
        target_include_directories(${target} ${scope} "${root}")
        # The private root, for the folder's own targets and its friends', and never passed on
        # to a target that links them.
        string(REPLACE "/" "_" name "${folder}")
        get_property(private GLOBAL PROPERTY ORVANE_PRIVATE_HEADERS_${name})
        get_property(friends GLOBAL PROPERTY ORVANE_HEADER_FRIENDS_${name})
        file(RELATIVE_PATH here "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
        if(private AND here IN_LIST friends AND NOT scope STREQUAL "INTERFACE")
            target_include_directories(${target} PRIVATE "${root}_private")
        endif()
    endforeach()
endfunction()
