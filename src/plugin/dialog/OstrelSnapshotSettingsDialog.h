// The IPR window's snapshot settings: the name template (with a popup of the tokens it may
// hold) and whether a snapshot takes only the render region. Opened modally; the opener reads
// GetResult and the values after the modal call returns.
#pragma once

#include "plugin/dialog/AbstractDialog.h"

class OstrelSnapshotSettingsDialog : public AbstractDialog {
 public:
  OstrelSnapshotSettingsDialog(const String& nameTemplate, bool fromRegion);

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;

  const String& GetNameTemplate() const { return nameTemplate; }
  bool IsFromRegion() const { return fromRegion; }
  // True after OK.
  bool GetResult() const { return result; }

  // The tokens the popup offers, in the order of its entries.
  static constexpr const char* kTokens[] = {
      "<aov>",   "<author>", "<camera>",     "<date>",       "<device>",  "<focal_length>", "<fov>",
      "<fps>",   "<frame>",  "<index>",      "<memory>",     "<render_time>", "<resolution>", "<samples>",
      "<scene>", "<take>",   "<time>",       "<timecode>",   "<version>"};

 private:
  void ReadValues();

  String nameTemplate;
  bool fromRegion = false;
  bool result = false;
};
