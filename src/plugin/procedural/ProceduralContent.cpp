/*
 * Turns the shape nodes of a universe into a list of geometries and answers for that list's box
 * and options. Collecting builds the new list privately and publishes it in one step under the
 * lock, so readers see the old list or the complete new one. Instances wait for a second pass,
 * because the iterator may deliver them before their targets.
 */
#include "plugin/procedural/ProceduralContent.h"

#include <map>
#include <vector>

#include "ox/ox.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Transforms a box corner by a host matrix (offset + x·X + y·Y + z·Z).
Vector Transform(const Matrix& m, const Vector& p) { return m * p; }

std::unique_ptr<AbstractProceduralGeometry> NewGeometryFor(const OtNode* node) {
  if (OxNodeIs(node, EntryNames::kPolymesh)) return std::make_unique<OstrelPolymeshGeometry>();
  if (OxNodeIs(node, EntryNames::kPoints)) return std::make_unique<OstrelPointsGeometry>();
  if (OxNodeIs(node, EntryNames::kCurves)) return std::make_unique<OstrelCurvesGeometry>();
  if (OxNodeIs(node, EntryNames::kProcedural)) return std::make_unique<OstrelProceduralGeometry>();
  return nullptr;
}

}  // namespace

void ProceduralContent::CollectGeometry(const OtNode* procedural, const OtUniverse* universe) {
  auto list = std::make_shared<ProceduralGeometryList>();
  std::map<const OtNode*, const AbstractProceduralGeometry*> byNode;
  std::vector<const OtNode*> instances;
  size_t nodeCount = 0;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_SHAPE);
  while (!OxNodeIteratorFinished(it)) {
    const OtNode* node = OxNodeIteratorGetNext(it);
    // Skipped nodes count too, which keeps this an upper limit for the length of an instance
    // chain.
    ++nodeCount;
    // A shape left out here is missing from the lookup as well, so instances that point to it are
    // dropped.
    if (!node || node == procedural || OxNodeGetByte(node, ParamNames::kVisibility) == 0) continue;
    if (OxNodeIs(node, EntryNames::kGinstance)) {
      instances.push_back(node);
      continue;
    }
    std::unique_ptr<AbstractProceduralGeometry> geometry = NewGeometryFor(node);
    if (!geometry) continue;
    geometry->ReadFromNode(node, _options);
    if (!geometry->HasData()) continue;
    // The plain pointer stays good after the move below: the list may grow, but the geometry
    // itself stays where it is.
    byNode[node] = geometry.get();
    list->push_back(std::move(geometry));
    _loaded = true;
  }
  OxNodeIteratorDestroy(it);
  // An instance chain never needs more links than there are shapes: a longer one is a cycle,
  // and the instance is dropped.
  for (const OtNode* instance : instances) {
    const OtNode* target = instance;
    size_t steps = 0;
    // An instance of an instance of a mesh ends with steps at 2. An instance pointing to itself in
    // a universe of one shape stops at 2, still on an instance, and is not found below.
    while (target && OxNodeIs(target, EntryNames::kGinstance) && steps <= nodeCount) {
      target = static_cast<const OtNode*>(OxNodeGetPtr(target, ParamNames::kNode));
      ++steps;
    }
    auto found = target ? byNode.find(target) : byNode.end();
    if (found == byNode.end()) continue;
    auto geometry = std::make_unique<OstrelInstanceGeometry>();
    geometry->SetMaxChainLength(steps);
    geometry->ReadFromNode(instance, _options);
    // The target belongs to the same list, so a snapshot keeps both alive.
    geometry->SetTarget(found->second);
    list->push_back(std::move(geometry));
    _loaded = true;
  }
  std::lock_guard lock(_geometryMutex);
  _geometry = std::move(list);
}

void ProceduralContent::Clear() {
  {
    std::lock_guard lock(_geometryMutex);
    _geometry.reset();
  }
  _loaded = false;
  _flag = false;
}

ProceduralGeometrySnapshot ProceduralContent::GetGeometry() const {
  std::lock_guard lock(_geometryMutex);
  return _geometry;
}

void ProceduralContent::ComputeBounds(ProceduralBounds& out) const {
  const ProceduralGeometrySnapshot geometry = GetGeometry();
  if (!geometry || geometry->empty()) {
    out = ProceduralBounds();
    out.valid = true;
    return;
  }
  for (const auto& g : *geometry) {
    const ProceduralBounds& b = g->GetBounds();
    for (int corner = 0; corner < 8; ++corner) {
      // Each bit picks an axis end: corner 5 takes maximum x, minimum y and maximum z. All corners
      // are needed, since a rotation can make any of them the outermost.
      const Vector p((corner & 1) ? b.max[0] : b.min[0], (corner & 2) ? b.max[1] : b.min[1],
                     (corner & 4) ? b.max[2] : b.min[2]);
      out.Include(Transform(g->GetMatrix(), p));
    }
  }
}

bool ProceduralContent::MatchesOptions(const ProceduralPreviewOptions& requested) const {
  const ProceduralPreviewOptions& stored = _options;
  if (stored.boundsOnly != requested.boundsOnly) return false;
  if (stored.boundsOnly) return true;
  // Tolerances matter once either side optimizes with one above 0: a content built with 0.1 does
  // not serve a request for 0.2.
  if (stored.optimize && stored.tolerance > 0.0) return stored.tolerance == requested.tolerance;
  if (requested.optimize && requested.tolerance > 0.0) return stored.tolerance == requested.tolerance;
  return true;
}
