# private_headers_test: a private header (cmake/headers.cmake, orvane_private_headers) is out of
# reach. Run as a test, with the include paths of two targets:
#   cmake -DCXX=<compiler> -DFORMS_CORE=<dirs> -DMENU=<dirs> -P private_headers_check.cmake
# (each a |-separated list). A one-line source that includes a private header must fail to
# compile for want of that header, and its neighbour that includes a public one of the same
# folder must compile, so the check cannot pass for the wrong reason. Each run writes its
# sources into a folder of its own: test-displays runs the suite on three displays at once.
string(RANDOM LENGTH 12 run)
set(sources "${CMAKE_CURRENT_BINARY_DIR}/private_headers_check-${run}")

function(compile includes header out_rc out_text)
    string(REPLACE "|" ";" dirs "${includes}")
    set(flags "")
    foreach(dir IN LISTS dirs)
        list(APPEND flags "-I${dir}")
    endforeach()
    string(MAKE_C_IDENTIFIER "${header}" name)
    set(source "${sources}/${name}.cpp")
    file(WRITE "${source}" "#include \"${header}\"\n")
    execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${source}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(${out_rc} ${rc} PARENT_SCOPE)
    set(${out_text} "${out}" PARENT_SCOPE)
endfunction()

function(check target public private)
    compile("${${target}}" ${public} rc out)
    if(NOT rc EQUAL 0)
        message(SEND_ERROR "${public} does not compile with ${target}'s include path:\n${out}")
    endif()
    compile("${${target}}" ${private} rc out)
    if(rc EQUAL 0)
        message(SEND_ERROR "${private} compiles with ${target}'s include path")
    elseif(NOT out MATCHES "${private}")
        message(SEND_ERROR "${private} fails with ${target}'s include path, but not for want of "
                           "the header:\n${out}")
    else()
        message(STATUS "${private} is out of ${target}'s reach")
    endif()
endfunction()

# The forms runtime's core cannot include the service's private header, nor the menu engine the
# forms runtime's.
check(FORMS_CORE platform/window_service/window_service.h
      platform/window_service/window_service_internal.h)
check(MENU platform/forms_runtime/forms.h platform/forms_runtime/forms_internal.h)
file(REMOVE_RECURSE "${sources}")
