#include "plugin/material/OstrelMaterialPreviewScene.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "c4d_basedocument.h"
#include "c4d_basetag.h"
#include "c4d_materialpreview.h"
#include "c4d_materialpreview_messages.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/customgui/OstrelMatPreviewData.h"
#include "plugin/material/OstrelMaterialData.h"
#include "plugin/util/HostConversions.h"
#include "plugin/util/PluginIds.h"

namespace {

constexpr Int32 kHostLight = 5102;
constexpr Int32 kHostLightBrightness = 90001;
constexpr Int32 kPreviewMaterialName = 9100100;
constexpr Int32 kMsgUpdate = 5;
constexpr const char* kDefaultScene = "Ostrel Sphere";

// Renderer settings the preview takes from the active document, copied as they are.
constexpr Int32 kCopiedRendererSettings[] = {905641682, 2111, 1107, 1109, 1154};
constexpr Int32 kTextureTxMode = 1128;

// (material, scene) pairs whose scene name never matched the preview document: reset once.
std::set<std::pair<const BaseList2D*, std::string>>& ResetScenes() {
  static std::set<std::pair<const BaseList2D*, std::string>> scenes;
  return scenes;
}
std::mutex& ResetScenesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string Stem(const Filename& file) {
  const std::string name = file.GetFile().GetString().GetUtf8();
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Step 1 of the preparation: whether the preview document is the user scene the settings
// name; a wrong one resets the settings to the standard scene, once per material and name.
bool IsExpectedScene(BaseMaterial* material, const MatPreviewPrepareScene& data) {
  Int32 type = 0;
  String scene;
  if (!data.previewData || !data.previewData->GetPreviewType(type) || type != kUserScenePreviewType ||
      !data.previewData->GetUserScene(scene) || !data.doc)
    return true;
  const std::string wanted = scene.GetUtf8();
  if (Stem(data.doc->GetDocumentName()) == wanted) return true;
  // Clones made for each preview share the material they show.
  const auto* own = dynamic_cast<OstrelMaterialData*>(material->GetNodeData());
  const BaseList2D* shown = own && own->GetPreviewSource() ? own->GetPreviewSource() : material;
  {
    std::lock_guard<std::mutex> lock(ResetScenesMutex());
    if (!ResetScenes().insert({shown, wanted}).second) return true;
  }
  MaterialPreviewData standard;
  standard.SetPreviewType(kUserScenePreviewType);
  standard.SetUserScene(String(kDefaultScene));
  material->GetDataInstance()->SetData(kHostMatPreviewEntry, GeData(CUSTOMDATATYPE_MATPREVIEW, standard));
  material->Message(kMsgUpdate, nullptr);
  material->Update(true, true);
  return false;
}

BaseContainer* RendererSettings(BaseDocument* doc, bool create) {
  RenderData* renderData = doc ? doc->GetActiveRenderData() : nullptr;
  if (!renderData) return nullptr;
  BaseVideoPost* videoPost = renderData->FindVideoPost(kRendererVideoPostId);
  if (!videoPost && create) {
    videoPost = BaseVideoPost::Alloc(kRendererVideoPostId);
    if (videoPost) renderData->InsertVideoPost(videoPost);
  }
  return videoPost ? videoPost->GetDataInstance() : nullptr;
}

void CopyRendererSettings(BaseDocument* active, BaseDocument* preview) {
  BaseContainer* to = RendererSettings(preview, false);
  const BaseContainer* from = RendererSettings(active, true);
  if (!to || !from) return;
  for (Int32 id : kCopiedRendererSettings)
    if (const GeData* value = from->GetDataPointer(id)) to->SetData(id, *value);
  const Int32 txMode = from->GetInt32(kTextureTxMode);
  to->SetInt32(kTextureTxMode, txMode == 2 ? 1 : txMode);
}

// Everything of the scene under one null "Root" scaled to the material's units.
void ScaleScene(BaseDocument* preview, Float scale) {
  BaseObject* root = BaseObject::Alloc(Onull);
  if (!root) return;
  root->SetName(String("Root"));
  while (BaseObject* object = preview->GetFirstObject()) {
    object->Remove();
    object->InsertUnderLast(root);
  }
  preview->InsertObject(root, nullptr, nullptr);
  Matrix scaled;
  scaled.v1 = scaled.v1 * scale;
  scaled.v2 = scaled.v2 * scale;
  scaled.v3 = scaled.v3 * scale;
  root->SetMg(scaled);
  for (BaseObject* object = root->GetDown(); object; object = object->GetNext()) ScaleLightIntensities(object, scale);
}

}  // namespace

BaseObject* FindPreviewObject(BaseObject* object) {
  for (; object; object = object->GetNext()) {
    for (Int32 i = 0; auto* tag = static_cast<TextureTag*>(object->GetTag(Ttexture, i)); ++i)
      if (!tag->GetMaterial()) return object;
    if (BaseObject* below = FindPreviewObject(object->GetDown())) return below;
  }
  return nullptr;
}

BaseObject* GetPreviewObject(BaseDocument* doc) { return doc ? FindPreviewObject(doc->GetFirstObject()) : nullptr; }

void ScaleLightIntensities(BaseObject* object, Float scale) {
  if (!object) return;
  if (object->GetType() == kHostLight) {
    BaseContainer* data = object->GetDataInstance();
    data->SetFloat(kHostLightBrightness, data->GetFloat(kHostLightBrightness, 1.0) * scale * scale);
  }
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) ScaleLightIntensities(child, scale);
}

BaseMaterial* SetupPreviewScene(BaseMaterial* material, Int32, BaseDocument* preview, Float scale) {
  BaseDocument* active = GetActiveDocument();
  if (!active || !preview) return nullptr;
  if (scale != 1.0 && scale != 0.0) ScaleScene(preview, scale);
  CopyRendererSettings(active, preview);
  return material;
}

Bool PreparePreviewScene(BaseMaterial* material, MatPreviewPrepareScene& data) {
  if (!IsExpectedScene(material, data)) return false;
  if (!data.doc) return false;
  auto* clone = static_cast<BaseMaterial*>(material->GetClone(COPYFLAGS_NONE, nullptr));
  if (!clone) return false;
  data.doc->InsertMaterial(clone);
  data.doc->GetDataInstance()->SetString(kPreviewMaterialName, material->GetName());
  auto* own = dynamic_cast<OstrelMaterialData*>(material->GetNodeData());
  const Int32 classification = own ? own->GetRootShaderFlags(material) : 0;
  const Float scale = own ? own->GetPreviewScale(material) : 1.0;
  BaseMaterial* shown = SetupPreviewScene(clone, classification, data.doc, scale);
  if (data.link) data.link->SetLink(clone);
  if (BaseObject* object = GetPreviewObject(data.doc)) {
    for (Int32 i = 0; auto* tag = static_cast<TextureTag*>(object->GetTag(Ttexture, i)); ++i)
      if (!tag->GetMaterial()) {
        tag->SetMaterial(shown);
        break;
      }
    if (data.rotation) *data.rotation = object->GetMg();
  }
  data.scenePrepared = true;
  return true;
}
