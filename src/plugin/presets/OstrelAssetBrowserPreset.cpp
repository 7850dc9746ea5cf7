/*
 * Turns one asset description into what a preset can give: its name and URL text, a material, an
 * object or a preview image. Materials and objects take one path: the asset's URL is loaded as a
 * temporary document, its first element is cloned, and the document is freed on return. Colour
 * conversion, when asked for, is done in between, on the element still inside that document.
 */
#include "plugin/presets/OstrelAssetBrowserPreset.h"

#include <memory>

#include "c4d_basedocument.h"
#include "c4d_documentload.h"
#include "c4d_file.h"
#include "c4d_materialcolorconversion.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"

namespace {

constexpr Int32 kSceneFilterObjects = 1;

// Owns the loaded document for one scope, so an element taken from it must be cloned before the
// scope ends. doc stays null when the URL gives no file name; copying is deleted because two
// owners would free the same document twice.
struct LoadedDocument {
  explicit LoadedDocument(const maxon::Url& url, Int32 filter) {
    const Filename file = UrlToFilename(url);
    if (!file.IsEmpty()) doc = LoadDocument(file, filter, nullptr);
  }
  ~LoadedDocument() { BaseDocument::Free(doc); }
  LoadedDocument(const LoadedDocument&) = delete;
  LoadedDocument& operator=(const LoadedDocument&) = delete;
  BaseDocument* doc = nullptr;
};

constexpr const char* kLegacyInputSpace = "sRGB";
constexpr const char* kLegacyRenderSpace = "scene-linear Rec.709-sRGB";

// The deleter carries the library because the free function is reached through the library's own
// table. unique_ptr calls it only for a context that is not null.
struct ConversionFree {
  const MaterialColorConversionLibrary* library;
  void operator()(MaterialColorConversion* context) const { library->FreeContext(context); }
};

// Brings a preset's colours into the colour management of the active document: a preset
// saved without colour management into a managed document, a managed one into a document
// without, or between two managed documents of different rendering spaces.
void ConvertPresetColors(BaseDocument* preset, BaseMaterial* material) {
  const BaseDocument* active = GetActiveDocument();
  if (!active) return;
  DocumentColorSettings from, to;
  GetDocumentColorSettings(preset, from);
  GetDocumentColorSettings(active, to);
  // doc and names move together: both refer to the managed document whose spaces, display and view
  // set up the conversion. That is the active document unless only the preset is managed.
  const BaseDocument* doc = active;
  String source, target;
  const DocumentColorSettings* names = &to;
  if (from.mode == DOCUMENT_COLOR_MANAGEMENT_BASIC && to.mode == DOCUMENT_COLOR_MANAGEMENT_OCIO) {
    // Legacy colours are sRGB-encoded over the legacy linear space; the conversion from "sRGB"
    // passes through that space on its way to the document's own rendering space.
    source = String(kLegacyInputSpace);
    target = to.renderingSpace;
  } else if (from.mode == DOCUMENT_COLOR_MANAGEMENT_OCIO && to.mode == DOCUMENT_COLOR_MANAGEMENT_BASIC) {
    doc = preset;
    names = &from;
    source = from.renderingSpace;
    target = String(kLegacyRenderSpace);
  } else if (from.mode == DOCUMENT_COLOR_MANAGEMENT_OCIO && to.mode == DOCUMENT_COLOR_MANAGEMENT_OCIO && !(from.renderingSpace == to.renderingSpace)) {
    source = from.renderingSpace;
    target = to.renderingSpace;
  } else {
    // Nothing to convert, for example when both documents are unmanaged or both are managed with
    // the same rendering space.
    return;
  }
  auto* library = static_cast<MaterialColorConversionLibrary*>(CheckLib(
      ID_MATERIAL_COLOR_CONVERSION_LIBRARY, static_cast<Int>(sizeof(MaterialColorConversionLibrary)), nullptr));
  // Each entry used below is tested along with the library itself; if one is absent, the material
  // keeps its colours as loaded.
  if (!library || !library->NewContext || !library->ConvertMaterial || !library->FreeContext) return;
  std::unique_ptr<MaterialColorConversion, ConversionFree> context(
      library->NewContext(doc, source, target, names->renderingSpace, names->display, names->view,
                          names->thumbnailView, false),
      ConversionFree{library});
  if (context) library->ConvertMaterial(context.get(), material);
}

}  // namespace

OstrelAssetBrowserPreset::OstrelAssetBrowserPreset(const maxon::AssetDescription& asset) : _asset(asset) {
  const maxon::Id id = asset.GetIdAndVersion().first;
  key = id.IsEmpty() ? 0 : PresetKeyOf(id.GetCString());
}

String OstrelAssetBrowserPreset::GetName() const {
  if (_asset.IsEmpty()) return String();
  return String(_asset.GetMetaString(maxon::ASSETMETA_NAME, maxon::String(), maxon::String("")));
}

String OstrelAssetBrowserPreset::GetIdentifier() const {
  if (_asset.IsEmpty()) return String();
  return String(_asset.GetUrl().GetUrl());
}

maxon::Id OstrelAssetBrowserPreset::GetAssetId() const { return _asset.GetIdAndVersion().first; }

Bool OstrelAssetBrowserPreset::IsMaterialAsset() const {
  if (_asset.IsEmpty()) return false;
  const maxon::Result<maxon::AssetMetaValue> value = _asset.GetMetaData(maxon::ASSETMETA_SUBTYPE);
  if (!value) return false;
  // A subtype that cannot be read as an id counts as "not a material", without a log entry.
  const maxon::Result<maxon::Id> subtype = value.GetValue().GetId();
  return subtype && subtype.GetValue() == maxon::ASSETMETA_SUBTYPE_MATERIAL;
}

BaseMaterial* OstrelAssetBrowserPreset::CreateMaterial(Bool convertColorSpaces) const {
  if (_asset.IsEmpty()) return nullptr;
  const LoadedDocument loaded(_asset.GetUrl(), SCENEFILTER_MATERIALS);
  BaseMaterial* material = loaded.doc ? loaded.doc->GetFirstMaterial() : nullptr;
  // Must run while the preset's document is alive, since its colour settings are the source side
  // of the conversion.
  if (material && convertColorSpaces) ConvertPresetColors(loaded.doc, material);
  return material ? static_cast<BaseMaterial*>(material->GetClone()) : nullptr;
}

BaseObject* OstrelAssetBrowserPreset::LoadObject() const {
  if (_asset.IsEmpty()) return nullptr;
  const LoadedDocument loaded(_asset.GetUrl(), kSceneFilterObjects);
  // Only the first top-level object is taken, so a set-up of several objects has to hang under one
  // parent, as AOVs do under their driver.
  BaseObject* object = loaded.doc ? loaded.doc->GetFirstObject() : nullptr;
  return object ? static_cast<BaseObject*>(object->GetClone()) : nullptr;
}

BaseBitmap* OstrelAssetBrowserPreset::GetPreview() const {
  if (_asset.IsEmpty()) return nullptr;
  const maxon::Result<maxon::AssetMetaValue> value = _asset.GetMetaData(maxon::ASSETMETA_PREVIEWURL);
  maxon::Url url;
  // A value of kind none means no preview and leaves url empty for the file test below, with no
  // log entry. A failed metadata read, URL read or normalization is logged and gives null.
  if (value && value.GetValue().GetKind() != maxon::AssetMetaValue::kNone) {
    const maxon::Result<maxon::Url> read = value.GetValue().GetUrl();
    if (!read) {
      LogError("Failed to read asset preview: %s", StringToStdString(GetIdentifier()).c_str());
      return nullptr;
    }
    // The database's handler of the URL's scheme says where the image lies.
    const maxon::Result<maxon::Url> normalized = read.GetValue().Normalize(maxon::NORMALIZEFLAGS::SCHEME_BASED);
    if (!normalized) {
      LogError("Failed to read asset preview: %s", StringToStdString(GetIdentifier()).c_str());
      return nullptr;
    }
    url = normalized.GetValue();
  } else if (!value) {
    LogError("Failed to read asset preview: %s", StringToStdString(GetIdentifier()).c_str());
    return nullptr;
  }
  const Filename file = UrlToFilename(url);
  if (file.IsEmpty() || !GeFExist(file)) return nullptr;
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  if (!bitmap) return nullptr;
  // An image that cannot be decoded still gives its (empty) bitmap: the preset area draws nothing.
  bitmap->InitFromFile(file, -1);
  return bitmap;
}
