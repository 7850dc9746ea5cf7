// Writing one shader of a material as image files: the write-texture dialog asks for the
// file, format, depth and size; a copy of the material with the shader on its surface root
// textures a background object in a document of its own, which the renderer renders into
// the file. The shader is the first selected node of a shader-network material, or of a
// node material in the node editor. A UDIM or TILE token in the name writes one image per tile that the shader's
// image textures have on disk; a '#' run one image per frame of their image sequences.
// The user's material and document are never changed. Main thread.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/shader/OstrelShaderNode.h"

// Largest side and pixel count of a written texture.
inline constexpr Int32 kMaxTextureSide = 65536;
inline constexpr Int64 kMaxTexturePixels = Int64(1) << 28;

// One image node upstream of the written shader and its file-name template.
struct TileTexture {
  std::unique_ptr<OstrelShaderNode> node;
  std::string pattern;
};

// The tiles ("1001"; "_u1_v1") that exist on disk for every image texture feeding the
// material's surface root through a UDIM (else TILE) token, with those textures. A texture
// whose tiles share nothing with the others' leaves the set empty.
std::set<std::string> CollectTileValues(BaseMaterial* material, std::vector<TileTexture>& textures, Bool udim);
// The frames that exist on disk for every image sequence ('#') feeding the surface root.
std::vector<Int32> CollectSequenceFrames(BaseMaterial* material);
