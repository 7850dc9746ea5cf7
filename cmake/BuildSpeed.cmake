# What keeps a cold build cheap (see scripts/build-cost.sh):
# - the default build type Check: no optimisation and no debug information;
# - precompiled headers for the host SDK's umbrella header, the core's header and the test
#   framework (TAMRIK_PCH);
# - the lld linker where it is installed (TAMRIK_LLD): each test program links the whole
#   plug-in archive, which the default linker takes several times longer to read.
# They must not hide a missing include: the target header_check compiles every header alone.
set(CMAKE_C_FLAGS_CHECK "-O0" CACHE STRING "C flags of the Check build type")
set(CMAKE_CXX_FLAGS_CHECK "-O0" CACHE STRING "C++ flags of the Check build type")
mark_as_advanced(CMAKE_C_FLAGS_CHECK CMAKE_CXX_FLAGS_CHECK)

option(TAMRIK_PCH "Precompile the SDK, core and test framework headers" ON)

option(TAMRIK_LLD "Link with lld where it is installed" ON)
if(TAMRIK_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld TAMRIK_HAVE_LLD)
  if(TAMRIK_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Precompiles the given headers for target (when TAMRIK_PCH is on).
function(tamrik_precompile target)
  if(TAMRIK_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# Gives a test program the precompiled test headers of test_framework_pch.
function(tamrik_test_build target)
  if(TAMRIK_PCH)
    target_precompile_headers(${target} REUSE_FROM test_framework_pch)
  endif()
endfunction()
