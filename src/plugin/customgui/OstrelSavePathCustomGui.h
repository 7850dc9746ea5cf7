// The save-path GUI (1036271): a combo box of the four ways an output's name is formed and,
// for the two that use the user's own path, a text field with the path, a button that opens
// the file selector and, when the settings ask for them (1019), a popup of the tokens the
// output drivers fill in. Every change is reported to the dialog at once as a save-path value.
#pragma once
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_customguiplugin.h"
#include "plugin/customgui/OstrelCustomGuiData.h"
#include "plugin/datatypes/OstrelSavePathDataTypeClass.h"

// Setting of the GUI: offer the token popup.
inline constexpr Int32 kSavePathShowTokens = 1019;

// Gadgets of the GUI.
enum : Int32 {
  SAVEPATH_GROUP = 1000,
  SAVEPATH_ROW = 1001,
  SAVEPATH_MODE = 1002,
  SAVEPATH_PATH = 1003,
  SAVEPATH_BROWSE = 1004,
  SAVEPATH_TOKENS = 1005,
};

// A token the token popup inserts as "$" + name; its entry id is the hash of the name.
struct SavePathToken {
  Int32 id;
  std::string name;
  std::string description;
};

class iOstrelSavePathCustomGui : public iBaseCustomGui {
public:
  iOstrelSavePathCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId);

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  // A save-path value is taken (mode and path) and the row rebuilt when its mode asks for
  // other controls; any other value changes nothing.
  Bool SetData(const TriState<GeData>& tristate) override;
  GeData GetData() override;

  // Fills group 1000 for the current mode.
  virtual void BuildControls();

  Int32 GetMode() const { return _mode; }
  const Filename& GetPath() const { return _path; }
  const std::vector<SavePathToken>& GetTokens() const { return _tokens; }

private:
  OstrelSavePathData Value() const;
  void RebuildControls();
  void InsertToken(Int32 tokenId);

  Int32 _mode = kSavePathCustom;
  Filename _path;
  std::vector<SavePathToken> _tokens;
  bool _layoutBuilt = false;
};

class OstrelSavePathCustomGuiData : public OstrelCustomGuiDataOf<iOstrelSavePathCustomGui> {
public:
  Int32 GetId() override { return kSavePathCustomGuiId; }
  const Char* GetResourceSym() override { return "OSTREL_SAVEPATH"; }
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {kOstrelSavePathDataType};
    return ResourceDataTypes(kTypes, table);
  }
};
