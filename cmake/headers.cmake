# Include roots, one per source folder. Sources spell a header from the top of the tree
# ("platform/forms.h", "menu/menu.h"), but the top of the tree would put every folder within
# reach of every target. So each folder gets a root of its own in the build tree that holds only
# that folder's headers (not those of its subfolders), each as a one-line header that includes
# the real one: compiler messages and editors still point at the file in the source tree.
#
#   orvane_headers(<target> <PUBLIC|PRIVATE|INTERFACE> <folder>...)
#
# adds the roots of the folders (relative to the top, e.g. platform or platform/qt) to the
# target's include path. The folder's headers are looked up again whenever the build runs, so a
# new header needs no edit here.

function(orvane_header_root folder out_var)
    string(REPLACE "/" "_" name "${folder}")
    set(root "${PROJECT_BINARY_DIR}/include/${name}")
    get_property(done GLOBAL PROPERTY ORVANE_HEADER_ROOT_${name})
    if(NOT done)
        file(GLOB headers CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
             "${PROJECT_SOURCE_DIR}/${folder}/*.h")
        # Forwarding headers of headers that are gone would hide the error of including them.
        file(GLOB_RECURSE previous RELATIVE "${root}" "${root}/*.h")
        list(REMOVE_ITEM previous ${headers})
        foreach(stale IN LISTS previous)
            file(REMOVE "${root}/${stale}")
        endforeach()
        foreach(header IN LISTS headers)
            file(CONFIGURE OUTPUT "${root}/${header}"
                 CONTENT "#pragma once\n#include \"${PROJECT_SOURCE_DIR}/${header}\"\n" @ONLY)
        endforeach()
        set_property(GLOBAL PROPERTY ORVANE_HEADER_ROOT_${name} TRUE)
    endif()
    set(${out_var} "${root}" PARENT_SCOPE)
endfunction()

function(orvane_headers target scope)
    foreach(folder IN LISTS ARGN)
        orvane_header_root("${folder}" root)
        target_include_directories(${target} ${scope} "${root}")
    endforeach()
endfunction()
