// Colour-space keywords, which stand for a role of the colour manager and so survive a
// change of configuration, with their fixed ids: one table for the colour manager and the
// layers below it that name a keyword (the shader nodes' defaults among them).
#pragma once
#include "c4d_types.h"
#include "plugin/util/ids/HashName.h"

inline constexpr const char* kColorSpaceAuto = "auto";
inline constexpr const char* kColorSpaceRaw = "raw";
inline constexpr const char* kColorSpaceSrgb = "sRGB";
inline constexpr const char* kColorSpaceLinearSrgb = "linear sRGB";
inline constexpr const char* kColorSpaceLinear = "linear";
inline constexpr const char* kColorSpaceViewDefault = "view_default";
// The name whose hash documents keep for "linear sRGB".
inline constexpr const char* kColorSpaceLinearSrgbStored = "linear-sRGB";

// Ids stored by documents: name hashes of the keywords, except that "linear sRGB" keeps the
// hash of kColorSpaceLinearSrgbStored.
inline constexpr Int32 kColorSpaceAutoId = NameId(kColorSpaceAuto);
inline constexpr Int32 kColorSpaceRawId = NameId(kColorSpaceRaw);
inline constexpr Int32 kColorSpaceSrgbId = NameId(kColorSpaceSrgb);
inline constexpr Int32 kColorSpaceLinearSrgbId = NameId(kColorSpaceLinearSrgbStored);
inline constexpr Int32 kColorSpaceLinearId = NameId(kColorSpaceLinear);
inline constexpr Int32 kColorSpaceViewDefaultId = NameId(kColorSpaceViewDefault);
