// The compile result an OSL node of a node material gets when it is instantiated: the error
// lines, the verdict and the title colour, with the host's first refusal handed back.
#include <gtest/gtest.h>

#include "NodeMaterialGraphFixture.h"
#include "plugin/shader/osl/OslCompilation.h"

namespace osl_node_compile_result_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using namespace node_graph_test;

class OslNodeCompileResult : public NodeMaterialGraphTest<> {
protected:
  // An OSL node whose verdict port holds the given kind of value.
  maxon::GraphNode AddOsl(const char* entry, maxon::Data verdict) {
    host_testing::NodeTemplate osl;
    osl.inputs = {Port("code", maxon::Data(maxon::String("shader s() {}"))), Port("compile_errors", maxon::Data(maxon::String())),
                  Port("compile_result", verdict), Port("last_title_color", maxon::Data(maxon::Color{0.1, 0.2, 0.3}))};
    host_testing::RegisterNodeTemplate(maxon::Id((std::string("com.quandrel.ostrel.shader.") + entry).c_str()), osl);
    maxon::GraphNode node;
    Edit([&] { node = Add(entry); });
    return node;
  }
  static maxon::Data Title(const maxon::GraphNode& node) {
    const maxon::Result<maxon::Data> color = node.GetValue(maxon::Id("net.maxon.node.base.color"));
    return color ? color.GetValue() : maxon::Data();
  }
};

TEST_F(OslNodeCompileResult, ErrorsTintTheTitleAndACleanCompileRestoresIt) {
  const maxon::GraphNode node = AddOsl("osl_result", maxon::Data(maxon::String()));
  OslCompileState state;
  state.errors = {"line 1: syntax error"};
  Edit([&] { ASSERT_TRUE(WriteOslCompileResult(node, state)); });
  EXPECT_EQ(Value<maxon::String>(node, "compile_errors").GetUtf8(), "line 1: syntax error");
  EXPECT_EQ(Value<maxon::String>(node, "compile_result").GetUtf8(), kOslErrorsStatus);
  EXPECT_EQ(Title(node), maxon::Data(maxon::Color{kOslErrorTitleColor.x, kOslErrorTitleColor.y, kOslErrorTitleColor.z}));

  state.errors.clear();
  Edit([&] { ASSERT_TRUE(WriteOslCompileResult(node, state)); });
  EXPECT_EQ(Value<maxon::String>(node, "compile_result").GetUtf8(), kOslCompiledStatus);
  EXPECT_EQ(Title(node), maxon::Data(maxon::Color{0.1, 0.2, 0.3})) << "the colour before the errors";
}

TEST_F(OslNodeCompileResult, TheHostsRefusalIsHandedBack) {
  // A verdict port of another type refuses the verdict's text.
  const maxon::GraphNode node = AddOsl("osl_refusing", maxon::Data(Int64(0)));
  Edit([&] { EXPECT_FALSE(WriteOslCompileResult(node, OslCompileState())); });
}

}  // namespace

}  // namespace osl_node_compile_result_test
