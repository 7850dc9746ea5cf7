# What keeps a cold build cheap (see scripts/build-cost.sh):
# - the default build type Check: no optimisation and no debug information;
# - precompiled headers for the host SDK's umbrella header, the core's header and the test
#   framework (TAMRIK_PCH);
# - the lld linker where it is installed (TAMRIK_LLD): each test program links the whole
#   plug-in archive, which the default linker takes several times longer to read;
# - unity builds of the test programs (TAMRIK_UNITY_TESTS): their files share the same heavy
#   headers, which a batch of eight parses once instead of eight times. A test file that keeps
#   helpers of common names wraps them in a namespace named after the file.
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

option(TAMRIK_UNITY_TESTS "Compile each test program's files in batches" ON)

# Compiles a test program's files in batches of eight (when TAMRIK_UNITY_TESTS is on).
function(tamrik_unity_tests target)
  if(TAMRIK_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A fixture in a file's unnamed namespace is no longer in the compiler's main file once
    # batched; each program is one set of batches, so no second definition can meet it.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()
