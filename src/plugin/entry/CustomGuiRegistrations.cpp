/*
 * Registers custom data types and GUIs with the host from constant rows. A row with a data type
 * goes through RegisterDataTypeWithGui, which registers the type, installs the GUI's library
 * record and then registers the GUI; RegisterPlainGuiRows does the last two steps for rows without
 * a type. Both install through InstallGuiLibrary, whose records sit in one map keyed by GUI id.
 * RegisterCustomDataTypesAndGuis runs everything in a fixed order and drops the results, so one
 * refusal does not stop the rest.
 */
#include "plugin/entry/CustomGuiRegistrations.h"

#include <iterator>
#include <map>
#include <mutex>

#include "plugin/aovs/OstrelAOVListCustomGui.h"
#include "plugin/customgui/OstrelArrayCustomGui.h"
#include "plugin/customgui/OstrelClosureCustomGui.h"
#include "plugin/customgui/OstrelColorSpaceCustomGui.h"
#include "plugin/customgui/OstrelComboArrowsCustomGui.h"
#include "plugin/customgui/OstrelComboPopupCustomGui.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/customgui/OstrelDirectoryCustomGui.h"
#include "plugin/customgui/OstrelFilterListCustomGui.h"
#include "plugin/customgui/OstrelFloatPerChannelCustomGui.h"
#include "plugin/datatypes/OstrelFloatPerChannelDataTypeClass.h"
#include "plugin/customgui/OstrelImgPreviewCustomGui.h"
#include "plugin/datatypes/OstrelImgPreviewData.h"
#include "plugin/customgui/OstrelLightGroupsCustomGui.h"
#include "plugin/customgui/OstrelMatPreviewCustomGui.h"
#include "plugin/customgui/OstrelMultilineCustomGui.h"
#include "plugin/customgui/OstrelPresetPopupCustomGui.h"
#include "plugin/customgui/OstrelSavePathCustomGui.h"
#include "plugin/datatypes/OstrelSavePathDataTypeClass.h"
#include "plugin/customgui/OstrelShaderLinkCustomGui.h"
#include "plugin/customgui/OstrelStaticTextCustomGui.h"
#include "plugin/customgui/OstrelVColorCustomGui.h"
#include "plugin/datatypes/OstrelVColorDataTypeClass.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/datatypes/OstrelParamData.h"
#include "plugin/customgui/OstrelNodeEditorRootPort.h"

namespace {

// Gives every GUI class a plain function of the same signature, so that the constant rows can
// store its address. Nothing is created until a registration step calls it.
template <class T>
CustomGuiData* MakeGui() {
  return HandToHost<T>();
}

// A data type with its GUI. A GUI whose gadget is not part of the plug-in yet has no class:
// its chain registers the data type only, so values still live in containers and files.
struct DataTypeGuiRow {
  Int32 dataType;
  const char* guiName;
  // Key of the library record and the id it is installed under. The GUI registration itself
  // receives the name, the info value and the made object, not this id.
  Int32 guiId;
  Int32 guiInfo;
  // Null for a type without a GUI class; the chain then ends after the data type.
  CustomGuiData* (*makeGui)();
};

// A GUI without a data type of its own (library version 0 for the shader link).
struct PlainGuiRow {
  Int32 guiId;
  Int32 libraryVersion;
  const char* guiName;
  Int32 guiInfo;
  CustomGuiData* (*makeGui)();
  bool needsLibrary;  // registered only when its library was installed
};


// The order of these constants has no effect; RegisterCustomDataTypesAndGuis sets the order of
// registration.
constexpr DataTypeGuiRow kFilterGui = {kOstrelFilterDataType, "OstrelFilterListCustomGui", kFilterListCustomGuiId, 0,
                                       &MakeGui<OstrelFilterListCustomGuiData>};
constexpr DataTypeGuiRow kArrayGui = {kOstrelArrayDataType, "OstrelArrayCustomGui", kArrayCustomGuiId, 2,
                                      &MakeGui<OstrelArrayCustomGuiData>};
constexpr DataTypeGuiRow kImgPreviewGui = {kOstrelImgPreviewDataType, "OstrelImgPreviewCustomGui",
                                           kOstrelImgPreviewCustomGui, 3, &MakeGui<OstrelImgPreviewCustomGuiData>};
constexpr DataTypeGuiRow kMatPreviewGui = {kOstrelMatPreviewDataType, "OstrelMatPreviewCustomGui",
                                           kOstrelMatPreviewCustomGui, 3, &MakeGui<OstrelMatPreviewCustomGuiData>};
constexpr DataTypeGuiRow kVColorGui = {kVertexColorDataTypeId, "OstrelVColorCustomGui", kVColorCustomGuiId, 3,
                                       &MakeGui<OstrelVColorCustomGuiData>};
constexpr DataTypeGuiRow kSavePathGui = {kOstrelSavePathDataType, "OstrelSavePathCustomGui", kSavePathCustomGuiId, 2,
                                         &MakeGui<OstrelSavePathCustomGuiData>};
constexpr DataTypeGuiRow kClosureGui = {kClosureDataTypeId, "OstrelClosureCustomGui", kClosureCustomGuiId, 0,
                                        &MakeGui<OstrelClosureCustomGuiData>};
constexpr DataTypeGuiRow kFloatPerChannelGui = {kOstrelFloatPerChannelDataType, "OstrelFloatPerChannelCustomGui",
                                                kFloatPerChannelCustomGuiId, 2,
                                                &MakeGui<OstrelFloatPerChannelCustomGuiData>};
constexpr DataTypeGuiRow kAovListGui = {kOstrelAovListDataTypeId, "OstrelAOVListCustomGui", kOstrelAovListGuiId, 0,
                                        &MakeGui<OstrelAOVListCustomGuiData>};

// In the order of system initialisation. The text and directory GUIs are registered even when
// their library could not be installed.
constexpr PlainGuiRow kPlainGuis[] = {
    {kColorSpaceCustomGuiId, kTamrikDataLevel, "OstrelColorSpaceCustomGui", 0, &MakeGui<OstrelColorSpaceCustomGuiData>,
     true},
    {kLightGroupsGuiId, kTamrikDataLevel, "OstrelLightGroupsCustomGui", 0, &MakeGui<OstrelLightGroupsCustomGuiData>,
     true},
    {kShaderLinkCustomGuiId, 0, "OstrelShaderLinkCustomGui", 1, &MakeGui<OstrelShaderLinkCustomGuiData>, true},
    {kMultilineCustomGuiId, kTamrikDataLevel, "OstrelMultilineCustomGui", 0, &MakeGui<OstrelMultilineCustomGuiData>,
     false},
    {kComboPopupCustomGuiId, kTamrikDataLevel, "OstrelComboPopupCustomGui", 0, &MakeGui<OstrelComboPopupCustomGuiData>,
     true},
    {kComboArrowsCustomGuiId, kTamrikDataLevel, "OstrelComboArrowsCustomGui", 0,
     &MakeGui<OstrelComboArrowsCustomGuiData>, true},
    {kStaticTextCustomGuiId, kTamrikDataLevel, "OstrelStaticTextCustomGui", 0, &MakeGui<OstrelStaticTextCustomGuiData>,
     false},
    {kDirectoryCustomGuiId, kTamrikDataLevel, "OstrelDirectoryCustomGui", 0, &MakeGui<OstrelDirectoryCustomGuiData>,
     false},
};

bool InstallGuiLibrary(Int32 guiId, Int32 version) {
  CustomGuiLib& record = CustomGuiLibraryRecord(guiId);
  // Resets the record in place, so a repeated call starts from default values while the record's
  // address stays the same.
  record = CustomGuiLib();
  FillBaseCustomGui(record);
  return InstallLibrary(guiId, &record, version, static_cast<Int32>(sizeof(CustomGuiLib)));
}

// The three steps; the closure GUI is registered whenever its data type was accepted.
bool RegisterDataTypeWithGui(const DataTypeGuiRow& row, bool guiNeedsLibrary) {
  const OstrelDataTypeRow* type = FindOstrelDataTypeRow(row.dataType);
  // A type that has no row or that the host refuses ends the chain here, before a library record
  // is touched or a GUI object is made.
  if (!type || !RegisterOstrelDataType(*type)) return false;
  // The data type stays registered although the answer is false; no step of the chain is undone
  // when a later one fails.
  if (!row.makeGui) return false;
  // The installation must stand first in the condition. It is then attempted for the closure GUI
  // too, where a refusal is tolerated; with the operands swapped, that library would not be
  // installed at all.
  if (!InstallGuiLibrary(row.guiId, kTamrikDataLevel) && guiNeedsLibrary) return false;
  // The factory runs only once the earlier steps let the chain through, so a chain that stopped
  // before leaves no unused object.
  return RegisterCustomGuiPlugin(String(row.guiName), row.guiInfo, row.makeGui());
}

}  // namespace

CustomGuiLib& CustomGuiLibraryRecord(Int32 guiId) {
  // The host keeps a pointer to each record for as long as the library is installed.
  static std::mutex mutex;
  // A map keeps its elements at fixed addresses while others are added; a container that moves its
  // elements would break the host's pointers. The first request for an id creates a default
  // record.
  static std::map<Int32, CustomGuiLib> records;
  // Protects the lookup and insertion only. The reference is used after the lock has ended, so
  // filling a record is not covered by it.
  const std::lock_guard lock(mutex);
  return records[guiId];
}

bool RegisterFilterGui() {
  // The description carries the data type's own id. It goes in ahead of the type, and its result
  // does not influence the answer.
  RegisterDescription(kOstrelFilterDataType, String("ostrel_filter"));
  return RegisterDataTypeWithGui(kFilterGui, true);
}

bool RegisterArrayGui() {
  RegisterDescription(kOstrelArrayDataType, String("ostrel_array"));
  return RegisterDataTypeWithGui(kArrayGui, true);
}
bool RegisterImgPreviewGui() { return RegisterDataTypeWithGui(kImgPreviewGui, true); }
bool RegisterMatPreviewGui() { return RegisterDataTypeWithGui(kMatPreviewGui, true); }
bool RegisterVColorGui() { return RegisterDataTypeWithGui(kVColorGui, true); }
bool RegisterSavePathGui() { return RegisterDataTypeWithGui(kSavePathGui, true); }
bool RegisterClosureGui() { return RegisterDataTypeWithGui(kClosureGui, false); }
bool RegisterFloatPerChannelGui() { return RegisterDataTypeWithGui(kFloatPerChannelGui, true); }
bool RegisterAovListGui() { return RegisterDataTypeWithGui(kAovListGui, true); }

bool RegisterPresetPopupGuis() {
  // The colour variant only after the plain one: both share their gadget.
  if (!InstallGuiLibrary(kPresetPopupCustomGuiId, kTamrikDataLevel) ||
      !RegisterCustomGuiPlugin(String("OstrelPresetPopupCustomGui"), 0, MakeGui<OstrelPresetPopupCustomGuiData>()))
    return false;
  // If the colour variant fails, the answer is false but the plain popup registered above remains.
  return InstallGuiLibrary(kColorPresetPopupCustomGuiId, kTamrikDataLevel) &&
         RegisterCustomGuiPlugin(String("OstrelColorPresetPopupCustomGui"), 1,
                                 MakeGui<OstrelColorPresetPopupCustomGuiData>());
}

namespace {

// System initialisation registers the float-per-channel GUI between the combo-arrows GUI and
// the static-text GUI.
constexpr std::size_t kPlainGuisBeforeFloatPerChannel = 6;
// Rows 0 to 5 run from the colour-space GUI to the combo-arrows GUI, which makes the split index
// 6. Adding or removing a row before the split stops the build until the constant matches again.
static_assert(kPlainGuis[kPlainGuisBeforeFloatPerChannel - 1].guiId == kComboArrowsCustomGuiId);

// Handles the rows from first up to, but not including, end.
void RegisterPlainGuiRows(std::size_t first, std::size_t end) {
  for (std::size_t i = first; i < end; ++i) {
    const PlainGuiRow& row = kPlainGuis[i];
    // The installation is tried for every row, as it stands first in the condition. A refusal
    // skips a row that needs its library and moves on to the next; the multiline, static-text and
    // directory GUIs are registered regardless.
    if (!InstallGuiLibrary(row.guiId, row.libraryVersion) && row.needsLibrary) continue;
    RegisterCustomGuiPlugin(String(row.guiName), row.guiInfo, row.makeGui());
  }
}

}  // namespace

// Takes the whole table in one pass, without the float-per-channel GUI in between.
// RegisterCustomDataTypesAndGuis walks the same rows itself, so calling both would offer them to
// the host twice.
void RegisterPlainCustomGuis() { RegisterPlainGuiRows(0, std::size(kPlainGuis)); }

void RegisterCustomDataTypesAndGuis() {
  RegisterOstrelParamDataTypes();
  RegisterFilterGui();
  RegisterRootPortDataTypes();
  RegisterOperatorRootPortDataType();
  RegisterArrayGui();
  RegisterImgPreviewGui();
  RegisterMatPreviewGui();
  RegisterVColorGui();
  RegisterSavePathGui();
  RegisterClosureGui();
  RegisterAovListGui();
  // Rows 0 to 5; the float-per-channel chain follows, because it has a data type and so is not in
  // the plain table.
  RegisterPlainGuiRows(0, kPlainGuisBeforeFloatPerChannel);
  RegisterFloatPerChannelGui();
  // Rows 6 and 7, the static-text and directory GUIs. Together the two calls cover the table once,
  // and a row appended at its end is picked up here.
  RegisterPlainGuiRows(kPlainGuisBeforeFloatPerChannel, std::size(kPlainGuis));
  RegisterPresetPopupGuis();
}
