// Preset commands of the two surface shaders, "standard_surface" and "openpbr_surface": the
// material type writes the lobe weights of its row and keeps its value until a driven
// weight is edited (then the reset puts it back to 0); the metal and subsurface presets
// write fixed colours once and put themselves back to 0. One implementation serves
// graph-view and node-material nodes; every command leaves an invalid node alone.
#pragma once

class OstrelShaderNode;

void ApplyStandardSurfaceMaterialType(OstrelShaderNode& node);
void ResetStandardSurfaceMaterialType(OstrelShaderNode& node);
void ApplyStandardSurfaceMetalPreset(OstrelShaderNode& node);
void ApplyStandardSurfaceSssPreset(OstrelShaderNode& node);

void ApplyOpenPbrMaterialType(OstrelShaderNode& node);
void ResetOpenPbrMaterialType(OstrelShaderNode& node);
void ApplyOpenPbrMetalPreset(OstrelShaderNode& node);
void ApplyOpenPbrSubsurfacePreset(OstrelShaderNode& node);
