# Registers a gtest binary with ctest as one entry per test suite (the binary run with --gtest_filter=Suite.*)
# rather than one per test: each start of a sanitizer build's test binary costs about half a second, which
# made up most of a test run. gtest names each failing test in the entry's output.
#
# qorv_add_test_suites(<target> [WORKING_DIRECTORY <dir>] [ENVIRONMENT <var=value>...] [COST <seconds>]
#                      [PART_SIZE <tests>])
#
# COST is a rough duration of one suite. ctest starts the costliest entries first, but it knows durations only
# from earlier runs in the same build folder: in a fresh one (every CI run) it starts them in the order they
# were declared, which put the slowest suites (the end-to-end ones, declared last) at the end of the run, still
# running after every other entry had finished.
#
# The suites are listed after each build (--gtest_list_tests, by this file run as a script) into a list that
# ctest reads when it starts.
#
# PART_SIZE n (0: never) splits a suite of more than n tests into entries of at most n tests each, named
# Suite.1, Suite.2 … and run with the tests' full names as the filter. The end-to-end suites start qorvc and
# ExifTool dozens of times; whole, the longest ran for minutes, and on a busy machine past any time limit that
# a single test would ever come near.

if(CMAKE_SCRIPT_MODE_FILE)
    # Script mode: BINARY, OUTPUT.
    execute_process(COMMAND ${BINARY} --gtest_list_tests
        OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${BINARY} --gtest_list_tests failed (${result}):\n${listing}")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    if(NOT PART_SIZE)
        set(PART_SIZE 0)
    endif()
    # Each entry is "name|filter"; the filters hold no "|" or ";".
    set(entries)
    set(suite "")
    set(tests)
    macro(flush_suite)
        list(LENGTH tests count)
        if(suite STREQUAL "")
        elseif(PART_SIZE EQUAL 0 OR count LESS_EQUAL PART_SIZE)
            list(APPEND entries "${suite}|${suite}.*")
        else()
            set(part 0)
            set(filter "")
            set(inPart 0)
            foreach(test IN LISTS tests)
                string(APPEND filter ":${suite}.${test}")
                math(EXPR inPart "${inPart} + 1")
                if(inPart EQUAL PART_SIZE)
                    math(EXPR part "${part} + 1")
                    string(SUBSTRING "${filter}" 1 -1 filter)
                    list(APPEND entries "${suite}.${part}|${filter}")
                    set(filter "")
                    set(inPart 0)
                endif()
            endforeach()
            if(inPart GREATER 0)
                math(EXPR part "${part} + 1")
                string(SUBSTRING "${filter}" 1 -1 filter)
                list(APPEND entries "${suite}.${part}|${filter}")
            endif()
        endif()
        set(tests)
    endmacro()
    foreach(line IN LISTS lines)
        # A suite's line starts in the first column and ends in "." (a typed suite's with a comment after it);
        # its tests' lines are indented (a parameterised test's with a comment after it).
        if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
            flush_suite()
            set(suite "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^  ([^ ]+)")
            list(APPEND tests "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    flush_suite()
    set(suites "${entries}")
    file(WRITE ${OUTPUT}.new "set(QORV_SUITES \"${suites}\")\n")
    file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
    file(REMOVE ${OUTPUT}.new)
    return()
endif()

set(QORV_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(qorv_add_test_suites target)
    cmake_parse_arguments(ARG "" "WORKING_DIRECTORY;COST;PART_SIZE" "ENVIRONMENT" ${ARGN})
    if(NOT ARG_PART_SIZE)
        set(ARG_PART_SIZE 0)
    endif()
    if(NOT ARG_COST)
        set(ARG_COST 0)
    endif()
    if(NOT ARG_WORKING_DIRECTORY)
        set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -D BINARY=$<TARGET_FILE:${target}> -D OUTPUT=${suites_file}
            -D PART_SIZE=${ARG_PART_SIZE} -P ${QORV_TEST_SUITES_SCRIPT}
        BYPRODUCTS ${suites_file}
        VERBATIM)
    # Read by ctest: one entry per suite, or one that fails while the binary has not been built.
    file(GENERATE OUTPUT ${include_file} CONTENT "if(EXISTS \"${suites_file}\")
    include(\"${suites_file}\")
    foreach(entry IN LISTS QORV_SUITES)
        # A list written before suites were split holds bare suite names.
        string(REPLACE \"|\" \";\" entry \"\${entry}\")
        list(GET entry 0 suite)
        set(filter \"\${suite}.*\")
        list(LENGTH entry fields)
        if(fields EQUAL 2)
            list(GET entry 1 filter)
        endif()
        add_test(\"${target}.\${suite}\" \"$<TARGET_FILE:${target}>\" \"--gtest_filter=\${filter}\")
        set_tests_properties(\"${target}.\${suite}\" PROPERTIES
            WORKING_DIRECTORY \"${ARG_WORKING_DIRECTORY}\" ENVIRONMENT \"${ARG_ENVIRONMENT}\" COST ${ARG_COST})
    endforeach()
else()
    add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Test sources compiled several to a unit: a test source spends most of its time instantiating and generating
# the same GoogleTest, JSON and standard-library templates as its neighbours, which a unit does once (six method
# tests: 63 s of processor time as one unit against 240 s one by one). In one unit the anonymous namespaces of
# all its sources are one, so two test files must not give a helper the same name: it either fails to compile
# or, worse, is silently chosen instead of the file's own (a string literal binds to a neighbour's `bool`
# parameter before this file's `std::string` one). Helpers carry their file's subject in their name for that
# (`LoadPng`, `MakeItemColumns`). Named apart from the libraries' qorv_unity_build, which this would otherwise
# replace for every target added after the tests.
function(qorv_unity_build_tests target)
    if(QORV_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        # A fixture in a file's anonymous namespace is the base of GoogleTest's test classes; GCC warns of that
        # in any file but the one compiled, which in a unit is every test file.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()
