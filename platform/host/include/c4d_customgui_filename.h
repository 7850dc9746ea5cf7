// The host's file-name gadget (custom GUI 1000478): a path field with a button that opens
// the file selector. Its value is a Filename; a path the user types or picks is reported to
// the dialog as the gadget's action with the Filename under BFM_ACTION_VALUE. Reach the
// gadget with GeDialog::FindCustomGui (id, CUSTOMGUI_FILENAME) and set or read its value with
// SetData / GetData. Main thread only.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_gedialog.h"
#include "c4d_string.h"

constexpr Int32 CUSTOMGUI_FILENAME = 1000478;
// Bool settings of the gadget: choose a folder instead of a file, or a file to save (the
// selector may then name a file that does not exist yet). Without either it loads a file;
// FILENAME_TEXTURE marks the file as a texture.
constexpr Int32 FILENAME_DIRECTORY = 10000;
constexpr Int32 FILENAME_TEXTURE = 10001;
constexpr Int32 FILENAME_SAVE = 10002;

class FilenameCustomGui : public BaseCustomGui {
 public:
  using BaseCustomGui::BaseCustomGui;
  // A Filename or a String sets the path; anything else empties it. True.
  Bool SetData(const GeData& data) override;
  // The path as a Filename.
  GeData GetData() override;
  // A click (BFM_INTERACTSTART) opens the host's file selector in the gadget's mode; a
  // confirmed choice becomes the path and is reported. Answers 1 for the click.
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;
  // The file-selector mode of the settings: FILESELECT_DIRECTORY, _SAVE or _LOAD.
  Int32 GetSelectMode() const;
  const Filename& GetFilename() const { return file_; }

 private:
  Filename file_;
};
#pragma GCC visibility pop
