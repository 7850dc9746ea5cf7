// The example documents of the sky with a colour correction and of the object-mask
// background, rendered by the interactive renderer in this process: what each gives the
// renderer through the plug-in's own registrations and translators.
#include <gtest/gtest.h>

#include <string>

#include "plugin/render/IPRendererFixture.h"
#include "support/RendererElements.h"

namespace example_documents_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class ExampleDocumentsTest : public IPRendererTest {
protected:
  void SetUp() override {
    renderer_elements::RegisterRendererElements();  // the sky object and the object-mask tag
    IPRendererTest::SetUp();
    Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_AFTER_PASS, OX_RENDER_UPDATE_FINISHED});
  }

  // Loads an example as the active document and renders it once; the render's universe.
  OtUniverse* Render(const char* example) {
    std::string error;
    BaseDocument* loaded =
        hostapp::LoadDocumentJson(std::string(TAMRIK_SOURCE_DIR) + "/examples/" + example, &error);
    EXPECT_NE(loaded, nullptr) << error;
    if (!loaded) return nullptr;
    InsertBaseDocument(loaded);
    SetActiveDocument(loaded);
    loaded->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
    IPRenderer* ipr = IPRenderer::GetInstance();
    EXPECT_EQ(ipr->Start(), 0);
    EXPECT_TRUE(WaitFor([&] { return !ipr->IsRendering(); }));
    return ipr->GetContext() ? ipr->GetContext()->GetUniverse() : nullptr;
  }
  static std::string EntryOf(const OtNode* node) {
    return node ? OxNodeEntryGetName(OxNodeGetNodeEntry(node)).str() : std::string();
  }
};

TEST_F(ExampleDocumentsTest, TheSkysColourCorrectionSitsBeforeTheDomeColour) {
  OtUniverse* universe = Render("sky_color_correct.json");
  ASSERT_NE(universe, nullptr);
  OtNode* dome = OxNodeLookUpByName(universe, "/Sky");
  ASSERT_NE(dome, nullptr);
  EXPECT_EQ(EntryOf(dome), "skydome_light");
  OtNode* correct = OxNodeGetLink(dome, "color");
  ASSERT_NE(correct, nullptr);
  EXPECT_EQ(EntryOf(correct), "color_correct");
  EXPECT_EQ(OxNodeGetName(correct).str(), "/Sky_color_correct");
  EXPECT_FLOAT_EQ(OxNodeGetFlt(correct, "saturation"), 0.0f);
  const OtRGBA input = OxNodeGetRGBA(correct, "input");
  EXPECT_FLOAT_EQ(input.r, 0.2f);
  EXPECT_FLOAT_EQ(input.b, 1.0f);
}

TEST_F(ExampleDocumentsTest, TheSkysObjectMaskIsWrittenWhereTheBackgroundIsSeen) {
  OtUniverse* universe = Render("background_mask.json");
  ASSERT_NE(universe, nullptr);
  const OtArray* shaders = OxNodeGetArray(OxUniverseGetOptions(universe), "aov_shaders");
  ASSERT_NE(shaders, nullptr);
  OtNode* mask = nullptr;
  for (uint32_t i = 0; i < OxArrayGetNumElements(shaders); ++i) {
    auto* node = static_cast<OtNode*>(OxArrayGetPtr(shaders, i));
    if (OxNodeGetStr(node, "aov_name").str() == "sky_mask") mask = node;
  }
  ASSERT_NE(mask, nullptr) << "the background's mask is one of the options' AOV shaders";
  EXPECT_EQ(EntryOf(mask), "aov_write_float");
  OtNode* compare = OxNodeGetLink(mask, "aov_input");
  ASSERT_NE(compare, nullptr);
  EXPECT_EQ(EntryOf(compare), "compare");
  EXPECT_FLOAT_EQ(OxNodeGetFlt(compare, "input2"), 2.0f);
  OtNode* state = OxNodeGetLink(compare, "input1");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(OxNodeGetStr(state, "variable").str(), "sc");
}

}  // namespace

}  // namespace example_documents_test
