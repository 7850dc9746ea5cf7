/*
 * Copies the mesh a node shows into another universe as a plain polymesh, and replaces a
 * procedural node by the shapes of the scene file it names. Both start from the same placement:
 * the first matrix key of the node multiplied up through its parents. The results stand on their
 * own, without the parent, instance or procedural they came from, so that placement is written
 * into their own "matrix".
 */
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/core_internal.h"
#include "ox/array.h"
#include "ox/geometry.h"
#include "ox/matrix.h"
#include "ox/message.h"
#include "ox/node.h"
#include "ox/param_value_map.h"
#include "ox/params.h"
#include "ox/scene_io.h"
#include "ox/universe.h"

namespace {

// The first key of a shape's "matrix" (identity when it has none).
OtMatrix ShapeMatrix(const OtNode* node) {
  const OtArray* array = OxNodeGetArray(node, "matrix");
  if (!array || OxArrayGetType(array) != OX_TYPE_MATRIX || OxArrayGetNumElements(array) == 0) return OxM4Identity();
  return OxArrayGetMtx(array, 0);
}

void SetShapeMatrix(OtNode* node, const OtMatrix& matrix) {
  OtArray* array = OxArrayAllocate(1, 1, OX_TYPE_MATRIX);
  OxArraySetMtx(array, 0, matrix);
  OxNodeSetArray(node, "matrix", array);
}

// The node's matrix and those of its parents: where it stands in the world.
OtMatrix WorldMatrix(const OtNode* node) {
  OtMatrix matrix = ShapeMatrix(node);
  // Each parent goes on the right of the product: a node N under P under G gives N * P * G, so the
  // node's own matrix applies first.
  for (const OtNode* parent = OxNodeGetParent(node); parent; parent = OxNodeGetParent(parent))
    matrix = OxM4Mult(matrix, ShapeMatrix(parent));
  return matrix;
}

// The first motion key of an array: processed geometry is one moment.
OtArray* FirstKey(const OtArray* array) {
  const uint32_t count = OxArrayGetNumElements(array);
  const uint8_t type = OxArrayGetType(array);
  OtArray* copy = OxArrayAllocate(count, 1, type);
  // Bytes per element, from the whole buffer: 96 bytes for 4 elements and 2 keys give 12, and the
  // first 48 bytes are copied. An empty array skips the division by zero.
  const std::size_t size = count ? array->data.size() / (std::size_t(count) * array->keys) : 0;
  if (count) std::memcpy(copy->data.data(), array->data.data(), size * count);
  return copy;
}

constexpr const char* kMeshArrays[] = {"nsides", "vidxs", "vlist", "nidxs", "nlist", "uvidxs", "uvlist"};

}  // namespace

OtNode* OxNodeGetProcessedGeometry(const OtNode* node, OtUniverse* target) {
  if (!node || !target) return nullptr;
  OtMatrix matrix = WorldMatrix(node);
  const OtNode* mesh = node;
  // Instances show their node under the instance's matrix, after the node's own one unless
  // "inherit_xform" is off; instances of instances are followed.
  for (int depth = 0; mesh && OxNodeIs(mesh, "ginstance") && depth < 64; ++depth) {
    const auto* shown = static_cast<const OtNode*>(OxNodeGetPtr(mesh, "node"));
    if (!shown) return nullptr;
    if (OxNodeGetBool(mesh, "inherit_xform")) matrix = OxM4Mult(ShapeMatrix(shown), matrix);
    mesh = shown;
  }
  // A chain still on an instance after 64 steps, such as one that leads back to itself, ends here
  // with null.
  if (!mesh || !OxNodeIs(mesh, "polymesh")) return nullptr;
  // The copy bears the name of the node asked for, not that of the mesh an instance led to.
  OtNode* copy = OxNode(target, "polymesh", OxNodeGetName(node));
  if (!copy) return nullptr;
  for (const char* name : kMeshArrays)
    if (const OtArray* array = OxNodeGetArray(mesh, name); array && OxArrayGetNumElements(array) > 0)
      OxNodeSetArray(copy, name, FirstKey(array));
  SetShapeMatrix(copy, matrix);
  return copy;
}

bool OxProceduralExpand(OtNode* procedural, const OtParamValueMap* params) {
  (void)params;
  if (!procedural || !OxNodeIs(procedural, "procedural")) return false;
  OtUniverse* universe = OxNodeGetUniverse(procedural);
  const std::string file = OxNodeGetStr(procedural, "filename").str();
  if (file.empty()) {
    OxMsgError("OxProceduralExpand: procedural %s names no file", OxNodeGetName(procedural).c_str());
    return false;
  }
  // Read before the load, so that nodes the file creates can be told by a serial of at least this
  // value.
  uint64_t first = 0;
  {
    std::lock_guard lock(universe->mutex);
    first = universe->next_serial;
  }
  OtParamValueMap* options = OxParamValueMap();
  OxParamValueMapSetInt(options, "mask", OX_NODE_SHAPE | OX_NODE_SHADER);
  const bool loaded = OxSceneLoad(universe, file.c_str(), options);
  OxParamValueMapDestroy(options);
  if (!loaded) return false;
  // Must be taken before the procedural is destroyed below.
  const OtMatrix placement = WorldMatrix(procedural);
  std::vector<OtNode*> added;
  {
    std::lock_guard lock(universe->mutex);
    for (const auto& node : universe->nodes)
      if (node->serial >= first && (node->entry->type & OX_NODE_SHAPE) && !node->parent) added.push_back(node.get());
  }
  // Just the parentless shapes are moved; their children follow through WorldMatrix, and moving
  // them too would apply the placement twice.
  for (OtNode* node : added) SetShapeMatrix(node, OxM4Mult(ShapeMatrix(node), placement));
  OxNodeDestroy(procedural);
  return true;
}
