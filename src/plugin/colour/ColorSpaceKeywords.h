// Colour-space keywords, which stand for a role of the colour manager and so survive a
// change of configuration, with their fixed ids; the labels of colour-space settings; and
// the upgrade of names stored by older versions. The resolving operations are members of
// OstrelColorManager (ColorSpaceKeywords.cpp).
#pragma once
#include <string>

#include "c4d.h"
#include "plugin/util/ids/HashName.h"

class BaseList2D;
class OstrelColorManager;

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

// The text shown for a setting; with markMissing a name the configuration lacks reads
// "<<< missing: name >>>".
String ColorSpaceLabel(OstrelColorManager& manager, const std::string& setting, bool markMissing);
String ColorSpaceLabelFromId(OstrelColorManager& manager, Int32 id, bool markMissing);
// 0 "linear", 1 "linear sRGB", 2 "sRGB", 3 "view"; empty for any other role.
std::string ColorRoleKeyword(Int32 role);
// Rewrites a String parameter stored by an older version ("<disabled>" → "raw", …).
void UpgradeLegacyColorSpace(BaseList2D* node, Int32 parameterId);
