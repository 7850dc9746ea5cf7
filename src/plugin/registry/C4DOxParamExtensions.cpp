/*
 * Fills the extra host data that a parameter descriptor may own. The link and visibility
 * extensions hash the parameter name plus a suffix into host ids, while the preset extension
 * parses a metadata text into two containers, labels and values, that share their ids. All parsing
 * happens in the constructors; Clone is plain copy construction and parses nothing again.
 */
#include "plugin/registry/C4DOxParamExtensions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// The order must match kRayBits in the header, since one index selects the suffix, the id in
// rayIds and the visibility bit.
constexpr const char* kRaySuffixes[C4DOxParamVisibilityExtension::kRayCount] = {
    "_castsShadows", "_primary", "_diffusereflect", "_diffusetransmit",
    "_specularreflect", "_speculartransmit", "_volume", "_subsurface",
};

// strtol rules (leading blanks and a sign, digits up to the first other character); false
// when no digit was read or the value leaves the 32-bit range.
bool ParseInt32(const std::string& text, Int32& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so a stale ERANGE would reject a good
  // number.
  errno = 0;
  const long parsed = std::strtol(begin, &end, 10);
  // Where long has 32 bits only ERANGE reveals an overflow; where it has 64 bits the range test
  // does. "12abc" gives 12, while "abc" leaves end at begin and fails.
  if (end == begin || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<Int32>(parsed);
  return true;
}

// strtod rules; false when nothing was read.
bool ParseDouble(const std::string& text, double& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // value is overwritten even on failure, with 0, so callers must check the result before using
  // it.
  value = std::strtod(begin, &end);
  return end != begin;
}

}  // namespace

// A null name counts as empty, so the id is then the hash of "_link" alone.
C4DOxParamAdditionalLinkExtension::C4DOxParamAdditionalLinkExtension(const char* paramName)
    : linkId(ParamIdHash(std::string(paramName ? paramName : "") + "_link")) {}

std::unique_ptr<C4DOxParamExtension> C4DOxParamAdditionalLinkExtension::Clone() const {
  return std::make_unique<C4DOxParamAdditionalLinkExtension>(*this);
}

C4DOxParamVisibilityExtension::C4DOxParamVisibilityExtension(OtString paramName) {
  // For a parameter "vis", rayIds[1] is the hash of "vis_primary" and belongs to kRayBits[1], the
  // camera bit.
  for (int i = 0; i < kRayCount; ++i) rayIds[i] = ParamIdHash(paramName.str() + kRaySuffixes[i]);
}

std::unique_ptr<C4DOxParamExtension> C4DOxParamVisibilityExtension::Clone() const {
  return std::make_unique<C4DOxParamVisibilityExtension>(*this);
}

C4DOxParamPresetPopupExtension::C4DOxParamPresetPopupExtension(const char* fullName, Int32 rendererType,
                                                               const char* presetText, const char* callbackName)
    : labels(-1), values(-1) {
  const char* descriptor = fullName ? fullName : "";
  std::vector<std::string> items;
  SplitByChar(presetText, ';', items);
  Int32 id = kFirstPresetId;
  for (const std::string& item : items) {
    const std::size_t equals = item.find('=');
    const std::string label = item.substr(0, equals);
    // Without "=" the value is the preset's position, stored as Int32 whatever the renderer type:
    // "Low;High" gives ids 100 and 101 with values 100 - 99 = 1 and 2.
    if (equals == std::string::npos) {
      labels.SetString(id, StdStringToString(label));
      values.SetInt32(id, id - (kFirstPresetId - 1));
      ++id;
      continue;
    }
    const std::string valueText = item.substr(equals + 1);
    switch (rendererType) {
      case OX_TYPE_BYTE:
      case OX_TYPE_INT:
      case OX_TYPE_UINT:
      case OX_TYPE_ENUM: {
        Int32 value = 0;
        if (!ParseInt32(valueText, value)) {
          LogWarning("Invalid preset value in %s: %s", descriptor, item.c_str());
          // This continues the item loop, not the switch, so id does not advance and ids stay
          // contiguous: for an integer type, "A=1;B=x;C=3" gives A 100 and C 101.
          continue;
        }
        values.SetInt32(id, value);
        break;
      }
      case OX_TYPE_FLOAT: {
        double value = 0.0;
        if (!ParseDouble(valueText, value)) {
          LogWarning("Invalid preset value in %s: %s", descriptor, item.c_str());
          continue;
        }
        values.SetFloat(id, value);
        break;
      }
      case OX_TYPE_RGB:
      case OX_TYPE_RGBA:
      case OX_TYPE_VECTOR: {
        std::vector<std::string> pieces;
        SplitByChar(valueText.c_str(), ',', pieces);
        double xyz[3] = {};
        // The size test comes first so that the three pieces exist when read; a fourth one, such
        // as an alpha, is ignored.
        const bool parsed = pieces.size() >= 3 && ParseDouble(pieces[0], xyz[0]) && ParseDouble(pieces[1], xyz[1]) &&
                            ParseDouble(pieces[2], xyz[2]);
        if (!parsed) {
          LogWarning("Invalid preset vector value in %s: %s", descriptor, item.c_str());
          continue;
        }
        values.SetVector(id, Vector(xyz[0], xyz[1], xyz[2]));
        break;
      }
      default:
        break;  // booleans, strings: a label without a value
    }
    // The label is stored only after the value parsed, so a rejected item leaves no trace in
    // either container.
    labels.SetString(id, StdStringToString(label));
    ++id;
  }
  callback = callbackName ? callbackName : "";
}

std::unique_ptr<C4DOxParamExtension> C4DOxParamPresetPopupExtension::Clone() const {
  return std::make_unique<C4DOxParamPresetPopupExtension>(*this);
}
