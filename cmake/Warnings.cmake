# Warnings for the project's own targets. TAMRIK_WERROR makes them errors: CI's builds
# (scripts/test.sh, every build type and sanitizer) keep the code free of them.
option(TAMRIK_WERROR "Treat compiler warnings as errors" OFF)

function(tamrik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${TAMRIK_WERROR}>:-Werror>)
endfunction()
