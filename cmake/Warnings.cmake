# vantrelo_warnings(target): our code builds clean with these on.
function(vantrelo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()
