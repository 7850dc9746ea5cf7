/*
 * Checks two constant tables against fixed values: the node space's ids, and the rows that tie a
 * shader parameter's name to its number. Both are read through their ALL lists, so size and order
 * are fixed here too, and an inserted entry moves the ones after it. Text turns an Id into a
 * string for comparison, and RowsNamed collects the rows that share a name. The last test joins
 * the tables by looking up the parameter names among the space's ids.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/ids/HashName.h"

namespace node_space_table_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

std::string Text(const maxon::Id& id) { return id.GetCString(); }

// The rows keep the table's order and repeats stay in, which the comparison of the colour space
// ids relies on.
std::vector<const OstrelShaderParam*> RowsNamed(const char* name) {
  std::vector<const OstrelShaderParam*> rows;
  for (const OstrelShaderParam* row : ShaderParamTable::ALL)
    if (Text(row->name) == name) rows.push_back(row);
  return rows;
}

}  // namespace

TEST(NodeSpaceIds, GroupsStartAndEndAtTheirPositions) {
  // The positions mark the edges of groups: 12 and 23, for example, bound the run of host control
  // ids, so an id added to one group shows up at the next edge.
  const struct {
    std::size_t position;  // 1-based
    const char* text;
  } cases[] = {
      {1, "com.quandrel.ostrel.nodespace"},       {5, "com.quandrel.ostrel.datatype.vcolor"},
      {6, "com.quandrel.ostrel.ui.color_space"},  {11, "com.quandrel.ostrel.ui.preset_popup"},
      {12, "net.maxon.ui.bool"},                  {23, "net.maxon.ui.number.timevalue"},
      {24, "smoothknot"},                         {29, "cubicbias"},
      {30, "net.maxon.node.group"},               {31, "net.maxon.node.reroute"},
      {32, "com.quandrel.ostrel.shader.c4d_noise"}, {53, "com.quandrel.ostrel.shader.user_data_rgba"},
      {54, "_output"},                            {63, ">"},
      {64, "absolute"},                           {291, "viewport_preview"},
      {292, "Obase"},                             {296, "Ocamera"},
      {297, "net.maxon.nodecategory.utility"},    {298, "net.maxon.nodecategory.unknown"}, {299, "net.maxon.node.base.color"},
  };
  // Asserted before the loop indexes the list: position 299 reads index 298, the last one.
  ASSERT_EQ(NodeSpaceIds::ALL.size(), 299u);
  for (const auto& c : cases) EXPECT_EQ(Text(*NodeSpaceIds::ALL[c.position - 1]), c.text) << c.position;
  std::set<std::string> texts;
  // A set drops repeats, so 299 texts mean that no two ids share one.
  for (const maxon::Id* id : NodeSpaceIds::ALL) texts.insert(Text(*id));
  EXPECT_EQ(texts.size(), 299u) << "every id once";
  EXPECT_FALSE(NodeSpaceIds::COAT_IOR == NodeSpaceIds::COAT_IOR_LOWER) << "case matters";
  EXPECT_EQ(std::string(NodeSpaceIds::GROUP.GetCString()), "group");
}

TEST(ShaderParamTable, IdsFollowTheHashRuleOrTheirNumber) {
  // The rows mix hashed ids with given numbers: "filename" has a hash, "ref" keeps 200, and
  // "param.59289820" carries its number in its name.
  const struct {
    const OstrelShaderParam& key;
    Int32 id;
    const char* name;
  } cases[] = {
      {ShaderParamTable::image::FILENAME, 1737748425, "filename"},
      {ShaderParamTable::displacement::NORMAL_SCALE, 748850620, "normal_displacement_scale"},
      {ShaderParamTable::standard_surface::BASE, 1182964519, "base"},
      {ShaderParamTable::layer_rgba::MIX1, 248129558, "mix1"},
      {ShaderParamTable::OUTPUT, 0, "output"},
      {ShaderParamTable::OUTPUT_A, 4, "output.a"},
      {ShaderParamTable::COLOR_CORRECT_ADDED, -1, "color_correct_added"},
      {ShaderParamTable::host_shaders::DENSITY, 945478356, "density"},
      {ShaderParamTable::host_shaders::SHADER, 1651104765, "shader"},
      {ShaderParamTable::object::PARAM_NAME, 642509331, "param_name"},
      {ShaderParamTable::standard_surface::METAL_PRESETS, 149194510, "metal_presets"},
      {ShaderParamTable::object::PARAM_59289820, 59289820, "param.59289820"},
      {ShaderParamTable::reference::REF, 200, "ref"},
      {ShaderParamTable::c4d_noise::COMPATIBILITY, 3000, "compatibility"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.key.id, c.id) << c.name;
    EXPECT_EQ(Text(c.key.name), c.name);
  }
}

TEST(ShaderParamTable, KeepsItsOrderAndRepeatedNames) {
  ASSERT_EQ(ShaderParamTable::ALL.size(), 200u);
  EXPECT_EQ(ShaderParamTable::ALL.front(), &ShaderParamTable::OUTPUT);
  EXPECT_EQ(ShaderParamTable::ALL.back(), &ShaderParamTable::xparticles::CHANNEL);

  // "input" three times, each with its entry's id.
  std::set<Int32> inputIds;
  for (const OstrelShaderParam* row : RowsNamed("input")) inputIds.insert(row->id);
  EXPECT_EQ(inputIds, (std::set<Int32>{ShaderParamTable::EntryId("color_correct", "input"),
                                       ShaderParamTable::EntryId("complement", "input"),
                                       ShaderParamTable::EntryId("normal_map", "input")}));
  // A vector, not a set, so the number of rows and their order both count: the given id 10001
  // comes first, then the hashed one.
  std::vector<Int32> colorSpaceIds;
  for (const OstrelShaderParam* row : RowsNamed("color_space")) colorSpaceIds.push_back(row->id);
  EXPECT_EQ(colorSpaceIds, (std::vector<Int32>{10001, ShaderParamTable::EntryId("image", "color_space")}));
  EXPECT_EQ(RowsNamed("sampling").size(), 2u);

  // Different names share an id: the id alone does not identify a key.
  EXPECT_EQ(ShaderParamTable::c4d_noise::GLOBAL_SCALE.id, ShaderParamTable::host_shaders::INVERT.id);
  EXPECT_EQ(ShaderParamTable::ramp_float::SPLINE.id, ShaderParamTable::host_shaders::USE_GEOMETRY.id);
  EXPECT_NE(Text(ShaderParamTable::standard_surface::COAT_IOR.name),
            Text(ShaderParamTable::openpbr_surface::COAT_IOR.name));

  // Every name but the three numbered "param." keys is one of the space's ids.
  std::set<std::string> ids;
  for (const maxon::Id* id : NodeSpaceIds::ALL) ids.insert(Text(*id));
  // With a start of 0, rfind can match at the beginning alone, so it tests the prefix.
  // "param.59289820" gives 0 and is skipped, while "param_name" gives npos and is looked up.
  for (const OstrelShaderParam* row : ShaderParamTable::ALL)
    if (Text(row->name).rfind("param.", 0) != 0) {
      EXPECT_TRUE(ids.count(Text(row->name))) << Text(row->name);
    }
}

}  // namespace node_space_table_test
