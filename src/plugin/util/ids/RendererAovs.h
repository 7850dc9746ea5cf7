// The renderer's AOVs that the plug-in's code treats apart, by name and by id (the name hash,
// HashName.h, under which AOV objects, image layers and the IPR window keep an AOV). The core
// declares every AOV; the plug-in reads them as it starts and names here only those it singles
// out. Each name is written here once; scripts/check-ids.py fails when one is hashed at a call
// site elsewhere in src/.
#pragma once
#include "c4d_types.h"
#include "plugin/util/ids/HashName.h"

namespace AovNames {
inline constexpr char kBeauty[] = "RGBA";
inline constexpr char kDepth[] = "Z";
inline constexpr char kObjectId[] = "ID";
// The object-mask pass's float AOV, which only the pass's chosen shapes write.
inline constexpr char kObjectMask[] = "object_mask";
inline constexpr char kNormal[] = "N";
// The albedo the denoiser reads beside the normal and the depth.
inline constexpr char kDenoiseAlbedo[] = "denoise_albedo";
// The suffixes of an AOV's companion layers: its variance, and the denoiser's feature layer.
inline constexpr char kVarianceSuffix[] = "_variance";
inline constexpr char kDenoiserFeatureSuffix[] = "_vexel";
// Not a renderer AOV: the host's alpha channel, shown as a layer beside the AOVs.
inline constexpr char kAlpha[] = "alpha";
// The name users see for the beauty: its AOV object, its image layer and its file token.
inline constexpr char kBeautyObject[] = "beauty";
// The shadow matte shader's AOV (named like the shader), which only the CPU renders.
inline constexpr char kShadowMatte[] = "shadow_matte";
}  // namespace AovNames

namespace AovIds {
inline constexpr Int32 kBeauty = NameId(AovNames::kBeauty);
inline constexpr Int32 kDepth = NameId(AovNames::kDepth);
inline constexpr Int32 kObjectId = NameId(AovNames::kObjectId);
inline constexpr Int32 kObjectMask = NameId(AovNames::kObjectMask);
inline constexpr Int32 kAlpha = NameId(AovNames::kAlpha);
}  // namespace AovIds
