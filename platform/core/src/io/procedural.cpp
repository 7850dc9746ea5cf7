// Procedural expansion: the nodes of a procedural's scene file loaded in its place, for
// renders (every procedural of the universe, nested ones too, to a fixed depth) and for
// viewports (one procedural into a universe of its own, nested ones left as nodes).
#include "ox/procedural.h"

#include <algorithm>
#include <cctype>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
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

// A chain of files that name one another without a loop stops here.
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

// The file a procedural loads, found on the universe's search path.
std::string FileOf(const OtNode* procedural, const OtUniverse* into) {
  return FindOnSearchPath(into, "procedural_searchpath", OxNodeGetStr(procedural, "filename").c_str());
}

// One file as a chain of expansions compares it: the same file under another spelling (a
// relative path, a symbolic link) is the same file.
std::string SameFileKey(const std::string& file) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(file, error);
  return error ? file : canonical.string();
}

// Loads the procedural's file into `into`; the new nodes are appended to `loaded`.
int Expand(const OtNode* procedural, OtUniverse* into, std::vector<OtNode*>* loaded) {
  if (!IsExpandable(procedural)) {
    const OtNodeEntry* entry = OxNodeGetNodeEntry(procedural);
    OxMsgError("procedural %s: no reader for '%s' files is packaged", OxNodeGetName(procedural).c_str(),
               entry ? OxNodeEntryGetName(entry).c_str() : "?");
    return 2;
  }
  const std::string file = FileOf(procedural, into);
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

namespace {

// A procedural waiting to be expanded and the files being expanded on its way from the
// universe's top (their SameFileKey, outermost first, and as they were found).
struct PendingProcedural {
  OtNode* node;
  std::vector<std::string> keys;
  std::vector<std::string> files;
};

std::string ChainText(const std::vector<std::string>& files, const std::string& last) {
  std::string text;
  for (const std::string& file : files) text += "'" + file + "' -> ";
  return text + "'" + last + "'";
}

}  // namespace

void ExpandProceduralsForRender(OtUniverse* universe) {
  if (!universe) return;
  std::vector<PendingProcedural> pending;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_SHAPE);
  while (!OxNodeIteratorFinished(it))
    if (OtNode* node = OxNodeIteratorGetNext(it); node && IsExpandable(node)) pending.push_back({node, {}, {}});
  OxNodeIteratorDestroy(it);
  // A file that names a file being expanded on its way (itself, or one that names it) is not
  // expanded again: it once multiplied its nodes at every level down to the depth limit, a
  // file naming itself six times took more than 6^8 loads. One warning per loop.
  std::set<std::string> loopsNamed;
  for (int depth = 0; depth < kMaxNestingDepth && !pending.empty(); ++depth) {
    std::vector<PendingProcedural> nested;
    for (const PendingProcedural& entry : pending) {
      OtNode* procedural = entry.node;
      if (OxNodeIsDisabled(procedural)) continue;
      const std::string file = OxNodeGetStr(procedural, "filename").c_str();
      {
        std::lock_guard lock(universe->mutex);
        auto found = universe->expanded_procedurals.find(procedural);
        if (found != universe->expanded_procedurals.end() && found->second.first == file) continue;
      }
      const std::string found = FileOf(procedural, universe);
      const std::string key = SameFileKey(found);
      if (std::find(entry.keys.begin(), entry.keys.end(), key) != entry.keys.end()) {
        const std::string chain = ChainText(entry.files, found);
        if (loopsNamed.insert(chain).second)
          OxMsgWarning("procedural %s names '%s', which is already being expanded (%s): not expanded again",
                       OxNodeGetName(procedural).c_str(), found.c_str(), chain.c_str());
        // Its file's nodes are in the universe already, so it is not one whose file is missing.
        std::lock_guard lock(universe->mutex);
        universe->expanded_procedurals[procedural] = {file, true};
        continue;
      }
      std::vector<OtNode*> loaded;
      const bool expanded = Expand(procedural, universe, &loaded) == 0;
      {
        std::lock_guard lock(universe->mutex);
        universe->expanded_procedurals[procedural] = {file, expanded};
      }
      for (OtNode* node : loaded) {
        if (!IsExpandable(node)) continue;
        PendingProcedural inner{node, entry.keys, entry.files};
        inner.keys.push_back(key);
        inner.files.push_back(found);
        nested.push_back(std::move(inner));
      }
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
