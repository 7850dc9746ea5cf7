// The plug-in's data-type classes as the host uses them: values made, copied, ordered and
// stored through the registered classes, the closure type that holds nothing, and the
// pixel filter's sub-parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "c4d.h"
#include "c4d_documentload.h"
#include "c4d_documentsave.h"
#include "c4d_hyperfile.h"
#include "host_testing_registry.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/datatypes/OstrelArrayDataTypeClass.h"
#include "plugin/datatypes/OstrelClosureDataTypeClass.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/parameters/OstrelFilterDataTypeClass.h"
#include "plugin/datatypes/OstrelFloatPerChannelDataTypeClass.h"
#include "plugin/datatypes/OstrelImgPreviewData.h"
#include "plugin/datatypes/OstrelSavePathDataTypeClass.h"
#include "plugin/datatypes/OstrelVColorDataTypeClass.h"
#include "support/TempFolderTree.h"

namespace ostrel_data_type_classes_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Fixture that registers the plug-in's data types and offers two shortcuts: Class fetches the
// registered class behind a type id, so the tests call the same object the host calls, and
// ThroughFile sends a value through a HyperFile and back.
class DataTypeClassesTest : public ::testing::Test {
protected:
  // Runs before each test, and the fixture has no TearDown that undoes it, so the registration has
  // to tolerate being repeated within one process.
  void SetUp() override { RegisterCustomDataTypesAndGuis(); }

  // Expects the type to be registered already. The check is an EXPECT because gtest's ASSERT
  // macros need a function that returns void; the streamed type id tells which class was missing.
  static CustomDataTypeClass& Class(Int32 type) {
    CustomDataTypeClass* found = FindCustomDataTypePlugin(type);
    EXPECT_NE(found, nullptr) << type;
    return *found;
  }

  // A value of the type stored under 1 of a container, read back after a file round trip.
  static GeData ThroughFile(const GeData& value) {
    BaseContainer bc;
    bc.SetData(1, value);
    HyperFile file;
    EXPECT_TRUE(file.WriteContainer(bc));
    // Writing leaves the position at the end, so without the rewind the read would start behind
    // the container.
    file.Rewind();
    BaseContainer back;
    EXPECT_TRUE(file.ReadContainer(&back, true));
    const GeData* read = back.GetDataPointer(1);
    // The value is returned as a copy because back, which owns it, ends with this function. A
    // missing entry becomes an empty GeData, which then fails the caller's comparison instead of
    // being dereferenced.
    return read ? *read : GeData();
  }
};

// Sends one value of each of five types along three routes: the GeData copy constructor, a
// HyperFile round trip and the clone of a document that holds the values on an object.
TEST_F(DataTypeClassesTest, ValuesSurviveACopyAFileAndADocumentClone) {
  // The fields are set away from the defaults, so a route that loses the content and hands back a
  // fresh value is noticed: the mode is 2 where a new colour has 1, and the array below is
  // switched off where a new one is switched on.
  OstrelVColorData vcolor;
  vcolor.mode = 2;
  vcolor.color = Vector(0.25, -1.5, 3.0);
  OstrelFloatPerChannelData perChannel = FloatPerChannelFromColorA(ColorA(0.1, 0.2, 0.3, 0.4));
  OstrelSavePathData savePath;
  savePath.mode = kSavePathRenderImage;
  savePath.path = Filename(String("/out/beauty.exr"));
  OstrelFilterData filter;
  filter.type = kBoxFilterId;
  filter.params.SetFloat(77, 3.0);
  OstrelArrayData array;
  array.elementDataType = DA_VECTOR;
  array.values = {GeData(Vector(1, 2, 3)), GeData(Vector(4, 5, 6))};
  array.enabled = 0;

  const GeData values[] = {GeData(kVertexColorDataTypeId, vcolor), GeData(kOstrelFloatPerChannelDataType, perChannel),
                           GeData(kOstrelSavePathDataType, savePath), GeData(kOstrelFilterDataType, filter),
                           GeData(kOstrelArrayDataType, array)};
  BaseDocument* doc = BaseDocument::Alloc();
  BaseObject* holder = BaseObject::Alloc(Onull);
  // From here the document owns the holder, so freeing the document is enough.
  doc->InsertObject(holder, nullptr, nullptr);
  Int32 id = 1000;
  for (const GeData& value : values) {
    // An empty value would equal its own empty copy, and the checks below would then prove
    // nothing.
    ASSERT_NE(value.GetType(), DA_NIL);
    const GeData copy(value);
    EXPECT_EQ(copy, value) << value.GetType();
    EXPECT_EQ(ThroughFile(value), value) << value.GetType();
    // The five values land under the ids 1000 to 1004. The second loop starts again at 1000 and
    // walks the same array, so both loops must keep the same order.
    holder->GetDataInstance()->SetData(id++, value);
  }
  BaseDocument* clone = static_cast<BaseDocument*>(doc->GetClone(COPYFLAGS_NONE, nullptr));
  // The original goes before the clone is examined, so the clone has to hold its own values.
  // Freeing it ahead of the ASSERT also means a failed clone does not leak it.
  BaseDocument::Free(doc);
  ASSERT_NE(clone, nullptr);
  const BaseObject* cloned = clone->GetFirstObject();
  id = 1000;
  for (const GeData& value : values) {
    // A clone without its object gives a null here, which fails the check for each value instead
    // of crashing.
    const GeData* data = cloned ? cloned->GetDataInstance()->GetDataPointer(id) : nullptr;
    ++id;
    EXPECT_TRUE(data && *data == value) << value.GetType();
  }
  BaseDocument::Free(clone);
}

// A document saved by the host and loaded again holds every kind of value, on objects and on
// materials, as it was.
TEST_F(DataTypeClassesTest, ValuesSurviveADocumentSaveAndLoad) {
  OstrelVColorData vcolor;
  vcolor.mode = 0;
  vcolor.color = Vector(0.5, 0.25, -2.0);
  OstrelSavePathData savePath;
  savePath.mode = kSavePathRenderImage;
  savePath.path = Filename(String("/out/diffuse.exr"));
  OstrelFilterData filter;
  filter.type = kBoxFilterId;
  filter.params.SetFloat(77, 3.0);
  OstrelArrayData array;
  array.elementDataType = DA_REAL;
  array.values = {GeData(1.5), GeData(-2.5), GeData(4.0)};
  const GeData values[] = {GeData(kVertexColorDataTypeId, vcolor),
                           GeData(kOstrelFloatPerChannelDataType, FloatPerChannelFromColorA(ColorA(1, 0.5, 0.25, 0))),
                           GeData(kOstrelSavePathDataType, savePath), GeData(kOstrelFilterDataType, filter),
                           GeData(kOstrelArrayDataType, array)};
  BaseDocument* doc = BaseDocument::Alloc();
  BaseObject* holder = BaseObject::Alloc(Onull);
  doc->InsertObject(holder, nullptr, nullptr);
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(material);
  Int32 id = 1000;
  for (const GeData& value : values) {
    ASSERT_NE(value.GetType(), DA_NIL);
    holder->GetDataInstance()->SetData(id, value);
    // The id advances after the second store, so object and material hold the same value under the
    // same id and one loop can check both.
    material->GetDataInstance()->SetData(id++, value);
  }
  TempFolderTree folder;
  const Filename file(String(folder.Path("values.c4d").c_str()));
  // The result is kept and tested after the document is freed, because a failing ASSERT leaves the
  // function at once.
  const bool saved = SaveDocument(doc, file, SAVEDOCUMENTFLAGS_NONE, FORMAT_C4DEXPORT);
  BaseDocument::Free(doc);
  ASSERT_TRUE(saved);
  // Both filters are needed: the checks below look at the first object and at the first material.
  BaseDocument* loaded = LoadDocument(file, SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS, nullptr);
  ASSERT_NE(loaded, nullptr);
  // The array of stores below dereferences both pointers, so a null must end the test here.
  ASSERT_NE(loaded->GetFirstObject(), nullptr);
  ASSERT_NE(loaded->GetFirstMaterial(), nullptr);
  const BaseContainer* stores[] = {loaded->GetFirstObject()->GetDataInstance(),
                                   loaded->GetFirstMaterial()->GetDataInstance()};
  for (const BaseContainer* store : stores) {
    id = 1000;
    for (const GeData& value : values) {
      const GeData* data = store->GetDataPointer(id++);
      EXPECT_TRUE(data && *data == value) << value.GetType();
    }
  }
  BaseDocument::Free(loaded);
}

// DEFAULTVALUE asks for a value without giving any content, so what is read here is what the
// registered class puts into a new value. The pointers fetched belong to the GeData objects, which
// therefore stay alive as named locals.
TEST_F(DataTypeClassesTest, NewValuesHoldTheTypesDefaults) {
  const GeData vcolor(kVertexColorDataTypeId, DEFAULTVALUE);
  const auto* color = static_cast<const OstrelVColorData*>(vcolor.GetCustomDataType(kVertexColorDataTypeId));
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->mode, 1);
  EXPECT_EQ(color->color, Vector());
  const GeData filter(kOstrelFilterDataType, DEFAULTVALUE);
  const auto* pixelFilter = static_cast<const OstrelFilterData*>(filter.GetCustomDataType(kOstrelFilterDataType));
  ASSERT_NE(pixelFilter, nullptr);
  EXPECT_EQ(pixelFilter->type, kGaussianFilterId);
  // An id of -1 at index 0 means that the container has no first entry, so a new filter carries no
  // parameters.
  EXPECT_EQ(pixelFilter->params.GetIndexId(0), -1);
  // A new array is switched on, empty, of Bool elements.
  const GeData array(kOstrelArrayDataType, DEFAULTVALUE);
  const auto* elements = static_cast<const OstrelArrayData*>(array.GetCustomDataType(kOstrelArrayDataType));
  ASSERT_NE(elements, nullptr);
  EXPECT_EQ(elements->enabled, 1);
  EXPECT_EQ(elements->GetCount(), 0);
  EXPECT_EQ(elements->elementDataType, DTYPE_BOOL);
  const GeData savePath(kOstrelSavePathDataType, DEFAULTVALUE);
  const auto* path = static_cast<const OstrelSavePathData*>(savePath.GetCustomDataType(kOstrelSavePathDataType));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->mode, kSavePathCustom);
  EXPECT_TRUE(path->path.GetString().IsEmpty());
  // Stored as the mode, then the path.
  HyperFile stored;
  // Pins the stored layout byte for byte. The expected file is written by hand with a literal 0
  // for the mode, so swapping the two fields, adding one or renumbering kSavePathCustom fails
  // here; any of these would change how stored scenes are read.
  ASSERT_TRUE(Class(kOstrelSavePathDataType).WriteData(path, &stored));
  HyperFile expected;
  expected.WriteInt32(0);
  expected.WriteFilename(Filename());
  EXPECT_EQ(stored.GetBytes(), expected.GetBytes());
}

TEST_F(DataTypeClassesTest, AClosureHoldsNothingAndConvertsWithTheGraphViewTypes) {
  // Since AllocData gives null, a closure has no data object, and the calls below pass null where
  // other types pass their value. The methods have to answer without touching it.
  CustomDataTypeClass& closure = Class(kClosureDataTypeId);
  EXPECT_EQ(closure.AllocData(), nullptr);
  EXPECT_EQ(closure.Compare(nullptr, nullptr), 0);
  EXPECT_TRUE(closure.CopyData(nullptr, nullptr, nullptr));
  HyperFile file;
  EXPECT_TRUE(closure.WriteData(nullptr, &file));
  EXPECT_TRUE(file.GetBytes().empty());
  // Nothing was written, so the file is empty, and the read still has to succeed: it must not try
  // to take a value from it.
  EXPECT_TRUE(closure.ReadData(nullptr, &file, 1000167));
  EXPECT_STREQ(closure.GetResourceSym(), "OSTREL_CLOSURE");
  EXPECT_EQ(closure.GetProperties(), nullptr);

  const Int32 expected[] = {1038804, 400007004, 400007003, 400007002, 400007001, 400007006};
  const Int32* from = nullptr;
  const Int32* to = nullptr;
  // The counts are asserted first because the loop indexes both lists up to 5. Each position is
  // compared, so the order of the ids counts as well as their presence, and both directions must
  // give the same list.
  ASSERT_EQ(closure.GetConversionsFrom(from), 6);
  ASSERT_EQ(closure.GetConversionsTo(to), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(from[i], expected[i]) << i;
    EXPECT_EQ(to[i], expected[i]) << i;
  }
}

// Ordering as the host sorts and compares values: the first field that differs decides; a
// filter's parameters and a preview's size take no part.
TEST_F(DataTypeClassesTest, ComparisonOrdersByTheFirstDifferingField) {
  const Float nan = std::numeric_limits<Float>::quiet_NaN();
  // Each of these lambdas fills a local struct and returns a GeData made from it, which relies on
  // GeData taking its own copy, since the struct ends with the call.
  auto vcolor = [](Int32 mode, Vector v) {
    OstrelVColorData d;
    d.mode = mode;
    d.color = v;
    return GeData(kVertexColorDataTypeId, d);
  };
  // The remaining channels keep their defaults on both sides, so they cannot decide a comparison.
  auto perChannel = [](Int32 mode, Float value, Float r, Float a) {
    OstrelFloatPerChannelData d;
    d.mode = mode;
    d.value = value;
    d.r = r;
    d.a = a;
    return GeData(kOstrelFloatPerChannelDataType, d);
  };
  auto filter = [](Int32 type, Float width) {
    OstrelFilterData d;
    d.type = type;
    // A width of 0 stands for no parameter at all: the container then stays empty.
    if (width > 0) d.params.SetFloat(42, width);
    return GeData(kOstrelFilterDataType, d);
  };
  auto savePath = [](Int32 mode, const char* path) {
    OstrelSavePathData d;
    d.mode = mode;
    d.path = Filename(String(path));
    return GeData(kOstrelSavePathDataType, d);
  };
  auto preview = [](const char* path, Int32 size) {
    OstrelImgPreviewData d;
    d.file = Filename(String(path));
    d.size = size;
    return GeData(kOstrelImgPreviewDataType, d);
  };
  auto array = [](Int32 enabled, std::vector<GeData> values) {
    OstrelArrayData d;
    d.enabled = enabled;
    d.elementDataType = DA_REAL;
    d.values = std::move(values);
    return GeData(kOstrelArrayDataType, d);
  };
  // The order is what Compare(a, b) returns: -1 when a comes first, 1 when b does, 0 when neither
  // does.
  struct Case {
    const char* what;
    GeData a, b;
    Int32 order;
  };
  // Most rows set a later field against an earlier one to show which decides. Modes 1 and 2 give
  // -1 although the first colour is larger; one element of 9.0 sorts before two of 1.0 because the
  // count is looked at first; {1.0, 2.0} against {1.0, 1.5} passes the equal first elements and
  // gives 1. A NaN is neither below nor above a number, so that field counts as a tie: with NaN
  // against 1.0 the red values 0.5 and 0.25 decide and give 1, and with NaN in both value and red
  // nothing is left to differ, which gives 0.
  const Case cases[] = {
      {"colour mode first", vcolor(1, Vector(9, 9, 9)), vcolor(2, Vector(0, 0, 0)), -1},
      {"colour then z", vcolor(1, Vector(1, 2, 4)), vcolor(1, Vector(1, 2, 3)), 1},
      {"colours equal", vcolor(2, Vector(1, 2, 3)), vcolor(2, Vector(1, 2, 3)), 0},
      {"per channel: a NaN passes on", perChannel(2, nan, 0.5, 0), perChannel(2, 1.0, 0.25, 0), 1},
      {"per channel: alpha last", perChannel(1, 0.5, 0, 0.1), perChannel(1, 0.5, 0, 0.2), -1},
      {"per channel: NaN everywhere else", perChannel(1, nan, nan, 0), perChannel(1, 2.0, 3.0, 0), 0},
      {"save path mode first", savePath(1, "/z"), savePath(2, "/a"), -1},
      {"save path then path", savePath(0, "/b"), savePath(0, "/a"), 1},
      {"save paths equal", savePath(3, "/a"), savePath(3, "/a"), 0},
      {"filter type", filter(kBoxFilterId, 0), filter(kGaussianFilterId, 0), 1},
      {"filters equal", filter(kBoxFilterId, 2), filter(kBoxFilterId, 2), 0},
      {"filter parameters take no part", filter(kBoxFilterId, 3), filter(kBoxFilterId, 1), 0},
      {"preview paths", preview("/b.png", 2000), preview("/a.png", 2000), 1},
      {"preview size takes no part", preview("/a.png", 2000), preview("/a.png", 2003), 0},
      {"array switch first", array(0, {GeData(9.0)}), array(1, {}), -1},
      {"array count", array(1, {GeData(9.0)}), array(1, {GeData(1.0), GeData(1.0)}), -1},
      {"array elements", array(1, {GeData(1.0), GeData(2.0)}), array(1, {GeData(1.0), GeData(1.5)}), 1},
  };
  for (const Case& c : cases) {
    CustomDataTypeClass& type = Class(c.a.GetType());
    const CustomDataType* a = c.a.GetCustomDataType(c.a.GetType());
    const CustomDataType* b = c.b.GetCustomDataType(c.b.GetType());
    EXPECT_EQ(type.Compare(a, b), c.order) << c.what;
    // Swapping the operands must flip the sign, otherwise a sort would depend on the order in
    // which it happens to ask.
    EXPECT_EQ(type.Compare(b, a), -c.order) << c.what;
    // A missing operand gives 0, so a result of 0 alone does not prove that two values were there.
    EXPECT_EQ(type.Compare(a, nullptr), 0) << c.what;
  }
  // Link arrays order by the linked elements, the same way whichever comes first.
  BaseObject* first = BaseObject::Alloc(Onull);
  BaseObject* second = BaseObject::Alloc(Onull);
  // Builds an array with one link, so the linked element is all that can differ between two of
  // them.
  auto links = [](BaseList2D* element) {
    OstrelArrayData d;
    d.elementDataType = DA_ALIASLINK;
    d.values = {GeData(element)};
    return GeData(kOstrelArrayDataType, d);
  };
  const GeData toFirst = links(first);
  const GeData toSecond = links(second);
  CustomDataTypeClass& arrays = Class(kOstrelArrayDataType);
  const Int32 order = arrays.Compare(toFirst.GetCustomDataType(kOstrelArrayDataType),
                                     toSecond.GetCustomDataType(kOstrelArrayDataType));
  // The expected order comes from the addresses, which may differ from run to run, so it is
  // computed and not written down. std::less is used because the built-in < gives no guaranteed
  // order for pointers to unrelated objects.
  EXPECT_EQ(order, std::less<const void*>()(first, second) ? -1 : 1);
  EXPECT_EQ(arrays.Compare(toSecond.GetCustomDataType(kOstrelArrayDataType),
                           toFirst.GetCustomDataType(kOstrelArrayDataType)),
            -order);
  // A second array made separately for the same element must compare equal: the linked object
  // counts, not the array that holds the link.
  EXPECT_EQ(arrays.Compare(toFirst.GetCustomDataType(kOstrelArrayDataType),
                           links(first).GetCustomDataType(kOstrelArrayDataType)),
            0);
  // Neither object was inserted into a document, so the test has to free them itself.
  BaseObject::Free(first);
  BaseObject::Free(second);
}

// Stored arrays come from scene files: a count that cannot be right is refused before any
// element is read, and a refused read leaves the value as it was.
TEST_F(DataTypeClassesTest, ArrayCountsFromFilesAreChecked) {
  CustomDataTypeClass& type = Class(kOstrelArrayDataType);
  // count is the number the file claims, elements the number really written. Both are needed to
  // build files that contradict themselves.
  struct Case {
    const char* what;
    Int32 count;
    Int32 elements;
    bool reads;
  };
  // "beyond the data" claims 3 elements where 2 were written, so a claim below the cap can still
  // be refused. "empty" shows that 0 is a valid count and replaces the old content.
  const Case cases[] = {
      {"negative", -1, 0, false},
      {"above the cap", kMaxArrayCount + 1, 1, false},
      {"beyond the data", 3, 2, false},
      {"exact", 2, 2, true},
      {"empty", 0, 0, true},
  };
  for (const Case& c : cases) {
    HyperFile file;
    // The stored order is the count, the element type, the elements and the switch. The switch is
    // written as false because a new array has it on, so finding 0 afterwards proves that it was
    // read.
    file.WriteInt32(c.count);
    file.WriteInt32(DA_LONG);
    for (Int32 i = 0; i < c.elements; ++i) file.WriteGeData(GeData(Int32(10 + i)));
    file.WriteBool(false);
    file.Rewind();
    OstrelArrayData array;
    // The target starts with another element type and one string, so a refused read that had
    // already altered the array would show.
    array.elementDataType = DA_STRING;
    array.values = {GeData(String("kept"))};
    EXPECT_EQ(type.ReadData(&array, &file, 1000167), c.reads) << c.what;
    if (c.reads) {
      EXPECT_EQ(array.GetCount(), c.count) << c.what;
      EXPECT_EQ(array.enabled, 0) << c.what;
    } else {
      // Asserted, because the next line reads the first element.
      ASSERT_EQ(array.GetCount(), 1) << c.what;
      EXPECT_EQ(array.values[0].GetString(), String("kept")) << c.what;
    }
  }
  OstrelArrayData array;
  // SetCount clamps at both ends instead of failing: -5 becomes 0, and the largest Int32 becomes
  // kMaxArrayCount.
  array.SetCount(-5);
  EXPECT_EQ(array.GetCount(), 0);
  array.SetCount(std::numeric_limits<Int32>::max());
  EXPECT_EQ(array.GetCount(), kMaxArrayCount);
}

TEST_F(DataTypeClassesTest, APixelFilterValueIsReachedThroughItsSubParameters) {
  // The class splits a filter in two: kFilterTypeParameter addresses the type field, and the other
  // ids used here go to the params container under the same id.
  CustomDataTypeClass& type = Class(kOstrelFilterDataType);
  OstrelFilterData filter;
  DESCFLAGS_SET set = DESCFLAGS_SET_NONE;
  ASSERT_TRUE(type.SetDParameter(&filter, DescID(kFilterTypeParameter), GeData(kContourFilterId), set));
  // This flag tells the host that the parameter was handled. The variable is not reset between
  // calls, so the check says something about the first call alone.
  EXPECT_EQ(set & DESCFLAGS_SET_PARAM_SET, DESCFLAGS_SET_PARAM_SET);
  EXPECT_EQ(filter.type, kContourFilterId);
  ASSERT_TRUE(type.SetDParameter(&filter, DescID(4242), GeData(Float(2.5)), set));
  EXPECT_DOUBLE_EQ(filter.params.GetFloat(4242), 2.5);

  GeData read;
  DESCFLAGS_GET get = DESCFLAGS_GET_NONE;
  ASSERT_TRUE(type.GetDParameter(&filter, DescID(kFilterTypeParameter), read, get));
  EXPECT_EQ(get & DESCFLAGS_GET_PARAM_GET, DESCFLAGS_GET_PARAM_GET);
  EXPECT_EQ(read.GetInt32(), kContourFilterId);
  ASSERT_TRUE(type.GetDParameter(&filter, DescID(4242), read, get));
  EXPECT_DOUBLE_EQ(read.GetFloat(), 2.5);
  // An id that was not stored still counts as handled and yields an empty value. The variable held
  // 2.5 just before, so DA_NIL shows that it was overwritten.
  ASSERT_TRUE(type.GetDParameter(&filter, DescID(999), read, get));
  EXPECT_EQ(read.GetType(), DA_NIL);

  // An id that names no filter switches the type and nothing else.
  const BaseContainer before = filter.params;
  ASSERT_TRUE(type.SetDParameter(&filter, DescID(kFilterTypeParameter), GeData(Int32(12345)), set));
  EXPECT_EQ(filter.type, 12345);
  EXPECT_EQ(filter.params, before);
}

}  // namespace

}  // namespace ostrel_data_type_classes_test
