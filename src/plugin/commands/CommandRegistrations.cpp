#include "plugin/commands/CommandRegistrations.h"

#include <memory>

#include "c4d.h"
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

template <class T>
CommandData* Make() {
  return HandToHost<T>();
}

constexpr Int32 kStatusCommandInfo = 536870912;
constexpr Int32 kSmallIconSize = 16;

// The general commands and status icons: a row is a command (make set) or an icon from a
// file, at full size or scaled to 16 x 16.
struct GeneralRow {
  Int32 id;
  Int32 info;
  const char* iconFile;
  MakeCommand make;
  bool smallIcon = false;
};

const GeneralRow kGeneralRows[] = {
    {kFlushCachesCommandId, kStatusCommandInfo, "flush.png", Make<OstrelFlushCachesCommand>},
    {kUtilitiesCommandId, kCommandInfo, "ostrel.png", Make<OstrelUtilitiesCommand>},
    {kHelpCommandId, kCommandInfo, "help.png", Make<OstrelHelpCommand>},
    {1038707, 0, "help.png", nullptr, true},
    {1039067, 0, "info.png", nullptr},
    {1054549, 0, "info.png", nullptr, true},
    {1055777, 0, "warning.png", nullptr},
    {1055778, 0, "warning.png", nullptr, true},
    {1056815, 0, "error.png", nullptr},
    {1056816, 0, "error.png", nullptr, true},
    {kRenderCommandId, kStatusCommandInfo, nullptr, Make<OstrelRenderCommand>},
    {kCameraCommandId, kCommandInfo, "camera.png", Make<OstrelCameraCommand>},
    {kRendererCommandId, kCommandInfo, "camera.png", Make<OstrelRendererCommand>},
    {kRemoveUnusedLightGroupsCommandId, kCommandInfo, "camera.png", Make<OstrelRemoveUnusedLightGroupsCommand>},
};

// Commands registered by the element routines, in their order.
enum class Routine { ShaderNetworkMaterial, Driver, Light, MaterialConverters };
struct ElementCommandRow {
  Routine routine;
  CommandRow row;
  MakeCommand make;
};

const ElementCommandRow kElementCommands[] = {
    {Routine::ShaderNetworkMaterial, {OPEN_NETWORK_EDITOR_COMMAND, kCommandInfo, nullptr}, Make<C4DOpenNetworkEditorCommand>},
    {Routine::ShaderNetworkMaterial, {kConvertAllMaterialsCommandId, kCommandInfo, nullptr},
     Make<C4DMaterialConvertAllCommand>},
    {Routine::ShaderNetworkMaterial, {kConvertSelectedMaterialsCommandId, kCommandInfo, nullptr},
     Make<C4DMaterialConvertSelectedCommand>},
    {Routine::ShaderNetworkMaterial, {kCopyAndConvertSelectedMaterialsCommandId, kCommandInfo, nullptr},
     Make<C4DMaterialCopyAndConvertSelectedCommand>},
    {Routine::ShaderNetworkMaterial, {kNewMaterialCommandId, kCommandInfo, nullptr}, Make<NewOstrelMaterialCommand>},
    {Routine::ShaderNetworkMaterial, {kSubstanceAssetConvertCommandId, kCommandInfo, nullptr},
     Make<SubstanceAssetConvertCommand>},
    {Routine::ShaderNetworkMaterial, {kLegacyShaderUpgradeCommandId, kCommandInfo, nullptr},
     Make<Ostrel5ShaderConverterCommand>},
    {Routine::MaterialConverters, {kConvertAllLegacyMaterialsCommandId, kCommandInfo, nullptr},
     Make<OstrelMaterialConvertAllLegacyToNodeCommand>},
    {Routine::MaterialConverters, {kConvertSelectedLegacyMaterialsCommandId, kCommandInfo, nullptr},
     Make<OstrelMaterialConvertSelectedLegacyToNodeCommand>},
    {Routine::MaterialConverters, {kCopySelectedLegacyMaterialsCommandId, kCommandInfo, nullptr},
     Make<OstrelMaterialCopySelectedLegacyToNodeCommand>},
    {Routine::MaterialConverters, {kConvertAllStandardSurfacesCommandId, kCommandInfo, nullptr},
     Make<OstrelConvertAllStandardSurfaceToOpenPBRCommand>},
    {Routine::MaterialConverters, {kConvertSelectedStandardSurfacesCommandId, kCommandInfo, nullptr},
     Make<OstrelConvertSelectedStandardSurfaceToOpenPBRCommand>},
    {Routine::MaterialConverters, {kConvertSelectedAllKindsCommandId, kCommandInfo, nullptr},
     Make<OstrelMaterialConvertCommand>},
    {Routine::MaterialConverters, {kCopyAndConvertSelectedAllKindsCommandId, kCommandInfo, nullptr},
     Make<OstrelMaterialCopyAndConvertCommand>},
    {Routine::Driver, {kDriverCommandId, kCommandInfo, "driver.png"}, Make<OstrelDriverCommand>},
    {Routine::Light, {kLightCommandId, kCommandInfo, "light.png"}, Make<OstrelLightCommand>},
};

void RegisterElementCommands(Routine routine) {
  RegistrationIcons icons;
  for (const ElementCommandRow& command : kElementCommands)
    if (command.routine == routine) RegisterCommandRow(command.row, icons.Get(command.row.iconFile), command.make());
}

// A new bitmap for the host: the file at full size, or scaled to 16 x 16 (24 bits) from the
// loaded one.
BaseBitmap* StatusIcon(const GeneralRow& row, RegistrationIcons& icons) {
  if (!row.smallIcon) {
    BaseBitmap* icon = BaseBitmap::Alloc();
    if (icon) icon->InitFromFile(RegistrationIconFile(row.iconFile), -1);
    return icon;
  }
  BaseBitmap* small = BaseBitmap::Alloc();
  if (!small) return nullptr;
  small->Init(kSmallIconSize, kSmallIconSize, 24);
  if (BaseBitmap* source = icons.Get(row.iconFile)) source->ScaleIt(small, 256, true, false);
  return small;
}

}  // namespace

bool RegisterGeneralCommands() {
  RegistrationIcons icons;
  for (const GeneralRow& row : kGeneralRows) {
    if (row.make)
      RegisterCommandRow({row.id, row.info, row.iconFile}, icons.Get(row.iconFile), row.make());
    else
      RegisterIcon(row.id, StatusIcon(row, icons), 0, 0, -1, -1, 0);  // the host keeps the bitmap
  }
  return true;
}

void RegisterShaderNetworkMaterialCommands() { RegisterElementCommands(Routine::ShaderNetworkMaterial); }
void RegisterDriverCommand() { RegisterElementCommands(Routine::Driver); }
void RegisterLightCommand() { RegisterElementCommands(Routine::Light); }
bool RegisterMaterialConverterCommands() {
  RegisterElementCommands(Routine::MaterialConverters);
  return true;
}
