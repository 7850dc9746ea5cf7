/*
 * Carries the old text overlay over to overlay imagers, along two separate paths. Preset files are
 * read line by line onto an overlay node in a temporary universe, which is then written as a USD
 * imager preset. Settings kept on a document's renderer video post are copied into a new imager
 * video post in the same render settings. Both paths share the translation of position codes and
 * the renaming of text tokens, so a change to either affects files and documents alike.
 */
#include "plugin/imagers/LegacyTextOverlay.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_file.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "ox/ox.h"
#include "ox/types.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/registry/OstrelFonts.h"
#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/files/PluginFolders.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Settings of the renderer video post's legacy overlay.
enum : Int32 {
  // The second and third text lines follow kLegacyLine1 as 4202 and 4203, and the four margins run
  // from 4216 to 4219 in the order of kMarginNames. The code below counts on both sequences.
  kLegacyEnabled = 4200,
  kLegacyLine1 = 4201,
  kLegacyPosition = 4204,
  kLegacyFontSize = 4205,
  kLegacyFontColor = 4206,
  kLegacyBackgroundOpacity = 4207,
  kLegacyBackgroundColor = 4208,
  kLegacyMarginLeft = 4216,
};
constexpr const char* kMarginNames[] = {"margin_left", "margin_right", "margin_top", "margin_bottom"};

Int32 OverlayId(const char* parameter) { return ParamIdHash(std::string(EntryNames::kImagerOverlay) + "." + parameter); }

bool StartsWithNoCase(const std::string& text, const char* prefix) { return StartsWith(text.c_str(), prefix, false); }

// Numbers of a line; only those read.
std::vector<double> Numbers(const std::string& value, size_t most) {
  std::vector<double> numbers;
  const char* cursor = value.c_str();
  while (numbers.size() < most) {
    double number = 0.0;
    int consumed = 0;
    // The %n conversion reports how many characters were read, which moves the cursor to the next
    // number. Reading stops at the first text that is not a number: "0.5 1 x" with most = 3 gives
    // only 0.5 and 1.
    if (std::sscanf(cursor, "%lf%n", &number, &consumed) != 1) break;
    numbers.push_back(number);
    cursor += consumed;
  }
  return numbers;
}

std::string RestoreLineBreaks(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A preset keeps each setting on one line, so a line break in the text is written as a
    // backslash followed by "n". A backslash before any other character, or at the very end, is
    // copied unchanged.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The caller has to pass at least three numbers; the size is not checked here.
void SetRgb(OtNode* node, const char* name, const std::vector<double>& rgb) {
  OxNodeSetRGB(node, OtString(name), static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]));
}

// One setting line of a legacy preset on the overlay node.
void ApplyPresetLine(OtNode* node, const std::string& key, const std::string& value) {
  OxNodeSetStr(node, OtString(ParamNames::kFont), OtString(OstrelFonts::kOverlayFamily));
  if (key == "text") {
    // Line breaks are restored before the tokens are renamed. An empty text leaves the node's own
    // value alone.
    if (!value.empty())
      OxNodeSetStr(node, OtString(ParamNames::kText),
                   OtString(StringToStdString(UpgradeLegacyOverlayTokens(String(RestoreLineBreaks(value).c_str()))).c_str()));
  } else if (key == "position") {
    const std::vector<double> code = Numbers(value, 1);
    Int32 valign = 2, halign = 1;
    // A position without a readable number is passed on as 0, which is outside 1 to 6 and so gives
    // the default placement.
    LegacyOverlayPosition(code.empty() ? 0 : static_cast<Int32>(code[0]), valign, halign);
    OxNodeSetInt(node, OtString("valign"), valign);
    OxNodeSetInt(node, OtString("halign"), halign);
  } else if (key == "margin") {
    const std::vector<double> margins = Numbers(value, 4);
    // All four margins are written, with 0 for those not given: "10 20" sets left 10, right 20,
    // top 0 and bottom 0. Fractions are cut off, not rounded.
    for (size_t i = 0; i < 4; ++i)
      OxNodeSetInt(node, OtString(kMarginNames[i]), i < margins.size() ? static_cast<int>(margins[i]) : 0);
  } else if (key == "font_size") {
    const std::vector<double> size = Numbers(value, 1);
    OxNodeSetInt(node, OtString("font_size"), size.empty() ? 24 : static_cast<int>(size[0]));
  } else if (key == "font_color" || key == "background_color") {
    // A colour is set only when all three numbers were read.
    const std::vector<double> rgb = Numbers(value, 3);
    if (rgb.size() == 3) SetRgb(node, key.c_str(), rgb);
  } else if (key == "background_opacity") {
    // Like the colours, a missing opacity keeps the node's default, whereas a missing font size
    // falls back to 24.
    const std::vector<double> opacity = Numbers(value, 1);
    if (!opacity.empty()) OxNodeSetFlt(node, OtString("background_opacity"), static_cast<float>(opacity[0]));
  }
}

bool HasPresetHeader(const std::string& text) {
  const size_t end = text.find('\n');
  // Only the start of the first line is compared, without regard to case, so further text after
  // the words is accepted. A text without a line break is taken as one line.
  return StartsWithNoCase(end == std::string::npos ? text : text.substr(0, end), "# text overlay preset");
}

void ConvertPresetFile(const std::string& path, const Filename& targetFolder) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return;
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Other files are turned away before a universe is created. From here on, each way out has to
  // destroy the universe, which also holds the node.
  if (!HasPresetHeader(text)) return;
  const std::string name = GetFileBaseName(path);
  OtUniverse* universe = OxUniverse();
  OtNode* node = OxNode(universe, OtString(EntryNames::kImagerOverlay), OtString("Ostrel_overlay"));
  if (!node) {
    OxUniverseDestroy(universe);
    return;
  }
  ReadLegacyOverlayPreset(text, node);
  const Filename target = targetFolder + Filename(String((name + ".usda").c_str()));
  // An existing preset is never overwritten. This also makes a repeated conversion harmless to
  // presets that were converted earlier and edited since.
  if (GeFExist(target)) {
    RendererLogWarning("Ignore converting text overlay preset '%s'. Imager preset with the same name already exists.",
                       name.c_str());
  } else {
    OtParamValueMap* params = OxParamValueMap();
    // The mask limits the output to imager nodes, and binary is switched off so that the .usda
    // file is written as text.
    OxParamValueMapSetInt(params, OtString("mask"), static_cast<int>(OX_NODE_IMAGER));
    OxParamValueMapSetBool(params, OtString("binary"), false);
    OxParamValueMapSetBool(params, OtString("open_procs"), false);
    OxParamValueMapSetFlt(params, OtString(ParamNames::kFrame), 0.0f);
    OxParamValueMapSetBool(params, OtString("append"), false);
    if (!OxSceneWrite(universe, StringToStdString(target.GetString()).c_str(), params, nullptr))
      RendererLogError("Failed to convert text overlay preset '%s' to imager preset", name.c_str());
    OxParamValueMapDestroy(params);
  }
  OxUniverseDestroy(universe);
}

}  // namespace

bool ReadLegacyOverlayPreset(const std::string& text, OtNode* overlay) {
  if (!overlay || !HasPresetHeader(text)) return false;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // The value starts two characters after the first colon, past the usual space, and may contain
    // colons itself: "text: a:b" gives the key "text" and the value "a:b". The length test matters
    // for a line ending in its colon, where substr would throw for a position beyond the end.
    ApplyPresetLine(overlay, line.substr(0, colon), colon + 2 <= line.size() ? line.substr(colon + 2) : std::string());
  }
  return true;
}

void LegacyOverlayPosition(Int32 code, Int32& valign, Int32& halign) {
  // Codes 1 to 3 form one row and 4 to 6 the other, each with three columns. Code 1 gives valign 0
  // and halign 0, code 6 gives valign 2 and halign 2; any other code ends up like code 5, with
  // valign 2 and halign 1.
  if (code >= 1 && code <= 6) {
    valign = code <= 3 ? 0 : 2;
    halign = (code - 1) % 3;
  } else {
    valign = 2;
    halign = 1;
  }
}

String UpgradeLegacyOverlayTokens(const String& text) {
  static const std::map<std::string, std::string> kRenamed = {
      {"<device>", "<render_device>"},
      {"<render_time>", "<frame_time>"},
      {"<version>", "<dcc_version> / <plugin_version> / <ostrel_version>"},
  };
  const std::string source = StringToStdString(text);
  std::map<std::string, std::string> found;
  // A token reaches from a "<" to the next ">", both included, and only those in the table are
  // noted. Without one, the text is returned as it came in.
  for (size_t pos = source.find('<'); pos != std::string::npos;) {
    const size_t end = source.find('>', pos);
    if (end == std::string::npos) break;
    const auto renamed = kRenamed.find(source.substr(pos, end - pos + 1));
    if (renamed != kRenamed.end()) found.insert(*renamed);
    pos = source.find('<', end + 1);
  }
  if (found.empty()) return text;
  std::string result = source;
  // No replacement contains one of the old tokens, so the order does not matter and a second run
  // changes nothing. "<render_time> on <device>" becomes "<frame_time> on <render_device>".
  for (const auto& [token, value] : found) result = ReplaceAll(result.c_str(), token.c_str(), value.c_str());
  return String(result.c_str());
}

void ConvertTextOverlayPresets() {
  const Filename presets = GetUserPresetsFolder();
  const std::vector<std::string> files = ListFiles(StringToStdString((presets + Filename(String("text_overlay"))).GetString()), false);
  // Without any files, neither the target folder nor a renderer session is needed.
  if (files.empty()) return;
  const Filename target = presets + Filename(String("imager")) + Filename(String(EntryNames::kImagerOverlay));
  if (!GeFExist(target, true)) GeFCreateDirRec(target);
  RendererLogSettings log;
  log.consoleCallback = true;
  log.logMask = 4;
  // One session spans all the files, since ConvertPresetFile creates and destroys its universe
  // inside it. It has to be ended after the last file.
  BeginRendererSession(0, false, false, &log);
  for (const std::string& file : files) {
    const std::string name = GetFileName(file);
    // The suffix ".preset" has seven characters, so shorter names cannot match.
    if (name.size() < 7 || !EndsWith(name.c_str(), ".preset", false)) continue;
    ConvertPresetFile(file, target);
  }
  EndRendererSession();
}

void ConvertLegacyOverlayVideoPost(BaseDocument* doc) {
  if (!doc) return;
  for (RenderData* renderData = doc->GetFirstRenderData(); renderData; renderData = renderData->GetNext()) {
    // The first video post of the renderer's type holds the old settings. Render settings without
    // one, or with the overlay switched off, are left as they are.
    BaseVideoPost* renderer = renderData->GetFirstVideoPost();
    while (renderer && renderer->GetType() != kRendererVideoPostId) renderer = renderer->GetNext();
    if (!renderer) continue;
    const BaseContainer* legacy = renderer->GetDataInstance();
    if (!legacy->GetBool(kLegacyEnabled)) continue;
    BaseVideoPost* imager = BaseVideoPost::Alloc(kOstrelImagerVideoPostId);
    if (!imager) continue;
    if (BaseContainer* bc = GetImagerSettings(imager)) {
      bc->SetInt32(IMAGER_TYPE, EntryIds::kImagerOverlay);
      imager->SetName(String("Ostrel overlay"));
      std::string text = StringToStdString(legacy->GetString(kLegacyLine1));
      for (Int32 line : {kLegacyLine1 + 1, kLegacyLine1 + 2}) {
        const std::string more = StringToStdString(legacy->GetString(line));
        // Empty second and third lines are dropped instead of leaving a gap: "A", "" and "C"
        // become "A" and "C" on two lines.
        if (!more.empty()) text += "\n" + more;
      }
      bc->SetString(OverlayId("text"), UpgradeLegacyOverlayTokens(String(text.c_str())));
      Int32 valign = 2, halign = 1;
      // Unlike the settings below, the position is always written: a document that does not hold
      // it reads as 0 and gets valign 2 and halign 1.
      LegacyOverlayPosition(legacy->GetInt32(kLegacyPosition), valign, halign);
      bc->SetInt32(OverlayId("valign"), valign);
      bc->SetInt32(OverlayId("halign"), halign);
      // A setting the old document does not hold leaves the imager's own default: read as 0
      // it drew the text black at size 0 on a see-through box, where nothing shows.
      const auto held = [legacy](Int32 id) { return legacy->GetType(id) != DA_NIL; };
      for (Int32 i = 0; i < 4; ++i)
        if (held(kLegacyMarginLeft + i)) bc->SetInt32(OverlayId(kMarginNames[i]), legacy->GetInt32(kLegacyMarginLeft + i));
      if (held(kLegacyFontSize)) bc->SetInt32(OverlayId("font_size"), legacy->GetInt32(kLegacyFontSize));
      if (held(kLegacyFontColor)) bc->SetVector(OverlayId("font_color"), legacy->GetVector(kLegacyFontColor));
      if (held(kLegacyBackgroundOpacity))
        bc->SetFloat(OverlayId("background_opacity"), legacy->GetFloat(kLegacyBackgroundOpacity));
      if (held(kLegacyBackgroundColor))
        bc->SetVector(OverlayId("background_color"), legacy->GetVector(kLegacyBackgroundColor));
    }
    // Inserting at the end hands the imager over to the render settings and places it after the
    // video posts already there.
    renderData->InsertVideoPostLast(imager);
  }
}
