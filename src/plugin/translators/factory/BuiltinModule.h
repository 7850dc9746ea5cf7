// The built-in module "main": the plug-in's own translators, renderer plug-in folders and
// renderer metadata file.
#pragma once

// Builds the module from the plug-in's folder and appends it to the module manager.
void RegisterBuiltinModule();
