/*
 * Checks lookups over a document's materials, shaders, objects and containers, with small scenes
 * built through the document fixture. Shader lookups take either the shader itself or a wrapper,
 * which is resolved by its wrapped type and name among the material's shaders. Failed lookups
 * answer with null, -1 or an empty string instead of an error. The last fixture works on the
 * host's plugin registry and command handler, which are shared state and are put back afterwards.
 */
#include <gtest/gtest.h>

#include "support/DocFixture.h"
#include "c4d_baseshader.h"
#include "host_testing_registry.h"
#include "plugin/util/documents/MaterialQueries.h"

namespace material_queries_test {  // this file's helpers and tests, apart from its neighbours'

using namespace doc_fixture;

class MaterialQueriesTest : public DocTest {};

TEST_F(MaterialQueriesTest, MaterialKindsAndNames) {
  BaseMaterial* standard = AddMaterial("Std");
  EXPECT_TRUE(IsClassicStandardMaterial(standard));
  EXPECT_FALSE(IsNodeMaterial(standard));
  // The same material changes kind with this flag, so the two queries swap their answers; for null
  // both say false.
  standard->SetNodeBased(true);
  EXPECT_FALSE(IsClassicStandardMaterial(standard));
  EXPECT_TRUE(IsNodeMaterial(standard));
  EXPECT_FALSE(IsClassicStandardMaterial(nullptr));
  EXPECT_FALSE(IsNodeMaterial(nullptr));

  // A material already in the document counts against its own name, so the question suits a name
  // that has not been given yet.
  EXPECT_FALSE(IsMaterialNameUnique(String("Std"), doc));
  EXPECT_TRUE(IsMaterialNameUnique(String("Other"), doc));
  // A material is not less than itself, as a sort needs from its comparison.
  EXPECT_FALSE(NameLess(standard, standard));
  BaseMaterial* apple = AddMaterial("Apple");
  EXPECT_TRUE(NameLess(apple, standard));
  EXPECT_FALSE(NameLess(standard, apple));
}

TEST_F(MaterialQueriesTest, BitmapShaderBehindAWrapper) {
  BaseMaterial* material = AddMaterial("M");
  BaseShader* bitmap = BaseShader::Alloc(Xbitmap);
  ASSERT_NE(bitmap, nullptr);
  bitmap->SetName(String("Wood"));
  material->InsertShader(bitmap);
  // A bitmap shader is its own answer, so no material is needed; the material serves to resolve
  // wrappers.
  EXPECT_EQ(GetBitmapShader(bitmap, nullptr), bitmap);
  EXPECT_EQ(FindBitmapShaderByName(String("Wood"), material), bitmap);
  EXPECT_EQ(FindBitmapShaderByName(String("Stone"), material), nullptr);
  // A shader of the wrong kind gives null even though it belongs to the material.
  EXPECT_EQ(GetVertexMapShader(bitmap, material), nullptr);
  EXPECT_EQ(GetBitmapShader(nullptr, material), nullptr);
}

// The vertex-map shader is found as the host makes it (Xvertexmap), itself and behind a wrapper
// that stands for it; a wrapper whose name matches none of the material's shaders finds nothing.
TEST_F(MaterialQueriesTest, VertexMapShaderBehindAWrapper) {
  BaseMaterial* material = AddMaterial("M");
  BaseShader* vertexMap = BaseShader::Alloc(Xvertexmap);
  ASSERT_NE(vertexMap, nullptr);
  vertexMap->SetName(String("Weights"));
  material->InsertShader(vertexMap);
  BaseShader* wrapper = BaseShader::Alloc(Xwrapper);
  ASSERT_NE(wrapper, nullptr);
  // The wrapped type decides which lookup accepts the wrapper, and the shared name then leads to
  // the real shader.
  wrapper->GetDataInstance()->SetInt32(WRAPPER_WRAPPEDTYPE, Xvertexmap);
  wrapper->SetName(String("Weights"));
  material->InsertShader(wrapper);

  EXPECT_EQ(GetVertexMapShader(vertexMap, nullptr), vertexMap);
  EXPECT_EQ(GetVertexMapShader(wrapper, material), vertexMap);
  // The wrapper bears the same name, yet the search returns the vertex-map shader because the type
  // has to match too.
  EXPECT_EQ(FindVertexMapShaderByName(String("Weights"), material), vertexMap);
  // The wrapper stands for a vertex map, so the bitmap lookup rejects it.
  EXPECT_EQ(GetBitmapShader(wrapper, material), nullptr);
  wrapper->SetName(String("Other"));
  EXPECT_EQ(GetVertexMapShader(wrapper, material), nullptr);
}

TEST_F(MaterialQueriesTest, ContainerStringSearches) {
  BaseContainer inner;
  inner.SetString(1, String("never"));
  inner.SetString(12, String("target"));
  BaseContainer data;
  data.SetInt32(5, 3);
  data.SetString(1, String("target"));
  data.SetString(3, String());
  data.SetContainer(9, inner);
  // The search goes down into sub-containers. The outer "target" under id 1 is passed over and the
  // inner one under id 12 is found; "never", which exists only under id 1, gives -1.
  EXPECT_EQ(FindStringEntryId(data, String("target")), 12);
  EXPECT_EQ(FindStringEntryId(data, String("never")), -1);
  // Here id 1 does count: the integer under 5 and the empty string under 3 are no candidates,
  // which leaves "target".
  EXPECT_EQ(FirstNonEmptyString(data), String("target"));
  EXPECT_EQ(FirstNonEmptyString(BaseContainer()), String());

  BaseContainer menu;
  AddMenuSeparator(menu);
  ASSERT_EQ(menu.GetCount(), 1);
  // A separator is an empty string stored under id 0.
  EXPECT_EQ(menu.GetIndexId(0), 0);
  EXPECT_EQ(menu.GetIndexData(0)->GetString(), String());
}

TEST_F(MaterialQueriesTest, PathsAndFileNames) {
  BaseObject* root = Add(Onull, "Root");
  // The inner Add runs first and returns the group, which becomes the cube's parent.
  BaseObject* cube = Add(Opolygon, "Cube", Add(Onull, "Group", root));
  EXPECT_EQ(GetObjectPath(cube), String("Root/Group/Cube"));
  EXPECT_EQ(GetObjectPath(nullptr), String());
  EXPECT_EQ(FilenameToStdString(Filename("./$HOME/a.png")), "./$HOME/a.png");
  // The path form drops the leading "./" in front of the variable, while the plain form above
  // keeps the name unchanged.
  EXPECT_EQ(FilenameToPathString(Filename("./$HOME/a.png")), "$HOME/a.png");
  EXPECT_EQ(FilenameToStdString(Filename()), "");
}

// The test registers the host's command itself: the registry is reset after it, so that a
// later run registers it again.
class MaterialQueriesCommands : public ::testing::Test {
 protected:
  void TearDown() override { HostTestResetRegistry(); }
};

TEST_F(MaterialQueriesCommands, OpenNodeEditorRunsTheHostCommand) {
  PluginRegistration command;
  command.id = kOpenNodeEditorCommand;
  command.type = PLUGINTYPE_COMMAND;
  command.name = String("Node Editor");
  ASSERT_TRUE(RegisterPlugin(command));
  std::vector<std::pair<Int32, Int32>> runs;
  // The handler writes to the local list by reference, so it is removed again before the list goes
  // out of scope.
  SetCommandHandler([&](BasePlugin* plugin, Int32 subid) {
    runs.emplace_back(plugin->GetID(), subid);
    return true;
  });
  OpenNodeEditor();
  SetCommandHandler(nullptr);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].first, kOpenNodeEditorCommand);
  EXPECT_EQ(runs[0].second, 0);
}

}  // namespace material_queries_test
