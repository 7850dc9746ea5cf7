// The material export window (command kMaterialExportDialogCommandId): exports the selected
// materials to an OSC file, or to a MaterialX file as materials or as a look of the selected
// objects. The export runs on the main thread through the material export command: the
// window stores the command's options container in the document's settings
// (DOCUMENTSETTINGS_DOCUMENT) under kMaterialExportCommandId, runs the command with
// kMaterialExportRunSubId and reads the result code back; the container is removed again
// after every run. The window's own values live in the document's settings under
// kMaterialExportDialogCommandId.
#pragma once
#include "c4d.h"
#include "plugin/dialog/AbstractDialog.h"
#include "plugin/util/ids/MaterialExportIds.h"

// Gadgets; the settings entries share their ids.
enum : Int32 {
  kMedMainGroup = 100,
  kMedStatusGroup = 101,
  kMedButtonGroup = 102,
  kMedFieldsGroup = 103,
  kMedPathLabel = 200,
  kMedPath = 201,
  kMedLookLabel = 202,
  kMedLook = 203,
  kMedRelativeLabel = 204,
  kMedRelative = 205,
  kMedPropertiesLabel = 206,
  kMedProperties = 207,
  kMedStatus = 208,
  kMedFormatLabel = 209,
  kMedFormat = 210,
  kMedModeLabel = 211,
  kMedMode = 212,
  kMedExport = 1000,
};

class OstrelMaterialExportDialog : public AbstractDialog {
public:
  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  void SetStatusText(const String& text, const Vector& color);
  void SetStatusText(const String& text);
  // One export of what the window shows; the outcome goes to the status line.
  void RunExport();

private:
  void LoadSettings();
  void SaveSettings();
  void UpdateVisibility();
  Filename GetPath();
  Int32 GetInt(Int32 id);

  Vector _plainColor;
};

class OstrelMaterialExportDialogCommand : public CommandData {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
  Bool RestoreLayout(void* secret) override;
  OstrelMaterialExportDialog& GetDialog() { return _dialog; }

private:
  OstrelMaterialExportDialog _dialog;
};

bool RegisterMaterialExportDialogCommand();
