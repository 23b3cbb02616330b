# Test tools that a plain build may lack. A test whose tool is missing is left out, and the
# packages to install are named once at the end of the configure. With
# WEXMOOR_REQUIRE_ALL_TESTS (the test command sets it), missing tools stop the configure there.

set_property(GLOBAL PROPERTY WEXMOOR_MISSING_PACKAGES "")
set_property(GLOBAL PROPERTY WEXMOOR_MISSING_BENCHMARK_PACKAGES "")

# Sets found_var to TRUE when the program is on the PATH; otherwise notes its package.
function(wexmoor_find_test_program found_var program package)
    find_program(WEXMOOR_TOOL_${program} ${program})
    if(WEXMOOR_TOOL_${program})
        set(${found_var} TRUE PARENT_SCOPE)
    else()
        set(${found_var} FALSE PARENT_SCOPE)
        wexmoor_note_missing_package(${package})
    endif()
endfunction()

# Sets found_var to TRUE when every program named is on the PATH. Each is given as
# program:package.
function(wexmoor_find_test_programs found_var)
    set(all_found TRUE)
    foreach(program_and_package ${ARGN})
        string(REPLACE ":" ";" pair ${program_and_package})
        list(GET pair 0 program)
        list(GET pair 1 package)
        wexmoor_find_test_program(found ${program} ${package})
        if(NOT found)
            set(all_found FALSE)
        endif()
    endforeach()
    set(${found_var} ${all_found} PARENT_SCOPE)
endfunction()

function(wexmoor_note_missing_package package)
    set_property(GLOBAL APPEND PROPERTY WEXMOOR_MISSING_PACKAGES ${package})
endfunction()

# A benchmark left out for want of a package; named at the end of the configure, as tests are.
function(wexmoor_note_missing_benchmark_package benchmark package)
    set_property(GLOBAL APPEND PROPERTY WEXMOOR_MISSING_BENCHMARK_PACKAGES "${benchmark} needs ${package}")
endfunction()

function(wexmoor_report_missing_packages)
    get_property(benchmarks GLOBAL PROPERTY WEXMOOR_MISSING_BENCHMARK_PACKAGES)
    if(benchmarks)
        list(REMOVE_DUPLICATES benchmarks)
        list(JOIN benchmarks "; " names)
        message(NOTICE "Some benchmarks are left out, as their Debian packages are missing: "
            "${names}. bash scripts/bench.sh installs them.")
    endif()
    get_property(missing GLOBAL PROPERTY WEXMOOR_MISSING_PACKAGES)
    if(missing)
        list(REMOVE_DUPLICATES missing)
        list(JOIN missing " " names)
        if(WEXMOOR_REQUIRE_ALL_TESTS)
            message(FATAL_ERROR "Test tools are missing: install these Debian packages: ${names}")
        endif()
        message(NOTICE "Some tests are left out, as their tools are missing. To run them, install "
            "these Debian packages: ${names} (or run bash scripts/test.sh, which installs them).")
    endif()
endfunction()
