/*
 * Drives blocking renders, reads and writes scene files, walks shader graphs and derives node
 * names through the renderer's C-style interface. The graph walks build on each other: single
 * inputs feed the collection of direct links, which the recursive upstream walk repeats for every
 * source it finds. That walk uses the caller's result set as its visited marks, so the set's
 * contents on entry affect the outcome. The thread entry points take a job structure that the
 * caller keeps alive until the thread has ended, and they write results back into it or into the
 * node it names.
 */
#include "plugin/util/OxNodeUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <limits>

#include "c4d.h"
#include "plugin/util/RendererFolders.h"
#include "plugin/util/StringUtils.h"
#include "plugin/util/ValueConversions.h"

namespace {

constexpr int kStatusPaused = 1;
constexpr int kStatusFinished = 4;
constexpr int kStatusFailed = 5;
constexpr int kRenderModeFree = 1;
// Largest pixel buffer a texture query allocates (4 GiB of floats).
constexpr uint64_t kMaxTextureFloats = (uint64_t{1} << 32) / sizeof(float);

// Unlinked inputs are filtered out first, and the set absorbs a source that feeds several inputs.
void InsertLinkSource(const OtNode* node, const std::string& input, OxNodeSet& nodes) {
  if (!OxNodeIsLinked(node, OtString(input))) return;
  if (OtNode* source = OxNodeGetLink(node, OtString(input))) nodes.insert(source);
}

// Each element is addressed as an input of its own, such as color[0] and color[1]. A missing array
// counts as empty.
void CollectArrayElementLinks(const OtNode* node, const char* arrayName, OxNodeSet& nodes) {
  const OtArray* array = OxNodeGetArray(node, OtString(arrayName));
  const uint32_t count = array ? OxArrayGetNumElements(array) : 0;
  for (uint32_t i = 0; i < count; ++i)
    InsertLinkSource(node, std::string(arrayName) + "[" + std::to_string(i) + "]", nodes);
}

OtVector Sub(const OtVector& a, const OtVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Half the length of the cross product of two edges. Edges (1,0,0) and (0,1,0) give (0,0,1) and so
// 0.5; collapsed triangles give 0.
float TriangleArea(const OtVector& p0, const OtVector& p1, const OtVector& p2) {
  const OtVector u = Sub(p1, p0), v = Sub(p2, p0);
  const float x = u.y * v.z - u.z * v.y, y = u.z * v.x - u.x * v.z, z = u.x * v.y - u.y * v.x;
  return 0.5f * std::sqrt(x * x + y * y + z * z);
}

}  // namespace

// Blocks the calling thread until the render stops, sampling the status every 100 ms. The
// progressive hint stays off on the session afterwards.
int RenderAndWait(OtRenderSession* session, int mode) {
  OxRenderSetHintBool(session, OtString("progressive"), false);
  int result = OxRenderBegin(session, mode, RenderUpdateStatusCallback, nullptr);
  // A render that did not begin is returned at once, without the matching OxRenderEnd.
  if (result != kRenderSuccess) return result;
  int status = OxRenderGetStatus(session);
  // Paused has to count as an end here, because nothing in this loop would resume the render and
  // the wait would not finish.
  while (status != kStatusPaused && status != kStatusFinished && status != kStatusFailed) {
    GeSleep(100);
    status = OxRenderGetStatus(session);
  }
  if (status == kStatusFailed) result = kRenderError;
  // In free mode a pause leaves the result at success; in other modes it becomes an interruption.
  if (status == kStatusPaused && mode != kRenderModeFree) result = kRenderInterrupted;
  OxRenderEnd(session);
  return result;
}

int WriteSceneFile(const OtUniverse* universe, const char* path, int mask, bool openProcedurals, bool binary) {
  if (!path || !*path) return 0;
  std::string fileName(path);
  // Other extensions are kept and extended, so shot.v2 becomes shot.v2.osc while shot.osc.gz stays
  // as it is.
  if (!EndsWith(path, ".osc", false) && !EndsWith(path, ".osc.gz", false)) fileName += ".osc";
  OtParamValueMap* params = OxParamValueMap();
  OxParamValueMapSetInt(params, OtString("mask"), mask);
  OxParamValueMapSetBool(params, OtString("open_procs"), openProcedurals);
  OxParamValueMapSetBool(params, OtString("binary"), binary);
  const bool written = OxSceneWrite(universe, fileName.c_str(), params, nullptr);
  // The map is released before the result is examined, so success and failure share one cleanup
  // path.
  OxParamValueMapDestroy(params);
  return written ? 0 : -1;
}

int LoadSceneFile(OtUniverse* universe, const char* path, int mask) {
  if (!path || !*path) return 0;
  OtParamValueMap* params = OxParamValueMap();
  OxParamValueMapSetInt(params, OtString("mask"), mask);
  const bool loaded = OxSceneLoad(universe, path, params);
  OxParamValueMapDestroy(params);
  return loaded ? 0 : -1;
}

bool ReadSceneUnitsInMeters(const std::string& path, float& value, bool allowHostKey) {
  // Set before any early return, so a caller that ignores the result still gets a usable scale.
  value = 1.0f;
  std::error_code error;
  // The overload with an error code reports file-system trouble as false instead of throwing.
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
  OtMetadataStore* store = OxMetadataStore();
  OxMetadataStoreLoadFromOSC(store, path.c_str());
  OtString text;
  // The order of the tests is the priority: a later key is asked for only when the earlier ones
  // are absent, and the host's key only when allowed.
  const bool found = OxMetadataStoreGetStr(store, OtString("meters_per_unit"), &text) ||
                     OxMetadataStoreGetStr(store, OtString("scene_units_in_meters"), &text) ||
                     (allowHostKey && OxMetadataStoreGetStr(store, OtString("c4d_scene_units_in_meters"), &text));
  OxMetadataStoreDestroy(store);
  if (!found || text.empty()) return false;
  value = ParseFloatWithInfinity(text.c_str());
  return true;
}

float GetMetersPerUnit(const OtUniverse* universe) {
  return OxNodeGetFlt(OxUniverseGetOptions(universe), OtString("meters_per_unit"));
}

void BuildTestScene(OtUniverse* universe, OtArray* outputs) {
  OtNode* options = OxUniverseGetOptions(universe);
  OxNodeSetStr(options, OtString("name"), OtString("options"));
  OxNodeSetInt(options, OtString("xres"), 640);
  OxNodeSetInt(options, OtString("yres"), 480);
  OxNodeSetInt(options, OtString("AA_samples"), 3);
  // With null outputs the options node keeps whatever outputs it already has.
  if (outputs) OxNodeSetArray(options, OtString("outputs"), outputs);
  OxNodeSetInt(options, OtString("threads"), 1);
  OxNodeSetVec(OxNode(universe, OtString("persp_camera"), OtString("/camera")), OtString("position"), 0, 0, 1.14f);
  OxNodeSetVec(OxNode(universe, OtString("sphere"), OtString("/sphere")), OtString("position"), 0, 0, 0);
  OxNodeSetVec(OxNode(universe, OtString("point_light"), OtString("/light")), OtString("position"), -0.5f, 0.5f, 0.5f);
}

// Adds to the set without clearing it, and leaves the node itself out unless it is linked to
// itself.
void CollectLinkedNodes(const OtNode* node, OxNodeSet& nodes) {
  if (!node) return;
  OtParamIterator* params = OxNodeEntryGetParamIterator(OxNodeGetNodeEntry(node));
  while (!OxParamIteratorFinished(params)) {
    const OtParamEntry* param = OxParamIteratorGetNext(params);
    if (!param) continue;
    const std::string name = OxParamGetName(param).c_str();
    InsertLinkSource(node, name, nodes);
    const char* components = nullptr;
    switch (OxParamGetType(param)) {
      case OX_TYPE_RGB: components = "rgb"; break;
      case OX_TYPE_RGBA: components = "rgba"; break;
      case OX_TYPE_VECTOR: components = "xyz"; break;
      case OX_TYPE_VECTOR2: components = "xy"; break;
      default: break;
    }
    // An RGB parameter named tint is tried as tint, then tint.r, tint.g and tint.b. Types without
    // components leave the pointer null, so the loop does not run.
    for (const char* c = components; c && *c; ++c) InsertLinkSource(node, name + "." + *c, nodes);
  }
  OxParamIteratorDestroy(params);

  // Links on array elements are looked up only for these two ramp types and the arrays named here.
  if (OxNodeIs(node, OtString("ramp_rgb"))) {
    for (const char* array : {"color", "position", "interpolation"}) CollectArrayElementLinks(node, array, nodes);
  } else if (OxNodeIs(node, OtString("ramp_float"))) {
    for (const char* array : {"value", "position", "interpolation"}) CollectArrayElementLinks(node, array, nodes);
  }
}

// Nodes that are in the set on entry stop the walk too, so their sources are not visited; start
// with an empty set to get a complete network.
void CollectUpstreamNodes(OtNode* node, OxNodeSet& nodes) {
  // A node already collected has been walked (or is being walked): stopping there gives
  // the same set for every acyclic graph and ends on cyclic ones.
  if (!node || !nodes.insert(node).second) return;
  // The direct sources need a set of their own: inserted straight into nodes, they would look
  // already visited and the recursion would stop at them.
  OxNodeSet sources;
  CollectLinkedNodes(node, sources);
  for (OtNode* source : sources) CollectUpstreamNodes(source, nodes);
}

void CollectShapeShaderNodes(const OtNode* shape, OxNodeSet& nodes) {
  if (!shape) return;
  const OtArray* shaders = OxNodeGetArray(shape, OtString("shader"));
  const uint32_t count = shaders ? OxArrayGetNumElements(shaders) : 0;
  // The shared set means a network used by several shaders is walked once. Null array elements are
  // ignored by the callee.
  for (uint32_t i = 0; i < count; ++i) CollectUpstreamNodes(static_cast<OtNode*>(OxArrayGetPtr(shaders, i)), nodes);
}

bool ResolvesToPolymesh(const OtNode* node) {
  std::set<const OtNode*> visited;  // a cycle of instances resolves to nothing
  while (node && visited.insert(node).second) {
    if (OxNodeIs(node, OtString("polymesh"))) return true;
    if (!OxNodeIs(node, OtString("ginstance"))) return false;
    // An instance without a target makes this null, which ends the loop with false.
    node = static_cast<const OtNode*>(OxNodeGetPtr(node, OtString("node")));
  }
  return false;
}

// Each polygon takes the next n entries of vlist: sides 4 and 3 use points 0 to 3, then 4 to 6. No
// matrix is applied, so the area is in the space of the stored points.
double PolymeshSurfaceArea(const OtNode* polymesh) {
  const OtArray* points = OxNodeGetArray(polymesh, OtString("vlist"));
  const OtArray* sides = OxNodeGetArray(polymesh, OtString("nsides"));
  if (!points || !sides) return 0.0;
  const uint32_t pointCount = OxArrayGetNumElements(points);
  const uint32_t polygonCount = OxArrayGetNumElements(sides);
  double area = 0.0;
  // Kept in 64 bits so that adding a side count cannot wrap round and slip past the range test.
  uint64_t first = 0;
  for (uint32_t polygon = 0; polygon < polygonCount; ++polygon) {
    const uint32_t n = OxArrayGetUInt(sides, polygon);
    if (first + n > pointCount) break;  // fewer points than the polygons claim
    if (n > 2) {
      const OtVector p0 = OxArrayGetVec(points, static_cast<uint32_t>(first));
      // Splits the polygon into a fan around its first point: a quad gives triangles 0-1-2 and
      // 0-2-3. The sum is exact for flat convex polygons.
      for (uint32_t k = 1; k + 1 < n; ++k)
        area += TriangleArea(p0, OxArrayGetVec(points, static_cast<uint32_t>(first + k)),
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

// With a null array the extra clearing call is skipped, since the final call passes null anyway.
void SetNodeArray(OtNode* node, OtString param, OtArray* array, bool reset) {
  if (reset && array) OxNodeSetArray(node, param, nullptr);
  OxNodeSetArray(node, param, array);
}

unsigned TextureQueryThread(void* data) {
  auto* job = static_cast<TextureQueryJob*>(data);
  // This exit leaves the job untouched, so its failed flag keeps the value it had.
  if (!job || job->path.empty()) return 0;
  const char* path = job->path.c_str();
  bool ok = true;
  if (job->mode == 0) {
    // The chain stops at the first query that fails, and the fields after it keep their previous
    // values.
    ok = OxTextureGetResolution(path, &job->width, &job->height) && OxTextureGetNumChannels(path, &job->channels) &&
         OxTextureGetBitDepth(path, &job->bitDepth) && OxTextureGetFormat(path, &job->format);
    if (ok) {
      // The sizes come from the file: refuse a buffer whose size overflows or is absurd.
      const uint64_t count = uint64_t{job->width} * job->height * job->channels;
      // The limit is 2^30 floats: 16384 × 16384 with 4 channels reaches it exactly and is still
      // accepted. A zero dimension is refused.
      ok = count > 0 && count <= kMaxTextureFloats;
      if (ok) {
        // The buffer stays allocated when the load below fails, so check the failed flag before
        // using the pixels.
        job->pixels = std::make_unique<float[]>(count);
        ok = OxTextureLoad(OtString(path), true, 0, job->pixels.get(), count * sizeof(float));
      }
    }
  } else if (job->mode == 1) {
    ok = OxTextureGetNumChannels(path, &job->channels);
  }
  job->failed = ok ? 0 : 1;
  return static_cast<unsigned>(job->failed);
}

// The job owns its code text but not the node, which must outlive the thread.
unsigned OslCodeThreadProc(void* data) {
  const auto* job = static_cast<const OslCodeJob*>(data);
  if (job && job->node) OxNodeSetStr(job->node, OtString("code"), OtString(job->code));
  return 0;
}

void SanitizeNodeName(const char* source, char* destination, std::size_t destinationSize) {
  if (!destination || destinationSize == 0) return;
  char* out = destination;
  char* const last = destination + destinationSize - 1;  // room for the terminating zero
  // A null source writes just the terminating zero.
  for (const char* in = source; in && *in && out < last; ++in) {
    const char c = *in;
    // A dropped character uses no room in the destination: Mat #1.a becomes Mat_1_a.
    if (c == '#') continue;
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                      c == '|' || c == '-' || c == '_';
    *out++ = keep ? c : '_';
  }
  *out = '\0';
}

std::string SanitizeNodeName(const std::string& source) {
  // Each input byte yields at most one output byte, so this size cannot cut the name.
  std::string result(source.size() + 1, '\0');
  SanitizeNodeName(source.c_str(), result.data(), result.size());
  // Trims the zeros left over where '#' was dropped.
  result.resize(std::strlen(result.c_str()));
  return result;
}

std::string GetNodeShortName(const char* path) {
  if (!path || !*path) return {};
  const std::string text(path);
  const size_t bar = text.rfind('|');
  // The slash is searched only in front of the bar. A bar at position 0 is handled apart because
  // bar - 1 would wrap round and search the whole text.
  const size_t slash = bar == std::string::npos ? text.rfind('/') : (bar == 0 ? std::string::npos : text.rfind('/', bar - 1));
  if (slash == std::string::npos) return text;
  if (bar == std::string::npos) return text.substr(slash + 1);
  // For /scene/mat1|shader the slash is at 6 and the bar at 11, so 4 characters from position 7
  // give mat1.
  return text.substr(slash + 1, bar - slash - 1);
}

// The bar takes precedence over any slash: /scene/mat1|shader gives shader. A path ending in the
// separator gives an empty name.
std::string GetNodeLeafName(const char* path) {
  if (!path || !*path) return {};
  const std::string text(path);
  size_t cut = text.rfind('|');
  if (cut == std::string::npos) cut = text.rfind('/');
  return cut == std::string::npos ? text : text.substr(cut + 1);
}

std::string FormatSampleSettings(int aa, int aaMax, int diffuse, int specular, int transmission, int subsurface,
                                 int volume, bool gpu) {
  char text[64];
  // A range appears only when the maximum exceeds both aa and 1: 3 with 6 shows 3-6, while 3 with
  // 3 or 0 with 1 shows the single value.
  const bool ranges = aaMax > std::max(aa, 1);
  if (gpu && ranges)
    std::snprintf(text, sizeof(text), "[%d-%d AA]", aa, aaMax);
  else if (gpu)
    std::snprintf(text, sizeof(text), "[%d AA]", aa);
  else if (ranges)
    std::snprintf(text, sizeof(text), "[%d-%d/%d/%d/%d/%d/%d]", aa, aaMax, diffuse, specular, transmission, subsurface,
                  volume);
  else
    std::snprintf(text, sizeof(text), "[%d/%d/%d/%d/%d/%d]", aa, diffuse, specular, transmission, subsurface, volume);
  return text;
}
