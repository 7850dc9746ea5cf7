// The write-texture dialog: its first values, the depths each format offers, and what a
// confirmed or cancelled session leaves for the next one.
#include "ShaderEditorFixture.h"

#include "plugin/networkeditor/OstrelWriteTextureDialog.h"

namespace shader_editor_test {
namespace {

// Ids come back in the order the gadget lists them, so comparing them with a step's choices checks
// order as well as content. The depth gadget has to exist, because the optional is read without a
// test.
std::vector<Int32> DepthChoices(const GeDialog& dialog) {
  std::vector<Int32> ids;
  const std::optional<hosttest::GadgetRecord> depth = hosttest::DialogGadget(dialog, WRITE_TEXTURE_DEPTH);
  for (const auto& [id, label] : depth->entries) ids.push_back(id);
  return ids;
}

Int32 Shown(const GeDialog& dialog, Int32 id) { return hosttest::DialogGadget(dialog, id)->value.GetInt32(); }

void OpenModal(OstrelWriteTextureDialog& dialog) {
  dialog.Open(DLG_TYPE::MODAL_RESIZEABLE, WRITE_TEXTURE_DIALOG_ID, -1, -1, 400, 200);
}

TEST_F(ShaderEditorTest, WriteTextureFormatsOfferTheirDepths) {
  OstrelWriteTextureDialog& dialog = GetWriteTextureDialog();
  struct Step {
    Int32 format;
    Int32 depthBefore;
    std::vector<Int32> choices;
    Int32 depthAfter;
  };
  // Depth ids are 0 for 8 bit, 1 for 16 and 2 for 32. The order of the rows matters: one dialog
  // serves them all, and from the second row on depthBefore is a depth that the preceding row's
  // format offers.
  const Step steps[] = {
      {FILTER_EXR, 0, {2}, 2},        // 32 bit only
      {FILTER_TIF, 2, {0, 1, 2}, 2},  // keeps the depth
      {FILTER_PNG, 2, {0, 1}, 0},     // falls back to 8 bit from 32
      {FILTER_PNG, 1, {0, 1}, 1},     // ... but keeps 16
      {FILTER_JPG, 1, {0}, 0},        // 8 bit
      {FILTER_HDR, 0, {2}, 2},        // 32 bit
  };
  for (const Step& step : steps) {
    hosttest::ScriptModalSession([&step](GeDialog& shown) {
      // Depth goes in before the format, because picking the format is what narrows the list and
      // corrects the depth. With PNG and 2, the list becomes 0 and 1, 2 is gone, and the depth
      // drops to 0.
      hosttest::PickValue(shown, WRITE_TEXTURE_DEPTH, GeData(step.depthBefore));
      hosttest::PickValue(shown, WRITE_TEXTURE_FORMAT, GeData(step.format));
      EXPECT_EQ(DepthChoices(shown), step.choices) << step.format;
      EXPECT_EQ(Shown(shown, WRITE_TEXTURE_DEPTH), step.depthAfter) << step.format;
      hosttest::PressButton(shown, WRITE_TEXTURE_OK);
    });
    OpenModal(dialog);
    EXPECT_EQ(dialog.GetOptions().depth, step.depthAfter) << step.format;
  }
}

TEST_F(ShaderEditorTest, WriteTextureDialogRemembersWhatWasEnteredButOnlyOkConfirms) {
  // Starts from a new dialog, since the shared one keeps the values of earlier sessions and the
  // defaults below would not hold.
  FreeWriteTextureDialog();
  OstrelWriteTextureDialog& dialog = GetWriteTextureDialog();
  hosttest::ScriptModalSession([](GeDialog& shown) {
    EXPECT_EQ(hosttest::DialogTitle(shown), "Write Texture");
    EXPECT_EQ(Shown(shown, WRITE_TEXTURE_FORMAT), FILTER_TIF);
    EXPECT_EQ(Shown(shown, WRITE_TEXTURE_DEPTH), 0);
    EXPECT_EQ(Shown(shown, WRITE_TEXTURE_WIDTH), 1024);
    EXPECT_EQ(Shown(shown, WRITE_TEXTURE_HEIGHT), 1024);
    EXPECT_EQ(hosttest::DialogGadget(shown, WRITE_TEXTURE_WIDTH)->rangeMin, 0);
    hosttest::PickValue(shown, WRITE_TEXTURE_WIDTH, GeData(512));
    hosttest::PickValue(shown, WRITE_TEXTURE_FORMAT, GeData(FILTER_PNG));
    hosttest::PressButton(shown, WRITE_TEXTURE_CANCEL);
  });
  OpenModal(dialog);
  EXPECT_FALSE(dialog.IsConfirmed());
  // Cancelling still stores what was entered, so the options mean a go-ahead only together with
  // IsConfirmed.
  EXPECT_EQ(dialog.GetOptions().width, 512);

  hosttest::ScriptModalSession([](GeDialog& shown) {
    EXPECT_EQ(Shown(shown, WRITE_TEXTURE_WIDTH), 512);
    EXPECT_EQ(Shown(shown, WRITE_TEXTURE_FORMAT), FILTER_PNG);
    hosttest::PickValue(shown, WRITE_TEXTURE_HEIGHT, GeData(256));
    hosttest::PressButton(shown, WRITE_TEXTURE_OK);
  });
  OpenModal(dialog);
  EXPECT_TRUE(dialog.IsConfirmed());
  EXPECT_EQ(dialog.GetOptions().height, 256);
  // PNG was picked in the cancelled session and not touched in this one, yet it is part of what OK
  // confirms.
  EXPECT_EQ(dialog.GetOptions().format, FILTER_PNG);
}

}  // namespace
}  // namespace shader_editor_test
