// The cache's files, as readers of the caches (a renderer) ask the plug-in's library for
// them: one OpenVDB file a frame, "cache_<frame, four digits>.vdb" in the cache folder, with
// float grids "smoke", "fire" and "density" in the container's own space and units.
#include <cstddef>
#include <cstdio>

// The file of a frame's cache in the folder, written into `path` (at most `capacity`
// bytes with the closing zero); answers the file name's length, or -1 without a folder. A
// length of `capacity` or more means it did not fit.
extern "C" __attribute__((visibility("default"))) int tfd_cache_frame_file(const char* folder, int frame, char* path,
                                                                           std::size_t capacity) {
  if (!folder || !*folder) return -1;
  return std::snprintf(path, path ? capacity : 0, "%s/cache_%04d.vdb", folder, frame);
}
