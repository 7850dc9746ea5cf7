// Small documents for the `host` program: a 64 x 48 picture of the renderer, seen by the
// camera "Camera" at (0, 0, -500) looking along +z and lit by the light "Sun" beside it at
// (0, 0, -400). A test gives the materials and the objects in front of the camera, and the
// render settings and renderer settings its case needs.
#pragma once
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace testsupport {

struct SmallScene {
  std::string name;
  nlohmann::json materials = nlohmann::json::array();
  nlohmann::json objects = nlohmann::json::array();  // after the camera and the light
  nlohmann::json renderSettings = nlohmann::json::object();  // besides the size and the engine
  nlohmann::json rendererSettings = nullptr;  // the renderer's video post's parameters (none: its defaults)

  nlohmann::json Document() const {
    nlohmann::json engine = {{"type", 1029988}, {"name", "Ostrel"}};
    if (!rendererSettings.is_null()) engine["parameters"] = rendererSettings;
    nlohmann::json settings = {{"5008", 64}, {"5009", 48}, {"5300", 1029988}};
    settings.update(renderSettings);
    nlohmann::json all = nlohmann::json::array(
        {{{"type", "camera"}, {"name", "Camera"}, {"position", {0, 0, -500}}, {"parameters", {{"1001", 0}}}},
         {{"type", "light"}, {"name", "Sun"}, {"position", {0, 0, -400}}, {"parameters", {{"90002", 3}}}}});
    for (const nlohmann::json& object : objects) all.push_back(object);
    return {{"name", name},
            {"fps", 30},
            {"frame", 0},
            {"camera", "Camera"},
            {"materials", materials},
            {"objects", all},
            {"renderData",
             {{{"name", "Ostrel"}, {"active", true}, {"parameters", settings}, {"videoPosts", {engine}}}}}};
  }
  // Writes the document as <folder>/<name>.json; answers its path.
  std::filesystem::path Write(const std::filesystem::path& folder) const {
    const std::filesystem::path file = folder / (name + ".json");
    std::ofstream(file) << Document().dump(2);
    return file;
  }
};

// An object of that type with a texture tag of the material; `parameters` its own.
inline nlohmann::json TexturedObject(const std::string& type, const std::string& name, const std::string& material,
                                     const nlohmann::json& parameters) {
  return {{"type", type},
          {"name", name},
          {"parameters", parameters},
          {"tags", {{{"type", "texture"}, {"name", "Texture"}, {"material", material}}}}};
}

// A material whose colour is its bitmap shader "Texture" reading `file`, with the shader's
// further parameters.
inline nlohmann::json BitmapMaterial(const std::string& name, const std::filesystem::path& file,
                                     const nlohmann::json& shaderParameters = nlohmann::json::object()) {
  nlohmann::json parameters = {{"1000", {{"file", file.string()}}}};
  parameters.update(shaderParameters);
  return {{"type", "material"},
          {"name", name},
          {"parameters", {{"8000", {{"link", "Texture"}}}}},
          {"shaders", {{{"type", "bitmap"}, {"name", "Texture"}, {"parameters", parameters}}}}};
}

}  // namespace testsupport
