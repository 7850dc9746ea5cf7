/*
 * Queries the core's table of node entries: lookups by name, parameter order and defaults,
 * iteration by a type mask, and the names and sizes of parameter types. The tests build on the
 * CoreTest fixture and read the table without creating nodes. An iterator belongs to the test that
 * asked for it, which destroys it after its loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_fixture.h"

using CoreEntries = CoreTest;

TEST_F(CoreEntries, TableIsCleanAndKnowsTheRenderEntries) {
  EXPECT_EQ(OxTestingEntryTableErrors(), 0);
  struct Expect {
    const char* entry;
    int type;
    const char* param;
    uint8_t param_type;
  };
  const Expect expected[] = {
      {"options", OX_NODE_OPTIONS, "outputs", OX_TYPE_ARRAY},
      {"options", OX_NODE_OPTIONS, "bucket_scanning", OX_TYPE_ENUM},
      {"persp_camera", OX_NODE_CAMERA, "fov", OX_TYPE_FLOAT},
      {"polymesh", OX_NODE_SHAPE, "vidxs", OX_TYPE_ARRAY},
      {"sphere", OX_NODE_SHAPE, "radius", OX_TYPE_FLOAT},
      {"standard_surface", OX_NODE_SHADER, "base_color", OX_TYPE_RGB},
      {"lambert", OX_NODE_SHADER, "Kd_color", OX_TYPE_RGB},
      {"point_light", OX_NODE_LIGHT, "position", OX_TYPE_VECTOR},
      {"distant_light", OX_NODE_LIGHT, "direction", OX_TYPE_VECTOR},
      {"gaussian_filter", OX_NODE_FILTER, "width", OX_TYPE_FLOAT},
      {"driver_exr", OX_NODE_DRIVER, "filename", OX_TYPE_STRING},
      {"imager_tonemap", OX_NODE_IMAGER, "input", OX_TYPE_NODE},
      {"color_manager_ocio", OX_NODE_COLOR_MANAGER, "config", OX_TYPE_STRING},
      {"set_parameter", OX_NODE_OPERATOR, "inputs", OX_TYPE_ARRAY},
  };
  for (const Expect& e : expected) {
    const OtNodeEntry* entry = OxNodeEntryLookUp(e.entry);
    // A missing entry ends the test, because the calls below need the pointer; a wrong type is
    // recorded and the loop goes on.
    ASSERT_NE(entry, nullptr) << e.entry;
    EXPECT_EQ(OxNodeEntryGetType(entry), e.type) << e.entry;
    const OtParamEntry* p = OxNodeEntryLookUpParameter(entry, e.param);
    ASSERT_NE(p, nullptr) << e.entry << "." << e.param;
    EXPECT_EQ(OxParamGetType(p), e.param_type) << e.entry << "." << e.param;
  }
  EXPECT_EQ(OxNodeEntryLookUp("no_such_entry"), nullptr);
}

TEST_F(CoreEntries, ParametersInDeclarationOrderWithDefaults) {
  const OtNodeEntry* entry = OxNodeEntryLookUp("options");
  std::vector<std::string> names;
  OtParamIterator* it = OxNodeEntryGetParamIterator(entry);
  while (!OxParamIteratorFinished(it)) names.push_back(OxParamGetName(OxParamIteratorGetNext(it)).c_str());
  OxParamIteratorDestroy(it);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "name");
  EXPECT_EQ(names[1], "xres");
  EXPECT_EQ(names[2], "yres");

  const OtParamEntry* scanning = OxNodeEntryLookUpParameter(entry, "bucket_scanning");
  EXPECT_EQ(OxParamGetEnumIndex(scanning, "list"), 8);
  // The enum's default is stored as an index, so it is turned back into its text before the
  // comparison.
  EXPECT_STREQ(OxParamGetEnumValue(scanning, OxParamGetDefault(scanning)->INT).c_str(), "top");
  const OtParamEntry* outputs = OxNodeEntryLookUpParameter(entry, "outputs");
  EXPECT_EQ(OxParamGetArrayType(outputs), OX_TYPE_STRING);
  // An array parameter's own type is ARRAY; this is the type of its elements, and the default
  // array has to agree with it.
  EXPECT_EQ(OxArrayGetType(OxParamGetDefault(outputs)->ARRAY), OX_TYPE_STRING);
  EXPECT_EQ(OxParamGetDefault(OxNodeEntryLookUpParameter(entry, "xres"))->INT, 320);
}

TEST_F(CoreEntries, IteratesEntriesByTypeMask) {
  int drivers = 0, others = 0;
  OtNodeEntryIterator* it = OxUniverseGetNodeEntryIterator(OX_NODE_DRIVER);
  while (!OxNodeEntryIteratorFinished(it)) {
    const OtNodeEntry* e = OxNodeEntryIteratorGetNext(it);
    (OxNodeEntryGetType(e) == OX_NODE_DRIVER ? drivers : others)++;
  }
  OxNodeEntryIteratorDestroy(it);
  // A lower bound, so that further drivers can join the table; an entry of another type that slips
  // through the mask is counted in others.
  EXPECT_GE(drivers, 4);
  EXPECT_EQ(others, 0);
}

TEST_F(CoreEntries, TypeNamesAndSizes) {
  EXPECT_STREQ(OxParamGetTypeName(OX_TYPE_BOOLEAN), "BOOL");
  EXPECT_STREQ(OxParamGetTypeName(OX_TYPE_RGBA), "RGBA");
  EXPECT_STREQ(OxParamGetTypeName(200), "UNKNOWN");
  EXPECT_EQ(OxParamGetTypeSize(OX_TYPE_RGB), 12u);
  EXPECT_EQ(OxParamGetTypeSize(OX_TYPE_VECTOR2), 8u);
  // The name taken here is "BOOLEAN", while the same type gives back "BOOL" above: a name need not
  // return as it was written.
  EXPECT_EQ(OxParamGetNamedType("BOOLEAN"), OX_TYPE_BOOLEAN);
  EXPECT_EQ(OxParamGetNamedType("VECTOR2"), OX_TYPE_VECTOR2);
}
