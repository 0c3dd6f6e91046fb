# The tests and the benchmarks need packages that the product does not. When one is missing its part is
# switched off with one message, rather than failing the configure of a build that only wants the host.
#
#   set(PtlTests ${PTL_BUILD_TESTS})
#   ptl_require_package(PtlTests GTest "The tests" test)   # PtlTests is OFF afterwards if GTest is missing
function(ptl_require_package PartVariable Package PartName DependencyGroup)
    if(NOT ${PartVariable})
        return()
    endif()
    find_package(${Package} QUIET)
    if(NOT ${Package}_FOUND)
        message(WARNING "${PartName} are off: the CMake package ${Package} was not found. "
                        "Scripts/install-dependencies ${DependencyGroup} installs it.")
        set(${PartVariable} OFF PARENT_SCOPE)
    endif()
endfunction()
