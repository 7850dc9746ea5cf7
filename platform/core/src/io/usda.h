#pragma once
// USD text files ("#usda 1.0") of a universe: written with the schemas USD programs show
// (transforms, meshes, preview materials bound to their meshes, lights, cameras) and the
// renderer's own nodes as custom attributes beside them, and read back as scene-file text.
#include <set>
#include <string>

#include "base/core_internal.h"

namespace ox {

inline constexpr const char* kUsdaHeader = "#usda 1.0";

// The USD text of the universe's nodes of the mask's types. With a frame (>= 0) only the
// prims of that frame, kept apart in a class prim "frame_<N>" that USD programs do not show
// and the reader skips, for a frame appended to a file.
std::string WriteUsda(const OtUniverse* universe, int mask, const OtMetadataStore* metadata, int frame);

// The scene-file text of the renderer nodes of a USD text file, and of the meshes another
// program wrote (points, faces and the transforms of their Xform parents); false with the line
// and the reason for text it cannot read. `skipped` receives the schemas of prims not read.
bool UsdaToSceneText(const std::string& text, std::string& scene, int& line, std::string& error,
                     std::set<std::string>* skipped = nullptr);

}  // namespace ox
