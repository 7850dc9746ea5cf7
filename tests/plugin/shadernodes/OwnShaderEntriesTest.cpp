// The plug-in's own shader entries as the shader registry and the graph-view shader util
// know them: shader infos, parameter names of the own nodes and host shaders, and the
// displacement node's port parameters.
#include "ShaderGraphNodeFixture.h"

#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/shadernodes/OwnShaderEntries.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"

namespace own_shader_entries_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using OwnShaderEntries = ShaderGraphNodeTest;

// Looks up four of the plug-in's entries by hashed name and compares what the registry holds for
// them, once before and once after it is reset.
TEST_F(OwnShaderEntries, ShaderRegistryKnowsTheOwnNodesAlsoAfterARebuild) {
  struct Case {
    const char* name;
    Int32 nodeId;
    Int32 outputType;
    const char* menu;
    Int32 classification;
  };
  // The node ids are spelled out as numbers, so changing one of the constants fails here. The
  // displacement entry carries two classification bits at once, and the comparison is exact.
  const Case cases[] = {
      {"value", 1054367, OX_TYPE_RGB, "math", SHADER_CLASS_GENERIC},
      {"object", 1055077, OX_TYPE_RGB, "user data", SHADER_CLASS_GENERIC},
      {"xparticles", 1051148, OX_TYPE_RGBA, "surface", SHADER_CLASS_SURFACE},
      {"displacement", 1051169, OX_TYPE_VECTOR, "displacement", SHADER_CLASS_DISPLACEMENT | SHADER_CLASS_SURFACE},
  };
  // The Reset at the end of the first pass means the second one looks at a registry that had to be
  // filled again. The last Reset leaves no state behind for later tests.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      // The cast gives null both for an unknown name and for an entry that is not a custom node's
      // info. The assertion below covers both cases.
      const auto* info = dynamic_cast<const GvCustomShaderInfo*>(C4DOxShaders::GetInstance(true)->Find(Id(c.name)));
      ASSERT_NE(info, nullptr) << c.name << " pass " << pass;
      EXPECT_EQ(info->hostId, c.nodeId) << c.name;
      EXPECT_EQ(info->outputType, c.outputType) << c.name;
      EXPECT_EQ(info->menuPath, c.menu) << c.name;
      EXPECT_EQ(info->GetClassification(), c.classification) << c.name;
      EXPECT_STREQ(info->GetMenuName(), c.name);
      EXPECT_TRUE(info->isCustom) << c.name;
    }
    C4DOxShaders::GetInstance(false)->Reset();
  }
}

TEST_F(OwnShaderEntries, RecordsNameTheParametersWithoutAnyRendererEntry) {
  // The two calls fill the shared util with records for the plug-in's own nodes and for the host
  // shaders. No renderer entry is looked up.
  RegisterOwnShaderParams();
  RegisterC4DShaderParams();
  GVShaderTranslatorUtil* util = SharedGVShaderTranslatorUtil();
  struct Case {
    const char* entry;
    Int32 id;
    const char* name;
  };
  // Most names drop the prefix before the dot, as "value.input_vector_meter" does. The
  // displacement node keeps it, joined by an underscore: "vector_displacement.invert_z" becomes
  // "vector_displacement_invert_z".
  const Case cases[] = {
      {"object", 642509331, "param_name"},
      {"object", 390743442, "param_menu"},
      {"value", Id("value.input_vector_meter"), "input_vector_meter"},
      {"xparticles", Id("xparticles.channel"), "channel"},
      {"displacement", Id("vector_displacement.invert_z"), "vector_displacement_invert_z"},
      {"reference", 200, "ref"},
      {"c4d_noise", 1009, "color1"},
      {"c4d_noise", 3000, "compatibility"},
      {"c4d_vertex_map", 1002, "invert"},
      {"c4d_substance_shader", 1001, "channel"},
  };
  for (const Case& c : cases) {
    TranslatorUtilEntry* record = util->GetEntryRecord(c.entry, false);
    ASSERT_NE(record, nullptr) << c.entry;
    EXPECT_TRUE(record->built) << c.entry;
    EXPECT_EQ(record->params->GetParamName(c.id), c.name) << c.entry << " " << c.id;
  }
  // The host-shader table adds its renderer ids; a name given first is kept.
  const C4DOxParamSet* noise = util->GetEntryRecord("c4d_noise", false)->params.get();
  // 1011116 is the host's noise shader, so its table must agree with the "c4d_noise" record
  // fetched above.
  const C4DShaderEntry* table = OstrelShaderNetwork::FindC4DShaderEntry(1011116);
  ASSERT_NE(table, nullptr);
  // Walks the whole table, so a parameter added there without a matching name in the record fails,
  // with its host id in the message.
  for (const auto& [hostId, param] : table->params) EXPECT_EQ(noise->GetParamName(param.id), param.name) << hostId;
}

// Input and scale parameters of both modes count as ports, together with the normal mode's zero
// value and the vector mode's tangent. The mode switch and the vector options do not.
TEST_F(OwnShaderEntries, DisplacementPortsAreTheSixInputsAndScales) {
  for (const char* name : {"normal_displacement.input", "normal_displacement.scale", "normal_displacement.zero_value",
                           "vector_displacement.input", "vector_displacement.scale", "vector_displacement.tangent"})
    EXPECT_TRUE(IsDisplacementPortParameter(Id(name))) << name;
  for (const char* name : {"displacement.mode", "vector_displacement.color_to_signed", "vector_displacement.space"})
    EXPECT_FALSE(IsDisplacementPortParameter(Id(name))) << name;
}

}  // namespace

}  // namespace own_shader_entries_test
