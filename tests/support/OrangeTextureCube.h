// The cube example with an 8-bit orange picture as its red material's colour, for the
// end-to-end tests of the texture manager.
#pragma once
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "c4d.h"

namespace testsupport {

// Writes quad.png (8 x 8, orange 230 120 30) and quad.json (examples/cube.json whose "Red"
// material takes it through a bitmap shader "Quad") into the folder; answers quad.json.
inline std::filesystem::path WriteOrangeTextureCube(const std::filesystem::path& folder) {
  BaseBitmap* orange = BaseBitmap::Alloc();
  orange->Init(8, 8, 24);
  for (Int32 y = 0; y < 8; ++y)
    for (Int32 x = 0; x < 8; ++x) orange->SetPixel(x, y, 230, 120, 30);
  orange->Save(Filename(String((folder / "quad.png").string())), FILTER_PNG, nullptr, SAVEBIT_NONE);
  BaseBitmap::Free(orange);
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/cube.json");
  nlohmann::json document = nlohmann::json::parse(in);
  for (nlohmann::json& material : document["materials"])
    if (material["name"] == "Red") {
      material["parameters"]["8000"] = {{"link", "Quad"}};
      material["parameters"]["2102"] = 1.0;
      material["shaders"] =
          nlohmann::json::array({{{"type", "bitmap"}, {"name", "Quad"}, {"parameters", {{"1000", {{"file", "quad.png"}}}}}}});
    }
  std::ofstream(folder / "quad.json") << document.dump(2);
  return folder / "quad.json";
}

}  // namespace testsupport
