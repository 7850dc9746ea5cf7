// Registration of the node commands of the renderer's shader nodes with the host's
// description database: one message record per (node id, command id), all with the
// category "nodecore" and an availability that answers 3 (enabled) whatever is asked. Each
// registration function stops at its first failure and answers it; the later rows of that
// function stay unregistered, the other functions are not affected. Commands are never
// unregistered.
#pragma once
#include "maxon/result.h"
#include "plugin/shader/node/NodeCommandHandlers.h"

inline constexpr maxon::Int kNodeCommandAvailable = 3;

maxon::Result<void> RegisterUserDataRgbaCommands();
maxon::Result<void> RegisterUserDataRgbCommands();
maxon::Result<void> RegisterUserDataIntCommands();
maxon::Result<void> RegisterUserDataFloatCommands();
maxon::Result<void> RegisterObjectCommands();
maxon::Result<void> RegisterStandardVolumeCommands();
maxon::Result<void> RegisterStandardSurfaceCommands();
maxon::Result<void> RegisterOslCommands();
maxon::Result<void> RegisterImageCommands();
maxon::Result<void> RegisterToonCommands();
maxon::Result<void> RegisterRampRgbCommands();
maxon::Result<void> RegisterMoveLayerCommands();
maxon::Result<void> RegisterSwapLayerInputsCommands();
maxon::Result<void> RegisterMixSwapInputsCommands();

// The load, save and delete preset commands of one shader node (its presets group).
maxon::Result<void> RegisterPresetCommands(const maxon::Id& nodeId);

// The fourteen registration functions in their order; the node space's module enters each
// as a module initialisation of its own, so that the host runs them before the plug-in starts.
using NodeCommandRegistration = maxon::Result<void> (*)();
inline constexpr NodeCommandRegistration kNodeCommandRegistrations[] = {
    RegisterUserDataRgbaCommands,    RegisterUserDataRgbCommands,  RegisterUserDataIntCommands,
    RegisterUserDataFloatCommands,   RegisterObjectCommands,       RegisterStandardVolumeCommands,
    RegisterStandardSurfaceCommands, RegisterOslCommands,          RegisterImageCommands,
    RegisterToonCommands,            RegisterRampRgbCommands,      RegisterMoveLayerCommands,
    RegisterSwapLayerInputsCommands, RegisterMixSwapInputsCommands,
};

// Runs the fourteen registration functions, each on its own (as the host runs module
// initialisations); answers how many failed.
int RegisterNodeCommands();
