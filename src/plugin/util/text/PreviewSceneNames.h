// The names of the plug-in's preview scenes, as the host's material preview lists them.
#pragma once

// The scene a material preview shows until the user picks another.
inline constexpr const char* kDefaultMaterialPreviewScene = "Ostrel Sphere";
// The scene of a texture's preview and of the viewport's shader previews.
inline constexpr const char* kTexturePreviewScene = "Ostrel Texture";
