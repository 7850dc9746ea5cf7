// The labels of colour-space settings and the upgrade of names stored by older versions (the
// keywords and their ids are util/ids/ColorSpaceKeywordIds.h's). The resolving operations are
// members of OstrelColorManager (ColorSpaceKeywords.cpp).
#pragma once
#include <string>

#include "c4d.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"

class BaseList2D;
class OstrelColorManager;

// The text shown for a setting; with markMissing a name the configuration lacks reads
// "<<< missing: name >>>".
String ColorSpaceLabel(OstrelColorManager& manager, const std::string& setting, bool markMissing);
String ColorSpaceLabelFromId(OstrelColorManager& manager, Int32 id, bool markMissing);
// 0 "linear", 1 "linear sRGB", 2 "sRGB", 3 "view"; empty for any other role.
std::string ColorRoleKeyword(Int32 role);
// Rewrites a String parameter stored by an older version ("<disabled>" → "raw", …).
void UpgradeLegacyColorSpace(BaseList2D* node, Int32 parameterId);
