// The viewport material of node materials: port readers and dictionary writers, the channel
// map, the channel time stamps and the texture request.
#include <gtest/gtest.h>

#include "NodeMaterialGraphFixture.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/preview/OstrelViewportMaterial.h"
#include "plugin/shader/preview/ViewportTextureRequest.h"
#include "plugin/shader/preview/ViewportValueReaders.h"
#include "support/RegistryFixture.h"

namespace viewport_material_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using namespace node_graph_test;
namespace keys = ViewportKeys;

// Tests change the graph through Edit and read the result back through Parameters(), which asks
// one OstrelViewportMaterial for its dictionary; Entry and ValueOf then unpack single parameters.
// The same material serves a whole test, so root shader, channel links and time stamps carry over
// from one Parameters() call to the next. The stamp tests depend on that.
class ViewportMaterialTest : public NodeMaterialGraphTest<RegistryTest> {
protected:
  // The classifications the channel map reads, before the node space registers its nodes.
  void BeforeNodeSpaceStarts() override {
    // Classifications have to be known before the nodes are registered, hence this hook and not
    // SetUp. The text gives bump2d and noise, which later tests add, no classification.
    AddMetadata(R"(
node standard_surface
c4d_classification STRING "surface"
node openpbr_surface
c4d_classification STRING "surface"
node car_paint
c4d_classification STRING "surface"
node mix_shader
c4d_classification STRING "surface"
node image
c4d_classification STRING "texture"
node color_correct
c4d_classification STRING "texture"
node normal_map
c4d_classification STRING "texture"
)");
  }
  void SetUp() override {
    // The base set-up comes first because it provides the graph and node space that the rest of a
    // test works on.
    NodeMaterialGraphTest<RegistryTest>::SetUp();
    C4DOxShaders::GetInstance(false)->Reset();
    C4DOxShaders::GetInstance(true);
    // Cleared last, so that tests expecting an empty console or an exact number of lines don't
    // count what the set-up printed.
    hosttest::ClearConsole();
  }
  void TearDown() override {
    // The material is registered for the graph as long as it lives, so it has to go before the
    // base class takes the graph down.
    viewport.reset();
    NodeMaterialGraphTest<RegistryTest>::TearDown();
    C4DOxShaders::GetInstance(false)->Reset();
  }

  // Creates the material on first use, so a test can build its graph beforehand. A failed
  // Initialize is recorded as a test failure, but the object is still returned because the callers
  // need a reference.
  OstrelViewportMaterial& Viewport() {
    if (!viewport) {
      viewport = std::make_unique<OstrelViewportMaterial>();
      EXPECT_TRUE(viewport->Initialize(graph, {}, {}));
    }
    return *viewport;
  }
  // Runs one full update of the material and returns its dictionary. On an error the test fails
  // here and gets an empty dictionary, so later lookups report their missing keys instead of
  // reading an invalid result.
  maxon::DataDictionary Parameters() {
    maxon::Result<maxon::DataDictionary> parameters = Viewport().GetMaterialParameters();
    EXPECT_TRUE(parameters);
    return parameters ? parameters.GetValue() : maxon::DataDictionary();
  }
  // A missing key or an entry that can't be unpacked is a test failure and yields a default entry,
  // so the test goes on. Tests that expect a key to be absent must therefore call Find on the
  // dictionary themselves.
  static maxon::PackedMaterialParameter Entry(const maxon::DataDictionary& parameters, const maxon::Id& key) {
    const maxon::Data* data = parameters.Find(key);
    EXPECT_NE(data, nullptr) << key.GetCString();
    if (!data) return {};
    maxon::Result<maxon::PackedMaterialParameter> packed = maxon::UnpackMaterialParameter(*data);
    EXPECT_TRUE(packed);
    return packed ? packed.GetValue() : maxon::PackedMaterialParameter();
  }
  // T has to be the type the entry was written with. If no such value is found, the test fails
  // under the name of the key and continues with T().
  template <class T>
  static T ValueOf(const maxon::DataDictionary& parameters, const maxon::Id& key) {
    const maxon::PackedMaterialParameter entry = Entry(parameters, key);
    const T* value = entry.value.GetTypedPtr<T>();
    EXPECT_NE(value, nullptr) << key.GetCString();
    return value ? *value : T();
  }
  // Adds the node and connects it to the material's shader port in a single edit. A test that
  // wants another root on that port afterwards first removes this connection.
  maxon::GraphNode Surface(const char* entry) {
    maxon::GraphNode surface;
    Edit([&] {
      surface = Add(entry);
      Wire(surface, "output", end, "shader");
    });
    return surface;
  }

  // Null until Viewport() is first called; owned by the fixture and released in TearDown.
  std::unique_ptr<OstrelViewportMaterial> viewport;
};

TEST_F(ViewportMaterialTest, ReadersTakeTheOwnValueOfALinkedPortAndTheEffectiveValueOfAFreeOne) {
  maxon::GraphNode surface, image;
  Edit([&] {
    surface = Add("standard_surface");
    image = Add("image");
    SetPort(surface, "specular_roughness", maxon::Data(0.5));
    SetPort(surface, "base_color", Rgb(0.1, 0.2, 0.3));
    // The link is added after the port got its value, so base_color has both: 0.1, 0.2, 0.3 of its
    // own and a connection to the image.
    Wire(image, "output", surface, "base_color");
  });
  const OstrelGraphShaderNode node(surface);
  Float64 roughness = 0.0;
  // Starts with a path in it, so the count of 0 below proves that the reader empties the link of a
  // free port and doesn't merely leave it alone.
  maxon::NodePath link = maxon::NodePath::FromCString("stale");
  ReadViewportFloat(Viewport(), node, maxon::Id("specular_roughness"), roughness, &link);
  EXPECT_EQ(roughness, 0.5);
  EXPECT_EQ(link.GetCount(), 0);
  maxon::Color color;
  // The same variable is now filled again. The colour read is the port's own value and not one
  // taken from the image; the link tells separately where the port is fed from.
  ReadViewportColor(Viewport(), node, maxon::Id("base_color"), color, &link);
  EXPECT_EQ(color, (maxon::Color{0.1, 0.2, 0.3}));
  // A link names the feeding output port: the path of its node followed by "/>/output".
  EXPECT_EQ(Text(link), Text(image.GetPath()) + "/>/output");
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST_F(ViewportMaterialTest, AValueOfAnotherTypeGivesTheFallbackAndAFailedReadKeepsTheDefault) {
  maxon::GraphNode image;
  Edit([&] { image = Add("image"); });
  const OstrelGraphShaderNode node(image);
  // Every message names the node path and the port, so one prefix fits all three readers; what
  // follows it depends on the failure and isn't compared.
  const std::string prefix = "[tamrik] ERROR | Failed to read value for viewport display: " + Text(image.GetPath()) + ".name: ";
  // The start values differ from the fallbacks, which shows that a type mismatch overwrites the
  // variable: 0.8 becomes 0 here.
  maxon::Color color{0.8, 0.8, 0.8};
  ReadViewportColor(Viewport(), node, maxon::Id("name"), color, nullptr);
  EXPECT_EQ(color, (maxon::Color{0, 0, 0}));
  maxon::ColorA colorAlpha{0.8, 0.8, 0.8, 0.5};
  ReadViewportColorAlpha(Viewport(), node, maxon::Id("name"), colorAlpha, nullptr);
  // The fallback is opaque black: alpha goes from 0.5 to 1, not to 0 like the colour components.
  EXPECT_EQ(colorAlpha, (maxon::ColorA{0, 0, 0, 1}));
  Float64 value = 0.8;
  ReadViewportFloat(Viewport(), node, maxon::Id("name"), value, nullptr);
  EXPECT_EQ(value, 0.0);
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  ASSERT_EQ(lines.size(), 3u);
  // rfind with position 0 can match at the start of the line alone, so this is a prefix test.
  for (const std::string& line : lines) EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;

  hosttest::ClearConsole();
  Float64 kept = 0.8;
  // With an empty graph node there is no value to convert at all. Unlike a value of the wrong
  // type, this leaves the caller's 0.8 in place, and it still prints one line.
  ReadViewportFloat(Viewport(), OstrelGraphShaderNode(maxon::GraphNode()), maxon::Id("multiply"), kept, nullptr);
  EXPECT_EQ(kept, 0.8);
  EXPECT_EQ(hosttest::ConsoleLines().size(), 1u);
}

TEST_F(ViewportMaterialTest, WritersReplaceEntriesCopyOnWriteUnderTheirKeys) {
  maxon::DataDictionary parameters;
  ASSERT_TRUE(SetViewportParameter(parameters, keys::BASE_COLOR, maxon::Color{1, 0, 0}, true, 3));
  // This copy shares its content with parameters until the next write, which must detach the two.
  const maxon::DataDictionary shared = parameters;
  ASSERT_TRUE(SetViewportParameter(parameters, keys::BASE_COLOR, maxon::Color{0, 1, 0}, false, 4));
  ASSERT_TRUE(SetViewportParameter(parameters, keys::TRANSMISSIVITY, 0.25, true, 0));
  ASSERT_TRUE(SetViewportMaterialType(parameters, true, true, 0));
  // Four writes give three entries, since the second base colour replaces the first along with its
  // flag and stamp.
  EXPECT_EQ(parameters.GetCount(), 3);
  EXPECT_EQ(ValueOf<maxon::Color>(parameters, keys::BASE_COLOR), (maxon::Color{0, 1, 0}));
  EXPECT_FALSE(Entry(parameters, keys::BASE_COLOR).flag);
  EXPECT_EQ(Entry(parameters, keys::BASE_COLOR).stamp, 4u);
  // The key ends in a space, and the id without it finds nothing. Whoever reads or writes this
  // entry has to use the constant or the exact text.
  EXPECT_EQ(ValueOf<Float64>(parameters, maxon::Id("transmissivity ")), 0.25);
  EXPECT_EQ(parameters.Find(maxon::Id("transmissivity")), nullptr);
  EXPECT_EQ(ValueOf<maxon::Id>(parameters, keys::TYPE), maxon::Id("metal"));
  EXPECT_EQ(shared.GetCount(), 1);  // the other holder keeps its content
  EXPECT_EQ(ValueOf<maxon::Color>(shared, keys::BASE_COLOR), (maxon::Color{1, 0, 0}));
}

TEST_F(ViewportMaterialTest, StandardSurfaceMapsOntoTheViewportParameters) {
  const maxon::GraphNode surface = Surface("standard_surface");
  Edit([&] {
    SetPort(surface, "base", maxon::Data(0.9));
    SetPort(surface, "base_color", Rgb(0.2, 0.4, 0.6));
    SetPort(surface, "opacity", Rgb(1.0, 0.5, 0.0));
  });
  const maxon::DataDictionary parameters = Parameters();
  EXPECT_EQ(ValueOf<maxon::Id>(parameters, keys::TYPE), maxon::Id("dielectric"));
  EXPECT_EQ(ValueOf<maxon::Color>(parameters, keys::BASE_COLOR), (maxon::Color{0.2, 0.4, 0.6}));
  // The flag is set for a channel that shows its constant value; the tests with a linked base
  // colour or normal expect it to be cleared.
  EXPECT_TRUE(Entry(parameters, keys::BASE_COLOR).flag);
  EXPECT_EQ(ValueOf<Float64>(parameters, keys::BASE_COLOR_WEIGHT), 0.9);
  // The three opacity components are reduced to one number: 1.0, 0.5 and 0.0 give 0.5, which is
  // their mean as well as their middle value.
  EXPECT_DOUBLE_EQ(ValueOf<Float64>(parameters, keys::ALPHA), 0.5);
  // A normal port without a link writes no entry at all, so readers must cope with the missing
  // key.
  EXPECT_EQ(parameters.Find(keys::BASE_NORMAL), nullptr);
  // The first update stamps everything with the current graph stamp, and the material type follows
  // suit.
  EXPECT_EQ(Entry(parameters, keys::TYPE).stamp, Viewport().GetGraphStamp());
  EXPECT_TRUE(hosttest::ConsoleLines().empty()) << ::testing::PrintToString(hosttest::ConsoleLines());
}

TEST_F(ViewportMaterialTest, MetalnessOfExactlyOneCopiesTheBaseOntoTheSpecular) {
  const maxon::GraphNode surface = Surface("standard_surface");
  maxon::GraphNode image;
  Edit([&] {
    image = Add("image");
    Wire(image, "output", surface, "base_color");
    SetPort(surface, "base", maxon::Data(0.7));
    // Just below the limit, the material stays a dielectric. The later edit changes nothing but
    // this value to 1.0, so that step alone accounts for the switch to metal.
    SetPort(surface, "metalness", maxon::Data(0.999));
  });
  EXPECT_EQ(ValueOf<maxon::Id>(Parameters(), keys::TYPE), maxon::Id("dielectric"));
  Edit([&] { SetPort(surface, "metalness", maxon::Data(1.0)); });
  const maxon::DataDictionary parameters = Parameters();
  EXPECT_EQ(ValueOf<maxon::Id>(parameters, keys::TYPE), maxon::Id("metal"));
  // The weight comes from the base port, set to 0.7 above, and not from the specular port of the
  // shader.
  EXPECT_EQ(ValueOf<Float64>(parameters, keys::SPECULAR_COLOR_WEIGHT), 0.7);
  EXPECT_FALSE(Entry(parameters, keys::SPECULAR_COLOR).flag);  // linked as the base colour is
  // Stamp and link are taken over together with the value, so an edit of the image that feeds the
  // base colour refreshes the specular colour too.
  EXPECT_EQ(Entry(parameters, keys::SPECULAR_COLOR).stamp, Entry(parameters, keys::BASE_COLOR).stamp);
  EXPECT_EQ(Text(Viewport().GetChannelLink(ViewportChannel::SpecularColor).path), Text(image.GetPath()) + "/>/output");
}

TEST_F(ViewportMaterialTest, ShaderColumnsOfTheChannelMap) {
  {
    const maxon::GraphNode pbr = Surface("openpbr_surface");
    // Luminance is scaled down to a weight: 1000 becomes 1.0.
    Edit([&] { SetPort(pbr, "emission_luminance", maxon::Data(1000.0)); });
    EXPECT_DOUBLE_EQ(ValueOf<Float64>(Parameters(), keys::EMISSION_COLOR_WEIGHT), 1.0);
  }
  Edit([&] {
    // The old connection is taken off first, so that the car paint becomes the one shader on the
    // port. The same viewport material has to pick up the new root.
    OstrelShaderNetwork::RemoveGraphInputConnection(end, "shader");
    Wire(Add("car_paint"), "output", end, "shader");
  });
  const maxon::DataDictionary paint = Parameters();
  // For car paint these channels hold constants: fully opaque, no emission and no transmission.
  EXPECT_EQ(ValueOf<Float64>(paint, keys::ALPHA), 1.0);
  EXPECT_EQ(ValueOf<Float64>(paint, keys::EMISSION_COLOR_WEIGHT), 0.0);
  EXPECT_EQ(ValueOf<Float64>(paint, keys::TRANSMISSIVITY), 0.0);
  EXPECT_EQ(paint.Find(keys::BASE_NORMAL), nullptr);
}

TEST_F(ViewportMaterialTest, TheViewportRootWinsAndASurfaceMixFindsTheFirstKnownSurfaceUpstream) {
  maxon::GraphNode mix, first, other;
  Edit([&] {
    mix = Add("mix_shader");
    first = Add("standard_surface");
    // Both inputs of the mix are fed by a known surface, so the result depends on the order of the
    // search: shader1 has to win over shader2.
    Wire(first, "output", mix, "shader1");
    Wire(Add("standard_surface"), "output", mix, "shader2");
    Wire(mix, "output", end, "shader");
  });
  // Called for its effect, not its result: the root shader is determined during this update, so
  // GetRootShader must be asked afterwards.
  Parameters();
  EXPECT_EQ(Text(Viewport().GetRootShader().GetPath()), Text(first.GetPath()));
  Edit([&] {
    other = Add("openpbr_surface");
    // The mix stays connected to the shader port, which proves that the viewport port takes
    // precedence and isn't just used when the other one is empty.
    Wire(other, "output", end, "viewport");
  });
  Parameters();
  EXPECT_EQ(Text(Viewport().GetRootShader().GetPath()), Text(other.GetPath()));
}

TEST_F(ViewportMaterialTest, ATextureOnTheShaderRootShowsAsItsOwnEmission) {
  const maxon::GraphNode image = Surface("image");
  const maxon::DataDictionary parameters = Parameters();
  // The base weight is 0 and the emission weight is 1, so the texture appears as it is, without a
  // contribution from the base colour.
  EXPECT_EQ(ValueOf<Float64>(parameters, keys::BASE_COLOR_WEIGHT), 0.0);
  EXPECT_EQ(ValueOf<Float64>(parameters, keys::EMISSION_COLOR_WEIGHT), 1.0);
  EXPECT_EQ(ValueOf<Float64>(parameters, keys::ALPHA), 1.0);
  EXPECT_FALSE(Entry(parameters, keys::EMISSION_COLOR).flag);
  // Here the link is the path of the image node itself. The links of shader ports, by contrast,
  // end in "/>/output".
  EXPECT_EQ(Text(Viewport().GetChannelLink(ViewportChannel::EmissionColor).path), Text(image.GetPath()));
}

TEST_F(ViewportMaterialTest, OnlyANormalMapFeedsTheNormalChannel) {
  const maxon::GraphNode surface = Surface("standard_surface");
  maxon::GraphNode map, image;
  Edit([&] {
    map = Add("normal_map");
    image = Add("image");
    Wire(image, "output", map, "input");
    Wire(map, "output", surface, "normal");
  });
  maxon::DataDictionary parameters = Parameters();
  // The link skips the normal_map node and names what feeds its input, so the viewport gets the
  // image behind it.
  EXPECT_EQ(Text(Viewport().GetChannelLink(ViewportChannel::Normal).path), Text(image.GetPath()) + "/>/output");
  // Base and specular normal share the one link, and both are marked as linked.
  for (const maxon::Id* key : {&keys::BASE_NORMAL, &keys::SPECULAR_NORMAL}) EXPECT_FALSE(Entry(parameters, *key).flag);
  EXPECT_EQ(ValueOf<Float64>(parameters, keys::BASE_NORMAL_WEIGHT), 1.0);
  EXPECT_EQ(ValueOf<Float64>(parameters, keys::SPECULAR_NORMAL_WEIGHT), 1.0);
  Edit([&] {
    OstrelShaderNetwork::RemoveGraphInputConnection(surface, "normal");
    // The port is connected again, but to a node of another kind. The channel then counts as
    // unlinked and its entries disappear from the new dictionary.
    Wire(Add("bump2d"), "output", surface, "normal");
  });
  parameters = Parameters();
  EXPECT_EQ(parameters.Find(keys::BASE_NORMAL), nullptr);
}

TEST_F(ViewportMaterialTest, ALinkedAlphaPortOfTheMaterialGivesOpacityOneUnflagged) {
  Surface("standard_surface");
  Edit([&] { Wire(Add("image"), "output", end, "alpha"); });
  Parameters();  // the first call stamps every channel
  const maxon::DataDictionary parameters = Parameters();
  EXPECT_EQ(ValueOf<Float64>(parameters, keys::ALPHA), 1.0);
  EXPECT_FALSE(Entry(parameters, keys::ALPHA).flag);
  // Looking at the second update matters: after the first one, a channel stamp would be the graph
  // stamp. The fixed opacity carries 0 instead.
  EXPECT_EQ(Entry(parameters, keys::ALPHA).stamp, 0u);
}

TEST_F(ViewportMaterialTest, StartValuesDefaultsAndSwitchedOffPreviews) {
  maxon::DataDictionary parameters = Parameters();  // no shader connected
  // These are the values an unconnected material starts from. They differ from the error look
  // further down, so the two cases can't be confused.
  EXPECT_EQ(ValueOf<maxon::Color>(parameters, keys::BASE_COLOR), (maxon::Color{0.8, 0.8, 0.8}));
  EXPECT_EQ(ValueOf<Float64>(parameters, keys::BASE_COLOR_WEIGHT), 1.0);
  EXPECT_EQ(ValueOf<Float64>(parameters, keys::SPECULAR_COLOR_WEIGHT), 0.0);
  EXPECT_EQ(ValueOf<Float64>(parameters, keys::SPECULAR_ROUGHNESS), 0.2);
  EXPECT_EQ(ValueOf<Float64>(parameters, keys::SPECULAR_IOR), 1.52);
  EXPECT_EQ(ValueOf<Float64>(parameters, keys::ALPHA), 1.0);
  EXPECT_EQ(parameters.Find(keys::BASE_NORMAL), nullptr);

  host_testing::RefuseGraphRequests(true);  // the graph cannot be read
  parameters = Parameters();
  // The refusal is lifted right after the single call it is meant for, so that the edit and update
  // below work normally again.
  host_testing::RefuseGraphRequests(false);
  // A graph that can't be read still gives a usable dictionary: plain red with a roughness of 0.1
  // instead of the start values 0.8 grey and 0.2.
  EXPECT_EQ(ValueOf<maxon::Color>(parameters, keys::BASE_COLOR), (maxon::Color{1, 0, 0}));
  EXPECT_EQ(ValueOf<Float64>(parameters, keys::SPECULAR_ROUGHNESS), 0.1);
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  // One line in total also means that the earlier update, without a shader, reported nothing.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("[tamrik] ERROR | Failed to setup viewport material: ", 0), 0u) << lines[0];

  // The end node's viewport preview is a setting of the node, not a port.
  Edit([&] { ASSERT_TRUE(SetGraphPortValue(end, NodeSpaceIds::VIEWPORT_PREVIEW, maxon::Data(false))); });
  // With the preview switched off the call still succeeds, but the dictionary is empty: not even
  // the start values are written.
  EXPECT_EQ(Parameters().GetCount(), 0);
}

TEST_F(ViewportMaterialTest, ChannelStampsMoveOnlyForEditsThatReachTheirFeed) {
  const maxon::GraphNode surface = Surface("standard_surface");
  maxon::GraphNode image, correct, roughness;
  Edit([&] {
    image = Add("image");
    correct = Add("color_correct");
    roughness = Add("image");
    // The image reaches base_color through color_correct, two steps upstream of the surface, so
    // the stamps have to follow whole chains and not just direct neighbours.
    Wire(image, "output", correct, "input");
    Wire(correct, "output", surface, "base_color");
  });
  Parameters();
  const UInt64 first = Viewport().GetGraphStamp();
  EXPECT_EQ(first, static_cast<UInt64>(graph.GetModificationStamp()));
  // The first update gives linked and unlinked channels alike the same stamp, which serves as the
  // baseline for the comparisons below.
  for (Int32 c = 0; c < kViewportChannelCount; ++c)
    EXPECT_EQ(Viewport().GetChannelLink(static_cast<ViewportChannel>(c)).stamp, first);
  Parameters();
  EXPECT_EQ(Viewport().GetGraphStamp(), first);  // nothing edited: nothing moves

  // An edit far up the base colour chain moves the graph stamp and the base colour stamp to the
  // same new value, while the roughness channel keeps the first one.
  Edit([&] { SetPort(image, "multiply", Rgb(2, 2, 2)); });
  Parameters();
  const UInt64 second = Viewport().GetGraphStamp();
  EXPECT_GT(second, first);
  EXPECT_EQ(Viewport().GetChannelLink(ViewportChannel::BaseColor).stamp, second);
  EXPECT_EQ(Viewport().GetChannelLink(ViewportChannel::SpecularRoughness).stamp, first);

  // Connecting a port counts as a change of its channel, even though the image wired in was
  // already in the graph.
  Edit([&] { Wire(roughness, "output", surface, "specular_roughness"); });
  Parameters();
  EXPECT_EQ(Viewport().GetChannelLink(ViewportChannel::SpecularRoughness).stamp, Viewport().GetGraphStamp());

  const UInt64 roughnessStamp = Viewport().GetChannelLink(ViewportChannel::SpecularRoughness).stamp;
  Edit([&] { Add("noise"); });  // a node added by itself moves no stamp
  Parameters();
  EXPECT_EQ(Viewport().GetChannelLink(ViewportChannel::SpecularRoughness).stamp, roughnessStamp);
  EXPECT_EQ(Viewport().GetChannelLink(ViewportChannel::Transmission).stamp, first);  // never linked

  const UInt64 base = Viewport().GetChannelLink(ViewportChannel::BaseColor).stamp;
  // Without the list of modified nodes the material can't tell which channels an edit reached.
  // This edit would normally move the base colour stamp, as the one above did; now the stamp stays
  // and an error is printed.
  host_testing::RefuseModificationListing(true);
  Edit([&] { SetPort(image, "multiply", Rgb(3, 3, 3)); });
  Parameters();
  host_testing::RefuseModificationListing(false);
  EXPECT_EQ(Viewport().GetChannelLink(ViewportChannel::BaseColor).stamp, base);
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  ASSERT_FALSE(lines.empty());
  // The newest line is compared, and only its start, because the reason of the failure follows the
  // prefix.
  EXPECT_EQ(lines.back().rfind("[tamrik] ERROR | Node material viewport preview render failed. Failed to read timestamps.: ", 0),
            0u)
      << lines.back();
}

TEST_F(ViewportMaterialTest, TheTextureRequestNamesTheProviderTheRootShaderAndSevenLinks) {
  const maxon::GraphNode surface = Surface("standard_surface");
  maxon::GraphNode image;
  Edit([&] {
    image = Add("image");
    Wire(image, "output", surface, "base_color");
  });
  // The request is put together from the root shader and links found by an update, so one has to
  // run first.
  Parameters();
  maxon::DataDictionary request;
  ASSERT_TRUE(Viewport().ConfigureTextureProviderRequest(&request));
  // One entry for the provider, one for the root shader and seven links: 1 + 1 + 7 = 9.
  EXPECT_EQ(request.GetCount(), 9);
  const maxon::Result<maxon::GraphNode> subject = maxon::GraphNodeFromData(*request.Find(maxon::PREVIEWIMAGEREQUEST_SUBJECT));
  ASSERT_TRUE(subject);
  EXPECT_EQ(Text(subject.GetValue().GetPath()), Text(surface.GetPath()));
  EXPECT_EQ(Text(*request.Find(ViewportLinkRequestKey(ViewportChannel::BaseColor))->GetTypedPtr<maxon::NodePath>()),
            Text(image.GetPath()) + "/>/output");
  // A channel without a link isn't left out of the request; its entry holds an empty path.
  EXPECT_EQ(request.Find(ViewportLinkRequestKey(ViewportChannel::Alpha))->GetTypedPtr<maxon::NodePath>()->GetCount(), 0);
  EXPECT_FALSE(Viewport().ConfigureTextureProviderRequest(nullptr));
}

TEST_F(ViewportMaterialTest, AViewportMaterialRegistersItsGraphForItsLifetime) {
  {
    // The test makes its own materials instead of calling Viewport(), whose object would live
    // until TearDown and keep the count from dropping to 0. Two materials on one graph count as
    // two registrations.
    OstrelViewportMaterial first, second;
    ASSERT_TRUE(first.Initialize(graph, {}, {}));
    ASSERT_TRUE(second.Initialize(graph, {}, {}));
    EXPECT_EQ(GetNodeSystemObserverRegistry().GetRegistrationCount(graph), 2);
  }
  EXPECT_EQ(GetNodeSystemObserverRegistry().GetRegistrationCount(graph), 0);
  // Once the last material has gone, the observation of the graph ends too, not just the count.
  EXPECT_FALSE(GetNodeSystemObserverRegistry().HasObservation(graph));
}

}  // namespace

}  // namespace viewport_material_test
