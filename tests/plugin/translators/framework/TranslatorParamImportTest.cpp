// Parameter import: renderer values back into host settings, and the whole road of an entry:
// a description from a template with placeholders, its defaults in a host object, their
// export onto a renderer node and their import back.
#include <cmath>
#include <memory>

#include "c4d_customdata.h"
#include "c4d_description.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/translators/framework/TranslatorParamImport.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "support/EntryRecordFixture.h"
#include "support/TranslatorFixture.h"

namespace translator_param_import_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

class TranslatorParamImportTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    RegisterCustomDataTypesAndGuis();
    tutil_fixture::InstallTestEntries();
    util = SharedTranslatorUtil();
  }
  const C4DOxParam* Param(const char* name) {
    return util->GetEntryParameters("tutil_shader", true)->FindParamByName(OtString(name));
  }
  TranslatorUtil* util = nullptr;
};

}  // namespace

TEST_F(TranslatorParamImportTest, ValuesByUnitKindAndType) {
  OtNode* node = OxNode(universe, OtString("tutil_shader"), OtString("/import"));
  ASSERT_NE(node, nullptr);
  BaseContainer data;
  // A distance vector comes back with z mirrored, as the export mirrored it.
  OxNodeSetVec(node, OtString("offset"), 2, 4, -6);
  ImportParameter(node, &data, Param("offset"), nullptr, 0, 0.5);
  const Vector offset = data.GetVector(Param("offset")->hostId);
  EXPECT_DOUBLE_EQ(offset.x, 1.0);
  EXPECT_DOUBLE_EQ(offset.y, 2.0);
  EXPECT_DOUBLE_EQ(offset.z, 3.0);

  OxNodeSetFlt(node, OtString("angle"), 180);
  ImportParameter(node, &data, Param("angle"), nullptr, 0, 1.0);
  EXPECT_NEAR(data.GetFloat(Param("angle")->hostId), 3.141592653589793, 1e-6);

  // Without the type user parameter a vertex colour is of type 1.
  ImportParameter(node, &data, Param("vcolor"), nullptr, 0, 1.0);
  const auto* vcolor = static_cast<const OstrelVColorData*>(data.GetCustomDataType(Param("vcolor")->hostId, kVertexColorDataTypeId));
  ASSERT_NE(vcolor, nullptr);
  EXPECT_EQ(vcolor->mode, 1);

  // Arrays: standard ones become array data, motion-blurred ones are left alone.
  OtArray* values = OxArrayAllocate(3, 1, OX_TYPE_FLOAT);
  for (uint32_t i = 0; i < 3; ++i) OxArraySetFlt(values, i, 0.5f * static_cast<float>(i));
  OxNodeSetArray(node, OtString("p_floats"), values);
  ImportParameter(node, &data, Param("p_floats"), nullptr, 0, 1.0);
  const auto* array = static_cast<const OstrelArrayData*>(data.GetCustomDataType(Param("p_floats")->hostId, kOstrelArrayDataType));
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->GetCount(), 3);
  EXPECT_DOUBLE_EQ(array->values[2].GetFloat(), 1.0);
  data.SetFloat(Param("p_motion")->hostId, 7.0);
  OtArray* keys = OxArrayAllocate(1, 2, OX_TYPE_FLOAT);
  OxNodeSetArray(node, OtString("p_motion"), keys);
  ImportParameter(node, &data, Param("p_motion"), nullptr, 0, 1.0);
  EXPECT_DOUBLE_EQ(data.GetFloat(Param("p_motion")->hostId), 7.0);

  // A checkbox on a float: any value other than 0 is on.
  C4DOxParam checkbox;
  checkbox.name = OtString("p_float");
  checkbox.type = OX_TYPE_FLOAT;
  checkbox.guiKind = PARAM_GUI_CHECKBOX;
  checkbox.hostId = 77;
  OxNodeSetFlt(node, OtString("p_float"), 0.5f);
  ImportParameter(node, &data, &checkbox, nullptr, 0, 1.0);
  EXPECT_TRUE(data.GetBool(77));

  // A curve editor over floats is a configuration mistake: a warning, nothing stored.
  C4DOxParamArray curve;
  curve.name = OtString("p_floats");
  curve.type = OX_TYPE_ARRAY;
  curve.elementType = OX_TYPE_FLOAT;
  curve.guiKind = PARAM_GUI_CURVE_EDITOR;
  curve.hostId = 78;
  ImportParameter(node, &data, &curve, nullptr, 0, 1.0);
  EXPECT_FALSE(data.FindIndex(78) >= 0);
  EXPECT_EQ(RendererMessageCount("invalid parameter for curve editor gui: p_floats"), 1);

  // User parameters only when the node has them.
  OxNodeDeclare(node, OtString("user_id"), "constant INT");
  OxNodeSetInt(node, OtString("user_id"), 12);
  ImportUserParameter(DTYPE_LONG, &data, 90, "user_id", node);
  ImportUserParameter(DTYPE_LONG, &data, 91, "missing", node);
  EXPECT_EQ(data.GetInt32(90), 12);
  EXPECT_FALSE(data.FindIndex(91) >= 0);
}

TEST_F(TranslatorParamImportTest, DescriptionDefaultsExportAndImportAgree) {
  // A host description for the entry from a template of placeholders.
  const char* placed[] = {"distance", "angle",  "offset", "base_color", "raw_color",
                          "p_floats", "vis",    "vcolor", "p_enum",     "tex"};
  Description templ;
  const DescID group(DescLevel(3000, DTYPE_GROUP, 0));
  templ.SetParameter(group, GetCustomDataTypeDefault(DTYPE_GROUP), DescID(DescLevel(kDescriptionRootId)));
  for (const char* name : placed)
    templ.SetParameter(DescID(DescLevel(Param(name)->hostId, kOstrelParamResourceType, 0)), BaseContainer(), group);
  Description description;
  util->BuildEntryDescription(nullptr, &templ, &description, "tutil_shader");
  for (const char* name : placed) {
    const C4DOxParam* param = Param(name);
    if (param->IsVisibility()) continue;
    EXPECT_NE(description.GetParameterI(DescID(DescLevel(param->hostId, param->hostDataType, 0))), nullptr) << name;
  }

  // Its defaults in a host object, exported onto a node and imported back.
  context.SetUnitScale(0.01);
  BaseObject* holder = Add(Onull, "Holder");
  util->SetObjectDefaults(holder, "tutil_shader");
  BaseContainer* settings = holder->GetDataInstance();
  settings->SetInt32(Param("p_enum")->hostId, 2);
  std::unique_ptr<TestTranslator> translator(Make(holder, "tutil_shader"));
  translator->unitScale = 0.01;
  translator->CreateNode();
  OtNode* node = translator->GetNode();
  ASSERT_NE(node, nullptr);
  translator->ExportEntryParameters(util, "tutil_shader", holder, 0);

  BaseContainer imported;
  ImportNodeParameters(node, &imported, util, &context.GetColorManager(), translator->GetProfileConversionMode(),
                       1.0 / 0.01);
  for (const char* name : {"distance", "angle", "p_float", "p_int", "p_enum"}) {
    const Int32 id = Param(name)->hostId;
    EXPECT_NEAR(imported.GetFloat(id), settings->GetFloat(id), 1e-4) << name;
  }
  // Colours, and a distance vector whose z the export mirrors and the import mirrors back.
  EXPECT_NE(settings->GetVector(Param("offset")->hostId).z, 0.0);
  for (const char* name : {"base_color", "raw_color", "p_rgb", "offset"}) {
    const Int32 id = Param(name)->hostId;
    const Vector before = settings->GetVector(id), after = imported.GetVector(id);
    EXPECT_NEAR(after.x, before.x, 1e-4) << name;
    EXPECT_NEAR(after.y, before.y, 1e-4) << name;
    EXPECT_NEAR(after.z, before.z, 1e-4) << name;
  }
  EXPECT_EQ(imported.GetFilename(Param("tex")->hostId), settings->GetFilename(Param("tex")->hostId));
  const auto* rays = dynamic_cast<const C4DOxParamVisibilityExtension*>(Param("vis_sss")->extension.get());
  ASSERT_NE(rays, nullptr);
  for (Int32 id : rays->rayIds) EXPECT_EQ(imported.GetBool(id), settings->GetBool(id));
  const auto* before = static_cast<const OstrelArrayData*>(settings->GetCustomDataType(Param("p_floats")->hostId, kOstrelArrayDataType));
  const auto* after = static_cast<const OstrelArrayData*>(imported.GetCustomDataType(Param("p_floats")->hostId, kOstrelArrayDataType));
  ASSERT_TRUE(before && after);
  ASSERT_EQ(after->GetCount(), before->GetCount());
  for (Int32 i = 0; i < before->GetCount(); ++i) EXPECT_NEAR(after->values[i].GetFloat(), before->values[i].GetFloat(), 1e-5);
  const auto* vcolor = static_cast<const OstrelVColorData*>(imported.GetCustomDataType(Param("vcolor")->hostId, kVertexColorDataTypeId));
  ASSERT_NE(vcolor, nullptr);
  EXPECT_EQ(vcolor->mode, 1);
  EXPECT_EQ(RendererMessageCount("WARNING"), 0);
}

}  // namespace translator_param_import_test
