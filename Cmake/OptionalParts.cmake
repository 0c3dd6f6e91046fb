# The tests and the benchmarks need packages that the product does not. When one is missing its part is
# switched off with one message, rather than failing the configure of a build that only wants the host.
#
#   set(PtlTests ${PTL_BUILD_TESTS})
#   ptl_require_package(PtlTests GTest "the tests" test)   # PtlTests is OFF afterwards if GTest is missing
function(ptl_require_package PartVariable Package PartName DependencyGroup)
    if(NOT ${PartVariable})
        return()
    endif()
    find_package(${Package} QUIET)
    if(NOT ${Package}_FOUND)
        message(WARNING "${Package} was not found, so ${PartName} are off. "
                        "Scripts/install-dependencies ${DependencyGroup} installs what they need.")
        set(${PartVariable} OFF PARENT_SCOPE)
    endif()
endfunction()
