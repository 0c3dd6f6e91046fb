# Warnings are errors on our own targets only; third-party headers come in as system includes. clang also
# checks the thread rules (HAL/ThreadSafety.h): a guarded member touched without its lock fails the build.
function(ptl_warnings Target)
    target_compile_options(${Target} PRIVATE -Wall -Wextra -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(${Target} PRIVATE -Wthread-safety)
    endif()
endfunction()

# Libraries that the module manager loads and unloads: hidden visibility, so only what a library marks
# for export leaves it, and no STB_GNU_UNIQUE symbols, or dlclose would keep them mapped and a reload
# would not start from fresh statics (clang makes none and rejects the flag). VERSION_SCRIPT also keeps
# local what hidden visibility alone still exports, such as a replaced operator new. Nothing outside
# replaces a module's own functions, so calls inside it need not go through its PLT and may be inlined
# (-fno-semantic-interposition).
function(ptl_module_library Target)
    cmake_parse_arguments(PARSE_ARGV 1 Arg "" "VERSION_SCRIPT" "")
    set_target_properties(${Target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    if(Arg_VERSION_SCRIPT)
        set_property(TARGET ${Target} APPEND PROPERTY LINK_DEPENDS ${Arg_VERSION_SCRIPT})
        target_link_options(${Target} PRIVATE -Wl,--version-script=${Arg_VERSION_SCRIPT})
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${Target} PRIVATE -fno-gnu-unique -fno-semantic-interposition)
    endif()
endfunction()
