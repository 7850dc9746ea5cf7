// Overlay attribute tokens: values printed by data type, parameters found by name, group
// path or id, object paths, user data, the render settings and the camera, and the errors.
#include <string>
#include <vector>

#include "support/RendererVideoPost.h"
#include "support/TranslatorFixture.h"
#include "c4d_basedraw.h"
#include "c4d_description.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "host_testing_app.h"
#include "plugin/translators/scene/OverlayAttributeTokens.h"
#include "plugin/translators/scene/OverlayTokens.h"
#include "plugin/util/host/HostConversions.h"

namespace overlay_attribute_tokens_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// The tests read parameter values from host objects in the way the overlay text's attribute tokens
// do, at three levels: formatting a single value, finding a parameter on an object, and expanding
// a whole token in a text. A small object plugin supplies a description with nested groups and two
// parameters of the same name, so that lookups have something to tell apart. Failed lookups are
// checked through the host console, which is cleared before the expansions, and the renderer's own
// message list has to stay empty.
constexpr Int32 kGroupedObject = 1999421;

// An object whose description nests its parameters in groups: Scene > (unnamed) > Lights.
struct GroupedObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<GroupedObject>(); }
  Bool GetDDescription(const GeListNode*, Description* description, DESCFLAGS_DESC& flags) const override {
    // Adds one entry with its type's default settings, a name and a parent group. Parent 0 becomes
    // an empty DescID, which puts the entry at the top level.
    auto add = [&](Int32 id, Int32 type, const char* name, Int32 parent) {
      BaseContainer settings = GetCustomDataTypeDefault(type);
      settings.SetString(DESC_NAME, String(name));
      description->SetParameter(DescID(DescLevel(id, type, 0)), settings,
                                parent ? DescID(DescLevel(parent, DTYPE_GROUP, 0)) : DescID());
    };
    add(5000, DTYPE_GROUP, "Scene", 0);
    // A group without a name sits between "Scene" and "Lights". The path "Scene/Lights/power" must
    // still match, so unnamed groups do not count as a step.
    add(5001, DTYPE_GROUP, "", 5000);
    add(5002, DTYPE_GROUP, "Lights", 5001);
    add(5003, DTYPE_REAL, "power", 5002);
    add(5010, DTYPE_GROUP, "Other", 0);
    // The second "power" makes the bare name ambiguous; only its group or its id singles it out.
    add(5011, DTYPE_REAL, "power", 5010);
    // Tells the host that the description has been filled in.
    flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
    return true;
  }
};

class OverlayAttributeTokensTest : public TranslatorTest {
protected:
  void SetUp() override {
    RegisterRendererVideoPostForProcess();
    TranslatorTest::SetUp();
    // The registration lasts for the whole process, so it is done only once.
    if (!FindPlugin(kGroupedObject))
      RegisterObjectPlugin(kGroupedObject, String("Grouped"), 0, &GroupedObject::Alloc, String(), nullptr, 0);
    // Tests compare the complete console output, so lines from earlier work must be gone.
    hosttest::ClearConsole();
  }
  std::string Expand(const char* text) { return StringToStdString(ExpandOverlayTokens(String(text), doc)); }
  // Formats a value without a document, which is why the time values in the table print as frame
  // 0.
  static std::string Format(const GeData& value, const BaseContainer* description, const char* component = "") {
    return FormatParameterValue(value, description, nullptr, 0, component, nullptr);
  }
};

TEST_F(OverlayAttributeTokensTest, ValuesPrintByTheirType) {
  // With the percent unit the stored fraction is printed times one hundred: 0.25 gives "25".
  BaseContainer percent = GetCustomDataTypeDefault(DTYPE_REAL);
  percent.SetInt32(DESC_UNIT, DESC_UNIT_PERCENT);
  BaseContainer checkBox = GetCustomDataTypeDefault(DTYPE_LONG);
  // With this custom GUI in its description an integer prints as "on" or "off" instead of as a
  // number.
  checkBox.SetInt32(DESC_CUSTOMGUI, 400006001);
  BaseContainer popup = GetCustomDataTypeDefault(DTYPE_LONG);
  // The container's ids are the parameter's values and its strings the labels, so the value 2
  // prints as "Best".
  BaseContainer choices;
  choices.SetString(1, String("Fast"));
  choices.SetString(2, String("Best"));
  popup.SetContainer(DESC_CYCLE, choices);
  struct Case {
    GeData value;
    const BaseContainer* description;
    const char* component;
    const char* expected;
  };
  // A vector prints whole without a component and as one number with one: "y" of (1, 0.5, 0) gives
  // "0.5". An unknown component such as "a" gives an empty text.
  const Case cases[] = {
      {GeData(0.25), &percent, "", "25"},
      {GeData(1.0), nullptr, "", "1"},
      {GeData(1e30), nullptr, "", "1000000000000000019884624838656"},  // no fixed buffer cuts it
      {GeData(Vector(1, 0.5, 0)), nullptr, "", "(1, 0.5, 0)"},
      {GeData(Vector(1, 0.5, 0)), nullptr, "y", "0.5"},
      {GeData(Vector(1, 0.5, 0)), nullptr, "a", ""},
      {GeData(Int32(1)), &checkBox, "", "on"},
      {GeData(Int32(0)), &checkBox, "", "off"},
      {GeData(Int32(2)), &popup, "", "Best"},
      {GeData(Int32(7)), nullptr, "", "7"},
      {GeData(BaseTime(2.0, 1.0)), nullptr, "", "0 F"},  // no document: fps 0
      {GeData(BaseTime(1.0, 0.0)), nullptr, "", "0 F"},  // no denominator
      {GeData(String("text")), nullptr, "", "text"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.value, c.description, c.component), c.expected) << c.expected;
  // The constructor takes the offset first, but it is printed last, with 1 as its fourth number;
  // the three axes come before it and end in 0.
  EXPECT_EQ(Format(GeData(Matrix(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1))), nullptr),
            "[(1.000, 0.000, 0.000, 0), (0.000, 1.000, 0.000, 0), (0.000, 0.000, 1.000, 0), (1.000, 2.000, 3.000, 1)]");
}

TEST_F(OverlayAttributeTokensTest, ParametersAreFoundByNameGroupPathOrId) {
  BaseObject* grouped = Add(kGroupedObject, "Rig");
  // The two parameters named "power" hold different values, so the result shows which one was
  // found.
  grouped->GetDataInstance()->SetFloat(5003, 2.5);
  grouped->GetDataInstance()->SetFloat(5011, 7.0);
  struct Case {
    const char* path;
    bool found;
    const char* expected;
  };
  // A path may start at an inner group, as "Lights/power" does. The bare name finds the first
  // match, 2.5, and "5011" is taken as an id. A wrong group does not fall back to the bare name,
  // so "Nowhere/power" finds nothing.
  const Case cases[] = {
      {"Scene/Lights/power", true, "2.5"}, {"Lights/power", true, "2.5"}, {"Other/power", true, "7"},
      {"Nowhere/power", false, ""},        {"power", true, "2.5"},         {"5011", true, "7"},
  };
  for (const Case& c : cases) {
    bool found = false;
    // The call sets the found flag, so the flag is checked only afterwards.
    EXPECT_EQ(FindParameterValue(grouped, c.path, "", doc, found), c.expected) << c.path;
    EXPECT_EQ(found, c.found) << c.path;
  }
}

TEST_F(OverlayAttributeTokensTest, ObjectTokensFollowPathsAndUserDataAndReportWhatIsMissing) {
  BaseObject* group = Add(Onull, "Group");
  // The dot in this name would normally separate object from attribute, so the token has to write
  // it as "\.".
  BaseObject* cube = Add(kGroupedObject, "Cube.1", group);
  cube->GetDataInstance()->SetFloat(5003, 3.0);
  BaseContainer label = GetCustomDataTypeDefault(DTYPE_STRING);
  label.SetString(DESC_NAME, String("label"));
  // The host assigns the id of new user data, so the value can be set only with the id returned
  // here.
  const DescID labelId = group->GetDynamicDescription()->Alloc(label);
  group->SetParameter(labelId, GeData(String("hero")), DESCFLAGS_SET_NONE);
  struct Case {
    const char* text;
    const char* expected;
    const char* error;  // the console line, or null
  };
  // The leading slash is optional and the token's keyword may be in capitals. A missing object and
  // a missing attribute report different errors and leave an empty text, while an empty object
  // path gives an empty text without an error.
  const Case cases[] = {
      {"<object:/Group/Cube\\.1.power>", "3", nullptr},
      {"<OBJECT:Group.label>", "hero", nullptr},
      {"<object:Group/Missing.power>", "", "[tamrik] ERROR | Text overlay - could not find object: <object:Group/Missing.power>"},
      {"<object:Group>", "", "[tamrik] ERROR | Text overlay - could not find attribute: <object:Group>"},
      {"<object:Group.nothing>", "", "[tamrik] ERROR | Text overlay - could not find attribute: <object:Group.nothing>"},
      {"<object:.power>", "", nullptr},
  };
  rendererMessages.clear();
  for (const Case& c : cases) {
    hosttest::ClearConsole();
    EXPECT_EQ(Expand(c.text), c.expected) << c.text;
    // A row without an error expects an empty console, so an unwanted line fails the test as well.
    const std::vector<std::string> expected = c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{};
    EXPECT_EQ(hosttest::ConsoleLines(), expected) << c.text;
  }
  EXPECT_TRUE(rendererMessages.empty()) << "the console alone has the lines";
}

TEST_F(OverlayAttributeTokensTest, RenderSettingsAndCameraTokens) {
  BaseObject* rig = Add(kGroupedObject, "Rig");
  rig->GetDataInstance()->SetFloat(5011, 4.0);
  // The rig is not a camera object; the token reads from whatever object the render view looks
  // through.
  doc->GetRenderBaseDraw()->SetSceneCamera(rig);
  hosttest::ClearConsole();
  rendererMessages.clear();
  // The first token finds the second "power", which is 4. The second token fails and becomes
  // empty, while the text between them stays, blanks included.
  EXPECT_EQ(Expand("<active_camera:Other/power> / <render_settings:nothing>"), "4 / ");
  EXPECT_EQ(hosttest::ConsoleLines(),
            std::vector<std::string>{"[tamrik] ERROR | Text overlay - could not find attribute: <render_settings:nothing>"});
  EXPECT_TRUE(rendererMessages.empty());
}

}  // namespace

}  // namespace overlay_attribute_tokens_test
