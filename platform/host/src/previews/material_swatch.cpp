// The host's swatch loop: a material's preview scene, its preparation by a clone of the
// material and the image request on a preview thread.
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_bitmap.h"
#include "c4d_render.h"
#include "c4d_documentload.h"
#include "c4d_materialpreview.h"
#include "c4d_materialpreview_messages.h"
#include "maxon/materialpreviewtypes.h"
#include "c4d_general.h"
#include "c4d_thread.h"
#include "host_testing_swatch.h"
#include "material_swatch_internal.h"

namespace {

// Renders a material's swatch by loading a preview scene, inserting a clone of the material and
// sending that clone the preview messages in a fixed order: prepare, three scene messages,
// generate on a separate thread, free. RenderSwatch drives the sequence, taking its scene from
// SceneName and LoadScene and answering the request's result. One state shared by the whole
// process, guarded by its mutex, holds the scene folder set by tests and the messages sent in the
// last run.
constexpr const char* kDefaultScene = "Ostrel Sphere";
constexpr const char* kSceneSuffix = ".c4d";

struct SwatchState {
  std::mutex mutex;
  std::string folder;
  std::vector<Int32> messages;
};

SwatchState& State() {
  static SwatchState state;
  return state;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string SceneName(BaseMaterial* material) {
  const auto* settings = static_cast<const MaterialPreviewData*>(
      material->GetDataInstance()->GetCustomDataType(MATERIAL_PREVIEW_SETTINGS, CUSTOMDATATYPE_MATPREVIEW));
  Int32 type = 0;
  String name;
  // Only the user preview type with a non-empty scene name picks its own scene. Absent settings, a
  // failing getter or another type all fall back to the default.
  if (settings && settings->GetPreviewType(type) && type == maxon::MatPreviewUser && settings->GetUserScene(name) &&
      !name.IsEmpty())
    return name.GetUtf8();
  return kDefaultScene;
}

// The folders the host looks for its preview scenes in: the one tests set ("<name>.json"),
// else the material-preview folders of the installation's library and of the user's
// ("<name>.c4d"), in that order.
std::vector<std::pair<std::string, std::string>> SceneFolders() {
  {
    // The lock covers only the folder check and ends with this block, before the library paths are
    // queried.
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!State().folder.empty()) return {{State().folder, ".json"}};
  }
  std::vector<std::pair<std::string, std::string>> folders;
  for (Int32 library : {C4D_PATH_LIBRARY, C4D_PATH_LIBRARY_USER})
    folders.push_back({GeGetC4DPath(library).GetString().GetUtf8() + "/materialpreview", kSceneSuffix});
  return folders;
}

// A fresh document of the user scene, named as the host names preview scenes.
BaseDocument* LoadScene(const std::string& name) {
  // The stem lets one name fit both suffixes: "Wood.c4d" becomes "Wood", which is then looked for
  // as "Wood.json" in a test folder or "Wood.c4d" in the libraries.
  const std::string stem = EndsWith(name, kSceneSuffix) ? name.substr(0, name.size() - 4) : name;
  for (const auto& [folder, suffix] : SceneFolders()) {
    const std::string file = folder + "/" + stem + suffix;
    std::error_code error;
    // With the error code passed in, a missing or unreadable path is skipped instead of throwing.
    if (!std::filesystem::is_regular_file(file, error)) continue;
    BaseDocument* doc = LoadDocument(Filename(String(file.c_str())), 0, nullptr, nullptr);
    if (!doc) continue;
    // The document name ends in ".c4d" even when the scene came from a ".json" file.
    doc->SetDocumentName(Filename(String((EndsWith(name, kSceneSuffix) ? name : name + kSceneSuffix).c_str())));
    return doc;
  }
  return nullptr;
}

// The preview thread: sends the image request to the prepared material.
class PreviewThread : public C4DThread {
public:
  // The request is held by reference, so it must outlive the thread.
  PreviewThread(BaseMaterial* material, MaterialPreviewRenderRequest& request) : _material(material), _request(request) {}
  void Main() override {
    // Set before the message goes out, so that the material finds the thread it runs on in the
    // request.
    _request.thread = this;
    _material->Message(MATPREVIEW_GENERATE_IMAGE, &_request);
  }
  const Char* GetThreadName() override { return "MaterialPreview"; }

private:
  BaseMaterial* _material;
  MaterialPreviewRenderRequest& _request;
};

void Record(Int32 message) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().messages.push_back(message);
}

}  // namespace

void hosttest::SetPreviewSceneFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().folder = folder;
}

std::string hosttest::PreviewSceneFolder() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().folder;
}

std::vector<Int32> hosttest::LastSwatchMessages() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().messages;
}

Int32 hosttest::RenderMaterialSwatch(BaseMaterial* material, Int32 width, Int32 height, BaseBitmap* swatch) {
  return host_previews::RenderSwatch(material, width, height, swatch);
}

Int32 host_previews::RenderSwatch(BaseMaterial* material, Int32 width, Int32 height, BaseBitmap* swatch) {
  {
    // Cleared ahead of the argument checks, so a call that fails early leaves an empty list and
    // not the previous run's messages.
    std::lock_guard<std::mutex> lock(State().mutex);
    State().messages.clear();
  }
  if (!material || !swatch || swatch->Init(width, height, 24) != IMAGERESULT_OK) return RENDERRESULT_FAILED;
  BaseDocument* doc = nullptr;
  BaseMaterial* clone = nullptr;
  BaseLink prepared;
  Matrix rotation;
  bool ready = false;
  // A material that does not report the scene as prepared gets one more try, with a newly loaded
  // scene and a new clone.
  for (int attempt = 0; attempt < 2 && !ready; ++attempt) {
    // The document owns the inserted clone, so this also frees the clone of the failed attempt. On
    // the first pass there is nothing to free.
    BaseDocument::Free(doc);
    doc = LoadScene(SceneName(material));
    if (!doc) break;
    clone = static_cast<BaseMaterial*>(material->GetClone(COPYFLAGS_NONE, nullptr));
    if (!clone) break;
    doc->InsertMaterial(clone);
    // These are the clone's settings, so what the material changes in them while preparing does
    // not reach the original.
    auto* settings = static_cast<MaterialPreviewData*>(
        clone->GetDataInstance()->GetCustomDataType(MATERIAL_PREVIEW_SETTINGS, CUSTOMDATATYPE_MATPREVIEW));
    MatPreviewPrepareScene prepare{false, &prepared, doc, &rotation, settings};
    Record(MATPREVIEW_PREPARE_SCENE);
    ready = clone->Message(MATPREVIEW_PREPARE_SCENE, &prepare) && prepare.scenePrepared;
  }
  if (!ready) {
    BaseDocument::Free(doc);
    return RENDERRESULT_FAILED;
  }
  MatPreviewObjectInfo info;
  for (Int32 message : {MATPREVIEW_GET_OBJECT_INFO, MATPREVIEW_MODIFY_CACHE_SCENE, MATPREVIEW_GET_PREVIEW_ID}) {
    Record(message);
    clone->Message(message, message == MATPREVIEW_GET_OBJECT_INFO ? static_cast<void*>(&info) : nullptr);
  }
  MaterialPreviewRenderRequest request{doc, swatch, nullptr, 0};
  {
    PreviewThread thread(clone, request);
    // Recorded on the calling thread before the start, which keeps the list in sending order.
    Record(MATPREVIEW_GENERATE_IMAGE);
    thread.Start();
    thread.Wait();
  }
  Record(MATPREVIEW_FREE_PREVIEW);
  // Has to come before the document is freed, because the clone goes with it.
  clone->Message(MATPREVIEW_FREE_PREVIEW, nullptr);
  BaseDocument::Free(doc);
  return request.result;
}
