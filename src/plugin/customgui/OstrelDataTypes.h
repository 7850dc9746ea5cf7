// Registration of the plug-in's custom data types with the host, so that containers and
// values hold them.
#pragma once

// Registers the array, vertex-colour, save-path, float-per-channel, closure, pixel-filter
// and image-preview data types (once).
void RegisterOstrelDataTypes();
