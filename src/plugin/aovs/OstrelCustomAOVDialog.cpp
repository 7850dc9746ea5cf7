/*
 * Offers the fixed table of data types, starts with empty texts and RGBA, and copies the gadgets
 * into the public members on confirmation, before closing. Help opens a web page and leaves the
 * dialog open.
 */
#include "plugin/aovs/OstrelCustomAOVDialog.h"

#include "plugin/util/core/RendererFolders.h"

namespace {

// RGBA, the type a new custom AOV starts with.
constexpr Int32 kDefaultType = 6;

// The renderer data types a custom AOV may have.
struct AovTypeRow {
  Int32 type;
  const char* label;
};
// The type number is also the combo box entry's id, so what Accept reads back is the renderer type
// itself.
constexpr AovTypeRow kAovTypes[] = {{1, "INT"}, {4, "FLOAT"}, {5, "RGB"}, {6, "RGBA"}, {7, "VECTOR"}};

bool EnterIsDown(GeDialog& dialog) {
  BaseContainer state;
  return dialog.GetInputState(BFM_INPUT_KEYBOARD, KEY_ENTER, state) && state.GetInt32(BFM_INPUT_VALUE) != 0;
}

}  // namespace

Bool OstrelCustomAOVDialog::CreateLayout() {
  if (!LoadDialogResource(kDialogId)) return false;
  for (const AovTypeRow& row : kAovTypes) AddChild(kType, row.type, String(row.label));
  return true;
}

Bool OstrelCustomAOVDialog::InitValues() {
  SetString(kName, String());
  SetInt32(kType, kDefaultType);
  SetString(kExpression, String());
  return true;
}

void OstrelCustomAOVDialog::Accept() {
  confirmed = true;
  GetString(kName, name);
  GetInt32(kType, type);
  GetString(kExpression, expression);
  Close();
}

Bool OstrelCustomAOVDialog::Command(Int32 id, const BaseContainer&) {
  // Both text fields confirm only while Enter is down, as typing alone reports their ids too.
  if (id == kOk || ((id == kName || id == kExpression) && EnterIsDown(*this))) {
    Accept();
  } else if (id == kCancel) {
    confirmed = false;
    Close();
  } else if (id == kHelp) {
    GeOpenHTML(ExpressionAovHelpUrl());
  }
  return true;
}
