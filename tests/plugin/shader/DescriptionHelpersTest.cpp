// Shared decisions of the node descriptions: port start values, condition texts and the
// menu categories of shader menu paths.
#include <gtest/gtest.h>

#include <string>

#include "plugin/customgui/conversion/OstrelNodeDataTypes.h"
#include "plugin/customgui/conversion/OstrelCustomGuiConversion.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/shader/node/DescriptionHelpers.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/node/OstrelDescriptionDatabase.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"
#include "plugin/customgui/conversion/NodeSpaceDataTypes.h"
#include "plugin/util/ids/HashName.h"

namespace description_helpers_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The port start value of a renderer parameter of that type, widget and default.
maxon::Data Default(Int32 type, Int32 guiKind, const GeData& value) {
  // The other fields keep their initial values, so a table row depends on nothing but type, widget
  // and default.
  C4DOxParam param;
  param.type = type;
  param.guiKind = guiKind;
  param.defaultValue = value;
  return SetPortDefaultValue(param);
}

TEST(DescriptionHelpers, PortDefaultsByTypeAndWidget) {
  // The combo box rows expect a text hash that starts at 5381 and multiplies by 33 before adding
  // each character: "abc" gives ((5381 * 33 + 97) * 33 + 98) * 33 + 99 = 193485963, and an empty
  // text leaves 5381. The colour row gains an alpha of 1, and the 2-vector row drops the third
  // component.
  const struct {
    const char* what;
    maxon::Data value;
    maxon::Data expected;
  } cases[] = {
      {"checkbox of a float", Default(4, PARAM_GUI_CHECKBOX, GeData(0.5)), maxon::Data(true)},
      {"checkbox of a text", Default(10, PARAM_GUI_CHECKBOX, GeData(String("1"))), maxon::Data(false)},
      {"combo box of a text", Default(10, PARAM_GUI_COMBOBOX, GeData(String("abc"))), maxon::Data(Int64(193485963))},
      {"combo box of an empty text", Default(10, PARAM_GUI_COMBOBOX, GeData(String(""))), maxon::Data(Int64(5381))},
      {"an integer takes its port's type", Default(1, PARAM_GUI_NONE, GeData(Int32(7))), maxon::Data(Int64(7))},
      {"RGBA", Default(6, PARAM_GUI_NONE, GeData(Vector(0.2, 0.3, 0.4))), maxon::Data(maxon::ColorA{0.2, 0.3, 0.4, 1.0})},
      {"2-vector", Default(9, PARAM_GUI_NONE, GeData(Vector(1, 2, 3))), maxon::Data(Vector2d{1, 2})},
      {"a pointer has no port value", Default(8, PARAM_GUI_NONE, GeData(Int32(1))), maxon::Data()},
      // Link ports and object lists' count ports, whatever the parameter's own type.
      {"a text linking an object starts unlinked", Default(10, PARAM_GUI_OBJECT_LINK, GeData(String("Cube"))), maxon::Data()},
      {"a text listing objects lists none", Default(10, PARAM_GUI_OBJECT_LIST, GeData(String("Cube"))), maxon::Data(Int64(0))},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.what;

  // The colour value below is made and read between registering and freeing the node space types;
  // the table above does without them.
  RegisterNodeSpaceDataTypes();
  Vector color;
  Int32 type = 0;
  // Type and vector equal those of the RGBA row, yet the widget turns the result into a value that
  // carries a colour and a type number. The number starts at 0, so the 1 expected below must have
  // been written by this call.
  EXPECT_TRUE(GetVColorFromData(Default(6, PARAM_GUI_VCOLOR, GeData(Vector(0.2, 0.3, 0.4))), color, type));
  FreeNodeSpaceDataTypes();
  EXPECT_EQ(type, 1);
  EXPECT_EQ(color, Vector(0.2, 0.3, 0.4));
}

TEST(DescriptionHelpers, ClassicDefaultsByHostType) {
  BaseContainer defaults;
  // 48 frames at 24 frames per second are the 2.0 seconds expected below.
  defaults.SetTime(2, BaseTime(48, 24));
  defaults.SetInt32(3, 9);
  defaults.SetVector(4, Vector(0.1, 0.2, 0.3));
  // The arguments are the entry's id, the host's data type and the container. The type picks the
  // kind of port value: id 3 gives 9 as a 64-bit integer under type 15 and nothing under type 1.
  EXPECT_EQ(DefaultValueFromHostContainer(2, 22, &defaults), maxon::Data(maxon::TimeValue{2.0}));
  EXPECT_EQ(DefaultValueFromHostContainer(3, 15, &defaults), maxon::Data(Int64(9)));
  EXPECT_EQ(DefaultValueFromHostContainer(4, 400007013, &defaults), maxon::Data(maxon::ColorA{0.1, 0.2, 0.3, 1.0}));
  EXPECT_EQ(DefaultValueFromHostContainer(3, 1, &defaults), maxon::Data()) << "a type without a port value";
  // Without a container there is no default to read, and the answer is empty data rather than a
  // zero.
  EXPECT_EQ(DefaultValueFromHostContainer(3, 15, nullptr), maxon::Data());
}

TEST(DescriptionHelpers, ConditionTexts) {
  const Int32 image = HashName("image"), value = HashName("value"), displacement = HashName("displacement");
  // The port name goes into the text twice, once for the value test and once for the connection
  // test.
  EXPECT_EQ(ConnectedOrBelowOneCondition("x"), "(x < 1 || IsConnected(x))");
  EXPECT_EQ(ConnectedOrAboveZeroCondition("x"), "(x > 0 || IsConnected(x))");
  // The node name and the port are passed as hashes. The same port 2003 has a condition on
  // displacement and none on image, so the port alone does not decide.
  EXPECT_STREQ(PortConditionsModeAndColorCorrect(displacement, 2003), "mode == 1");
  EXPECT_STREQ(PortConditionsModeAndColorCorrect(image, 2003), "");
  // Here the port is the hash of the full "node.port" name. No condition is an empty text, not
  // null: EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(PortConditionsDataType(image, HashName("image.color_correct_link")), "false");
  EXPECT_STREQ(PortConditionsDataType(value, HashName("value.input_vector_meter")), "data_type == 6");
  EXPECT_STREQ(PortConditionsDataType(value, HashName("value.other")), "");
}

TEST(DescriptionHelpers, MenuPathsBecomeCategories) {
  // A path that is exactly a known category name, such as "Surface" or "math", maps to the host's
  // category. The match minds the case, so "MATH" gets a category of the plugin's own. There both
  // kinds of slash become dots, blanks and hyphens become underscores, and letters are lowered:
  // "Texture/Noise Maps" ends in "texture.noise_maps".
  const struct {
    const char* path;
    const char* id;
  } cases[] = {
      {"", ""},
      {"Surface", "net.maxon.nodecategory.surface"},
      {"math", "net.maxon.nodecategory.math"},
      {"MATH", "com.quandrel.ostrel.category.math"},
      {"Texture/Noise Maps", "com.quandrel.ostrel.category.texture.noise_maps"},
      {"a\\b-c", "com.quandrel.ostrel.category.a.b_c"},
  };
  for (const auto& c : cases) EXPECT_EQ(CategoryIdForMenuPath(c.path), c.id) << c.path;
}

TEST(DescriptionHelpers, CycleContainersBecomeEnumListsInTheirOrder) {
  // The builder keeps a pointer to the database, so the database is declared first and destroyed
  // last.
  OstrelDescriptionDatabase database(maxon::Id("test.database"));
  OstrelNodeBuilder builder{&database};
  builder.StartNode(maxon::Id("test.node"));
  // The port has to exist before the list is set, as the list is stored with the port's data.
  ASSERT_TRUE(builder.AddPort(kPortKindInput, maxon::Id("choice"), maxon::String("Choice"), maxon::Id("int64"), false));
  // Ids become the values and texts the entry ids. The order is that of insertion, so the
  // separator with id 0 stays between 2 and 3 instead of moving to the front.
  BaseContainer cycle;
  cycle.SetString(1, String("A"));
  cycle.SetString(2, String());
  cycle.SetString(0, String());  // a separator
  cycle.SetString(3, String("B"));
  ASSERT_TRUE(SetEnumListFromContainer(builder, cycle));
  const maxon::Data* list = builder.DataSection().GetValue()->Find(DescriptionKeys::ENUM);
  ASSERT_NE(list, nullptr);
  using Pairs = std::vector<std::pair<maxon::Id, maxon::Data>>;
  // An empty text alone does not make a separator: id 2 keeps its value under an empty entry id,
  // while id 0 becomes "---" with the value -1.
  EXPECT_EQ(*list, maxon::Data(Pairs{{maxon::Id("A"), maxon::Data(Int64(1))},
                                     {maxon::Id(), maxon::Data(Int64(2))},
                                     {maxon::Id("---"), maxon::Data(Int64(-1))},
                                     {maxon::Id("B"), maxon::Data(Int64(3))}}));
}

}  // namespace

}  // namespace description_helpers_test
