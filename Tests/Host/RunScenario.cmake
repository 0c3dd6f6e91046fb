# Runs one host scenario and compares its whole output with the expected transcript:
#
#   cmake -DHOST=<ptl-host> -DSCENARIO_DIR=<dir> -DSCENARIO=<name> -P RunScenario.cmake
#
# A scenario is a set of files in SCENARIO_DIR, all named after it:
#   <name>.expected  the transcript: standard output, then "--- stderr ---" and standard error when
#                    there is any
#   <name>.script    the console script, run as --script <name>.script
#   <name>.ini       the engine configuration (default: Default.ini)
#   <name>.args      instead of the two options above, the whole command line, one argument a line;
#                    @TEMP@ in it stands for a folder made empty for this run (a database goes there)
#   <name>.status    the exit status expected (default: 0)
# The host runs in SCENARIO_DIR, so paths in messages are the short names given here, in the UTC zone,
# so local calendar times read the same on every machine, and in the C.UTF-8 locale, so the ledger's
# texts are English with US times ("4:00 PM") unless the scenario's INI names a language.
cmake_minimum_required(VERSION 3.25)

foreach(Required HOST SCENARIO_DIR SCENARIO)
    if(NOT DEFINED ${Required})
        message(FATAL_ERROR "RunScenario.cmake needs -D${Required}=...")
    endif()
endforeach()

set(Base "${SCENARIO_DIR}/${SCENARIO}")
if(EXISTS "${Base}.args")
    file(STRINGS "${Base}.args" Arguments)
    set(TempDir "${CMAKE_CURRENT_BINARY_DIR}/${SCENARIO}.temp")
    file(REMOVE_RECURSE "${TempDir}")
    file(MAKE_DIRECTORY "${TempDir}")
    list(TRANSFORM Arguments REPLACE "@TEMP@" "${TempDir}")
else()
    set(Ini "Default.ini")
    if(EXISTS "${Base}.ini")
        set(Ini "${SCENARIO}.ini")
    endif()
    set(Arguments --ini "${Ini}" --script "${SCENARIO}.script")
endif()

set(ExpectedStatus 0)
if(EXISTS "${Base}.status")
    file(STRINGS "${Base}.status" ExpectedStatus LIMIT_COUNT 1)
endif()

execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC LANG=C.UTF-8 --unset=LC_ALL --unset=LC_MESSAGES "${HOST}" ${Arguments}
    WORKING_DIRECTORY "${SCENARIO_DIR}"
    INPUT_FILE /dev/null
    OUTPUT_VARIABLE Output
    ERROR_VARIABLE Errors
    RESULT_VARIABLE Status
    TIMEOUT 60)

set(Actual "${Output}")
if(NOT Errors STREQUAL "")
    string(APPEND Actual "--- stderr ---\n${Errors}")
endif()
file(READ "${Base}.expected" Expected)

set(Failed FALSE)
if(NOT Status STREQUAL ExpectedStatus)
    message("Exit status ${Status}, expected ${ExpectedStatus}")
    set(Failed TRUE)
endif()
if(NOT Actual STREQUAL Expected)
    # Written next to the build's test files, so a failing transcript can be inspected or adopted.
    set(ActualFile "${CMAKE_CURRENT_BINARY_DIR}/${SCENARIO}.actual")
    file(WRITE "${ActualFile}" "${Actual}")
    find_program(Diff diff)
    if(Diff)
        execute_process(COMMAND "${Diff}" -u "${Base}.expected" "${ActualFile}" OUTPUT_VARIABLE Difference)
        message("Output differs from ${SCENARIO}.expected:\n${Difference}")
    else()
        message("Output differs from ${SCENARIO}.expected; the actual output is in ${ActualFile}")
    endif()
    set(Failed TRUE)
endif()
if(Failed)
    message(FATAL_ERROR "Scenario ${SCENARIO} failed")
endif()
