/*
 * Looks up materials, shaders, strings, Substance assets and graph ports, and converts names and
 * paths. The shader lookups share two helpers that search a material's top-level shader list by
 * type and name, and the string lookups share one recursive container walk. RelinkSubstanceAsset
 * and CopyMaterialPreviewData are the ones that change what they are given: the first points a
 * shader at an asset of its own document, the second transfers preview settings one at a time.
 */
#include "plugin/util/documents/MaterialQueries.h"

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseshader.h"
#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "c4d_materialpreview.h"
#include "c4d_registry.h"
#include "c4d_substance.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"

namespace {

BaseShader* FindTopLevelShader(Int32 type, const String& name, const BaseMaterial* material) {
  if (!material) return nullptr;
  // Only the material's own list is walked; shaders nested below another shader are not found.
  for (BaseShader* shader = material->GetFirstShader(); shader; shader = shader->GetNext()) {
    if (shader->GetType() == type && shader->GetName().Compare(name) == 0) return shader;
  }
  return nullptr;
}

BaseShader* ShaderOfType(Int32 type, BaseShader* shader, const BaseMaterial* material) {
  if (!shader) return nullptr;
  if (shader->GetType() == type) return shader;
  // A wrapper is resolved through its name, so it must match the name of the wanted shader in the
  // material. Without a material a wrapper gives null.
  if (shader->GetType() == Xwrapper && material) return FindTopLevelShader(type, shader->GetName(), material);
  return nullptr;
}

// The document's first Substance asset whose settings equal the given ones.
BaseList2D* FindSubstanceWithSettings(BaseDocument* doc, const BaseContainer& settings) {
  AtomArray assets;
  GetSubstances(doc, &assets, false);
  for (Int32 i = 0; i < assets.GetCount(); ++i) {
    auto* asset = static_cast<BaseList2D*>(assets.GetIndex(i));
    // Equality of the whole data container decides, not the name, so a renamed asset still
    // matches.
    if (asset && *asset->GetDataInstance() == settings) return asset;
  }
  return nullptr;
}

// A copy of the asset inserted as the document's last Substance asset; null when that fails.
BaseList2D* InsertSubstanceCopy(BaseDocument* doc, const BaseList2D& asset) {
  auto* copy = static_cast<BaseList2D*>(asset.GetClone(COPYFLAGS_NONE));
  if (!copy) return nullptr;
  if (!InsertLastSubstance(doc, copy)) {
    // Until the insertion succeeds the clone belongs to this function, so it must be freed on
    // failure.
    BaseList2D::Free(copy);
    return nullptr;
  }
  return copy;
}

// Walks the string entries depth first; visit answers true to end the walk.
template <typename Visit>
bool WalkStrings(const BaseContainer& data, Visit&& visit) {
  for (Int index = 0;; ++index) {
    const Int32 id = data.GetIndexId(index);
    // An id of -1 marks the index past the last entry and ends this level without a match.
    if (id == -1) return false;
    // Entry 1 is passed over at every level, so neither a string stored there nor anything in a
    // container under it reaches visit.
    if (id == 1) continue;
    const GeData* entry = data.GetIndexData(index);
    if (!entry) continue;
    if (entry->GetType() == DA_STRING) {
      if (visit(id, entry->GetString())) return true;
    } else if (entry->GetType() == DA_CONTAINER && entry->GetContainer()) {
      const BaseContainer copy = *entry->GetContainer();
      // A true result is passed up through every level, so one match ends the whole walk.
      if (WalkStrings(copy, visit)) return true;
    }
  }
}

}  // namespace

bool IsClassicStandardMaterial(const BaseMaterial* material) {
  // This and IsNodeMaterial are not opposites: both are false for null and for materials of
  // another type.
  return material && material->GetType() == Mmaterial && !material->IsNodeBased();
}

bool IsNodeMaterial(const BaseMaterial* material) {
  return material && material->GetType() == Mmaterial && material->IsNodeBased();
}

void OpenNodeEditor() { CallCommand(kOpenNodeEditorCommand, 0); }

bool IsMaterialNameUnique(const String& name, const BaseDocument* doc) {
  if (!doc) doc = GetActiveDocument();
  if (!doc) return true;
  for (const BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext()) {
    // A material that is already in the document counts against its own name, so the answer is
    // meant for a name not yet in use there.
    if (material->GetName().Compare(name) == 0) return false;
  }
  return true;
}

// Equal names give false in both directions, as a sort comparison requires. Neither pointer may be
// null.
bool NameLess(const BaseList2D* a, const BaseList2D* b) { return a->GetName().Compare(b->GetName()) < 0; }

BaseShader* GetBitmapShader(BaseShader* shader, const BaseMaterial* material) {
  return ShaderOfType(Xbitmap, shader, material);
}

BaseShader* FindBitmapShaderByName(const String& name, const BaseMaterial* material) {
  return FindTopLevelShader(Xbitmap, name, material);
}

// The vertex-map shader is the host's Xvertexmap (1011137), the type its translator is made for;
// 431000045 is the vertex-colour tag, which no shader list holds.
BaseShader* GetVertexMapShader(BaseShader* shader, const BaseMaterial* material) {
  return ShaderOfType(Xvertexmap, shader, material);
}

BaseShader* FindVertexMapShaderByName(const String& name, const BaseMaterial* material) {
  return FindTopLevelShader(Xvertexmap, name, material);
}

std::string FilenameToStdString(const Filename& file) { return StringToStdString(file.GetString()); }

std::string FilenameToPathString(const Filename& file) {
  return StripRelativePrefix(FilenameToStdString(file).c_str());
}

Int32 FindStringEntryId(const BaseContainer& data, const String& text) {
  Int32 found = -1;
  // The id is the one inside the entry's own container: a match at entry 7 within sub-container 50
  // returns 7, with no sign of the nesting.
  WalkStrings(data, [&](Int32 id, const String& value) {
    if (value.Compare(text) != 0) return false;
    found = id;
    return true;
  });
  return found;
}

String FirstNonEmptyString(const BaseContainer& data) {
  String found;
  WalkStrings(data, [&](Int32, const String& value) {
    if (value.IsEmpty()) return false;
    // The string is copied because the reference may point into a container copy that lives only
    // during the walk.
    found = value;
    return true;
  });
  return found;
}

String GetObjectPath(const BaseList2D* element) {
  if (!element) return String();
  String path = element->GetName();
  for (const GeListNode* up = element->GetUp(); up; up = up->GetUp()) {
    // Each parent is put in front, so Hand below Arm below Root grows from Hand to Arm/Hand to
    // Root/Arm/Hand. The cast requires every ancestor to be a BaseList2D.
    path = static_cast<const BaseList2D*>(up)->GetName() + String("/") + path;
  }
  return path;
}

// InsData appends without replacing an entry of the same id, so a menu can hold several separators
// under id 0.
void AddMenuSeparator(BaseContainer& menu) { menu.InsData(0, GeData(String())); }

void RelinkSubstanceAsset(BaseShader* shader, bool storeName) {
  if (!shader || shader->GetType() != Xsubstance) return;
  BaseDocument* doc = shader->GetDocument();
  if (!doc) return;
  BaseContainer* data = shader->GetDataInstance();
  const BaseLink* link = data->GetBaseLink(SUBSTANCESHADER_ASSET);
  if (!link) return;
  BaseList2D* asset = link->ForceGetLink();
  // ForceGetLink returns the target whatever document it is in, while GetLink(doc) resolves it for
  // this document. If the second succeeds the link is already usable and nothing changes.
  if (!asset || link->GetLink(doc)) return;
  // An asset with equal settings is reused first, so relinking several shaders to one foreign
  // asset does not add a copy for each.
  BaseList2D* local = FindSubstanceWithSettings(doc, *asset->GetDataInstance());
  if (!local) local = InsertSubstanceCopy(doc, *asset);
  if (!local) {
    LogError("Could not copy the Substance asset %s into the document", StringToStdString(asset->GetName()).c_str());
    // The old link is left in place when no local asset could be made.
    return;
  }
  data->SetLink(SUBSTANCESHADER_ASSET, local);
  // The name stored is that of the originally linked asset, which can differ from the local one
  // when the match was made by settings.
  if (storeName) data->SetString(kSubstanceAssetNameEntry, asset->GetName());
}

Int32 FindGvPortByDataId(GvNode* node, GvPortIO side, Int32 dataId) {
  if (!node || (side != GV_PORT_INPUT && side != GV_PORT_OUTPUT)) return -1;
  const bool input = side == GV_PORT_INPUT;
  const Int32 count = input ? node->GetInPortCount() : node->GetOutPortCount();
  for (Int32 i = 0; i < count; ++i) {
    const GvPort* port = input ? node->GetInPort(i) : node->GetOutPort(i);
    if (!port) continue;
    GvPortDescription description;
    // The search compares the data id but returns the port's main id, which is what identifies the
    // port on the node. The first match in port order wins, and a port whose description cannot be
    // read is skipped.
    if (node->GetPortDescription(side, port->GetMainID(), &description) && description.data_id == dataId) return port->GetMainID();
  }
  return -1;
}

bool CopyMaterialPreviewData(const MaterialPreviewData& source, MaterialPreviewData& target) {
  // A setting that cannot be read is left as the target has it: copied, the zero the failed read
  // left behind replaced the target's own value.
  const auto copyPair = [&](auto get, auto set) {
    Float64 a = 0.0, b = 0.0;
    if ((source.*get)(a, b)) (target.*set)(a, b);
  };
  // The value argument fixes the type that the getter fills in; its initial content is never
  // written to the target, because a failed read returns first.
  const auto copyOne = [&](auto get, auto set, auto value) {
    if (!(source.*get)(value)) return false;
    return static_cast<bool>((target.*set)(value));
  };
  copyPair(&MaterialPreviewData::GetObjectRotation, &MaterialPreviewData::SetObjectRotation);
  copyPair(&MaterialPreviewData::GetLightRotation, &MaterialPreviewData::SetLightRotation);
  copyPair(&MaterialPreviewData::GetCameraOffset, &MaterialPreviewData::SetCameraOffset);
  copyOne(&MaterialPreviewData::GetPreviewType, &MaterialPreviewData::SetPreviewType, Int32(0));
  copyOne(&MaterialPreviewData::GetZoom, &MaterialPreviewData::SetZoom, Float64(0.0));
  copyOne(&MaterialPreviewData::GetAnimated, &MaterialPreviewData::SetAnimated, Bool(false));
  copyOne(&MaterialPreviewData::GetFrameRate, &MaterialPreviewData::SetFrameRate, Int32(0));
  copyOne(&MaterialPreviewData::GetQuality, &MaterialPreviewData::SetQuality, Int32(0));
  copyOne(&MaterialPreviewData::GetBackground, &MaterialPreviewData::SetBackground, Bool(false));
  copyOne(&MaterialPreviewData::GetUserScene, &MaterialPreviewData::SetUserScene, String());
  // The result reflects the update mode alone: it is true when that was both read and set,
  // whatever happened to the settings before it.
  return copyOne(&MaterialPreviewData::GetUpdateMode, &MaterialPreviewData::SetUpdateMode, Int32(0));
}
