// Shader links: the state rebuilt from an older scene's companion parameters, the colour
// space of a linked texture, and the gadget that edits a link in the attribute view (its
// rows by mode and value kind, file choice, "Clear", drops, several elements at once, a
// change of the shown element, the expanded layout), each edit written into the elements in
// one undo step; the texture's facts come from the image-preview cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "c4d.h"
#include "c4d_customgui_linkbox.h"
#include "c4d_customguiplugin.h"
#include "host_testing_app.h"
#include "host_testing_attributes.h"
#include "host_testing_customguis.h"
#include "host_testing_dialogs.h"
#include "host_testing_registry.h"
#include "c4d_userarea_drag.h"
#include "hostapp/host.h"
#include "maxon/basearray.h"
#include "maxon/url.h"
#include "plugin/customgui/ImgPreviewRegistry.h"
#include "plugin/customgui/OstrelImgPreviewCustomGui.h"
#include "plugin/customgui/OstrelSavePathCustomGui.h"
#include "plugin/customgui/OstrelShaderLinkCustomGui.h"
#include "plugin/datatypes/ShaderLinks.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/util/documents/ObjectSubContainer.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/FloatExrImage.h"
#include "support/TempFolderTree.h"

namespace shader_link_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Turns a parameter's full name into the id it has in an element's container, by hashing the name
// and casting the result to Int32. Four results are pinned as numbers in the companions test
// below, so a change to the hash that alters them fails there.
Int32 Id(const std::string& name) { return static_cast<Int32>(HashName(name.c_str())); }

constexpr Int32 kLinkedObject = 1990177;  // a test element with shader-link parameters
constexpr Int32 kColor = 3100;            // colour kind
constexpr Int32 kAmount = 3101;           // Float kind
constexpr Int32 kGlow = 3102;             // colour kind with a link parameter beside it
constexpr Int32 kGlowLink = 3103;
constexpr Int32 kTestMaterial = kOstrelShaderNetworkMaterialId;  // dropped materials are taken by type

// An object type whose description offers four parameters for the tests: two colours, one number
// and one plain link. The kinds are set up differently on purpose. kColor and kGlow name their
// value kind in the settings, while kAmount leaves it out so that the gadget has to find it
// through the view.
struct LinkedObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<LinkedObject>(); }
  Bool GetDDescription(const GeListNode*, Description* description, DESCFLAGS_DESC&) const override {
    BaseContainer color;
    color.SetInt32(DESC_CUSTOMGUI, kShaderLinkCustomGuiId);
    color.SetInt32(SHADERLINK_SETTING_VALUE_TYPE, SHADERLINK_VALUE_COLOR);
    BaseContainer amount;
    amount.SetInt32(DESC_CUSTOMGUI, kShaderLinkCustomGuiId);  // kind asked from the view
    // Starts as a copy of the colour settings, so kGlow gets the same gadget and value kind as
    // kColor. The added link id is the one difference, and it ties kGlowLink to this gadget.
    BaseContainer glow = color;
    glow.SetInt32(SHADERLINK_SETTING_LINK_ID, kGlowLink);
    // The calls are chained with &&, so a parameter that can't be added ends the chain and makes
    // the whole description fail instead of leaving it partly filled.
    return description->SetParameter(DescID(DescLevel(kColor, DTYPE_COLOR, 0)), color, DescID()) &&
           description->SetParameter(DescID(DescLevel(kAmount, DTYPE_REAL, 0)), amount, DescID()) &&
           description->SetParameter(DescID(DescLevel(kGlow, DTYPE_COLOR, 0)), glow, DescID()) &&
           description->SetParameter(DescID(DescLevel(kGlowLink, DTYPE_BASELISTLINK, 0)), BaseContainer(), DescID());
  }
};

// A tag with the same shader-link parameters.
constexpr Int32 kLinkedTag = 1990178;
struct LinkedTag : TagData {
  static NodeData* Alloc() { return NewObjClear<LinkedTag>(); }
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override {
    // A temporary LinkedObject is enough here because its description method uses no members and
    // ignores the node and the flags. If that method ever starts to read the node, it will be
    // handed a tag here, not an object.
    return LinkedObject().GetDDescription(node, description, flags);
  }
};

struct TestMaterial : MaterialData {
  static NodeData* Alloc() { return NewObjClear<TestMaterial>(); }
};

// Looks up the link state of one parameter inside the element's own container. The last argument
// is false, so a missing state gives null and isn't created by looking. Tests that want to prepare
// a state call GetObjectSubContainer with true instead.
BaseContainer* StateOf(BaseList2D* element, Int32 paramId) {
  return GetObjectSubContainer(element->GetDataInstance(), paramId, false);
}

// Makes a bitmap shader for the file and puts it in the owner's shader list. That list is what
// makes it the owner's shader, which the tests on foreign shaders depend on. The returned pointer
// is for looking and editing, not for freeing. Several tests pass paths that they never create on
// disk.
BaseShader* AddBitmapShader(BaseList2D* owner, const char* file) {
  BaseShader* shader = BaseShader::Alloc(Xbitmap);
  shader->GetDataInstance()->SetFilename(BITMAPSHADER_FILENAME, Filename(String(file)));
  owner->InsertShader(shader);
  return shader;
}

// Collects the element's shaders in list order by following GetNext from the first one. Child
// shaders are not visited. The size of the result is how tests notice a leftover or a wrongly
// freed shader.
std::vector<BaseShader*> Shaders(const BaseList2D* element) {
  std::vector<BaseShader*> shaders;
  for (BaseShader* shader = element->GetFirstShader(); shader; shader = shader->GetNext()) shaders.push_back(shader);
  return shaders;
}

// A dialog showing the colour parameter of the listed elements with one gadget; a null entry
// stands for an element whose link leads nowhere.
class ElementsDialog : public GeDialog {
public:
  // Builds the dialog around one gadget whose value kind is given directly, as there is no
  // description view here to ask. The elements come later through Message.
  Bool CreateLayout() override {
    BaseContainer settings;
    settings.SetInt32(SHADERLINK_SETTING_VALUE_TYPE, SHADERLINK_VALUE_COLOR);
    gadget = static_cast<iOstrelShaderLinkCustomGui*>(
        AddCustomGui(1000, kShaderLinkCustomGuiId, String(), BFH_LEFT, 0, 0, settings));
    return gadget != nullptr;
  }
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override {
    // The gadget asks its parent which elements it edits. The query is recognised by both its
    // message id and its action value, and the answer is written into the record that the message
    // points to. Without a record the message goes on to the base class.
    if (msg.GetId() == CUSTOMGUI_QUERY_ELEMENTS && msg.GetInt32(BFM_ACTION_VALUE) == CUSTOMGUI_QUERY_ELEMENTS)
      if (auto* record = static_cast<CustomGuiElementQuery*>(msg.GetVoid(CUSTOMGUI_QUERY_RECORD))) {
        record->id = DescID(DescLevel(kColor, DTYPE_COLOR, 0));
        // The index is the position in `shown`, so a null entry still takes up a number. With
        // {first, nullptr, second} the links are 0, 1 and 2 and number 1 resolves to nothing, so a
        // reader that stopped at the first empty link would miss `second`.
        for (size_t i = 0; i < shown.size(); ++i) record->elements.SetLink(static_cast<Int32>(i), shown[i]);
        return 1;
      }
    return GeDialog::Message(msg, result);
  }
  iOstrelShaderLinkCustomGui* gadget = nullptr;
  // Read again at each query, so a test can fill it after the dialog has been opened.
  std::vector<BaseList2D*> shown;
};

class ShaderLinkTest : public ::testing::Test {
protected:
  // Clears the shared host state first and registers the plugins afterwards, because resetting the
  // registry would drop them again. The document and its two objects come last, since
  // kLinkedObject can be allocated once its type is registered.
  void SetUp() override {
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    hosttest::ClearAttributeManagerCalls();
    hosttest::ResetEvents();
    ReleaseImgPreviewRegistry();
    ASSERT_TRUE(RegisterObjectPlugin(kLinkedObject, String("Linked"), 0, &LinkedObject::Alloc, String(), nullptr, 0));
    ASSERT_TRUE(RegisterTagPlugin(kLinkedTag, String("Linked tag"), TAG_VISIBLE, &LinkedTag::Alloc, String(), nullptr, 0));
    ASSERT_TRUE(RegisterMaterialPlugin(kTestMaterial, String("Network"), 0, &TestMaterial::Alloc, String(), 0));
    RegisterPlainCustomGuis();
    doc = BaseDocument::Alloc();
    first = Add("First");
    second = Add("Second");
  }
  // Takes things down from the user to the used: the item gadgets were built on the view, and the
  // view shows elements of the document. Freeing the document first would leave both with pointers
  // to deleted elements.
  void TearDown() override {
    items.clear();
    view.reset();
    BaseDocument::Free(doc);
    ReleaseImgPreviewRegistry();
    // Delivers what is still queued once the gadgets, the document and the preview cache are gone,
    // and before the event state is reset, so that nothing queued here reaches the next test.
    hostapp::DeliverSpecialEvents();
    hosttest::ResetEvents();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
  }
  // Puts a new kLinkedObject into the document, which owns it from then on. Tests therefore never
  // free what they get from here.
  BaseObject* Add(const char* name) {
    BaseObject* element = BaseObject::Alloc(kLinkedObject);
    element->SetName(String(name));
    doc->InsertObject(element, nullptr, nullptr);
    return element;
  }
  // The gadget of a parameter as the attribute view shows it for the elements.
  iOstrelShaderLinkCustomGui& Show(std::vector<BaseList2D*> elements, Int32 paramId, Int32 dataType) {
    // Replaces the previous view and destroys it, while earlier entries in `items` were built on
    // that one. Each test that uses this helper calls it once.
    view = std::make_unique<DescriptionCustomGui>(BaseContainer(), nullptr, 1);
    AtomArray shown;
    for (BaseList2D* element : elements) shown.Append(element);
    view->SetObjects(&shown);
    items.push_back(std::make_unique<hosttest::DescriptionItemGadget>(*view, DescID(DescLevel(paramId, dataType, 0))));
    auto* gadget = dynamic_cast<iOstrelShaderLinkCustomGui*>(items.back()->GetGadget());
    // A plain EXPECT, because the ASSERT macros return without a value and can't be used in a
    // function that returns a reference.
    EXPECT_NE(gadget, nullptr);
    return *gadget;
  }
  size_t UndoSteps() const { return doc->GetUndoSteps().size(); }
  // The kinds of the entries of each undo step recorded since the step count was `from`.
  std::vector<std::vector<Int32>> StepsSince(size_t from) const {
    std::vector<std::vector<Int32>> steps;
    // `from` is a count taken before the edit, which is also the index of the first step recorded
    // after it. With 2 steps before and 4 now, the result holds steps 2 and 3, each with its entry
    // kinds in recorded order.
    const auto& all = doc->GetUndoSteps();
    for (size_t i = from; i < all.size(); ++i) {
      steps.emplace_back();
      for (const UndoEntry& entry : all[i].entries) steps.back().push_back(entry.type);
    }
    return steps;
  }
  using Steps = std::vector<std::vector<Int32>>;
  // Waits for the cache to hold the file's thumbnail, then gives the gadget the cache's
  // reload message.
  static void AwaitThumbnail(iOstrelShaderLinkCustomGui& gadget, const std::string& file) {
    // The loader works in the background, so the helper polls every 2 milliseconds. The deadline
    // keeps a file that never loads from hanging the run, and the ASSERT after the loop then
    // reports that file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!GetImgPreviewRegistry().Contains(Filename(file.c_str()), 48) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(GetImgPreviewRegistry().Contains(Filename(file.c_str()), 48)) << file;
    // Hands the message straight to the gadget, so the test doesn't depend on when the host would
    // deliver it. A failed ASSERT above leaves just this helper, so the calling test goes on and
    // its own checks run without the message.
    BaseContainer reload;
    reload.SetInt32(BFM_CORE_PAR1, kImgPreviewRedrawMessage);
    gadget.CoreMessage(kOstrelImgPreviewCustomGui, reload);
  }

  TempFolderTree folders;
  BaseDocument* doc = nullptr;
  BaseObject* first = nullptr;
  BaseObject* second = nullptr;
  std::unique_ptr<DescriptionCustomGui> view;
  // Declared after `view`, so that it is also destroyed before it, in the same order as TearDown
  // uses.
  std::vector<std::unique_ptr<hosttest::DescriptionItemGadget>> items;
};

// Scenes of older versions keep a link as companion parameters beside the value.
TEST_F(ShaderLinkTest, CompanionsBecomeTheStateAndTheConstantTheValue) {
  // The ids of the cylinder light's colour and its companions.
  EXPECT_EQ(Id("cylinder_light.color"), 557215133);
  EXPECT_EQ(Id("cylinder_light.color.type"), 367859);
  EXPECT_EQ(Id("cylinder_light.color_shader"), 801813255);
  EXPECT_EQ(Id("cylinder_light.color_material"), 985984177);

  BaseObject* other = Add("Other");
  // The two shaders differ in whose list they are in. `own` belongs to the element being converted
  // and `foreign` to another object, which is the difference the last case turns on.
  BaseShader* own = AddBitmapShader(first, "/tex/own.png");
  BaseShader* foreign = AddBitmapShader(other, "/tex/foreign.png");
  BaseMaterial* material = BaseMaterial::Alloc(kTestMaterial);
  doc->InsertMaterial(material);
  // The type, shader and material are written as companions before the conversion. The mode and
  // the two linked pointers are what the state must hold afterwards.
  struct Case {
    const char* what;
    Int32 type;
    BaseList2D* shader;
    BaseList2D* material;
    Int32 mode;
    BaseList2D* linkedShader;
    BaseList2D* linkedMaterial;
  };
  const Case cases[] = {
      {"constant", 0, nullptr, nullptr, SHADERLINK_MODE_CONSTANT, nullptr, nullptr},
      {"texture", 1, own, nullptr, SHADERLINK_MODE_TEXTURE, own, nullptr},
      {"material", 2, nullptr, material, SHADERLINK_MODE_MATERIAL, nullptr, material},
      {"another element's shader is not taken", 1, foreign, nullptr, SHADERLINK_MODE_TEXTURE, nullptr, nullptr},
  };
  const Int32 color = Id("cylinder_light.color");
  // The cases run on the same element one after another, so each conversion must also overwrite
  // what the last one left. After "texture" has stored `own`, the "material" case expects the
  // shader link to be null again.
  for (const Case& c : cases) {
    BaseContainer* data = first->GetDataInstance();
    data->SetInt32(Id("cylinder_light.color.type"), c.type);
    data->SetLink(Id("cylinder_light.color_shader"), c.shader);
    data->SetLink(Id("cylinder_light.color_material"), c.material);
    data->SetVector(color, Vector(1, 0.5, 0));
    // The prefix and the name lead to the companions: "cylinder_light" and "color" belong to the
    // ids of "cylinder_light.color.type", "cylinder_light.color_shader" and
    // "cylinder_light.color_material" set just above. In the last case type 1 still gives texture
    // mode, but the foreign shader is left out of the link.
    GatherShaderLinkCompanions(first, color, "cylinder_light", "color", SHADERLINK_VALUE_COLOR);
    const BaseContainer* state = StateOf(first, color);
    ASSERT_NE(state, nullptr) << c.what;
    EXPECT_EQ(state->GetInt32(SHADERLINK_MODE), c.mode) << c.what;
    EXPECT_EQ(state->GetVector(SHADERLINK_VALUE), Vector(1, 0.5, 0)) << c.what;
    EXPECT_EQ(state->GetLink(SHADERLINK_SHADER, nullptr), c.linkedShader) << c.what;
    EXPECT_EQ(state->GetLink(SHADERLINK_MATERIAL, nullptr), c.linkedMaterial) << c.what;
  }

  // Constants by kind; another parameter adds a state beside the first; the value follows.
  BaseContainer* data = first->GetDataInstance();
  data->SetFloat(Id("quad_light.exposure"), 2.5);
  GatherShaderLinkCompanions(first, Id("quad_light.exposure"), "quad_light", "exposure", SHADERLINK_VALUE_FLOAT);
  data->SetInt32(Id("quad_light.samples"), 7);
  GatherShaderLinkCompanions(first, Id("quad_light.samples"), "quad_light", "samples", SHADERLINK_VALUE_INT);
  // The constant is stored in the type of its kind, so it has to be read back with the matching
  // getter: 2.5 as a Float and 7 as an Int32.
  EXPECT_EQ(StateOf(first, Id("quad_light.exposure"))->GetFloat(SHADERLINK_VALUE), 2.5);
  EXPECT_EQ(StateOf(first, Id("quad_light.samples"))->GetInt32(SHADERLINK_VALUE), 7);
  // States are kept per parameter id, so converting two more parameters must leave the colour's
  // state in place.
  EXPECT_NE(StateOf(first, color), nullptr);
  EXPECT_EQ(data->GetVector(color), Vector(1, 0.5, 0));
  // Missing companions: constant mode with a zero constant.
  GatherShaderLinkCompanions(second, color, "cylinder_light", "color", SHADERLINK_VALUE_COLOR);
  EXPECT_EQ(StateOf(second, color)->GetInt32(SHADERLINK_MODE), SHADERLINK_MODE_CONSTANT);
  EXPECT_EQ(StateOf(second, color)->GetVector(SHADERLINK_VALUE), Vector());
}

// Goes through four situations in turn: no state, a state without a shader, the element's own
// shader, and another element's shader. The colour space may change in the third one alone.
TEST_F(ShaderLinkTest, AutoColourSpaceReachesOnlyTheElementsOwnTexture) {
  const Int32 color = Id("quad_light.color");
  ShaderLinkSetAutoColorSpace(first, color);  // no state: nothing happens
  EXPECT_EQ(StateOf(first, color), nullptr);

  BaseShader* own = AddBitmapShader(first, "/tex/own.exr");
  own->GetDataInstance()->SetString(SHADER_COLORSPACE_NAME, String("ACEScg"));
  // Passing true creates the state that the first call did not find. It starts out empty, with
  // neither a mode nor a link.
  BaseContainer* state = GetObjectSubContainer(first->GetDataInstance(), color, true);
  ShaderLinkSetAutoColorSpace(first, color);  // constant mode without a shader
  EXPECT_EQ(own->GetDataInstance()->GetString(SHADER_COLORSPACE_NAME), String("ACEScg"));
  state->SetLink(SHADERLINK_SHADER, own);
  // The mode has not been set to texture at this point, yet the colour space changes. What decides
  // is the linked shader and whose it is, not the mode.
  ShaderLinkSetAutoColorSpace(first, color);
  EXPECT_EQ(own->GetDataInstance()->GetString(SHADER_COLORSPACE_NAME), String("auto"));
  // The automatic choice is kept in two places, the name "auto" and this flag, and both have to be
  // written together.
  EXPECT_TRUE(own->GetDataInstance()->GetBool(SHADER_COLORSPACE_AUTO));

  BaseShader* foreign = AddBitmapShader(second, "/tex/foreign.exr");
  foreign->GetDataInstance()->SetString(SHADER_COLORSPACE_NAME, String("raw"));
  // Here the link points to a shader in the list of `second`. The state belongs to `first`, so the
  // shader must keep "raw".
  state->SetLink(SHADERLINK_SHADER, foreign);
  ShaderLinkSetAutoColorSpace(first, color);
  EXPECT_EQ(foreign->GetDataInstance()->GetString(SHADER_COLORSPACE_NAME), String("raw"));
}

TEST_F(ShaderLinkTest, TheGuisRegisterWithTheirLibrariesTypesAndProperties) {
  // The fixture registers the plain gadgets, and the save-path gadget has a registration function
  // of its own. It has to run before the log is copied on the next line.
  ASSERT_TRUE(RegisterSavePathGui());
  const auto log = HostTestRegistrationLog();
  // Finds the record of a custom GUI by id and plugin type, or gives null if there is none. The
  // returned pointer leads into the local copy of the log, so it is valid as long as that copy
  // lives.
  auto logged = [&](Int32 id) -> const HostRegistrationRecord* {
    for (const HostRegistrationRecord& record : log)
      if (record.id == id && record.type == PLUGINTYPE_CUSTOMGUI) return &record;
    return nullptr;
  };
  struct Row {
    Int32 id;
    const char* name;
    Int32 info;
    Int32 libraryVersion;
    const char* symbol;
    std::vector<Int32> types;
    std::vector<std::string> properties;
  };
  const Row rows[] = {
      {1033977, "OstrelShaderLinkCustomGui", 1, 0, "OSTREL_SHADERLINK", {15, 19, 23, 3}, {"VALUE_TYPE", "LINK_ID"}},
      {1036271, "OstrelSavePathCustomGui", 2, 1000167, "OSTREL_SAVEPATH", {1036270}, {}},
  };
  for (const Row& row : rows) {
    const HostRegistrationRecord* record = logged(row.id);
    ASSERT_NE(record, nullptr) << row.name;
    EXPECT_EQ(record->name, String(row.name));
    EXPECT_EQ(record->info, row.info);
    C4DLibrary* library = CheckLib(row.id, 520, nullptr);
    ASSERT_NE(library, nullptr) << row.name;
    EXPECT_EQ(library->version, row.libraryVersion) << row.name;
    auto* gui = static_cast<CustomGuiData*>(FindPlugin(row.id, PLUGINTYPE_CUSTOMGUI)->GetPluginStructure());
    EXPECT_STREQ(gui->GetResourceSym(), row.symbol);
    const Int32* types = nullptr;
    const Int32 count = gui->GetResourceDataType(types);
    // The gadget hands out its data types as a pointer and a count. Comparing vectors checks the
    // order as well as the contents, so reordering the types in the gadget fails here.
    EXPECT_EQ(std::vector<Int32>(types, types + count), row.types) << row.name;
    std::vector<std::string> words;
    // The property list ends with a CUSTOMTYPE_END entry, and a gadget without properties may also
    // give null. Both count as an empty list, which is what the save-path row expects.
    for (const CustomProperty* p = gui->GetProperties(); p && p->type != CUSTOMTYPE_END; ++p) words.push_back(p->ident);
    EXPECT_EQ(words, row.properties) << row.name;
  }
}

TEST_F(ShaderLinkTest, TheConstantsEditorFollowsKindAndSliderRange) {
  // `min` and `max` count only when the matching flag is set, so a row can leave an end out
  // altogether, which is not the same as giving it the value 0. The zeros in the rows without a
  // range are never written.
  struct Case {
    const char* what;
    Int32 kind;
    bool withMin, withMax;
    Float min, max;
    bool slider;
  };
  const Case cases[] = {
      {"float, no range given", 19, false, false, 0, 0, true},
      {"float, open range", 19, true, true, -1e18, 1e18, false},
      {"float, 0 to 1", 19, true, true, 0, 1, true},
      {"float, only the top open", 19, false, true, 0, 1e18, true},
      {"int, whole range", 15, false, false, 0, 0, false},
      {"int, 0 to 10", 15, true, true, 0, 10, true},
      {"colour", 3, false, false, 0, 0, false},
      {"vector", 23, false, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    BaseContainer settings;
    settings.SetInt32(SHADERLINK_SETTING_VALUE_TYPE, c.kind);
    // Settings 27 and 28 carry the ends of the slider range, as a Float or an Int32 to suit the
    // kind. The rows show that the kinds differ when no range is given: a float still gets a
    // slider, an int gets a number field.
    if (c.kind == 19 && c.withMin) settings.SetFloat(27, c.min);
    if (c.kind == 19 && c.withMax) settings.SetFloat(28, c.max);
    if (c.kind == 15 && c.withMin) settings.SetInt32(27, static_cast<Int32>(c.min));
    if (c.kind == 15 && c.withMax) settings.SetInt32(28, static_cast<Int32>(c.max));
    iOstrelShaderLinkCustomGui gadget(settings, nullptr, 1);
    // Asked before the layout exists, so the answer has to come from the settings. The layout
    // built next must then agree with it, which the check of the editor's kind confirms.
    EXPECT_EQ(gadget.HasSliderRange(), c.slider) << c.what;
    gadget.CreateLayout();
    const auto editor = hosttest::DialogGadget(gadget, SHADERLINK_CONSTANT);
    ASSERT_TRUE(editor) << c.what;
    const char* kind = c.kind == 3 ? "colorfield" : c.kind == 23 ? "group" : c.slider ? "slider" : "number";
    EXPECT_EQ(editor->kind, kind) << c.what;
    // The three vector fields have consecutive ids, so the last one is two above the first. It
    // must exist for a vector and be missing for the other kinds.
    EXPECT_EQ(hosttest::DialogGadget(gadget, SHADERLINK_VECTOR_X + 2).has_value(), c.kind == 23) << c.what;
  }

  // The slider range bounds the slider; the parameter's limits and number format bound and
  // show what the user types.
  BaseContainer percent;
  percent.SetInt32(SHADERLINK_SETTING_VALUE_TYPE, 19);
  // Settings 5 and 6 limit what can be typed, 27 and 28 the slider, and 12 is the number format.
  // The upper ends are 100 and 1 on purpose: if the two ranges were swapped, the checks on max2
  // and rangeMax below would both fail.
  percent.SetFloat(5, 0.0);
  percent.SetFloat(6, 100.0);
  percent.SetFloat(27, 0.0);
  percent.SetFloat(28, 1.0);
  percent.SetInt32(12, HostFourCC("fpct"));
  iOstrelShaderLinkCustomGui gadget(percent, nullptr, 1);
  gadget.CreateLayout();
  gadget.InitValues();
  Float min2 = 0, max2 = 0;
  Int32 format = 0;
  ASSERT_TRUE(hosttest::GadgetTypedRange(gadget, SHADERLINK_CONSTANT, min2, max2, format));
  EXPECT_EQ(min2, 0.0);
  EXPECT_EQ(max2, 100.0);
  EXPECT_EQ(format, HostFourCC("fpct"));
  EXPECT_EQ(hosttest::DialogGadget(gadget, SHADERLINK_CONSTANT)->rangeMax, 1.0);
}

TEST_F(ShaderLinkTest, ATextureIsChosenShownAndClearedInOneUndoStepEach) {
  const std::string exr = testsupport::WriteFloatExr(folders, "float.exr");
  // Written by the same helper as the .exr file, so the two differ in name and not in the kind of
  // pixels. A different colour space for this one must therefore come from its extension.
  const std::string tx = testsupport::WriteFloatExr(folders, "float.tx");
  iOstrelShaderLinkCustomGui& gadget = Show({first}, kColor, DTYPE_COLOR);
  EXPECT_EQ(gadget.GetValueKind(), SHADERLINK_VALUE_COLOR);
  EXPECT_EQ(hosttest::DialogGadget(gadget, SHADERLINK_CONSTANT)->kind, "colorfield");
  const auto modes = hosttest::DialogGadget(gadget, SHADERLINK_MODE_POPUP)->popup;
  EXPECT_EQ(modes.GetString(1), String("constant"));
  EXPECT_EQ(modes.GetString(3), String("material"));

  // "texture" without a texture asks for a file at once; a cancel leaves an empty row.
  const size_t stepsBefore = UndoSteps();
  // Scripted before the mode is picked because the file dialog opens during the pick. An empty
  // optional stands for a user who cancels.
  hosttest::ScriptFileSelection(std::nullopt);
  hosttest::PickValue(gadget, SHADERLINK_MODE_POPUP, GeData(Int32(SHADERLINK_MODE_TEXTURE)));
  EXPECT_EQ(hosttest::FileSelections().size(), 1u);
  EXPECT_EQ(gadget.GetMode(), SHADERLINK_MODE_TEXTURE);
  EXPECT_EQ(hosttest::DialogGadget(gadget, SHADERLINK_TEXTURE_NAME)->value.GetString(), String());
  // The two rows are absent in different ways. The colour space row is not in the layout, so the
  // lookup finds nothing, while the preview row exists but is hidden.
  EXPECT_FALSE(hosttest::DialogGadget(gadget, SHADERLINK_COLORSPACE_ROW));
  EXPECT_FALSE(hosttest::DialogGadget(gadget, SHADERLINK_PREVIEW_ROW)->visible);
  EXPECT_EQ(StateOf(first, kColor)->GetInt32(SHADERLINK_MODE), SHADERLINK_MODE_TEXTURE);
  // The gadget's step, then the view's own write of the reported value.
  EXPECT_EQ(StepsSince(stepsBefore), (Steps{{UNDOTYPE_CHANGE_SMALL}, {UNDOTYPE_CHANGE_SMALL}}));

  // A float EXR: the element gets its own bitmap shader, set to linear sRGB.
  size_t steps = UndoSteps();
  hosttest::ScriptFileSelection(exr);
  hosttest::PressButton(gadget, SHADERLINK_CHOOSE_FILE);
  ASSERT_EQ(Shaders(first).size(), 1u);
  BaseShader* elementShader = Shaders(first)[0];
  // There are two shaders for one texture: the gadget keeps a copy to edit and show, and the
  // element has its own. The pointers must differ, or freeing one would break the other.
  EXPECT_NE(elementShader, gadget.GetOwnShader());
  EXPECT_EQ(elementShader->GetDataInstance()->GetFilename(BITMAPSHADER_FILENAME).GetString().GetUtf8(), exr);
  EXPECT_EQ(elementShader->GetDataInstance()->GetString(SHADER_COLORSPACE_NAME), String("linear sRGB"));
  // The default passed here is true, so this passes only if false was really stored in the shader.
  EXPECT_FALSE(elementShader->GetDataInstance()->GetBool(kTextureManagerSkip, true));
  EXPECT_EQ(StateOf(first, kColor)->GetLink(SHADERLINK_SHADER, doc), elementShader);
  EXPECT_EQ(gadget.GetColorSpace(), String("linear sRGB"));
  EXPECT_TRUE(hosttest::DialogGadget(gadget, SHADERLINK_PREVIEW_ROW)->visible);
  EXPECT_TRUE(hosttest::DialogGadget(gadget, SHADERLINK_COLORSPACE_ROW));
  EXPECT_EQ(hosttest::DialogGadget(gadget, SHADERLINK_TEXTURE_NAME)->value.GetString().GetUtf8(), exr);
  // The facts come from the cache, once its loader read the file.
  AwaitThumbnail(gadget, exr);
  EXPECT_EQ(hosttest::DialogGadget(gadget, SHADERLINK_INFO_FIRST)->value.GetString(), String("Resolution: 4 x 4"));
  EXPECT_FALSE(hosttest::DialogGadget(gadget, SHADERLINK_INFO_FIRST + 1)->value.GetString().IsEmpty());
  EXPECT_EQ(StepsSince(steps), (Steps{{UNDOTYPE_CHANGE_SMALL, UNDOTYPE_NEWOBJ}, {UNDOTYPE_CHANGE_SMALL}}));

  // A .tx texture keeps "auto" whatever its pixels.
  hosttest::ScriptFileSelection(tx);
  hosttest::PressButton(gadget, SHADERLINK_CHOOSE_FILE);
  // Still a single shader: choosing another file must not leave the shader of the previous one
  // behind in the element.
  ASSERT_EQ(Shaders(first).size(), 1u);
  EXPECT_EQ(Shaders(first)[0]->GetDataInstance()->GetString(SHADER_COLORSPACE_NAME), String("auto"));

  // A click on the name shows the texture in the attribute manager.
  hosttest::PressButton(gadget, SHADERLINK_TEXTURE_NAME);
  ASSERT_EQ(hosttest::AttributeManagerCalls().size(), 1u);
  EXPECT_EQ(hosttest::AttributeManagerCalls()[0].mode, 4);
  // The attribute manager gets the gadget's copy of the shader, not the one in the element.
  EXPECT_EQ(hosttest::AttributeManagerCalls()[0].element, gadget.GetOwnShader());

  // "Clear": the element's shader goes into the undo step, the row returns to "auto".
  steps = UndoSteps();
  hosttest::PickValue(gadget, SHADERLINK_CLEAR_POPUP, GeData(Int32(1)));
  EXPECT_TRUE(Shaders(first).empty());
  EXPECT_EQ(StepsSince(steps), (Steps{{UNDOTYPE_CHANGE_SMALL, UNDOTYPE_DELETEOBJ}, {UNDOTYPE_CHANGE_SMALL}}));
  EXPECT_EQ(gadget.GetColorSpace(), String("auto"));
  EXPECT_FALSE(hosttest::DialogGadget(gadget, SHADERLINK_PREVIEW_ROW)->visible);
  EXPECT_EQ(StateOf(first, kColor)->GetLink(SHADERLINK_SHADER, nullptr), nullptr);
}

TEST_F(ShaderLinkTest, OneEditWritesEveryElementAndNeverFreesAForeignShader) {
  BaseObject* other = Add("Other");
  BaseShader* foreign = AddBitmapShader(other, "/tex/foreign.png");
  // Prepares the second element by hand so that its texture link points to a shader in another
  // object's list. An edit that replaces this link must not treat the shader as its own.
  BaseContainer* secondState = GetObjectSubContainer(second->GetDataInstance(), kColor, true);
  secondState->SetInt32(SHADERLINK_MODE, SHADERLINK_MODE_TEXTURE);
  secondState->SetLink(SHADERLINK_SHADER, foreign);
  iOstrelShaderLinkCustomGui& gadget = Show({first, second}, kColor, DTYPE_COLOR);
  // A copy of the actions so far, so that the edit can be shown to add exactly one report although
  // it writes to two elements.
  std::vector<GeData> actionsBefore = items.back()->GetActions();

  hosttest::PickValue(gadget, SHADERLINK_CONSTANT, GeData(Vector(0.2, 0.4, 0.6)));
  for (BaseObject* element : {first, second}) {
    EXPECT_EQ(StateOf(element, kColor)->GetVector(SHADERLINK_VALUE), Vector(0.2, 0.4, 0.6));
    EXPECT_EQ(element->GetDataInstance()->GetVector(kColor), Vector(0.2, 0.4, 0.6));
    EXPECT_EQ(StateOf(element, kColor)->GetLink(SHADERLINK_SHADER, nullptr), nullptr);
  }
  // The other object's shader is not the second element's to free.
  EXPECT_EQ(Shaders(other).size(), 1u);
  EXPECT_EQ(Shaders(other)[0], foreign);
  // The edit reports the constant once (the view's own write is not an edit of ours).
  ASSERT_EQ(items.back()->GetActions().size(), actionsBefore.size() + 1);
  EXPECT_EQ(items.back()->GetActions().back().GetVector(), Vector(0.2, 0.4, 0.6));

  // A dropped file becomes a texture of each element, each with a shader of its own.
  const std::string exr = testsupport::WriteFloatExr(folders, "dropped.exr");
  Filename file(exr.c_str());
  const size_t dropSteps = UndoSteps();
  // The drag first hovers and then drops. The undo count was taken before both, and the steps
  // checked at the end hold those of a single edit, so hovering must not record anything.
  EXPECT_EQ(hosttest::DragOverDialog(gadget, 0, 0, kDragTypeFile, &file, false), 1);
  EXPECT_EQ(hosttest::DialogDragDestination(gadget), 19);
  hosttest::DragOverDialog(gadget, 0, 0, kDragTypeFile, &file, true);
  ASSERT_EQ(Shaders(first).size(), 1u);
  ASSERT_EQ(Shaders(second).size(), 1u);
  EXPECT_NE(Shaders(first)[0], Shaders(second)[0]);
  EXPECT_EQ(StateOf(second, kColor)->GetLink(SHADERLINK_SHADER, doc), Shaders(second)[0]);
  // One undo step for both elements (then the view's write of the value).
  EXPECT_EQ(StepsSince(dropSteps),
            (Steps{{UNDOTYPE_CHANGE_SMALL, UNDOTYPE_NEWOBJ, UNDOTYPE_CHANGE_SMALL, UNDOTYPE_NEWOBJ},
                   {UNDOTYPE_CHANGE_SMALL, UNDOTYPE_CHANGE_SMALL}}));
}

TEST_F(ShaderLinkTest, AnEditedTagTellsItsObjectToRebuildWhatTheTagMade) {
  BaseTag* tag = first->MakeTag(kLinkedTag);
  ASSERT_NE(tag, nullptr);
  // Shows a tag and an object in the same gadget, so that one edit reaches both and their cache
  // counters can be compared afterwards.
  iOstrelShaderLinkCustomGui& gadget = Show({tag, second}, kColor, DTYPE_COLOR);
  const UInt32 tagCache = tag->GetDirty(DIRTYFLAGS_CACHE);
  const UInt32 objectCache = second->GetDirty(DIRTYFLAGS_CACHE);
  hosttest::PickValue(gadget, SHADERLINK_CONSTANT, GeData(Vector(0.2, 0.4, 0.6)));
  EXPECT_EQ(StateOf(tag, kColor)->GetVector(SHADERLINK_VALUE), Vector(0.2, 0.4, 0.6));
  EXPECT_NE(tag->GetDirty(DIRTYFLAGS_CACHE), tagCache);
  EXPECT_EQ(second->GetDirty(DIRTYFLAGS_CACHE), objectCache);  // only tags
}

TEST_F(ShaderLinkTest, DropsOfMaterialsShadersAndFileListsChooseTheMode) {
  iOstrelShaderLinkCustomGui& gadget = Show({first}, kColor, DTYPE_COLOR);
  BaseMaterial* material = BaseMaterial::Alloc(kTestMaterial);
  doc->InsertMaterial(material);
  AtomArray dragged;
  dragged.Append(material);
  hosttest::DragOverDialog(gadget, 0, 0, DRAGTYPE_ATOMARRAY, &dragged, true);
  EXPECT_EQ(gadget.GetMode(), SHADERLINK_MODE_MATERIAL);
  EXPECT_EQ(StateOf(first, kColor)->GetLink(SHADERLINK_MATERIAL, doc), material);
  ASSERT_TRUE(hosttest::DialogGadget(gadget, SHADERLINK_MATERIAL_LINK));
  // The link field of the material row must be told to accept materials, which its settings
  // express as Mbase in a nested container.
  EXPECT_TRUE(hosttest::DialogGadget(gadget, SHADERLINK_MATERIAL_LINK)
                  ->settings.GetContainer(LINKBOX_ACCEPT_MESSAGE_CONTAINER)
                  .GetBool(Mbase));

  BaseShader* shader = AddBitmapShader(second, "/tex/wood.png");
  shader->GetDataInstance()->SetString(SHADER_COLORSPACE_NAME, String("ACEScg"));
  AtomArray shaders;
  shaders.Append(shader);
  // The gadget is in material mode from the drop before, so this drop also has to switch the mode
  // back to texture.
  hosttest::DragOverDialog(gadget, 0, 0, DRAGTYPE_ATOMARRAY, &shaders, true);
  EXPECT_EQ(gadget.GetMode(), SHADERLINK_MODE_TEXTURE);
  ASSERT_NE(gadget.GetOwnShader(), nullptr);
  EXPECT_NE(gadget.GetOwnShader(), shader);  // a copy
  ASSERT_EQ(Shaders(first).size(), 1u);
  EXPECT_EQ(Shaders(first)[0]->GetDataInstance()->GetFilename(BITMAPSHADER_FILENAME).GetString(), String("/tex/wood.png"));
  EXPECT_EQ(Shaders(second).size(), 1u);  // the dragged one stays where it was

  // Other elements are refused while dragging; file lists need an image file.
  AtomArray objects;
  objects.Append(second);
  EXPECT_EQ(hosttest::DragOverDialog(gadget, 0, 0, DRAGTYPE_ATOMARRAY, &objects, false), 0);
  EXPECT_EQ(hosttest::DialogDragDestination(gadget), MOUSE_FORBIDDEN);
  maxon::BaseArray<maxon::Url> notImages;
  ASSERT_TRUE(notImages.Append(maxon::Url(maxon::Id("file"), maxon::String("/docs/readme.txt"))));
  EXPECT_EQ(hosttest::DragOverDialog(gadget, 0, 0, DRAGTYPE_FILE_REFERENCES, &notImages, true), 0);
  maxon::BaseArray<maxon::Url> images;
  // The text file comes first and the image second. Accepting this list shows that the gadget
  // searches on past entries that are not images instead of judging by the first one.
  ASSERT_TRUE(images.Append(maxon::Url(maxon::Id("file"), maxon::String("/docs/readme.txt"))));
  ASSERT_TRUE(images.Append(maxon::Url(maxon::Id("file"), maxon::String("/tex/stone.jpg"))));
  EXPECT_EQ(hosttest::DragOverDialog(gadget, 0, 0, DRAGTYPE_FILE_REFERENCES, &images, true), 1);
  EXPECT_EQ(Shaders(first)[0]->GetDataInstance()->GetFilename(BITMAPSHADER_FILENAME).GetString(), String("/tex/stone.jpg"));
  // A drag that left answers 0 and changes nothing.
  EXPECT_EQ(hosttest::DragOverDialog(gadget, 0, 0, DRAGTYPE_FILE_REFERENCES, &images, true, true), 0);
}

TEST_F(ShaderLinkTest, TheExpandedLayoutChoosesColoursAndShowsWhatIsLinked) {
  iOstrelShaderLinkCustomGui& gadget = Show({first}, kColor, DTYPE_COLOR);
  EXPECT_TRUE(gadget.SupportLayoutSwitch());
  gadget.SetLayoutMode(LAYOUTMODE_MAXIMIZED);
  EXPECT_EQ(hosttest::DialogGadget(gadget, SHADERLINK_CONSTANT)->kind, "colorchooser");
  // The chooser reports its colour inside a container.
  BaseContainer picked;
  // The chooser puts the colour under id 0 of its container. The gadget has to unpack it, since
  // both the parameter and the state are expected to hold a plain vector.
  picked.SetVector(0, Vector(0.1, 0.2, 0.3));
  hosttest::PickValue(gadget, SHADERLINK_CONSTANT, GeData(picked));
  EXPECT_EQ(first->GetDataInstance()->GetVector(kColor), Vector(0.1, 0.2, 0.3));
  EXPECT_EQ(StateOf(first, kColor)->GetVector(SHADERLINK_VALUE), Vector(0.1, 0.2, 0.3));

  // A dropped material is shown in the description view.
  BaseMaterial* material = BaseMaterial::Alloc(kTestMaterial);
  doc->InsertMaterial(material);
  AtomArray dragged;
  dragged.Append(material);
  hosttest::DragOverDialog(gadget, 0, 0, DRAGTYPE_ATOMARRAY, &dragged, true);
  // This local `view` is a snapshot of the gadget's description field and hides the fixture's
  // member of the same name for the rest of the test.
  const auto view = hosttest::DialogGadget(gadget, SHADERLINK_DESCRIPTION);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->customGuiId, CUSTOMGUI_DESCRIPTION);
  EXPECT_TRUE(view->settings.GetBool(DESCRIPTION_ALLOWFOLDING));
  EXPECT_FALSE(view->settings.GetBool(DESCRIPTION_SHOWTITLE, true));
  EXPECT_TRUE(view->settings.GetBool(DESCRIPTION_ONEELEMENT));
  auto* description = static_cast<DescriptionCustomGui*>(gadget.FindCustomGui(SHADERLINK_DESCRIPTION, CUSTOMGUI_DESCRIPTION));
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->GetObjects(), std::vector<C4DAtom*>{material});

  // A texture is shown there too, in place of the thumbnail row.
  hosttest::ScriptFileSelection(std::string("/tex/wood.png"));
  hosttest::PickValue(gadget, SHADERLINK_MODE_POPUP, GeData(Int32(SHADERLINK_MODE_TEXTURE)));
  ASSERT_NE(gadget.GetOwnShader(), nullptr);
  EXPECT_FALSE(hosttest::DialogGadget(gadget, SHADERLINK_PREVIEW_ROW));
  // Looked up again instead of reusing the earlier pointer, since the change of mode may have
  // rebuilt the layout and its gadgets.
  description = static_cast<DescriptionCustomGui*>(gadget.FindCustomGui(SHADERLINK_DESCRIPTION, CUSTOMGUI_DESCRIPTION));
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->GetObjects(), std::vector<C4DAtom*>{gadget.GetOwnShader()});

  // The compact layout has the thumbnail row and no view.
  gadget.SetLayoutMode(LAYOUTMODE_MINIMIZED);
  EXPECT_FALSE(hosttest::DialogGadget(gadget, SHADERLINK_DESCRIPTION));
  EXPECT_TRUE(hosttest::DialogGadget(gadget, SHADERLINK_PREVIEW_ROW));
  // Switching the layout rebuilds rows but is not an edit, so the element must still have exactly
  // the shader it had.
  EXPECT_EQ(Shaders(first).size(), 1u);
}

TEST_F(ShaderLinkTest, TheLinkParameterBesideTheGadgetShowsOnlyWhatTheExpandedLayoutLinks) {
  const DescID link{DescLevel(kGlowLink)};
  // Asks the fixture's view for its shown parameters at the time of the call. The view is still
  // null where this is defined, so it must not be called before Show.
  const auto linkShown = [&] {
    const std::vector<DescID> shown = hosttest::ShownDescriptionParameters(*view);
    return std::find(shown.begin(), shown.end(), link) != shown.end();
  };
  iOstrelShaderLinkCustomGui& gadget = Show({first}, kGlow, DTYPE_COLOR);
  EXPECT_EQ(first->GetDescIDState(link), DESCIDSTATE_HIDDEN) << "a constant links nothing";
  EXPECT_FALSE(linkShown());
  EXPECT_TRUE(hosttest::DialogGadget(gadget, SHADERLINK_CONSTANT)) << "the gadget itself stays";

  gadget.SetLayoutMode(LAYOUTMODE_MAXIMIZED);
  hosttest::ScriptFileSelection(std::string("/tex/glow.png"));
  hosttest::PickValue(gadget, SHADERLINK_MODE_POPUP, GeData(Int32(SHADERLINK_MODE_TEXTURE)));
  ASSERT_NE(first->GetFirstShader(), nullptr);
  EXPECT_EQ(first->GetDataInstance()->GetLink(kGlowLink, doc), first->GetFirstShader());
  // The link parameter's visibility is kept on the element itself as a state per description id.
  // The view follows it, which is why the tests check both the stored state and what the view
  // shows.
  EXPECT_EQ(first->GetDescIDState(link), DESCIDSTATE_NONE);
  EXPECT_TRUE(linkShown());
  EXPECT_FALSE(hosttest::DialogGadget(gadget, SHADERLINK_DESCRIPTION)) << "the parameter shows the texture instead";
  // Cleared, the texture leaves the element and the parameter with it.
  hosttest::PickValue(gadget, SHADERLINK_CLEAR_POPUP, GeData(Int32(1)));
  EXPECT_EQ(first->GetFirstShader(), nullptr);
  EXPECT_EQ(first->GetDataInstance()->GetLink(kGlowLink, doc), nullptr);
  EXPECT_FALSE(linkShown());

  BaseMaterial* material = BaseMaterial::Alloc(kTestMaterial);
  doc->InsertMaterial(material);
  // Texture and material share the one link parameter, so after the clear above the same id must
  // now lead to the material.
  hosttest::PickValue(gadget, SHADERLINK_MODE_POPUP, GeData(Int32(SHADERLINK_MODE_MATERIAL)));
  hosttest::PickValue(gadget, SHADERLINK_MATERIAL_LINK, GeData(static_cast<BaseList2D*>(material)));
  EXPECT_EQ(first->GetDataInstance()->GetLink(kGlowLink, doc), material);
  EXPECT_TRUE(linkShown());

  // The compact layout links nothing there, whatever the mode.
  gadget.SetLayoutMode(LAYOUTMODE_MINIMIZED);
  EXPECT_EQ(first->GetDataInstance()->GetLink(kGlowLink, doc), nullptr);
  EXPECT_EQ(first->GetDescIDState(link), DESCIDSTATE_HIDDEN);
  EXPECT_FALSE(linkShown());
  // A copy of the element keeps the state.
  auto* copy = static_cast<BaseObject*>(first->GetClone(COPYFLAGS_NONE, nullptr));
  EXPECT_EQ(copy->GetDescIDState(link), DESCIDSTATE_HIDDEN);
  // The clone was never put into a document, so nothing else owns it and it has to be freed here.
  BaseObject::Free(copy);
}

TEST_F(ShaderLinkTest, AnotherShownElementBringsItsOwnStateAndOnlyItsValueIsWritten) {
  // Gives the second element a texture link but no constant in its state, while its parameter
  // holds 0.75. The difference matters further down, where the state is expected to have taken
  // over the parameter's value.
  BaseContainer* secondState = GetObjectSubContainer(second->GetDataInstance(), kAmount, true);
  secondState->SetInt32(SHADERLINK_MODE, SHADERLINK_MODE_TEXTURE);
  BaseShader* shader = AddBitmapShader(second, "/tex/mask.png");
  secondState->SetLink(SHADERLINK_SHADER, shader);
  second->GetDataInstance()->SetFloat(kAmount, 0.75);
  iOstrelShaderLinkCustomGui& gadget = Show({first}, kAmount, DTYPE_REAL);
  EXPECT_EQ(gadget.GetValueKind(), SHADERLINK_VALUE_FLOAT);  // asked from the view
  EXPECT_EQ(gadget.GetMode(), SHADERLINK_MODE_CONSTANT);
  const size_t steps = UndoSteps();

  AtomArray shown;
  shown.Append(second);
  view->SetObjects(&shown);
  // The view already shows `second` by now. The gadget is given the core message by hand, and
  // after it must have taken over the mode, value and texture of the new element.
  gadget.CoreMessage(604, BaseContainer());
  EXPECT_EQ(gadget.GetMode(), SHADERLINK_MODE_TEXTURE);
  EXPECT_EQ(gadget.GetData().GetFloat(), 0.75);
  ASSERT_NE(gadget.GetOwnShader(), nullptr);
  EXPECT_NE(gadget.GetOwnShader(), shader);
  EXPECT_EQ(hosttest::DialogGadget(gadget, SHADERLINK_TEXTURE_NAME)->value.GetString(), String("/tex/mask.png"));
  // The one thing that showing an element writes: the state had no constant, and now it holds the
  // parameter's 0.75. The checks below make sure that no shader was added and no undo step
  // recorded.
  EXPECT_EQ(secondState->GetFloat(SHADERLINK_VALUE), 0.75);
  EXPECT_EQ(Shaders(second).size(), 1u);
  EXPECT_EQ(UndoSteps(), steps);
}

}  // namespace

TEST_F(ShaderLinkTest, AnElementWhoseLinkLeadsNowhereIsPassedOver) {
  ElementsDialog dialog;
  ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, 1));
  ASSERT_NE(dialog.gadget, nullptr);
  // Filled after opening, so the gadget has to ask for its elements when it needs them. The empty
  // place is in the middle to prove that the elements on both sides of it are found.
  dialog.shown = {first, nullptr, second};
  Int32 paramId = 0;
  EXPECT_EQ(dialog.gadget->GetEditedElements(&paramId, nullptr), (std::vector<BaseList2D*>{first, second}));
  // The parameter id comes back from the same query, out of the description id that the dialog put
  // into the record.
  EXPECT_EQ(paramId, kColor);
  hosttest::PickValue(*dialog.gadget, SHADERLINK_CONSTANT, GeData(Vector(0.1, 0.2, 0.3)));
  for (BaseObject* element : {first, second})
    EXPECT_EQ(element->GetDataInstance()->GetVector(kColor), Vector(0.1, 0.2, 0.3));
  dialog.Close();
}

}  // namespace shader_link_test
