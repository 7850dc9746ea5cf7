// The shader network editor's node list: what it offers, under which categories, with which
// classification codes, and which category starts open.
#include "ShaderEditorFixture.h"

#include "plugin/networkeditor/OstrelShaderTreeGui.h"

namespace shader_editor_test {
namespace {

// A classification of 0 reads "?", while 256 or 512 + 1024 + 2048 reads as empty text: bits
// without a letter are not the same as no classification. Letters for several bits are joined, so
// 2 + 64 gives "ST".
TEST_F(ShaderEditorTest, ClassificationCodesNameTheShadersKinds) {
  const std::pair<Int32, const char*> cases[] = {
      {0, "?"}, {2 | 64, "ST"}, {256, ""}, {4 | 8 | 16 | 32 | 128, "EALDV"}, {512 | 1024 | 2048, ""}};
  for (const auto& [classification, code] : cases)
    EXPECT_EQ(OstrelShaderTreeGui::ClassificationLetters(classification), code) << classification;
}

TEST_F(ShaderEditorTest, TheNodeListOffersShadersHostShadersAndTheReference) {
  OstrelShaderTreeGui tree;
  std::vector<NodeTreeEntry*> entries;
  tree.FillEntries(entries);
  const NodeTreeEntry* image = nullptr;
  const NodeTreeEntry* reference = nullptr;
  bool hostShader = false;
  for (const NodeTreeEntry* entry : entries) {
    if (entry->nodeTypeId == EntryIds::kImage) image = entry;
    if (entry->gvOperatorId == kReferenceGvOperatorId) reference = entry;
    if (entry->gvOperatorId == ID_C4D_SHADER_GV_OPERATOR && entry->categoryPath == "C4D shaders") hostShader = true;
  }
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->gvOperatorId, kOstrelShaderNodeId);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix: the entry lies in some subcategory, whichever it is.
  EXPECT_EQ(image->categoryPath.rfind("ostrel shaders/", 0), 0u);
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->name.GetUtf8(), "Material Reference");
  EXPECT_EQ(reference->nodeTypeId, 1);
  EXPECT_TRUE(reference->categoryPath.empty());
  EXPECT_TRUE(hostShader);
  EXPECT_TRUE(tree.IsCategoryOpen("ostrel shaders"));
  EXPECT_FALSE(tree.IsCategoryOpen("ostrel shaders/texture"));
  EXPECT_FALSE(tree.IsCategoryOpen("C4D shaders"));
  ASSERT_NE(tree.GetCategoryColors(), nullptr);
  // FillEntries hands the entries over to the caller, so the test frees each one. They are freed
  // last because image and reference point into the same list.
  for (NodeTreeEntry* entry : entries) {
    TreeItem* item = entry;
    TreeItem::Free(item);
  }
}

}  // namespace
}  // namespace shader_editor_test
