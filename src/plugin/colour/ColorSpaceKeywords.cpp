// Colour-space keywords, ids, labels and the upgrade of legacy names.
#include "plugin/colour/ColorSpaceKeywords.h"

#include <algorithm>
#include <cstring>

#include "ox/ox.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/documents/NodeParameters.h"

namespace {

struct Keyword {
  const char* name;
  Int32 id;
};

// In the order in which they are tested.
constexpr Keyword kKeywords[] = {
    {kColorSpaceAuto, kColorSpaceAutoId},     {kColorSpaceRaw, kColorSpaceRawId},
    {kColorSpaceSrgb, kColorSpaceSrgbId},     {kColorSpaceLinearSrgb, kColorSpaceLinearSrgbId},
    {kColorSpaceLinear, kColorSpaceLinearId}, {kColorSpaceViewDefault, kColorSpaceViewDefaultId},
};

struct LegacyName {
  const char* stored;
  const char* upgraded;
};

constexpr LegacyName kLegacyNames[] = {
    {"<disabled>", kColorSpaceRaw},
    {"linear", kColorSpaceLinearSrgb},
    {"Utility - sRGB - Texture", kColorSpaceSrgb},
    {"srgb_texture", kColorSpaceSrgb},
    {"Utility - Linear - sRGB", kColorSpaceLinearSrgb},
    {"scene-linear Rec.709-sRGB", kColorSpaceLinearSrgb},
};

// Exact, case-sensitive match. GetColorSpaces refreshes stale tables first, so the answer follows
// the current settings.
bool Listed(OstrelColorManager& manager, const std::string& name) {
  const ColorSpaceList& spaces = manager.GetColorSpaces();
  return std::find(spaces.begin(), spaces.end(), name) != spaces.end();
}

// "keyword (space)" unless the space is empty or the keyword itself.
std::string WithSpace(const char* keyword, const std::string& space) {
  if (space.empty() || space == keyword) return keyword;
  return AppendInParentheses(keyword, space);
}

// The builtin kind and a host-kind document in basic colour management know a single
// linear space.
bool HasSingleLinearSpace(OstrelColorManager& manager) {
  const Int32 kind = manager.GetKind();
  return IsBuiltinColorManagerKind(kind) || UsesHostBasicColorManagement(kind, manager.GetDocument());
}

}  // namespace

// Keywords are tested before the listed spaces, so a keyword wins if a space name hashes to the
// same id. An id that matches neither gives an empty name.
std::string OstrelColorManager::ColorSpaceNameFromId(Int32 id) {
  for (const Keyword& keyword : kKeywords)
    if (keyword.id == id) return keyword.name;
  for (const std::string& name : GetColorSpaces())
    if (NameId(name) == id) return name;
  return std::string();
}

// A name hashes to an id only while the configuration lists it; otherwise the result is 0, which
// callers have to read as "no such space".
Int32 OstrelColorManager::ColorSpaceIdFromName(const std::string& name) {
  for (const Keyword& keyword : kKeywords)
    if (name == keyword.name) return keyword.id;
  return Listed(*this, name) ? NameId(name) : 0;
}

// An empty result means that no conversion is wanted. Text without a branch here, be it a plain
// space name or another keyword, comes back unchanged and is not checked against the
// configuration.
std::string OstrelColorManager::ResolveColorSpaceKeyword(const std::string& setting) {
  if (setting.empty() || setting == kColorSpaceRaw) return std::string();
  if (setting == kColorSpaceSrgb) return GetNarrowSpace();
  if (setting == kColorSpaceLinearSrgb) return GetRenderingSpace();
  if (setting == kColorSpaceLinear) return GetLinearSpace();
  return setting;
}

std::string OstrelColorManager::ResolveBitmapColorSpace(const std::string& setting, const BaseBitmap* bitmap) {
  if (setting != kColorSpaceAuto) return ResolveColorSpaceKeyword(setting);
  if (!bitmap) return std::string();
  // Only the host's default sRGB profile counts as narrow; a bitmap with any other profile is
  // taken as linear.
  if (bitmap->GetColorProfile() == ColorProfile::GetDefaultSRGB()) return GetNarrowSpace();
  return GetLinearSpace();
}

// The automatic setting goes by the pixel type of the file: float data is linear, everything else
// narrow. A file whose format can't be read also counts as narrow.
std::string OstrelColorManager::ResolveTextureColorSpace(const std::string& setting, const std::string& path) {
  if (setting != kColorSpaceAuto || path.empty()) return ResolveColorSpaceKeyword(setting);
  unsigned format = 0;
  const bool known = OxTextureGetFormat(path.c_str(), &format);
  if (known) OxTextureInvalidate(path.c_str());
  return known && format == OX_TYPE_FLOAT ? GetLinearSpace() : GetNarrowSpace();
}

// The keyword branches come before the missing test, so a keyword is never reported as missing.
// With the builtin tables the narrow space is "sRGB", the same text as the keyword, so WithSpace
// shows "sRGB" and not "sRGB (sRGB)".
String ColorSpaceLabel(OstrelColorManager& manager, const std::string& setting, bool markMissing) {
  std::string label;
  if (setting.empty()) {
    return String();
  } else if (setting == kColorSpaceViewDefault) {
    const std::string& view = manager.GetDisplayView();
    label = view.empty() ? std::string("scene") : AppendInParentheses("scene", view);
  } else if (setting == kColorSpaceAuto || setting == kColorSpaceRaw) {
    label = setting;
  } else if (setting == kColorSpaceSrgb) {
    label = WithSpace(kColorSpaceSrgb, manager.GetNarrowSpace());
  } else if (setting == kColorSpaceLinearSrgb) {
    // With a single linear space both linear keywords would name the same thing, so each is shown
    // as plain "linear".
    label = HasSingleLinearSpace(manager) ? std::string(kColorSpaceLinear)
                                          : WithSpace(kColorSpaceLinearSrgb, manager.GetRenderingSpace());
  } else if (setting == kColorSpaceLinear) {
    label = HasSingleLinearSpace(manager) ? std::string(kColorSpaceLinear)
                                          : WithSpace(kColorSpaceLinear, manager.GetLinearSpace());
  } else if (markMissing && !Listed(manager, setting)) {
    label = "<<< missing: " + setting + " >>>";
  } else {
    label = setting;
  }
  return StdStringToString(label);
}

// An id that can't be resolved becomes an empty name and so an empty label; the missing marker
// needs a name to show.
String ColorSpaceLabelFromId(OstrelColorManager& manager, Int32 id, bool markMissing) {
  return ColorSpaceLabel(manager, manager.ColorSpaceNameFromId(id), markMissing);
}

// The numbers differ from ColorConversionRole at 0: here it is the linear space, there it converts
// nothing.
std::string ColorRoleKeyword(Int32 role) {
  switch (role) {
    case 0: return kColorSpaceLinear;
    case 1: return kColorSpaceLinearSrgb;
    case 2: return kColorSpaceSrgb;
    case 3: return "view";
    default: return std::string();
  }
}

// Meant for data of an older version only: "linear" is a legacy name that turns into "linear
// sRGB", but it is also a current keyword, whose meaning would change. The stored text has to
// match a legacy name exactly; anything else is left untouched.
void UpgradeLegacyColorSpace(BaseList2D* node, Int32 parameterId) {
  BaseContainer* data = GetNodeDataContainer(node);
  if (!data) return;
  const std::string stored = StringToStdString(data->GetString(parameterId));
  for (const LegacyName& legacy : kLegacyNames) {
    if (stored != legacy.stored) continue;
    data->SetString(parameterId, StdStringToString(legacy.upgraded));
    return;
  }
}
