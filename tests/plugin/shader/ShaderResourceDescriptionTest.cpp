// Renderer shader nodes described from the shaders' resource descriptions as the plug-in
// ships them: groups, separators, folders and parameters replayed in order, skipped groups
// with their sub-trees, the image node's buttons and embedded colour correction, the
// displacement node's groups; a shader without resource gets one port per parameter.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "c4d_resource.h"
#include "host_testing_app.h"
#include "host_testing_registry.h"
#include "maxon/uiconversions.h"
#include "plugin/datatypes/OstrelParamData.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/node/OstrelDescriptionDatabase.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"
#include "plugin/shader/node/ShaderDescriptions.h"
#include "plugin/shadernodes/OwnShaderEntries.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "support/DescriptionDump.h"
#include "support/RegistryFixture.h"

namespace shader_resource_description_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace dk = DescriptionKeys;

constexpr Int32 kImage = 262700200;

// One node's block of the plug-in's metadata file. (Loaded metadata stays in the core for the
// whole process, so only what these tests read is loaded.)
std::string PluginMetadata(const std::string& node) {
  std::ifstream in(TAMRIK_PLUGIN_DIR "/tamrik.mtd");
  std::string line, block;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("node ", 0) == 0) inside = line == "node " + node;
    if (inside) block += line + "\n";
  }
  return block;
}

// The plug-in's resources and metadata on the core's entries, as the plug-in's start has them.
class ShaderResourceDescriptions : public RegistryTest {
protected:
  void SetUp() override {
    RegistryTest::SetUp();
    AddMetadata(PluginMetadata("image"));
    previousFolder = GeGetPluginPath().GetString().GetUtf8();
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ASSERT_TRUE(g_resource.Init());
    HostTestRegisterForProcess([] { return RegisterOstrelParamDataTypes(); });
    // The core's entries with their own resources: the records of the plug-in's own graph
    // nodes (which another test of the process may have registered) would describe the
    // displacement from its graph-view node instead.
    C4DOxShaders::GetInstance(false)->ClearBuildCallbacks();
    C4DOxShaders::GetInstance(false)->Reset();
    SharedGVShaderTranslatorUtil()->ClearEntries();
  }
  void TearDown() override {
    SharedGVShaderTranslatorUtil()->ClearEntries();
    C4DOxShaders::GetInstance(false)->Reset();
    if (FindPlugin(kOstrelDisplacementNodeId, PLUGINTYPE_GVOPERATOR))
      C4DOxShaders::GetInstance(false)->AddBuildCallback(AddOwnShaderInfos);
    C4DOxShaders::GetInstance(false)->Reset();
    hosttest::SetModuleFolder(previousFolder);
    RegistryTest::TearDown();
  }

  void Describe(const char* entry, const ExcludedHostParamIds& skip = {{kImage, {2102}}}) {
    builder.StartNode(maxon::Id(maxon::String(std::string("com.quandrel.ostrel.shader.") + entry)));
    NodeEntryInfo* info = C4DOxShaders::GetInstance(true)->FindByName(entry, false);
    ASSERT_NE(info, nullptr) << entry;
    const maxon::Result<void> done = DescribeShaderFromResource(builder, info, skip, "", "");
    ASSERT_TRUE(done) << done.GetError().GetMessage().GetUtf8();
  }
  // The identifiers of a section's entries in order, without the base node's include.
  std::vector<std::string> Ids(const maxon::Id& section = maxon::DATADESCRIPTION_CATEGORY_GUI) {
    std::vector<std::string> ids;
    maxon::Result<maxon::DataDescriptionDefinition*> definition = builder.GetSectionDefinition(section);
    if (definition)
      for (maxon::Int i = 0; i < definition.GetValue()->GetEntryCount(); ++i)
        ids.push_back(definition.GetValue()->GetEntry(i).Find(maxon::DESCRIPTION_BASE_IDENTIFIER)->GetTypedPtr<maxon::Id>()->GetCString());
    std::erase(ids, std::string("net.maxon.node.base"));
    return ids;
  }
  bool Has(const char* id) {
    const std::vector<std::string> ids = Ids();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  std::string Value(const maxon::Id& section, const char* id, const maxon::Id& key) {
    maxon::Result<maxon::DataDescriptionDefinition*> definition = builder.GetSectionDefinition(section);
    if (definition)
      for (maxon::Int i = 0; i < definition.GetValue()->GetEntryCount(); ++i) {
        const maxon::DataDictionary& entry = definition.GetValue()->GetEntry(i);
        if (*entry.Find(maxon::DESCRIPTION_BASE_IDENTIFIER) != maxon::Data(maxon::Id(id))) continue;
        const maxon::Data* value = entry.Find(key);
        return value ? DumpValue(*value) : "none";
      }
    return "missing";
  }
  std::string Group(const char* id) { return Value(maxon::DATADESCRIPTION_CATEGORY_GUI, id, maxon::DESCRIPTION_UI_BASE_GROUPID); }

  std::string previousFolder;
  OstrelDescriptionDatabase database{maxon::Id("com.quandrel.ostrel.nodes")};
  OstrelNodeBuilder builder{&database};
};

TEST_F(ShaderResourceDescriptions, TheImageNodeReplaysItsGroupsWithTheFileButtons) {
  Describe("image");
  const std::vector<std::string> ids = Ids();
  const auto main = std::find(ids.begin(), ids.end(), "group_2001");
  ASSERT_NE(main, ids.end());
  EXPECT_EQ(std::vector<std::string>(main, main + 6),
            (std::vector<std::string>{"group_2001", "group_2108", "reload", "edit", "locate", "group_2109"}));
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "group_2108", dk::GROUPCOLUMNS), "i64 3");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "group_2108", dk::GROUPTITLEBAR), "false");
  for (const char* button : {"reload", "edit", "locate"}) EXPECT_EQ(Group(button), "id group_2108") << button;
  EXPECT_EQ(Group("group_2109"), "id group_2001");
  EXPECT_EQ(Group("filename"), "id group_2001");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "group_2001", dk::GROUPDEFAULTOPEN), "true");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "group_2001", maxon::DESCRIPTION_UI_BASE_GROUPID),
            "id <null>") << "top-level groups have no parent";

  // Nested groups keep their parents; the host-side timing parameters keep the renderer names.
  EXPECT_EQ(Group("group_2110"), "id group_2103");
  EXPECT_EQ(Group("swrap"), "id group_2110");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "group_2110", dk::GROUPCOLUMNS), "i64 2");
  EXPECT_EQ(Group("timing_from"), "id group_2105");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "timing_calculate", dk::COMMANDTYPE), "id button");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "timing_calculate", dk::ENABLE), Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "timing_from", dk::ENABLE));
  // Group 2102 is the classic node's only.
  EXPECT_FALSE(Has("group_2102"));
  EXPECT_FALSE(Has("uvset"));
}

TEST_F(ShaderResourceDescriptions, TheImageNodeEmbedsAColorCorrectionShownOnceAdded) {
  Describe("image");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "group_2107", dk::SHOW), "'color_correct_added == true'");
  // The colour correction's parameters, prefixed, land in the image's group 2107.
  for (const char* port : {"color_correct.input", "color_correct.gamma", "color_correct.mask"})
    EXPECT_EQ(Group(port), "id group_2107") << port;
  EXPECT_FALSE(Has("gamma"));
  // A switch that is never shown, off by default and not a port of the graph.
  EXPECT_EQ(Group("color_correct_added"), "id group_2107");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "color_correct_added", dk::SHOW), "'false'");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "color_correct_added", maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE), "false");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "color_correct_added", dk::CONSTANTPARAMETER), "true");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "color_correct_added", dk::HIDEPORTINNODEGRAPH), "true");
}

TEST_F(ShaderResourceDescriptions, ASkippedGroupTakesItsSubTreeAlong) {
  Describe("image", {{0, {2103}}});
  for (const char* gone : {"group_2103", "group_2110", "group_2111", "swrap", "tscale", "swap_st", "uvcoords"})
    EXPECT_FALSE(Has(gone)) << gone;
  for (const char* kept : {"group_2104", "multiply", "uvset", "color_correct.gamma"}) EXPECT_TRUE(Has(kept)) << kept;
}

TEST_F(ShaderResourceDescriptions, TheExportKnowsWhatANodeLeavesOut) {
  // The node's export asks about a parameter it finds no port for: left out on purpose, or a
  // fault to report.
  struct Case {
    const char* entry;
    const char* parameter;
    ExcludedHostParamIds skip;
    bool leftOut;
  };
  const Case cases[] = {
      {"image", "uvset", ShaderNodeExcludedIds(), true},
      {"image", "multiply", ShaderNodeExcludedIds(), false},
      {"image", "uvset", {}, false},
      {"image", "swrap", {{0, {2103}}}, true},  // in a group below the skipped one
      {"lambert", "Kd", ShaderNodeExcludedIds(), false},  // no resource
  };
  for (const Case& c : cases) {
    NodeEntryInfo* info = C4DOxShaders::GetInstance(true)->FindByName(c.entry, false);
    ASSERT_NE(info, nullptr) << c.entry;
    const Int32 id = ParamIdHash(std::string(c.entry) + "." + c.parameter);
    EXPECT_EQ(IsLeftOutOfShaderNode(info, id, c.skip), c.leftOut) << c.entry << "." << c.parameter;
  }
  EXPECT_FALSE(IsLeftOutOfShaderNode(nullptr, ParamIdHash("image.uvset"), ShaderNodeExcludedIds()));
}

TEST_F(ShaderResourceDescriptions, TheDisplacementGroupsAreNamedByModeWithoutTitle) {
  Describe("displacement");
  struct Case {
    const char* group;
    const char* name;
    const char* show;
  };
  const Case cases[] = {{"group_2002", "\"Normal displacement\"", "'mode == 0'"},
                        {"group_2003", "\"Vector displacement\"", "'mode == 1'"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Value(dk::STRINGS, c.group, dk::TRANSLATEDSTRING), c.name) << c.group;
    EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, c.group, dk::GROUPTITLEBAR), "false") << c.group;
    EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, c.group, dk::SHOW), c.show) << c.group;
  }
  EXPECT_EQ(Group("mode"), "none");
  EXPECT_EQ(Group("normal_displacement_scale"), "id group_2002");
  // A folder element folds in itself; the others name it.
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "vector_displacement_invert_x", dk::PARENTFOLDERID), "id vector_displacement_invert_x");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "vector_displacement_invert_y", dk::PARENTFOLDERID), "id vector_displacement_invert_x");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "vector_displacement_order", dk::PARENTFOLDERID), "none");
}

TEST_F(ShaderResourceDescriptions, AShaderWithoutResourceGetsEveryParameterAsInput) {
  // The skip table names elements of resource descriptions: without one it leaves nothing
  // out, even where an id matches a parameter's.
  Describe("lambert", {{0, {ParamIdHash("lambert.Kd")}}});
  const std::vector<std::string> ids = Ids();
  ASSERT_FALSE(ids.empty());
  EXPECT_NE(std::find(ids.begin(), ids.end(), "Kd"), ids.end());
  for (const std::string& id : ids) EXPECT_EQ(Group(id.c_str()), "id net.maxon.node.base.group.inputs") << id;
}

}  // namespace

}  // namespace shader_resource_description_test
