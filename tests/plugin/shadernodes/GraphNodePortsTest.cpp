// Ports of shader graph nodes: outputs from the renderer entry, inputs from the node's
// description (named after their groups), the port menus, and the main output following a
// change of the entry.
#include "ShaderGraphNodeFixture.h"

#include <vector>

#include "c4d_memory.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/ids/PluginIds.h"

namespace graph_node_ports_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// A node whose description is made here: groups named and unnamed, a host group, a hidden
// group, an empty one, and parameters that are ports or not.
constexpr Int32 kDescribedOperator = 1999611;

// The groups have ids in the 1000s and the parameters ids in the 2000s, so the tests can tell a
// port from a menu group by its number. The host group, 1000992, stands outside both ranges.
struct DescribedNode : OstrelShaderGvOperatorData {
  static NodeData* Alloc() { return NewObjClear<DescribedNode>(); }
  String GetNodeEntryName(GvNode*) override { return String(); }
  // Everything is added by hand and the loaded flag is set at the end, so the description holds
  // what is listed here. The order of the calls matters, because the tests expect the ports in
  // this order.
  Bool GetDDescription(const GeListNode*, Description* d, DESCFLAGS_DESC& flags) const override {
    // A parent of 0 means the top level and becomes an empty DescID, so no group here may use 0 as
    // its id.
    auto group = [d](Int32 id, const char* name, Int32 parent, bool hide = false) {
      BaseContainer settings = GetCustomDataTypeDefault(DTYPE_GROUP);
      settings.SetString(DESC_NAME, String(name));
      if (hide) settings.SetBool(DESC_HIDE, true);
      d->SetParameter(DescID(DescLevel(id, DTYPE_GROUP, 0)), settings, parent ? DescID(DescLevel(parent, DTYPE_GROUP, 0)) : DescID());
    };
    auto param = [d](Int32 id, Int32 type, const char* name, Int32 parent, bool port) {
      BaseContainer settings = GetCustomDataTypeDefault(type);
      settings.SetString(DESC_NAME, String(name));
      // The setting is written only for ports. For the others it is missing, not false.
      if (port) settings.SetBool(kSettingLinkable, true);
      d->SetParameter(DescID(DescLevel(id, type, 0)), settings, parent ? DescID(DescLevel(parent, DTYPE_GROUP, 0)) : DescID());
    };
    group(1000, "Reflection", 0);
    group(1001, "Specular", 1000);
    param(2001, DTYPE_REAL, "Roughness", 1001, true);
    group(1002, "", 0);
    param(2002, DTYPE_REAL, "Weight", 1002, true);
    // This group has a name, unlike 1002, yet the test expects its port to be called plainly
    // "Opacity".
    group(1000992, "Host", 0);
    param(2003, DTYPE_REAL, "Opacity", 1000992, true);
    group(1003, "Hidden", 0, true);
    param(2004, DTYPE_REAL, "Secret", 1003, true);
    group(1004, "Empty", 0);
    // The group has a parameter but no port, which is enough for the menu to count it as empty.
    param(2009, DTYPE_REAL, "Not a port", 1004, false);
    param(2005, DTYPE_COLOR, "Color", 0, true);
    // The button is marked linkable on purpose: its type has to rule it out even though the
    // setting is there. Parameter 2007 below is the reverse, a fitting type without the setting.
    param(2006, DTYPE_BUTTON, "Button", 0, true);
    param(2007, DTYPE_REAL, "Plain", 0, false);
    param(2008, kClosureDataTypeId, "Closure", 0, true);
    flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
    return true;
  }
};

class GraphNodePorts : public ShaderGraphNodeTest {
protected:
  void SetUp() override {
    ShaderGraphNodeTest::SetUp();
    HostTestRegisterForProcess([] {
      return GvRegisterOperatorPlugin(kDescribedOperator, String("Described"), 0, &DescribedNode::Alloc, String(), 0, 0, 0,
                                      0, nullptr);
    });
  }
  // The ids keep the order in which the node reports them, so comparing two lists checks the order
  // as well as the members.
  static std::vector<Int32> PortIds(GvNode* node, GvPortIO io) {
    std::vector<Int32> ids;
    node->GetPortList(io, ids);
    return ids;
  }
  static std::string PortName(GvNode* node, GvPortIO io, Int32 id) {
    GvPortDescription pd;
    return node->GetPortDescription(io, id, &pd) ? pd.name.GetUtf8() : "<none>";
  }
  // A failed lookup gives -1, which no expected type in these tests uses.
  static Int32 PortType(GvNode* node, GvPortIO io, Int32 id) {
    GvPortDescription pd;
    return node->GetPortDescription(io, id, &pd) ? pd.data_id : -1;
  }
};

TEST_F(GraphNodePorts, MainOutputAndItsComponentsFollowTheEntrysOutputType) {
  struct Case {
    const char* entry;
    std::vector<Int32> ids;
    std::vector<std::string> names;
    Int32 mainType;
  };
  // Component ids belong to the letter and not to the position: R, G, B and A are 1 to 4, X, Y and
  // Z are 5 to 7. So background_uvcoords goes from 0 straight to 5 and 6. An entry that does not
  // exist still has its main output, of type 23 and without components.
  const Case cases[] = {
      {"image", {0, 1, 2, 3, 4}, {"Output", "R", "G", "B", "A"}, 23},
      {"flat", {0, 1, 2, 3}, {"Output", "R", "G", "B"}, 23},
      {"normal_map", {0, 5, 6, 7}, {"Output", "X", "Y", "Z"}, 23},
      {"background_uvcoords", {0, 5, 6}, {"Output", "X", "Y"}, 23},
      {"standard_surface", {0}, {"Output"}, 1038804},
      {"ramp_float", {0}, {"Output"}, 19},
      {"no_such_shader", {0}, {"Output"}, 23},
  };
  for (const Case& c : cases) {
    GvNode* node = Node(c.entry);
    EXPECT_EQ(PortIds(node, GV_PORT_OUTPUT), c.ids) << c.entry;
    for (size_t i = 0; i < c.ids.size(); ++i) {
      EXPECT_EQ(PortName(node, GV_PORT_OUTPUT, c.ids[i]), c.names[i]) << c.entry;
      // Only index 0, the main output, takes the type of the row; each component after it is a
      // single number, type 19, the same as the whole output of ramp_float.
      EXPECT_EQ(PortType(node, GV_PORT_OUTPUT, c.ids[i]), i == 0 ? c.mainType : 19) << c.entry;
    }
  }
}

TEST_F(GraphNodePorts, FurtherOutputsCarryHashedComponents) {
  GvNode* node = Node("my_shader");
  // The main output and its components keep the small fixed ids. Each further output has the hash
  // of "entry.output", followed directly by its components, hashed with a lower-case suffix
  // although their names show an upper-case letter. out_mask is a single number and has none.
  const std::vector<Int32> expected = {0, 1, 2, 3, 4,
                                       Id("my_shader.out_color"), Id("my_shader.out_color.r"), Id("my_shader.out_color.g"),
                                       Id("my_shader.out_color.b"),
                                       Id("my_shader.out_uv"), Id("my_shader.out_uv.x"), Id("my_shader.out_uv.y"),
                                       Id("my_shader.out_mask")};
  EXPECT_EQ(PortIds(node, GV_PORT_OUTPUT), expected);
  EXPECT_EQ(PortName(node, GV_PORT_OUTPUT, Id("my_shader.out_color")), "out_color");
  EXPECT_EQ(PortType(node, GV_PORT_OUTPUT, Id("my_shader.out_color")), 23);
  EXPECT_EQ(PortName(node, GV_PORT_OUTPUT, Id("my_shader.out_color.g")), "out_color.G");
  EXPECT_EQ(PortName(node, GV_PORT_OUTPUT, Id("my_shader.out_uv.y")), "out_uv.Y");
  EXPECT_EQ(PortType(node, GV_PORT_OUTPUT, Id("my_shader.out_mask")), 19);
  // Neither an id that no output has nor a direction given as the raw value 3 yields a
  // description, the latter even for id 0, which exists as an output.
  EXPECT_EQ(PortName(node, GV_PORT_OUTPUT, 42), "<none>");
  EXPECT_EQ(PortName(node, GvPortIO(3), 0), "<none>");

  // The menu: plain entries, then one sub-menu per run of components.
  BaseContainer names, ids;
  // The two containers share their menu ids, counted from 500: names holds the text or sub-menu
  // shown under an id, ids the port it stands for.
  const Int32 count = node->GetNodeData<OstrelShaderGvOperatorData>()->FillPortsMenu(node, names, ids, 0, GV_PORT_OUTPUT, 500);
  // In order: Output, R, G, B and A take 500 to 504, out_color 505, its components 506 to 508,
  // their sub-menu 509, out_uv 510, its components 511 and 512, their sub-menu 513 and out_mask
  // 514, which makes 15.
  EXPECT_EQ(count, 5 + 1 + 3 + 1 + 1 + 2 + 1 + 1);
  EXPECT_EQ(names.GetString(500), String("Output"));
  EXPECT_EQ(ids.GetInt32(505), Id("my_shader.out_color"));
  // A sub-menu takes its menu id after its components have taken theirs, hence 509 for the one
  // that holds 506 to 508. Its title is kept under id 1.
  const BaseContainer colour = names.GetContainer(509);
  EXPECT_EQ(colour.GetId(), Id("out_color components"));
  EXPECT_EQ(colour.GetString(1), String("out_color components"));
  EXPECT_EQ(colour.GetString(507), String("G"));
  EXPECT_EQ(ids.GetInt32(507), Id("my_shader.out_color.g"));
  EXPECT_EQ(ids.GetInt32(509), colour.GetId());
  EXPECT_EQ(names.GetString(510), String("out_uv"));
  EXPECT_EQ(names.GetString(514), String("out_mask"));
}

TEST_F(GraphNodePorts, InputsAreThePortParametersNamedAfterTheirGroups) {
  GvNode* node = master->CreateNode(master->GetRoot(), kDescribedOperator);
  ASSERT_NE(node, nullptr);
  // 2006 is dropped for its type, 2007 and 2009 for the missing setting. 2004 stays, since a
  // hidden group does not take the port away, only its place in the menu.
  EXPECT_EQ(PortIds(node, GV_PORT_INPUT), (std::vector<Int32>{2001, 2002, 2003, 2004, 2005, 2008}));
  EXPECT_EQ(PortName(node, GV_PORT_INPUT, 2001), "Roughness < Specular < Reflection");
  EXPECT_EQ(PortName(node, GV_PORT_INPUT, 2002), "Weight") << "a group without a name adds nothing";
  EXPECT_EQ(PortName(node, GV_PORT_INPUT, 2003), "Opacity") << "nor does a host group";
  EXPECT_EQ(PortName(node, GV_PORT_INPUT, 2004), "Secret < Hidden");
  EXPECT_EQ(PortType(node, GV_PORT_INPUT, 2005), 23);
  EXPECT_EQ(PortType(node, GV_PORT_INPUT, 2008), 1038804);
  EXPECT_EQ(PortName(node, GV_PORT_INPUT, 2006), "<none>") << "buttons are never ports";

  // The menu mirrors the groups; hidden, empty and host groups are left out.
  BaseContainer menu;
  Int32 counter = 100;
  // Without an ids container the items are keyed by their own parameter and group ids, so the
  // lookups below use those and not the counter.
  node->GetNodeData<OstrelShaderGvOperatorData>()->FillNodeInputPortsMenu(node, menu, counter, nullptr, kClosureDataTypeId);
  const BaseContainer reflection = menu.GetContainer(1000);
  EXPECT_EQ(reflection.GetString(1), String("Reflection"));
  EXPECT_EQ(reflection.GetContainer(1001).GetString(1), String("Specular"));
  // The suffix "&d&" is the host's mark for a disabled menu item: a number cannot take a closure,
  // so the input is listed but cannot be picked.
  EXPECT_EQ(reflection.GetContainer(1001).GetString(2001), String("Roughness&d&"));
  EXPECT_EQ(menu.GetString(2002), String("Weight&d&"));
  EXPECT_EQ(menu.GetString(2005), String("Color&d&"));
  EXPECT_EQ(menu.GetString(2008), String("Closure")) << "closures are offered for a closure";
  // The lookup is at the top level, so it also shows that 2003 and 2004 were not moved up when
  // their groups were left out.
  for (Int32 absent : {2003, 2004, 1003, 1004, 2006, 2007})
    EXPECT_EQ(menu.GetDataPointer(absent), nullptr) << absent;

  // With an ids container every item takes the next menu id.
  BaseContainer names, ids;
  // The five ids are 10 for Roughness, 11 for Reflection, 12 for Weight, 13 for Color and 14 for
  // Closure. The nested group Specular takes none and stays keyed by its group id, 1001.
  EXPECT_EQ(node->GetNodeData<OstrelShaderGvOperatorData>()->FillPortsMenu(node, names, ids, DTYPE_REAL, GV_PORT_INPUT, 10), 5);
  EXPECT_EQ(ids.GetInt32(10), 2001);
  EXPECT_EQ(ids.GetInt32(11), 1000) << "a top-level group takes an id when it closes";
  EXPECT_EQ(names.GetContainer(11).GetContainer(1001).GetString(10), String("Roughness"));
  EXPECT_EQ(names.GetString(12), String("Weight"));
  EXPECT_EQ(ids.GetInt32(14), 2008);
}

TEST_F(GraphNodePorts, MainOutputIsReplacedWhenTheEntryChangesAndKeepsItsConnection) {
  GvNode* surface = Node("standard_surface");
  OstrelShaderNetwork::ConnectToGvRoot(surface, 0, OSTREL_ROOT_PORT_SHADER);
  ASSERT_EQ(OstrelShaderNetwork::GetGvShaderRootNode(master), surface);
  EXPECT_EQ(PortType(surface, GV_PORT_OUTPUT, 0), 1038804);

  // 262700200 is the id of the image entry, so the main output turns from a closure into type 23
  // and the port has to be made anew.
  Op(surface)->SetShaderType(surface, 262700200, false);
  EXPECT_EQ(PortType(surface, GV_PORT_OUTPUT, 0), 23);
  EXPECT_EQ(OstrelShaderNetwork::GetGvShaderRootNode(master), surface) << "connection kept on the new port";
  // This counts the ports that exist on the node, where the old one must be gone; the list below
  // counts those the node can offer, the main output and four components.
  EXPECT_EQ(surface->GetOutPortCount(), 1);
  EXPECT_EQ(PortIds(surface, GV_PORT_OUTPUT).size(), 5u) << "R, G, B and A follow";

  // The refusal covers just the change back to standard_surface and is lifted before the checks,
  // so it does not reach into later tests. The port must be replaced even though its connection
  // cannot be made again.
  host_testing::RefuseGvConnectionsInto(OSTREL_ROOT_PORT_SHADER);
  Op(surface)->SetShaderType(surface, 314733630, false);
  host_testing::RefuseGvConnectionsInto(OSTREL_ROOT_PORT_SHADER, false);
  EXPECT_EQ(PortType(surface, GV_PORT_OUTPUT, 0), 1038804);
  EXPECT_EQ(surface->GetOutPortCount(), 1);
  EXPECT_EQ(OstrelShaderNetwork::GetGvShaderRootNode(master), nullptr) << "a connection the master refuses is dropped";
}

}  // namespace

}  // namespace graph_node_ports_test
