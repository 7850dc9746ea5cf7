#include "plugin/material/OstrelMaterialPreviewScene.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "c4d_basedocument.h"
#include "c4d_basetag.h"
#include "c4d_customdata.h"
#include "c4d_graphview.h"
#include "c4d_materialcolorconversion.h"
#include "c4d_materialpreview.h"
#include "c4d_materialpreview_messages.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "c4d_hosttypes.h"
#include "plugin/datatypes/OstrelMatPreviewData.h"
#include "plugin/parameters/ColorManagerSettings.h"
#include "plugin/parameters/RenderFilterType.h"
#include "plugin/material/OstrelMaterialData.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/registry/C4DOxLights.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/documents/LightSettingIds.h"
#include "plugin/util/documents/NodeEntrySelectorIds.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/text/PreviewSceneNames.h"
#include "plugin/util/documents/VolumeObjectIds.h"

namespace {
constexpr const char* kVolumeScene = "Ostrel Volume.c4d";
// The background object of the preview scenes.
constexpr const char* kBackgroundObject = "Background";

// Root shader classifications that bring their own preview scene.
constexpr Int32 kOwnSceneMask = SHADER_CLASS_TOON | SHADER_CLASS_VOLUME | SHADER_CLASS_LIGHT_FILTER |
                                SHADER_CLASS_ATMOSPHERE | SHADER_CLASS_ENVIRONMENT;

// Renderer settings the preview takes from the active document besides the colour manager's
// kind: the texture search path, the display view and the alternate view (texts), and the
// texture subfolder search (a switch).
constexpr Int32 kCopiedTextSettings[] = {ParamIds::kOptionsTextureSearchpath, 1109, 1154};
constexpr Int32 kCopiedSwitchSettings[] = {2111};

// The spaces the preview scene's materials are converted between for an OCIO document.
constexpr const char* kPreviewInputSpace = "sRGB";
constexpr const char* kPreviewRenderingSpace = "scene-linear Rec.709-sRGB";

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
  if (!data.previewData || !data.previewData->GetPreviewType(type) || type != maxon::MatPreviewUser ||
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
  standard.SetPreviewType(maxon::MatPreviewUser);
  standard.SetUserScene(String(kDefaultMaterialPreviewScene));
  material->GetDataInstance()->SetData(MATERIAL_PREVIEW_SETTINGS, GeData(CUSTOMDATATYPE_MATPREVIEW, standard));
  material->Message(MSG_CHANGE, nullptr);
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
  if (!to) return;
  const BaseContainer* from = RendererSettings(active, true);
  if (!from) return;
  // The values the active document renders with, its defaults where it stores none.
  for (Int32 id : kCopiedTextSettings) to->SetString(id, from->GetString(id));
  for (Int32 id : kCopiedSwitchSettings) to->SetBool(id, from->GetBool(id));
  // Read as the render reads it: a kind of 0 names no colour manager, and the preview then
  // rendered unmanaged where the document's render takes the default manager.
  to->SetInt32(kColorManagerKindId, from->GetInt32(kColorManagerKindId, EntryIds::kColorManagerDefault));
  // Other managers' parameters keep the preview renderer's own values.
  CopyShownColorManagerSettings(*from, *to);
  // The mode the active document renders with: a deferring setting (3) names the
  // preferences' mode, which the preview then takes as its own.
  const Int32 txMode = GetTxMode(from);
  to->SetInt32(RS_TEXTURE_MODE, txMode == POSTREL_TX_MODE_AUTO ? POSTREL_TX_MODE_MANUAL : txMode);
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
  BaseContainer* data = object->GetDataInstance();
  const Float factor = scale * scale;
  switch (object->GetType()) {
    case Olight: data->SetFloat(LIGHT_BRIGHTNESS, data->GetFloat(LIGHT_BRIGHTNESS, 1.0) * factor); break;
    case kOstrelLightObjectId: {
      C4DOxLights* lights = C4DOxLights::GetInstance(true);
      const NodeEntryInfo* entry = lights ? lights->Find(data->GetInt32(OSTREL_LIGHT_TYPE)) : nullptr;
      if (entry) {
        const Int32 id = static_cast<Int32>(HashName((entry->name + ".intensity").c_str()));
        data->SetFloat(id, data->GetFloat(id) * factor);
      }
      break;
    }
    case kOstrelSkyObjectId: data->SetFloat(ParamIds::kSkydomeLightIntensity, data->GetFloat(ParamIds::kSkydomeLightIntensity) * factor); break;
    default: break;
  }
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) ScaleLightIntensities(child, scale);
}

// Switches the render visibility of the object's lights and skies off, and of its descendants'.
void DisablePreviewLights(BaseObject* object) {
  if (!object) return;
  const Int32 type = object->GetType();
  if (type == kOstrelLightObjectId || type == kOstrelSkyObjectId || type == Olight) object->SetRenderMode(MODE_OFF);
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) DisablePreviewLights(child);
}

namespace {

void DisableAllLights(BaseDocument* preview) {
  for (BaseObject* object = preview->GetFirstObject(); object; object = object->GetNext()) DisablePreviewLights(object);
}

void SwitchOn(BaseObject* object) {
  object->GetDataInstance()->SetInt32(ID_BASEOBJECT_GENERATOR_FLAG, 1);
  object->SetRenderMode(MODE_ON);
}

// The front light filters through the material; the background loses its materials.
void SetUpLightFilter(BaseMaterial* material, BaseDocument* preview) {
  BaseObject* front = preview->SearchObject(String("Front Light"));
  if (!front) front = preview->SearchObject(String("Light_Front"));
  // Without a front light the background still loses its materials.
  if (front) {
    DisableAllLights(preview);
    BaseList2D* holder = front;
    if (front->GetType() != kOstrelLightObjectId) {
      BaseTag* tag = front->GetTag(kOstrelObjectTagId);
      if (!tag) tag = front->MakeTag(kOstrelObjectTagId);
      holder = tag;
    }
    if (holder) {
      BaseContainer* data = holder->GetDataInstance();
      InExcludeData filters;
      if (const auto* current = static_cast<const InExcludeData*>(
              data->GetCustomDataType(LIGHT_FILTERS, CUSTOMDATATYPE_INEXCLUDE_LIST)))
        filters = *current;
      filters.InsertObject(material, 0);
      data->SetData(LIGHT_FILTERS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, filters));
    }
    SwitchOn(front);
  }
  if (BaseObject* background = preview->SearchObject(String(kBackgroundObject)))
    while (BaseTag* tag = background->GetTag(Ttexture)) {
      tag->Remove();
      BaseTag::Free(tag);
    }
}

void SetUpAtmosphere(BaseMaterial* material, BaseDocument* preview) {
  if (BaseContainer* settings = RendererSettings(preview, true)) settings->SetLink(ParamIds::kOptionsAtmosphere, material);
  if (BaseObject* background = preview->SearchObject(String(kBackgroundObject))) background->SetRenderMode(MODE_OFF);
  BaseObject* light = preview->SearchObject(String("Atmosphere Light"));
  if (!light) return;
  DisableAllLights(preview);
  SwitchOn(light);
  if (BaseObject* object = preview->SearchObject(String("Object"))) object->SetRenderMode(MODE_OFF);
}

// Density and emission read from the volume scene's grids, brighter than on a surface.
void TuneVolumeShader(BaseMaterial* material) {
  std::unique_ptr<OstrelShaderNode> node(OstrelShaderNetwork::GetFirstShaderByType(
      material, kOstrelShaderNodeId, EntryIds::kStandardVolume, OSTREL_ROOT_PORT_SHADER));
  if (!node || !node->IsValid()) return;
  OstrelGraphTransaction transaction(node.get());
  const auto channel = [&](const OstrelShaderParam& param, const char* wanted) {
    const String value = node->GetString(param);
    if (!value.IsEmpty() && value.GetUtf8() != wanted) node->SetString(param, String(wanted));
  };
  const auto multiply = [&](const OstrelShaderParam& param, Float factor) {
    node->SetFloat(param, node->GetFloat(param) * factor);
  };
  // The table's keys: a node material's node is read by the bare port name, a network's by the id.
  namespace volume = ShaderParamTable::standard_volume;
  channel(volume::DENSITY_CHANNEL, "density");
  multiply(volume::DENSITY, 5.0);
  channel(volume::TEMPERATURE_CHANNEL, "temperature");
  if (node->GetInt32(volume::EMISSION_MODE) == 1) channel(volume::EMISSION_CHANNEL, "temperature");
  multiply(volume::EMISSION, 30.0);
}

void SetUpVolume(BaseMaterial* material, BaseDocument* preview) {
  BaseObject* object = GetPreviewObject(preview);
  if (!object || object->GetType() != kOstrelVolumeObjectId) {
    if (object) object->SetRenderMode(MODE_OFF);
    BaseObject* volume = BaseObject::Alloc(kOstrelVolumeObjectId);
    if (!volume) return;
    Matrix scaled;
    scaled.v1 = scaled.v1 * 2.2;
    scaled.v2 = scaled.v2 * 2.2;
    scaled.v3 = scaled.v3 * 2.2;
    volume->SetMg(scaled);
    volume->GetDataInstance()->SetInt32(VOLUME_KIND, EntryIds::kSphere);
    volume->GetDataInstance()->SetFloat(VOLUME_SHAPE_STEP_SIZE, kVolumeDefaultStepSize);
    if (object) {
      BaseTag* last = nullptr;
      for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext())
        if (auto* copy = static_cast<BaseTag*>(tag->GetClone(COPYFLAGS_NONE, nullptr))) {
          volume->InsertTag(copy, last);
          last = copy;
        }
    } else {
      volume->MakeTag(Ttexture);
    }
    preview->InsertObject(volume, nullptr, nullptr);
  }
  if (preview->GetDocumentName().GetString().GetUtf8() == kVolumeScene) TuneVolumeShader(material);
}

void SetUpEnvironment(BaseMaterial* material, BaseDocument* preview) {
  if (BaseContainer* settings = RendererSettings(preview, true)) settings->SetLink(ParamIds::kOptionsBackground, material);
  if (BaseObject* background = preview->SearchObject(String(kBackgroundObject))) background->SetRenderMode(MODE_OFF);
}

// A plain lambert that shows the scene lit through a light, an atmosphere or a background.
BaseMaterial* ReplacementMaterial(BaseDocument* preview) {
  BaseMaterial* lambert = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  if (!lambert) return nullptr;
  GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(OstrelShaderNetwork::GetNodeMaster(lambert),
                                                         kOstrelShaderNodeId, EntryIds::kLambert, 250, 200, nullptr);
  OstrelShaderNetwork::ConnectToGvRoot(node, 0, OSTREL_ROOT_PORT_SHADER);
  preview->InsertMaterial(lambert);
  return lambert;
}

void SubdivideForDisplacement(BaseMaterial* material, BaseDocument* preview) {
  std::unique_ptr<OstrelShaderNode> displacement(
      OstrelShaderNetwork::GetRootNode(material, OSTREL_ROOT_PORT_DISPLACEMENT));
  if (!displacement || !displacement->IsValid()) return;
  BaseObject* object = GetPreviewObject(preview);
  BaseTag* tag = object ? object->GetTag(kOstrelObjectTagId) : nullptr;
  if (!tag) return;
  tag->GetDataInstance()->SetInt32(ParamIds::kPolymeshSubdivType, 1);
  tag->GetDataInstance()->SetInt32(ParamIds::kPolymeshSubdivIterations, 2);
}

struct AliasTransFree {
  void operator()(AliasTrans* trans) const { AliasTrans::Free(trans); }
};

struct ConversionFree {
  const MaterialColorConversionLibrary* library;
  void operator()(MaterialColorConversion* context) const { library->FreeContext(context); }
};

// The scene's materials, made for basic colour management, moved from sRGB into the
// rendering space of the active document's OCIO settings; the previewed material is not.
void ConvertPreviewMaterials(const BaseDocument* active, BaseDocument* preview, const BaseMaterial* except,
                             const DocumentColorSettings& names) {
  auto* library = static_cast<MaterialColorConversionLibrary*>(CheckLib(
      ID_MATERIAL_COLOR_CONVERSION_LIBRARY, static_cast<Int>(sizeof(MaterialColorConversionLibrary)), nullptr));
  if (!library || !library->NewContext || !library->ConvertMaterial || !library->FreeContext) {
    LogError("The materials of the preview scene keep their colours: the host's colour conversion is not available");
    return;
  }
  std::unique_ptr<MaterialColorConversion, ConversionFree> context(
      library->NewContext(active, String(kPreviewInputSpace), String(kPreviewRenderingSpace), names.renderingSpace,
                          names.display, names.view, names.thumbnailView, true),
      ConversionFree{library});
  if (!context) {
    LogError("The materials of the preview scene keep their colours: the OCIO configuration %s cannot convert them",
             names.ocioConfig.GetString().GetUtf8().c_str());
    return;
  }
  for (BaseMaterial* material = preview->GetFirstMaterial(); material; material = material->GetNext())
    if (material != except) library->ConvertMaterial(context.get(), material);
}

// The active document's colour management, so that the swatch shows as the scene does.
void CopyColorSettings(const BaseDocument* active, BaseDocument* preview, const BaseMaterial* shown) {
  BaseContainer colour;
  DocumentColorSettings settings;
  GetDocumentColorSettings(active, settings);
  colour.SetInt32(DOCUMENT_COLOR_MANAGEMENT, settings.mode);
  if (settings.mode == DOCUMENT_COLOR_MANAGEMENT_OCIO) {
    colour.SetFilename(DOCUMENT_OCIO_CONFIG, settings.ocioConfig);
    colour.SetString(DOCUMENT_OCIO_RENDER_COLORSPACE, settings.renderingSpace);
    colour.SetString(DOCUMENT_OCIO_DISPLAY_COLORSPACE, settings.display);
    colour.SetString(DOCUMENT_OCIO_VIEW_TRANSFORM, settings.view);
    colour.SetString(DOCUMENT_OCIO_VIEW_TRANSFORM_THUMBNAILS, settings.thumbnailView);
    if (GetDocumentColorMode(preview) == DOCUMENT_COLOR_MANAGEMENT_BASIC) ConvertPreviewMaterials(active, preview, shown, settings);
  }
  if (BaseContainer* settings = preview->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT))
    settings->SetContainer(DOCUMENT_COLORMANAGEMENT, colour);
}

}  // namespace

BaseMaterial* SetupPreviewScene(BaseMaterial* material, Int32 classification, BaseDocument* preview, Float scale) {
  BaseDocument* active = GetActiveDocument();
  if (!active || !preview) return nullptr;
  BaseMaterial* shown = material;
  if (classification & kOwnSceneMask) {
    bool replace = false;
    if (classification & SHADER_CLASS_LIGHT_FILTER) {
      SetUpLightFilter(material, preview);
      replace = true;
    } else if (classification & SHADER_CLASS_ATMOSPHERE) {
      SetUpAtmosphere(material, preview);
      replace = true;
    } else if (!(classification & SHADER_CLASS_ENVIRONMENT)) {
      if (classification & SHADER_CLASS_VOLUME) SetUpVolume(material, preview);
      else if (classification & SHADER_CLASS_TOON) SetRenderFilterType(preview, EntryIds::kContourFilter);
    } else if (!(classification & SHADER_CLASS_SURFACE)) {
      SetUpEnvironment(material, preview);
      replace = true;
    }
    if (replace) shown = ReplacementMaterial(preview);
  }
  SubdivideForDisplacement(material, preview);
  if (scale != 1.0 && scale != 0.0) ScaleScene(preview, scale);
  CopyRendererSettings(active, preview);
  CopyColorSettings(active, preview, material);
  return shown;
}

Bool PreparePreviewScene(BaseMaterial* material, MatPreviewPrepareScene& data) {
  if (!IsExpectedScene(material, data)) return false;
  if (!data.doc) return false;
  // The clone's links to elements copied with it point at the copies once it is in the
  // preview document.
  std::unique_ptr<AliasTrans, AliasTransFree> trans(AliasTrans::Alloc());
  if (!trans || !trans->Init(material->GetDocument())) return false;
  auto* clone = static_cast<BaseMaterial*>(material->GetClone(COPYFLAGS_NONE, trans.get()));
  if (!clone) return false;
  data.doc->InsertMaterial(clone);
  data.doc->GetDataInstance()->SetString(RenderContext::kPreviewMaterialNameId, material->GetName());
  trans->Translate(true);
  auto* own = dynamic_cast<OstrelMaterialData*>(material->GetNodeData());
  const Int32 classification = own ? own->GetRootShaderFlags(material) : 0;
  const Float scale = own ? own->GetPreviewScale(material) : 1.0;
  BaseMaterial* shown = SetupPreviewScene(clone, classification, data.doc, scale);
  if (data.link) data.link->SetLink(clone);
  BaseObject* object = GetPreviewObject(data.doc);
  if (object)
    for (Int32 i = 0; auto* tag = static_cast<TextureTag*>(object->GetTag(Ttexture, i)); ++i)
      if (!tag->GetMaterial()) {
        tag->SetMaterial(shown);
        break;
      }
  // The swatch keeps the rotation its preview settings hold; a first preview stores the
  // preview object's own.
  Matrix rotation;
  bool stored = data.previewData && data.previewData->GetRotationMatrix(rotation);
  if (!stored && object) {
    rotation = object->GetMg();
    stored = true;
    if (data.previewData) data.previewData->SetRotationMatrix(rotation);
  }
  if (stored && data.rotation) *data.rotation = rotation;
  data.scenePrepared = true;
  return true;
}
