// The overlay text's host-side tokens: which are expanded, their values, one pass over the
// text per token in key order (a value holding a later token is expanded too, one holding an
// earlier token is not), and the token menu.
#include <string>

#include "support/TranslatorFixture.h"
#include "c4d_basedraw.h"
#include "c4d_takes.h"
#include "plugin/translators/scene/OverlayTokens.h"
#include "plugin/util/host/HostConversions.h"

namespace overlay_tokens_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

class OverlayTokensTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    doc->SetDocumentName(Filename(String("a.c4d")));
  }
  std::string Expand(const char* text) { return StringToStdString(ExpandOverlayTokens(String(text), doc)); }
  BaseObject* UseCamera(const char* name, Float focus) {
    BaseObject* camera = Add(Ocamera, name);
    camera->GetDataInstance()->SetFloat(CAMERA_FOCUS, focus);
    doc->GetRenderBaseDraw()->SetSceneCamera(camera);
    return camera;
  }
};

TEST_F(OverlayTokensTest, ExpansionCases) {
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetString(DOCUMENT_INFO_AUTHOR, String("Ann"));
  UseCamera("<take>", 35.5);
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"", ""},
      {"Scene <scene> frame <frame>", "Scene a frame <frame>"},
      {"<Scene>", "<Scene>"},
      {"by <author> <x", "by Ann <x"},
      {"<a<scene>", "<a<scene>"},
      {"<scene> <a<scene>", "a <aa"},
      {"<plugin_version>", "Tamrik 4.7.7.1"},
      {"<focal_length> mm", "35.50 mm"},
      // The camera's name is a token that sorts after "<camera>": it is expanded in its pass.
      {"<camera>/<take>", "Main/Main"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expected) << c.text;
  EXPECT_EQ(Expand("<dcc_version>"), "Cinema 4D " + std::to_string(GetC4DVersion()));
}

TEST_F(OverlayTokensTest, AValueHoldingAnEarlierTokenStaysAndNoValueLoops) {
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetString(DOCUMENT_INFO_AUTHOR, String("<camera>"));
  UseCamera("<author>", 50);
  // "<author>" is replaced first by "<camera>", which its own pass then expands; the camera's
  // name "<author>" comes after that token's pass and stays.
  EXPECT_EQ(Expand("<author>|<camera>"), "<author>|<author>");
}

TEST_F(OverlayTokensTest, FocalLengthsPrintTwoDecimalsOnlyWithAFraction) {
  BaseObject* camera = UseCamera("cam", 50.0);
  EXPECT_EQ(EvaluateOverlayToken("<focal_length>", doc), "50");
  camera->GetDataInstance()->SetFloat(CAMERA_FOCUS, 35.5);
  EXPECT_EQ(EvaluateOverlayToken("<focal_length>", doc), "35.50");
  EXPECT_EQ(EvaluateOverlayToken("<camera>", doc), "cam");
  // A render view looking through a non-camera object has no focal length.
  doc->GetRenderBaseDraw()->SetSceneCamera(Add(Onull, "rig"));
  EXPECT_EQ(EvaluateOverlayToken("<focal_length>", doc), "");
}

TEST_F(OverlayTokensTest, WithoutADocumentDocumentTokensStay) {
  EXPECT_EQ(StringToStdString(ExpandOverlayTokens(String("<scene>|<take>|<author>"), nullptr)), "<scene>||");
}

TEST_F(OverlayTokensTest, TheMenuListsTwentyNineTokensAroundOneSeparator) {
  const BaseContainer menu = BuildOverlayTokenMenu();
  Int32 tokens = 0;
  Int32 separators = 0;
  for (Int i = 0; i < menu.GetCount(); ++i) {
    const Int32 id = menu.GetIndexId(i);
    if (id == 0) {
      ++separators;
      continue;
    }
    ++tokens;
    EXPECT_TRUE((id >= 100 && id <= 125) || (id >= 127 && id <= 129)) << id;
  }
  EXPECT_EQ(tokens, 29);
  EXPECT_EQ(separators, 1);
  EXPECT_EQ(StringToStdString(menu.GetString(100)), "<ostrel_version>");
  EXPECT_EQ(StringToStdString(menu.GetString(122)), "<scene>");
  EXPECT_EQ(StringToStdString(menu.GetString(129)), "<active_camera:attribute>");
}

}  // namespace

}  // namespace overlay_tokens_test
