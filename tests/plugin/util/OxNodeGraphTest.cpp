// Shader-graph walks and node queries over a universe of the core stand-in.
#include <gtest/gtest.h>

#include "plugin/util/core/OxNodeGraph.h"
#include "plugin/util/core/OxTestScene.h"
#include "plugin/util/core/OxThreadJobs.h"
#include "plugin/util/core/RendererSession.h"

namespace ox_node_graph_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Gives the tests a universe inside a running renderer session. The session starts before the
// universe is made and ends after it is destroyed, so the universe never outlives it.
class OxNodeGraphTest : public ::testing::Test {
protected:
  void SetUp() override {
    BeginRendererSession(0, false, false, nullptr);
    universe = OxUniverse();
  }
  void TearDown() override {
    OxUniverseDestroy(universe);
    EndRendererSession();
  }
  // Creates a node of the given type and name in the test's universe; the tests do not free nodes
  // one by one.
  OtNode* Node(const char* entry, const char* name) { return OxNode(universe, OtString(entry), OtString(name)); }

  OtUniverse* universe = nullptr;
};

}  // namespace

TEST_F(OxNodeGraphTest, UpstreamWalkFollowsWholeComponentAndRampElementLinks) {
  OtNode* surface = Node("standard_surface", "/surface");
  OtNode* ramp = Node("ramp_rgb", "/ramp");
  OtNode* colorSource = Node("image", "/image");
  OtNode* redSource = Node("multiply", "/multiply");
  OtNode* unrelated = Node("multiply", "/unrelated");

  // Three elements make index 2 the last valid one for the element link below.
  OtArray* colors = OxArrayAllocate(3, 1, OX_TYPE_RGB);
  OxNodeSetArray(ramp, OtString("color"), colors);
  // The three links cover the three forms a walk must follow: a single array element, a whole
  // parameter and one colour component.
  ASSERT_TRUE(OxNodeLink(colorSource, OtString("color[2]"), ramp));
  ASSERT_TRUE(OxNodeLink(ramp, OtString("base_color"), surface));
  ASSERT_TRUE(OxNodeLink(redSource, OtString("specular_color.r"), surface));

  OxNodeSet nodes;
  CollectUpstreamNodes(surface, nodes);
  // The start node belongs to the result, and the image is reached only through the ramp, two
  // links away.
  EXPECT_EQ(nodes, (OxNodeSet{surface, ramp, colorSource, redSource}));
  EXPECT_EQ(nodes.count(unrelated), 0u);

  OxNodeSet direct;
  // This query goes one step only: neither the start node nor the image behind the ramp is in the
  // result.
  CollectLinkedNodes(surface, direct);
  EXPECT_EQ(direct, (OxNodeSet{ramp, redSource}));

  OxNodeSet none;
  CollectUpstreamNodes(nullptr, none);
  EXPECT_TRUE(none.empty());
}

TEST_F(OxNodeGraphTest, UpstreamWalkEndsOnCycles) {
  OtNode* a = Node("multiply", "/a");
  OtNode* b = Node("multiply", "/b");
  // The two nodes feed each other, so the walk ends only if it remembers the nodes it has already
  // collected.
  ASSERT_TRUE(OxNodeLink(b, OtString("input1"), a));
  ASSERT_TRUE(OxNodeLink(a, OtString("input1"), b));
  OxNodeSet nodes;
  CollectUpstreamNodes(a, nodes);
  EXPECT_EQ(nodes, (OxNodeSet{a, b}));
}

TEST_F(OxNodeGraphTest, ShapeShaderWalkCollectsEveryShaderNetwork) {
  OtNode* sphere = Node("sphere", "/sphere");
  OtNode* first = Node("standard_surface", "/first");
  OtNode* second = Node("standard_surface", "/second");
  OtNode* texture = Node("image", "/texture");
  ASSERT_TRUE(OxNodeLink(texture, OtString("base_color"), second));
  OtArray* shaders = OxArrayAllocate(2, 1, OX_TYPE_NODE);
  OxArraySetPtr(shaders, 0, first);
  OxArraySetPtr(shaders, 1, second);
  OxNodeSetArray(sphere, OtString("shader"), shaders);

  OxNodeSet nodes;
  CollectShapeShaderNodes(sphere, nodes);
  // The shape itself is left out, unlike the start node of CollectUpstreamNodes. The texture comes
  // in through the second shader, so the walk must not stop after the first array entry.
  EXPECT_EQ(nodes, (OxNodeSet{first, second, texture}));
  EXPECT_TRUE(ArrayContainsPointer(OxNodeGetArray(sphere, OtString("shader")), second));
  // The array is searched for direct entries only; a node linked to one of its shaders does not
  // count.
  EXPECT_FALSE(ArrayContainsPointer(OxNodeGetArray(sphere, OtString("shader")), texture));
  EXPECT_FALSE(ArrayContainsPointer(nullptr, nullptr));
}

TEST_F(OxNodeGraphTest, InstanceChainsResolveToTheirPolymesh) {
  OtNode* mesh = Node("polymesh", "/mesh");
  OtNode* inner = Node("ginstance", "/inner");
  OtNode* outer = Node("ginstance", "/outer");
  // The chain runs from outer over inner to the mesh, so one look at the direct target would not
  // be enough.
  OxNodeSetPtr(inner, OtString("node"), mesh);
  OxNodeSetPtr(outer, OtString("node"), inner);
  EXPECT_TRUE(ResolvesToPolymesh(outer));
  EXPECT_TRUE(ResolvesToPolymesh(mesh));
  EXPECT_FALSE(ResolvesToPolymesh(Node("ginstance", "/empty")));
  EXPECT_FALSE(ResolvesToPolymesh(Node("sphere", "/ball")));
  EXPECT_FALSE(ResolvesToPolymesh(nullptr));

  OtNode* loopA = Node("ginstance", "/loop_a");
  OtNode* loopB = Node("ginstance", "/loop_b");
  OxNodeSetPtr(loopA, OtString("node"), loopB);
  OxNodeSetPtr(loopB, OtString("node"), loopA);
  // Instances that point at each other never reach a mesh, so the walk has to stop and say no.
  EXPECT_FALSE(ResolvesToPolymesh(loopA));
}

TEST_F(OxNodeGraphTest, PolymeshAreaSumsFanTriangles) {
  OtNode* mesh = Node("polymesh", "/mesh");
  // A unit quad, a triangle of area 2 and a degenerate two-corner polygon.
  const OtVector points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 5, 5}, {6, 6, 6}};
  OtArray* vlist = OxArrayAllocate(9, 1, OX_TYPE_VECTOR);
  for (uint32_t i = 0; i < 9; ++i) OxArraySetVec(vlist, i, points[i]);
  OtArray* nsides = OxArrayAllocate(3, 1, OX_TYPE_UINT);
  // The sides use up the nine points in order: 0 to 3 for the quad, 4 to 6 for the triangle, 7 and
  // 8 for the two-corner polygon.
  OxArraySetUInt(nsides, 0, 4);
  OxArraySetUInt(nsides, 1, 3);
  OxArraySetUInt(nsides, 2, 2);
  OxNodeSetArray(mesh, OtString("vlist"), vlist);
  OxNodeSetArray(mesh, OtString("nsides"), nsides);
  // The quad splits into two triangles of 0.5, the triangle adds 2 and two corners enclose
  // nothing: 0.5 + 0.5 + 2 + 0 = 3.
  EXPECT_NEAR(PolymeshSurfaceArea(mesh), 3.0, 1e-6);
}

TEST_F(OxNodeGraphTest, OslJobSetsTheCodeOnACoreThread) {
  OtNode* osl = Node("osl", "/osl");
  // The thread works on this local object through a pointer, so it must stay alive until the wait
  // below has returned.
  OslCodeJob job{osl, "shader s() {}"};
  OtThread* thread = OxThreadCreate(OslCodeThreadProc, &job, 2);
  ASSERT_NE(thread, nullptr);
  OxThreadWait(thread);
  OxThreadClose(thread);
  EXPECT_STREQ(OxNodeGetStr(osl, OtString("code")).c_str(), "shader s() {}");
  // A job without a node has nothing to set, and it still ends with 0.
  OslCodeJob empty;
  EXPECT_EQ(OslCodeThreadProc(&empty), 0u);
}

TEST_F(OxNodeGraphTest, TestSceneHasCameraSphereAndLight) {
  BuildTestScene(universe, nullptr);
  const OtNode* options = OxUniverseGetOptions(universe);
  EXPECT_EQ(OxNodeGetInt(options, OtString("xres")), 640);
  EXPECT_EQ(OxNodeGetInt(options, OtString("yres")), 480);
  const OtNode* camera = OxNodeLookUpByName(universe, OtString("/camera"));
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(OxNodeGetVec(camera, OtString("position")).z, 1.14f);
  EXPECT_NE(OxNodeLookUpByName(universe, OtString("/sphere")), nullptr);
  EXPECT_NE(OxNodeLookUpByName(universe, OtString("/light")), nullptr);
}

}  // namespace ox_node_graph_test
