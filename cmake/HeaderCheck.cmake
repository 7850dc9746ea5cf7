# header_check: compiles every header of the stand-ins' public interfaces and of the plug-in
# alone (twice, for its include guard), without precompiled headers, so a
# header that leans on what its includer happened to include first fails here.
#   cmake --build build --target header_check
file(GLOB_RECURSE _headers CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/host/include/*.h
  ${CMAKE_SOURCE_DIR}/platform/host/testing/*.h
  ${CMAKE_SOURCE_DIR}/platform/core/include/*.h
  ${CMAKE_SOURCE_DIR}/platform/core/testing/*.h
  ${CMAKE_SOURCE_DIR}/src/*.h)
list(SORT _headers)
set(_units)
foreach(header ${_headers})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${header})
  string(MAKE_C_IDENTIFIER ${rel} id)
  set(unit ${CMAKE_BINARY_DIR}/header_check/${id}.cpp)
  set(content "#include \"${header}\"\n#include \"${header}\"\n")
  if(EXISTS ${unit})
    file(READ ${unit} old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${unit} ${content})
  endif()
  list(APPEND _units ${unit})
endforeach()
add_library(header_check OBJECT EXCLUDE_FROM_ALL ${_units})
target_link_libraries(header_check PRIVATE tamrik_impl host_testing ox_testing)
tamrik_warnings(header_check)
