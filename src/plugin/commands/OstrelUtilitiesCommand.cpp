/*
 * Gathers other commands, two scripts and the cache flush behind one menu. kCommandEntries is the
 * shared table: ExecuteSubID uses it to turn a sub-id into a host command, and CommandName to find
 * that command's label. GetSubContainer arranges the entries into nested sub-menus. Sub-ids
 * outside the table are tested one by one afterwards, and an id that matches nothing is ignored.
 */
#include "plugin/commands/OstrelUtilitiesCommand.h"

#include <utility>

#include "plugin/commands/CommandSubMenu.h"
#include "plugin/commands/OstrelFlushCachesCommand.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/files/PluginFolders.h"
#include "plugin/util/ids/CommandIds.h"
#include "plugin/util/ids/MaterialExportIds.h"

namespace {

// Ids of the sub-menus themselves. They name no action in ExecuteSubID, and they must differ from
// the entry ids they share the menu with.
constexpr Int32 kMaterialMenu = 1005;
constexpr Int32 kConvertMenu = 2100;
constexpr Int32 kScriptMenu = 2101;
constexpr Int32 kFlushEntry = 1006;
constexpr Int32 kSetupCryptomatte = 1002;
constexpr Int32 kAddTriplanarShaders = 2030;
// Sub-ids 3000 to 3004 run the flush-caches entries 1000 to 1004.
constexpr Int32 kFlushSubIdsFirst = 3000;
// The bounds are inclusive and follow the flush command's enum, so a sixth flush entry there needs
// a wider range here.
constexpr Int32 kFlushSubIdsLast = 3004;
constexpr Int32 kFlushSubIdOffset = 2000;

// Sub-ids that run a host command (sub-id 0), with the command's name as their text.
struct CommandEntry {
  Int32 subid;
  Int32 command;
};
// The command id doubles as the string resource id of the label, so a row shown through
// CommandName needs a matching string. Sub-ids must be unique, as the first match wins. Row 2000
// can be run by its sub-id but is not added to the menu below.
constexpr CommandEntry kCommandEntries[] = {
    {1000, kBakeTextureWindowId},  // texture bake dialog
    {1001, kBakeGeoDialogId},  // geometry bake dialog
    {kFlushEntry, kFlushCachesCommandId},
    {2000, kNewMaterialCommandId},  // new material
    {2003, kSubstanceAssetConvertCommandId},  // Substance asset conversion
    {2004, kLegacyShaderUpgradeCommandId},  // legacy shader upgrade
    {2005, kConvertAllLegacyMaterialsCommandId},  // legacy to node materials: all, selected, copies of the selected
    {2006, kConvertSelectedLegacyMaterialsCommandId},
    {2007, kCopySelectedLegacyMaterialsCommandId},
    {2008, kConvertAllMaterialsCommandId},  // standard to renderer materials: all, selected, copies of the selected
    {2009, kConvertSelectedMaterialsCommandId},
    {2010, kCopyAndConvertSelectedMaterialsCommandId},
    {2011, kConvertAllStandardSurfacesCommandId},  // standard surface to OpenPBR: all, selected
    {2012, kConvertSelectedStandardSurfacesCommandId},
    {2020, kMaterialExportCommandId},  // material export
    {2021, kMaterialImportCommandId},  // material import
};

const CommandEntry* FindCommandEntry(Int32 subid) {
  for (const CommandEntry& entry : kCommandEntries)
    if (entry.subid == subid) return &entry;
  return nullptr;
}

// An unknown sub-id gives an empty label rather than an error.
String CommandName(Int32 subid) {
  const CommandEntry* entry = FindCommandEntry(subid);
  return entry ? GeLoadString(entry->command) : String();
}

// Entries appear in the order of the list, which need not be the table's.
void AddCommandEntries(CommandSubMenu& menu, std::initializer_list<Int32> subids) {
  for (const Int32 subid : subids) menu.Add(subid, CommandName(subid));
}

}  // namespace

Bool OstrelUtilitiesCommand::Execute(BaseDocument*, GeDialog*) { return true; }

Bool OstrelUtilitiesCommand::ExecuteSubID(BaseDocument*, Int32 subid, GeDialog*) {
  // The table comes first, so an id listed there never reaches the tests below; 1006 runs the
  // whole flush this way.
  if (const CommandEntry* entry = FindCommandEntry(subid)) {
    CallCommand(entry->command);
  } else if (subid == kSetupCryptomatte) {
    RunScriptCommand(String("ostrel_setup_cryptomatte"));
  } else if (subid == kAddTriplanarShaders) {
    RunScriptCommand(String("ostrel_add_triplanar_shaders"));
  } else if (subid >= kFlushSubIdsFirst && subid <= kFlushSubIdsLast) {
    // For example, 3002 - 2000 = 1002, the flush command's quad-light entry.
    CallCommand(kFlushCachesCommandId, subid - kFlushSubIdOffset);
  }
  return true;
}

Bool OstrelUtilitiesCommand::GetSubContainer(BaseDocument*, BaseContainer& submenu, GeDialog*) {
  CommandSubMenu menu("Utilities");
  if (IsNetRenderHostVersion()) {
    menu.Add(kFlushEntry, CommandName(kFlushEntry));
    menu.AddSeparator();
    return menu.InsertInto(submenu);
  }
  CommandSubMenu material("Material");
  // These two labels are written out here; CommandName is not asked for them.
  material.Add(2021, String("Import..."));
  material.Add(2020, String("Export..."));
  material.AddSeparator();
  CommandSubMenu convert("Convert");
  AddCommandEntries(convert, {2005, 2006, 2007});
  convert.AddSeparator();
  AddCommandEntries(convert, {2008, 2009, 2010});
  convert.AddSeparator();
  AddCommandEntries(convert, {2003});
  convert.AddSeparator();
  AddCommandEntries(convert, {2011, 2012});
  convert.AddSeparator();
  AddCommandEntries(convert, {2004});
  material.AddSubMenu(kConvertMenu, convert);
  CommandSubMenu script("Script");
  script.Add(kAddTriplanarShaders, String("Add triplanar shaders"));
  material.AddSubMenu(kScriptMenu, script);
  menu.AddSubMenu(kMaterialMenu, material);
  menu.AddSeparator();
  menu.Add(kFlushEntry, CommandName(kFlushEntry));
  menu.AddSeparator();
  AddCommandEntries(menu, {1000, 1001});
  menu.Add(kSetupCryptomatte, String("Setup cryptomatte"));
  return menu.InsertInto(submenu);
}
