// Handlers of the node commands of the renderer's shader nodes (buttons of their
// descriptions). Each turns the node editor's arguments into the command's node
// (GetCommandShaderNode: a bad argument is logged and returned, nothing else happens),
// makes its edits inside one transaction of the node's graph, popups included, and hands
// the work to the shader-node command it stands for; failures inside those are reported
// there and do not fail the handler.
#pragma once
#include <memory>
#include <optional>

#include "c4d.h"
#include "maxon/data.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/util/ids/PluginSharedIds.h"

using NodeCommandHandler = maxon::Result<void> (*)(const maxon::DataDictionary&, maxon::DataDictionary&);

// The graph node named by the arguments ("net.maxon.arguments.nodecore.graphmodel" and
// "...nodepath"); a path that names no node gives an invalid node, not an error.
maxon::Result<OstrelGraphShaderNode> GetCommandShaderNode(const maxon::DataDictionary& arguments);


maxon::Result<void> OnLoadPreset(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnSavePreset(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnDeletePreset(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnAttrMenu(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnParamMenu(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnDensityChannelPresets(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnScatterChannelPresets(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnEmissionChannelPresets(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnTemperatureChannelPresets(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnTransparentChannelPresets(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnConvertToOpenPbr(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnOpenOslEditor(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnReloadImage(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
// "edit" opens only image files; "locate" shows any file in the file browser.
maxon::Result<void> OnEditFile(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnLocateFile(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnTimingCalculate(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnAddColorCorrect(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnRemoveColorCorrect(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnAddFilter(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnRemoveFilter(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnLoadTextures(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
maxon::Result<void> OnSwapMixInputs(const maxon::DataDictionary& arguments, maxon::DataDictionary& unused);
// Layer N (1 to 8) of a layer node: "move_layer<N>" and "swap_inputs<N>".
NodeCommandHandler MoveLayerHandler(int layer);
NodeCommandHandler SwapLayerInputsHandler(int layer);
