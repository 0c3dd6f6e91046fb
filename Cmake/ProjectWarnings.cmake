# Warnings are errors on our own targets only; third-party headers come in as system includes.
function(ptl_warnings Target)
    target_compile_options(${Target} PRIVATE -Wall -Wextra -Werror)
endfunction()
