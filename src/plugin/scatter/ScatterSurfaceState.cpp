/*
 * Records what a scatter object's samplers depend on, so that a later comparison can tell whether
 * they are out of date. Update takes the snapshot, and Matches takes a second one of the object
 * and compares the two. Comparison is exact, without tolerance.
 */
#include "plugin/scatter/ScatterSurfaceState.h"

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "plugin/scatter/ScatterParameters.h"

BaseObject* GetScatterSurface(BaseObject* scatter) {
  if (!scatter) return nullptr;
  BaseList2D* linked = scatter->GetDataInstance()->GetLink(SCATTER_SURFACE, scatter->GetDocument());
  // A link to something other than an object, such as a tag or material, counts as no surface.
  return linked && linked->IsInstanceOf(Obase) ? static_cast<BaseObject*>(linked) : nullptr;
}

Bool MatricesIdentical(const Matrix& a, const Matrix& b) {
  const Vector pairs[4][2] = {{a.off, b.off}, {a.v1, b.v1}, {a.v2, b.v2}, {a.v3, b.v3}};
  for (const auto& pair : pairs)
    if (!(pair[0].x == pair[1].x && pair[0].y == pair[1].y && pair[0].z == pair[1].z)) return false;
  return true;
}

void ScatterSurfaceState::ResetToEmpty() {
  stamps.clear();
  selection = String();
  mode = kScatterSurface;
  matrix = Matrix();
}

void ScatterSurfaceState::Update(BaseObject* scatter) {
  // A null scatter thus ends up empty, and one without a surface has no stamps and an identity
  // matrix.
  ResetToEmpty();
  if (!scatter) return;
  const BaseContainer* data = scatter->GetDataInstance();
  mode = static_cast<ScatterMode>(data->GetInt32(SCATTER_MODE, kScatterSurface));
  selection = data->GetString(SCATTER_SELECTION);
  if (BaseObject* surface = GetScatterSurface(scatter)) {
    CollectObjectDirtyStamps(surface, stamps);
    matrix = surface->GetMg();
  }
}

Bool ScatterSurfaceState::Matches(BaseObject* scatter) const {
  ScatterSurfaceState now;
  now.Update(scatter);
  return Equals(now);
}

Bool ScatterSurfaceState::Equals(const ScatterSurfaceState& other) const {
  // Catches a differing number of stamps and keeps the index below valid for both lists.
  if (stamps.size() != other.stamps.size()) return false;
  for (size_t i = 0; i < stamps.size(); ++i)
    if (!stamps[i].Equals(other.stamps[i])) return false;
  return mode == other.mode && selection.Compare(other.selection) == 0 && MatricesIdentical(matrix, other.matrix);
}

Bool ScatterSurfaceState::MatrixMatches(const BaseObject* object) const {
  return MatricesIdentical(object ? object->GetMg() : Matrix(), matrix);
}
