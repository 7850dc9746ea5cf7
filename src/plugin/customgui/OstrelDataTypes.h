// Registration of the plug-in's custom data types with the host, so that containers and
// values hold them.
#pragma once

// Registers the array, vertex-colour, save-path and float-per-channel data types (once).
void RegisterOstrelDataTypes();
