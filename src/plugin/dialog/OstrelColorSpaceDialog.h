// Lets the texture manager choose colour spaces for textures: any combination of the
// renderer's colour space, the host bitmap profile and the host colour space, with OK and
// Cancel. Set up the choosers before a modal open; read the results after it returns.
#pragma once

#include "plugin/dialog/AbstractDialog.h"

class iOstrelColorSpaceCustomGui;

class OstrelColorSpaceDialog : public AbstractDialog {
 public:
  explicit OstrelColorSpaceDialog(const String& title);

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;

  void EnableColorSpace(const String& label, Int32 value);
  void EnableProfile(const String& label, Int32 value);  // 0 embedded, 1 linear, 2 sRGB
  void EnableHostColorSpace(const String& label, Int32 value);  // 10000 automatic
  void DisableColorSpace() { colorSpaceShown = false; }
  void DisableProfile() { profileShown = false; }
  void DisableHostColorSpace() { hostColorSpaceShown = false; }

  Int32 GetColorSpace() const { return colorSpaceId; }
  Int32 GetProfile() const { return profileValue; }
  Int32 GetHostColorSpace() const { return hostColorSpaceValue; }
  bool GetResult() const { return result; }

 private:
  String title;
  bool colorSpaceShown = true;
  String colorSpaceLabel{"Color Space"};
  Int32 colorSpaceId;
  bool profileShown = false;
  String profileLabel;
  Int32 profileValue = 0;
  bool hostColorSpaceShown = false;
  String hostColorSpaceLabel;
  Int32 hostColorSpaceValue;
  bool result = false;
  iOstrelColorSpaceCustomGui* chooser = nullptr;  // owned by the host dialog
};
