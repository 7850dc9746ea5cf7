#include "ViewportTextures.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "PictureSave.h"
#include "c4d.h"
#include "hostapp/material_texture.h"
#include "hostapp/viewport_material.h"
#include "maxon/nodespaces.h"

namespace {

// The side of the textures the viewport asks for.
constexpr Int64 kTextureSize = 64;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

// A file name part of a parameter key ("transmissivity " ends with a blank).
std::string FilePart(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '/' || c == ' '; }, '_');
  return text;
}

Int32 Byte(Float32 value) { return static_cast<Int32>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

bool SaveTexture(const maxon::PreviewImageProviderOutputImage& image, const std::string& file) {
  const Int32 width = static_cast<Int32>(image.width), height = static_cast<Int32>(image.height);
  const std::size_t count = static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
  if (count == 0 || !image.pixels || image.pixels->pixels.size() < count) {
    ApplicationOutput("host: the viewport texture for \"@\" has no pixels", file);
    return false;
  }
  std::unique_ptr<BaseBitmap, BitmapDeleter> bitmap(BaseBitmap::Alloc());
  if (!bitmap || bitmap->Init(width, height, 24) != IMAGERESULT_OK) {
    ApplicationOutput("host: out of memory for the viewport texture \"@\"", file);
    return false;
  }
  for (Int32 y = 0; y < height; ++y)
    for (Int32 x = 0; x < width; ++x) {
      const auto& p = image.pixels->pixels[static_cast<std::size_t>(y) * width + x];
      bitmap->SetPixel(x, y, Byte(p[0]), Byte(p[1]), Byte(p[2]));
    }
  return SavePictureFile(*bitmap, file, SAVEBIT_NONE);
}

// A material whose plug-in draws its own texture, as the textured view asks it to
// (hostapp::RequestMaterialTexture); the texture the view then draws with is saved, the
// host's grey when the plug-in declines.
bool SaveMaterialTexture(BaseMaterial* material, BaseDocument* doc, const std::string& name, const std::string& folder) {
  std::unique_ptr<BaseBitmap, BitmapDeleter> texture(BaseBitmap::Alloc());
  if (!texture) {
    ApplicationOutput("host: out of memory for the viewport texture of the material \"@\"", name);
    return false;
  }
  const Int32 side = static_cast<Int32>(kTextureSize);
  if (!hostapp::RequestMaterialTexture(material, doc, side, side, nullptr, texture.get()))
    ApplicationOutput("host: the material \"@\" gives the viewport no texture; it is drawn in the host's grey", name);
  const std::string file = folder + "/" + FilePart(name) + ".png";
  if (!SavePictureFile(*texture, file, SAVEBIT_NONE)) return false;
  ApplicationOutput("host: viewport texture of the material \"@\" saved to @", name, file);
  return true;
}

}  // namespace

bool SaveViewportTextures(BaseDocument* doc, const std::string& folder) {
  if (!GeFCreateDirRec(Filename(String(folder)))) {
    ApplicationOutput("host: cannot make the folder \"@\" for the viewport textures", folder);
    return false;
  }
  const maxon::Id space = maxon::GetActiveNodeSpaceId();
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext()) {
    const std::string name = material->GetName().GetUtf8();
    if (!material->HasNodeSpace(space)) {
      // The host's own materials are drawn from their channels; a plug-in's draws itself.
      if (dynamic_cast<MaterialData*>(material->GetNodeData()) && !SaveMaterialTexture(material, doc, name, folder)) return false;
      continue;
    }
    hostapp::ViewportMaterialView view;
    std::string error;
    if (!hostapp::ShowMaterialInViewport(*material, space, kTextureSize, view, error)) {
      ApplicationOutput("host: the viewport cannot show the material \"@\": @", name, error);
      return false;
    }
    if (view.textures.empty()) ApplicationOutput("host: the viewport shows the material \"@\" without textures", name);
    for (const hostapp::ViewportMaterialTexture& texture : view.textures) {
      const std::string file = folder + "/" + FilePart(name) + "_" + FilePart(texture.id) + ".png";
      if (!SaveTexture(texture.image, file)) return false;
      ApplicationOutput("host: viewport texture \"@\" of the material \"@\" saved to @", texture.id, name, file);
    }
  }
  return true;
}
