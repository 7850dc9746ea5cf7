/*
 * Walks the renderer's node graph through parameter links, shader arrays and instance pointers,
 * and measures or searches the arrays found there. The link walks build on each other: direct
 * sources of one node, then the recursive closure over them, then that closure for each shader of
 * a shape. They add to a set owned by the caller, which also serves as the record of visited
 * nodes, so a set that already holds nodes cuts the walk short at those.
 */
#include "plugin/util/core/OxNodeGraph.h"

#include <string>

#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

void InsertLinkSource(const OtNode* node, const std::string& input, OxNodeSet& nodes) {
  if (!OxNodeIsLinked(node, OtString(input))) return;
  if (OtNode* source = OxNodeGetLink(node, OtString(input))) nodes.insert(source);
}

// Elements are linked under indexed names such as "position[2]", which the parameter walk does not
// ask for, so each one is queried by its own name.
void CollectArrayElementLinks(const OtNode* node, const char* arrayName, OxNodeSet& nodes) {
  const OtArray* array = OxNodeGetArray(node, OtString(arrayName));
  const uint32_t count = array ? OxArrayGetNumElements(array) : 0;
  for (uint32_t i = 0; i < count; ++i)
    InsertLinkSource(node, std::string(arrayName) + "[" + std::to_string(i) + "]", nodes);
}

}  // namespace

void CollectLinkedNodes(const OtNode* node, OxNodeSet& nodes) {
  if (!node) return;
  OtParamIterator* params = OxNodeEntryGetParamIterator(OxNodeGetNodeEntry(node));
  while (!OxParamIteratorFinished(params)) {
    const OtParamEntry* param = OxParamIteratorGetNext(params);
    if (!param) continue;
    const std::string name = OxParamGetName(param).c_str();
    InsertLinkSource(node, name, nodes);
    // Colours and vectors can also be linked by component: an RGB parameter "tint" is asked for as
    // tint, tint.r, tint.g and tint.b. For other types this stays null and the loop below does
    // nothing.
    const char* components = nullptr;
    switch (OxParamGetType(param)) {
      case OX_TYPE_RGB: components = "rgb"; break;
      case OX_TYPE_RGBA: components = "rgba"; break;
      case OX_TYPE_VECTOR: components = "xyz"; break;
      case OX_TYPE_VECTOR2: components = "xy"; break;
      default: break;
    }
    for (const char* c = components; c && *c; ++c) InsertLinkSource(node, name + "." + *c, nodes);
  }
  OxParamIteratorDestroy(params);

  if (OxNodeIs(node, OtString(EntryNames::kRampRgb))) {
    for (const char* array : {"color", "position", "interpolation"}) CollectArrayElementLinks(node, array, nodes);
  } else if (OxNodeIs(node, OtString(EntryNames::kRampFloat))) {
    for (const char* array : {"value", "position", "interpolation"}) CollectArrayElementLinks(node, array, nodes);
  }
}

void CollectUpstreamNodes(OtNode* node, OxNodeSet& nodes) {
  // A node already collected has been walked (or is being walked): stopping there gives
  // the same set for every acyclic graph and ends on cyclic ones.
  if (!node || !nodes.insert(node).second) return;
  // The direct sources need a set of their own: put straight into nodes, they would count as
  // visited and the recursion would stop before reaching anything upstream of them.
  OxNodeSet sources;
  CollectLinkedNodes(node, sources);
  for (OtNode* source : sources) CollectUpstreamNodes(source, nodes);
}

void CollectShapeShaderNodes(const OtNode* shape, OxNodeSet& nodes) {
  if (!shape) return;
  const OtArray* shaders = OxNodeGetArray(shape, OtString(ParamNames::kShader));
  const uint32_t count = shaders ? OxArrayGetNumElements(shaders) : 0;
  for (uint32_t i = 0; i < count; ++i) CollectUpstreamNodes(static_cast<OtNode*>(OxArrayGetPtr(shaders, i)), nodes);
}

bool ResolvesToPolymesh(const OtNode* node) {
  std::set<const OtNode*> visited;  // a cycle of instances resolves to nothing
  while (node && visited.insert(node).second) {
    if (OxNodeIs(node, OtString(EntryNames::kPolymesh))) return true;
    if (!OxNodeIs(node, OtString(EntryNames::kGinstance))) return false;
    node = static_cast<const OtNode*>(OxNodeGetPtr(node, OtString(ParamNames::kNode)));
  }
  return false;
}

// Corners are read as consecutive runs of points, one run per polygon, with no index array: sides
// {4, 3} take points 0 to 3 and then 4 to 6.
double PolymeshSurfaceArea(const OtNode* polymesh) {
  const OtArray* points = OxNodeGetArray(polymesh, OtString(ParamNames::kVlist));
  const OtArray* sides = OxNodeGetArray(polymesh, OtString(ParamNames::kNsides));
  if (!points || !sides) return 0.0;
  const uint32_t pointCount = OxArrayGetNumElements(points);
  const uint32_t polygonCount = OxArrayGetNumElements(sides);
  double area = 0.0;
  // 64 bits wide, so that adding a side count cannot wrap around and slip past the bounds check.
  uint64_t first = 0;
  for (uint32_t polygon = 0; polygon < polygonCount; ++polygon) {
    const uint32_t n = OxArrayGetUInt(sides, polygon);
    if (first + n > pointCount) break;  // fewer points than the polygons claim
    if (n > 2) {
      const OtVector p0 = OxArrayGetVec(points, static_cast<uint32_t>(first));
      // Splits the polygon into a fan around its first corner: four sides give the triangles 0-1-2
      // and 0-2-3.
      for (uint32_t k = 1; k + 1 < n; ++k)
        area += TriangleArea32(p0, OxArrayGetVec(points, static_cast<uint32_t>(first + k)),
                             OxArrayGetVec(points, static_cast<uint32_t>(first + k + 1)));
    }
    first += n;
  }
  return area;
}

bool ArrayContainsPointer(const OtArray* array, const void* pointer) {
  if (!array) return false;
  const uint32_t count = OxArrayGetNumElements(array);
  for (uint32_t i = 0; i < count; ++i)
    if (OxArrayGetPtr(array, i) == pointer) return true;
  return false;
}

// With a null array the clearing call is skipped, since the second call already passes null.
void SetNodeArray(OtNode* node, OtString param, OtArray* array, bool reset) {
  if (reset && array) OxNodeSetArray(node, param, nullptr);
  OxNodeSetArray(node, param, array);
}
