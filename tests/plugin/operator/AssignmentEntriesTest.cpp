// The assignment entries of a parameter-setting operator: their items per Mode, the defaults
// the first description writes, the enabling rule and the materials they link.
#include "OperatorGraphFixture.h"

#include "plugin/operator/AssignmentEntries.h"

namespace assignment_entries_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using AssignmentEntries = OperatorGraphTest;

// The entry's item offsets in description order (the Mode first).
std::vector<Int32> ItemOffsets(Description* description, Int32 i) {
  // Keeps only ids strictly between this entry's base and the next one's, so the group, whose id
  // is the base itself, and other entries' items drop out. Subtracting the base makes the result
  // independent of the entry: id base + 2 gives 2.
  std::vector<Int32> offsets;
  void* handle = description->BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID id, group;
  while (description->GetNext(handle, &settings, id, group)) {
    const Int32 item = id[0].id;
    if (item > AssignmentBase(i) && item < AssignmentBase(i + 1)) offsets.push_back(item - AssignmentBase(i));
  }
  description->BrowseFree(handle);
  return offsets;
}

TEST_F(AssignmentEntries, DescriptionShowsTheItemsOfTheEntrysMode) {
  // The offsets are compared in order, so moving an item in the description fails as surely as
  // losing one. Offset 2, the Mode, leads every list, and the unknown mode 42 shows nothing else.
  const std::vector<std::pair<Int32, std::vector<Int32>>> cases = {
      {kAssignExpression, {2, 5}},
      {kAssignShader, {2, 3, 10, 4}},
      {kAssignColor, {2, 6, 7}},
      {kAssignFloat, {2, 6, 8}},
      {kAssignInteger, {2, 6, 9}},
      {kAssignDisplacement, {2, 11, 12, 13, 14, 15, 16, 17, 18}},
      {kAssignSubdivision, {2, 19, 20}},
      {kAssignTransform, {2, 21}},
      {42, {2}},
  };
  for (const auto& [mode, offsets] : cases) {
    // Describing writes defaults into the data it is given, so each mode gets a container of its
    // own.
    BaseContainer data;
    // Entry 3 rather than 0, so that an item placed from another entry's base would be passed over
    // by ItemOffsets and fail the comparison.
    data.SetInt32(AssignmentBase(3) + ASSIGN_MODE, mode);
    OperatorDescription description;
    AddAssignmentDescription(data, description, 3, DescID(AssignmentBase(3)));
    EXPECT_EQ(ItemOffsets(description, 3), offsets) << "mode " << mode;
  }
  // The Mode choice in menu order; the integer value refuses 2147483647.
  BaseContainer data;
  data.SetInt32(AssignmentBase(0) + ASSIGN_MODE, kAssignInteger);
  OperatorDescription description;
  AddAssignmentDescription(data, description, 0, DescID(AssignmentBase(0)));
  const BaseContainer* cycle = description.Item(AssignmentBase(0) + ASSIGN_MODE)->GetContainerInstance(DESC_CYCLE);
  ASSERT_NE(cycle, nullptr);
  std::vector<Int32> order;
  for (Int index = 0; index < cycle->GetCount(); ++index) order.push_back(cycle->GetIndexId(index));
  EXPECT_EQ(order, (std::vector<Int32>{0, 1, 7, 5, 6, 2, 3, 4}));
  const BaseContainer* value = description.Item(AssignmentBase(0) + ASSIGN_INTEGER);
  // Written as a subtraction because 2147483648 does not fit an Int32 literal, so its negation
  // would have a wider type.
  EXPECT_EQ(value->GetInt32(DESC_MIN), -2147483647 - 1);
  EXPECT_EQ(value->GetInt32(DESC_MAX), 2147483646);
}

TEST_F(AssignmentEntries, FirstDescriptionFillsOnlyMissingHeightAndIterations) {
  BaseContainer data;
  const Int32 b = AssignmentBase(0);
  data.SetInt32(b + ASSIGN_MODE, kAssignDisplacement);
  OperatorDescription first;
  AddAssignmentDescription(data, first, 0, DescID(b));
  EXPECT_EQ(data.GetFloat(b + ASSIGN_DISP_HEIGHT), 100.0);
  // A stored zero differs from a missing value: a default written whenever the height reads as 0
  // would bring the 100 back here.
  data.SetFloat(b + ASSIGN_DISP_HEIGHT, 0.0);
  OperatorDescription again;
  AddAssignmentDescription(data, again, 0, DescID(b));
  EXPECT_EQ(data.GetFloat(b + ASSIGN_DISP_HEIGHT), 0.0);

  // Switching to Shader keeps the displacement values for later.
  data.SetInt32(b + ASSIGN_MODE, kAssignShader);
  OperatorDescription shader;
  AddAssignmentDescription(data, shader, 0, DescID(b));
  EXPECT_EQ(shader.Item(b + ASSIGN_DISP_HEIGHT), nullptr);
  // The pointer tells a stored value from an absent one; GetFloat would answer 0 for both, as the
  // stored height is 0 by now.
  EXPECT_NE(data.GetDataPointer(b + ASSIGN_DISP_HEIGHT), nullptr);

  data.SetInt32(b + ASSIGN_MODE, kAssignSubdivision);
  OperatorDescription subdivision;
  AddAssignmentDescription(data, subdivision, 0, DescID(b));
  EXPECT_EQ(data.GetInt32(b + ASSIGN_SUBDIV_ITERATIONS), 1);
}

TEST_F(AssignmentEntries, GraphNodeGroupsEveryCountedEntryWithItsEnableSwitch) {
  GvNode* node = Node("set_parameter");
  // Two entries means indices 0 and 1. Only the second gets an Enable value beforehand, so one
  // call shows both the written default and the kept choice.
  Data(node).SetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS, 2);
  Data(node).SetBool(AssignmentBase(1) + ASSIGN_ENABLE, false);
  OperatorDescription description;
  ASSERT_TRUE(Describe(node, description));
  ASSERT_NE(description.Item(AssignmentBase(1)), nullptr);
  // Names count from 1, so index 1 is Assignment 2; index 2 lies just past the count and must have
  // no group.
  EXPECT_EQ(description.Item(AssignmentBase(1))->GetString(DESC_NAME), String("Assignment 2"));
  EXPECT_TRUE(description.Item(AssignmentBase(1))->GetBool(DESC_DEFAULT));
  EXPECT_NE(description.Item(AssignmentBase(0) + ASSIGN_EXPRESSION), nullptr);
  EXPECT_EQ(description.Item(AssignmentBase(2)), nullptr);
  EXPECT_TRUE(Data(node).GetBool(AssignmentBase(0) + ASSIGN_ENABLE));   // written on first sight
  EXPECT_FALSE(Data(node).GetBool(AssignmentBase(1) + ASSIGN_ENABLE));  // the user's choice stays
}

TEST_F(AssignmentEntries, ItemsAreEnabledByTheEntrySwitchAndTheirOwnToggles) {
  struct Case {
    std::vector<std::pair<Int32, GeData>> values;
    Int32 item;
    bool enabled;
  };
  // Each case stores only the offsets it lists, and the rest stay absent. Height shows that both
  // switches count: Override on gives true with Enable on and false with it off. The Enable item
  // itself stays usable on empty data, or an entry could never be switched on.
  const std::vector<Case> cases = {
      {{}, ASSIGN_ENABLE, true},
      {{}, ASSIGN_EXPRESSION, false},  // never described: Enable absent reads as off
      {{{ASSIGN_ENABLE, GeData(true)}}, ASSIGN_EXPRESSION, true},
      {{{ASSIGN_ENABLE, GeData(true)}}, ASSIGN_SHADER_INDEX, false},
      {{{ASSIGN_ENABLE, GeData(true)}, {ASSIGN_SHADER_USE_INDEX, GeData(true)}}, ASSIGN_SHADER_INDEX, true},
      {{{ASSIGN_ENABLE, GeData(true)}, {ASSIGN_DISP_USE_INDEX, GeData(true)}}, ASSIGN_DISP_INDEX, true},
      {{{ASSIGN_ENABLE, GeData(true)}}, ASSIGN_DISP_AUTOBUMP, false},
      {{{ASSIGN_ENABLE, GeData(true)}, {ASSIGN_DISP_OVERRIDE, GeData(true)}}, ASSIGN_DISP_HEIGHT, true},
      {{{ASSIGN_ENABLE, GeData(false)}, {ASSIGN_DISP_OVERRIDE, GeData(true)}}, ASSIGN_DISP_HEIGHT, false},
      {{{ASSIGN_ENABLE, GeData(true)}, {ASSIGN_SUBDIV_TYPE, GeData(Int32(0))}}, ASSIGN_SUBDIV_ITERATIONS, false},
      {{{ASSIGN_ENABLE, GeData(true)}, {ASSIGN_SUBDIV_TYPE, GeData(Int32(2))}}, ASSIGN_SUBDIV_ITERATIONS, true},
  };
  for (const Case& c : cases) {
    BaseContainer data;
    for (const auto& [offset, value] : c.values) data.SetData(AssignmentBase(4) + offset, value);
    EXPECT_EQ(IsAssignmentParameterEnabled(data, AssignmentBase(4) + c.item), c.enabled) << "item " << c.item;
  }
}

TEST_F(AssignmentEntries, LinkedMaterialsAreCollectedOnce) {
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  // The document takes ownership here, so the test does not free the material.
  doc->InsertMaterial(material);
  BaseContainer data;
  data.SetInt32(AssignmentBase(0) + ASSIGN_MODE, kAssignShader);
  data.SetLink(AssignmentBase(0) + ASSIGN_SHADER, material);
  data.SetInt32(AssignmentBase(1) + ASSIGN_MODE, kAssignDisplacement);
  data.SetLink(AssignmentBase(1) + ASSIGN_DISPLACEMENT, material);
  data.SetInt32(AssignmentBase(2) + ASSIGN_MODE, kAssignExpression);
  data.SetLink(AssignmentBase(2) + ASSIGN_SHADER, material);  // not read in this Mode
  std::vector<BaseList2D*> links;
  // One list is passed through all three calls, so entry 1 must notice the material entry 0 has
  // already added, though it links it through a different item.
  for (Int32 i = 0; i < 3; ++i) CollectAssignmentLinks(doc, data, i, links);
  EXPECT_EQ(links, std::vector<BaseList2D*>{material});
}

}  // namespace

}  // namespace assignment_entries_test
