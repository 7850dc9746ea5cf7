/*
 * Turns the names and settings of scene objects and tags into renderer AOV names, ids and types.
 * Object names go through NormalizeAovName, which swaps the user's beauty prefix for the
 * renderer's name before sanitising, and GetAovId hashes that same result, so id and name agree.
 * Tag names are only sanitised, so a tag called "beauty" is not turned into "RGBA". The type
 * lookups are linear scans of small constant tables chosen by tag type, and nothing here keeps
 * state.
 */
#include "plugin/registry/AovNames.h"

#include <cstring>
#include <string_view>

#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/ids/RendererAovs.h"
#include "plugin/util/documents/AovTagIds.h"

namespace {

struct TypeIndexRow {
  Int32 index;
  Int32 type;
};

// Custom-AOV tag: type choice -> renderer type; several choices share RGB, which maps back to
// the vector choice; the unsigned and boolean types map to no choice (0).
constexpr TypeIndexRow kCustomTagTypes[] = {
    {CUSTOM_AOV_TYPE_INTEGER, OX_TYPE_INT}, {CUSTOM_AOV_TYPE_RGB, OX_TYPE_RGB},       {CUSTOM_AOV_TYPE_COLOR, OX_TYPE_RGB},
    {CUSTOM_AOV_TYPE_FLOAT, OX_TYPE_FLOAT}, {CUSTOM_AOV_TYPE_VECTOR, OX_TYPE_RGB},    {CUSTOM_AOV_TYPE_RGBA, OX_TYPE_RGBA}};
// A separate table is needed for the way back: scanning kCustomTagTypes for RGB would stop at its
// first RGB row and return the RGB choice instead of the vector one.
constexpr TypeIndexRow kCustomTagIndices[] = {
    {CUSTOM_AOV_TYPE_INTEGER, OX_TYPE_INT}, {0, OX_TYPE_UINT},                     {0, OX_TYPE_BOOLEAN},
    {CUSTOM_AOV_TYPE_FLOAT, OX_TYPE_FLOAT}, {CUSTOM_AOV_TYPE_VECTOR, OX_TYPE_RGB}, {CUSTOM_AOV_TYPE_RGBA, OX_TYPE_RGBA}};
constexpr TypeIndexRow kMaskTagTypes[] = {
    {OBJECT_MASK_TYPE_FLOAT, OX_TYPE_FLOAT}, {OBJECT_MASK_TYPE_RGB, OX_TYPE_RGB}, {OBJECT_MASK_TYPE_RGBA, OX_TYPE_RGBA}};

std::string NameOf(const BaseList2D* element) { return element ? StringToStdString(element->GetName()) : std::string(); }

}  // namespace

std::string NormalizeAovName(const char* name) {
  if (!name || !*name) return {};
  std::string renderer = name;
  constexpr std::string_view kBeautyObject = AovNames::kBeautyObject;
  const size_t n = kBeautyObject.size();
  // The prefix counts only as a whole word or before '*' or '_': "beauty_direct" becomes
  // "RGBA_direct", while "beautyshot" is left alone.
  if (renderer.compare(0, n, kBeautyObject) == 0 && (renderer.size() == n || renderer[n] == '*' || renderer[n] == '_'))
    renderer.replace(0, n, AovNames::kBeauty);
  return SanitizeNodeName(renderer);
}

Int32 GetAovId(const BaseList2D* object) {
  if (!object) return 0;
  return ParamIdHash(NormalizeAovName(NameOf(object).c_str()));
}

String GetAovObjectName(const BaseList2D* object) {
  if (!object) return String();
  return StdStringToString(NormalizeAovName(NameOf(object).c_str()));
}

Int32 GetTagAovType(Int32 index, Int32 tagType) {
  if (tagType == kOstrelCustomAovTagId) {
    for (const TypeIndexRow& row : kCustomTagTypes)
      if (row.index == index) return row.type;
  } else if (tagType == kOstrelObjectMaskTagId) {
    for (const TypeIndexRow& row : kMaskTagTypes)
      if (row.index == index) return row.type;
  }
  // An index without a row, or another kind of tag, falls back to RGB.
  return OX_TYPE_RGB;
}

Int32 GetTagAovTypeIndex(Int32 rendererType, Int32 tagType) {
  if (tagType == kOstrelCustomAovTagId) {
    for (const TypeIndexRow& row : kCustomTagIndices)
      if (row.type == rendererType) return row.index;
  } else if (tagType == kOstrelObjectMaskTagId) {
    for (const TypeIndexRow& row : kMaskTagTypes)
      if (row.type == rendererType) return row.index;
  }
  // The same 0 comes from the unsigned and boolean rows, so callers cannot tell those types from
  // an unlisted one.
  return 0;
}

String GetTagAovName(const BaseTag* tag) {
  if (!tag) return String();
  const BaseContainer* data = tag->GetDataInstance();
  if (!data) return String();
  String name;
  if (tag->GetType() == kOstrelCustomAovTagId) {
    name = data->GetString(CUSTOM_AOV_NAME);
  } else if (tag->GetType() == kOstrelObjectMaskTagId) {
    const Int32 mode = data->GetInt32(OBJECT_MASK_MODE);
    if (mode == OBJECT_MASK_NAMED_BY_TAG) {
      name = data->GetString(OBJECT_MASK_AOV_NAME);
    } else if (mode == OBJECT_MASK_NAMED_BY_OBJECT) {
      const BaseObject* object = tag->GetObject();
      // A name stored on the tag wins, then one stored on the object, and only then the object's
      // current name, so a render-time copy keeps the AOV name of its source.
      name = data->GetString(RENDER_COPY_SOURCE_NAME);
      if (name.IsEmpty() && object) {
        const BaseContainer* objectData = object->GetDataInstance();
        if (objectData) name = objectData->GetString(RENDER_COPY_SOURCE_NAME);
        if (name.IsEmpty()) name = object->GetName();
      }
    }
  }
  // Leaving before sanitising keeps "no name" empty, which RegisterTagAovs relies on to skip the
  // tag.
  if (name.IsEmpty()) return String();
  return StdStringToString(SanitizeNodeName(StringToStdString(name)));
}
