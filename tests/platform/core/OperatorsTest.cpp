// Operator graphs as a render applies them: what each operator does to the scene's nodes,
// the graph's order and plumbing, selections and statements that do not parse, and the
// universe as the caller built it again once the render has read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ox/materialx.h"
#include "ox/ox.h"
#include "ox_testing_operators.h"
#include "support/CoreFixture.h"
#include "support/TempFolderTree.h"

namespace operators_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The short form drops trailing zeros, so 5.0f gives 5 and 0.25f gives 0.25, as the tables below
// write them. Six significant digits with sign and exponent fit well within the buffer.
std::string Number(float f) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", f);
  return text;
}

// A parameter's value as text: numbers, tuples, strings, enumeration names, node names,
// arrays of strings, and of matrices the offset of the first key.
std::string ValueText(const OtNode* node, const char* name) {
  const OtParamEntry* param = OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(node), name);
  // Only parameters of the node's entry are found here; one declared by a user gives a question
  // mark, as does a type the switch does not handle. Such a result matches no expected value, so a
  // mistyped name in a table fails its case.
  if (!param) return "?";
  switch (OxParamGetType(param)) {
    case OX_TYPE_BYTE: return std::to_string(OxNodeGetByte(node, name));
    case OX_TYPE_INT: return std::to_string(OxNodeGetInt(node, name));
    case OX_TYPE_BOOLEAN: return OxNodeGetBool(node, name) ? "true" : "false";
    case OX_TYPE_FLOAT: return Number(OxNodeGetFlt(node, name));
    case OX_TYPE_RGB: {
      const OtRGB c = OxNodeGetRGB(node, name);
      return Number(c.r) + " " + Number(c.g) + " " + Number(c.b);
    }
    case OX_TYPE_STRING: return OxNodeGetStr(node, name).c_str();
    // An enum is stored as an index; the entry's list turns it into the name that statements use.
    case OX_TYPE_ENUM: return OxParamGetEnumValue(param, OxNodeGetInt(node, name)).c_str();
    case OX_TYPE_NODE: {
      const auto* target = static_cast<const OtNode*>(OxNodeGetPtr(node, name));
      // The std::string is made from the characters before the temporary name object is destroyed
      // at the end of the statement.
      return target ? OxNodeGetName(target).c_str() : "null";
    }
    case OX_TYPE_ARRAY: {
      const OtArray* array = OxNodeGetArray(node, name);
      std::string text;
      // A null array ends the loop at once and reads as empty text, the same as an array without
      // elements.
      for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) {
        if (i > 0) text += " ";
        // Elements are joined by single spaces, and empty strings keep their place: three elements
        // of which only the last is c read as two spaces and c.
        if (OxArrayGetType(array) == OX_TYPE_STRING) text += OxArrayGetStr(array, i).c_str();
        else if (OxArrayGetType(array) == OX_TYPE_MATRIX) {
          // The translation is in the fourth row, so the offset is m[3][0] to m[3][2].
          const OtMatrix m = OxArrayGetMtx(array, i);
          text += Number(m[3][0]) + " " + Number(m[3][1]) + " " + Number(m[3][2]);
        } else text += "#";
      }
      return text;
    }
    default: return "?";
  }
}

// Builds a new array of one key, which the callers hand straight to a node. An empty list gives an
// array of no elements.
OtArray* Strings(const std::vector<std::string>& texts) {
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(texts.size()), 1, OX_TYPE_STRING);
  for (size_t i = 0; i < texts.size(); ++i) OxArraySetStr(array, static_cast<uint32_t>(i), OtString(texts[i].c_str()));
  return array;
}

// A cube, a sphere, a lamp, two shaders (the cube grey), and operators made by the tests.
class OperatorsTest : public CoreTest {
 protected:
  // Only the cube has a shader. The sphere's stays null, which the look test relies on to tell an
  // assigned material from none.
  void SetUp() override {
    CoreTest::SetUp();
    cube_ = OxNode(universe_, "polymesh", "/Cube");
    sphere_ = OxNode(universe_, "sphere", "/Sphere");
    lamp_ = OxNode(universe_, "point_light", "/Lamp");
    grey_ = OxNode(universe_, "standard_surface", "/grey");
    red_ = OxNode(universe_, "standard_surface", "/red");
    OxNodeSetRGB(grey_, "base_color", 0.5f, 0.5f, 0.5f);
    OxNodeSetRGB(red_, "base_color", 0.8f, 0.1f, 0.1f);
    OxNodeSetPtr(cube_, "shader", grey_);
  }

  // Makes the operator but runs nothing: it takes effect once it is the target or an input of a
  // graph that is. Statements are kept in the order given, which matters when two write the same
  // parameter.
  OtNode* SetParameter(const std::string& name, const std::string& selection, const std::vector<std::string>& statements) {
    OtNode* op = OxNode(universe_, "set_parameter", OtString(name.c_str()));
    OxNodeSetStr(op, "selection", OtString(selection.c_str()));
    OxNodeSetArray(op, "assignment", Strings(statements));
    return op;
  }
  OtNode* Operator(const char* entry, const std::string& name, const std::string& selection = "") {
    OtNode* op = OxNode(universe_, entry, OtString(name.c_str()));
    // The selection is written even when it is empty, so it replaces whatever the entry has as its
    // default.
    OxNodeSetStr(op, "selection", OtString(selection.c_str()));
    return op;
  }
  // Makes the operator the root of the graph by writing it to the options node; null removes the
  // root. Each call replaces the one before, so a test can apply several graphs in turn.
  void Target(OtNode* op) { OxNodeSetPtr(OxUniverseGetOptions(universe_), "operator", op); }
  // The parameter's value while the graph is applied.
  std::string Applied(const OtNode* node, const char* param) {
    std::string value;
    // The text is copied out inside the callback because the node has its own value back once the
    // call returns.
    OxTestingWithOperatorsApplied(universe_, [&] { value = ValueText(node, param); });
    return value;
  }
  OtNode* Node(const char* name) { return OxNodeLookUpByName(universe_, name); }

  OtNode *cube_ = nullptr, *sphere_ = nullptr, *lamp_ = nullptr, *grey_ = nullptr, *red_ = nullptr;
};

TEST_F(OperatorsTest, SetParameterStatementsChangeTheSelectedNodes) {
  // Each row names the selection, the statements, and the one node and parameter to look at. Where
  // the result is the untouched value, such as visibility 255 or opaque true, the row checks that
  // the node was not selected. A single number fills a whole colour, so 0.25 becomes 0.25 0.25
  // 0.25, and writing index 2 of an empty array makes it three long, with two empty strings in
  // front.
  const struct Case {
    const char* selection;
    std::vector<std::string> statements;
    const char* node;
    const char* param;
    const char* expected;
  } cases[] = {
      {"/Cube", {"visibility = 0"}, "/Cube", "visibility", "0"},
      {"/Cube", {"shader = '/red'"}, "/Cube", "shader", "/red"},
      {"'/Cube'", {"shader = \"/red\""}, "/Cube", "shader", "/red"},
      {"/cube", {"visibility = 0"}, "/Cube", "visibility", "255"},  // names match as written
      {"*.(@type=='shape')", {"opaque = False"}, "/Sphere", "opaque", "false"},
      {"*.(@type=='shape' and not @node=='sphere')", {"opaque = False"}, "/Sphere", "opaque", "true"},
      {"*.(@node=='polymesh')", {"subdiv_iterations = 3"}, "/Cube", "subdiv_iterations", "3"},
      {"/Cube or /Sphere", {"matte = true"}, "/Sphere", "matte", "true"},
      {"* and not (/Cube or /Lamp)", {"visibility = 1"}, "/Sphere", "visibility", "1"},
      {"* and not (/Cube or /Lamp)", {"visibility = 1"}, "/Cube", "visibility", "255"},
      {"/C*", {"subdiv_type = 'catclark'"}, "/Cube", "subdiv_type", "catclark"},
      {"/[CD]ube", {"subdiv_type = linear"}, "/Cube", "subdiv_type", "linear"},
      {"/Lamp", {"color = (0.5, 0.25, 1)", "intensity = 2.5"}, "/Lamp", "color", "0.5 0.25 1"},
      {"/Lamp", {"color = (0.5, 0.25, 1)", "intensity = 2.5"}, "/Lamp", "intensity", "2.5"},
      {"/red", {"base_color = 0.25"}, "/red", "base_color", "0.25 0.25 0.25"},
      {"/Cube", {"matrix = [[1 0 0 0 0 1 0 0 0 0 1 0 0 2 0 1]]"}, "/Cube", "matrix", "0 2 0"},
      {"/Cube", {"trace_sets = ['a', 'b']", "trace_sets[1] = 'x'"}, "/Cube", "trace_sets", "a x"},
      {"/Cube", {"trace_sets[2] = 'c'"}, "/Cube", "trace_sets", "  c"},
      // The later of two statements on one parameter holds.
      {"/Cube", {"visibility = 3", "visibility = 2"}, "/Cube", "visibility", "2"},
      {"", {"visibility = 0"}, "/Cube", "visibility", "255"},  // an empty selection picks nothing
  };
  for (const Case& c : cases) {
    OtNode* op = SetParameter("/op", c.selection, c.statements);
    Target(op);
    EXPECT_EQ(Applied(Node(c.node), c.param), c.expected) << c.selection << " " << c.statements.front();
    // The next round makes another operator named /op, so this one has to go first.
    OxNodeDestroy(op);
  }
  // A selection that matches nothing is not an error, even when it is empty.
  EXPECT_EQ(Errors(), 0) << ::testing::PrintToString(Messages());
}

TEST_F(OperatorsTest, TheUniverseIsAsBuiltOnceTheRenderHasReadIt) {
  OtNode* image = OxNode(universe_, "image", "/tex");
  // The link is there to be overridden: an assignment to base_color has to hide it during the
  // render and give it back afterwards.
  OxNodeLink(image, "base_color", grey_);
  // Both nodes get all three statements, and each takes those it has parameters for: the cube its
  // visibility and shader, the grey shader its base_color.
  OtNode* op = SetParameter("/op", "/Cube or /grey", {"visibility = 0", "base_color = (1, 0, 0)", "shader = '/red'"});
  Target(op);
  OxTestingWithOperatorsApplied(universe_, [&] {
    EXPECT_EQ(OxNodeGetByte(cube_, "visibility"), 0);
    EXPECT_EQ(OxNodeGetPtr(cube_, "shader"), red_);
    EXPECT_EQ(ValueText(grey_, "base_color"), "1 0 0");
    EXPECT_EQ(OxNodeGetLink(grey_, "base_color"), nullptr) << "an assigned value is seen, not the link";
  });
  EXPECT_EQ(OxNodeGetByte(cube_, "visibility"), 255);
  EXPECT_EQ(OxNodeGetPtr(cube_, "shader"), grey_);
  EXPECT_EQ(ValueText(grey_, "base_color"), "0.5 0.5 0.5");
  // Restoring the value alone would not do; the link the assignment hid must be back as well.
  EXPECT_EQ(OxNodeGetLink(grey_, "base_color"), image);
  // Switched off, the operator leaves the cube alone at the next render.
  OxNodeSetBool(op, "enable", false);
  EXPECT_EQ(Applied(cube_, "visibility"), "255");
}

// The graph from the options' operator: inputs first, in their order, each operator once.
TEST_F(OperatorsTest, TheGraphRunsInputsFirstAndSwitchesFollowOneInput) {
  // Also sets matte, which the second operator leaves alone, so the switch cases below can tell
  // which of the two ran.
  OtNode* first = SetParameter("/first", "/Cube", {"visibility = 1", "matte = true"});
  OtNode* second = SetParameter("/second", "/Cube", {"visibility = 2"});
  OtNode* merge = Operator("merge", "/merge");
  OxOpLink(first, merge, -1);
  OxOpLink(second, merge, -1);
  // Were the first operator run again here, visibility would end at 1 instead of the 2 that the
  // second one writes.
  OxOpLink(first, merge, -1);  // met again: it has run already
  Target(merge);
  EXPECT_EQ(Applied(cube_, "visibility"), "2");

  // The merge is an input of this operator and so runs before it: visibility goes 1, 2, then 7.
  OtNode* on_top = SetParameter("/on_top", "/Cube", {"visibility = 7"});
  OxOpLink(merge, on_top, -1);
  Target(on_top);
  EXPECT_EQ(Applied(cube_, "visibility"), "7");
  // Switching an operator off drops its own statements but not the graph below it, so the 2 shows
  // through again.
  OxNodeSetBool(on_top, "enable", false);  // passes its inputs on
  EXPECT_EQ(Applied(cube_, "visibility"), "2");

  OtNode* choice = Operator("switch_operator", "/switch");
  OxOpLink(first, choice, -1);
  OxOpLink(second, choice, -1);
  Target(choice);
  // Index 0 runs only the first input, index 1 only the second, which leaves matte false. Index 5
  // has no input, so nothing runs and both values stay as built.
  const struct {
    int index;
    const char* visibility;
    const char* matte;
  } cases[] = {{0, "1", "true"}, {1, "2", "false"}, {5, "255", "false"}};
  for (const auto& c : cases) {
    OxNodeSetInt(choice, "index", c.index);
    EXPECT_EQ(Applied(cube_, "visibility"), c.visibility) << c.index;
    EXPECT_EQ(Applied(cube_, "matte"), c.matte) << c.index;
  }
  // Index 5 was applied twice, once to read visibility and once to read matte, and each
  // application warns once.
  EXPECT_EQ(Warnings(), 2) << "index 5 is named";

  // Without the options' operator the universe's target runs; "ignore_operators" runs none.
  Target(nullptr);
  // The options' operator has just been cleared, so the 2 below can only come from the universe's
  // own target.
  OxOpSetTarget(universe_, second);
  EXPECT_EQ(Applied(cube_, "visibility"), "2");
  // The target is still set; this switch alone brings the cube back to 255.
  OxNodeSetBool(OxUniverseGetOptions(universe_), "ignore_operators", true);
  EXPECT_EQ(Applied(cube_, "visibility"), "255");
}

TEST_F(OperatorsTest, AGraphThatFeedsItselfIsCutOnceAndStillRuns) {
  OtNode* a = SetParameter("/a", "/Cube", {"visibility = 1"});
  OtNode* b = SetParameter("/b", "/Sphere", {"visibility = 2"});
  // Each is the input of the other. Starting at b the walk goes to a, which asks for b again; that
  // step is cut, then a runs and b after it. Both values are therefore seen, and the error names
  // b, the operator that was met twice.
  OxOpLink(a, b, -1);
  OxOpLink(b, a, -1);
  Target(b);
  OxTestingWithOperatorsApplied(universe_, [&] {
    EXPECT_EQ(OxNodeGetByte(cube_, "visibility"), 1);
    EXPECT_EQ(OxNodeGetByte(sphere_, "visibility"), 2);
  });
  ASSERT_EQ(Errors(), 1);
  EXPECT_NE(Messages().back().find("set_parameter '/b': is its own input"), std::string::npos) << Messages().back();
}

TEST_F(OperatorsTest, SetTransformCombinesOrReplacesTheSelectedMatrices) {
  // The cube starts 10 along x, away from the origin, so that scaling or rotating about the
  // world's centre shows in its offset.
  OtArray* placed = OxArrayAllocate(1, 1, OX_TYPE_MATRIX);
  OxArraySetMtx(placed, 0, OxM4Translation({10, 0, 0}));
  OxNodeSetArray(cube_, "matrix", placed);
  OtNode* op = Operator("set_transform", "/move", "/Cube");
  Target(op);
  // Mode 0 combines with the cube's matrix and mode 1 replaces it. A global scale of 2 takes x
  // from 10 to 20, while a local one leaves the offset at 10. A global turn of 90 about z carries
  // (10, 0, 0) to (0, 10, 0). With a matrix of (0, 3, 0), mode 1 gives 0 3 0 and mode 0 gives 10 3
  // 0; a translate of 1 is added on top, giving 1 3 0.
  const struct Case {
    int mode;
    const char* type;
    OtVector translate, rotate, scale;
    std::vector<OtVector> keys;  // the operator's "matrix" keys, as offsets
    const char* expected;        // the offset of the cube's first key
  } cases[] = {
      {0, "local", {0, 5, 0}, {0, 0, 0}, {1, 1, 1}, {}, "10 5 0"},
      {0, "local", {0, 0, 0}, {0, 0, 0}, {2, 2, 2}, {}, "10 0 0"},  // scaled about the cube's own centre
      {0, "global", {0, 0, 0}, {0, 0, 0}, {2, 2, 2}, {}, "20 0 0"},  // scaled about the world's
      {0, "global", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {}, "0 10 0"},
      {1, "local", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {{0, 3, 0}}, "0 3 0"},  // the target's placement
      {0, "local", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {{0, 3, 0}}, "10 3 0"},
      {1, "local", {1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {{0, 3, 0}}, "1 3 0"},
  };
  for (const Case& c : cases) {
    OxNodeSetInt(op, "mode", c.mode);
    OxNodeSetStr(op, "transform_type", c.type);
    OxNodeSetVec(op, "translate", c.translate.x, c.translate.y, c.translate.z);
    OxNodeSetVec(op, "rotate", c.rotate.x, c.rotate.y, c.rotate.z);
    OxNodeSetVec(op, "scale", c.scale.x, c.scale.y, c.scale.z);
    // Without keys the array has no elements but still one key, so the key count passed is at
    // least 1. It is set in every round, or the matrix of the case before would carry over.
    OtArray* keys = OxArrayAllocate(c.keys.empty() ? 0 : 1, static_cast<uint8_t>(std::max<size_t>(c.keys.size(), 1)), OX_TYPE_MATRIX);
    for (size_t k = 0; k < c.keys.size(); ++k) OxArraySetMtx(keys, static_cast<uint32_t>(k), OxM4Translation(c.keys[k]));
    OxNodeSetArray(op, "matrix", keys);
    std::string offset;
    OxTestingWithOperatorsApplied(universe_, [&] {
      const OtMatrix m = OxArrayGetMtx(OxNodeGetArray(cube_, "matrix"), 0);
      // The turn leaves tiny remainders in place of exact zeros, so the offsets are rounded to
      // thousandths. Rounding a small negative gives minus zero, which would print as -0; adding
      // 0.0f makes it plain zero.
      offset = Number(std::round(m[3][0] * 1000) / 1000 + 0.0f) + " " + Number(std::round(m[3][1] * 1000) / 1000 + 0.0f) + " " +
               Number(std::round(m[3][2] * 1000) / 1000 + 0.0f);
    });
    EXPECT_EQ(offset, c.expected) << c.mode << " " << c.type;
  }
  // Three keys of a moving target give the still cube three keys: it moves with the target.
  OtArray* keys = OxArrayAllocate(1, 3, OX_TYPE_MATRIX);
  // The keys lie at x = 0, 1 and 2, so the last one tells whether the motion was carried over
  // whole.
  for (uint32_t k = 0; k < 3; ++k) OxArraySetMtx(keys, k, OxM4Translation({float(k), 0, 0}));
  OxNodeSetArray(op, "matrix", keys);
  OxNodeSetInt(op, "mode", 1);
  OxNodeSetVec(op, "translate", 0, 0, 0);
  OxTestingWithOperatorsApplied(universe_, [&] {
    const OtArray* moved = OxNodeGetArray(cube_, "matrix");
    // A failed assertion here leaves only the callback, which is enough to keep the next line from
    // reading a third key that does not exist.
    ASSERT_EQ(OxArrayGetNumKeys(moved), 3);
    EXPECT_FLOAT_EQ(OxArrayGetMtx(moved, 2)[3][0], 2.0f);
  });
  // The cube has its own single placement at x = 10 back, not a key of the target.
  EXPECT_FLOAT_EQ(OxArrayGetMtx(OxNodeGetArray(cube_, "matrix"), 0)[3][0], 10.0f);
}

TEST_F(OperatorsTest, DisableCollectionAndStringReplaceMarkTheSelectedNodes) {
  OtNode* disable = Operator("disable", "/off", "/Cube or /Lamp");
  Target(disable);
  OxTestingWithOperatorsApplied(universe_, [&] {
    EXPECT_TRUE(OxNodeIsDisabled(cube_));
    EXPECT_TRUE(OxNodeIsDisabled(lamp_));
    EXPECT_FALSE(OxNodeIsDisabled(sphere_));
  });
  // With this mode the same selection disables only shapes, so the lamp stays on although it is
  // selected.
  OxNodeSetStr(disable, "mode", "shapes");
  OxTestingWithOperatorsApplied(universe_, [&] {
    EXPECT_TRUE(OxNodeIsDisabled(cube_));
    EXPECT_FALSE(OxNodeIsDisabled(lamp_));
  });
  // Being disabled is undone after the render just like an assigned value.
  EXPECT_FALSE(OxNodeIsDisabled(cube_));

  // A collection made by one operator is what a later one selects.
  OtNode* collect = Operator("collection", "/collect", "/Sphere or /Lamp");
  OxNodeSetStr(collect, "collection", "hidden");
  // The collection is matched by pattern: hidden fits hid*. The link below matters, as the
  // collection has to be made before this selection is evaluated.
  OtNode* hide = SetParameter("/hide", "*.(@collection=='hid*')", {"visibility = 0"});
  OxOpLink(collect, hide, -1);
  Target(hide);
  OxTestingWithOperatorsApplied(universe_, [&] {
    EXPECT_EQ(OxNodeGetByte(sphere_, "visibility"), 0);
    EXPECT_EQ(OxNodeGetByte(cube_, "visibility"), 255);
  });

  // A declared parameter, not one of the entry's, so it is read directly further down; ValueText
  // would not find it.
  OxNodeDeclare(cube_, "note", "constant STRING");
  OxNodeSetStr(cube_, "note", "textures/old/wood.tx");
  OtNode* replace = Operator("string_replace", "/paths", "/Cube");
  OxNodeSetStr(replace, "match", "old");
  OxNodeSetStr(replace, "replace", "new");
  Target(replace);
  // An empty pattern covers every string parameter, no* covers note by its first letters, and
  // shader leaves note as it was.
  const struct {
    const char* parameter;
    const char* expected;
  } cases[] = {{"", "textures/new/wood.tx"}, {"no*", "textures/new/wood.tx"}, {"shader", "textures/old/wood.tx"}};
  for (const auto& c : cases) {
    OxNodeSetStr(replace, "parameter", c.parameter);
    std::string note;
    OxTestingWithOperatorsApplied(universe_, [&] { note = OxNodeGetStr(cube_, "note").c_str(); });
    EXPECT_EQ(note, c.expected) << c.parameter;
  }
  EXPECT_STREQ(OxNodeGetStr(cube_, "note").c_str(), "textures/old/wood.tx");
}

TEST_F(OperatorsTest, AnIncludedGraphRunsItsTargetInThePlaceOfTheInclude) {
  const TempFolderTree folder;
  const std::string file = folder.Path("graph.osc");
  {
    // The graph is built in a universe of its own and written to a file, so the operators reach
    // the test's scene only through the include.
    OtUniverse* graph = OxUniverse();
    OtNode* hide = OxNode(graph, "set_parameter", "/hide");
    OxNodeSetStr(hide, "selection", "/Cube");
    OxNodeSetArray(hide, "assignment", Strings({"visibility = 0"}));
    // The two operators are not linked and no target is set, so the file alone does not say which
    // one comes last.
    OtNode* matte = OxNode(graph, "set_parameter", "/matte");
    OxNodeSetStr(matte, "selection", "/Sphere");
    OxNodeSetArray(matte, "assignment", Strings({"matte = true"}));
    OtParamValueMap* params = OxParamValueMap();
    // Only operators are written; the scene the graph acts on is the one that includes it.
    OxParamValueMapSetInt(params, "mask", OX_NODE_OPERATOR);
    ASSERT_TRUE(OxSceneWrite(graph, file.c_str(), params, nullptr));
    OxParamValueMapDestroy(params);
    OxUniverseDestroy(graph);
  }
  OtNode* include = Operator("include_graph", "/include");
  OxNodeSetStr(include, "filename", file.c_str());
  Target(include);
  // Taken after the source universe is destroyed and before the first include runs, so a universe
  // left behind by a render would raise the later count.
  const int universes = OxTestingUniverseCount();
  // With no target named both operators of the file run; with one named only that one does. The
  // columns show it: /matte leaves the cube at 255, and /hide leaves the sphere's matte false.
  const struct {
    const char* target;
    const char* cube;
    const char* sphere;
  } cases[] = {{"", "0", "true"}, {"/matte", "255", "true"}, {"/hide", "0", "false"}};
  for (const auto& c : cases) {
    OxNodeSetStr(include, "target", c.target);
    EXPECT_EQ(Applied(cube_, "visibility"), c.cube) << c.target;
    EXPECT_EQ(Applied(sphere_, "matte"), c.sphere) << c.target;
  }
  EXPECT_EQ(OxTestingUniverseCount(), universes) << "the included graph's universe is gone";
  EXPECT_EQ(Errors(), 0);

  // A target the file does not have gives one error and changes nothing. The missing file then
  // gives the second, which is why the last message is the one about reading.
  OxNodeSetStr(include, "target", "/nothing");
  EXPECT_EQ(Applied(cube_, "visibility"), "255");
  OxNodeSetStr(include, "filename", folder.Path("missing.osc").c_str());
  EXPECT_EQ(Applied(cube_, "visibility"), "255");
  ASSERT_EQ(Errors(), 2) << ::testing::PrintToString(Messages());
  EXPECT_NE(Messages().back().find("include_graph '/include': cannot read"), std::string::npos) << Messages().back();
}

// A look written from one scene gives another scene's shapes the same materials.
TEST_F(OperatorsTest, AMaterialxLookAssignsItsMaterialsToTheShapes) {
  const TempFolderTree folder;
  const std::string file = folder.Path("look.mtlx");
  {
    OtUniverse* source = OxUniverse();
    // Bears the same name as the cube in the test's scene, which is how the look finds the shape
    // to assign to.
    OtNode* cube = OxNode(source, "polymesh", "/Cube");
    OtNode* blue = OxNode(source, "standard_surface", "blue");
    OxNodeSetRGB(blue, "base_color", 0.1f, 0.2f, 0.9f);
    OxNodeSetPtr(cube, "shader", blue);
    OxNodeSetBool(cube, "matte", true);
    // Writes the look studio and, of the shape properties, matte; zero means success.
    ASSERT_EQ(OxMaterialxWrite(source, file.c_str(), "studio", "matte", false), 0);
    OxUniverseDestroy(source);
  }
  // The selection is empty, yet the cube gets its material: here it does not limit the look,
  // whereas an empty selection makes set_parameter pick nothing.
  OtNode* op = Operator("materialx", "/look");
  OxNodeSetStr(op, "filename", file.c_str());
  OxNodeSetStr(op, "look", "studio");
  Target(op);
  // Counted in a lambda called on the spot, so the number can be const. It includes the operator
  // made above, and is compared at the end to show that no imported shader stayed.
  const size_t nodes_before = [&] {
    size_t n = 0;
    OtNodeIterator* it = OxUniverseGetNodeIterator(universe_, OX_NODE_ALL);
    while (!OxNodeIteratorFinished(it)) n += OxNodeIteratorGetNext(it) != nullptr;
    OxNodeIteratorDestroy(it);
    return n;
  }();
  OxTestingWithOperatorsApplied(universe_, [&] {
    const auto* shader = static_cast<const OtNode*>(OxNodeGetPtr(cube_, "shader"));
    ASSERT_NE(shader, nullptr);
    // Not the grey shader but one read from the file, known by its colour. The pointer must not be
    // kept past the callback, since such nodes are gone afterwards.
    ASSERT_NE(shader, grey_);
    EXPECT_EQ(ValueText(shader, "base_color"), "0.1 0.2 0.9");
    EXPECT_TRUE(OxNodeGetBool(cube_, "matte"));
    EXPECT_EQ(OxNodeGetPtr(sphere_, "shader"), nullptr) << "the look names the cube alone";
  });
  EXPECT_EQ(OxNodeGetPtr(cube_, "shader"), grey_);
  // With the selection moved to the sphere, the look has nothing to do: it names only the cube,
  // and the cube is no longer selected. Both of the cube's values stay as built.
  OxNodeSetBool(op, "assign_properties", false);
  OxNodeSetStr(op, "selection", "/Sphere");  // the look reaches only selected shapes
  EXPECT_EQ(Applied(cube_, "matte"), "false");
  EXPECT_EQ(Applied(cube_, "shader"), "/grey");

  // By material: the named material goes to the selected shapes.
  OxNodeSetInt(op, "assign_type", 1);
  // With this assign_type the look parameter holds a material's name instead: the shader blue was
  // written as blue_material. The sphere now gets it, although the look never named the sphere.
  OxNodeSetStr(op, "look", "blue_material");
  OxTestingWithOperatorsApplied(universe_, [&] {
    const auto* shader = static_cast<const OtNode*>(OxNodeGetPtr(sphere_, "shader"));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(ValueText(shader, "base_color"), "0.1 0.2 0.9");
  });
  size_t nodes_after = 0;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe_, OX_NODE_ALL);
  while (!OxNodeIteratorFinished(it)) nodes_after += OxNodeIteratorGetNext(it) != nullptr;
  OxNodeIteratorDestroy(it);
  // The file was applied several times by now, so even one leftover node for each render would
  // show.
  EXPECT_EQ(nodes_after, nodes_before) << "the materials read are gone with the render";
  EXPECT_EQ(Errors(), 0) << ::testing::PrintToString(Messages());
}

// Text that does not parse: one error naming the operator and what is wrong; the selection
// picks nothing, a statement is skipped, the other statements still apply.
TEST_F(OperatorsTest, BadSelectionsAndStatementsAreNamedOnceAndChangeNothing) {
  // The first six rows break the selection, the others the statement. Visibility stays at 255 in
  // both groups; what differs is whether the second statement, matte = true, still gets through.
  const struct Case {
    const char* selection;
    const char* statement;
    const char* error;  // part of the one error line
    const char* visibility;  // the cube's, with "matte = true" after the statement
  } cases[] = {
      {"/Cube and", "visibility = 0", "selection \"/Cube and\": missing name pattern", "255"},
      {"(/Cube", "visibility = 0", "missing ')'", "255"},
      {"/Cube)", "visibility = 0", "unexpected ')'", "255"},
      {"*.(@colour=='red')", "visibility = 0", "unknown attribute '@colour'", "255"},
      {"*.(@type='shape')", "visibility = 0", "expected '==' or '!='", "255"},
      {"'/Cube", "visibility = 0", "unclosed quote", "255"},
      {"/Cube", "visibility 0", "assignment \"visibility 0\": expected '='", "255"},
      {"/Cube", "visibility = ", "missing value", "255"},
      {"/Cube", "= 3", "expected a parameter name", "255"},
      {"/Cube", "visibility = 300", "expects a whole number from 0 to 255", "255"},
      {"/Cube", "visibility = 'high'", "expects a number", "255"},
      {"/Cube", "subdiv_type = 'smooth'", "is not one of the parameter's values", "255"},
      {"/Cube", "shader = '/missing'", "names no node ('/missing')", "255"},
      {"/Cube", "visibility[3] = 1", "is no array", "255"},
      {"/Cube", "visibility = (1, 2", "expected ',' or ')'", "255"},
      {"/Cube", "name = 'x'", "a node's name cannot be assigned", "255"},
      {"/Cube", "visibility = 1 2", "unexpected text after the value", "255"},
  };
  for (const Case& c : cases) {
    OtNode* op = SetParameter("/op", c.selection, {c.statement, "matte = true"});
    Target(op);
    // Messages and errors pile up over the rounds, so both counts are taken just before the graph
    // is applied; the index is then that of this round's first new message.
    const size_t before = Messages().size();
    const int errors = Errors();
    OxTestingWithOperatorsApplied(universe_, [&] {
      EXPECT_EQ(ValueText(cube_, "visibility"), c.visibility) << c.statement;
      // In this table the selections that parse are just those that read /Cube, so matte must be
      // true for them and false for the rest, where nothing was selected.
      EXPECT_EQ(OxNodeGetBool(cube_, "matte"), std::string(c.selection) == "/Cube") << c.selection;
    });
    // One more error and no more: the good second statement must not repeat the complaint about a
    // broken selection.
    EXPECT_EQ(Errors(), errors + 1) << c.selection << " " << c.statement;
    // Stops the test if nothing was reported, as the next line would index past the end.
    ASSERT_GT(Messages().size(), before);
    const std::string& line = Messages()[before];
    EXPECT_NE(line.find("set_parameter '/op': "), std::string::npos) << line;
    EXPECT_NE(line.find(c.error), std::string::npos) << line;
    OxNodeDestroy(op);
  }
  // A statement about a parameter no selected node has is a warning.
  Target(SetParameter("/lamp_only", "/Lamp", {"visibility = 0"}));
  // The lamp is selected but has no visibility, so the statement finds no taker; the cube has one
  // but is not selected and keeps its 255.
  EXPECT_EQ(Applied(cube_, "visibility"), "255");
  EXPECT_NE(Messages().back().find("no selected node has a parameter 'visibility'"), std::string::npos) << Messages().back();
}

}  // namespace

}  // namespace operators_test
