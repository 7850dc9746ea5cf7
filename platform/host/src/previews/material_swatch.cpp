// The host's swatch loop: a material's preview scene, its preparation by a clone of the
// material and the image request on a preview thread.
#include <mutex>
#include <string>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_bitmap.h"
#include "c4d_documentload.h"
#include "c4d_materialpreview.h"
#include "c4d_materialpreview_messages.h"
#include "c4d_thread.h"
#include "host_testing_swatch.h"

namespace {

constexpr Int32 kPreviewSettings = 520000000;
constexpr Int32 kUserScene = 1050;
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
      material->GetDataInstance()->GetCustomDataType(kPreviewSettings, CUSTOMDATATYPE_MATPREVIEW));
  Int32 type = 0;
  String name;
  if (settings && settings->GetPreviewType(type) && type == kUserScene && settings->GetUserScene(name) &&
      !name.IsEmpty())
    return name.GetUtf8();
  return kDefaultScene;
}

// A fresh document of the user scene, named as the host names preview scenes.
BaseDocument* LoadScene(const std::string& name) {
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    folder = State().folder;
  }
  if (folder.empty()) return nullptr;
  const std::string stem = EndsWith(name, kSceneSuffix) ? name.substr(0, name.size() - 4) : name;
  BaseDocument* doc = LoadDocument(Filename(String((folder + "/" + stem + ".json").c_str())), 0, nullptr, nullptr);
  if (doc) doc->SetDocumentName(Filename(String((EndsWith(name, kSceneSuffix) ? name : name + kSceneSuffix).c_str())));
  return doc;
}

// The preview thread: sends the image request to the prepared material.
class PreviewThread : public C4DThread {
public:
  PreviewThread(BaseMaterial* material, MaterialPreviewRenderRequest& request) : _material(material), _request(request) {}
  void Main() override {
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
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().messages.clear();
  }
  if (!material || !swatch || swatch->Init(width, height, 24) != IMAGERESULT_OK) return 5;
  BaseDocument* doc = nullptr;
  BaseMaterial* clone = nullptr;
  BaseLink prepared;
  Matrix rotation;
  bool ready = false;
  for (int attempt = 0; attempt < 2 && !ready; ++attempt) {
    BaseDocument::Free(doc);
    doc = LoadScene(SceneName(material));
    if (!doc) break;
    clone = static_cast<BaseMaterial*>(material->GetClone(COPYFLAGS_NONE, nullptr));
    if (!clone) break;
    doc->InsertMaterial(clone);
    auto* settings = static_cast<MaterialPreviewData*>(
        clone->GetDataInstance()->GetCustomDataType(kPreviewSettings, CUSTOMDATATYPE_MATPREVIEW));
    MatPreviewPrepareScene prepare{false, &prepared, doc, &rotation, settings};
    Record(MATPREVIEW_PREPARE_SCENE);
    ready = clone->Message(MATPREVIEW_PREPARE_SCENE, &prepare) && prepare.scenePrepared;
  }
  if (!ready) {
    BaseDocument::Free(doc);
    return 5;
  }
  MatPreviewObjectInfo info;
  for (Int32 message : {MATPREVIEW_GET_OBJECT_INFO, MATPREVIEW_MODIFY_CACHE_SCENE, MATPREVIEW_GET_PREVIEW_ID}) {
    Record(message);
    clone->Message(message, message == MATPREVIEW_GET_OBJECT_INFO ? static_cast<void*>(&info) : nullptr);
  }
  MaterialPreviewRenderRequest request{doc, swatch, nullptr, 0};
  {
    PreviewThread thread(clone, request);
    Record(MATPREVIEW_GENERATE_IMAGE);
    thread.Start();
    thread.Wait();
  }
  Record(MATPREVIEW_FREE_PREVIEW);
  clone->Message(MATPREVIEW_FREE_PREVIEW, nullptr);
  BaseDocument::Free(doc);
  return request.result;
}
