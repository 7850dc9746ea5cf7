/*
 * Runs the dialog that collects the file, format, depth and size of a texture to be written.
 * CreateLayout makes the gadgets, InitValues fills them from the stored options, and Command
 * copies changes back as the user makes them. The format decides which depths are offered, and
 * UpdateDepthChoices keeps the stored depth among them. AskClose reads all the gadgets once more,
 * while the confirmed flag tells the caller whether OK ended the dialog. One shared instance is
 * made on demand and destroyed by FreeWriteTextureDialog.
 */
#include "plugin/networkeditor/OstrelWriteTextureDialog.h"

#include <memory>

#include "c4d_bitmap.h"
#include "c4d_customgui_filename.h"

namespace {

constexpr Int32 kMainGroup = 100, kButtonGroup = 111;
constexpr Int32 kFileLabel = 102, kFormatLabel = 104, kDepthLabel = 106, kWidthLabel = 108, kHeightLabel = 110;
constexpr Int32 kLeftSpacer = 114, kRightSpacer = 115;
constexpr Int32 kLabelWidth = 100, kComboWidth = 250, kNumberWidth = 70, kButtonWidth = 120;

// Which depths a format can write.
enum class Depths { Only8, Upto16, Only32, All };

struct FormatRow {
  Int32 saverId;
  const char* label;
  Depths depths;
};

// The saver id doubles as the combo box entry's id, so the value read from the format gadget can
// be stored and looked up here without translation.
const FormatRow kFormats[] = {
    {FILTER_BMP, "BMP", Depths::Only8},
    {FILTER_B3D, "BodyPaint 3D (B3D)", Depths::All},
    {FILTER_DPX, "DPX", Depths::All},
    {FILTER_IFF, "IFF", Depths::Only8},
    {FILTER_JPG, "JPEG", Depths::Only8},
    {FILTER_EXR, "OpenEXR", Depths::Only32},
    {FILTER_PSD, "Photoshop (PSD)", Depths::All},
    {FILTER_PSB, "Photoshop Large Document (PSB)", Depths::All},
    {FILTER_PCT, "PICT", Depths::Only8},
    {FILTER_PNG, "PNG", Depths::Upto16},
    {FILTER_HDR, "Radiance (HDR)", Depths::Only32},
    {FILTER_RLA, "RLA", Depths::Upto16},
    {FILTER_RPF, "RPF", Depths::Upto16},
    {FILTER_TGA, "TARGA", Depths::Only8},
    {FILTER_TIF_B3D, "TIFF (B3D Layers)", Depths::All},
    {FILTER_TIF, "TIFF (PSD Layers)", Depths::All},
};

// Indexed by the WRITE_TEXTURE_DEPTH_ values 0 to 2, so the order here must follow that enum.
const char* const kDepthLabels[] = {"8 Bit/Channel", "16 Bit/Channel", "32 Bit/Channel"};

Depths DepthsOf(Int32 format) {
  for (const FormatRow& row : kFormats)
    if (row.saverId == format) return row.depths;
  // A format without a row is not restricted: all three depths are offered for it.
  return Depths::All;
}

// Freed at plug-in end rather than at process exit: a dialog destroyed after the host has shut
// its windows down would call into a host that is gone (a crash on quitting).
std::unique_ptr<OstrelWriteTextureDialog>& DialogSlot() {
  static std::unique_ptr<OstrelWriteTextureDialog> dialog;
  return dialog;
}

}  // namespace

Bool OstrelWriteTextureDialog::CreateLayout() {
  if (!GeDialog::CreateLayout()) return false;
  // Two columns: each label is followed by its gadget, so the order of the calls below decides
  // which label stands beside which field.
  GroupBegin(kMainGroup, BFH_SCALEFIT | BFV_SCALEFIT, 2, 1, String(), 0);
  GroupBorderSpace(4, 4, 4, 4);
  AddStaticText(kFileLabel, 0, kLabelWidth, 0, String("File"), 0);
  BaseContainer fileSettings;
  fileSettings.SetBool(FILENAME_SAVE, true);
  AddCustomGui(WRITE_TEXTURE_FILE, CUSTOMGUI_FILENAME, String("File"), BFH_SCALEFIT, 100, 10, fileSettings);
  AddStaticText(kFormatLabel, 0, kLabelWidth, 0, String("Format"), 0);
  AddComboBox(WRITE_TEXTURE_FORMAT, BFH_LEFT, kComboWidth, 10);
  for (const FormatRow& row : kFormats) AddChild(WRITE_TEXTURE_FORMAT, row.saverId, String(row.label));
  AddStaticText(kDepthLabel, 0, kLabelWidth, 0, String("Depth"), 0);
  AddComboBox(WRITE_TEXTURE_DEPTH, BFH_LEFT, kComboWidth, 10);
  // Needs the depth combo box made just above. It also corrects a stored depth that the stored
  // format cannot write, before InitValues shows it.
  UpdateDepthChoices();
  AddStaticText(kWidthLabel, 0, kLabelWidth, 0, String("Width"), 0);
  AddEditNumberArrows(WRITE_TEXTURE_WIDTH, BFH_LEFT, kNumberWidth, 0);
  AddStaticText(kHeightLabel, 0, kLabelWidth, 0, String("Height"), 0);
  AddEditNumberArrows(WRITE_TEXTURE_HEIGHT, BFH_LEFT, kNumberWidth, 0);
  GroupEnd();
  GroupBegin(kButtonGroup, BFH_SCALEFIT | BFV_SCALEFIT, 4, 1, String(), 0);
  // The stretching empty texts on both sides share the spare width and so keep the two buttons in
  // the middle.
  AddStaticText(kLeftSpacer, BFH_SCALEFIT, 0, 0, String(), 0);
  AddButton(WRITE_TEXTURE_OK, 0, kButtonWidth, 10, String("OK"));
  AddButton(WRITE_TEXTURE_CANCEL, 0, kButtonWidth, 10, String("Cancel"));
  AddStaticText(kRightSpacer, BFH_SCALEFIT, 0, 0, String(), 0);
  GroupEnd();
  return true;
}

Bool OstrelWriteTextureDialog::InitValues() {
  if (!GeDialog::InitValues()) return false;
  SetTitle(String("Write Texture"));
  // The instance is reused, so an OK from an earlier use must not count for this one; closing
  // without OK then leaves the flag false.
  _confirmed = false;
  if (C4DGadget* gadget = FindCustomGui(WRITE_TEXTURE_FILE, CUSTOMGUI_FILENAME))
    static_cast<FilenameCustomGui*>(gadget)->SetData(GeData(_options.file));
  SetInt32(WRITE_TEXTURE_FORMAT, _options.format);
  SetInt32(WRITE_TEXTURE_DEPTH, _options.depth);
  SetInt32(WRITE_TEXTURE_WIDTH, _options.width, 0);
  SetInt32(WRITE_TEXTURE_HEIGHT, _options.height, 0);
  return true;
}

// Rebuilds the depth list as one run from first to last. With OpenEXR both ends are 2, which
// leaves only "32 Bit/Channel"; with PNG the run is 0 to 1, and a stored depth of 2 drops to 0 (8
// bit), not to 1.
void OstrelWriteTextureDialog::UpdateDepthChoices() {
  FreeChildren(WRITE_TEXTURE_DEPTH);
  Int32 first = WRITE_TEXTURE_DEPTH_8, last = WRITE_TEXTURE_DEPTH_32;
  switch (DepthsOf(_options.format)) {
    case Depths::Only8:
      last = WRITE_TEXTURE_DEPTH_8;
      _options.depth = WRITE_TEXTURE_DEPTH_8;
      break;
    case Depths::Upto16:
      last = WRITE_TEXTURE_DEPTH_16;
      if (_options.depth == WRITE_TEXTURE_DEPTH_32) _options.depth = WRITE_TEXTURE_DEPTH_8;
      break;
    case Depths::Only32:
      first = WRITE_TEXTURE_DEPTH_32;
      _options.depth = WRITE_TEXTURE_DEPTH_32;
      break;
    case Depths::All: break;
  }
  for (Int32 depth = first; depth <= last; ++depth) AddChild(WRITE_TEXTURE_DEPTH, depth, String(kDepthLabels[depth]));
  // The entries were replaced, so the gadget is set again to show the depth that was kept or
  // corrected.
  SetInt32(WRITE_TEXTURE_DEPTH, _options.depth);
}

void OstrelWriteTextureDialog::ReadFileGadget() {
  if (C4DGadget* gadget = FindCustomGui(WRITE_TEXTURE_FILE, CUSTOMGUI_FILENAME)) {
    const GeData value = static_cast<FilenameCustomGui*>(gadget)->GetData();
    _options.file = value.GetFilename();
  }
}

void OstrelWriteTextureDialog::ReadGadgets() {
  ReadFileGadget();
  GetInt32(WRITE_TEXTURE_FORMAT, _options.format);
  GetInt32(WRITE_TEXTURE_DEPTH, _options.depth);
  GetInt32(WRITE_TEXTURE_WIDTH, _options.width);
  GetInt32(WRITE_TEXTURE_HEIGHT, _options.height);
}

Bool OstrelWriteTextureDialog::Command(Int32 id, const BaseContainer&) {
  switch (id) {
    case WRITE_TEXTURE_FILE: ReadFileGadget(); break;
    case WRITE_TEXTURE_FORMAT:
      GetInt32(WRITE_TEXTURE_FORMAT, _options.format);
      // The new format must be stored first, because the depth choices are worked out from the
      // stored options and not from the gadget.
      UpdateDepthChoices();
      break;
    case WRITE_TEXTURE_DEPTH: GetInt32(WRITE_TEXTURE_DEPTH, _options.depth); break;
    case WRITE_TEXTURE_WIDTH: GetInt32(WRITE_TEXTURE_WIDTH, _options.width); break;
    case WRITE_TEXTURE_HEIGHT: GetInt32(WRITE_TEXTURE_HEIGHT, _options.height); break;
    case WRITE_TEXTURE_OK:
      _confirmed = true;
      Close();
      break;
    case WRITE_TEXTURE_CANCEL:
      _confirmed = false;
      Close();
      break;
    default: break;
  }
  return true;
}

Bool OstrelWriteTextureDialog::AskClose() {
  // Takes over what the gadgets hold at closing, even where no Command came for the last edit.
  // Returning false lets the dialog close.
  ReadGadgets();
  return false;
}

// The reference stays valid until FreeWriteTextureDialog runs; a call after that makes a new
// dialog with default options.
OstrelWriteTextureDialog& GetWriteTextureDialog() {
  auto& dialog = DialogSlot();
  if (!dialog) dialog = std::make_unique<OstrelWriteTextureDialog>();
  return *dialog;
}

void FreeWriteTextureDialog() {
  auto& dialog = DialogSlot();
  // An open window is closed while its object still exists; the reset then destroys it and leaves
  // the slot empty, so a second call does nothing.
  if (dialog && dialog->IsOpen()) dialog->Close();
  dialog.reset();
}
