/*
 * Keeps the settings of the mesh-particles tag in its container and shows them in the attribute
 * panel. The container joins three groups: the parameters of the renderer's "points" entry, the
 * tag's own radius, orientation and user-data settings, and the point-shape block. Init fills all
 * of them, and Read brings older data up to date. GetDDescription and GetDEnabling build the panel
 * from the same values, so an id added here needs a default in Init and, if it depends on a mode,
 * a case in GetDEnabling.
 */
#include "plugin/tag/OstrelMeshParticlesTag.h"

#include <memory>

#include "c4d_basetag.h"
#include "c4d_description.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

constexpr Int32 kShapesOnPoints = 100;  // the point-shape mode that places shape objects

// A Description comes from Description::Alloc and has to go back through Description::Free, so a
// unique_ptr holding one needs this deleter instead of plain delete.
struct DescriptionDeleter {
  void operator()(Description* description) const { Description::Free(description); }
};

}  // namespace

Bool OstrelMeshParticlesTag::Init(GeListNode* node, Bool) {
  auto* tag = static_cast<BaseTag*>(node);
  tag->SetName(String("Ostrel Mesh Particles"));
  BaseContainer* bc = tag->GetDataInstance();
  // The entry defaults go in first, so a value set below wins if both write the same id.
  SharedTagTranslatorUtil()->SetEntryDefaults(bc, EntryNames::kPoints);
  bc->SetInt32(MESH_PARTICLES_RADIUS_MODE, MESH_PARTICLES_RADIUS_UNCHANGED);
  bc->SetInt32(MESH_PARTICLES_RADIUS_SEED, 0);
  bc->SetLink(MESH_PARTICLES_RADIUS_MAP, nullptr);
  bc->SetInt32(MESH_PARTICLES_ORIENT_MODE, 0);
  bc->SetInt32(MESH_PARTICLES_ORIENT_SEED, 0);
  bc->SetLink(MESH_PARTICLES_ORIENT_MAP_X, nullptr);
  bc->SetLink(MESH_PARTICLES_ORIENT_MAP_Y, nullptr);
  bc->SetLink(MESH_PARTICLES_ORIENT_MAP_Z, nullptr);
  bc->SetInt32(MESH_PARTICLES_USER_DATA_SOURCE, MESH_PARTICLES_USER_DATA_ALL);
  InExcludeData empty;
  // Storing an empty list gives the parameter its in/exclude type from the start, rather than
  // leaving the id unset.
  bc->SetData(MESH_PARTICLES_USER_DATA_LIST, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, empty));
  bc->SetString(MESH_PARTICLES_SELECTION, String());
  InitPointShapeDefaults(tag);
  return true;
}

Bool OstrelMeshParticlesTag::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  const Bool result = TagData::Read(node, hf, level);
  if (!result) return result;
  auto* tag = static_cast<BaseTag*>(node);
  BaseContainer* bc = tag->GetDataInstance();
  // Before this tag existed its settings lived in the object's renderer tag.
  if (level <= 1000017)
    if (BaseObject* object = tag->GetObject())
      if (BaseTag* objectTag = object->GetTag(kOstrelObjectTagId)) bc->MergeContainer(*objectTag->GetDataInstance());
  // Runs after the merge, so point-shape settings taken over from the object's tag are upgraded
  // along with the tag's own.
  UpgradePointShapeSettings(tag, hf, level);
  if (level <= 1000099) ConvertLegacyVisibilityParams(*bc);
  return result;
}

Bool OstrelMeshParticlesTag::Message(GeListNode* node, Int32 type, void* data) {
  // The point-shape block sees each message first; the base class then gets it too and decides the
  // result.
  HandlePointShapeMessage(static_cast<BaseList2D*>(node), type, data);
  return TagData::Message(node, type, data);
}

Bool OstrelMeshParticlesTag::GetDDescription(const GeListNode* node, Description* description,
                                             DESCFLAGS_DESC& flags) const {
  const auto* tag = static_cast<const BaseTag*>(node);
  if (!description || !tag->GetObject()) return false;
  // The tag's own items are the template into which the "points" parameters are placed.
  std::unique_ptr<Description, DescriptionDeleter> scratch(Description::Alloc());
  if (!scratch || !scratch->LoadDescription(tag->GetType())) return false;
  SharedTagTranslatorUtil()->BuildEntryDescription(const_cast<BaseTag*>(tag), scratch.get(), description, EntryNames::kPoints);
  // Tells the host that the description has been filled; the early returns above leave the flag
  // untouched.
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return TagData::GetDDescription(node, description, flags);
}

// The point-shape block answers for its own ids and reports that through handled. The remaining
// ids depend on the radius mode, the orientation mode and the shape mode.
Bool OstrelMeshParticlesTag::GetDEnabling(const GeListNode* node, const DescID& id, const GeData&, DESCFLAGS_ENABLE,
                                          const BaseContainer*) const {
  const auto* element = static_cast<const BaseList2D*>(node);
  // An empty id becomes 0 instead of reading a level that does not exist.
  const Int32 param = id.GetDepth() > 0 ? id[0].id : 0;
  bool handled = false;
  const bool shapeAnswer = GetPointShapeEnabling(element, param, handled);
  if (handled) return shapeAnswer;
  const BaseContainer* bc = element->GetDataInstance();
  const bool shapes = bc->GetInt32(POINT_SHAPE) == kShapesOnPoints;
  const Int32 orient = bc->GetInt32(MESH_PARTICLES_ORIENT_MODE);
  switch (param) {
    case MESH_PARTICLES_RADIUS_SEED:
      return bc->GetInt32(MESH_PARTICLES_RADIUS_MODE) == MESH_PARTICLES_RADIUS_RANDOM;
    case MESH_PARTICLES_RADIUS_MAP:
      return bc->GetInt32(MESH_PARTICLES_RADIUS_MODE) == MESH_PARTICLES_RADIUS_VERTEX_MAP;
    case MESH_PARTICLES_ORIENT_MODE:
      return shapes;
    case MESH_PARTICLES_ORIENT_SEED:
      // Orientation matters only where shape objects are placed: with random orientation but
      // another shape mode than 100, the seed stays greyed out.
      return orient == MESH_PARTICLES_ORIENT_RANDOM && shapes;
    case MESH_PARTICLES_ORIENT_MAP_X:
    case MESH_PARTICLES_ORIENT_MAP_Y:
    case MESH_PARTICLES_ORIENT_MAP_Z:
      return orient == MESH_PARTICLES_ORIENT_VERTEX_MAPS && shapes;
    default:
      return true;
  }
}
