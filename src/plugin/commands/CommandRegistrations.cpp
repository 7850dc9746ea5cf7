/*
 * Registers the plug-in's commands and status icons with the host from two tables.
 * RegisterGeneralCommands walks the general table from top to bottom and makes each row a command
 * or a bare icon. The commands that belong to element classes share the second table, where a
 * Routine tag tells RegisterElementCommands which rows to take for the calling routine. Bitmaps
 * are looked up through a RegistrationIcons object, either local to the routine or passed in by
 * its caller. Command objects are made only when their row is registered.
 */
#include "plugin/commands/CommandRegistrations.h"

#include <memory>

#include "c4d.h"
#include "c4d_registry.h"
#include "plugin/commands/C4DMaterialConvertCommand.h"
#include "plugin/commands/LegacyMaterialConversionCommands.h"
#include "plugin/commands/NewOstrelMaterialCommand.h"
#include "plugin/commands/OpenPbrConversionCommands.h"
#include "plugin/commands/Ostrel5ShaderConverterCommand.h"
#include "plugin/commands/OstrelCameraCommand.h"
#include "plugin/commands/OstrelDriverCommand.h"
#include "plugin/commands/OstrelFlushCachesCommand.h"
#include "plugin/commands/OstrelHelpCommand.h"
#include "plugin/commands/OstrelLightCommand.h"
#include "plugin/commands/OstrelRemoveUnusedLightGroupsCommand.h"
#include "plugin/commands/OstrelRenderCommand.h"
#include "plugin/commands/OstrelRendererCommand.h"
#include "plugin/commands/OstrelUtilitiesCommand.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/commands/ShaderNetworkEditorCommands.h"
#include "plugin/commands/SubstanceAssetConvertCommand.h"

namespace {

using MakeCommand = CommandData* (*)();

// Each instantiation is a plain function with the MakeCommand signature, so the constant tables
// can say how to make a command without creating one during static initialisation.
template <class T>
CommandData* Make() {
  return HandToHost<T>();
}
constexpr Int32 kSmallIconSize = 16;

// The general commands and status icons: a row is a command (make set) or an icon from a
// file, at full size or scaled to 16 x 16.
struct GeneralRow {
  Int32 id;
  Int32 info;
  // Null for a command without an icon, such as the render command. Icon rows need a file name,
  // because StatusIcon loads from it.
  const char* iconFile;
  // Null marks the row as a bare icon; this is the only thing that tells the two sorts of row
  // apart.
  MakeCommand make;
  // Read by StatusIcon alone, so it has no effect on a row that has a make function.
  bool smallIcon = false;
};

// The order of the rows is the order of registration. One file may serve several ids: info.png is
// registered at full size under 1039067 and at 16 x 16 under 1054549.
const GeneralRow kGeneralRows[] = {
    {kFlushCachesCommandId, PLUGINFLAG_HIDE, "flush.png", Make<OstrelFlushCachesCommand>},
    {kUtilitiesCommandId, PLUGINFLAG_HIDEPLUGINMENU, kOstrelIconFile, Make<OstrelUtilitiesCommand>},
    {kHelpCommandId, PLUGINFLAG_HIDEPLUGINMENU, "help.png", Make<OstrelHelpCommand>},
    {1038707, 0, "help.png", nullptr, true},
    {1039067, 0, "info.png", nullptr},
    {1054549, 0, "info.png", nullptr, true},
    {1055777, 0, "warning.png", nullptr},
    {1055778, 0, "warning.png", nullptr, true},
    {1056815, 0, "error.png", nullptr},
    {1056816, 0, "error.png", nullptr, true},
    {kRenderCommandId, PLUGINFLAG_HIDE, nullptr, Make<OstrelRenderCommand>},
    {kCameraCommandId, PLUGINFLAG_HIDEPLUGINMENU, "camera.png", Make<OstrelCameraCommand>},
    {kRendererCommandId, PLUGINFLAG_HIDEPLUGINMENU, "camera.png", Make<OstrelRendererCommand>},
    {kRemoveUnusedLightGroupsCommandId, PLUGINFLAG_HIDEPLUGINMENU, "camera.png", Make<OstrelRemoveUnusedLightGroupsCommand>},
};

// Commands registered by the element routines, in their order.
enum class Routine { ShaderNetworkMaterial, Driver, Light, MaterialConverters };
// The routine selects the row, the row holds what the host is told, and make creates the command
// object.
struct ElementCommandRow {
  Routine routine;
  CommandRow row;
  MakeCommand make;
};

// Order matters only among rows of the same routine, since each routine filters the whole table
// for its own tag. A new command for an existing routine needs just a row here. Only the driver
// and light rows name an icon file.
const ElementCommandRow kElementCommands[] = {
    {Routine::ShaderNetworkMaterial, {kOpenNetworkEditorCommandId, PLUGINFLAG_HIDEPLUGINMENU, nullptr}, Make<C4DOpenNetworkEditorCommand>},
    {Routine::ShaderNetworkMaterial, {kConvertAllMaterialsCommandId, PLUGINFLAG_HIDEPLUGINMENU, nullptr},
     Make<C4DMaterialConvertAllCommand>},
    {Routine::ShaderNetworkMaterial, {kConvertSelectedMaterialsCommandId, PLUGINFLAG_HIDEPLUGINMENU, nullptr},
     Make<C4DMaterialConvertSelectedCommand>},
    {Routine::ShaderNetworkMaterial, {kCopyAndConvertSelectedMaterialsCommandId, PLUGINFLAG_HIDEPLUGINMENU, nullptr},
     Make<C4DMaterialCopyAndConvertSelectedCommand>},
    {Routine::ShaderNetworkMaterial, {kNewMaterialCommandId, PLUGINFLAG_HIDEPLUGINMENU, nullptr}, Make<NewOstrelMaterialCommand>},
    {Routine::ShaderNetworkMaterial, {kSubstanceAssetConvertCommandId, PLUGINFLAG_HIDEPLUGINMENU, nullptr},
     Make<SubstanceAssetConvertCommand>},
    {Routine::ShaderNetworkMaterial, {kLegacyShaderUpgradeCommandId, PLUGINFLAG_HIDEPLUGINMENU, nullptr},
     Make<Ostrel5ShaderConverterCommand>},
    {Routine::MaterialConverters, {kConvertAllLegacyMaterialsCommandId, PLUGINFLAG_HIDEPLUGINMENU, nullptr},
     Make<OstrelMaterialConvertAllLegacyToNodeCommand>},
    {Routine::MaterialConverters, {kConvertSelectedLegacyMaterialsCommandId, PLUGINFLAG_HIDEPLUGINMENU, nullptr},
     Make<OstrelMaterialConvertSelectedLegacyToNodeCommand>},
    {Routine::MaterialConverters, {kCopySelectedLegacyMaterialsCommandId, PLUGINFLAG_HIDEPLUGINMENU, nullptr},
     Make<OstrelMaterialCopySelectedLegacyToNodeCommand>},
    {Routine::MaterialConverters, {kConvertAllStandardSurfacesCommandId, PLUGINFLAG_HIDEPLUGINMENU, nullptr},
     Make<OstrelConvertAllStandardSurfaceToOpenPBRCommand>},
    {Routine::MaterialConverters, {kConvertSelectedStandardSurfacesCommandId, PLUGINFLAG_HIDEPLUGINMENU, nullptr},
     Make<OstrelConvertSelectedStandardSurfaceToOpenPBRCommand>},
    {Routine::MaterialConverters, {kConvertSelectedAllKindsCommandId, PLUGINFLAG_HIDEPLUGINMENU, nullptr},
     Make<OstrelMaterialConvertCommand>},
    {Routine::MaterialConverters, {kCopyAndConvertSelectedAllKindsCommandId, PLUGINFLAG_HIDEPLUGINMENU, nullptr},
     Make<OstrelMaterialCopyAndConvertCommand>},
    {Routine::Driver, {kDriverCommandId, PLUGINFLAG_HIDEPLUGINMENU, "driver.png"}, Make<OstrelDriverCommand>},
    {Routine::Light, {kLightCommandId, PLUGINFLAG_HIDEPLUGINMENU, "light.png"}, Make<OstrelLightCommand>},
};

// Rows of other routines are passed over before their make function runs, so no command object is
// created for them. For a row without an icon file, the icon lookup receives a null name.
void RegisterElementCommands(Routine routine, RegistrationIcons& icons) {
  for (const ElementCommandRow& command : kElementCommands)
    if (command.routine == routine) RegisterCommandRow(command.row, icons.Get(command.row.iconFile), command.make());
}

// A new bitmap for the host: the file at full size, or scaled to 16 x 16 (24 bits) from the
// loaded one.
BaseBitmap* StatusIcon(const GeneralRow& row, RegistrationIcons& icons) {
  if (!row.smallIcon) {
    // A separate bitmap is made here instead of using the one from icons, because the host keeps
    // what RegisterIcon is given. The load result is not examined, so a bitmap is returned even
    // when the file cannot be read.
    BaseBitmap* icon = BaseBitmap::Alloc();
    if (icon) icon->InitFromFile(RegistrationIconFile(row.iconFile), -1);
    return icon;
  }
  BaseBitmap* small = BaseBitmap::Alloc();
  if (!small) return nullptr;
  // The target gets its size first, as ScaleIt fits the source to the dimensions of the bitmap it
  // writes to. When the source is missing, the small bitmap is still returned, without a picture.
  small->Init(kSmallIconSize, kSmallIconSize, 24);
  if (BaseBitmap* source = icons.Get(row.iconFile)) source->ScaleIt(small, 256, true, false);
  return small;
}

}  // namespace

// One set of icons serves the whole table and ends with this function. The result is true whatever
// the host answered.
bool RegisterGeneralCommands() {
  RegistrationIcons icons;
  for (const GeneralRow& row : kGeneralRows) {
    // Both branches run in table order, so commands and icons are registered interleaved, just as
    // the rows stand.
    if (row.make)
      RegisterCommandRow({row.id, row.info, row.iconFile}, icons.Get(row.iconFile), row.make());
    else
      RegisterIcon(row.id, StatusIcon(row, icons), 0, 0, -1, -1, 0);  // the host keeps the bitmap
  }
  return true;
}

// These rows name no icon file, so a local icon set is enough; there is no bitmap to share with
// the element.
void RegisterShaderNetworkMaterialCommands() {
  RegistrationIcons icons;
  RegisterElementCommands(Routine::ShaderNetworkMaterial, icons);
}
void RegisterDriverCommand(RegistrationIcons& icons) { RegisterElementCommands(Routine::Driver, icons); }
void RegisterLightCommand(RegistrationIcons& icons) { RegisterElementCommands(Routine::Light, icons); }
// As with the shader-network commands, the rows carry no icon file and the local set only
// satisfies the shared routine. The result is always true.
bool RegisterMaterialConverterCommands() {
  RegistrationIcons icons;
  RegisterElementCommands(Routine::MaterialConverters, icons);
  return true;
}
