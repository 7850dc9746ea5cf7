// Modeling commands: the current state of an object and making objects editable. Both
// evaluate the document first so that generators have their caches.
#include "c4d_modeling.h"

#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_hosttypes.h"
#include "c4d_nodedata.h"
#include "evaluation_internal.h"

namespace {

// A copy of an object as it currently is: its deformed or generated geometry, placed where
// the object is.
BaseObject* CopyCurrentState(const BaseObject* op, const BaseObject* shown, const Matrix& placement) {
  const BaseObject* source = shown->GetDeformCache() ? shown->GetDeformCache() : shown;
  auto* copy = static_cast<BaseObject*>(source->GetClone(COPYFLAGS_NONE));
  if (!copy) return nullptr;
  copy->SetMg(placement);
  if (source != op) copy->SetName(op->GetName());
  return copy;
}

void AppendCopies(const BaseObject* op, AtomArray& result) {
  if (const BaseObject* cache = op->GetCache()) {
    for (const BaseObject* top = cache; top; top = top->GetNext()) {
      if (BaseObject* copy = CopyCurrentState(op, top, op->GetMg() * top->GetMl())) result.Append(copy);
    }
    return;
  }
  if (BaseObject* copy = CopyCurrentState(op, op, op->GetMg())) result.Append(copy);
}

}  // namespace

namespace {

// The optimize command (227) and its settings: the merge distance and three switches.
constexpr Int32 kOptimizeCommand = 227;
constexpr Int32 kOptimizeTolerance = 2076;
constexpr Int32 kOptimizePoints = 2077;
constexpr Int32 kOptimizePolygons = 2078;
constexpr Int32 kOptimizeUnusedPoints = 2079;

// Merges points closer than the tolerance (each into the first point of its neighbourhood,
// found through a grid of tolerance-sized cells), drops polygons with fewer than three
// distinct corners and points that no polygon uses; in place.
Bool Optimize(PolygonObject& mesh, const BaseContainer& settings) {
  const Float tolerance = settings.GetFloat(kOptimizeTolerance, 0.01);
  const Int32 pointCount = mesh.GetPointCount();
  std::vector<Vector> points(mesh.GetPointR(), mesh.GetPointR() + pointCount);
  std::vector<CPolygon> polygons(mesh.GetPolygonR(), mesh.GetPolygonR() + mesh.GetPolygonCount());
  std::vector<Int32> target(static_cast<size_t>(pointCount));
  for (Int32 i = 0; i < pointCount; ++i) target[i] = i;
  if (settings.GetBool(kOptimizePoints, true) && tolerance > 0.0) {
    using Cell = std::tuple<int64_t, int64_t, int64_t>;
    std::map<Cell, std::vector<Int32>> grid;
    auto cellOf = [&](const Vector& p) {
      return Cell{static_cast<int64_t>(std::floor(p.x / tolerance)), static_cast<int64_t>(std::floor(p.y / tolerance)),
                  static_cast<int64_t>(std::floor(p.z / tolerance))};
    };
    for (Int32 i = 0; i < pointCount; ++i) {
      const auto [cx, cy, cz] = cellOf(points[i]);
      Int32 found = -1;
      for (int64_t dx = -1; dx <= 1 && found < 0; ++dx)
        for (int64_t dy = -1; dy <= 1 && found < 0; ++dy)
          for (int64_t dz = -1; dz <= 1 && found < 0; ++dz) {
            auto cell = grid.find(Cell{cx + dx, cy + dy, cz + dz});
            if (cell == grid.end()) continue;
            for (Int32 j : cell->second)
              if ((points[j] - points[i]).GetLength() <= tolerance) {
                found = j;
                break;
              }
          }
      if (found >= 0) target[i] = found;
      else grid[Cell{cx, cy, cz}].push_back(i);
    }
  }
  std::vector<CPolygon> kept;
  for (CPolygon polygon : polygons) {
    for (Int32 k = 0; k < 4; ++k)
      if (polygon[k] >= 0 && polygon[k] < pointCount) polygon[k] = target[polygon[k]];
    std::set<Int32> corners{polygon.a, polygon.b, polygon.c, polygon.d};
    if (settings.GetBool(kOptimizePolygons, true) && corners.size() < 3) continue;
    kept.push_back(polygon);
  }
  // Points that remain: those no other point was merged into, and (when asked) in use.
  std::vector<bool> used(static_cast<size_t>(pointCount), !settings.GetBool(kOptimizeUnusedPoints, true));
  for (const CPolygon& polygon : kept)
    for (Int32 k = 0; k < 4; ++k)
      if (polygon[k] >= 0 && polygon[k] < pointCount) used[polygon[k]] = true;
  std::vector<Int32> renumber(static_cast<size_t>(pointCount), -1);
  std::vector<Vector> remaining;
  for (Int32 i = 0; i < pointCount; ++i)
    if (target[i] == i && used[i]) {
      renumber[i] = static_cast<Int32>(remaining.size());
      remaining.push_back(points[i]);
    }
  for (CPolygon& polygon : kept)
    for (Int32 k = 0; k < 4; ++k) polygon[k] = polygon[k] >= 0 && polygon[k] < pointCount ? renumber[polygon[k]] : 0;
  if (!mesh.ResizeObject(static_cast<Int32>(remaining.size()), static_cast<Int32>(kept.size()))) return false;
  std::copy(remaining.begin(), remaining.end(), mesh.GetPointW());
  std::copy(kept.begin(), kept.end(), mesh.GetPolygonW());
  return true;
}

}  // namespace

Bool SendModelingCommand(Int32 command, ModelingCommandData& data) {
  if (!data.op) return false;
  if (command == kOptimizeCommand) {
    auto* mesh = data.op->IsInstanceOf(Opolygon) ? static_cast<PolygonObject*>(data.op) : nullptr;
    return mesh && Optimize(*mesh, data.bc ? *data.bc : BaseContainer());
  }
  if (command != MCOMMAND_MAKEEDITABLE && command != MCOMMAND_CURRENTSTATETOOBJECT) return false;
  if (data.doc && data.op->GetDocument() == data.doc)
    data.doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_NONE);
  else if (data.doc)
    host_evaluation::BuildObjectCaches(data.op, data.doc);  // an object outside the document
  if (!data.result) data.result = AtomArray::Alloc();
  if (!data.result) return false;
  AppendCopies(data.op, *data.result);
  return data.result->GetCount() > 0;
}

BaseObject* GeneratePrimitive(BaseDocument*, Int32 type, const BaseContainer& bc, Float, Bool, BaseThread*) {
  BaseObject* generator = BaseObject::Alloc(type);
  if (!generator) return nullptr;
  BaseObject* result = nullptr;
  auto* data = dynamic_cast<ObjectData*>(generator->GetNodeData());
  if ((generator->GetInfo() & OBJECT_GENERATOR) && data) {
    generator->GetDataInstance()->MergeContainer(bc);
    result = data->GetVirtualObjects(generator, nullptr);
  }
  BaseObject::Free(generator);
  return result;
}
