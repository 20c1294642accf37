# orvane_test_program(name [TIMEOUT seconds] SOURCES files... LIBS libs...)
# The test program every system's test function starts from: made of its sources with the
# project's defaults and linked with its libraries. Sets orvane_test_timeout in the caller to
# the test's time limit (120 s when not given).
function(orvane_test_program name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;SOURCES" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    orvane_target_defaults(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set(orvane_test_timeout ${ARG_TIMEOUT} PARENT_SCOPE)
endfunction()
