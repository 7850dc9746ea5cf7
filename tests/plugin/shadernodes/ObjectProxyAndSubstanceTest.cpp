// The object-shader proxy that runs the object node's logic for node-material code, and the
// output list of a Substance asset with its choice text.
#include "ShaderGraphNodeFixture.h"

#include "c4d_baseobject.h"
#include "c4d_substance.h"
#include "host_testing_app.h"
#include "host_testing_substance.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shadernodes/OstrelObjectShader.h"
#include "plugin/shadernodes/OstrelObjectShaderProxy.h"
#include "plugin/shader/SubstanceOutputList.h"
#include "plugin/translators/framework/TranslatorHostIds.h"

namespace object_proxy_and_substance_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class ObjectProxy : public ShaderGraphNodeTest {
protected:
  void SetUp() override {
    ShaderGraphNodeTest::SetUp();
    // Clears popups and scripted answers of earlier tests, since the tests below look at the last
    // popup and count on there being no answer left.
    hosttest::ResetUserInterface();
    cube = BaseObject::Alloc(Ocube);
    doc->InsertObject(cube, nullptr, nullptr);
    source = master->CreateNode(master->GetRoot(), kOstrelObjectNodeId);
    Data(source).SetLink(OBJECT_REF, cube);
    Data(source).SetInt32(OBJECT_PARAM, OBJECT_MENU_GLOBAL_POSITION);
    Data(source).SetString(OBJECT_PARAM_STR, String("Global Position"));
    Data(source).SetInt32(OBJECT_PARAM_DATATYPE, 90000);
  }
  BaseObject* cube = nullptr;
  GvNode* source = nullptr;
};

TEST_F(ObjectProxy, ChangesRunTheObjectNodesLogicOnACopyOfTheValues) {
  OstrelGvShaderNode wrapped(source);
  {
    // The inner block ends the proxy's life before the source is checked, so writing the values
    // back on destruction would be noticed as well.
    OstrelObjectShaderProxy proxy(wrapped);
    EXPECT_EQ(proxy.GetParam(), OBJECT_MENU_GLOBAL_POSITION);
    // One text edit has to move three values together: "v1" selects the matrix entry, and the full
    // name and the data type follow from it.
    proxy.SetParameter(OBJECT_PARAM_STR, GeData(String("v1")));
    EXPECT_EQ(proxy.GetParam(), OBJECT_MENU_MATRIX_V1);
    EXPECT_EQ(proxy.GetParamName(), String("Global Matrix > v1"));
    EXPECT_EQ(proxy.GetParamDataType(), DTYPE_VECTOR);
    proxy.SetParameter(OBJECT_PARAM_STR, GeData(String("nothing of the cube")));
    EXPECT_EQ(proxy.GetParamName(), String("Global Matrix > v1")) << "an unknown name gives way to the choice";
  }
  EXPECT_EQ(Data(source).GetInt32(OBJECT_PARAM), OBJECT_MENU_GLOBAL_POSITION) << "the source is left alone";

  // A second proxy starts from the source's values again and not from where the first one ended.
  OstrelObjectShaderProxy proxy(wrapped);
  // One scripted answer serves one popup. The second call below finds none, which counts as
  // closing the popup, and the earlier choice has to stay.
  hosttest::ScriptPopupAnswer(OBJECT_MENU_MATRIX);
  proxy.OpenParamPopup();
  EXPECT_EQ(proxy.GetParam(), OBJECT_MENU_MATRIX);
  EXPECT_EQ(proxy.GetParamDataType(), DTYPE_MATRIX);
  proxy.OpenParamPopup();  // closed without a choice
  EXPECT_EQ(proxy.GetParam(), OBJECT_MENU_MATRIX);
}

TEST_F(ObjectProxy, WithoutALinkThePopupOffersNothing) {
  Data(source).SetLink(OBJECT_REF, nullptr);
  OstrelGvShaderNode wrapped(source);
  OstrelObjectShaderProxy proxy(wrapped);
  proxy.OpenParamPopup();
  // The popup does open, only with an empty menu. The check is fatal because the last popup is
  // read next.
  ASSERT_FALSE(hosttest::Popups().empty());
  EXPECT_EQ(hosttest::Popups().back().menu.GetCount(), 0);
  EXPECT_EQ(proxy.GetParam(), OBJECT_MENU_GLOBAL_POSITION);
  EXPECT_EQ(proxy.GetParamName(), String("Global Position"));
}

TEST(SubstanceOutputList, ListsGraphByGraphAndKeepsEveryIdWithItsName) {
  BaseList2D* asset = AllocSubstanceAsset();
  ASSERT_NE(asset, nullptr);
  host_testing::SetSubstanceGraphs(asset, {{"Graph", {{5, "basecolor"}, {9, "normal"}}}, {"Wood", {{3, "rough;ness"}}}});
  std::vector<SubstanceOutput> outputs;
  ListSubstanceOutputs(asset, outputs);
  ASSERT_EQ(outputs.size(), 3u);
  EXPECT_EQ(outputs[0].name, "basecolor (Graph)");
  EXPECT_EQ(outputs[2].name, "rough;ness (Wood)");
  EXPECT_EQ(outputs[2].id, 3);
  // Names and ids alternate, separated by semicolons. A semicolon inside a name would shift every
  // pair after it, so it becomes a comma here, while the listed output above keeps its real name.
  EXPECT_EQ(FormatChoiceList(outputs), String("basecolor (Graph);5;normal (Graph);9;rough,ness (Wood);3"));
  EXPECT_EQ(FormatChoiceList({}), String());

  std::vector<SubstanceOutput> none;
  BaseObject* notAnAsset = BaseObject::Alloc(Ocube);
  // The cube is given a graph as well, so an empty list can only come from its not being an asset,
  // not from a lack of outputs.
  host_testing::SetSubstanceGraphs(notAnAsset, {{"Graph", {{1, "x"}}}});
  ListSubstanceOutputs(notAnAsset, none);
  ListSubstanceOutputs(nullptr, none);
  EXPECT_TRUE(none.empty());
  // The graphs were registered for these two objects, so they are cleared before the objects go.
  // The asset was never put into a document, which leaves freeing it to the test.
  host_testing::ClearSubstanceOutputs();
  BaseObject::Free(notAnAsset);
  BaseList2D::Free(asset);
}

}  // namespace

}  // namespace object_proxy_and_substance_test
