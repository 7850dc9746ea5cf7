// Procedural expansion: the nodes of a procedural's scene file loaded in its place, for
// renders (every procedural of the universe, nested ones too, to a fixed depth) and for
// viewports (one procedural into a universe of its own, nested ones left as nodes).
#include "ox/procedural.h"

#include <cctype>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/core_internal.h"
#include "ox/matrix.h"
#include "ox/node.h"
#include "ox_testing_procedural.h"
#include "ox/param_value_map.h"
#include "ox/params.h"
#include "ox/scene_io.h"
#include "ox/universe.h"
#include "base/search_path.h"
#include "scene_units.h"

namespace ox {
namespace {

// A file that names itself, or a chain of files, stops here.
constexpr int kMaxNestingDepth = 8;
// What a procedural's file contributes: its shapes, their shaders and lights.
constexpr int kLoadedTypes = OX_NODE_SHAPE | OX_NODE_SHADER | OX_NODE_LIGHT;

std::atomic<int> g_expansions{0};

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) != suffix[i]) return false;
  return true;
}

std::set<const OtNode*> NodesOf(const OtUniverse* universe) {
  std::set<const OtNode*> nodes;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_ALL);
  while (!OxNodeIteratorFinished(it)) nodes.insert(OxNodeIteratorGetNext(it));
  OxNodeIteratorDestroy(it);
  return nodes;
}

// Places `placement` on top of a loaded shape. An instance that inherits its target's
// matrix sees the placement through its target already: it gets placement⁻¹ × matrix ×
// placement, so that target × instance ends placed once.
void Place(OtNode* shape, const OtMatrix& placement, const OtMatrix& inverse, bool invertible) {
  const OtMatrix own = OxNodeGetMatrix(shape, "matrix");
  if (OxNodeIs(shape, "ginstance") && OxNodeGetBool(shape, "inherit_xform") && invertible)
    OxNodeSetMatrix(shape, "matrix", OxM4Mult(OxM4Mult(inverse, own), placement));
  else
    OxNodeSetMatrix(shape, "matrix", OxM4Mult(own, placement));
}

// Nodes whose file the core reads itself: scene files and USD text.
bool IsExpandable(const OtNode* node) { return OxNodeIs(node, "procedural") || OxNodeIs(node, "usd"); }

// Loads the procedural's file into `into`; the new nodes are appended to `loaded`.
int Expand(const OtNode* procedural, OtUniverse* into, std::vector<OtNode*>* loaded) {
  if (!IsExpandable(procedural)) {
    const OtNodeEntry* entry = OxNodeGetNodeEntry(procedural);
    OxMsgError("procedural %s: no reader for '%s' files is packaged", OxNodeGetName(procedural).c_str(),
               entry ? OxNodeEntryGetName(entry).c_str() : "?");
    return 2;
  }
  const std::string file = FindOnSearchPath(into, "procedural_searchpath", OxNodeGetStr(procedural, "filename").c_str());
  // USD files are read as text by the core's own reader; a binary one fails with its message.
  const bool usd = EndsWithNoCase(file, ".usda") || EndsWithNoCase(file, ".usd");
  if (!usd && (OxNodeIs(procedural, "usd") || (!EndsWithNoCase(file, ".osc") && !EndsWithNoCase(file, ".osc.gz")))) {
    OxMsgError("procedural %s: '%s' is no scene file", OxNodeGetName(procedural).c_str(), file.c_str());
    return 1;
  }
  const std::set<const OtNode*> before = NodesOf(into);
  OtParamValueMap* params = OxParamValueMap();
  OxParamValueMapSetInt(params, "mask", kLoadedTypes);
  const bool read = OxSceneLoad(into, file.c_str(), params);
  OxParamValueMapDestroy(params);
  ++g_expansions;
  // A file that states its length unit is scaled into the unit of the procedural's universe:
  // a file in centimetres shows at its size in a scene in metres.
  OtMatrix placement = OxNodeGetMatrix(procedural, "matrix");
  double file_meters = 0.0;
  if (read && SceneFileMetersPerUnit(file, file_meters)) {
    const OtUniverse* own = OxNodeGetUniverse(procedural);
    const OtNode* options = OxUniverseGetOptions(own ? own : into);
    const float universe_meters = options ? OxNodeGetFlt(options, "meters_per_unit") : 1.0f;
    const float scale = static_cast<float>(file_meters / (universe_meters > 0.0f ? universe_meters : 1.0f));
    if (scale != 1.0f) placement = OxM4Mult(OxM4Scaling(OtVector{scale, scale, scale}), placement);
  }
  OtMatrix inverse;
  const bool invertible = OxM4Invert(placement, inverse);
  OtNodeIterator* it = OxUniverseGetNodeIterator(into, OX_NODE_ALL);
  while (!OxNodeIteratorFinished(it)) {
    OtNode* node = OxNodeIteratorGetNext(it);
    if (!node || before.count(node)) continue;
    if (OxNodeEntryGetType(OxNodeGetNodeEntry(node)) == OX_NODE_SHAPE) Place(node, placement, inverse, invertible);
    if (loaded) loaded->push_back(node);
  }
  OxNodeIteratorDestroy(it);
  if (!read) {
    OxMsgError("procedural %s: cannot read '%s'", OxNodeGetName(procedural).c_str(), file.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

void ExpandProceduralsForRender(OtUniverse* universe) {
  if (!universe) return;
  std::vector<OtNode*> pending;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_SHAPE);
  while (!OxNodeIteratorFinished(it))
    if (OtNode* node = OxNodeIteratorGetNext(it); node && IsExpandable(node)) pending.push_back(node);
  OxNodeIteratorDestroy(it);
  for (int depth = 0; depth < kMaxNestingDepth && !pending.empty(); ++depth) {
    std::vector<OtNode*> nested;
    for (OtNode* procedural : pending) {
      if (OxNodeIsDisabled(procedural)) continue;
      const std::string file = OxNodeGetStr(procedural, "filename").c_str();
      {
        std::lock_guard lock(universe->mutex);
        auto found = universe->expanded_procedurals.find(procedural);
        if (found != universe->expanded_procedurals.end() && found->second.first == file) continue;
      }
      std::vector<OtNode*> loaded;
      const bool expanded = Expand(procedural, universe, &loaded) == 0;
      {
        std::lock_guard lock(universe->mutex);
        universe->expanded_procedurals[procedural] = {file, expanded};
      }
      for (OtNode* node : loaded)
        if (IsExpandable(node)) nested.push_back(node);
    }
    pending.swap(nested);
  }
  if (!pending.empty())
    OxMsgWarning("procedurals nested deeper than %d levels are not expanded", kMaxNestingDepth);
}

bool WasProceduralExpanded(const OtNode* procedural) {
  OtUniverse* universe = procedural ? OxNodeGetUniverse(procedural) : nullptr;
  if (!universe) return false;
  std::lock_guard lock(universe->mutex);
  auto found = universe->expanded_procedurals.find(procedural);
  return found != universe->expanded_procedurals.end() && found->second.second;
}

}  // namespace ox

int OxProceduralViewport(const OtNode* procedural, OtUniverse* view, int mode, const OtParamValueMap* params) {
  (void)mode;
  (void)params;
  if (!procedural || !view) {
    OxMsgError("OxProceduralViewport: no procedural or no universe");
    return 1;
  }
  return ox::Expand(procedural, view, nullptr);
}

int OxTestingProceduralExpansionCount() { return ox::g_expansions.load(); }
void OxTestingResetProceduralExpansions() { ox::g_expansions = 0; }
