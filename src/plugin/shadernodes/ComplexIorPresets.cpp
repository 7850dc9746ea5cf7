/*
 * Holds the list of complex_ior presets, a built-in table followed by the user's preset files, and
 * reads, writes and deletes those files. Load() rebuilds the whole list from the table and the
 * folder, and saving or deleting changes the disk first and then calls Load(), so the list mirrors
 * the folder rather than being edited in place. Each rebuild ends the life of pointers that Find()
 * gave out. A preset's name is its file name, so names are checked before a path made from them is
 * written or removed.
 */
#include "plugin/shadernodes/ComplexIorPresets.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/files/PluginFolders.h"
#include "plugin/util/files/ReplacingFile.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The version number follows directly, so a written file starts with "# complex_ior preset v1".
// The parser needs this prefix and accepts any version after it.
constexpr const char* kHeader = "# complex_ior preset v";
constexpr int kVersion = 1;
constexpr const char* kSuffix = ".preset";
// The longest path the host's 8-bit C text of a file name holds.
constexpr size_t kMaxPathBytes = 511;

struct BuiltIn {
  const char* name;
  float n[3];
  float k[3];
};

// Single-precision values, as the renderer's tables hold them.
constexpr BuiltIn kBuiltIns[] = {
    {"aluminum", {1.3424f, 0.96526f, 0.61692f}, {7.4737f, 6.3996f, 5.3036f}},
    {"copper", {0.27105f, 0.67693f, 1.3164f}, {3.6092f, 2.6247f, 2.2921f}},
    {"gold", {0.18309f, 0.42203f, 1.373f}, {3.4241f, 2.3461f, 1.7706f}},
    {"iron", {2.9114f, 2.9497f, 2.5845f}, {3.0893f, 2.9318f, 2.767f}},
    {"lead", {1.91f, 1.83f, 1.44f}, {3.51f, 3.4f, 3.18f}},
    {"magnesium", {0.44156f, 0.31501f, 0.21917f}, {6.0633f, 5.0363f, 4.0295f}},
    {"mercury", {2.0733f, 1.5523f, 1.0606f}, {5.3383f, 4.651f, 3.8628f}},
    {"nickel", {2.0592f, 1.8179f, 1.621f}, {3.7574f, 3.274f, 2.6932f}},
    {"platinum", {2.3757f, 2.0847f, 1.8453f}, {4.2654f, 3.7153f, 3.1365f}},
    {"silver", {0.15943f, 0.14512f, 0.13547f}, {3.929f, 3.19f, 2.3809f}},
    {"sodium", {0.042564f, 0.051964f, 0.077088f}, {2.7655f, 2.2872f, 1.7494f}},
};


const char* SkipSpaces(const char* at, const char* end) {
  while (at < end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n' || *at == '\v' || *at == '\f')) ++at;
  return at;
}

// As "%d": an integer after optional white space; the value stays when none parses.
void ReadInt(const std::string& text, size_t from, Int32& value) {
  if (from > text.size()) return;
  const char* end = text.data() + text.size();
  const char* at = SkipSpaces(text.data() + from, end);
  // std::from_chars takes no leading plus sign, which "%d" would accept.
  if (at < end && *at == '+') ++at;
  Int32 parsed = 0;
  // Text after the number is ignored, so "12abc" gives 12. A number too large for Int32 is an
  // error and leaves the value alone.
  if (std::from_chars(at, end, parsed).ec == std::errc()) value = parsed;
}

// As "%f %f %f" into single precision: values up to the first that does not parse.
void ReadVector(const std::string& text, size_t from, Vector& value) {
  if (from > text.size()) return;
  const char* end = text.data() + text.size();
  const char* at = text.data() + from;
  for (int channel = 0; channel < 3; ++channel) {
    at = SkipSpaces(at, end);
    if (at < end && *at == '+') ++at;
    float parsed = 0.0f;
    const std::from_chars_result result = std::from_chars(at, end, parsed);
    if (result.ec != std::errc()) return;
    value[channel] = static_cast<Float>(parsed);
    at = result.ptr;
  }
}

// Always six decimals and a point whatever the locale, as std::from_chars expects when the file is
// read back. 0.27105 becomes "0.271050".
std::string FormatNumber(Float value) {
  char buffer[64];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

std::string FolderPath() { return FilenameToStdString(GetComplexIorPresetFolder()); }

}  // namespace

// Fills the preset in place: a key that is absent keeps the caller's value, and of a repeated key
// the last line wins. False means only that the header is missing; a bad number doesn't fail the
// file.
bool ParseComplexIorPreset(const std::string& text, ComplexIorPreset& preset) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || !StartsWith(line.c_str(), kHeader, false)) return false;
  Int32 version = kVersion;  // read, and the same for every version
  ReadInt(line, std::strlen(kHeader), version);
  while (std::getline(lines, line)) {
    const size_t colon = line.find(':');
    // Passes over lines without a colon, such as the blank one after the header. Keys must match
    // exactly, and unknown ones are ignored.
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    if (key == "mode") ReadInt(line, colon + 1, preset.mode);
    else if (key == "n") ReadVector(line, colon + 1, preset.n);
    else if (key == "k") ReadVector(line, colon + 1, preset.k);
  }
  return true;
}

std::string FormatComplexIorPreset(const ComplexIorPreset& preset) {
  std::string text = std::string(kHeader) + std::to_string(kVersion) + "\n\n";
  text += "mode: " + std::to_string(preset.mode) + "\n";
  text += "n: " + FormatNumber(preset.n.x) + " " + FormatNumber(preset.n.y) + " " + FormatNumber(preset.n.z) + "\n";
  text += "k: " + FormatNumber(preset.k.x) + " " + FormatNumber(preset.k.y) + " " + FormatNumber(preset.k.z) + "\n";
  return text;
}

// Built-ins go in first and Find() returns the first match, so a user file whose name gives the
// same id as a built-in is listed but not found by id.
void ComplexIorPresets::Load() {
  presets.clear();
  for (const BuiltIn& builtIn : kBuiltIns) {
    ComplexIorPreset preset;
    preset.name = builtIn.name;
    preset.id = NameId(preset.name);
    preset.n = Vector(builtIn.n[0], builtIn.n[1], builtIn.n[2]);
    preset.k = Vector(builtIn.k[0], builtIn.k[1], builtIn.k[2]);
    presets.push_back(preset);
  }
  const std::string folder = FolderPath();
  std::error_code error;
  // The error code keeps an unreadable or missing folder from throwing; the list then holds just
  // the built-ins.
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return;
  std::vector<std::string> paths = ListFiles(folder, true);
  // Sorting by path makes the order independent of how the folder is listed.
  std::sort(paths.begin(), paths.end());
  for (const std::string& path : paths) {
    if (!EndsWith(path.c_str(), kSuffix, false)) continue;
    std::ifstream file(path, std::ios::binary);
    if (!file) continue;
    std::stringstream text;
    text << file.rdbuf();
    ComplexIorPreset preset;
    if (!ParseComplexIorPreset(text.str(), preset)) {
      LogError("invalid complex_ior preset: %s", path.c_str());
      LogError("   missing header: %s[version]", kHeader);
      // One bad file is logged and skipped, and the rest still load.
      continue;
    }
    preset.name = GetFileBaseName(path);
    preset.id = NameId(preset.name);
    preset.user = true;
    presets.push_back(preset);
  }
}

// The pointer leads into the list's own storage and is good only until the next Load(). Null when
// no preset has the id.
const ComplexIorPreset* ComplexIorPresets::Find(Int32 id) const {
  for (const ComplexIorPreset& preset : presets)
    if (preset.id == id) return &preset;
  return nullptr;
}

ComplexIorPresets& GetComplexIorPresets() {
  // Loaded once, on first use. Files changed outside the plugin show up only after another Load().
  static ComplexIorPresets presets = [] {
    ComplexIorPresets loaded;
    loaded.Load();
    return loaded;
  }();
  return presets;
}

Filename GetComplexIorPresetFolder() {
  const std::string base = FilenameToStdString(GetUserDataFolder());
  if (base.empty()) return Filename();
  return StdStringToFilename((std::filesystem::path(base) / "presets" / EntryNames::kComplexIor).string());
}

// Joins the name as it stands, so callers that touch the disk check it with
// IsValidComplexIorPresetName() first.
std::string ComplexIorPresetPath(const std::string& name) {
  return (std::filesystem::path(FolderPath()) / (name + kSuffix)).string();
}

bool IsValidComplexIorPresetName(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  // A separator could lead out of the preset folder. ".." is refused anywhere, so "a..b" is
  // invalid too.
  if (name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) return false;
  // The unsigned cast matters: where char is signed, the bytes of a UTF-8 name are negative and
  // would be taken for control characters.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  // The limit covers the whole path in bytes, folder and suffix included: 511 passes, 512 doesn't.
  // How long a name may be thus depends on the user's folder.
  return ComplexIorPresetPath(name).size() <= kMaxPathBytes;
}

// Null is a success with nothing to do. The preset may be an element of this same list, so it must
// not be read after Load(), which destroys the elements.
bool SaveComplexIorPreset(ComplexIorPresets& list, const ComplexIorPreset* preset) {
  if (!preset) return true;
  if (!IsValidComplexIorPresetName(preset->name)) {
    ShowWarningBox("Invalid complex_ior preset name\n\n%s", preset->name.c_str());
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(FolderPath(), error);  // a failure shows when the file is opened
  const std::string path = ComplexIorPresetPath(preset->name);
  // A failed save leaves the preset of that name as it was.
  if (!WriteFileReplacing(path, FormatComplexIorPreset(*preset))) {
    ShowWarningBox("Failed to save complex_ior preset\n\n%s", path.c_str());
    return false;
  }
  list.Load();
  return true;
}

bool DeleteComplexIorPreset(ComplexIorPresets& list, const ComplexIorPreset* preset) {
  if (!preset) return true;
  if (!IsValidComplexIorPresetName(preset->name)) {
    ShowWarningBox("Invalid complex_ior preset name\n\n%s", preset->name.c_str());
    return false;
  }
  const std::string path = ComplexIorPresetPath(preset->name);
  std::error_code error;
  // A preset without a file, such as a built-in, counts as deleted: the list is reloaded and a
  // built-in is still in it afterwards.
  if (!std::filesystem::exists(path, error)) {
    list.Load();
    return true;
  }
  // Also false when the file vanished after the check above, so that case warns as well and the
  // list isn't reloaded.
  if (!std::filesystem::remove(path, error)) {
    ShowWarningBox("Failed to delete complex_ior preset\n\n%s", path.c_str());
    return false;
  }
  list.Load();
  return true;
}
