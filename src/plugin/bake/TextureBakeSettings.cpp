/*
 * Supplies a bake's default filter, turns the UDIM text into zero-based (u, v) tiles, where the
 * set drops a tile listed twice, and resets the progress record between bakes.
 */
#include "plugin/bake/TextureBakeSettings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// A base-10 int32 after optional white space, trailing text ignored; false without digits
// or beyond the range.
bool ParseLeadingInt(const std::string& text, Int32& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtol sets errno only on failure, so an old ERANGE would reject a good number. The INT32
  // comparisons matter where long has 64 bits and strtol itself accepts more.
  errno = 0;
  const long parsed = std::strtol(begin, &end, 10);
  if (end == begin || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<Int32>(parsed);
  return true;
}

}  // namespace

TextureBakeSettings::TextureBakeSettings() : filterType(kGaussianFilterId) {
  filterParameters.SetFloat(ParamIds::kGaussianFilterWidth, 2.0);
}

void TextureBakeSettings::ParseUdimList(const String& text) {
  udimTiles.clear();
  const std::string list = StringToStdString(text);
  if (list.empty()) return;
  std::vector<std::string> pieces;
  SplitByChar(list.c_str(), ',', pieces);
  for (std::string piece : pieces) {
    Trim(piece);
    const std::size_t colon = piece.find(':');
    if (colon != std::string::npos) {
      Int32 u = 0, v = 0;
      // Both halves must begin with a number: "2:" leaves an empty second half, so the piece is
      // skipped and the rest of the list still counts.
      if (!ParseLeadingInt(piece.substr(0, colon), u) || !ParseLeadingInt(piece.substr(colon + 1), v)) {
        LogWarning("Bake Texture: UDIM tile '%s' is not a tile and is skipped", piece.c_str());
        continue;
      }
      udimTiles.insert({u, v});
      continue;
    }
    Int32 number = 0;
    if (!ParseLeadingInt(piece, number)) {
      LogWarning("Bake Texture: UDIM tile '%s' is not a tile and is skipped", piece.c_str());
      continue;
    }
    // Inverts UdimNumber: 1025 gives 24, so u = 24 % 10 = 4 and v = 24 / 10 = 2. Numbers up to
    // 1000 lie before the first tile and add nothing.
    if (number > 1000) udimTiles.insert({(number - 1001) % 10, (number - 1001) / 10});
  }
}

void TextureBakeProgress::Clear() {
  object = nullptr;
  itemIndex = itemCount = framesDone = frame = frameCount = udim = tileIndex = tileCount = 0;
}
