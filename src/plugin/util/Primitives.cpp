/*
 * Composes two affine transforms axis by axis, adding a's own offset only to the transformed
 * offset of b.
 */
#include "plugin/util/Primitives.h"

Matrix& MultiplyMatrices(Matrix& out, const Matrix& a, const Matrix& b) {
  out.off = a.off + a.v1 * b.off.x + a.v2 * b.off.y + a.v3 * b.off.z;
  out.v1 = a.v1 * b.v1.x + a.v2 * b.v1.y + a.v3 * b.v1.z;
  out.v2 = a.v1 * b.v2.x + a.v2 * b.v2.y + a.v3 * b.v2.z;
  out.v3 = a.v1 * b.v3.x + a.v2 * b.v3.y + a.v3 * b.v3.z;
  return out;
}
