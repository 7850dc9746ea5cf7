// The plug-in's custom data values stored with a document and read back.
#include <gtest/gtest.h>

#include "c4d.h"
#include "c4d_hyperfile.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/datatypes/OstrelFloatPerChannelData.h"
#include "plugin/datatypes/OstrelSavePathData.h"
#include "plugin/datatypes/OstrelVColorData.h"

namespace custom_data_storage_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Needs only the registered data types and their handlers, not the started plug-in, so it derives
// from the plain GoogleTest fixture.
class CustomDataStorageTest : public ::testing::Test {
protected:
  // Runs before each test, since storing a custom value and finding its handler both depend on the
  // registration.
  void SetUp() override { RegisterCustomDataTypesAndGuis(); }

  // The container written to a file and read back into a fresh one.
  static BaseContainer RoundTrip(const BaseContainer& bc) {
    HyperFile file;
    EXPECT_TRUE(file.WriteContainer(bc));
    // Writing leaves the position at the end, so reading has to go back to the start first.
    file.Rewind();
    BaseContainer back;
    EXPECT_TRUE(file.ReadContainer(&back, true));
    return back;
  }
};

TEST_F(CustomDataStorageTest, EveryValueSurvivesAFile) {
  // The fields get values that are easy to tell apart, so a field that is skipped or read in the
  // wrong order shows up in the comparison.
  OstrelVColorData vcolor;
  vcolor.mode = 2;
  vcolor.color = Vector(0.2, 0.4, 0.6);
  OstrelSavePathData savePath;
  savePath.mode = kSavePathRenderMultipass;
  savePath.path = Filename(String("/renders/shot_010/beauty"));
  OstrelFloatPerChannelData perChannel;
  perChannel.mode = kFloatPerChannelSeparate;
  perChannel.value = 0.5;
  perChannel.r = 0.1;
  perChannel.g = 0.2;
  perChannel.b = 0.3;
  perChannel.a = 0.9;
  OstrelFilterData filter;
  filter.SetFilterType(kContourFilterId);
  filter.params.SetFloat(1234, 2.5);
  OstrelArrayData array;
  // Off on purpose: an array read from an older file comes out with the switch on, so a 0 that
  // survives must have been stored.
  array.enabled = 0;
  array.elementDataType = DA_STRING;
  array.values = {GeData(String("shadows")), GeData(String("glass"))};

  BaseContainer bc;
  bc.SetData(1, GeData(kVertexColorDataTypeId, vcolor));
  bc.SetData(2, GeData(kOstrelSavePathDataType, savePath));
  bc.SetData(3, GeData(kOstrelFloatPerChannelDataType, perChannel));
  bc.SetData(4, GeData(kOstrelFilterDataType, filter));
  bc.SetData(5, GeData(kOstrelArrayDataType, array));
  const BaseContainer back = RoundTrip(bc);

  struct Case {
    Int32 id, type;
  };
  for (const Case& c : {Case{1, kVertexColorDataTypeId}, Case{2, kOstrelSavePathDataType},
                        Case{3, kOstrelFloatPerChannelDataType}, Case{4, kOstrelFilterDataType},
                        Case{5, kOstrelArrayDataType}}) {
    const GeData* value = back.GetDataPointer(c.id);
    ASSERT_NE(value, nullptr) << c.id;
    // The type is compared before the content, so a value that came back as another type is
    // reported as such.
    EXPECT_EQ(value->GetType(), c.type) << c.id;
    EXPECT_EQ(*value, *bc.GetDataPointer(c.id)) << c.id;
  }
  // The filter keeps the parameters the user set, not only the filter's choice.
  EXPECT_DOUBLE_EQ(static_cast<const OstrelFilterData*>(back.GetCustomDataType(4, kOstrelFilterDataType))
                       ->params.GetFloat(1234),
                   2.5);
}

TEST_F(CustomDataStorageTest, ArraysOfOlderFilesKeepTheirSwitch) {
  // Arrays written before the switch existed hold only count, element type and elements.
  HyperFile old;
  // The order matters, as the handler reads by position: a count of 1, the element type, then the
  // single element.
  old.WriteInt32(1);
  old.WriteInt32(DA_LONG);
  old.WriteGeData(GeData(Int32(7)));
  old.Rewind();
  const CustomDataTypeHandler* handler = FindCustomDataTypeHandler(kOstrelArrayDataType);
  ASSERT_NE(handler, nullptr);
  OstrelArrayData array;
  // The last argument is the level the data was written with. At 1000159 the handler must not look
  // for a switch, and the array comes out enabled with its one element.
  ASSERT_TRUE(handler->Read(&array, &old, 1000159));
  EXPECT_EQ(array.enabled, 1);
  ASSERT_EQ(array.GetCount(), 1);
  EXPECT_EQ(array.values[0].GetInt32(), 7);
}

TEST_F(CustomDataStorageTest, AShortFileLeavesTheValueAndFails) {
  OstrelArrayData array;
  array.elementDataType = DA_STRING;
  array.values = {GeData(String("kept"))};
  HyperFile damaged;
  // The handler runs out of data after one element. It must fail without having touched the array,
  // so the old text has to be there still, not the Int32 that could be read.
  damaged.WriteInt32(1000000);  // count far beyond the data
  damaged.WriteInt32(DA_LONG);
  damaged.WriteGeData(GeData(Int32(1)));
  damaged.Rewind();
  EXPECT_FALSE(FindCustomDataTypeHandler(kOstrelArrayDataType)->Read(&array, &damaged, 1000167));
  ASSERT_EQ(array.GetCount(), 1);
  EXPECT_EQ(array.values[0].GetString(), String("kept"));

  OstrelSavePathData savePath;
  // The mode is left at its default, which the check below expects to find again as
  // kSavePathCustom.
  savePath.path = Filename(String("kept.exr"));
  HyperFile shortFile;
  // Only the mode is in the file and the path is missing. The mode can be read, but must not reach
  // the value when the rest fails, or the value would mix a new mode with the old path.
  shortFile.WriteInt32(kSavePathRenderImage);
  shortFile.Rewind();
  EXPECT_FALSE(FindCustomDataTypeHandler(kOstrelSavePathDataType)->Read(&savePath, &shortFile, 1000167));
  EXPECT_EQ(savePath.mode, kSavePathCustom);
  EXPECT_EQ(savePath.path.GetString(), String("kept.exr"));
}

}  // namespace

}  // namespace custom_data_storage_test
