// Port descriptions written onto the ports of a node being instantiated.
#include <gtest/gtest.h>

#include "NodeMaterialFixture.h"
#include "host_testing.h"
#include "maxon/uiconversions.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/shader/node/EntryParameterPorts.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/node/OstrelParamBuilder.h"
#include "plugin/shader/node/ParameterDescriptions.h"
#include "plugin/parameters/TranslatorUtil.h"

namespace param_builder_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using namespace node_material_test;
namespace dk = DescriptionKeys;
namespace ga = maxon::graph_attributes;

class ParamBuilder : public NodeMaterial {
protected:
  // A failed read becomes an empty Data, so a missing attribute shows as a failed comparison
  // instead of an access to a result without a value.
  static maxon::Data Attribute(const maxon::GraphNode& port, const maxon::Id& attribute) {
    maxon::Result<maxon::Data> value = port.GetValue(attribute);
    return value ? value.GetValue() : maxon::Data();
  }
  // Reads one key from a dictionary that is itself an attribute of the port. A missing dictionary,
  // an attribute of another type and a missing key all end as an empty Data. The result is copied
  // out, because found points into the local value.
  static maxon::Data Described(const maxon::GraphNode& port, const char* dictionary, const maxon::Id& key) {
    const maxon::Data value = Attribute(port, maxon::Id(dictionary));
    const maxon::DataDictionary* described = value.GetTypedPtr<maxon::DataDictionary>();
    const maxon::Data* found = described ? described->Find(key) : nullptr;
    return found ? *found : maxon::Data();
  }
  // The owner in the full name is fixed to "toon", also for the parameters of the compiled entry
  // below. The ports are expected under the short name, which is set separately.
  static std::unique_ptr<C4DOxParam> Param(const char* name, Int32 type, Int32 guiKind = PARAM_GUI_NONE) {
    auto param = std::make_unique<C4DOxParam>();
    param->SetFullName("toon", name);
    param->name = OtString(name);
    param->type = type;
    param->guiKind = guiKind;
    return param;
  }
};

TEST_F(ParamBuilder, DescribesPortsOnTheNode) {
  Begin();
  const maxon::GraphNode toon = Add("toon", "toon");
  // Set before the port is described, so that the 0.7 read back later tells a kept value from one
  // written by the builder. The parameter itself is given no default here.
  ASSERT_TRUE(PortOf(toon, "base").SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, maxon::Data(0.7)));
  TranslatorUtil util;
  {
    // One builder serves the three parameters and numbers their ports as it goes: base 0, objects
    // 1, extra 2. It lives in this block and is gone before Commit.
    OstrelParamBuilder builder(toon);
    const maxon::Id group("group_2002");
    auto base = Param("base", OX_TYPE_FLOAT);
    auto objects = Param("objects", OX_TYPE_NODE, PARAM_GUI_OBJECT_LIST);
    auto extra = Param("extra", OX_TYPE_INT);
    // Given as a 32-bit number; the port is expected to hold it as Int64(4).
    extra->defaultValue = GeData(Int32(4));
    for (const C4DOxParam* param : {base.get(), objects.get(), extra.get()}) {
      const maxon::Result<void> done = DescribeRendererParameter(builder, 0, param, util, nullptr,
                                                                 maxon::String(param->name.c_str()), group, maxon::Id(), "");
      ASSERT_TRUE(done) << param->name.c_str() << ": " << done.GetError().GetMessage().GetUtf8();
    }
  }
  Commit();
  const maxon::GraphNode base = PortOf(toon, "base");
  EXPECT_EQ(Attribute(base, ga::VALUE), maxon::Data(0.7)) << "an existing port keeps its value";
  EXPECT_EQ(Attribute(base, ga::NAME), maxon::Data(maxon::String("base")));
  EXPECT_EQ(Attribute(base, ga::ORDER_INDEX), maxon::Data(Int64(0)));
  EXPECT_EQ(Described(base, "portDescriptionData", maxon::DESCRIPTION_DATA_BASE_DATATYPE), maxon::Data(maxon::Id("float64")));
  EXPECT_EQ(Described(base, "portDescriptionUi", maxon::DESCRIPTION_UI_BASE_GROUPID), maxon::Data(maxon::Id("group_2002")));
  const maxon::GraphNode objects = PortOf(toon, "objects");
  EXPECT_EQ(Attribute(objects, ga::ORDER_INDEX), maxon::Data(Int64(1))) << "the list's own group takes no index";
  // The object list opens a group named after the parameter, so its port lies in "objects_group"
  // and not in the group_2002 passed in.
  EXPECT_EQ(Described(objects, "portDescriptionUi", maxon::DESCRIPTION_UI_BASE_GROUPID), maxon::Data(maxon::Id("objects_group")));
  EXPECT_EQ(Attribute(objects, ga::FIXED_TYPE), maxon::Data(maxon::Id("int64")));
  const maxon::GraphNode extra = PortOf(toon, "extra");
  EXPECT_EQ(Attribute(extra, ga::VALUE), maxon::Data(Int64(4))) << "a new port gets the described default";
  EXPECT_EQ(Attribute(extra, ga::ORDER_INDEX), maxon::Data(Int64(2)));
}

TEST_F(ParamBuilder, VariadicLinkInputsFromTheDocumentsCount) {
  struct Case {
    Int64 count;
    std::size_t ports;
    std::size_t warnings;
  };
  // The count asked for, the ports added and the warnings logged. A negative count adds no ports
  // and logs nothing, while 5000 is cut to 1024 with one warning.
  const Case cases[] = {{3, 3, 0}, {-5, 0, 0}, {5000, 1024, 1}};
  int n = 0;
  for (const Case& c : cases) {
    // Cleared in each round so that the warnings are counted per case. The output of the last
    // round is still there after the loop.
    hosttest::ClearConsole();
    Begin();
    const maxon::GraphNode toon = Add("toon", ("toon" + std::to_string(n++)).c_str());
    // The inputs the node has before the call. The added ports are measured against this number,
    // so the check does not depend on how many the node starts with.
    std::vector<maxon::GraphNode> own;
    ASSERT_TRUE(toon.GetPortList(maxon::PORT_DIR::INPUT).GetChildren(own, maxon::NODE_KIND::PORT_MASK));
    maxon::DataDictionary values;
    values.Set(maxon::Id("lights"), maxon::Data(c.count));
    ASSERT_TRUE(AddVariadicInputPorts(toon, values, maxon::Id("lights"), {maxon::Id("Obase")}));
    Commit();
    std::vector<maxon::GraphNode> inputs;
    ASSERT_TRUE(toon.GetPortList(maxon::PORT_DIR::INPUT).GetChildren(inputs, maxon::NODE_KIND::PORT_MASK));
    EXPECT_EQ(inputs.size(), own.size() + c.ports) << c.count;
    EXPECT_EQ(hosttest::ConsoleLines().size(), c.warnings) << c.count;
    // The port that holds the count is there and marked whatever the count is, even when no link
    // input follows from it.
    EXPECT_EQ(Attribute(PortOf(toon, "lights"), maxon::Id("templateparameter")), maxon::Data(true));
    // One small case is enough to look at the ports one by one.
    if (c.count != 3) continue;
    for (Int64 i = 0; i < 3; ++i) {
      const maxon::GraphNode port = PortOf(toon, ("lights_" + std::to_string(i)).c_str());
      EXPECT_EQ(Attribute(port, ga::NAME), maxon::Data(maxon::String("Input " + std::to_string(i))));
      // The link inputs are numbered from 100 on: lights_0 gets 100 and lights_2 gets 102.
      EXPECT_EQ(Attribute(port, ga::ORDER_INDEX), maxon::Data(Int64(100 + i)));
      EXPECT_EQ(Attribute(port, dk::HIDEPORTINNODEGRAPH), maxon::Data(true));
      EXPECT_EQ(Attribute(port, ga::FIXED_TYPE),
                maxon::Data(maxon::Id("net.maxon.parametrictype.cowreference<net.maxon.interface.uuid>")));
      EXPECT_EQ(Described(port, "portDescriptionUi", maxon::DESCRIPTION_UI_BASE_GROUPID), maxon::Data(maxon::Id("lights_group")));
      EXPECT_EQ(Described(port, "portDescriptionUi", dk::ACCEPT), maxon::Data(std::vector<maxon::Id>{maxon::Id("Obase")}));
    }
  }
  // Index 0 is the first line since the last clearing, so the case with 5000 has to stay the last
  // one in the list.
  EXPECT_EQ(hosttest::ConsoleLines()[0], "[tamrik] WARNING | Port count 5000 of lights is cut to 1024");
}

TEST_F(ParamBuilder, SubstanceChannelsFromTheAvailableList) {
  using Entries = std::vector<std::pair<maxon::Id, maxon::Data>>;
  struct Case {
    maxon::Data available;
    Entries entries;
  };
  // The text is read as pairs of name and number split at semicolons: "Base;0;Normal;3" gives Base
  // 0 and Normal 3. In "Base;2;Height" the last name has no number and gets 0. Without a list
  // there is one placeholder entry with the value 0, so the enumeration is not left empty.
  const Case cases[] = {
      {maxon::Data(maxon::String("Base;0;Normal;3")),
       {{maxon::Id("Base"), maxon::Data(Int64(0))}, {maxon::Id("Normal"), maxon::Data(Int64(3))}}},
      {maxon::Data(maxon::String("Base;2;Height")),
       {{maxon::Id("Base"), maxon::Data(Int64(2))}, {maxon::Id("Height"), maxon::Data(Int64(0))}}},
      {maxon::Data(maxon::String()), {{maxon::Id("<select Substance Asset>"), maxon::Data(Int64(0))}}},
      {maxon::Data(), {{maxon::Id("<select Substance Asset>"), maxon::Data(Int64(0))}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    Begin();
    const maxon::GraphNode node = Add("c4d_substance_shader", ("substance" + std::to_string(n++)).c_str());
    maxon::DataDictionary values;
    // The last case sets no key, so the function meets a dictionary without the channel list.
    if (c.available.IsPopulated()) values.Set(maxon::Id("available_channels"), c.available);
    ASSERT_TRUE(DescribeSubstanceChannelPorts(node, values));
    Commit();
    EXPECT_EQ(Described(PortOf(node, "channel"), "portDescriptionData", dk::ENUM), maxon::Data(c.entries)) << n;
    EXPECT_EQ(Attribute(PortOf(node, "available_channels"), maxon::Id("constantparameter")), maxon::Data(true));
  }
  Begin();
  // An image node has neither the channel ports nor a "lights" port. Both functions have to return
  // success for it.
  const maxon::GraphNode plain = Add("image", "plain");
  EXPECT_TRUE(DescribeSubstanceChannelPorts(plain, maxon::DataDictionary())) << "a node without the ports is left alone";
  EXPECT_TRUE(AddVariadicInputPorts(plain, maxon::DataDictionary(), maxon::Id("lights"), {}));
  Commit();
}

// A compiled entry's parameters and outputs as ports of the node (the OSL node's ports).
TEST_F(ParamBuilder, EntryParametersBecomePorts) {
  TranslatorUtilEntry record("osl");
  auto input = Param("input1", OX_TYPE_FLOAT);
  input->label = "Input 1";
  auto hidden = Param("secret", OX_TYPE_FLOAT);
  // An invisible parameter gets no port at all, which differs from a port that exists but is
  // hidden in the node graph.
  hidden->visible = false;
  auto output = Param("output", OX_TYPE_RGBA);
  output->label = "Out";
  output->portVisibleOnNewNode = true;
  // Added between two outputs that have names, so the "level" port shows that the loop goes on
  // after the failure.
  auto nameless = Param("", OX_TYPE_FLOAT);
  auto second = Param("level", OX_TYPE_FLOAT);
  // The record takes over the parameters. The local pointers are empty after these moves and must
  // not be used further down.
  record.params->AddParam(std::move(input));
  record.params->AddParam(std::move(hidden));
  record.outputs->AddParam(std::move(output));
  record.outputs->AddParam(std::move(nameless));
  record.outputs->AddParam(std::move(second));
  Begin();
  const maxon::GraphNode node = Add("mix_rgba", "osl");
  // The flag picks the side: true makes inputs from the record's params, false makes outputs from
  // its outputs. Both calls work on the same node within one Begin and Commit.
  ASSERT_TRUE(AddEntryParameterPorts(node, record, true));
  ASSERT_TRUE(AddEntryParameterPorts(node, record, false));
  Commit();

  const maxon::GraphNode input1 = PortOf(node, "input1");
  EXPECT_EQ(Attribute(input1, ga::NAME), maxon::Data(maxon::String("Input 1")));
  EXPECT_EQ(Described(input1, "portDescriptionUi", maxon::DESCRIPTION_UI_BASE_GROUPID), maxon::Data(maxon::Id("group_2002")));
  EXPECT_TRUE(node.GetPortList(maxon::PORT_DIR::INPUT).FindChild(maxon::Id("secret"), maxon::NODE_KIND::PORT_MASK).GetValue().IsEmpty());

  struct Expected {
    const char* id;
    const char* name;
    bool preview;
    bool hidden;
  };
  // A component port adds its suffix to both the id and the label: "output" with the label "Out"
  // gives "output.r" named "Out.R". Without a label the name is used, as for "level". The
  // components and "level" are hidden in the node graph, while "output" is shown, as
  // portVisibleOnNewNode asks.
  const Expected outputs[] = {{"output", "Out", true, false},   {"output.r", "Out.R", false, true},
                              {"output.a", "Out.A", false, true}, {"level", "level", false, true}};
  for (const Expected& e : outputs) {
    const maxon::GraphNode port = PortOf(node, e.id);
    EXPECT_EQ(Attribute(port, ga::NAME), maxon::Data(maxon::String(e.name))) << e.id;
    // The one preview field stands for two flags, since the expected preview port is also the
    // converter port.
    EXPECT_EQ(Described(port, "portDescriptionData", dk::ISPREVIEWPORT), maxon::Data(e.preview)) << e.id;
    EXPECT_EQ(Described(port, "portDescriptionData", dk::ISCONVERTERPORT), maxon::Data(e.preview)) << e.id;
    EXPECT_EQ(Described(port, "portDescriptionData", dk::HIDEPORTINNODEGRAPH), maxon::Data(e.hidden)) << e.id;
  }
  std::vector<maxon::GraphNode> all;
  ASSERT_TRUE(node.GetPortList(maxon::PORT_DIR::OUTPUT).GetChildren(all, maxon::NODE_KIND::PORT_MASK));
  // One output, its four components and "level" make six; the nameless output adds none.
  EXPECT_EQ(all.size(), 6u) << "output with its four components (output.r reused) and level";
  // Other lines may be on the console too, so one line that begins with this text is enough.
  bool logged = false;
  for (const std::string& line : hosttest::ConsoleLines())
    logged |= line.rfind("[tamrik] ERROR | Failed to add parameter : ", 0) == 0;
  EXPECT_TRUE(logged) << "the nameless output is logged and skipped";
}

}  // namespace

}  // namespace param_builder_test
