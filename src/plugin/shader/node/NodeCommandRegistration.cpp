/*
 * Ties the command names of shader nodes to their handlers in the host's description database.
 * Each public function covers one node type or command family and hands its entries, as rows or in
 * a loop, to Register, the one place that talks to the database. RegisterNodeCommands runs the
 * functions listed in kNodeCommandRegistrations and counts those that failed. Within one function
 * the first error ends the work, while a failed function doesn't stop the next.
 */
#include "plugin/shader/node/NodeCommandRegistration.h"

#include <string>

#include "maxon/datadescriptiondatabase.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shadernodes/LayerCommands.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

struct CommandRow {
  // A reference, not a copy: the id must outlive the row. Rows are used up during the registration
  // call, so named constants and function statics both serve.
  const maxon::Id& node;
  const char* command;
  NodeCommandHandler handler;
};

// Builds the record for one command. The check ignores its arguments and gives the same answer for
// every node, so a handler can be called on a node it has no work for and must cope with that
// itself.
maxon::Result<void> Register(const maxon::Id& node, const maxon::Id& command, NodeCommandHandler handler) {
  maxon::DescriptionMessageFunction record;
  record.category = maxon::Id("nodecore");
  record.check = [](const maxon::DataDictionary&) { return kNodeCommandAvailable; };
  record.execute = handler;
  return maxon::DataDescriptionDefinitionDatabaseInterface::RegisterMessage(node, command, maxon::Id(), record);
}

// N is deduced from the braced list, so a row can be added without keeping a count. The first
// failure is returned at once; rows registered before it are not taken back.
template <std::size_t N>
maxon::Result<void> RegisterRows(const CommandRow (&rows)[N]) {
  for (const CommandRow& row : rows)
    if (maxon::Result<void> done = Register(row.node, maxon::Id(row.command), row.handler); !done) return done;
  return maxon::OK;
}

}  // namespace

// The node id comes from the caller, so one set of three commands can serve several node types;
// the rows therefore hold only the name and the handler.
maxon::Result<void> RegisterPresetCommands(const maxon::Id& nodeId) {
  const std::pair<const char*, NodeCommandHandler> rows[] = {
      {"load_preset", OnLoadPreset}, {"save_preset", OnSavePreset}, {"delete_preset", OnDeletePreset}};
  for (const auto& [command, handler] : rows)
    if (maxon::Result<void> done = Register(nodeId, maxon::Id(command), handler); !done) return done;
  return maxon::OK;
}

namespace {

// All eight layer commands of each layer node, node by node.
maxon::Result<void> RegisterLayerCommands(const char* prefix, NodeCommandHandler (*handler)(int)) {
  for (const char* node : LayerShaderEntries()) {
    const maxon::Id nodeId = ShaderNodeId(node);
    // Names count from 1, so the prefix "move_layer" with layer 3 gives "move_layer3". The layer
    // count must not exceed 8, because both handler lookups return nullptr beyond that and the
    // null would be registered.
    for (Int32 layer = 1; layer <= kLayerShaderLayers; ++layer)
      if (maxon::Result<void> done = Register(nodeId, maxon::Id((prefix + std::to_string(layer)).c_str()), handler(layer)); !done)
        return done;
  }
  return maxon::OK;
}

}  // namespace

using namespace NodeSpaceIds;

// The four user data nodes share one command name and one handler; only the node id differs.
maxon::Result<void> RegisterUserDataRgbaCommands() { return RegisterRows({CommandRow{SHADER_USER_DATA_RGBA, "attr_menu", OnAttrMenu}}); }
maxon::Result<void> RegisterUserDataRgbCommands() { return RegisterRows({CommandRow{SHADER_USER_DATA_RGB, "attr_menu", OnAttrMenu}}); }
maxon::Result<void> RegisterUserDataIntCommands() { return RegisterRows({CommandRow{SHADER_USER_DATA_INT, "attr_menu", OnAttrMenu}}); }
maxon::Result<void> RegisterUserDataFloatCommands() { return RegisterRows({CommandRow{SHADER_USER_DATA_FLOAT, "attr_menu", OnAttrMenu}}); }
maxon::Result<void> RegisterObjectCommands() { return RegisterRows({CommandRow{SHADER_OBJECT, "param_menu", OnParamMenu}}); }

maxon::Result<void> RegisterStandardVolumeCommands() {
  return RegisterRows({CommandRow{SHADER_STANDARD_VOLUME, "density_channel_presets", OnDensityChannelPresets},
                       CommandRow{SHADER_STANDARD_VOLUME, "scatter_channel_presets", OnScatterChannelPresets},
                       CommandRow{SHADER_STANDARD_VOLUME, "emission_channel_presets", OnEmissionChannelPresets},
                       CommandRow{SHADER_STANDARD_VOLUME, "temperature_channel_presets", OnTemperatureChannelPresets},
                       CommandRow{SHADER_STANDARD_VOLUME, "transparent_channel_presets", OnTransparentChannelPresets}});
}

maxon::Result<void> RegisterStandardSurfaceCommands() {
  return RegisterRows({CommandRow{SHADER_STANDARD_SURFACE, "convert_to_openpbr", OnConvertToOpenPbr}});
}

maxon::Result<void> RegisterOslCommands() { return RegisterRows({CommandRow{SHADER_OSL, "open_editor", OnOpenOslEditor}}); }

maxon::Result<void> RegisterImageCommands() {
  return RegisterRows({CommandRow{SHADER_IMAGE, "reload", OnReloadImage}, CommandRow{SHADER_IMAGE, "edit", OnEditFile},
                       CommandRow{SHADER_IMAGE, "locate", OnLocateFile},
                       CommandRow{SHADER_IMAGE, "timing_calculate", OnTimingCalculate},
                       CommandRow{SHADER_IMAGE, "add_color_correct", OnAddColorCorrect},
                       CommandRow{SHADER_IMAGE, "remove_color_correct", OnRemoveColorCorrect}});
}

maxon::Result<void> RegisterToonCommands() {
  return RegisterRows({CommandRow{SHADER_TOON, "add_filter", OnAddFilter}, CommandRow{SHADER_TOON, "remove_filter", OnRemoveFilter}});
}

maxon::Result<void> RegisterRampRgbCommands() { return RegisterRows({CommandRow{SHADER_RAMP_RGB, "load_textures", OnLoadTextures}}); }
maxon::Result<void> RegisterMoveLayerCommands() { return RegisterLayerCommands("move_layer", MoveLayerHandler); }
maxon::Result<void> RegisterSwapLayerInputsCommands() { return RegisterLayerCommands("swap_inputs", SwapLayerInputsHandler); }

maxon::Result<void> RegisterMixSwapInputsCommands() {
  // Statics are computed on the first call and then stay alive, which gives the rows' reference
  // members a lasting id to refer to. Both nodes share a handler, which tells them apart by entry
  // name when it runs.
  static const maxon::Id mixShader = ShaderNodeId(EntryNames::kMixShader);
  static const maxon::Id mixRgba = ShaderNodeId(EntryNames::kMixRgba);
  return RegisterRows({CommandRow{mixShader, "swap_inputs", OnSwapMixInputs}, CommandRow{mixRgba, "swap_inputs", OnSwapMixInputs}});
}

int RegisterNodeCommands() {
  int failed = 0;
  // A successful result tests as true and adds 0. A function adds at most 1 however many of its
  // rows are left unregistered, so the return value counts failed functions, not commands, and 0
  // means that all succeeded.
  for (NodeCommandRegistration registration : kNodeCommandRegistrations) failed += registration() ? 0 : 1;
  return failed;
}
