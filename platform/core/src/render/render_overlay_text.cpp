#include "render_overlay_text.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <sstream>

#include "ox/node.h"
#include "ox/universe.h"
#include "ox/version.h"

namespace ox::render {
namespace {

std::string Number(float value) {
  char text[32];
  if (std::fabs(value - std::round(value)) < 1e-4f) std::snprintf(text, sizeof text, "%d", static_cast<int>(std::lround(value)));
  else std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

std::string LocalTime(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  return std::strftime(text, sizeof text, format, &local) ? text : "";
}

std::map<std::string, std::string> TokenValues(const OtUniverse* universe) {
  std::map<std::string, std::string> values;
  if (const OtNode* options = universe ? OxUniverseGetOptions(universe) : nullptr) {
    values["<frame>"] = Number(OxNodeGetFlt(options, "frame"));
    values["<fps>"] = Number(OxNodeGetFlt(options, "fps"));
    values["<resolution>"] = std::to_string(OxNodeGetInt(options, "xres")) + " x " + std::to_string(OxNodeGetInt(options, "yres"));
    values["<samples>"] = std::to_string(OxNodeGetInt(options, "AA_samples"));
    values["<render_device>"] = OxNodeGetInt(options, "render_device") == 1 ? "GPU" : "CPU";
  }
  values["<date>"] = LocalTime("%Y-%m-%d");
  values["<time>"] = LocalTime("%H:%M:%S");
  values["<ostrel_version>"] = OxGetVersionString();
  utsname system{};
  values["<os>"] = uname(&system) == 0 ? std::string(system.sysname) + " " + system.release : "";
  char host[256] = {};
  values["<hostname>"] = gethostname(host, sizeof host - 1) == 0 ? host : "";
  return values;
}

}  // namespace

std::string ExpandOverlayTokens(const std::string& text, const OtUniverse* universe) {
  if (text.find('<') == std::string::npos) return text;
  const std::map<std::string, std::string> values = TokenValues(universe);
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('<', at);
    const std::size_t close = open == std::string::npos ? open : text.find('>', open);
    if (close == std::string::npos) break;
    out.append(text, at, open - at);
    const auto found = values.find(text.substr(open, close + 1 - open));
    out += found != values.end() ? found->second : text.substr(open, close + 1 - open);
    at = close + 1;
  }
  if (at < text.size()) out.append(text, at, std::string::npos);
  return out;
}

std::vector<std::string> WrapOverlayLines(const std::vector<std::string>& lines, std::size_t columns) {
  if (columns == 0) columns = 1;
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) {
    std::istringstream words(line);
    std::string current;
    for (std::string word; words >> word;) {
      if (!current.empty() && current.size() + 1 + word.size() > columns) {
        wrapped.push_back(current);
        current.clear();
      }
      while (word.size() > columns) {
        if (!current.empty()) {
          wrapped.push_back(current);
          current.clear();
        }
        wrapped.push_back(word.substr(0, columns));
        word.erase(0, columns);
      }
      if (word.empty()) continue;
      current += current.empty() ? word : " " + word;
    }
    wrapped.push_back(current);
  }
  return wrapped;
}

}  // namespace ox::render
