# The private headers stay private (cmake/headers.cmake, orvane_private_headers): each source
# of a pair is compiled, syntax only, with the include path of the target named, the public
# header must compile and the private one must fail for want of the header alone.
#   cmake -DCXX=<compiler> -DSOURCES=<dir> -DFORMS_CORE=<dirs> -DMENU=<dirs> -P check.cmake
# (the include paths as |-separated lists).
function(compile includes source out_rc out_text)
    string(REPLACE "|" ";" dirs "${includes}")
    set(flags "")
    foreach(dir IN LISTS dirs)
        list(APPEND flags "-I${dir}")
    endforeach()
    execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${SOURCES}/${source}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(${out_rc} ${rc} PARENT_SCOPE)
    set(${out_text} "${out}" PARENT_SCOPE)
endfunction()

macro(check target public private header)
    compile("${${target}}" ${public} rc out)
    if(NOT rc EQUAL 0)
        message(SEND_ERROR "${public} (${target}'s include path) does not compile:\n${out}")
    endif()
    compile("${${target}}" ${private} rc out)
    if(rc EQUAL 0)
        message(SEND_ERROR "${private} compiles: ${header} is within ${target}'s reach")
    elseif(NOT out MATCHES "${header}")
        message(SEND_ERROR "${private} fails for another reason than a missing ${header}:\n${out}")
    else()
        message(STATUS "${header} is out of ${target}'s reach")
    endif()
endmacro()

check(FORMS_CORE service_api_from_forms_runtime.cpp service_internal_from_forms_runtime.cpp
      window_service_internal.h)
check(MENU forms_api_from_menu.cpp forms_internal_from_menu.cpp forms_internal.h)
