/*
 * Looks up shaders and materials, searches nested containers for strings, and offers small naming
 * and menu helpers. The typed shader lookups share one search over a material's shader list, which
 * also resolves a wrapper shader to the list entry of the same name. Both string lookups run one
 * recursive walk that hands values to a callback and stops once it accepts one.
 */
#include "plugin/util/MaterialQueries.h"

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseshader.h"
#include "c4d_registry.h"
#include "plugin/util/HostConversions.h"

namespace {

// Follows sibling links only, so shaders nested under others are not found. When two shaders share
// type and name, the first in the list wins.
BaseShader* FindTopLevelShader(Int32 type, const String& name, const BaseMaterial* material) {
  if (!material) return nullptr;
  for (BaseShader* shader = material->GetFirstShader(); shader; shader = shader->GetNext()) {
    if (shader->GetType() == type && shader->GetName().Compare(name) == 0) return shader;
  }
  return nullptr;
}

BaseShader* ShaderOfType(Int32 type, BaseShader* shader, const BaseMaterial* material) {
  if (!shader) return nullptr;
  if (shader->GetType() == type) return shader;
  // A wrapper is matched through its own name, so it can only be resolved when the material is
  // given; otherwise the result is null.
  if (shader->GetType() == kWrapperShaderType && material) return FindTopLevelShader(type, shader->GetName(), material);
  return nullptr;
}

// Walks the string entries depth first; visit answers true to end the walk.
template <typename Visit>
bool WalkStrings(const BaseContainer& data, Visit&& visit) {
  for (Int index = 0;; ++index) {
    const Int32 id = data.GetIndexId(index);
    // An index past the last entry yields the id -1, which is the way out of this endless loop.
    if (id == -1) return false;
    // Nested calls run the same test, so a string stored under id 1 is passed over at every depth.
    if (id == 1) continue;
    const GeData* entry = data.GetIndexData(index);
    if (!entry) continue;
    if (entry->GetType() == DA_STRING) {
      if (visit(id, entry->GetString())) return true;
    } else if (entry->GetType() == DA_CONTAINER && entry->GetContainer()) {
      // The nested walk runs on a local copy, so a callback has to copy what it wants to keep, as
      // both callers below do.
      const BaseContainer copy = *entry->GetContainer();
      if (WalkStrings(copy, visit)) return true;
    }
  }
}

}  // namespace

bool IsClassicStandardMaterial(const BaseMaterial* material) {
  return material && material->GetType() == kStandardMaterialType && !material->IsNodeBased();
}

bool IsNodeMaterial(const BaseMaterial* material) {
  return material && material->GetType() == kStandardMaterialType && material->IsNodeBased();
}

void OpenNodeEditor() { CallCommand(kOpenNodeEditorCommand, 0); }

// Without any document there is nothing to clash with, so the name counts as unique. A material
// already in the document matches its own name, so asking about its current name gives false.
bool IsMaterialNameUnique(const String& name, const BaseDocument* doc) {
  if (!doc) doc = GetActiveDocument();
  if (!doc) return true;
  for (const BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext()) {
    if (material->GetName().Compare(name) == 0) return false;
  }
  return true;
}

bool NameLess(const BaseList2D* a, const BaseList2D* b) { return a->GetName().Compare(b->GetName()) < 0; }

BaseShader* GetBitmapShader(BaseShader* shader, const BaseMaterial* material) {
  return ShaderOfType(kBitmapShaderType, shader, material);
}

BaseShader* FindBitmapShaderByName(const String& name, const BaseMaterial* material) {
  return FindTopLevelShader(kBitmapShaderType, name, material);
}

BaseShader* GetVertexMapShader(BaseShader* shader, const BaseMaterial* material) {
  return ShaderOfType(kVertexMapShaderType, shader, material);
}

BaseShader* FindVertexMapShaderByName(const String& name, const BaseMaterial* material) {
  return FindTopLevelShader(kVertexMapShaderType, name, material);
}

std::string FilenameToStdString(const Filename& file) { return StringToStdString(file.GetString()); }

std::string FilenameToPathString(const Filename& file) {
  return StripRelativePrefix(FilenameToStdString(file).c_str());
}

// The id belongs to whichever container held the match, possibly a nested one, and the result does
// not tell which.
Int32 FindStringEntryId(const BaseContainer& data, const String& text) {
  Int32 found = -1;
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
    found = value;
    return true;
  });
  return found;
}

// Builds the path from the leaf upwards by putting each parent in front: C under B under A becomes
// B/C, then A/B/C.
String GetObjectPath(const BaseList2D* element) {
  if (!element) return String();
  String path = element->GetName();
  for (const GeListNode* up = element->GetUp(); up; up = up->GetUp()) {
    path = static_cast<const BaseList2D*>(up)->GetName() + String("/") + path;
  }
  return path;
}

// InsData adds an entry even when the id is taken, so a menu can hold several separators under id
// 0; SetData would replace the existing one.
void AddMenuSeparator(BaseContainer& menu) { menu.InsData(0, GeData(String())); }
