// The bake geometry window (command 1051627): writes the selected objects, as the renderer
// sees their final geometry, to one OBJ file with the scale, unit, normals, texture
// coordinates and axis flips the user picks. The window owns its ObjExporter and runs it on
// the main thread; progress and outcome appear in a coloured status line. Its values live
// in the document's settings (kind 2) under 1051627: they are read when the window opens and
// written after every gadget action and command, never before they were read.
#pragma once

#include "c4d.h"
#include "plugin/bake/ObjExporter.h"
#include "plugin/dialog/AbstractDialog.h"
#include "plugin/util/ids/CommandIds.h"

// Gadgets; the settings entries share their ids.
enum : Int32 {
  kBgdMainGroup = 100,
  kBgdGeneralGroup = 101,
  kBgdGeneralBar = 102,
  kBgdOptionalGroup = 103,
  kBgdOptionalBar = 104,
  kBgdStatusGroup = 120,
  kBgdButtonGroup = 121,
  kBgdPath = 201,
  kBgdScale = 203,
  kBgdNormals = 205,
  kBgdUvs = 207,
  kBgdFlipX = 209,
  kBgdFlipY = 211,
  kBgdFlipZ = 213,
  kBgdStatus = 300,
  kBgdBake = 1000,
};

class OstrelBakeGeoDialog : public AbstractDialog {
public:
  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  void SetStatusText(const String& text, const Vector& color);
  void SetStatusText(const String& text);
  void GetScale(Float& scale, Int32& unit);
  void SetScale(Int32 unit, Float scale);
  // Writes the selected objects to the OBJ file of the window.
  void Bake();
  ObjExporter& GetExporter() { return _exporter; }

private:
  void LoadSettings();
  void SaveSettings();

  ObjExporter _exporter;
  bool _settingsLoaded = false;
  Vector _plainColor;
};

class OstrelBakeGeoDialogCommand : public CommandData {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
  Bool RestoreLayout(void* secret) override;
  OstrelBakeGeoDialog& GetDialog() { return _dialog; }

private:
  OstrelBakeGeoDialog _dialog;
};

bool RegisterBakeGeoDialogCommand();
