/*
 * Builds a small form from up to three choosers and hands back the chosen ids. The Enable calls
 * store a label and a start value, CreateLayout makes gadgets for the choosers switched on,
 * InitValues copies the stored values into them, and OK copies the gadgets back into the same
 * members before closing. The switches are read while the layout is made, so they have to be set
 * before the dialog is opened.
 */
#include "plugin/dialog/OstrelColorSpaceDialog.h"

#include "c4d_colorspace.h"
#include "plugin/colour/ColorSpaceKeywords.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/customgui/OstrelColorSpaceCustomGui.h"

namespace {

enum : Int32 {
  kGroup = 100,
  kChooserGroup = 101,
  kButtonGroup = 102,
  kColorSpaceLabel = 200,
  kColorSpace = 201,
  kProfileLabel = 202,
  kProfile = 203,
  kHostColorSpaceLabel = 204,
  kHostColorSpace = 205,
  kOk = 300,
  kCancel = 301,
};

// An empty detail leaves the name bare: "Linear" with "scene" gives "Linear (scene)", with no
// detail it stays "Linear".
String WithDetail(const char* name, const std::string& detail) {
  return detail.empty() ? String(name) : String(std::string(name) + " (" + detail + ")");
}

}  // namespace

// Without any further call the dialog shows the colour space chooser alone, since its switch
// starts as true, and begins on the automatic ids.
OstrelColorSpaceDialog::OstrelColorSpaceDialog(const String& title)
    : title(title), colorSpaceId(kColorSpaceAutoId), hostColorSpaceValue(OCIO_COLORSPACE_AUTOMATIC) {}

void OstrelColorSpaceDialog::EnableColorSpace(const String& label, Int32 value) {
  colorSpaceShown = true;
  colorSpaceLabel = label;
  colorSpaceId = value;
}

void OstrelColorSpaceDialog::EnableProfile(const String& label, Int32 value) {
  profileShown = true;
  profileLabel = label;
  profileValue = value;
}

void OstrelColorSpaceDialog::EnableHostColorSpace(const String& label, Int32 value) {
  hostColorSpaceShown = true;
  hostColorSpaceLabel = label;
  hostColorSpaceValue = value;
}

Bool OstrelColorSpaceDialog::CreateLayout() {
  if (!AbstractDialog::CreateLayout()) return false;
  GroupBegin(kGroup, BFH_SCALEFIT | BFV_SCALEFIT, 1, 1, String(), 0);
  GroupBorderSpace(4, 4, 4, 4);
  // Two columns: label left, chooser right, so each chooser switched on adds one row.
  GroupBegin(kChooserGroup, BFH_SCALEFIT | BFV_SCALEFIT, 2, 1, String(), 0);
  if (colorSpaceShown) {
    AddStaticText(kColorSpaceLabel, BFH_LEFT, 0, 10, colorSpaceLabel, BORDER_NONE);
    chooser = static_cast<iOstrelColorSpaceCustomGui*>(
        AddCustomGui(kColorSpace, kColorSpaceCustomGuiId, String(), BFH_SCALEFIT, 150, 16, BaseContainer()));
  }
  if (profileShown) {
    AddStaticText(kProfileLabel, BFH_LEFT, 0, 10, profileLabel, BORDER_NONE);
    AddComboBox(kProfile, BFH_SCALEFIT, 150, 10);
    OstrelColorManager* manager = GetDocumentColorManager(nullptr);
    AddChild(kProfile, 0, String("Embedded (Default)"));
    AddChild(kProfile, 1, WithDetail("Linear", manager->GetRenderingSpace()));
    AddChild(kProfile, 2, WithDetail("sRGB", manager->GetNarrowSpace()));
  }
  if (hostColorSpaceShown) {
    AddStaticText(kHostColorSpaceLabel, BFH_LEFT, 0, 10, hostColorSpaceLabel, BORDER_NONE);
    AddComboBox(kHostColorSpace, BFH_SCALEFIT, 150, 10);
    AddChild(kHostColorSpace, OCIO_COLORSPACE_AUTOMATIC, String("Automatic (default)"));
    // An empty name with id 0 makes a separator line between the automatic entry and the
    // document's colour spaces.
    AddChild(kHostColorSpace, 0, String());
    if (BaseDocument* doc = GetActiveDocument()) {
      // Entry ids are resolved from the names by the active document, so GetHostColorSpace returns
      // such an id and not a list position. With no document open, Automatic is the one real
      // choice.
      const maxon::BaseArray<String> names = doc->GetColorSpaceNames();
      for (Int i = 0; i < names.GetCount(); ++i)
        AddChild(kHostColorSpace, doc->GetColorSpaceIdFromName(DOCUMENT_OCIO_INPUT_COLORSPACE, names[i]), names[i]);
    }
  }
  GroupEnd();
  GroupBegin(kButtonGroup, 0, 2, 1, String(), 0);
  AddButton(kOk, 0, 80, 10, String("OK"));
  AddButton(kCancel, 0, 80, 10, String("Cancel"));
  GroupEnd();
  GroupEnd();
  Activate(kChooserGroup);
  return true;
}

Bool OstrelColorSpaceDialog::InitValues() {
  if (!AbstractDialog::InitValues()) return false;
  SetTitle(title);
  if (colorSpaceShown) {
    SetString(kColorSpaceLabel, colorSpaceLabel);
    if (chooser) chooser->SetData(GeData(colorSpaceId));
  }
  if (profileShown) {
    SetString(kProfileLabel, profileLabel);
    SetInt32(kProfile, profileValue);
  }
  if (hostColorSpaceShown) {
    SetString(kHostColorSpaceLabel, hostColorSpaceLabel);
    SetInt32(kHostColorSpace, hostColorSpaceValue);
  }
  return true;
}

Bool OstrelColorSpaceDialog::Command(Int32 id, const BaseContainer&) {
  if (id == kOk) {
    result = true;
    // chooser stays null when its row was not made; colorSpaceId then keeps the value it had.
    if (chooser) colorSpaceId = chooser->id;
    // Only the choosers shown answer; the opener reads only those.
    GetInt32(kProfile, profileValue);
    GetInt32(kHostColorSpace, hostColorSpaceValue);
    Close();
  } else if (id == kCancel) {
    result = false;
    Close();
  }
  return true;
}
