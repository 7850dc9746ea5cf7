// The colour-manager translator: which node the render settings ask for and what it holds.
#include <memory>
#include <string>

#include "support/TranslatorFixture.h"
#include "c4d_basedocument.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/translators/scene/ColorManagerTranslator.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/RendererFolders.h"

namespace color_manager_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Descriptors of the OCIO entry made by hand, as the renderer's metadata would give them.
class OcioUtil : public TranslatorUtil {
public:
  // All three parameters are strings, so a settings value passes through without conversion.
  // SetFullName joins entry and parameter into the dotted form that the settings are keyed by, as
  // in the hash of "color_manager_ocio.config" further down. The set takes ownership of each
  // parameter through the move.
  OcioUtil() : set("color_manager_ocio") {
    for (const char* name : {"config", "color_space_narrow", "color_space_linear"}) {
      auto param = std::make_unique<C4DOxParam>();
      param->SetFullName("color_manager_ocio", name);
      param->name = OtString(name);
      param->type = OX_TYPE_STRING;
      param->hostDataType = DTYPE_STRING;
      set.AddParam(std::move(param));
    }
  }
  // Any other entry name gets null. The pointer leads into this object, so the util has to outlive
  // whoever holds the set.
  C4DOxParamSet* GetEntryParameters(const char* name) override {
    return std::string(name) == "color_manager_ocio" ? &set : nullptr;
  }
  bool IsParameterShown(const C4DOxParam* param) const override { return param->exportable && param->visible; }
  C4DOxParamSet set;
};

// Swaps in the hand-made descriptors, so that the kind taken from registered entries can be
// translated without loading the renderer's metadata. The util is a member and therefore lives as
// long as the translator that hands out its address.
class WithOcioUtil : public ColorManagerTranslator {
public:
  using ColorManagerTranslator::ColorManagerTranslator;
  TranslatorUtil* GetTranslatorUtil() override { return &util; }
  OcioUtil util;
};

class ColorManagerTranslatorTest : public TranslatorTest {
protected:
  // The order matters: the renderer plug-in has to be registered before a video post of its type
  // can be allocated, and the video post has to exist before its container can be taken.
  void SetUp() override {
    TranslatorTest::SetUp();
    // Other tests of this program may have registered the renderer already.
    if (!FindPlugin(kRendererVideoPostId)) {
      ASSERT_TRUE(HostTestRegisterForProcess([] { return OstrelRenderer::Register(); }));
    }
    videoPost = BaseVideoPost::Alloc(kRendererVideoPostId);
    doc->GetActiveRenderData()->InsertVideoPostLast(videoPost);
    // This is the video post's own container and not a copy, so what a test writes here is what
    // the translators built on the video post read.
    settings = videoPost->GetDataInstance();
  }

  // The node a fresh translator makes and exports at step 0; null for none.
  OtNode* Translate(ColorManagerTranslator& translator) {
    // CreateNode may leave the translator without a node, so GetNode is checked before anything is
    // exported. PrepareMotionKeys(1) comes before Export(0) because step 0 is the one step that a
    // single key allows.
    translator.CreateNode();
    OtNode* node = translator.GetNode();
    if (node) {
      translator.PrepareMotionKeys(1);
      translator.Export(0);
    }
    return node;
  }
  std::string Str(OtNode* node, const char* param) { return OxNodeGetStr(node, param).str(); }
  // Gives the document's live colour sub-container and puts an empty one in place first if there
  // is none. Without that step GetContainerInstance would return null and the dereference at the
  // end would fail.
  BaseContainer& DocumentColorSettings() {
    BaseContainer* documentSettings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
    if (!documentSettings->GetContainerInstance(DOCUMENT_COLORMANAGEMENT))
      documentSettings->SetContainer(DOCUMENT_COLORMANAGEMENT, BaseContainer());
    return *documentSettings->GetContainerInstance(DOCUMENT_COLORMANAGEMENT);
  }

  BaseVideoPost* videoPost = nullptr;
  BaseContainer* settings = nullptr;
};

// Covers four ways to end up without a node: the default kind, a kind missing from the settings, a
// number that matches no entry, and a null video post. The missing kind is checked through the
// entry name, which has to be an empty string.
TEST_F(ColorManagerTranslatorTest, DefaultKindAndUnknownKindsMakeNoNode) {
  ColorManagerTranslator fresh(videoPost, &context);
  EXPECT_EQ(Translate(fresh), nullptr);  // the new video post's default kind
  settings->RemoveData(kColorManagerKindId);
  ColorManagerTranslator missing(videoPost, &context);
  EXPECT_EQ(std::string(missing.GetNodeEntryName()), "");
  settings->SetInt32(kColorManagerKindId, 12345);
  ColorManagerTranslator unknown(videoPost, &context);
  EXPECT_EQ(Translate(unknown), nullptr);
  ColorManagerTranslator noElement(nullptr, &context);
  EXPECT_EQ(Translate(noElement), nullptr);
}

TEST_F(ColorManagerTranslatorTest, BuiltinKindWritesTheShippedConfiguration) {
  settings->SetInt32(kColorManagerKindId, EntryIds::kColorManagerBuiltin);
  // Switches the document to OCIO, which would change the result for the host kind. The builtin
  // kind still has to give the shipped file and its fixed colour spaces.
  DocumentColorSettings().SetInt32(DOCUMENT_COLOR_MANAGEMENT, 1);  // not consulted
  ColorManagerTranslator translator(videoPost, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, "color_manager_ocio"));
  EXPECT_EQ(Str(node, "config"), StringToStdString(GetBuiltinOcioConfigFile().GetString()));
  EXPECT_EQ(Str(node, "color_space_narrow"), "sRGB");
  EXPECT_EQ(Str(node, "color_space_linear"), kSceneLinearRec709);
  EXPECT_TRUE(OxNodeGetBool(node, "ignore_environment_variable"));
}

// Runs the same kind twice with a fresh translator each time. Mode 0 falls back to the shipped
// configuration, while mode 1 takes the file and colour spaces from the document.
TEST_F(ColorManagerTranslatorTest, HostKindFollowsTheDocumentsColourManagement) {
  settings->SetInt32(kColorManagerKindId, EntryIds::kColorManagerC4d);
  DocumentColorSettings().SetInt32(DOCUMENT_COLOR_MANAGEMENT, 0);
  ColorManagerTranslator basic(videoPost, &context);
  OtNode* shipped = Translate(basic);
  ASSERT_NE(shipped, nullptr);
  EXPECT_EQ(Str(shipped, "config"), StringToStdString(GetBuiltinOcioConfigFile().GetString()));

  BaseContainer& colour = DocumentColorSettings();
  colour.SetInt32(DOCUMENT_COLOR_MANAGEMENT, 1);
  colour.SetFilename(DOCUMENT_OCIO_CONFIG, Filename("/studio/config.ocio"));
  colour.SetString(DOCUMENT_OCIO_DISPLAY_COLORSPACE, String("sRGB"));
  colour.SetString(DOCUMENT_OCIO_RENDER_COLORSPACE, String());
  ColorManagerTranslator ocio(videoPost, &context);
  OtNode* node = Translate(ocio);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Str(node, "config"), "/studio/config.ocio");
  EXPECT_EQ(Str(node, "color_space_narrow"), "sRGB");
  EXPECT_TRUE(OxNodeGetStr(node, "color_space_linear").empty());  // empty names stay unset
  EXPECT_TRUE(OxNodeGetBool(node, "ignore_environment_variable"));
}

TEST_F(ColorManagerTranslatorTest, RegisteredEntriesTakeTheirParametersFromTheSettings) {
  settings->SetInt32(kColorManagerKindId, EntryIds::kColorManagerOcio);
  settings->SetString(ParamIdHash("color_manager_ocio.config"), String("/studio/config.ocio"));
  // The settings hold "auto" for the narrow space, yet the node's string has to stay empty,
  // whereas "ACEScg" is copied as it stands. The word is a choice in the settings and not a colour
  // space name to pass on.
  settings->SetString(ParamIdHash("color_manager_ocio.color_space_narrow"), String("auto"));
  settings->SetString(ParamIdHash("color_manager_ocio.color_space_linear"), String("ACEScg"));
  WithOcioUtil translator(videoPost, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Str(node, "config"), "/studio/config.ocio");
  EXPECT_TRUE(OxNodeGetStr(node, "color_space_narrow").empty());
  EXPECT_EQ(Str(node, "color_space_linear"), "ACEScg");
  EXPECT_TRUE(OxNodeGetBool(node, "ignore_environment_variable"));
}

TEST_F(ColorManagerTranslatorTest, OnlyTheKindMakesAPlainKindDirty) {
  settings->SetInt32(kColorManagerKindId, EntryIds::kColorManagerBuiltin);
  ColorManagerTranslator translator(videoPost, &context);
  Translate(translator);
  translator.StoreDirtySnapshot();
  // Changes a setting other than the kind and marks the video post dirty by hand. The false answer
  // below therefore cannot come from a missing dirty mark: the translator has to tell the kind
  // apart from the rest.
  settings->SetString(kDisplayViewId, String("another view"));
  videoPost->SetDirty(DIRTYFLAGS_DATA);
  EXPECT_FALSE(translator.IsDirty());
  translator.InvalidateDirtyState();
  // No new snapshot was stored, so the kind is still held against the builtin one from the export.
  settings->SetInt32(kColorManagerKindId, EntryIds::kColorManagerC4d);
  videoPost->SetDirty(DIRTYFLAGS_DATA);
  EXPECT_TRUE(translator.IsDirty());
}

}  // namespace

}  // namespace color_manager_translator_test
