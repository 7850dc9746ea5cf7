// Fluid containers ("volume_tfd"): the voxels stay in the simulation's cache, which only its
// plug-in's library ("lib_path") knows how to find. The library names the file of a cache
// frame ("cache_base_path", "frame"); the file is an OpenVDB volume in the container's own
// space and host units ("c4d_scale" host units make one renderer unit), drawn through the
// volume shader's density channel ("smoke" when it names none).
#include <dlfcn.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ox/node.h"
#include "ox/params.h"
#include "raycast/raycast_volume.h"
#include "render_geometry.h"
#include "shading/render_node_values.h"

namespace ox::render {

namespace {

using CacheFrameFile = int (*)(const char* folder, int frame, char* path, std::size_t capacity);

struct LibraryHandle {
  void operator()(void* handle) const { dlclose(handle); }
};

std::string Text(const OtNode* node, const char* name) {
  return HasParam(node, name) ? std::string(OxNodeGetStr(node, name).c_str()) : std::string();
}

// The file of the node's cache frame, or empty with the reason.
std::string CacheFile(const OtNode* node, std::string& error) {
  const std::string library = Text(node, "lib_path");
  if (library.empty()) {
    error = "names no fluid library (lib_path)";
    return {};
  }
  const std::unique_ptr<void, LibraryHandle> handle(dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!handle) {
    const char* reason = dlerror();
    error = "cannot load the fluid library \"" + library + "\": " + (reason ? reason : "unknown reason");
    return {};
  }
  const auto name = reinterpret_cast<CacheFrameFile>(dlsym(handle.get(), "tfd_cache_frame_file"));
  if (!name) {
    error = "the fluid library \"" + library + "\" has no cache reader";
    return {};
  }
  const std::string folder = Text(node, "cache_base_path");
  const int frame = OxNodeGetInt(node, "frame");
  const int length = name(folder.c_str(), frame, nullptr, 0);
  if (length < 0) {
    error = "names no cache folder (cache_base_path)";
    return {};
  }
  std::vector<char> path(static_cast<std::size_t>(length) + 1);
  name(folder.c_str(), frame, path.data(), path.size());
  return std::string(path.data(), static_cast<std::size_t>(length));
}

}  // namespace

void GeometryReader::ReadFluidCache(const OtNode* node, const raycast::Mat4& to_world) {
  const std::string name = OxNodeGetName(node).c_str();
  std::string error;
  const std::string file = CacheFile(node, error);
  if (file.empty()) {
    warnings_.Once("fluid:" + name, "[render] " + name + ": " + error + "; not drawn");
    return;
  }
  const OtNode* shader = MaterialReader::FirstShader(node);
  std::string channel = shader ? Text(shader, "density_channel") : std::string();
  if (channel.empty()) channel = "smoke";
  raycast::Volume volume;
  volume.grid = raycast::LoadVoxelGrid(file, {channel}, error);
  if (!volume.grid) {
    warnings_.Once("fluid:" + name, "[render] " + name + ": fluid cache \"" + file + "\" " + error + "; not drawn");
    return;
  }
  // Host space is left-handed: its z turns round, and its units scale to the renderer's.
  const float host_units = OxNodeGetFlt(node, "c4d_scale");
  const float scale = host_units > 0.0f ? 1.0f / host_units : 1.0f;
  raycast::Mat4 to_renderer;
  to_renderer.m[0][0] = scale;
  to_renderer.m[1][1] = scale;
  to_renderer.m[2][2] = -scale;
  volume.to_world = raycast::Multiply(to_renderer, to_world);
  volume.shading = VolumeShadingOf(shader);
  ReadFileChannels(shader, file, {}, volume);
  scene_.volumes.push_back(std::move(volume));
}

}  // namespace ox::render
