/*
 * Makes node-safe names from arbitrary text and cuts node paths down to their short or leaf part.
 * Vertex-map channel names go through the same sanitising, so every user of a map must get its
 * channel name here to match.
 */
#include "plugin/util/core/OxNodeNames.h"

#include "plugin/util/text/StringUtils.h"

#include <cstring>

void SanitizeNodeName(const char* source, char* destination, std::size_t destinationSize) {
  if (!destination || destinationSize == 0) return;
  char* out = destination;
  char* const last = destination + destinationSize - 1;  // room for the terminating zero
  for (const char* in = source; in && *in && out < last; ++in) {
    const char c = *in;
    if (c == '#') continue;
    // The test works on bytes, so a character that takes two bytes in UTF-8 becomes two
    // underscores.
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                      c == '|' || c == '-' || c == '_';
    *out++ = keep ? c : '_';
  }
  *out = '\0';
}

std::string SanitizeNodeName(const std::string& source) {
  // Sanitising never lengthens the text, so one extra byte for the terminating zero is enough.
  std::string result(source.size() + 1, '\0');
  SanitizeNodeName(source.c_str(), result.data(), result.size());
  result.resize(std::strlen(result.c_str()));
  return result;
}

std::string GetNodeShortName(const char* path) {
  if (!path || !*path) return {};
  const std::string text(path);
  const size_t bar = text.rfind('|');
  // With a bar, the slash is searched for before it: in "/scene/mat1|shader" the bar is at 11 and
  // the slash at 6, leaving the four characters "mat1". A bar at 0 has nothing before it to
  // search.
  const size_t slash = bar == std::string::npos ? text.rfind('/') : (bar == 0 ? std::string::npos : text.rfind('/', bar - 1));
  if (slash == std::string::npos) return text;
  if (bar == std::string::npos) return text.substr(slash + 1);
  return text.substr(slash + 1, bar - slash - 1);
}

std::string GetNodeLeafName(const char* path) {
  if (!path || !*path) return {};
  const std::string text(path);
  // A bar wins even over a later slash: "a|b/c" gives "b/c".
  size_t cut = text.rfind('|');
  if (cut == std::string::npos) cut = text.rfind('/');
  return cut == std::string::npos ? text : text.substr(cut + 1);
}

std::string VertexMapChannelName(const std::string& mapName) {
  constexpr std::size_t kMaxMapNameLength = 127;
  constexpr std::size_t kMaxChannelNameLength = 255;
  // The cut comes before sanitising, so a '#' that is dropped still counts towards the 127 bytes.
  std::string name = "vmap_" + SanitizeNodeName(mapName.substr(0, kMaxMapNameLength));
  if (name.size() > kMaxChannelNameLength) name.resize(kMaxChannelNameLength);
  ToLowerCString(name.data());
  return name;
}
