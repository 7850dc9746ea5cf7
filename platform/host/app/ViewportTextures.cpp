#include "ViewportTextures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "MainLoop.h"
#include "PictureSave.h"
#include "c4d.h"
#include "hostapp/document_editor.h"
#include "hostapp/document_edits.h"
#include "hostapp/host.h"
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
bool SaveMaterialTexture(BaseMaterial* material, BaseDocument* doc, const std::string& name, const std::string& folder,
                         const std::string& suffix) {
  std::unique_ptr<BaseBitmap, BitmapDeleter> texture(BaseBitmap::Alloc());
  if (!texture) {
    ApplicationOutput("host: out of memory for the viewport texture of the material \"@\"", name);
    return false;
  }
  const Int32 side = static_cast<Int32>(kTextureSize);
  if (!hostapp::RequestMaterialTexture(material, doc, side, side, nullptr, texture.get()))
    ApplicationOutput("host: the material \"@\" gives the viewport no texture; it is drawn in the host's grey", name);
  const std::string file = folder + "/" + FilePart(name) + suffix + ".png";
  if (!SavePictureFile(*texture, file, SAVEBIT_NONE)) return false;
  ApplicationOutput("host: viewport texture of the material \"@\" saved to @", name, file);
  return true;
}

// A parameter's value as the viewport draws with it: numbers, colours and vectors in the
// document's form; other kinds by their type.
std::string ValueText(const maxon::Data& value) {
  char text[160];
  if (const auto* v = value.GetTypedPtr<bool>()) return *v ? "true" : "false";
  if (const auto* v = value.GetTypedPtr<Int32>()) return std::to_string(*v);
  if (const auto* v = value.GetTypedPtr<Int64>()) return std::to_string(*v);
  if (const auto* v = value.GetTypedPtr<Float64>()) {
    std::snprintf(text, sizeof text, "%.4g", *v);
    return text;
  }
  const auto triple = [&](double a, double b, double c) {
    std::snprintf(text, sizeof text, "[%.4g, %.4g, %.4g]", a, b, c);
    return std::string(text);
  };
  if (const auto* v = value.GetTypedPtr<maxon::Color>()) return triple(v->r, v->g, v->b);
  if (const auto* v = value.GetTypedPtr<maxon::ColorA>()) return triple(v->r, v->g, v->b);
  if (const auto* v = value.GetTypedPtr<Vector>()) return triple(v->x, v->y, v->z);
  if (const auto* v = value.GetTypedPtr<maxon::Id>()) return "\"" + v->ToString().GetUtf8() + "\"";
  return "a value of type \"" + value.GetType().GetId().ToString().GetUtf8() + "\"";
}

// The values the view draws the material with, each on a line; those a texture feeds are its
// pictures.
void PrintParameters(const std::string& material, const maxon::DataDictionary& parameters) {
  for (const maxon::Id& key : parameters.GetKeys()) {
    const maxon::Result<maxon::PackedMaterialParameter> packed = maxon::UnpackMaterialParameter(*parameters.Find(key));
    if (!packed || !packed.GetValue().flag) continue;
    ApplicationOutput("host: the viewport draws the material \"@\" with \"@\" @", material, std::string(key.GetCString()),
                      ValueText(packed.GetValue().value));
  }
}

// The materials the viewport shows, each drawn again after every edit of the session: the
// node materials through the exchange the view keeps while it shows them.
class ViewportSession {
 public:
  ViewportSession(BaseDocument* doc, std::string folder) : doc_(doc), folder_(std::move(folder)) {}

  bool Open() {
    if (!GeFCreateDirRec(Filename(String(folder_)))) {
      ApplicationOutput("host: cannot make the folder \"@\" for the viewport textures", folder_);
      return false;
    }
    const maxon::Id space = maxon::GetActiveNodeSpaceId();
    for (BaseMaterial* material = doc_->GetFirstMaterial(); material; material = material->GetNext()) {
      Shown shown{material, material->GetName().GetUtf8(), nullptr};
      if (material->HasNodeSpace(space)) {
        shown.node = std::make_unique<hostapp::ViewportMaterial>();
        std::string error;
        if (!shown.node->Open(*material, space, error)) {
          ApplicationOutput("host: the viewport cannot show the material \"@\": @", shown.name, error);
          return false;
        }
      } else if (!dynamic_cast<MaterialData*>(material->GetNodeData())) {
        continue;  // the host's own materials are drawn from their channels
      }
      shown_.push_back(std::move(shown));
    }
    return true;
  }

  // Draws every material and saves its textures; `suffix` numbers the pictures of a session
  // with edits ("_0001"), empty without.
  bool Draw(const std::string& suffix) {
    for (Shown& shown : shown_) {
      if (!shown.node) {
        if (!SaveMaterialTexture(shown.material, doc_, shown.name, folder_, suffix)) return false;
        continue;
      }
      hostapp::ViewportMaterialView view;
      std::string error;
      if (!shown.node->Show(kTextureSize, view, error)) {
        ApplicationOutput("host: the viewport cannot show the material \"@\": @", shown.name, error);
        return false;
      }
      PrintParameters(shown.name, view.parameters);
      if (view.textures.empty()) ApplicationOutput("host: the viewport shows the material \"@\" without textures", shown.name);
      for (const hostapp::ViewportMaterialTexture& texture : view.textures) {
        const std::string file = folder_ + "/" + FilePart(shown.name) + "_" + FilePart(texture.id) + suffix + ".png";
        if (!SaveTexture(texture.image, file)) return false;
        ApplicationOutput("host: viewport texture \"@\" of the material \"@\" saved to @", texture.id, shown.name, file);
      }
    }
    return true;
  }

 private:
  struct Shown {
    BaseMaterial* material;
    std::string name;
    std::unique_ptr<hostapp::ViewportMaterial> node;  // null: a plug-in's material that draws itself
  };
  BaseDocument* doc_;
  std::string folder_;
  std::vector<Shown> shown_;
};

std::string Numbered(long picture) {
  char number[24];  // "_" and any long, with its sign
  std::snprintf(number, sizeof number, "_%04ld", picture);
  return number;
}

// Turns the host's main loop until the edit's work is done: its EventAdd answered, the jobs it
// queued for the main thread run (a plug-in's reaction to a node-graph edit), its events delivered.
bool Settle(const hostapp::DocumentEditsFile& edits, const std::string& what, std::uint64_t mark) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(edits.TimeoutSeconds()));
  if (TurnMainLoopUntilIdle(mark, deadline)) return true;
  ApplicationOutput("host: the viewport did not settle within @ seconds after @", edits.TimeoutSeconds(), what);
  return false;
}

}  // namespace

bool SaveViewportTextures(BaseDocument* doc, const std::string& folder, const std::string& editsPath) {
  hostapp::DocumentEditsFile edits;
  std::string error;
  if (!editsPath.empty() && !edits.Load(editsPath, &error)) {
    ApplicationOutput("host: edits file \"@\": @", editsPath, error);
    return false;
  }
  // The document is evaluated before the view draws it.
  EventAdd();
  if (!Settle(edits, "the document loaded", hostapp::ThreadStartMark())) return false;
  ViewportSession session(doc, folder);
  const bool numbered = !edits.Edits().empty();
  if (!session.Open() || !session.Draw(numbered ? Numbered(0) : std::string())) return false;
  hostapp::DocumentEditor editor(doc);
  long picture = 1;
  for (const hostapp::DocumentEdit& edit : edits.Edits()) {
    const std::uint64_t mark = hostapp::ThreadStartMark();
    if (!editor.Apply(edit, &error)) {
      ApplicationOutput("host: @", error);
      return false;
    }
    if (!Settle(edits, edit.where, mark) || !session.Draw(Numbered(picture++))) return false;
  }
  return true;
}
