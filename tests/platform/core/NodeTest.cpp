/*
 * Covers the life of scene nodes: creation by entry name, lookup, typed and user parameters,
 * cloning, links, iteration, attribute text, operator inputs and destruction. Each test builds
 * nodes in the fixture's universe, changes them through the setters and reads them back through
 * the getters. Refused calls are checked twice, by their result or the unchanged value and, in
 * several tests, by the fixture's running totals of errors and warnings, so the order of the calls
 * matters to the expected numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/CoreFixture.h"

using CoreNode = CoreTest;

TEST_F(CoreNode, CreatesByEntryAndFindsByName) {
  OtNode* cam = OxNode(universe_, "persp_camera", "/cam");
  ASSERT_NE(cam, nullptr);
  EXPECT_TRUE(OxNodeIs(cam, "persp_camera"));
  EXPECT_EQ(OxNodeEntryGetType(OxNodeGetNodeEntry(cam)), OX_NODE_CAMERA);
  EXPECT_EQ(OxNodeLookUpByName(universe_, "/cam"), cam);
  EXPECT_EQ(OxNodeLookUpByName(universe_, "/nothing"), nullptr);
  EXPECT_STREQ(OxNodeGetName(cam).c_str(), "/cam");
  EXPECT_EQ(OxNodeGetUniverse(cam), universe_);

  // An unknown entry gives a null node and one error; the failed lookup above must not have
  // counted as one.
  EXPECT_EQ(OxNode(universe_, "no_such_entry", "/x"), nullptr);
  EXPECT_EQ(Errors(), 1);

  // The name is an ordinary string parameter to the caller, but writing it must also move the node
  // in the universe's name lookup.
  OxNodeSetStr(cam, "name", "/renamed");
  EXPECT_EQ(OxNodeLookUpByName(universe_, "/renamed"), cam);
  OxNodeDestroy(cam);
  EXPECT_EQ(OxNodeLookUpByName(universe_, "/renamed"), nullptr);
}

TEST_F(CoreNode, ParameterWritesAreCountedPerNodeWhileThreadsWrite) {
  // Each thread writes a node of its own, half of its writes to the watched parameter;
  // the written nodes are read meanwhile.
  constexpr int kThreads = 4, kWrites = 500;
  // Filled before the first thread starts and not resized afterwards, so the threads can index it
  // through the reference they capture.
  std::vector<OtNode*> nodes;
  for (int i = 0; i < kThreads; ++i)
    nodes.push_back(OxNode(universe_, "standard_surface", ("/n" + std::to_string(i)).c_str()));
  OtNode* gone = OxNode(universe_, "standard_surface", "/gone");
  // Clears the counts after the nodes are made, so that only the writes below are measured.
  OxTestingResetParameterWrites();
  std::atomic<int> watched{0};
  // The counter is atomic because the writes that trigger the callback come from another thread
  // than the one that reads it.
  OxTestingWatchParameter(nodes[0], "base", [&] { ++watched; });
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      // Odd n writes base and even n specular: of 500 writes to each node, 250 go to either
      // parameter.
      for (int n = 0; n < kWrites; ++n) OxNodeSetFlt(nodes[i], (n % 2) ? "base" : "specular", 0.5f);
    });
  // The results are dropped; the point is to read the list while it is being changed. What it
  // holds is checked once the threads have joined.
  for (int n = 0; n < 50; ++n) OxTestingWrittenNodes();
  for (std::thread& thread : threads) thread.join();
  // The callback refers to a local variable, so it is taken off before that variable goes out of
  // scope.
  OxTestingWatchParameter(nodes[0], "base", nullptr);

  // Only nodes[0] is watched, and only its base: 500 / 2 = 250 calls, though the four nodes took
  // 2000 writes together.
  EXPECT_EQ(watched, kWrites / 2);
  for (OtNode* node : nodes) EXPECT_EQ(OxTestingParameterWrites(node), kWrites);
  // A node written and then destroyed is no longer named.
  OxNodeSetFlt(gone, "base", 0.5f);
  OxNodeDestroy(gone);
  std::vector<const OtNode*> written = OxTestingWrittenNodes();
  // Both lists are sorted by address because the order in which written nodes are listed is no
  // part of the check.
  std::sort(written.begin(), written.end());
  std::vector<const OtNode*> expected(nodes.begin(), nodes.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(written, expected);
  OxTestingResetParameterWrites();
  EXPECT_TRUE(OxTestingWrittenNodes().empty());
  EXPECT_EQ(OxTestingParameterWrites(nodes[0]), 0);
}

TEST_F(CoreNode, EveryUniverseHasItsOwnOptions) {
  OtNode* options = OxUniverseGetOptions(universe_);
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(OxNodeIs(options, "options"));
  OtUniverse* other = OxUniverse();
  EXPECT_NE(OxUniverseGetOptions(other), options);
  // The universe already has its options node, so a second one is refused.
  EXPECT_EQ(OxNode(universe_, "options", "second"), nullptr);
  OxUniverseDestroy(other);
}

// One type's round trip. Plain function pointers are enough because the lambdas in the table
// capture nothing.
struct TypedCase {
  const char* name;
  void (*set)(OtNode*);
  bool (*check)(const OtNode*);
};

TEST_F(CoreNode, TypedParametersKeepTheirValues) {
  // The values are picked to show a wrong conversion: 4000000000 does not fit a signed 32-bit int,
  // opaque is set to false, and the matrix is checked at [3][1], the y offset 5 of the translation
  // (4, 5, 6). The enum case writes a name and reads it back both as index 0 and as text.
  const TypedCase cases[] = {
      {"byte", [](OtNode* n) { OxNodeSetByte(n, "visibility", 17); }, [](const OtNode* n) { return OxNodeGetByte(n, "visibility") == 17; }},
      {"int", [](OtNode* n) { OxNodeSetInt(n, "id", 5); }, [](const OtNode* n) { return OxNodeGetInt(n, "id") == 5; }},
      {"uint", [](OtNode* n) { OxNodeSetUInt(n, "id", 4000000000u); }, [](const OtNode* n) { return OxNodeGetUInt(n, "id") == 4000000000u; }},
      {"bool", [](OtNode* n) { OxNodeSetBool(n, "opaque", false); }, [](const OtNode* n) { return !OxNodeGetBool(n, "opaque"); }},
      {"float", [](OtNode* n) { OxNodeSetFlt(n, "radius", 2.5f); }, [](const OtNode* n) { return OxNodeGetFlt(n, "radius") == 2.5f; }},
      {"vector", [](OtNode* n) { OxNodeSetVec(n, "center", 1, 2, 3); }, [](const OtNode* n) { return OxNodeGetVec(n, "center") == OtVector{1, 2, 3}; }},
      {"matrix", [](OtNode* n) { OxNodeSetMatrix(n, "matrix", OxM4Translation({4, 5, 6})); },
       [](const OtNode* n) { return OxNodeGetMatrix(n, "matrix")[3][1] == 5.0f; }},
      {"pointer to node", [](OtNode* n) { OxNodeSetPtr(n, "shader", n); }, [](const OtNode* n) { return OxNodeGetPtr(n, "shader") == n; }},
      {"enum by name", [](OtNode* n) { OxNodeSetStr(n, "transform_type", "linear"); },
       [](const OtNode* n) { return OxNodeGetInt(n, "transform_type") == 0 && std::string(OxNodeGetStr(n, "transform_type").c_str()) == "linear"; }},
  };
  for (const TypedCase& c : cases) {
    // A fresh sphere for each case, named after it, so no case sees a value left by another.
    OtNode* n = OxNode(universe_, "sphere", c.name);
    c.set(n);
    EXPECT_TRUE(c.check(n)) << c.name;
  }
  OtNode* sh = OxNode(universe_, "standard_surface", "/sh");
  OxNodeSetRGB(sh, "base_color", 0.1f, 0.2f, 0.3f);
  EXPECT_EQ(OxNodeGetRGB(sh, "base_color"), (OtRGB{0.1f, 0.2f, 0.3f}));
  OtNode* img = OxNode(universe_, "image", "/img");
  OxNodeSetRGBA(img, "missing_texture_color", 1, 0, 0, 0.5f);
  EXPECT_EQ(OxNodeGetRGBA(img, "missing_texture_color"), (OtRGBA{1, 0, 0, 0.5f}));
  OxNodeSetStr(img, "filename", "tex.png");
  EXPECT_STREQ(OxNodeGetStr(img, "filename").c_str(), "tex.png");
  OtNode* uv = OxNode(universe_, "uv_transform", "/uv");
  OxNodeSetVec2(uv, "repeat", 2, 3);
  EXPECT_EQ(OxNodeGetVec2(uv, "repeat"), (OtVector2{2, 3}));
  // Holds for all the writes above: no setter took a parameter for one of another type.
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(CoreNode, DefaultsUnknownNamesAndBadTypes) {
  OtNode* cam = OxNode(universe_, "persp_camera", "/cam");
  EXPECT_FLOAT_EQ(OxNodeGetFlt(cam, "fov"), 54.43f);
  EXPECT_EQ(OxNodeGetMatrix(cam, "matrix"), OxM4Identity());
  // Warnings add up through this test: an unknown name makes one, text for a float two, an unknown
  // enum value three. None of them is an error that stops the caller.
  OxNodeSetFlt(cam, "no_such_param", 1);
  EXPECT_EQ(Warnings(), 1);
  OxNodeSetStr(cam, "fov", "wide");
  EXPECT_EQ(Warnings(), 2);
  // The refused text must leave the default in place, not zero.
  EXPECT_FLOAT_EQ(OxNodeGetFlt(cam, "fov"), 54.43f);
  // Moves the value off its default, so that the reset below has something to undo.
  OxNodeSetFlt(cam, "fov", 30);
  OxNodeSetStr(OxUniverseGetOptions(universe_), "bucket_scanning", "nowhere");
  EXPECT_EQ(Warnings(), 3);
  // Reset brings parameters back to their defaults but keeps the name, so the node can still be
  // found.
  OxNodeReset(cam);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(cam, "fov"), 54.43f);
  EXPECT_STREQ(OxNodeGetName(cam).c_str(), "/cam");
}

TEST_F(CoreNode, UserParametersByDeclaration) {
  OtNode* mesh = OxNode(universe_, "polymesh", "/mesh");
  EXPECT_TRUE(OxNodeDeclare(mesh, "user_id", "constant INT"));
  EXPECT_TRUE(OxNodeDeclare(mesh, "flag", "constant BOOL"));
  EXPECT_TRUE(OxNodeDeclare(mesh, "weights", "constant ARRAY FLOAT"));
  EXPECT_TRUE(OxNodeDeclare(mesh, "Pref", "varying VECTOR"));
  // An indexed declaration also creates a companion parameter named with the suffix idxs, here
  // uv2idxs, which is looked up and filled below.
  EXPECT_TRUE(OxNodeDeclare(mesh, "uv2", "indexed VECTOR2"));
  EXPECT_FALSE(OxNodeDeclare(mesh, "user_id", "constant INT"));  // taken
  EXPECT_FALSE(OxNodeDeclare(mesh, "vlist", "constant INT"));    // an entry parameter
  // The name odd is free, so these two fail for the unknown category and the unknown type alone.
  EXPECT_FALSE(OxNodeDeclare(mesh, "odd", "sometimes INT"));
  EXPECT_FALSE(OxNodeDeclare(mesh, "odd", "constant WIDGET"));

  const OtUserParamEntry* p = OxNodeLookUpUserParameter(mesh, "uv2");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(OxUserParamGetCategory(p), OX_USERDEF_INDEXED);
  EXPECT_EQ(OxUserParamGetType(p), OX_TYPE_VECTOR2);
  EXPECT_NE(OxNodeLookUpUserParameter(mesh, "uv2idxs"), nullptr);
  // The user lookup covers declared parameters only; vlist belongs to the entry.
  EXPECT_EQ(OxNodeLookUpUserParameter(mesh, "vlist"), nullptr);

  OxNodeSetInt(mesh, "user_id", 42);
  EXPECT_EQ(OxNodeGetInt(mesh, "user_id"), 42);
  OtArray* pref = OxArrayAllocate(4, 1, OX_TYPE_VECTOR);
  OxNodeSetArray(mesh, "Pref", pref);
  // The same pointer comes back: the node holds the array it was given, not a copy.
  EXPECT_EQ(OxNodeGetArray(mesh, "Pref"), pref);
  OxNodeSetArray(mesh, "uv2idxs", OxArrayAllocate(6, 1, OX_TYPE_UINT));
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(mesh, "uv2idxs")), 6u);
}

TEST_F(CoreNode, CloneCopiesValuesUserParametersAndLinks) {
  OxNode(universe_, "image", "/img");
  OtNode* drv = OxNode(universe_, "driver_exr", "/drv");
  OtNode* imager = OxNode(universe_, "imager_exposure", "/imager");
  OxNodeSetStr(drv, "filename", "a.exr");
  OxNodeDeclare(drv, "tag", "constant STRING");
  OxNodeSetStr(drv, "tag", "x");
  // Links the imager into the driver's input, so the clone has an incoming link to carry over.
  ASSERT_TRUE(OxNodeLink(imager, "input", drv));

  OtNode* left = OxNodeClone(drv, "/drv_left");
  ASSERT_NE(left, nullptr);
  EXPECT_STREQ(OxNodeGetName(left).c_str(), "/drv_left");
  EXPECT_STREQ(OxNodeGetStr(left, "filename").c_str(), "a.exr");
  EXPECT_STREQ(OxNodeGetStr(left, "tag").c_str(), "x");
  EXPECT_EQ(OxNodeGetLink(left, "input"), imager);
  // Changing the clone must not reach the source, which shows that the values were copied.
  OxNodeSetStr(left, "filename", "b.exr");
  EXPECT_STREQ(OxNodeGetStr(drv, "filename").c_str(), "a.exr");
}

TEST_F(CoreNode, IteratesByTypeMaskInCreationOrder) {
  OxNode(universe_, "sphere", "/s1");
  OxNode(universe_, "point_light", "/l1");
  OxNode(universe_, "polymesh", "/s2");
  OxNode(universe_, "gaussian_filter", "/f");
  std::vector<std::string> shapes;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe_, OX_NODE_SHAPE);
  while (!OxNodeIteratorFinished(it)) shapes.push_back(OxNodeGetName(OxNodeIteratorGetNext(it)).c_str());
  OxNodeIteratorDestroy(it);
  // The light and the filter made in between are skipped, and the two shapes keep their order.
  EXPECT_EQ(shapes, (std::vector<std::string>{"/s1", "/s2"}));

  int all = 0;
  // This loop relies on the iterator giving null at its end instead of asking whether it has
  // finished.
  it = OxUniverseGetNodeIterator(universe_, OX_NODE_ALL);
  while (OxNodeIteratorGetNext(it)) ++all;
  OxNodeIteratorDestroy(it);
  EXPECT_EQ(all, 5);  // with the options node
}

TEST_F(CoreNode, DestroyingASourceClearsReferencesToIt) {
  OtNode* tex = OxNode(universe_, "image", "/tex");
  OtNode* sh = OxNode(universe_, "standard_surface", "/sh");
  OtNode* sphere = OxNode(universe_, "sphere", "/s");
  // Two kinds of reference are set up: a link into a parameter and a node pointer held as a value.
  // Destroying the node they point to must clear either one, or they would dangle.
  OxNodeLink(tex, "base_color", sh);
  OxNodeSetPtr(sphere, "shader", sh);
  OxNodeDestroy(tex);
  EXPECT_FALSE(OxNodeIsLinked(sh, "base_color"));
  OxNodeDestroy(sh);
  EXPECT_EQ(OxNodeGetPtr(sphere, "shader"), nullptr);
}

TEST_F(CoreNode, AttributeTextSetsParameters) {
  OtNode* mat = OxNode(universe_, "lambert", "/mat");
  OtNode* s = OxNode(universe_, "sphere", "/s");
  // One line mixes types, so each value has to take just as many words as its type needs; center,
  // coming last, would be wrong if the array before it took too many or too few.
  ASSERT_TRUE(OxNodeSetAttributes(s, R"(visibility 1 opaque false shader "/mat" trace_sets ARRAY 2 1 STRING "a" "b" center 1 2 3)"));
  EXPECT_EQ(OxNodeGetByte(s, "visibility"), 1);
  EXPECT_FALSE(OxNodeGetBool(s, "opaque"));
  EXPECT_EQ(OxNodeGetPtr(s, "shader"), mat);
  EXPECT_STREQ(OxArrayGetStr(OxNodeGetArray(s, "trace_sets"), 1).c_str(), "b");
  EXPECT_EQ(OxNodeGetVec(s, "center"), (OtVector{1, 2, 3}));
  // Arrays as shape attribute lines give them: count, keys and type without the keyword.
  ASSERT_TRUE(OxNodeSetAttributes(s, "matte 0\ntrace_sets 2 1 STRING\n \"glass\"\n \"fog\"\n"));
  // The new array replaces the old one rather than adding to it: still two strings, now starting
  // with glass.
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(s, "trace_sets")), 2u);
  EXPECT_STREQ(OxArrayGetStr(OxNodeGetArray(s, "trace_sets"), 0).c_str(), "glass");
  // A value of the wrong type and an unknown name each fail the call with one error, two in all.
  EXPECT_FALSE(OxNodeSetAttributes(s, "radius big"));
  EXPECT_FALSE(OxNodeSetAttributes(s, "no_such 1"));
  EXPECT_EQ(Errors(), 2);
}

TEST_F(CoreNode, OperatorInputsAndTarget) {
  OtNode* merge = OxNode(universe_, "merge", "/merge");
  OtNode* a = OxNode(universe_, "set_parameter", "/a");
  OtNode* b = OxNode(universe_, "disable", "/b");
  // With -1 the input goes behind those already there, so a is at 0 and b at 1.
  EXPECT_TRUE(OxOpLink(a, merge, -1));
  EXPECT_TRUE(OxOpLink(b, merge, -1));
  // Only operators can be inputs; the sphere is refused and the count below stays at two.
  EXPECT_FALSE(OxOpLink(OxNode(universe_, "sphere", "/s"), merge, -1));
  OtArray* inputs = OxOpGetInputs(merge);
  ASSERT_EQ(OxArrayGetNumElements(inputs), 2u);
  EXPECT_EQ(OxArrayGetType(inputs), OX_TYPE_NODE);
  EXPECT_EQ(OxArrayGetPtr(inputs, 1), b);
  EXPECT_TRUE(OxOpUnlink(a, merge));
  EXPECT_FALSE(OxOpUnlink(a, merge));
  // Removing a closes the gap, so b moves from index 1 to 0.
  EXPECT_EQ(OxArrayGetPtr(OxOpGetInputs(merge), 0), b);

  EXPECT_TRUE(OxOpSetTarget(universe_, merge));
  EXPECT_EQ(OxOpGetTarget(universe_), merge);
  // The universe's target is a reference too, and is cleared along with the node.
  OxNodeDestroy(merge);
  EXPECT_EQ(OxOpGetTarget(universe_), nullptr);
}
