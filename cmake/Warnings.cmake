# Our own code compiles without warnings; library headers come in as system headers
# (imported targets mark their include directories SYSTEM).
function(vortan_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
endfunction()
