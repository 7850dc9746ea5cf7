// The value, object and displacement nodes: inputs kept in step and shown by type, the
// object node's parameter choice kept three ways, and the displacement mode switch.
#include "ShaderGraphNodeFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "c4d_baseobject.h"
#include "host_testing_app.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shadernodes/OstrelDisplacementShader.h"
#include "plugin/shadernodes/OstrelObjectShader.h"
#include "plugin/shadernodes/OstrelValueShader.h"
#include "plugin/translators/framework/TranslatorHostIds.h"

namespace value_object_displacement_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// These nodes have operator ids of their own, so they are created from that id and not from a
// shader entry as Node does.
class OwnValueNodes : public ShaderGraphNodeTest {
protected:
  GvNode* Make(Int32 operatorId) {
    GvNode* node = master->CreateNode(master->GetRoot(), operatorId);
    // A failed creation is only reported here, because the fatal assertions of googletest cannot
    // be used in a function that returns a value. The caller still receives the null pointer.
    EXPECT_NE(node, nullptr) << operatorId;
    return node;
  }
  // Which of the ids the node's description shows (not hidden).
  static std::vector<Int32> Shown(GvNode* node, const std::vector<Int32>& ids) {
    OwnedDescription description;
    // The flags start empty, so the loaded bit checked below must have been set by the node's own
    // description code.
    DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
    EXPECT_TRUE(node->GetNodeData()->GetDDescription(node, description, flags));
    EXPECT_TRUE(flags & DESCFLAGS_DESC_LOADED);
    std::vector<Int32> shown;
    for (Int32 id : ids) {
      // An id the description does not contain is treated like a hidden one. The result keeps the
      // order of ids, and expected lists have to follow that order.
      const BaseContainer* settings = description->GetParameterI(DescID(id));
      if (settings && !settings->GetBool(DESC_HIDE)) shown.push_back(id);
    }
    return shown;
  }
};

const std::vector<Int32> kValueInputs = {VALUE_INPUT_INT,   VALUE_INPUT_FLOAT,  VALUE_INPUT_VECTOR,
                                         VALUE_INPUT_COLOR, VALUE_INPUT_STRING, VALUE_INPUT_VECTOR_METER};

TEST_F(OwnValueNodes, ValueShowsOnlyTheInputOfItsType) {
  GvNode* value = Make(kOstrelValueNodeId);
  EXPECT_EQ(Data(value).GetInt32(VALUE_DATA_TYPE), 3);
  EXPECT_EQ(Data(value).GetCount(), 8) << "the seven values and the mark of applied defaults, no entry defaults";
  EXPECT_EQ(Shown(value, kValueInputs), std::vector<Int32>{VALUE_INPUT_COLOR});
  // Types 5 and 9 match none of the six inputs, so all of them are hidden instead of one being
  // picked as a fallback.
  const std::pair<Int32, std::vector<Int32>> cases[] = {
      {0, {VALUE_INPUT_INT}}, {4, {VALUE_INPUT_STRING}}, {6, {VALUE_INPUT_VECTOR_METER}}, {5, {}}, {9, {}}};
  for (const auto& [type, shown] : cases) {
    // The type is written without any message. The description is built again on each call to
    // Shown and must follow the stored type by itself.
    Data(value).SetInt32(VALUE_DATA_TYPE, type);
    EXPECT_EQ(Shown(value, kValueInputs), shown) << type;
  }
}

// Editing one numeric input rewrites the others. A single number fills all components of the
// vectors, and a vector passes its x component to the float and integer inputs.
TEST_F(OwnValueNodes, ValueKeepsTheNumericInputsInStep) {
  GvNode* value = Make(kOstrelValueNodeId);
  SetByUser(value, VALUE_INPUT_FLOAT, GeData(2.7));
  EXPECT_EQ(Data(value).GetInt32(VALUE_INPUT_INT), 2);
  for (Int32 id : {VALUE_INPUT_VECTOR, VALUE_INPUT_VECTOR_METER, VALUE_INPUT_COLOR})
    EXPECT_EQ(Data(value).GetVector(id), Vector(2.7)) << id;
  // A negative value separates truncation from rounding down: -2.7 becomes -2, where rounding down
  // would give -3.
  SetByUser(value, VALUE_INPUT_FLOAT, GeData(-2.7));
  EXPECT_EQ(Data(value).GetInt32(VALUE_INPUT_INT), -2);

  // The x component 0.5 goes to the float input and is cut to 0 for the integer, while the other
  // vector inputs receive all three components.
  SetByUser(value, VALUE_INPUT_COLOR, GeData(Vector(0.5, 1, 0)));
  EXPECT_EQ(Data(value).GetFloat(VALUE_INPUT_FLOAT), 0.5);
  EXPECT_EQ(Data(value).GetInt32(VALUE_INPUT_INT), 0);
  EXPECT_EQ(Data(value).GetVector(VALUE_INPUT_VECTOR), Vector(0.5, 1, 0));

  SetByUser(value, VALUE_INPUT_INT, GeData(Int32(7)));
  EXPECT_EQ(Data(value).GetFloat(VALUE_INPUT_FLOAT), 7.0);
  EXPECT_EQ(Data(value).GetVector(VALUE_INPUT_VECTOR_METER), Vector(7.0));

  SetByUser(value, VALUE_INPUT_STRING, GeData(String("text")));
  EXPECT_EQ(Data(value).GetInt32(VALUE_INPUT_INT), 7) << "the text input is not synchronised";
  // The type is still the 3 it started with: editing an input never selects that input's type.
  EXPECT_EQ(Data(value).GetInt32(VALUE_DATA_TYPE), 3);
}

// Converting a float outside the integer range is undefined in C++, so such values need a defined
// result before the integer input can follow them.
TEST_F(OwnValueNodes, FloatsBeyondTheIntegerRangeSaturate) {
  const Float nan = std::numeric_limits<Float>::quiet_NaN();
  const Float inf = std::numeric_limits<Float>::infinity();
  // NaN gives 0 and values beyond the range stop at its ends. 2147483647.9 lies above the largest
  // Int32 but still yields 2147483647, and -3.99 loses its fraction towards zero.
  const std::pair<Float, Int32> cases[] = {
      {nan, 0}, {1e300, std::numeric_limits<Int32>::max()}, {-inf, std::numeric_limits<Int32>::min()},
      {2147483647.9, std::numeric_limits<Int32>::max()}, {-3.99, -3}};
  for (const auto& [in, out] : cases) EXPECT_EQ(SaturatingTruncate(in), out) << in;
  GvNode* value = Make(kOstrelValueNodeId);
  SetByUser(value, VALUE_INPUT_VECTOR, GeData(Vector(nan, 1, 2)));
  // The fallback of -1 tells a stored 0 from a missing entry. The zero comes from the x component,
  // which is NaN.
  EXPECT_EQ(Data(value).GetInt32(VALUE_INPUT_INT, -1), 0);
}

// ---- object node

class OwnObjectNode : public OwnValueNodes {
protected:
  void SetUp() override {
    OwnValueNodes::SetUp();
    hosttest::ResetUserInterface();
    cube = BaseObject::Alloc(Ocube);
    cube->SetName(String("Cube"));
    // The document owns the cube from here on, so the fixture does not free it.
    doc->InsertObject(cube, nullptr, nullptr);
    node = Make(kOstrelObjectNodeId);
    SetByUser(node, OBJECT_REF, GeData(static_cast<BaseList2D*>(cube)));
  }
  void Choose(Int32 id) {
    // The answer has to be in place before the press, because the popup is opened and answered
    // while the button message is handled. An id of 0 stands for closing the menu.
    hosttest::ScriptPopupAnswer(id);
    Press(node, OBJECT_PARAM_POPUP);
  }
  BaseObject* cube = nullptr;
  GvNode* node = nullptr;
};

// A choice is kept as an id, a readable name and a data type, and all three must change together.
// Entries of a sub-menu carry its title in the name, as in "Global Matrix > v2".
TEST_F(OwnObjectNode, ChoicesStoreTheirNameAndDataType) {
  struct Case {
    Int32 id;
    const char* name;
    Int32 dataType;
  };
  const Case cases[] = {
      {OBJECT_MENU_GLOBAL_POSITION, "Global Position", 90000},
      {OBJECT_MENU_MATRIX_V2, "Global Matrix > v2", DTYPE_VECTOR},
      {OBJECT_MENU_MATRIX, "Global Matrix", DTYPE_MATRIX},
      {901, "Visible in Editor", DTYPE_LONG},  // a parameter of the cube's own description
      {903, "P", 90000},                      // a vector in metres
  };
  for (const Case& c : cases) {
    Choose(c.id);
    EXPECT_EQ(Data(node).GetInt32(OBJECT_PARAM), c.id);
    EXPECT_EQ(Data(node).GetString(OBJECT_PARAM_STR), String(c.name)) << c.id;
    EXPECT_EQ(Data(node).GetInt32(OBJECT_PARAM_DATATYPE), c.dataType) << c.id;
  }
  // The menu shown: global entries first, the Global Matrix sub-menu under 100.
  const BaseContainer menu = hosttest::Popups().back().menu;
  EXPECT_EQ(menu.GetString(OBJECT_MENU_GLOBAL_POSITION), String("Global Position"));
  // In a popup container, entry 1 of a sub-menu holds the title and is not a choice.
  EXPECT_EQ(menu.GetContainer(OBJECT_MENU_GLOBAL_MATRIX).GetString(1), String("Global Matrix"));
  EXPECT_EQ(hosttest::Popups().back().x, MOUSEPOS);
  // Closing the menu without a choice changes nothing.
  Choose(0);
  // 903 is the last choice made in the loop above.
  EXPECT_EQ(Data(node).GetInt32(OBJECT_PARAM), 903);
  EXPECT_EQ(node->GetNodeData<OstrelObjectShader>()->GetTitle(node), String("Cube (object)"));
}

TEST_F(OwnObjectNode, TypedNamesSwitchTheChoiceOrAreReplaced) {
  Choose(OBJECT_MENU_GLOBAL_POSITION);
  // Text that matches no parameter is discarded, and the name of the current choice is put back so
  // that name and id never disagree.
  SetByUser(node, OBJECT_PARAM_STR, GeData(String("no such parameter")));
  EXPECT_EQ(Data(node).GetString(OBJECT_PARAM_STR), String("Global Position"));
  EXPECT_EQ(Data(node).GetInt32(OBJECT_PARAM), OBJECT_MENU_GLOBAL_POSITION);

  // The last part of the name is enough to find the entry. The typed "v3" is then replaced by the
  // full "Global Matrix > v3", and the id and data type follow.
  SetByUser(node, OBJECT_PARAM_STR, GeData(String("v3")));
  EXPECT_EQ(Data(node).GetInt32(OBJECT_PARAM), OBJECT_MENU_MATRIX_V3);
  EXPECT_EQ(Data(node).GetString(OBJECT_PARAM_STR), String("Global Matrix > v3"));
  EXPECT_EQ(Data(node).GetInt32(OBJECT_PARAM_DATATYPE), DTYPE_VECTOR);
}

TEST_F(OwnObjectNode, AMaterialOffersItsPortParametersOnlyAndNoLinkNothing) {
  // The cube's menu is built first as a contrast: the entry exists for an object, so its absence
  // below is due to the link now pointing to a material.
  BaseContainer cubeMenu;
  node->GetNodeData<OstrelObjectShader>()->BuildParamMenu(node, cubeMenu);
  EXPECT_TRUE(cubeMenu.GetDataPointer(OBJECT_MENU_GLOBAL_POSITION));

  SetByUser(node, OBJECT_REF, GeData(static_cast<BaseList2D*>(material)));
  BaseContainer menu;
  node->GetNodeData<OstrelObjectShader>()->BuildParamMenu(node, menu);
  EXPECT_FALSE(menu.GetDataPointer(OBJECT_MENU_GLOBAL_POSITION));
  EXPECT_FALSE(menu.GetDataPointer(OBJECT_MENU_GLOBAL_MATRIX));
  EXPECT_EQ(node->GetNodeData<OstrelObjectShader>()->GetTitle(node), String("Net (object)"));

  GvNode* unlinked = Make(kOstrelObjectNodeId);
  // -1 means that no parameter is chosen, since 0 is already the answer for a closed menu.
  EXPECT_EQ(Data(unlinked).GetInt32(OBJECT_PARAM), -1);
  BaseContainer none;
  unlinked->GetNodeData<OstrelObjectShader>()->BuildParamMenu(unlinked, none);
  EXPECT_EQ(none.GetCount(), 0);
  hosttest::ScriptPopupAnswer(0);
  Press(unlinked, OBJECT_PARAM_POPUP);
  EXPECT_EQ(Data(unlinked).GetInt32(OBJECT_PARAM), -1);
}

// ---- displacement node

const Int32 kNormalInput = 737403364, kNormalScale = 748850620, kVectorInput = 382360462, kVectorScale = 393807718;
// Mode 0 uses the normal input and mode 1 the vector input; each has its own scale parameter.
const Int32 kMode = 1127687121;

TEST_F(OwnValueNodes, DisplacementShowsTheGroupOfItsMode) {
  GvNode* node = Make(kOstrelDisplacementNodeId);
  EXPECT_EQ(Data(node).GetInt32(kMode, -1), 0);
  EXPECT_EQ(Data(node).GetFloat(kNormalScale), 1.0);
  EXPECT_EQ(Data(node).GetInt32(394274602), 1) << "vector space";
  const std::vector<Int32> groups = {DISPLACEMENT_NORMAL_GROUP, DISPLACEMENT_VECTOR_GROUP};
  EXPECT_EQ(Shown(node, groups), std::vector<Int32>{DISPLACEMENT_NORMAL_GROUP});
  Data(node).SetInt32(kMode, 1);
  EXPECT_EQ(Shown(node, groups), std::vector<Int32>{DISPLACEMENT_VECTOR_GROUP});
  hosttest::ClearConsole();
  // Mode 2 belongs to neither group. Both are hidden and the console names the value, so a bad
  // mode does not pass silently as one of the valid ones.
  SetByUser(node, kMode, GeData(Int32(2)));
  EXPECT_TRUE(Shown(node, groups).empty());
  const auto lines = hosttest::ConsoleLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("Unexpected displacement mode: 2") != std::string::npos; }));

  std::vector<Int32> inputs;
  // The mode is still 2 here and both groups are hidden, yet all six inputs are listed: the port
  // list does not depend on what the description shows.
  node->GetNodeData<OstrelShaderGvOperatorData>()->GetPortList(node, GV_PORT_INPUT, inputs);
  std::sort(inputs.begin(), inputs.end());
  EXPECT_EQ(inputs, (std::vector<Int32>{382360462, 393807718, 588313519, 737403364, 748850620, 1762879056}));
}

// Switching the mode moves the input, its scale and their connections to the parameters of the new
// mode, so a user does not have to wire the node again.
TEST_F(OwnValueNodes, DisplacementModeCarriesInputAndScaleOver) {
  GvNode* node = Make(kOstrelDisplacementNodeId);
  GvNode* texture = Node("image", "tex");
  GvNode* amount = Node("flat", "amount");
  // The mode is set directly, so no transfer takes place before the vector side has been filled
  // and connected.
  Data(node).SetInt32(kMode, 1);
  Data(node).SetVector(kVectorInput, Vector(0.2, 0.5, 0.7));
  Data(node).SetFloat(kVectorScale, 3.0);
  Connect(texture, node, kVectorInput);
  Connect(amount, node, kVectorScale);
  OstrelGvShaderNode wrapped(node);
  // Returns the node connected to an input, or null when nothing feeds it, so that moved and
  // removed connections can be checked in the same way.
  auto feeding = [&](Int32 id) {
    OstrelShaderPort port = OstrelShaderNetwork::GetInputConnection(&wrapped, OstrelShaderParam(id), false);
    return port.node && port.node->IsValid() ? static_cast<OstrelGvShaderNode*>(port.node)->GetGvNode() : nullptr;
  };

  // The normal input is a single float, so it takes the x component of (0.2, 0.5, 0.7). The
  // connection is moved and not copied, which leaves the vector input without a source.
  SetByUser(node, kMode, GeData(Int32(0)));
  EXPECT_EQ(Data(node).GetFloat(kNormalInput), 0.2);
  EXPECT_EQ(Data(node).GetFloat(kNormalScale), 3.0);
  EXPECT_EQ(feeding(kNormalInput), texture);
  EXPECT_EQ(feeding(kNormalScale), amount);
  EXPECT_EQ(feeding(kVectorInput), nullptr);

  Data(node).SetFloat(kNormalInput, 0.4);
  // New y and z values show what the way back may change: only x is overwritten, so (1, 2, 3) with
  // a normal input of 0.4 becomes (0.4, 2, 3).
  Data(node).SetVector(kVectorInput, Vector(1, 2, 3));
  Data(node).SetFloat(1762879056, 0.25);
  SetByUser(node, kMode, GeData(Int32(1)));
  EXPECT_EQ(Data(node).GetVector(kVectorInput), Vector(0.4, 2, 3));
  EXPECT_EQ(feeding(kVectorInput), texture);
  EXPECT_EQ(feeding(kVectorScale), amount);
  EXPECT_EQ(Data(node).GetFloat(1762879056), 0.25) << "the zero value is never touched";
}

}  // namespace

}  // namespace value_object_displacement_test
