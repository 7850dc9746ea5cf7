// The transform operator: the selected nodes' "matrix" combined with (mode 0) or replaced by
// (mode 1) the operator's transform: its translate, rotate and scale, composed in its
// orders, then its "matrix" (a target's placement, one matrix per motion key). "local"
// applies it in the node's own space, "global" in the world's.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cook.h"
#include "ox/matrix.h"

namespace ox::operators {

namespace {

enum class Part { S, R, T };

OtMatrix Rotation(const OtVector& degrees, int order) {
  // The axes in the order they turn (xyz: about x first).
  static const char* const kOrders[] = {"xyz", "xzy", "yxz", "yzx", "zxy", "zyx"};
  const char* axes = kOrders[std::clamp(order, 0, 5)];
  OtMatrix m = OxM4Identity();
  for (int i = 0; i < 3; ++i) {
    const OtMatrix turn = axes[i] == 'x' ? OxM4RotationX(degrees.x) : axes[i] == 'y' ? OxM4RotationY(degrees.y) : OxM4RotationZ(degrees.z);
    m = OxM4Mult(m, turn);
  }
  return m;
}

OtMatrix Composed(const OtNode* op) {
  static const Part kOrders[6][3] = {{Part::S, Part::R, Part::T}, {Part::S, Part::T, Part::R}, {Part::R, Part::S, Part::T},
                                     {Part::R, Part::T, Part::S}, {Part::T, Part::S, Part::R}, {Part::T, Part::R, Part::S}};
  const Part* order = kOrders[std::clamp(OxNodeGetInt(op, "transform_order"), 0, 5)];
  OtMatrix m = OxM4Identity();
  for (int i = 0; i < 3; ++i) {
    const OtMatrix part = order[i] == Part::S   ? OxM4Scaling(OxNodeGetVec(op, "scale"))
                          : order[i] == Part::R ? Rotation(OxNodeGetVec(op, "rotate"), OxNodeGetInt(op, "rotate_order"))
                                                : OxM4Translation(OxNodeGetVec(op, "translate"));
    m = OxM4Mult(m, part);
  }
  return m;
}

// Key `k` of `count` keys read from an array of `keys` keys spread over the same shutter.
uint32_t KeyOf(uint32_t k, uint32_t count, uint32_t keys) {
  if (keys <= 1 || count <= 1) return keys <= 1 ? 0 : (keys - 1) / 2;
  return static_cast<uint32_t>(std::lround(double(k) * (keys - 1) / (count - 1)));
}

OtMatrix MatrixKey(const OtArray* array, uint32_t key) {
  return OxArrayGetMtx(array, key * OxArrayGetNumElements(array));
}

}  // namespace

void ApplySetTransform(Cook& cook, OtNode* op) {
  const OtMatrix composed = Composed(op);
  const OtArray* keys = OxNodeGetArray(op, "matrix");
  const bool has_keys = keys && OxArrayGetType(keys) == OX_TYPE_MATRIX && OxArrayGetNumElements(keys) > 0;
  const uint32_t op_keys = has_keys ? OxArrayGetNumKeys(keys) : 1;
  const bool replace = OxNodeGetInt(op, "mode") == 1;
  const bool global = OxNodeGetInt(op, "transform_type") == 1;
  for (OtNode* node : cook.Selected(op)) {
    const ParamRef ref = FindParamRef(node, OtString("matrix"));
    if (!ref.slot || ref.type != OX_TYPE_ARRAY || ref.array_type != OX_TYPE_MATRIX) continue;
    const OtArray* current = ref.slot->value.array.get();
    const bool has_own = current && current->elements > 0;
    const uint32_t own_keys = has_own ? current->keys : 1;
    const uint32_t count = std::max(own_keys, op_keys);
    OtArray* result = OxArrayAllocate(1, static_cast<uint8_t>(count), OX_TYPE_MATRIX);
    if (!result) continue;
    for (uint32_t k = 0; k < count; ++k) {
      const OtMatrix transform =
          has_keys ? OxM4Mult(composed, MatrixKey(keys, KeyOf(k, count, op_keys))) : composed;
      const OtMatrix own = has_own ? MatrixKey(current, KeyOf(k, count, own_keys)) : OxM4Identity();
      OxArraySetMtx(result, k, replace ? transform : global ? OxM4Mult(own, transform) : OxM4Mult(transform, own));
    }
    ParamSlot* slot = cook.edits.Edit(node, ref);
    slot->value.PutArray(result);
    slot->set = true;
  }
}

}  // namespace ox::operators
