# Link options of a host plug-in module: it exports only the entry points of the version
# script, and every symbol it uses must be found in the libraries it links (-z defs), so that
# a missing one fails the link rather than the host's load of the module.
#
# Clang links its sanitizer runtimes into executables only; a module takes their symbols from
# the program that loads it, so under clang's sanitizers (the fuzz build) they are undefined at
# the module's link and -z defs is left out. GCC links its runtimes as shared libraries into
# modules too, so its sanitizer builds keep the check.
function(tamrik_plugin_module_link target)
  target_link_options(${target} PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/tamrik.map)
  if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (TAMRIK_SANITIZE OR TAMRIK_FUZZ)))
    target_link_options(${target} PRIVATE -Wl,-z,defs)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/tamrik.map)
endfunction()
