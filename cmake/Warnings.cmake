# Warnings for the project's own targets. TAMRIK_WERROR makes them errors: CI's builds
# (scripts/test.sh, every build type and sanitizer) keep the code free of them.
option(TAMRIK_WERROR "Treat compiler warnings as errors" OFF)

# GCC 12 reports string and memory-copy bounds it cannot prove inside the standard library's
# own inlined code (std::string concatenation, std::copy into vectors) once it optimises: every
# report points into its headers, not at our code. Those checks stay on for other
# compilers and versions.
set(_tamrik_gcc12_false_positives
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-stringop-overflow;-Wno-stringop-overread;-Wno-array-bounds;-Wno-restrict>)

function(tamrik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra ${_tamrik_gcc12_false_positives}
                         $<$<BOOL:${TAMRIK_WERROR}>:-Werror>)
endfunction()
