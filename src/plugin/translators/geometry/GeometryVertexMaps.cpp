// Vertex maps of a shape as per-vertex user data "vmap_<name>": the vertex-map (weight) and
// vertex-colour tags of the geometry object and of the generators whose caches hold it.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/MappedOxArray.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/text/StringUtils.h"

namespace {

bool IsVertexDataTag(const BaseTag* tag) {
  return tag->GetType() == Tvertexmap || tag->GetType() == Tvertexcolor;
}

}  // namespace

// Gathers in two passes: first the tags of `object`, then those of the cache parents, nearest
// first. The parent walk starts from GetGeometryObject(), not from `object`, so a null `object`
// still yields the parents' maps. Tags are appended in that order, which decides who wins a name
// clash later in ExportVertexMaps.
void AbstractGeometryTranslator::CollectVertexMapTags(BaseObject* object, std::vector<BaseTag*>& tags) {
  std::set<std::string> names;
  auto collect = [&](BaseObject* owner, bool unseenOnly) {
    for (BaseTag* tag = owner->GetFirstTag(); tag; tag = tag->GetNext()) {
      if (!IsVertexDataTag(tag)) continue;
      const std::string name = StringToUtf8(tag->GetName());
      // A nearer map hides a farther one of the same name, while repeats on `object` itself are
      // kept. With "w", "w" on the object and "w", "x", "x" on a parent, the result is "w", "w",
      // "x".
      if (unseenOnly && names.count(name)) continue;
      names.insert(name);
      tags.push_back(tag);
    }
  };
  if (object) collect(object, false);
  BaseObject* geometry = GetGeometryObject();
  for (BaseObject* parent = geometry ? geometry->GetCacheParent() : nullptr; parent; parent = parent->GetCacheParent())
    collect(parent, true);
}

// Default choice: every map found, with the geometry object as the starting point. Overrides can
// narrow it.
void AbstractGeometryTranslator::CollectVertexMaps(std::vector<BaseTag*>& tags) {
  if (BaseObject* geometry = GetGeometryObject()) CollectVertexMapTags(geometry, tags);
}

void AbstractGeometryTranslator::ExportVertexMaps() {
  if (!GetNode()) return;
  std::vector<BaseTag*> tags;
  CollectVertexMaps(tags);
  std::set<std::string> produced;
  for (BaseTag* tag : tags) {
    const std::string raw = StringToUtf8(tag->GetName());
    const std::string name = VertexMapChannelName(raw);
    // Uniqueness is tested on the channel name, not the tag name, because the channel name is what
    // gets declared on the node. The first tag keeps it; later ones are logged and skipped.
    if (!produced.insert(name).second) {
      RendererLogWarning("Vertex map name is not unique: %s", raw.c_str());
      continue;
    }
    ExportUserDataChannel(tag, name);
  }
}

void AbstractGeometryTranslator::ExportUserDataChannel(BaseTag* tag, const std::string& name) {
  OtNode* node = GetNode();
  if (!tag || !node) return;
  if (tag->GetType() == Tvertexmap) {
    const auto* weights = static_cast<const VariableTag*>(tag);
    // Clamped before the cast to unsigned: a count of -1 would otherwise request 4294967295
    // elements.
    const Int32 count = std::max<Int32>(weights->GetDataCount(), 0);
    const auto* values = static_cast<const Float32*>(weights->GetLowlevelDataAddressR());
    OtArray* array = OxArrayAllocate(static_cast<uint32_t>(count), 1, OX_TYPE_FLOAT);
    if (!array) return;
    {
      // A map without data reads as zeros.
      MappedOxArray mapped(array);
      // The inner block ends the mapping's lifetime before the array is handed to the node.
      float* data = mapped.As<float>();
      if (values) std::copy(values, values + count, data);
      else std::fill(data, data + count, 0.0f);
    }
    OxNodeDeclare(node, name.c_str(), "varying FLOAT");
    OxNodeSetArray(node, OtString(name.c_str()), array);
    return;
  }
  // Colours per polygon corner are the polygon mesh's business.
  if (tag->GetType() != Tvertexcolor || !static_cast<const VertexColorTag*>(tag)->IsPerPointColor()) return;
  // Only per-point colours get here, so `count` and the index below run over points.
  const auto* colors = static_cast<const VertexColorTag*>(tag);
  const Int32 count = std::max<Int32>(colors->GetDataCount(), 0);
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(count), 1, OX_TYPE_RGBA);
  if (!array) return;
  {
    MappedOxArray mapped(array);
    OtRGBA* data = mapped.As<OtRGBA>();
    for (Int32 i = 0; i < count; ++i) {
      const ColorA32 c = colors->GetPointColor(i);
      data[i] = OtRGBA{c.x, c.y, c.z, c.w};
    }
  }
  OxNodeDeclare(node, name.c_str(), "varying RGBA");
  OxNodeSetArray(node, OtString(name.c_str()), array);
}
