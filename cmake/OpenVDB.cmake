# Volume files are read and written with OpenVDB. The distribution's own CMake module asks for
# Boost components the library does not need at our use, so the library is found directly.
find_library(TAMRIK_OPENVDB_LIBRARY openvdb REQUIRED)
find_path(TAMRIK_OPENVDB_INCLUDE_DIR openvdb/openvdb.h REQUIRED)
pkg_check_modules(IMATH REQUIRED IMPORTED_TARGET Imath)
pkg_check_modules(TBB REQUIRED IMPORTED_TARGET tbb)
add_library(tamrik_openvdb INTERFACE)
target_include_directories(tamrik_openvdb SYSTEM INTERFACE ${TAMRIK_OPENVDB_INCLUDE_DIR})
target_link_libraries(tamrik_openvdb INTERFACE ${TAMRIK_OPENVDB_LIBRARY} PkgConfig::IMATH PkgConfig::TBB)
add_library(Tamrik::OpenVDB ALIAS tamrik_openvdb)
