# Warnings are errors on our own targets only; third-party headers come in as system includes.
function(ptl_warnings Target)
    target_compile_options(${Target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Libraries that the module manager loads and unloads: no STB_GNU_UNIQUE symbols, or dlclose would
# keep them mapped and a reload would not start from fresh statics. clang makes none and rejects the flag.
function(ptl_module_library Target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${Target} PRIVATE -fno-gnu-unique)
    endif()
endfunction()
