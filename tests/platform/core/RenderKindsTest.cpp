// What the core's ray caster draws: every shape, instance, light and camera kind the plug-in
// exports, volumes, the background, the warning for what it cannot draw and the GPU refusal.
// Each case is judged by relations in the picture (present where perspective puts it,
// brighter where lit, darker in a shadow or behind a volume), not by exact values.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ox/ox.h"
#include "ox/render.h"
#include "ox_testing.h"
#include "support/TempFolderTree.h"

namespace render_kinds_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Width and height of each picture. The projections below count from its half, 32, and the camera
// cases name pixels outright, so another size means changing those too.
constexpr int kSize = 64;

// RGBA and Z of the last render over the whole image.
struct Image {
  // Guards both pictures and also the fixture's list of messages, since the render calls back from
  // several threads.
  std::mutex mutex;
  // The start value of -1 sets a pixel that was never delivered apart from an empty one, whose
  // alpha is 0. The buffers are not reset between renders: a later render writes over the earlier
  // one.
  std::vector<float> rgba = std::vector<float>(kSize * kSize * 4, -1.0f);
  std::vector<float> depth = std::vector<float>(kSize * kSize, -1.0f);
};
// The driver's callback gets no pointer of the test's own, so it finds the picture here. It is set
// in SetUp and cleared in TearDown, which allows one fixture at a time.
Image* g_image = nullptr;

// Copies a finished bucket into the whole picture. Buckets of several render threads can arrive at
// the same time, hence the lock round the complete copy.
void KeepBucket(OtNode*, OtOutputIterator* outputs, OtSampleIterator*, int x, int y, int w, int h, uint16_t) {
  const std::lock_guard lock(g_image->mutex);
  OtString name;
  int type = 0;
  const void* values = nullptr;
  while (OxOutputIteratorGetNext(outputs, &name, &type, &values)) {
    // The type alone decides where the values go: RGBA to the colours, anything else to the depth
    // as one float per pixel.
    const bool colour = type == OX_TYPE_RGBA;
    const int c = colour ? 4 : 1;
    std::vector<float>& out = colour ? g_image->rgba : g_image->depth;
    // The rows are copied one by one because a bucket's rows are w pixels long and the picture's
    // kSize. The first value of a colour bucket at (16, 32) lands at (32 * 64 + 16) * 4 = 8256.
    for (int row = 0; row < h; ++row)
      std::memcpy(&out[(static_cast<size_t>(y + row) * kSize + x) * c],
                  static_cast<const float*>(values) + static_cast<size_t>(row) * w * c, sizeof(float) * w * c);
  }
}

// Built once by a lambda called on the spot. The table has static lifetime because the fixture's
// methods_ keeps a pointer to it.
const OxCommonMethods kCommon = [] {
  OxCommonMethods m;
  m.Initialize = [](OtNode* node) { OxDriverInitialize(node, true); };
  return m;
}();
const OxDriverMethods kDriver = [] {
  OxDriverMethods m;
  // Only these two types may be let in: KeepBucket reads whatever is not RGBA as single floats and
  // would misread a wider type.
  m.SupportsPixelType = [](const OtNode*, uint8_t type) { return type == OX_TYPE_RGBA || type == OX_TYPE_FLOAT; };
  m.ProcessBucket = KeepBucket;
  return m;
}();

// The offset goes into the fourth row, data[3], as matrices here multiply a point from its right.
OtMatrix Translation(float x, float y, float z) {
  OtMatrix m;
  for (int i = 0; i < 4; ++i) m.data[i][i] = 1.0f;
  m.data[3][0] = x;
  m.data[3][1] = y;
  m.data[3][2] = z;
  return m;
}

// With several motion keys the values hold the first key's elements, then the second's: 8 vectors
// and 2 keys make 4 elements per key. The number of values must be a multiple of keys.
OtArray* Vectors(const std::vector<OtVector>& values, uint8_t keys = 1) {
  OtArray* a = OxArrayAllocate(static_cast<uint32_t>(values.size() / keys), keys, OX_TYPE_VECTOR);
  for (size_t i = 0; i < values.size(); ++i) OxArraySetVec(a, static_cast<uint32_t>(i), values[i]);
  return a;
}

OtArray* UInts(const std::vector<uint32_t>& values) {
  OtArray* a = OxArrayAllocate(static_cast<uint32_t>(values.size()), 1, OX_TYPE_UINT);
  for (size_t i = 0; i < values.size(); ++i) OxArraySetUInt(a, static_cast<uint32_t>(i), values[i]);
  return a;
}

OtArray* Floats(const std::vector<float>& values) {
  OtArray* a = OxArrayAllocate(static_cast<uint32_t>(values.size()), 1, OX_TYPE_FLOAT);
  for (size_t i = 0; i < values.size(); ++i) OxArraySetFlt(a, static_cast<uint32_t>(i), values[i]);
  return a;
}

// A square polygon of side `size` round (x, y) at depth z, facing +Z.
OtNode* Square(OtUniverse* u, const char* name, float x, float y, float z, float size) {
  OtNode* mesh = OxNode(u, "polymesh", name);
  const float h = size * 0.5f;
  // The corners run counter-clockwise seen from +Z, which makes the normal point at the camera.
  // The displacement tests need that direction.
  OxNodeSetArray(mesh, "vlist", Vectors({{x - h, y - h, z}, {x + h, y - h, z}, {x + h, y + h, z}, {x - h, y + h, z}}));
  OxNodeSetArray(mesh, "vidxs", UInts({0, 1, 2, 3}));
  OxNodeSetArray(mesh, "nsides", UInts({4}));
  return mesh;
}

// The camera sits at z = 3 looking down -Z with the default 54.43 degree field of view.
int ColumnOf(float x, float z) { return static_cast<int>(std::lround(32.0f + 32.0f * x / ((3.0f - z) * 0.51421f))); }
// Rows grow downwards, hence the minus. 0.51421 is the tangent of half the field of view. The wall
// point (0.5, 1, -1) is 4 away from the camera, so it falls on column 32 + 16 / 2.057, rounded to
// 40, and row 32 - 32 / 2.057, rounded to 16.
int RowOf(float y, float z) { return static_cast<int>(std::lround(32.0f - 32.0f * y / ((3.0f - z) * 0.51421f))); }

// Sets up a small scene with a camera, a filter and a driver that keeps the pixels in memory. A
// test adds its nodes, calls Render and then reads pixels and messages; it can change nodes and
// call Render again.
class RenderKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OxBegin();
    // The entry must be installed before the node "keep" of its type is made. It gets a pointer to
    // methods_, a member, which lives until after OxEnd in TearDown.
    ASSERT_TRUE(OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, "test_kinds_driver", nullptr, &methods_, "7.3.4.1"));
    g_image = &image_;
    universe_ = OxUniverse();
    options_ = OxUniverseGetOptions(universe_);
    OxNode(universe_, "test_kinds_driver", "keep");
    OxNode(universe_, "gaussian_filter", "filter");
    camera_ = OxNode(universe_, "persp_camera", "cam");
    // ColumnOf and RowOf count on this place of the camera.
    OxNodeSetMatrix(camera_, "matrix", Translation(0, 0, 3));
    OxNodeSetPtr(options_, "camera", camera_);
    OxNodeSetInt(options_, "xres", kSize);
    OxNodeSetInt(options_, "yres", kSize);
    // 64 by 64 pixels in buckets of 16 are 16 buckets for the 4 threads, so the buckets really
    // arrive from different threads.
    OxNodeSetInt(options_, "bucket_size", 16);
    // With one sample per pixel a pixel is either hit or not, which lets tests compare alpha with
    // exactly 0 or 1. The motion blur tests raise the number.
    OxNodeSetInt(options_, "AA_samples", 1);
    OxNodeSetInt(options_, "threads", 4);
    OtArray* outputs = OxArrayAllocate(2, 1, OX_TYPE_STRING);
    // Each line names the output, its type, its filter and its driver; the last two are the nodes
    // made above.
    OxArraySetStr(outputs, 0, "RGBA RGBA filter keep");
    OxArraySetStr(outputs, 1, "Z FLOAT filter keep");
    OxNodeSetArray(options_, "outputs", outputs);
    listener_ = OxMsgRegisterCallback(&KeepMessage, OX_LOG_WARNINGS | OX_LOG_ERRORS, this);
  }

  // The listener goes first because it holds a pointer to this object. The session is destroyed
  // before the universe it renders, and the picture's pointer is cleared when nothing can call the
  // driver any more.
  void TearDown() override {
    OxMsgDeregisterCallback(listener_);
    // A test that never rendered has no session.
    if (session_) OxRenderSessionDestroy(session_);
    OxUniverseDestroy(universe_);
    OxEnd();
    g_image = nullptr;
  }

  static void KeepMessage(int, int, const char* text, OtParamValueMap*, void* self) {
    auto* test = static_cast<RenderKindsTest*>(self);
    // Warnings can come from the render threads, so the list shares the picture's lock.
    const std::lock_guard lock(test->image_.mutex);
    test->messages_.emplace_back(text);
  }

  // Renders the scene as it now stands and waits for the end. The first call makes the session and
  // later calls use it again, so changes to nodes between calls must be picked up by a session
  // that has already rendered.
  int Render() {
    session_ = session_ ? session_ : OxRenderSession(universe_);
    const int result = OxRenderBegin(session_, OX_RENDER_MODE_CAMERA, nullptr, nullptr);
    if (result != OX_SUCCESS) return result;
    // The limit turns a render that never ends into a failed test instead of a hanging one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (OxRenderGetStatus(session_) == OX_RENDER_STATUS_RENDERING && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // A render that failed and one still running at the deadline both count as an error.
    return OxRenderGetStatus(session_) == OX_RENDER_STATUS_FINISHED ? OX_SUCCESS : OX_ERROR;
  }

  // Points into the live picture: the next Render changes the values behind it. Tests that compare
  // two renders copy the values first. Neither x nor y is checked against the picture's size.
  const float* Rgba(int x, int y) const { return &image_.rgba[(static_cast<size_t>(y) * kSize + x) * 4]; }
  float Alpha(int x, int y) const { return Rgba(x, y)[3]; }
  float Red(int x, int y) const { return Rgba(x, y)[0]; }
  // The depth is the distance along the camera's ray, not along its axis, so away from the centre
  // it is more than 3 - z.
  float Depth(int x, int y) const { return image_.depth[static_cast<size_t>(y) * kSize + x]; }

  // Counts over all messages since the test began, not just those of the last render. A message
  // given once per render is therefore found twice after two renders.
  int Count(const std::string& part) const {
    int n = 0;
    for (const std::string& m : messages_) n += m.find(part) != std::string::npos;
    return n;
  }

  OtNodeMethods methods_{&kCommon, &kDriver};
  Image image_;
  std::vector<std::string> messages_;
  unsigned listener_ = 0;
  OtUniverse* universe_ = nullptr;
  OtNode* options_ = nullptr;
  OtNode* camera_ = nullptr;
  OtRenderSession* session_ = nullptr;
};

// ---- Shapes and instances: present where perspective puts them, nothing elsewhere ----

struct ShapeCase {
  // Also becomes the test's name, with an underscore for each character that is no letter or
  // digit, so names must still differ after that.
  const char* name;
  // Adds the shape to the universe given. The sky that lights it is already there.
  std::function<void(OtUniverse*)> build;
  float x, y, z;  // a world point the shape covers
};

// Runs one picture per shape kind on the common scene.
class ShapeKindsTest : public RenderKindsTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeKindsTest, AppearsWherePerspectivePutsIt) {
  // A sky lights from all round, so the visible side has some light whichever way it faces.
  OtNode* sky = OxNode(universe_, "skydome_light", "sky");
  OxNodeSetFlt(sky, "intensity", 1.0f);
  GetParam().build(universe_);
  ASSERT_EQ(Render(), OX_SUCCESS);
  const ShapeCase& c = GetParam();
  const int col = ColumnOf(c.x, c.z), row = RowOf(c.y, c.z);
  // A point outside the picture would make the reads below leave the buffer, so a badly chosen
  // case stops here.
  ASSERT_TRUE(col >= 0 && col < kSize && row >= 0 && row < kSize) << col << "," << row;
  EXPECT_EQ(Alpha(col, row), 1.0f) << "at " << col << "," << row;
  EXPECT_GT(Red(col, row), 0.0f);
  // The tolerance covers the difference between distance along the axis and along the ray. The
  // sphere's point is 2.7 away on the axis but about 2.86 on its ray.
  EXPECT_NEAR(Depth(col, row), 3.0f - c.z, 0.35f) << "depth at " << col << "," << row;
  // The opposite corner of the image stays empty: every case keeps to one side.
  const int far_col = col < kSize / 2 ? kSize - 2 : 1, far_row = row < kSize / 2 ? kSize - 2 : 1;
  // The sphere shows at column 14, row 20, so its empty corner is (62, 62). A shape drawn over the
  // whole picture or in the wrong half fails here.
  EXPECT_EQ(Alpha(far_col, far_row), 0.0f) << "at " << far_col << "," << far_row;
}

// With visibility 0 the sphere is not drawn for itself. Whatever shows it has to be the instance
// or list that refers to it.
OtNode* HiddenSphere(OtUniverse* u, const char* name, float radius) {
  OtNode* sphere = OxNode(u, "sphere", name);
  OxNodeSetFlt(sphere, "radius", radius);
  OxNodeSetByte(sphere, "visibility", 0);
  return sphere;
}

// Makes a single curve through the given points, with one radius for its whole length. The basis
// serves as the node's name too.
OtNode* Curves(OtUniverse* u, const char* basis, const std::vector<OtVector>& points, const char* mode) {
  OtNode* curves = OxNode(u, "curves", basis);
  OxNodeSetArray(curves, "points", Vectors(points));
  OxNodeSetArray(curves, "num_points", UInts({static_cast<uint32_t>(points.size())}));
  OxNodeSetArray(curves, "radius", Floats({0.08f}));
  OxNodeSetStr(curves, "basis", basis);
  OxNodeSetStr(curves, "mode", mode);
  return curves;
}

// All four points lie on one straight line, so every basis keeps to that line and only its extent
// differs. A b-spline or catmull-rom segment runs from -0.8 to -0.4 between evenly spaced points,
// which is why those cases look at its middle, -0.6.
const std::vector<OtVector> kCurvePoints = {{-1.2f, -0.6f, 0}, {-0.8f, -0.6f, 0}, {-0.4f, -0.6f, 0}, {0.0f, -0.6f, 0}};

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShapeKindsTest,
    ::testing::Values(
        ShapeCase{"sphere", [](OtUniverse* u) {
                    OtNode* s = OxNode(u, "sphere", "s");
                    OxNodeSetFlt(s, "radius", 0.3f);
                    // The point looked at is the front of the sphere: its centre's z plus the
                    // radius 0.3.
                    OxNodeSetMatrix(s, "matrix", Translation(-0.8f, 0.5f, 0));
                  }, -0.8f, 0.5f, 0.3f},
        ShapeCase{"polymesh", [](OtUniverse* u) { Square(u, "q", -0.7f, -0.6f, 0.5f, 0.4f); }, -0.7f, -0.6f, 0.5f},
        ShapeCase{"box", [](OtUniverse* u) {
                    OtNode* b = OxNode(u, "box", "b");
                    // No corners are set; the expected z of 0.5 is the front face of the default
                    // box of side 1.
                    OxNodeSetMatrix(b, "matrix", Translation(0.8f, 0.6f, 0));
                  }, 0.8f, 0.6f, 0.5f},
        ShapeCase{"disk", [](OtUniverse* u) {
                    OtNode* d = OxNode(u, "disk", "d");
                    OxNodeSetVec(d, "center", 0.7f, -0.7f, 0);
                    OxNodeSetFlt(d, "radius", 0.3f);
                  }, 0.7f, -0.7f, 0},
        ShapeCase{"cylinder", [](OtUniverse* u) {
                    OtNode* c = OxNode(u, "cylinder", "c");
                    OxNodeSetVec(c, "bottom", -0.8f, 0.2f, 0);
                    OxNodeSetVec(c, "top", -0.8f, 0.9f, 0);
                    // The axis stands at z = 0, so the side towards the camera is at z = 0.2, the
                    // radius.
                    OxNodeSetFlt(c, "radius", 0.2f);
                  }, -0.8f, 0.5f, 0.2f},
        ShapeCase{"cone", [](OtUniverse* u) {
                    OtNode* c = OxNode(u, "cone", "c");
                    OxNodeSetVec(c, "bottom", 0.8f, -0.9f, 0);
                    OxNodeSetVec(c, "top", 0.8f, -0.2f, 0);
                    // At a tenth above the base of a cone 0.7 high the radius has shrunk to 0.3 *
                    // 6 / 7, about 0.26. The expected 0.28 is near enough for the tolerance of the
                    // depth.
                    OxNodeSetFlt(c, "bottom_radius", 0.3f);
                  }, 0.8f, -0.8f, 0.28f},
        ShapeCase{"points", [](OtUniverse* u) {
                    OtNode* p = OxNode(u, "points", "p");
                    // Two points, and the second is looked at, so a renderer that draws only the
                    // first fails.
                    OxNodeSetArray(p, "points", Vectors({{-0.9f, 0.7f, 0}, {-0.5f, 0.7f, 0}}));
                    OxNodeSetArray(p, "radius", Floats({0.15f, 0.15f}));
                  }, -0.5f, 0.7f, 0.15f},
        ShapeCase{"plane", [](OtUniverse* u) {
                    // A floor half a unit down: below the horizon only.
                    OtNode* p = OxNode(u, "plane", "p");
                    OxNodeSetVec(p, "point", 0, -0.5f, 0);
                    OxNodeSetVec(p, "normal", 0, 1, 0);
                  }, 0.5f, -0.5f, -1.0f},
        ShapeCase{"curves linear", [](OtUniverse* u) { Curves(u, "linear", kCurvePoints, "thick"); }, -0.8f, -0.6f, 0.0f},
        ShapeCase{"curves bezier", [](OtUniverse* u) { Curves(u, "bezier", kCurvePoints, "ribbon"); }, -0.6f, -0.6f, 0.0f},
        ShapeCase{"curves b-spline", [](OtUniverse* u) { Curves(u, "b-spline", kCurvePoints, "thick"); }, -0.6f, -0.6f, 0.0f},
        ShapeCase{"curves catmull-rom", [](OtUniverse* u) { Curves(u, "catmull-rom", kCurvePoints, "ribbon"); }, -0.6f, -0.6f, 0.0f},
        ShapeCase{"ginstance of a hidden sphere", [](OtUniverse* u) {
                    OtNode* g = OxNode(u, "ginstance", "g");
                    // The sphere is hidden but its instance is not: the instance goes by its own
                    // visibility.
                    OxNodeSetPtr(g, "node", HiddenSphere(u, "proto", 0.3f));
                    OxNodeSetMatrix(g, "matrix", Translation(0.8f, 0.6f, 0));
                  }, 0.8f, 0.6f, 0.3f},
        ShapeCase{"nested ginstances combine their matrices", [](OtUniverse* u) {
                    OtNode* mesh = Square(u, "m", 0.0f, 0.0f, 0.0f, 0.4f);
                    OxNodeSetByte(mesh, "visibility", 0);
                    OxNodeSetMatrix(mesh, "matrix", Translation(5, 5, 5));  // not inherited below
                    OtNode* inner = OxNode(u, "ginstance", "inner");
                    OxNodeSetPtr(inner, "node", mesh);
                    // Drops the mesh's offset of (5, 5, 5); with it the square would be far
                    // outside the picture.
                    OxNodeSetBool(inner, "inherit_xform", false);
                    OxNodeSetMatrix(inner, "matrix", Translation(-0.4f, 0, 0));
                    // The inner instance must not show by itself, or a second square would stand
                    // at (-0.4, 0, 0).
                    OxNodeSetByte(inner, "visibility", 0);
                    OtNode* outer = OxNode(u, "ginstance", "outer");
                    OxNodeSetPtr(outer, "node", inner);
                    // Here the inner matrix does count: -0.4 from the inner and -0.4 from the
                    // outer give the expected x of -0.8, while y = -0.6 comes from the outer one
                    // alone.
                    OxNodeSetMatrix(outer, "matrix", Translation(-0.4f, -0.6f, 0));
                  }, -0.8f, -0.6f, 0.0f},
        ShapeCase{"instancer entries", [](OtUniverse* u) {
                    OtNode* proto = HiddenSphere(u, "proto", 0.2f);
                    OxNodeSetMatrix(proto, "matrix", Translation(0, 0, -50));  // the entries place it whole
                    OtNode* instancer = OxNode(u, "instancer", "inst");
                    OtArray* nodes = OxArrayAllocate(1, 1, OX_TYPE_NODE);
                    // One node for two matrices: both entries place the same sphere.
                    OxArraySetPtr(nodes, 0, proto);
                    OxNodeSetArray(instancer, "nodes", nodes);
                    OtArray* matrices = OxArrayAllocate(2, 1, OX_TYPE_MATRIX);
                    OxArraySetMtx(matrices, 0, Translation(0.5f, 0.7f, 0));
                    // The second entry is the one looked at, so drawing only the first is not
                    // enough.
                    OxArraySetMtx(matrices, 1, Translation(0.9f, 0.7f, 0));
                    OxNodeSetArray(instancer, "instance_matrix", matrices);
                  }, 0.9f, 0.7f, 0.2f},
        ShapeCase{"instancer entry inheriting its node's matrix", [](OtUniverse* u) {
                    OtNode* proto = HiddenSphere(u, "proto", 0.2f);
                    // Added to the entry's 0.5 this gives the expected x of 0.9. If the node's
                    // matrix were not inherited, the sphere would be centred at 0.5 and miss the
                    // point.
                    OxNodeSetMatrix(proto, "matrix", Translation(0.4f, 0, 0));
                    OtNode* instancer = OxNode(u, "instancer", "inst");
                    OtArray* nodes = OxArrayAllocate(1, 1, OX_TYPE_NODE);
                    OxArraySetPtr(nodes, 0, proto);
                    OxNodeSetArray(instancer, "nodes", nodes);
                    OtArray* matrices = OxArrayAllocate(1, 1, OX_TYPE_MATRIX);
                    OxArraySetMtx(matrices, 0, Translation(0.5f, -0.7f, 0));
                    OxNodeSetArray(instancer, "instance_matrix", matrices);
                    OtArray* inherit = OxArrayAllocate(1, 1, OX_TYPE_BOOLEAN);
                    OxArraySetBool(inherit, 0, true);
                    OxNodeSetArray(instancer, "instance_inherit_xform", inherit);
                  }, 0.9f, -0.7f, 0.2f},
        ShapeCase{"list aggregate", [](OtUniverse* u) {
                    OtNode* part = HiddenSphere(u, "part", 0.25f);
                    // The list sets no matrix, so the hidden part appears where its own matrix
                    // puts it.
                    OxNodeSetMatrix(part, "matrix", Translation(-0.7f, 0.6f, 0));
                    OtNode* list = OxNode(u, "list_aggregate", "list");
                    OtArray* shapes = OxArrayAllocate(1, 1, OX_TYPE_NODE);
                    OxArraySetPtr(shapes, 0, part);
                    OxNodeSetArray(list, "shapes", shapes);
                  }, -0.7f, 0.6f, 0.25f},
        ShapeCase{"motion keys at the shutter's middle", [](OtUniverse* u) {
                    // A closed shutter at the middle of the keys' span: their blend there.
                    OtNode* camera = OxNodeLookUpByName(u, "cam");
                    OxNodeSetFlt(camera, "shutter_start", 0.5f);
                    OxNodeSetFlt(camera, "shutter_end", 0.5f);
                    OtNode* s = OxNode(u, "sphere", "moving");
                    OxNodeSetFlt(s, "radius", 0.25f);
                    OxNodeSetFlt(s, "motion_start", 0.0f);
                    OxNodeSetFlt(s, "motion_end", 1.0f);
                    OtArray* keys = OxArrayAllocate(1, 2, OX_TYPE_MATRIX);
                    // The keys stand at the times 0 and 1. At the shutter's 0.5 the x is halfway
                    // between -1.6 and 0, which is -0.8.
                    OxArraySetMtx(keys, 0, Translation(-1.6f, 0.6f, 0));
                    OxArraySetMtx(keys, 1, Translation(0.0f, 0.6f, 0));
                    OxNodeSetArray(s, "matrix", keys);
                  }, -0.8f, 0.6f, 0.25f}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) {
      std::string name = info.param.name;
      // Test names may hold only letters, digits and underscores. The cast matters because isalnum
      // is undefined for negative char values.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// ---- Lights: a wall behind a small ball; the ball's shadow is dark, the wall beside it lit ----

struct LightCase {
  // Used as the test's name without change, so it may hold only letters, digits and underscores.
  const char* name;
  std::function<void(OtUniverse*)> build;  // a light near (-1.5, 0, 2) shining at the wall
};

class LightKindsTest : public RenderKindsTest, public ::testing::WithParamInterface<LightCase> {};

TEST_P(LightKindsTest, LightsTheWallAndTheBallCastsAShadow) {
  // The wall fills the picture: at distance 4 the camera sees about 2.06 to each side and the wall
  // reaches 4.
  Square(universe_, "wall", 0, 0, -1, 8);
  OtNode* ball = OxNode(universe_, "sphere", "ball");
  OxNodeSetFlt(ball, "radius", 0.25f);
  // The ball lies on the line from the light to the shadow point: from (-1.5, 0, 2) a step of (1,
  // 0, -1.5) reaches the ball's centre and a second one (0.5, 0, -1) on the wall.
  OxNodeSetMatrix(ball, "matrix", Translation(-0.5f, 0, 0.5f));
  GetParam().build(universe_);
  ASSERT_EQ(Render(), OX_SUCCESS);
  // The ball's shadow falls round (0.5, 0, -1); (0.5, 1, -1) is in the open. A spot light
  // aims at the open point and leaves the shadow point outside its cone.
  const float lit = Red(ColumnOf(0.5f, -1), RowOf(1.0f, -1));
  const float shadowed = Red(ColumnOf(0.5f, -1), RowOf(0.0f, -1));
  EXPECT_GT(lit, 0.01f);
  // Some light is allowed in the shadow because several of these lights have a size, and their
  // shadows have soft edges.
  EXPECT_LT(shadowed, 0.3f * lit);
  // Makes sure that the dark pixel is the wall in shadow and not a ray that hit nothing.
  EXPECT_EQ(Alpha(ColumnOf(0.5f, -1), RowOf(0.0f, -1)), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LightKindsTest,
    ::testing::Values(
        LightCase{"point", [](OtUniverse* u) {
                    OtNode* l = OxNode(u, "point_light", "l");
                    OxNodeSetMatrix(l, "matrix", Translation(-1.5f, 0, 2));
                    OxNodeSetFlt(l, "intensity", 20.0f);
                  }},
        LightCase{"photometric", [](OtUniverse* u) {
                    OtNode* l = OxNode(u, "photometric_light", "l");
                    OxNodeSetMatrix(l, "matrix", Translation(-1.5f, 0, 2));
                    OxNodeSetFlt(l, "intensity", 20.0f);
                  }},
        LightCase{"distant", [](OtUniverse* u) {
                    OtNode* l = OxNode(u, "distant_light", "l");
                    // The same direction as from the other lights to the shadow point, (2, 0, -3),
                    // so the shadow falls in the same place though the light has no position.
                    OxNodeSetVec(l, "direction", 2, 0, -3);
                  }},
        LightCase{"spot", [](OtUniverse* u) {
                    OtNode* l = OxNode(u, "spot_light", "l");
                    OxNodeSetVec(l, "position", -1.5f, 0, 2);
                    OxNodeSetVec(l, "look_at", 0.5f, 1, -1);
                    // The directions from the light to the open point and to the shadow point are
                    // about 15.5 degrees apart. The cone reaches 10 degrees from its axis, so the
                    // second one stays outside.
                    OxNodeSetFlt(l, "cone_angle", 20.0f);
                    OxNodeSetFlt(l, "penumbra_angle", 2.0f);
                    OxNodeSetFlt(l, "intensity", 20.0f);
                  }},
        LightCase{"quad", [](OtUniverse* u) {
                    OtNode* l = OxNode(u, "quad_light", "l");
                    // The vertices are given round the light's own origin and the matrix moves
                    // them. They run clockwise seen from +Z, the reverse of Square, so the light
                    // faces the wall.
                    OxNodeSetArray(l, "vertices", Vectors({{-0.1f, -0.1f, 0}, {-0.1f, 0.1f, 0}, {0.1f, 0.1f, 0}, {0.1f, -0.1f, 0}}));
                    OxNodeSetMatrix(l, "matrix", Translation(-1.5f, 0, 2));
                    OxNodeSetFlt(l, "intensity", 20.0f);
                  }},
        LightCase{"disk", [](OtUniverse* u) {
                    OtNode* l = OxNode(u, "disk_light", "l");
                    OxNodeSetVec(l, "position", -1.5f, 0, 2);
                    OxNodeSetFlt(l, "radius", 0.1f);
                    OxNodeSetFlt(l, "intensity", 20.0f);
                  }},
        LightCase{"cylinder", [](OtUniverse* u) {
                    OtNode* l = OxNode(u, "cylinder_light", "l");
                    OxNodeSetVec(l, "bottom", -1.5f, -0.1f, 2);
                    OxNodeSetVec(l, "top", -1.5f, 0.1f, 2);
                    OxNodeSetFlt(l, "radius", 0.05f);
                    OxNodeSetFlt(l, "intensity", 20.0f);
                  }},
        LightCase{"mesh", [](OtUniverse* u) {
                    OtNode* mesh = Square(u, "emitter", -1.5f, 0, 2, 0.2f);
                    // The mesh only gives the light its form. Drawn itself, it would be a surface
                    // in the light's own place.
                    OxNodeSetByte(mesh, "visibility", 0);
                    OtNode* l = OxNode(u, "mesh_light", "l");
                    OxNodeSetPtr(l, "mesh", mesh);
                    OxNodeSetFlt(l, "intensity", 20.0f);
                  }}),
    [](const ::testing::TestParamInfo<LightCase>& info) { return std::string(info.param.name); });

// Changes one lamp between renders and compares each picture with the first. The order matters,
// since each step starts from the settings the step before left.
TEST_F(RenderKindsTest, LightQuantitiesEmissionAndLightsTheCameraSees) {
  Square(universe_, "wall", 0, 0, -1, 8);
  OtNode* lamp = OxNode(universe_, "quad_light", "lamp");
  // One unit by one unit: with an area of exactly 1 it makes no difference whether the intensity
  // is divided by the area, which the test of "normalize" uses.
  OxNodeSetArray(lamp, "vertices", Vectors({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}}));
  OxNodeSetMatrix(lamp, "matrix", Translation(-0.9f, 0.9f, 1));
  OxNodeSetFlt(lamp, "intensity", 2.0f);
  ASSERT_EQ(Render(), OX_SUCCESS);
  // A wall point that lies under neither the lamp nor, later, the panel.
  const int wx = ColumnOf(0.5f, -1), wy = RowOf(-0.5f, -1);
  const float normalised = Red(wx, wy);
  ASSERT_GT(normalised, 0.0f);
  EXPECT_EQ(Alpha(ColumnOf(-0.9f, 1), RowOf(0.9f, 1)), 1.0f) << "the wall, not the lamp: camera 0 hides it";

  // Exposure doubles; an unnormalised light of area 1 gives as much as the normalised one.
  OxNodeSetFlt(lamp, "exposure", 1.0f);
  // One step of exposure is a factor of two to the power of 1.
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_NEAR(Red(wx, wy), 2.0f * normalised, 1e-3f * normalised);
  // Back to 0, so that the next picture differs from the first by "normalize" alone.
  OxNodeSetFlt(lamp, "exposure", 0.0f);
  OxNodeSetBool(lamp, "normalize", false);
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_NEAR(Red(wx, wy), normalised, 1e-3f * normalised);

  // Seen by the camera the lamp shows its radiance; an emitting surface adds its emission.
  OxNodeSetFlt(lamp, "camera", 1.0f);
  OtNode* glow = OxNode(universe_, "standard_surface", "glow");
  OxNodeSetFlt(glow, "emission", 1.0f);
  OxNodeSetRGB(glow, "emission_color", 0.0f, 0.5f, 0.0f);
  // With a black base the panel reflects nothing from its base, and what the camera sees there is
  // the emission: 0.5 in green and none in red.
  OxNodeSetRGB(glow, "base_color", 0.0f, 0.0f, 0.0f);
  OxNodeSetPtr(Square(universe_, "panel", 0.9f, -0.9f, 1, 0.4f), "shader", glow);
  ASSERT_EQ(Render(), OX_SUCCESS);
  const float* lampPixel = Rgba(ColumnOf(-0.9f, 1), RowOf(0.9f, 1));
  // The radiance is the plain intensity of 2, since normalize is off and exposure is 0 by now.
  EXPECT_NEAR(lampPixel[0], 2.0f, 1e-3f);
  // The lamp's centre is about 2.37 away along the ray, while the wall is nowhere nearer than 4.
  EXPECT_LT(Depth(ColumnOf(-0.9f, 1), RowOf(0.9f, 1)), 3.0f) << "the lamp, in front of the wall";
  const float* panel = Rgba(ColumnOf(0.9f, 1), RowOf(-0.9f, 1));
  EXPECT_NEAR(panel[1], 0.5f, 1e-3f);
  EXPECT_NEAR(panel[0], 0.0f, 1e-6f);
}

// ---- Cameras: where each projection puts a ball ----

struct CameraCase {
  const char* name;
  std::function<void(OtUniverse*, OtNode* options)> build;  // sets options "camera"
  float x, y, z;                                             // the ball
  int column, row;                                           // where it must show
};

class CameraKindsTest : public RenderKindsTest, public ::testing::WithParamInterface<CameraCase> {};

// A ball at a known place must show at the pixel that the projection's formula gives, and the
// pixel mirrored through the centre must stay empty, which catches a flipped axis.
TEST_P(CameraKindsTest, ShowsTheBallWhereItsProjectionPutsIt) {
  OxNode(universe_, "skydome_light", "sky");
  OtNode* ball = OxNode(universe_, "sphere", "ball");
  OxNodeSetFlt(ball, "radius", 0.3f);
  OxNodeSetMatrix(ball, "matrix", Translation(GetParam().x, GetParam().y, GetParam().z));
  GetParam().build(universe_, options_);
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_EQ(Alpha(GetParam().column, GetParam().row), 1.0f);
  // For the pixel (51, 32) the mirrored one is (12, 31).
  EXPECT_EQ(Alpha(kSize - 1 - GetParam().column, kSize - 1 - GetParam().row), 0.0f) << "the mirrored place is empty";
}

// Makes a second camera and lets the options point to it, so the fixture's own is no longer used.
// It has no matrix, which leaves it at the origin looking down -Z.
OtNode* CameraAtOrigin(OtUniverse* u, OtNode* options, const char* entry) {
  OtNode* camera = OxNode(u, entry, "lens");
  OxNodeSetPtr(options, "camera", camera);
  return camera;
}

// The expected pixels follow from the angle or distance as a share of the half picture. For the
// spherical camera, longitude 135 of 180 degrees gives 32 + 32 * 0.75 = 56.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CameraKindsTest,
    ::testing::Values(
        CameraCase{"perspective lens shift", [](OtUniverse*, OtNode* options) {
                     auto* camera = static_cast<OtNode*>(OxNodeGetPtr(options, "camera"));
                     // A shift of half the half-width moves the ball from the centre 16 pixels to
                     // the left, to column 16.
                     OxNodeSetVec2(camera, "lens_shift", 0.5f, 0.0f);
                   }, 0, 0, 0, 16, 32},
        CameraCase{"perspective screen window", [](OtUniverse*, OtNode* options) {
                     auto* camera = static_cast<OtNode*>(OxNodeGetPtr(options, "camera"));
                     OxNodeSetVec2(camera, "screen_window_min", 0.0f, 0.0f);  // the upper right quarter
                     // The ball lies at 1.157 / 1.543 = 0.75 of the half-width. The window now
                     // shows only 0 to 1, so it appears at three quarters of the picture: column
                     // 48 and, counted from the top, row 16.
                     OxNodeSetVec2(camera, "screen_window_max", 1.0f, 1.0f);
                   }, 1.157f, 1.157f, 0, 48, 16},
        CameraCase{"orthographic", [](OtUniverse* u, OtNode* options) {
                     // Distance does not count here: x = 0.6 gives 32 + 0.6 * 32, about 51,
                     // although the ball is 8 away from the camera.
                     OxNodeSetMatrix(CameraAtOrigin(u, options, "ortho_camera"), "matrix", Translation(0, 0, 3));
                   }, 0.6f, 0.0f, -5, 51, 32},
        CameraCase{"fisheye", [](OtUniverse* u, OtNode* options) { CameraAtOrigin(u, options, "fisheye_camera"); },
                   // 60 degrees to the right: two thirds of the way from the centre to the rim
                   1.7320508f, 0, -1, 53, 32},
        CameraCase{"cylindrical", [](OtUniverse* u, OtNode* options) {
                     OtNode* camera = CameraAtOrigin(u, options, "cyl_camera");
                     // The half picture covers 90 degrees and the ball is 60 degrees to the left:
                     // 32 - 32 * 60 / 90 gives column 11.
                     OxNodeSetFlt(camera, "horizontal_fov", 180.0f);
                   }, -1.7320508f, 0, -1, 11, 32},
        CameraCase{"spherical sees behind", [](OtUniverse* u, OtNode* options) { CameraAtOrigin(u, options, "spherical_camera"); },
                   // behind on the right: longitude 135 degrees
                   1.4142f, 0, 1.4142f, 56, 32}),
    [](const ::testing::TestParamInfo<CameraCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// ---- Volumes, background, warnings, devices ----

TEST_F(RenderKindsTest, VolumeDimsWhatLiesBehindItByItsDensity) {
  // The process number in the name keeps test processes that run side by side from sharing the
  // file.
  const std::string file = (std::filesystem::temp_directory_path() / ("kinds_fog_" + std::to_string(getpid()) + ".vdb")).string();
  // Unit cube of density 1 round the origin.
  ASSERT_TRUE(OxTestingWriteVolumeFile(file, {{"density", false, {-5, -5, -5}, {4, 4, 4}, 0.1}}));
  Square(universe_, "wall", 0, 0, -1, 8);
  OxNode(universe_, "skydome_light", "sky");
  OtNode* fog = OxNode(universe_, "volume", "fog");
  OxNodeSetStr(fog, "filename", file.c_str());
  OtNode* thick = OxNode(universe_, "standard_volume", "thick");
  OxNodeSetFlt(thick, "density", 2.0f);
  OxNodeSetFlt(thick, "scatter", 0.0f);  // it only absorbs: the sky lights it in no colour of its own
  OxNodeSetPtr(fog, "shader", thick);
  ASSERT_EQ(Render(), OX_SUCCESS);
  // Removed only after the render, which needs the file.
  std::filesystem::remove(file);
  // The centre ray passes through the cube; the one at column 2 passes beside it and meets the
  // open wall. Dividing the two takes out how bright the wall is.
  const float behind = Red(32, 32), beside = Red(2, 32);
  ASSERT_GT(beside, 0.0f);
  EXPECT_NEAR(behind / beside, std::exp(-2.0f), 0.05f) << "one unit of density 2";
  EXPECT_EQ(Alpha(32, 32), 1.0f);
  EXPECT_EQ(Count("fog"), 0);
}

// A file whose "density" grid holds no voxels draws its next float grid, as volume data in
// memory does; the empty grid once failed the file's read ("cannot be read").
TEST_F(RenderKindsTest, VolumeFileWithAnEmptyDensityGridDrawsItsNextFloatGrid) {
  const std::string file = (std::filesystem::temp_directory_path() / ("kinds_empty_" + std::to_string(getpid()) + ".vdb")).string();
  // The box of "density" has a maximum below its minimum and so holds no voxel. The voxels of
  // "smoke" run from -5 to 4, ten of 0.1 on each axis, which is one unit.
  ASSERT_TRUE(OxTestingWriteVolumeFile(file, {{"density", false, {1, 1, 1}, {0, 0, 0}, 0.1},  // an empty box
                                              {"smoke", false, {-5, -5, -5}, {4, 4, 4}, 0.1}}));
  Square(universe_, "wall", 0, 0, -1, 8);
  OxNode(universe_, "skydome_light", "sky");
  OtNode* fog = OxNode(universe_, "volume", "fog");
  OxNodeSetStr(fog, "filename", file.c_str());
  OtNode* thick = OxNode(universe_, "standard_volume", "thick");
  OxNodeSetFlt(thick, "density", 2.0f);
  OxNodeSetFlt(thick, "scatter", 0.0f);
  OxNodeSetPtr(fog, "shader", thick);
  ASSERT_EQ(Render(), OX_SUCCESS);
  std::filesystem::remove(file);
  const float behind = Red(32, 32), beside = Red(2, 32);
  ASSERT_GT(beside, 0.0f);
  // If the empty grid were drawn nothing would be dimmed and the ratio would be about 1 instead of
  // 0.135.
  EXPECT_NEAR(behind / beside, std::exp(-2.0f), 0.05f) << "the smoke grid is drawn";
  // Passing over the empty grid is no reason for a warning about the node.
  EXPECT_EQ(Count("fog"), 0);
}

// Three backgrounds in turn: a constant, a linked network and, with the background hidden from the
// camera, a visible sky. Each colours the pixel but leaves its alpha at 0, because no shape was
// hit.
TEST_F(RenderKindsTest, BackgroundShaderOrVisibleSkyShowsWhereNothingIsHit) {
  OtNode* backdrop = OxNode(universe_, "uv_transform", "backdrop");
  OxNodeSetRGBA(backdrop, "passthrough", 0.2f, 0.4f, 0.6f, 1.0f);
  OxNodeSetPtr(options_, "background", backdrop);
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_NEAR(Rgba(3, 3)[2], 0.6f, 1e-5f);
  EXPECT_EQ(Alpha(3, 3), 0.0f);

  // A network linked in that is neither an image nor a constant shader is computed per pixel.
  OtNode* sum = OxNode(universe_, "add", "sum");
  OxNodeSetRGB(sum, "input1", 0.1f, 0.2f, 0.3f);
  OtNode* more = OxNode(universe_, "add", "more");
  OxNodeSetRGB(more, "input1", 0.3f, 0.1f, 0.0f);
  OxNodeSetRGB(more, "input2", 0.0f, 0.1f, 0.1f);
  // The node "more" feeds the second input of "sum". It gives (0.3, 0.1, 0) + (0, 0.1, 0.1) =
  // (0.3, 0.2, 0.1), and with (0.1, 0.2, 0.3) added every channel comes to 0.4.
  OxNodeLink(more, "input2", sum);
  OxNodeLink(sum, "passthrough", backdrop);
  ASSERT_EQ(Render(), OX_SUCCESS);
  for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(Rgba(3, 3)[channel], 0.4f, 1e-5f) << "channel " << channel;
  EXPECT_EQ(Alpha(3, 3), 0.0f);

  OxNodeSetByte(options_, "background_visibility", 0);  // not for the camera: the sky the camera sees instead
  OtNode* sky = OxNode(universe_, "skydome_light", "sky");
  OxNodeSetRGB(sky, "color", 0.5f, 0.5f, 1.0f);
  // The sky must be let through to the camera explicitly; the lights of the other tests leave this
  // setting alone and stay out of the picture.
  OxNodeSetFlt(sky, "camera", 1.0f);
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_NEAR(Rgba(3, 3)[0], 0.5f, 1e-5f);
  EXPECT_NEAR(Rgba(3, 3)[2], 1.0f, 1e-5f);
  EXPECT_EQ(Alpha(3, 3), 0.0f);
}

TEST_F(RenderKindsTest, UndrawableEntriesAreNamedOncePerRenderAndTheRestRenders) {
  OxNode(universe_, "skydome_light", "sky");
  // The one shape that can be drawn; its pixel shows that the nodes which cannot be drawn do not
  // stop the render.
  OxNodeSetFlt(OxNode(universe_, "sphere", "ball"), "radius", 0.5f);
  OxNode(universe_, "procedural", "p1");
  OxNode(universe_, "procedural", "p2");
  OxNode(universe_, "volume_tfd", "fluid");
  OxNode(universe_, "light_portal", "portal");
  OtNode* missing = OxNode(universe_, "volume", "missing");
  TempFolderTree folder;
  // A path with no file behind it, so the volume can be named together with the path in its
  // message.
  const std::string missingFile = folder.MissingPath("fog.vdb");
  OxNodeSetStr(missing, "filename", missingFile);
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_EQ(Alpha(32, 32), 1.0f);
  // A procedural without a file is named as one whose file was not loaded, not as an entry
  // the renderer cannot draw.
  EXPECT_EQ(Count("p1: its file was not loaded; not drawn"), 1);
  EXPECT_EQ(Count("procedural nodes are not drawn by this renderer"), 0);
  EXPECT_EQ(Count("fluid: names no fluid library (lib_path); not drawn"), 1) << "a fluid is drawn from its cache alone";
  EXPECT_EQ(Count("light_portal"), 0) << "portals change nothing here and are accepted quietly";
  EXPECT_EQ(Count("missing: volume file \"" + missingFile + "\""), 1);
  // Nothing changed since the first picture, but each render reports anew. Count sees the messages
  // of both, hence 2 below.
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_EQ(Count("fluid: names no fluid library (lib_path); not drawn"), 2) << "once per render";
}

TEST_F(RenderKindsTest, GpuRenderFailsWithTheDeviceError) {
  OxTestingAddGpu(7, "fake", 8192, 8192);  // a listed device is still no GPU to render on
  OxNodeSetInt(options_, "render_device", 1);
  session_ = OxRenderSession(universe_);
  // Called directly rather than through Render, because the begin call itself must fail and the
  // status must be checked straight after it.
  EXPECT_EQ(OxRenderBegin(session_, OX_RENDER_MODE_CAMERA, nullptr, nullptr), OX_ERROR);
  EXPECT_EQ(OxRenderGetStatus(session_), OX_RENDER_STATUS_FAILED);
  EXPECT_EQ(Count("the GPU render device is not available"), 1);
  OxTestingClearGpus();
  // The same session, having failed once, must render once the device is set back.
  OxNodeSetInt(options_, "render_device", 0);
  EXPECT_EQ(Render(), OX_SUCCESS);
}

}  // namespace

// ---- The uv camera: texels show the mesh point of their uv ----

TEST_F(RenderKindsTest, UvCameraCoversTheTexelsOfTheMeshUvsAndLeavesTheRestTransparent) {
  OtNode* sky = OxNode(universe_, "skydome_light", "sky");
  OxNodeSetFlt(sky, "intensity", 1.0f);
  // The square's uvs cover the left half of tile 1001 only.
  OtNode* mesh = Square(universe_, "square", 0, 0, 0, 1);
  OtArray* uvs = OxArrayAllocate(4, 1, OX_TYPE_VECTOR2);
  // In the order of the square's corners: u reaches only 0.5, v the full 1. Column 8 has a u of
  // about 0.13 and is covered; column 56 has about 0.88 and is not.
  const OtVector2 corners[4] = {{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}};
  for (uint32_t i = 0; i < 4; ++i) OxArraySetVec2(uvs, i, corners[i]);
  OxNodeSetArray(mesh, "uvlist", uvs);
  OtNode* uvCamera = OxNode(universe_, "uv_camera", "uv");
  OxNodeSetPtr(uvCamera, "mesh", mesh);
  OxNodeSetPtr(options_, "camera", uvCamera);
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_EQ(Alpha(8, 8), 1.0f);
  EXPECT_EQ(Alpha(8, kSize - 8), 1.0f);
  EXPECT_GT(Red(8, 8), 0.0f);
  EXPECT_EQ(Alpha(kSize - 8, 8), 0.0f);
  EXPECT_EQ(Alpha(kSize - 8, kSize - 8), 0.0f);

  // Tile 1002 (u from 1 to 2) holds nothing of the square.
  OxNodeSetFlt(uvCamera, "u_offset", -1.0f);
  // The same pixel that was covered before must now be empty, so the offset has moved the whole
  // view by one tile.
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_EQ(Alpha(8, 8), 0.0f);

  // Without a mesh nothing is covered.
  OxNodeSetFlt(uvCamera, "u_offset", 0.0f);
  // A camera without its mesh must still finish its render, with an empty picture.
  OxNodeSetPtr(uvCamera, "mesh", nullptr);
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_EQ(Alpha(8, 8), 0.0f);
}

// ---- Shadows: what of a point light passes the ball, by the light's and the ball's settings ----

struct ShadowCase {
  const char* name;
  // Runs after the first picture and may change the light, the ball or both.
  std::function<void(OtNode* light, OtNode* ball)> set;
  float r, g, b;  // the shadow point's colour over the same point without any shadow
};

class ShadowSettingsTest : public RenderKindsTest, public ::testing::WithParamInterface<ShadowCase> {};

// Renders the same point twice, first without shadows and then with the case's settings. Only the
// ratio is judged, which takes out the wall's colour and the light's distance. Light, ball and
// wall stand as in the tests of the light kinds, so the point lies behind the middle of the ball.
TEST_P(ShadowSettingsTest, TheShadowKeepsWhatTheSettingsLetThrough) {
  Square(universe_, "wall", 0, 0, -1, 8);
  OtNode* ball = OxNode(universe_, "sphere", "ball");
  OxNodeSetFlt(ball, "radius", 0.25f);
  OxNodeSetMatrix(ball, "matrix", Translation(-0.5f, 0, 0.5f));
  OtNode* light = OxNode(universe_, "point_light", "l");
  OxNodeSetMatrix(light, "matrix", Translation(-1.5f, 0, 2));
  OxNodeSetFlt(light, "intensity", 20.0f);
  const int x = ColumnOf(0.5f, -1), y = RowOf(0.0f, -1);
  OxNodeSetBool(light, "cast_shadows", false);
  ASSERT_EQ(Render(), OX_SUCCESS);
  // A copy, since the second render writes over the pixels that Rgba points to.
  const std::vector<float> open(Rgba(x, y), Rgba(x, y) + 3);
  ASSERT_GT(open[0], 0.01f);
  // Shadows are on again before the case's own settings, so the case "off" has to turn them off by
  // itself.
  OxNodeSetBool(light, "cast_shadows", true);
  GetParam().set(light, ball);
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_NEAR(Rgba(x, y)[0] / open[0], GetParam().r, 0.02f);
  EXPECT_NEAR(Rgba(x, y)[1] / open[1], GetParam().g, 0.02f);
  EXPECT_NEAR(Rgba(x, y)[2] / open[2], GetParam().b, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ShadowSettingsTest,
    ::testing::Values(
        ShadowCase{"full", [](OtNode*, OtNode*) {}, 0, 0, 0},
        ShadowCase{"off", [](OtNode* l, OtNode*) { OxNodeSetBool(l, "cast_shadows", false); }, 1, 1, 1},
        ShadowCase{"half_density", [](OtNode* l, OtNode*) { OxNodeSetFlt(l, "shadow_density", 0.5f); }, 0.5f, 0.5f, 0.5f},
        ShadowCase{"red", [](OtNode* l, OtNode*) { OxNodeSetRGB(l, "shadow_color", 1, 0, 0); }, 1, 0, 0},
        ShadowCase{"red_half_density",
                   [](OtNode* l, OtNode*) {
                     OxNodeSetRGB(l, "shadow_color", 1, 0, 0);
                     // Half of the light passes as it is and the other half takes the shadow's
                     // colour: red is 0.5 + 0.5 * 1 = 1, green and blue are 0.5 + 0.5 * 0 = 0.5.
                     OxNodeSetFlt(l, "shadow_density", 0.5f);
                   },
                   1, 0.5f, 0.5f},
        ShadowCase{"ball_hidden_from_shadow_rays", [](OtNode*, OtNode* b) { OxNodeSetByte(b, "visibility", 1); }, 1, 1, 1},
        ShadowCase{"ball_only_casting_shadows", [](OtNode*, OtNode* b) { OxNodeSetByte(b, "visibility", 2); }, 0, 0, 0},
        ShadowCase{"ball_not_opaque",
                   [](OtNode*, OtNode* b) {
                     OtNode* glass = OxNode(OxNodeGetUniverse(b), "standard_surface", "glass");
                     // Opacity differs in each channel, so the three expected values check that
                     // the channels are handled apart: 0.75 squared, 0.5 squared and 0.
                     OxNodeSetRGB(glass, "opacity", 0.25f, 0.5f, 1.0f);
                     OxNodeSetPtr(b, "shader", glass);
                     // Without this the opacity would not count for shadows, as the next case
                     // shows with the same shader.
                     OxNodeSetBool(b, "opaque", false);
                   },
                   // through both of the ball's surfaces: (1 - opacity) squared
                   0.5625f, 0.25f, 0},
        ShadowCase{"opaque_ball_whatever_its_opacity", [](OtNode*, OtNode* b) {
                     OtNode* glass = OxNode(OxNodeGetUniverse(b), "standard_surface", "glass");
                     OxNodeSetRGB(glass, "opacity", 0.25f, 0.5f, 1.0f);
                     OxNodeSetPtr(b, "shader", glass);
                   },
                   0, 0, 0}),
    [](const ::testing::TestParamInfo<ShadowCase>& info) { return std::string(info.param.name); });

// ---- Gobos: a slide projected from a spot light at the camera onto the wall ----

// The spot shines from the camera down -Z with a cone of 40 degrees: on the wall (4 away) the
// slide's square spans x and y from -kSlideHalf to kSlideHalf. The slide shows its own (s, t)
// as red and green over a blue of 1, so that a pixel's red and green over its blue are the
// slide coordinates the light used there.
constexpr float kSlideHalf = 4.0f * 0.36397f;

class GoboTest : public RenderKindsTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, because it makes the universe that the nodes below go into.
    RenderKindsTest::SetUp();
    Square(universe_, "wall", 0, 0, -1, 8);
    spot_ = OxNode(universe_, "spot_light", "spot");
    // The light stands exactly where the camera does, so the slide appears in the picture without
    // distortion and a wall point's place on it is a simple proportion.
    OxNodeSetVec(spot_, "position", 0, 0, 3);
    OxNodeSetVec(spot_, "look_at", 0, 0, -1);
    OxNodeSetFlt(spot_, "cone_angle", 40.0f);
    OxNodeSetFlt(spot_, "intensity", 20.0f);
    // Made here but not yet in any light's filters; until a test calls Filter the light shines
    // without it.
    gobo_ = OxNode(universe_, "gobo", "gobo");
  }

  // Puts the gobo in `light`'s filters, its slide showing the coordinates.
  void FilterWithCoordinateSlide(OtNode* light) {
    OtNode* uv = OxNode(universe_, "utility", "uv");
    OxNodeSetStr(uv, "color_mode", "uv");
    OtNode* slide = OxNode(universe_, "add", "slide");
    OxNodeLink(uv, "input1", slide);
    // Adding a blue of 1 to the coordinates (s, t, 0) gives (s, t, 1), so that blue carries the
    // light's brightness alone.
    OxNodeSetRGB(slide, "input2", 0, 0, 1);
    OxNodeLink(slide, "slidemap", gobo_);
    Filter(light);
  }

  void Filter(OtNode* light) {
    OtArray* filters = OxArrayAllocate(1, 1, OX_TYPE_NODE);
    OxArraySetPtr(filters, 0, gobo_);
    // Sets a new list of one filter in place of whatever the light had.
    OxNodeSetArray(light, "filters", filters);
  }

  OtNode* spot_ = nullptr;
  OtNode* gobo_ = nullptr;
};

struct SlideCase {
  const char* name;
  std::function<void(OtNode* gobo)> set;
  float x, y;  // a wall point, in shares of the slide's half width
  float s, t;  // where it falls on the slide; s < 0: it gets no light
};

class GoboMappingTest : public GoboTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(GoboMappingTest, TheWallShowsTheSlideWhereItsPlacementPutsIt) {
  const SlideCase& c = GetParam();
  FilterWithCoordinateSlide(spot_);
  c.set(gobo_);
  ASSERT_EQ(Render(), OX_SUCCESS);
  const int x = ColumnOf(c.x * kSlideHalf, -1), y = RowOf(c.y * kSlideHalf, -1);
  const float* seen = Rgba(x, y);
  // A negative s marks the case in which the point must be dark.
  if (c.s < 0) {
    EXPECT_LT(seen[2], 1e-4f) << "no light where the wrap leaves no slide";
    const float* middle = Rgba(ColumnOf(0, -1), RowOf(0, -1));
    // Without this a light that the gobo had put out completely would pass as well.
    EXPECT_GT(middle[2], 0.05f) << "the slide's middle is lit";
    return;
  }
  // Checked before the divisions: blue is the divisor in both.
  ASSERT_GT(seen[2], 0.05f) << "lit at " << x << "," << y;
  // Half a slide pixel either way.
  EXPECT_NEAR(seen[0] / seen[2], c.s, 0.05f) << "s at " << x << "," << y;
  EXPECT_NEAR(seen[1] / seen[2], c.t, 0.05f) << "t at " << x << "," << y;
}

// Changes act round the slide's middle, 0.5. In the rotated case the offsets (0.25, -0.125) from
// the middle become (-0.125, -0.25), hence (0.375, 0.25). The offset case adds (0.1, -0.2) to
// (0.75, 0.375). Scaling t by 0.5 brings the offset -0.25 to -0.125, hence 0.375.
INSTANTIATE_TEST_SUITE_P(
    Placements, GoboMappingTest,
    ::testing::Values(
        SlideCase{"plain", [](OtNode*) {}, 0.5f, -0.25f, 0.75f, 0.375f},
        // A quarter turn counter-clockwise: the slide's bottom is seen on the right.
        SlideCase{"rotated", [](OtNode* g) { OxNodeSetFlt(g, "rotate", 90.0f); }, 0.5f, -0.25f, 0.375f, 0.25f},
        SlideCase{"offset", [](OtNode* g) { OxNodeSetVec2(g, "offset", 0.1f, -0.2f); }, 0.5f, -0.25f, 0.85f, 0.175f},
        SlideCase{"scaled_about_the_middle", [](OtNode* g) { OxNodeSetFlt(g, "scale_t", 0.5f); }, 0.5f, -0.5f, 0.75f, 0.375f},
        SlideCase{"periodic", [](OtNode* g) {
                    // The point lies at s = 0.875. Doubling its offset of 0.375 from the middle
                    // gives 1.25, which repeats as 0.25. The mirror case folds the same 1.25 back
                    // to 0.75 and the clamp case stops it at 1.
                    OxNodeSetFlt(g, "scale_s", 2.0f);
                    OxNodeSetStr(g, "wrap_s", "periodic");
                  }, 0.75f, 0, 0.25f, 0.5f},
        SlideCase{"mirror", [](OtNode* g) {
                    OxNodeSetFlt(g, "scale_s", 2.0f);
                    OxNodeSetStr(g, "wrap_s", "mirror");
                  }, 0.75f, 0, 0.75f, 0.5f},
        SlideCase{"clamp", [](OtNode* g) { OxNodeSetFlt(g, "scale_s", 2.0f); }, 0.75f, 0, 1.0f, 0.5f},
        SlideCase{"black", [](OtNode* g) {
                    // The point lies at t = 0.125, and its doubled offset gives -0.25. That is off
                    // the slide, and with this wrap no light comes from there.
                    OxNodeSetFlt(g, "scale_t", 2.0f);
                    OxNodeSetStr(g, "wrap_t", "black");
                  }, 0, -0.75f, -1, -1}),
    [](const ::testing::TestParamInfo<SlideCase>& info) { return std::string(info.param.name); });

struct GoboModeCase {
  // Serves as the value of "filter_mode" and as the test's name, so it must suit both.
  const char* mode;
  float r, g, b;  // the wall's colour over the same point without the gobo
};

class GoboModeTest : public GoboTest, public ::testing::WithParamInterface<GoboModeCase> {};

// A constant slide of (0.5, 0.25, 1) at half density in front of a light of colour (1, 0.5, 0.5).
TEST_P(GoboModeTest, TheSlideActsOnTheLightAsItsModeSays) {
  OxNodeSetRGB(spot_, "color", 1, 0.5f, 0.5f);
  const int x = ColumnOf(0.3f, -1), y = RowOf(0.2f, -1);
  // The gobo is not among the spot's filters yet, so this is the light alone.
  ASSERT_EQ(Render(), OX_SUCCESS);
  const std::vector<float> open(Rgba(x, y), Rgba(x, y) + 3);
  ASSERT_GT(open[1], 0.01f);
  OxNodeSetRGB(gobo_, "slidemap", 0.5f, 0.25f, 1);
  OxNodeSetFlt(gobo_, "density", 0.5f);
  OxNodeSetStr(gobo_, "filter_mode", GetParam().mode);
  // From here on the gobo acts on the light; its settings made just above had no effect before.
  Filter(spot_);
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_NEAR(Rgba(x, y)[0] / open[0], GetParam().r, 0.02f);
  EXPECT_NEAR(Rgba(x, y)[1] / open[1], GetParam().g, 0.02f);
  EXPECT_NEAR(Rgba(x, y)[2] / open[2], GetParam().b, 0.02f);
}

// Traced in green, where the light is 0.5, the slide 0.25 and the density 0.5: blend passes 0.5 +
// 0.5 * 0.25 = 0.625. Mix gives (0.125 + 0.25) / 0.5 = 0.75, add (0.5 + 0.125) / 0.5 = 1.25 and
// sub (0.5 - 0.125) / 0.5 = 0.75. In blue sub takes away 0.5 from 0.5, which leaves nothing.
INSTANTIATE_TEST_SUITE_P(
    Modes, GoboModeTest,
    ::testing::Values(GoboModeCase{"blend", 0.75f, 0.625f, 1.0f},      // the slide filters, half passes unfiltered
                      GoboModeCase{"replace", 0.5f, 0.5f, 2.0f},       // the slide's colour, density not read
                      GoboModeCase{"mix", 0.75f, 0.75f, 1.5f},         // half the slide's colour, half the light's
                      GoboModeCase{"add", 1.25f, 1.25f, 2.0f},         // the light plus half the slide
                      GoboModeCase{"sub", 0.75f, 0.75f, 0.0f}),        // the light less half the slide
    [](const ::testing::TestParamInfo<GoboModeCase>& info) { return std::string(info.param.mode); });

// A point light has no cone to project a slide along: its gobo is named once and the light
// stays as it was.
TEST_F(GoboTest, AGoboOnAnotherLightIsNamedOnceAndChangesNothing) {
  // The spot of the fixture is switched off, so the wall is lit by the point light alone.
  OxNodeSetDisabled(spot_, true);
  OtNode* lamp = OxNode(universe_, "point_light", "lamp");
  OxNodeSetMatrix(lamp, "matrix", Translation(0, 0, 3));
  OxNodeSetFlt(lamp, "intensity", 20.0f);
  const int x = ColumnOf(0.3f, -1), y = RowOf(0.2f, -1);
  ASSERT_EQ(Render(), OX_SUCCESS);
  const float open = Red(x, y);
  ASSERT_GT(open, 0.01f);
  // A black slide would darken the wall completely if it were applied, so the unchanged red below
  // is a clear sign.
  OxNodeSetRGB(gobo_, "slidemap", 0, 0, 0);
  Filter(lamp);
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_FLOAT_EQ(Red(x, y), open);
  EXPECT_EQ(Count("gobo filters apply to spot lights only"), 1);
}

// A ball only shadow rays see is not in the picture; one only the camera sees casts nothing.
TEST_F(RenderKindsTest, ShapesMeetOnlyTheRaysTheirVisibilityNames) {
  Square(universe_, "wall", 0, 0, -1, 8);
  OtNode* ball = OxNode(universe_, "sphere", "ball");
  OxNodeSetFlt(ball, "radius", 0.25f);
  OxNodeSetByte(ball, "visibility", 2);
  OxNode(universe_, "skydome_light", "sky");
  ASSERT_EQ(Render(), OX_SUCCESS);
  // The wall at z = -1 is 4 away from the camera. A visible ball would give about 2.75 instead.
  EXPECT_NEAR(Depth(32, 32), 4.0f, 1e-3f) << "the wall, through the ball";
}

// ---- Mesh lights: a sphere of light above a floor lights the floor most at its foot ----

// A UV sphere of `rings` x `rings` quads (triangles at the poles) round `centre`.
OtNode* SphereMesh(OtUniverse* u, const char* name, OtVector centre, float radius, int rings) {
  std::vector<OtVector> points;
  std::vector<uint32_t> indices, sides;
  const float pi = 3.14159265f;
  // There are rings + 1 rows from pole to pole, each of rings points. The first and the last row
  // repeat the pole, so their quads have two corners in one place. With 16 rings that makes 272
  // points and 256 quads.
  for (int i = 0; i <= rings; ++i)
    for (int j = 0; j < rings; ++j) {
      const float theta = pi * static_cast<float>(i) / static_cast<float>(rings), phi = 2 * pi * static_cast<float>(j) / static_cast<float>(rings);
      points.push_back({centre.x + radius * std::sin(theta) * std::cos(phi), centre.y + radius * std::sin(theta) * std::sin(phi),
                        centre.z + radius * std::cos(theta)});
    }
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < rings; ++j) {
      // The remainder brings the column after the last back to column 0, which closes the seam
      // without a second set of points. Row a + 1 exists for every quad because there is one more
      // row of points than of quads.
      const auto at = [&](int a, int b) { return static_cast<uint32_t>(a * rings + (b % rings)); };
      // Going down the row first and then along it makes the normals point away from the centre,
      // so the light leaves outwards.
      indices.insert(indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
      sides.push_back(4);
    }
  OtNode* mesh = OxNode(u, "polymesh", name);
  OxNodeSetArray(mesh, "vlist", Vectors(points));
  OxNodeSetArray(mesh, "vidxs", UInts(indices));
  OxNodeSetArray(mesh, "nsides", UInts(sides));
  return mesh;
}

// The sphere's lowest point is at z = -0.9, just 0.1 above the floor, so the light must be
// strongest straight under it and weaken on all sides.
TEST_F(RenderKindsTest, ASphereMeshLightLightsItsFootBrightest) {
  Square(universe_, "floor", 0, 0, -1, 8);
  // The sphere's own mesh shadows rays but the camera looks through it at its foot.
  OtNode* mesh = SphereMesh(universe_, "bulb", {0, 0, -0.6f}, 0.3f, 16);
  OxNodeSetByte(mesh, "visibility", 2);
  OtNode* light = OxNode(universe_, "mesh_light", "l");
  OxNodeSetPtr(light, "mesh", mesh);
  OxNodeSetFlt(light, "intensity", 5.0f);
  ASSERT_EQ(Render(), OX_SUCCESS);
  const float foot = Red(ColumnOf(0, -1), RowOf(0, -1));
  ASSERT_GT(foot, 0.0f);
  float previous = foot;
  for (const float r : {0.1f, 0.2f, 0.3f, 0.5f, 0.8f}) {
    // All four sides are compared with the foot, so a pattern that leans to one side is noticed.
    for (const auto& [dx, dy] : {std::pair{r, 0.0f}, std::pair{-r, 0.0f}, std::pair{0.0f, r}, std::pair{0.0f, -r}})
      EXPECT_LT(Red(ColumnOf(dx, -1), RowOf(dy, -1)), foot) << "at " << dx << "," << dy;
    const float here = Red(ColumnOf(r, -1), RowOf(0, -1));
    // Two percent of tolerance allow for unevenness between neighbouring distances. The strict
    // comparison with the foot above keeps such small steps from adding up unnoticed.
    EXPECT_LE(here, previous * 1.02f) << "falling off with the distance from the foot, at " << r;
    previous = here;
  }
}

// ---- Subdivision and displacement ----

// A cube of side 1 round the origin, six quads facing out.
OtNode* CubeMesh(OtUniverse* u, const char* name) {
  OtNode* mesh = OxNode(u, "polymesh", name);
  OxNodeSetArray(mesh, "vlist", Vectors({{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                                         {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}}));
  // The faces share the eight corners. Smoothing needs that: with corners of their own the six
  // quads would be separate patches and would not round into one body.
  OxNodeSetArray(mesh, "vidxs", UInts({0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 2, 3, 7, 6, 1, 2, 6, 5, 0, 4, 7, 3}));
  OxNodeSetArray(mesh, "nsides", UInts({4, 4, 4, 4, 4, 4}));
  return mesh;
}

TEST_F(RenderKindsTest, CatmullClarkRoundsACubeInsideItsCageAndLinearKeepsIt) {
  OxNode(universe_, "skydome_light", "sky");
  OtNode* cube = CubeMesh(universe_, "cube");
  // Counts the covered pixels, as a measure of the size of the silhouette from one render to the
  // next.
  const auto covered = [&] {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) n += Alpha(x, y) > 0.5f;
    return n;
  };
  ASSERT_EQ(Render(), OX_SUCCESS);
  const int cage = covered();
  // A corner of the cage's front face, seen just inside its silhouette.
  const int cx = ColumnOf(0.46f, 0.5f), cy = RowOf(0.46f, 0.5f);
  ASSERT_EQ(Alpha(cx, cy), 1.0f);

  OxNodeSetStr(cube, "subdiv_type", "linear");
  // Stays at 2 for the smooth scheme further down, so the two pictures differ by the type of
  // subdivision alone.
  OxNodeSetByte(cube, "subdiv_iterations", 2);
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_EQ(covered(), cage) << "linear subdivision keeps every point on the cage";

  OxNodeSetStr(cube, "subdiv_type", "catclark");
  ASSERT_EQ(Render(), OX_SUCCESS);
  const int once_more = covered();
  EXPECT_EQ(Alpha(cx, cy), 0.0f) << "the corner is rounded off";
  EXPECT_EQ(Alpha(32, 32), 1.0f);
  EXPECT_LT(once_more, cage);
  // The limit surface of a cube lies outside the sphere through its face centres' limits
  // (radius about 0.4), well inside the cage.
  OtNode* ball = OxNode(universe_, "sphere", "ball");
  OxNodeSetFlt(ball, "radius", 0.39f);
  // Hides the cube, so that the count below is that of the ball alone.
  OxNodeSetByte(cube, "visibility", 0);
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_GT(once_more, covered()) << "between the ball and the cage";
}

// A square of side 2 round the origin with texture coordinates 0 to 1 from corner to corner.
OtNode* UvSquare(OtUniverse* u) {
  OtNode* mesh = Square(u, "square", 0, 0, 0, 2);
  OtArray* uvs = OxArrayAllocate(4, 1, OX_TYPE_VECTOR2);
  // One coordinate pair per corner, in the order in which Square lists its corners.
  const OtVector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (uint32_t i = 0; i < 4; ++i) OxArraySetVec2(uvs, i, corners[i]);
  OxNodeSetArray(mesh, "uvlist", uvs);
  return mesh;
}

TEST_F(RenderKindsTest, SubdivisionCarriesTheTextureCoordinates) {
  OxNode(universe_, "skydome_light", "sky");
  OtNode* mesh = UvSquare(universe_);
  // The index list is given explicitly here; subdivision has to carry these indices along with
  // those of the points.
  OxNodeSetArray(mesh, "uvidxs", UInts({0, 1, 2, 3}));
  // A ramp along u from black to white colours the square by its texture coordinates.
  OtNode* ramp = OxNode(universe_, "ramp_rgb", "ramp");
  OxNodeSetStr(ramp, "type", "u");
  OxNodeSetArray(ramp, "position", Floats({0, 1}));
  OtArray* colours = OxArrayAllocate(2, 1, OX_TYPE_RGB);
  OxArraySetRGB(colours, 0, {0, 0, 0});
  OxArraySetRGB(colours, 1, {1, 1, 1});
  OxNodeSetArray(ramp, "color", colours);
  OtNode* surface = OxNode(universe_, "standard_surface", "surface");
  OxNodeLink(ramp, "base_color", surface);
  OxNodeSetPtr(mesh, "shader", surface);
  ASSERT_EQ(Render(), OX_SUCCESS);
  // Holds the reds of the undivided square as the reference for the subdivided one.
  std::vector<float> cage;
  for (const float x : {-0.8f, -0.3f, 0.2f, 0.7f}) cage.push_back(Red(ColumnOf(x, 0), RowOf(0.1f, 0)));
  ASSERT_LT(cage.front(), cage.back());
  OxNodeSetStr(mesh, "subdiv_type", "linear");
  // Each iteration cuts a quad into four, so three of them make 64 quads out of one.
  OxNodeSetByte(mesh, "subdiv_iterations", 3);
  ASSERT_EQ(Render(), OX_SUCCESS);
  // The positions -0.8 + 0.5 * i are the four of the list above. Linear subdivision leaves the
  // surface as it was, so the ramp has to show the same values there.
  for (std::size_t i = 0; i < cage.size(); ++i)
    EXPECT_NEAR(Red(ColumnOf(-0.8f + 0.5f * static_cast<float>(i), 0), RowOf(0.1f, 0)), cage[i], 0.02f) << i;
}

TEST_F(RenderKindsTest, DisplacementMovesTheSurfaceAlongItsNormalByHeightScaleAndZero) {
  OxNode(universe_, "skydome_light", "sky");
  OtNode* mesh = Square(universe_, "square", 0, 0, 0, 2);
  OtNode* map = OxNode(universe_, "displacement", "map");
  // The three settings of the map and the shape's height all differ from 1, so leaving one of them
  // out of the product changes the result.
  OxNodeSetFlt(map, "normal_displacement_input", 0.75f);
  OxNodeSetFlt(map, "normal_displacement_zero_value", 0.25f);
  OxNodeSetFlt(map, "normal_displacement_scale", 2.0f);
  OxNodeSetPtr(mesh, "disp_map", map);
  OxNodeSetFlt(mesh, "disp_height", 0.5f);
  ASSERT_EQ(Render(), OX_SUCCESS);
  // (0.75 - 0.25) x 2 x 0.5: half a unit towards the camera.
  EXPECT_NEAR(Depth(32, 32), 2.5f, 1e-3f);
  // The shape's zero value is taken off after the map has done its own sum and before the height:
  // (0.5 * 2 - 0.5) * 0.5 = 0.25, and 3 - 0.25 = 2.75.
  OxNodeSetFlt(mesh, "disp_zero_value", 0.5f);
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_NEAR(Depth(32, 32), 2.75f, 1e-3f) << "the shape's own zero value";
  // The displacement would still be 0.25; the padding holds it at 0.1, so the depth is 2.9.
  OxNodeSetFlt(mesh, "disp_padding", 0.1f);
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_NEAR(Depth(32, 32), 2.9f, 1e-3f) << "no further than the padding";
}

// A displacement map is any network a surface can be shaded with: a ramp over the texture
// coordinates, a noise of the position, a vector.
TEST_F(RenderKindsTest, DisplacementRunsTheNetworksSurfacesAreShadedWith) {
  OxNode(universe_, "skydome_light", "sky");
  OtNode* mesh = UvSquare(universe_);
  OxNodeSetStr(mesh, "subdiv_type", "linear");
  // Displacement moves points, and a square of four corners could only tilt or bend as a whole.
  // Four iterations give 256 quads, enough to follow the noise below.
  OxNodeSetByte(mesh, "subdiv_iterations", 4);
  OxNodeSetFlt(mesh, "disp_height", 0.5f);

  OtNode* ramp = OxNode(universe_, "ramp_float", "ramp");
  OxNodeSetStr(ramp, "type", "u");
  OxNodeSetArray(ramp, "position", Floats({0, 1}));
  OxNodeSetArray(ramp, "value", Floats({0, 1}));
  OxNodeSetPtr(mesh, "disp_map", ramp);
  ASSERT_EQ(Render(), OX_SUCCESS);
  // Left (u 0.2) comes 0.1 towards the camera, right (u 0.8) 0.4: their distances along
  // the camera's rays.
  EXPECT_NEAR(Depth(ColumnOf(-0.6f, 0.1f), 32), std::hypot(0.6f, 2.9f), 0.03f);
  // The point x = 0.6 has u = 0.8 and rises by 0.8 * 0.5 = 0.4. ColumnOf gets the raised z as
  // well, because the point moves in the picture when it comes nearer.
  EXPECT_NEAR(Depth(ColumnOf(0.6f, 0.4f), 32), std::hypot(0.6f, 2.6f), 0.03f) << "the square tilts along u";

  OtNode* noise = OxNode(universe_, "noise", "noise");
  OxNodeSetVec(noise, "scale", 3, 3, 3);
  OxNodeSetPtr(mesh, "disp_map", noise);
  ASSERT_EQ(Render(), OX_SUCCESS);
  float nearest = 10, farthest = 0, sum = 0;
  // The 40 columns from 12 to 51 lie within the square, which spans about 11 to 53 before it is
  // raised. A column beside it would bring in the depth of an empty pixel.
  for (int x = 12; x < 52; ++x) {
    nearest = std::min(nearest, Depth(x, 32)), farthest = std::max(farthest, Depth(x, 32));
    sum += Depth(x, 32);
  }
  EXPECT_LT(sum / 40, 2.9f) << "the noise lifts the square";
  EXPECT_GT(farthest - nearest, 0.05f) << "by its value at each point";

  OtNode* vector = OxNode(universe_, "displacement", "vector");
  OxNodeSetInt(vector, "mode", 1);
  OxNodeSetBool(vector, "vector_displacement_color_to_signed", false);
  OxNodeSetVec(vector, "vector_displacement_input", 0, 0, 1);
  // Set only to be ignored: used by mistake it would raise the square by 0.2 * 0.5 = 0.1 and give
  // 2.9, while the vector's z of 1 gives 0.5 and so 2.5.
  OxNodeSetFlt(vector, "normal_displacement_input", 0.2f);
  OxNodeSetPtr(mesh, "disp_map", vector);
  ASSERT_EQ(Render(), OX_SUCCESS);
  EXPECT_NEAR(Depth(32, 32), 2.5f, 1e-3f) << "the vector input, not the normal one";
  // None of the networks may have caused a warning. The text after the check is evaluated only
  // when it fails, so front() is not called on an empty list.
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// ---- Voxel fields ----

TEST_F(RenderKindsTest, AVoxelFieldWithItsChannelDimsWhatLiesBehindIt) {
  Square(universe_, "wall", 0, 0, -1, 8);
  OxNode(universe_, "skydome_light", "sky");
  OtNode* field = OxNode(universe_, "volume_voxel_field", "field");
  // 2 x 2 x 2 voxels of smoke 1 over a unit box round the origin, shaded by its smoke.
  OxNodeSetVec(field, "num_voxels", 2, 2, 2);
  OxNodeSetVec(field, "bbox_min", -0.5f, -0.5f, -0.5f);
  OxNodeSetVec(field, "bbox_max", 0.5f, 0.5f, 0.5f);
  // The channel is a user parameter of the node and must be declared before its array is set. It
  // carries "ch_" in front, while the shader names it without.
  ASSERT_TRUE(OxNodeDeclare(field, "ch_smoke", "constant ARRAY FLOAT"));
  OxNodeSetArray(field, "ch_smoke", Floats(std::vector<float>(8, 1.0f)));
  OtNode* smoke = OxNode(universe_, "standard_volume", "smoke");
  OxNodeSetStr(smoke, "density_channel", "smoke");
  OxNodeSetFlt(smoke, "density", 2.0f);
  OxNodeSetFlt(smoke, "scatter", 0.0f);
  OxNodeSetPtr(field, "shader", smoke);
  ASSERT_EQ(Render(), OX_SUCCESS);
  const float behind = Red(32, 32), beside = Red(2, 32);
  ASSERT_GT(beside, 0.0f);
  // Through the voxel centres the density is 1; the sampler fades it towards the box's faces.
  EXPECT_LT(behind, beside * 0.5f);
  // Even at density 1 over the full unit the smoke would let exp(-2) through, so anything darker
  // than that, less a tenth of tolerance, would be wrong.
  EXPECT_GT(behind, beside * std::exp(-2.0f) * 0.9f);
  EXPECT_EQ(Count("volume_voxel_field"), 0);
}

// A unit box of 4 x 4 x 4 voxels of smoke in front of nothing, lit by a sky of radiance 1
// all round: what it sends the camera is the light it scatters, its scatter colour times its
// colour channel times what it covers (alpha); its temperature channel makes it glow as a
// blackbody, and its emission channel in the emission colour.
TEST_F(RenderKindsTest, AVoxelFieldScattersInItsColourChannelAndGlowsByItsTemperature) {
  OxNode(universe_, "skydome_light", "sky");
  OtNode* field = OxNode(universe_, "volume_voxel_field", "field");
  OxNodeSetVec(field, "num_voxels", 4, 4, 4);
  OxNodeSetVec(field, "bbox_min", -0.5f, -0.5f, -0.5f);
  OxNodeSetVec(field, "bbox_max", 0.5f, 0.5f, 0.5f);
  // Each channel needs one value per voxel: 4 x 4 x 4 = 64. Temperature and fire are there from
  // the start but do nothing until the shader's emission mode asks for them.
  for (const char* channel : {"ch_smoke", "ch_temperature", "ch_fire"}) {
    ASSERT_TRUE(OxNodeDeclare(field, channel, "constant ARRAY FLOAT"));
    OxNodeSetArray(field, channel, Floats(std::vector<float>(64, 1.0f)));
  }
  ASSERT_TRUE(OxNodeDeclare(field, "ch_color", "constant ARRAY RGB"));
  OtArray* colours = OxArrayAllocate(64, 1, OX_TYPE_RGB);
  for (uint32_t i = 0; i < 64; ++i) OxArraySetRGB(colours, i, OtRGB{1.0f, 0.2f, 0.6f});
  OxNodeSetArray(field, "ch_color", colours);
  OtNode* smoke = OxNode(universe_, "standard_volume", "smoke");
  OxNodeSetStr(smoke, "density_channel", "smoke");
  OxNodeSetStr(smoke, "scatter_color_channel", "color");
  // Without emission, what the pixel shows is scattered light only, which the first comparisons
  // depend on.
  OxNodeSetStr(smoke, "emission_mode", "none");
  OxNodeSetFlt(smoke, "density", 3.0f);
  OxNodeSetPtr(field, "shader", smoke);
  ASSERT_EQ(Render(), OX_SUCCESS);
  const float* lit = Rgba(32, 32);
  // Density 3 over one unit covers at most 1 - exp(-3), about 0.95. The fading at the box's faces
  // costs some of that.
  ASSERT_GT(lit[3], 0.8f);
  // Single scattering of a uniform sky: the albedo times what the volume covers, the voxels'
  // colour fading towards the box's faces as their density does.
  EXPECT_NEAR(lit[0], 0.5f * lit[3], 0.1f);
  // The ratios follow the channel's (1, 0.2, 0.6) directly, since the coverage and the scatter
  // weight are the same in every channel.
  EXPECT_NEAR(lit[1] / lit[0], 0.2f, 0.01f) << "tinted by the colour channel";
  EXPECT_NEAR(lit[2] / lit[0], 0.6f, 0.01f);
  EXPECT_EQ(Alpha(2, 32), 0.0f) << "nothing beside it";

  // Hot: 0.5 of 5000 K glows orange, at 2 x 0.5 = 1 a unit of length before the smoke takes
  // its share.
  OxNodeSetFlt(smoke, "scatter", 0.0f);
  // With scatter at 0 the smoke only absorbs and glows, so the sky adds nothing to the colours
  // measured from here on.
  OxNodeSetStr(smoke, "emission_mode", "blackbody");
  OxNodeSetFlt(smoke, "temperature", 0.5f);
  OxNodeSetFlt(smoke, "blackbody_intensity", 2.0f);
  ASSERT_EQ(Render(), OX_SUCCESS);
  const float* hot = Rgba(32, 32);
  EXPECT_GT(hot[0], 2.0f * hot[1]) << hot[0] << " " << hot[1] << " " << hot[2];
  EXPECT_GT(hot[1], 3.0f * hot[2]);
  EXPECT_GT(hot[0], 0.3f);

  // The emission channel in the emission colour.
  OxNodeSetStr(smoke, "emission_mode", "channel");
  // The name again stands for the declared "ch_fire", which is 1 in every voxel.
  OxNodeSetStr(smoke, "emission_channel", "fire");
  OxNodeSetRGB(smoke, "emission_color", 0.0f, 0.0f, 1.0f);
  ASSERT_EQ(Render(), OX_SUCCESS);
  const float* blue = Rgba(32, 32);
  EXPECT_GT(blue[2], 0.2f);
  // Exactly zero: any rest of the blackbody glow or of scattered sky light would show in red and
  // green.
  EXPECT_EQ(blue[0], 0.0f);
  EXPECT_EQ(blue[1], 0.0f);
}

// ---- Procedurals of USD text: the file's shapes drawn in the procedural's place ----

TEST_F(RenderKindsTest, ProceduralsOfUsdTextFilesAreDrawnWhereTheyArePlaced) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("kinds_ball_" + std::to_string(getpid()) + ".usda")).string();
  {
    // The scene is written from a universe of its own that is gone before the render, so the balls
    // can only come from the file.
    OtUniverse* source = OxUniverse();
    OxNodeSetFlt(OxNode(source, "sphere", "ball"), "radius", 0.3f);
    ASSERT_TRUE(OxSceneWrite(source, file.c_str(), nullptr, nullptr));
    OxUniverseDestroy(source);
  }
  OxNode(universe_, "skydome_light", "sky");
  OtNode* left = OxNode(universe_, "usd", "left");
  OxNodeSetStr(left, "filename", file.c_str());
  OxNodeSetMatrix(left, "matrix", Translation(-0.8f, 0, 0));
  // Both node kinds read the same file. Each draws its own copy of the ball, moved by its own
  // matrix, although the shape has the same name in both.
  OtNode* right = OxNode(universe_, "procedural", "right");
  OxNodeSetStr(right, "filename", file.c_str());
  OxNodeSetMatrix(right, "matrix", Translation(0.8f, 0, 0));
  ASSERT_EQ(Render(), OX_SUCCESS);
  std::filesystem::remove(file);
  EXPECT_EQ(Alpha(ColumnOf(-0.8f, 0), RowOf(0, 0)), 1.0f);
  EXPECT_EQ(Alpha(ColumnOf(0.8f, 0), RowOf(0, 0)), 1.0f);
  // The balls reach from -1.1 to -0.5 and from 0.5 to 1.1. A ball at the file's own place, the
  // origin, would cover this pixel.
  EXPECT_EQ(Alpha(32, 32), 0.0f) << "nothing between them";
  EXPECT_EQ(Count("not drawn"), 0);
}

// ---- Motion blur: what moves over an open shutter covers its whole path, softly ----

struct MotionCase {
  const char* name;
  // Makes something move from x = -0.6 to 0.6 (or the camera the other way) over the keys'
  // span -0.5 .. 0.5, the camera's shutter.
  std::function<void(OtUniverse*, OtNode* camera)> build;
};

// One element with two motion keys; the node's motion_start and motion_end give their times.
OtArray* TwoKeys(const OtMatrix& first, const OtMatrix& second) {
  OtArray* keys = OxArrayAllocate(1, 2, OX_TYPE_MATRIX);
  OxArraySetMtx(keys, 0, first);
  OxArraySetMtx(keys, 1, second);
  return keys;
}

// Puts the first key at the opening of the shutter and the last at its closing, so the whole path
// falls into the exposure.
void SpanTheShutter(OtNode* node) {
  OxNodeSetFlt(node, "motion_start", -0.5f);
  OxNodeSetFlt(node, "motion_end", 0.5f);
}

class MotionBlurTest : public RenderKindsTest, public ::testing::WithParamInterface<MotionCase> {
 protected:
  // Covered and partly covered pixels of the middle row.
  void RenderRow(bool open, int& covered, int& partly) {
    // A closed shutter stands at time 0, halfway between the keys, where the moving thing is in
    // the middle of the picture. The function returns nothing, as the assertions inside it
    // require, and so hands its counts back by reference.
    OxNodeSetFlt(camera_, "shutter_start", open ? -0.5f : 0.0f);
    OxNodeSetFlt(camera_, "shutter_end", open ? 0.5f : 0.0f);
    ASSERT_EQ(Render(), OX_SUCCESS);
    covered = partly = 0;
    for (int x = 0; x < kSize; ++x) {
      covered += Alpha(x, kSize / 2) > 0.02f;
      // A pixel counts as partly covered between 0.02 and 0.98, which keeps rounding at nearly
      // empty and nearly full pixels out of the count.
      partly += Alpha(x, kSize / 2) > 0.02f && Alpha(x, kSize / 2) < 0.98f;
    }
  }
};

TEST_P(MotionBlurTest, AnOpenShutterSpreadsWhatMovesOverItsPath) {
  // A pixel needs several samples at different times to be partly covered by something that moves.
  OxNodeSetInt(options_, "AA_samples", 4);
  OxNode(universe_, "skydome_light", "sky");
  // The camera gets the same span in every case, but it matters only where the camera itself has
  // two keys.
  SpanTheShutter(camera_);
  GetParam().build(universe_, camera_);
  int still = 0, still_partly = 0, blurred = 0, blurred_partly = 0;
  RenderRow(false, still, still_partly);
  RenderRow(true, blurred, blurred_partly);
  // Also catches a first render that failed: the assertion inside RenderRow leaves only that
  // function, and the count is then still 0.
  ASSERT_GT(still, 4) << "drawn at the middle key";
  // 1.2 units of path at distance 3 are about 25 pixels.
  EXPECT_GT(blurred, still + 15);
  // A moving thing covers the ends of its path for part of the time only. If it were drawn at full
  // strength along the whole path, the row would be wide enough but not soft.
  EXPECT_GT(blurred_partly, still_partly + 10);
}

INSTANTIATE_TEST_SUITE_P(
    Moving, MotionBlurTest,
    ::testing::Values(
        MotionCase{"matrix keys", [](OtUniverse* u, OtNode*) {
                     OtNode* s = OxNode(u, "sphere", "ball");
                     OxNodeSetFlt(s, "radius", 0.3f);
                     SpanTheShutter(s);
                     OxNodeSetArray(s, "matrix", TwoKeys(Translation(-0.6f, 0, 0), Translation(0.6f, 0, 0)));
                   }},
        MotionCase{"deforming points", [](OtUniverse* u, OtNode*) {
                     OtNode* p = OxNode(u, "points", "dots");
                     SpanTheShutter(p);
                     // One point with two keys, not two points: the second argument splits the two
                     // vectors into keys.
                     OxNodeSetArray(p, "points", Vectors({{-0.6f, 0, 0}, {0.6f, 0, 0}}, 2));
                     OxNodeSetArray(p, "radius", Floats({0.3f}));
                   }},
        MotionCase{"deforming polygons", [](OtUniverse* u, OtNode*) {
                     OtNode* mesh = Square(u, "square", 0, 0, 0, 0.6f);
                     SpanTheShutter(mesh);
                     std::vector<OtVector> corners;
                     // The outer loop runs over the keys, so all four corners of the first key
                     // come before those of the second, as Vectors expects. The new list replaces
                     // the still one of Square; indices and sides stay, since the polygon is the
                     // same.
                     for (const float dx : {-0.6f, 0.6f})
                       for (const OtVector c : std::vector<OtVector>{{-0.3f, -0.3f, 0}, {0.3f, -0.3f, 0}, {0.3f, 0.3f, 0}, {-0.3f, 0.3f, 0}})
                         corners.push_back({c.x + dx, c.y, c.z});
                     OxNodeSetArray(mesh, "vlist", Vectors(corners, 2));
                   }},
        MotionCase{"moving camera", [](OtUniverse* u, OtNode* camera) {
                     OxNodeSetFlt(OxNode(u, "sphere", "ball"), "radius", 0.3f);
                     // The camera goes from right to left, so the still ball passes through the
                     // picture from left to right like the others.
                     OxNodeSetArray(camera, "matrix", TwoKeys(Translation(0.6f, 0, 3), Translation(-0.6f, 0, 3)));
                   }},
        MotionCase{"moving instance", [](OtUniverse* u, OtNode*) {
                     OtNode* s = OxNode(u, "sphere", "ball");
                     OxNodeSetFlt(s, "radius", 0.3f);
                     // A visible sphere would stand still in the middle and hide part of the path
                     // of its instance.
                     OxNodeSetByte(s, "visibility", 0);
                     OtNode* instance = OxNode(u, "ginstance", "placed");
                     OxNodeSetPtr(instance, "node", s);
                     // The span belongs to the node that has the two keys, here the instance and
                     // not the sphere.
                     SpanTheShutter(instance);
                     OxNodeSetArray(instance, "matrix", TwoKeys(Translation(-0.6f, 0, 0), Translation(0.6f, 0, 0)));
                   }}),
    [](const ::testing::TestParamInfo<MotionCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace render_kinds_test
