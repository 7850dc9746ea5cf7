// The dialog that asks where and how a shader is written as an image: output file, image
// format, bit depth per channel and resolution. One instance per process keeps what the
// user entered from one use to the next ("Cancel" and the close box keep it too; only "OK"
// confirms). Plug-in end frees it. Main thread only.
#pragma once
#include "plugin/dialog/AbstractDialog.h"

enum : Int32 {
  WRITE_TEXTURE_DIALOG_ID = 1037830,
  WRITE_TEXTURE_FILE = 101,
  WRITE_TEXTURE_FORMAT = 103,
  WRITE_TEXTURE_DEPTH = 105,
  WRITE_TEXTURE_WIDTH = 107,
  WRITE_TEXTURE_HEIGHT = 109,
  WRITE_TEXTURE_OK = 112,
  WRITE_TEXTURE_CANCEL = 113,
};

// Bit depths per channel.
enum : Int32 { WRITE_TEXTURE_DEPTH_8 = 0, WRITE_TEXTURE_DEPTH_16 = 1, WRITE_TEXTURE_DEPTH_32 = 2 };

struct WriteTextureOptions {
  Filename file;
  Int32 format = FILTER_TIF;
  Int32 depth = WRITE_TEXTURE_DEPTH_8;
  Int32 width = 1024;
  Int32 height = 1024;
};

class OstrelWriteTextureDialog : public AbstractDialog {
public:
  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Bool AskClose() override;

  Bool IsConfirmed() const { return _confirmed; }
  const WriteTextureOptions& GetOptions() const { return _options; }
  void SetOptions(const WriteTextureOptions& options) { _options = options; }
  // Offers the depths the stored format can write and moves the depth into them.
  void UpdateDepthChoices();

private:
  void ReadFileGadget();
  void ReadGadgets();

  Bool _confirmed = false;
  WriteTextureOptions _options;
};

// The process-wide dialog, made on first use.
OstrelWriteTextureDialog& GetWriteTextureDialog();
// At plug-in end: closes and destroys the dialog, if one was made.
void FreeWriteTextureDialog();
