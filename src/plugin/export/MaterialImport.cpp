/*
 * Rebuilds host materials from the shader nodes of a scene file or a MaterialX file. ReadFile
 * loads the file into a universe owned by an ImportSession and hands back plain node pointers;
 * GroupIntoMaterials sorts them into named groups of surface, displacement and extra nodes, and
 * Build passes a group to the builder of the wanted material kind. ImportShadersIntoMaterial
 * leaves out the grouping and gives the whole file to one material. The session must outlive every
 * use of the nodes, since its end destroys their universe. Colour transforms have to be begun
 * before a builder runs, which ImportTransforms does for the length of a block.
 */
#include "plugin/export/MaterialImport.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ox/materialx.h"
#include "ox/ox.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/export/ShaderLinkAdapters.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/translators/materials/NodeMaterialImport.h"
#include "plugin/translators/materials/ShaderNetworkMaterialImport.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/core/OxNodeGraph.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/core/OxSceneFiles.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/text/FileNames.h"

namespace {

// Node mask for the scene file load. It is not narrowed to shaders, because GroupIntoMaterials
// also reads the "shader" and "disp_map" parameters of the shapes.
constexpr int kAllNodes = 0xFFFF;
constexpr Int32 kFailed = OX_ERROR;
constexpr const char* kDefaultReflectionShader = "ox_default_reflection_shader";

// One group of nodes on its way to a material. The pointers are borrowed from the import's
// universe. Either root may stay null: a group made only by parent_material marks holds nothing
// but extras.
struct ImportedMaterial {
  OtNode* surface = nullptr;
  OtNode* displacement = nullptr;
  std::vector<OtNode*> extras;
};

struct UniverseDeleter {
  void operator()(OtUniverse* universe) const { OxUniverseDestroy(universe); }
};
using UniversePtr = std::unique_ptr<OtUniverse, UniverseDeleter>;

// The renderer's warnings and errors of the import reach the console: its MaterialX reader
// names the elements it skips (an unknown node type) there; without them an import drops
// those elements without a word.
RendererLogSettings ImportLogSettings() {
  RendererLogSettings settings;
  settings.consoleCallback = true;
  settings.logMask = OX_LOG_WARNINGS | OX_LOG_ERRORS;
  return settings;
}

// One user of the renderer session for the import; the import's universe goes first (else each import leaks one).
class ImportSession {
public:
  ImportSession() {
    const RendererLogSettings log = ImportLogSettings();
    BeginRendererSession(1, true, true, &log);
  }
  ~ImportSession() {
    // Reset by hand, because members are destroyed after the destructor's body and the universe
    // would otherwise go after EndRendererSession.
    universe.reset();
    EndRendererSession();
  }
  // A copy would end the same session a second time.
  ImportSession(const ImportSession&) = delete;
  ImportSession& operator=(const ImportSession&) = delete;
  UniversePtr universe;
};

// The file's shader nodes, read into the session's new universe, and the scale from
// renderer lengths into document units.
struct ReadShaders {
  Int32 code = 0;
  std::vector<OtNode*> shaders;
  Float scale = 1.0;
};

// On failure the code is set and the shader list stays empty; on success the code is 0, though the
// list can still be empty. The returned nodes belong to session.universe.
ReadShaders ReadFile(const Filename& file, BaseDocument* document, ImportSession& session) {
  ReadShaders read;
  const MaterialFileFormat format = GetMaterialFileFormat(file);
  const std::string path = StringToStdString(file.GetString());
  if (format == MaterialFileFormat::Unknown) {
    // Said on the console too: the command's run by sub-id (scripts, the command line) shows
    // no box and hands back only the code.
    LogError("Cannot import materials from %s: unknown file format (accepted: .osc and .mtlx)", path.c_str());
    read.code = kImportUnknownFormat;
    return read;
  }
  session.universe.reset(OxUniverse());
  OtUniverse* universe = session.universe.get();
  std::string error;
  // Only the scene file loader is given the error text to fill, so a failed MaterialX read is
  // described from its return code, where 3 stands for a file that is not a MaterialX document.
  const int loaded = format == MaterialFileFormat::Osc ? LoadSceneFile(universe, path.c_str(), kAllNodes, &error)
                                                       : OxMaterialxReadMaterials(universe, path.c_str(), nullptr, nullptr);
  if (loaded != 0) {
    LogError("Cannot import materials from %s: %s", path.c_str(),
             !error.empty() ? error.c_str()
             : format == MaterialFileFormat::Osc ? "the file cannot be read as a scene file"
             : loaded == 3 ? "not a MaterialX document"
                           : "the file cannot be read as XML");
    read.code = kFailed;
    return read;
  }
  // The material builders read whole inputs: component links get explicit adapters first.
  ShaderLinkAdapters(universe).Apply();
  // From renderer units to centimetres, then to document units. With 0.01 metres per unit and
  // DocumentCentimeters giving 1, the scale is 0.01 * 100 / 1 = 1; with 1 metre per unit it is
  // 100.
  read.scale = GetMetersPerUnit(universe) * 100.0 / DocumentCentimeters(document);
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_SHADER);
  while (!OxNodeIteratorFinished(it)) {
    OtNode* node = OxNodeIteratorGetNext(it);
    // The default reflection shader is dropped by name, since as an unclaimed root it would turn
    // into a material of its own.
    if (node && OxNodeGetName(node).str() != kDefaultReflectionShader) read.shaders.push_back(node);
  }
  OxNodeIteratorDestroy(it);
  return read;
}

// True means that the parameter exists, even when its string is empty. GroupIntoMaterials relies
// on the difference: an empty mark claims the node without naming a material. On false, value
// keeps its old content.
bool HasUserParameter(const OtNode* node, const char* name, std::string& value) {
  if (!OxNodeLookUpUserParameter(node, OtString(name))) return false;
  value = OxNodeGetStr(node, OtString(name)).str();
  return true;
}

std::string ShortName(const OtNode* node) { return GetNodeShortName(OxNodeGetName(node).c_str()); }

// The name a shape gives the material of its shader at an index: "<shape>_material", and
// "_<index>" above 0.
std::string ShapeMaterialName(const OtNode* shape, uint32_t index) {
  std::string name = OxNodeGetName(shape).str() + "_material";
  if (index > 0) name += "_" + std::to_string(index);
  return name;
}

// The nodes of a node-array parameter (a single node counts as an array of one).
std::vector<OtNode*> NodeArray(const OtNode* node, const char* param) {
  std::vector<OtNode*> nodes;
  const OtParamEntry* entry = OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(node), OtString(param));
  if (!entry) return nodes;
  if (OxParamGetType(entry) == OX_TYPE_NODE) {
    nodes.push_back(static_cast<OtNode*>(OxNodeGetPtr(node, OtString(param))));
    return nodes;
  }
  const OtArray* array = OxNodeGetArray(node, OtString(param));
  if (!array || OxArrayGetType(array) != OX_TYPE_NODE) return nodes;
  // Null elements are kept, so that a position in the result stays the shader index of the shape;
  // the callers test each entry.
  for (uint32_t i = 0; i < OxArrayGetNumElements(array); ++i) nodes.push_back(static_cast<OtNode*>(OxArrayGetPtr(array, i)));
  return nodes;
}

// Claims shaders in falling priority: export marks, volume marks, shape assignments, then
// unclaimed roots. The shape and root steps pass over nodes already in assigned, so a marked
// shader is not renamed after a shape that uses it. The map is keyed by material name: nodes that
// arrive at the same name share one material.
std::map<std::string, ImportedMaterial> GroupIntoMaterials(OtUniverse* universe, const std::vector<OtNode*>& shaders) {
  std::map<std::string, ImportedMaterial> materials;
  std::set<OtNode*> assigned;
  std::string value;
  // Marks of the material OSC export.
  for (OtNode* n : shaders) {
    if (HasUserParameter(n, "material_surface", value)) {
      assigned.insert(n);
      if (!value.empty()) materials[value].surface = n;
    } else if (HasUserParameter(n, "material_displacement", value)) {
      assigned.insert(n);
      if (!value.empty()) materials[value].displacement = n;
    }
    // Tested apart from the root marks, so a node can be the surface of one material and an extra
    // of another.
    if (HasUserParameter(n, "parent_material", value)) {
      assigned.insert(n);
      if (!value.empty()) materials[value].extras.push_back(n);
    }
  }
  // A pass of its own, because the name depends on whether the marks above already made an entry.
  // With "smoke" present the volume becomes "smoke volume", otherwise "smoke". The volume is
  // stored in the surface slot, so sharing the name would overwrite a surface.
  for (OtNode* n : shaders) {
    if (!HasUserParameter(n, "material_volume", value)) continue;
    assigned.insert(n);
    if (value.empty()) continue;
    const std::string name = materials.count(value) ? value + " volume" : value;
    materials[name].surface = n;
  }
  // The shapes' assignments.
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_SHAPE);
  while (!OxNodeIteratorFinished(it)) {
    const OtNode* shape = OxNodeIteratorGetNext(it);
    if (!shape) continue;
    // The names this shape's surfaces got, by index, so that a displacement at the same index
    // joins the same material. On a shape "wall", a surface at index 1 with an empty short name
    // becomes "wall_material_1", and the displacement at index 1 lands there too.
    std::map<uint32_t, std::string> byIndex;
    const std::vector<OtNode*> shapeShaders = NodeArray(shape, "shader");
    for (uint32_t i = 0; i < shapeShaders.size(); ++i) {
      OtNode* m = shapeShaders[i];
      // A shader used by several shapes is claimed by the first one met and so makes one material,
      // not one per shape.
      if (!m || assigned.count(m)) continue;
      assigned.insert(m);
      std::string name = ShortName(m);
      if (name.empty()) name = ShapeMaterialName(shape, i);
      materials[name].surface = m;
      byIndex[i] = name;
    }
    if (!OxNodeIs(shape, OtString(EntryNames::kPolymesh))) continue;
    const std::vector<OtNode*> displacements = NodeArray(shape, "disp_map");
    for (uint32_t j = 0; j < displacements.size(); ++j) {
      OtNode* d = displacements[j];
      if (!d || assigned.count(d)) continue;
      assigned.insert(d);
      std::string name = byIndex.count(j) ? byIndex[j] : std::string();
      if (name.empty()) name = ShortName(d);
      if (name.empty()) name = ShapeMaterialName(shape, j);
      materials[name].displacement = d;
    }
  }
  OxNodeIteratorDestroy(it);
  // Graphs nobody claimed: their roots, the shaders that feed no other, in file order.
  OxNodeSet fed;
  // Collected over the whole list before a root is picked, since a shader may feed one that comes
  // later in the list.
  for (OtNode* n : shaders) CollectLinkedNodes(n, fed);
  for (OtNode* r : shaders) {
    if (fed.count(r) || assigned.count(r) || OxNodeIs(r, OtString(EntryNames::kPhysicalSky)) ||
        OxNodeIs(r, OtString(EntryNames::kSky)))
      continue;
    assigned.insert(r);
    // Unclaimed roots with the same short name share a material: the first becomes the surface,
    // the second the displacement, a third an extra. If an earlier step gave that name a surface,
    // the first root here goes to the displacement when that slot is free.
    ImportedMaterial& material = materials[ShortName(r)];
    if (!material.surface) material.surface = r;
    else if (material.displacement) material.extras.push_back(r);
    else material.displacement = r;
  }
  return materials;
}

// A kind other than 0 or 1 builds nothing. Both roots may be null, as ImportShadersIntoMaterial
// passes them.
void Build(Int32 kind, const OxNodeSet& nodes, OtNode* surface, OtNode* displacement, BaseMaterial* material,
           BaseDocument* document, OstrelColorManager& colorManager, Float scale) {
  if (kind == 1)
    ImportShaderNetworkMaterialShaders(nodes, surface, displacement, material, document, colorManager, scale);
  else if (kind == 0)
    ImportNodeMaterialShaders(nodes, surface, displacement, material, document, colorManager, scale);
}

// The document's colour manager with its transforms begun for the builders.
class ImportTransforms {
public:
  explicit ImportTransforms(BaseDocument* document) {
    manager_ = GetDocumentColorManager(document);
    // A document without a colour manager gets a default one that lives as long as this object.
    if (!manager_) manager_ = &fallback_;
    manager_->BeginTransforms();
  }
  ~ImportTransforms() { manager_->EndTransforms(); }
  // manager_ may point at the object's own fallback_, so a copy would point into the object it was
  // copied from.
  ImportTransforms(const ImportTransforms&) = delete;
  ImportTransforms& operator=(const ImportTransforms&) = delete;
  OstrelColorManager& Manager() { return *manager_; }

private:
  OstrelColorManager fallback_;
  OstrelColorManager* manager_ = nullptr;
};

}  // namespace

MaterialFileFormat GetMaterialFileFormat(const Filename& file) {
  if (file.CheckSuffix(String(kSceneExtension))) return MaterialFileFormat::Osc;
  if (file.CheckSuffix(String("mtlx"))) return MaterialFileFormat::Materialx;
  return MaterialFileFormat::Unknown;
}

// The session is declared first because read and materials hold pointers into its universe. A
// material that cannot be allocated sets the failure code but does not end the loop, so a failing
// result does not mean that the document is unchanged.
Int32 ImportMaterials(const Filename& file, Int32 kind) {
  BaseDocument* document = GetActiveDocument();
  ImportSession session;
  if (!document) return kFailed;
  const ReadShaders read = ReadFile(file, document, session);
  // Silent, a file that gave no material would read as a successful import.
  if (read.code == 0 && read.shaders.empty())
    LogWarning("No materials imported: %s holds no shaders", StringToStdString(file.GetString()).c_str());
  if (read.code != 0 || read.shaders.empty()) return read.code;
  const std::map<std::string, ImportedMaterial> materials = GroupIntoMaterials(session.universe.get(), read.shaders);

  Int32 code = 0;
  {
    ImportTransforms transforms(document);
    document->StartUndo();
    // Made in ascending name order, each inserted first in the document.
    bool first = true;
    for (const auto& [name, imported] : materials) {
      BaseMaterial* material = OstrelShaderNetwork::AllocMaterial(kind, String(name));
      if (!material) {
        code = kFailed;
        continue;
      }
      document->AddUndo(UNDOTYPE_NEWOBJ, material);
      // Being a set, it hands a node reached from both the surface and the displacement to the
      // builder once.
      OxNodeSet nodes;
      if (imported.surface) CollectUpstreamNodes(imported.surface, nodes);
      if (imported.displacement) CollectUpstreamNodes(imported.displacement, nodes);
      for (OtNode* extra : imported.extras) CollectUpstreamNodes(extra, nodes);
      Build(kind, nodes, imported.surface, imported.displacement, material, document, transforms.Manager(), read.scale);
      // The last argument lets the host change a name that the document already uses.
      document->InsertMaterial(material, nullptr, true);
      // The first material made replaces the current selection and the later ones join it. If the
      // first allocation fails, first stays true and the next material made takes over that part.
      document->SetActiveMaterial(material, first ? SELECTION_NEW : SELECTION_ADD);
      first = false;
    }
    document->EndUndo();
  }
  EventAdd();
  return code;
}

// Nothing is grouped or named here: the shaders go to one builder call as they are, and the type
// of the given material, not a caller's choice, picks the builder.
Int32 ImportShadersIntoMaterial(const Filename& file, BaseMaterial* material) {
  if (!material) return kFailed;
  BaseDocument* document = GetActiveDocument();
  const bool nodeMaterial = IsNodeMaterial(material);
  ImportSession session;
  if (!document) return kFailed;
  const ReadShaders read = ReadFile(file, document, session);
  if (read.code != 0 || read.shaders.empty()) return read.code;
  const OxNodeSet nodes(read.shaders.begin(), read.shaders.end());
  {
    ImportTransforms transforms(document);
    Build(nodeMaterial ? 0 : 1, nodes, nullptr, nullptr, material, document, transforms.Manager(), read.scale);
  }
  EventAdd();
  return 0;
}
