/*
 * Replaces overlay tokens that can be answered from the host document and builds the menu that
 * offers tokens to the user. ExpandOverlayTokens collects the tokens of a text, keeps those
 * IsExpandedOverlayToken accepts, gets a value for each from EvaluateOverlayToken and replaces
 * them together at the end. Tokens it does not accept, such as "<frame>", stay in the text as they
 * are. A new fixed token needs an entry in the list of expanded tokens as well as a branch in
 * EvaluateOverlayToken.
 */
#include "plugin/translators/scene/OverlayTokens.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <map>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_takes.h"
#include "plugin/translators/scene/OverlayAttributeTokens.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/host/HostTexts.h"
#include "plugin/util/ids/PluginVersion.h"

namespace {

// The fixed tokens expanded here (the attribute tokens of objects, render settings and the
// active camera are recognised by their prefixes).
constexpr const char* kExpandedTokens[] = {"<author>",         "<camera>", "<dcc_version>", "<focal_length>",
                                           "<plugin_version>", "<scene>",  "<take>"};
constexpr const char* kHostName = "Cinema 4D";

// The order matters, since BuildOverlayTokenMenu derives each id from the position:
// "<ostrel_version>" gets 100, "<author>" 101. An entry put in the middle shifts the ids of those
// after it.
constexpr const char* kMenuEntries[] = {
    "<ostrel_version>", "<author>", "<camera>", "<cpu_info>", "<date>", "<dcc_version>", "<focal_length>", "<fov>",
    "<fps>", "<frame>", "<frame_time>", "<gpu_driver>", "<gpu_info>", "<gpu_memory>", "<hostname>", "<memory>",
    "<os>", "<plugin_version>", "<render_device>", "<render_device_info>", "<resolution>", "<samples>", "<scene>",
    "<take>", "<time>", "<timecode>", "---", "<object:object_name.attribute>", "<render_settings:attribute>",
    "<active_camera:attribute>"};
constexpr Int32 kFirstMenuId = 100;

// Falls back to the active document when none is given, so camera tokens can work without one.
BaseObject* RenderCamera(BaseDocument* doc) {
  BaseDocument* source = doc ? doc : GetActiveDocument();
  return source ? GetRenderViewCamera(source) : nullptr;
}

// The focal length with two decimals when it has a fraction, else none.
std::string FocalLengthText(Float value) {
  char buffer[64];
  // The small tolerance hides rounding noise just above a whole number: 36.00001 prints as "36",
  // while 35.5 prints as "35.50".
  const bool whole = std::fmod(value, 1.0) <= 0.0001;
  std::snprintf(buffer, sizeof buffer, whole ? "%.0f" : "%.2f", value);
  return buffer;
}

}  // namespace

// Attribute tokens are known by their prefix, as their remainder is free text; the fixed ones must
// match exactly.
bool IsExpandedOverlayToken(const std::string& token) {
  for (const char* prefix : {"<object:", "<render_settings:", "<active_camera:"})
    if (StartsWith(token.c_str(), prefix, false)) return true;
  for (const char* expanded : kExpandedTokens)
    if (token == expanded) return true;
  return false;
}

// An unknown token comes back unchanged, and so do the attribute tokens and "<scene>" when there
// is no document. Other tokens without a source give empty text, except "<camera>", which gives
// "unknown".
std::string EvaluateOverlayToken(const std::string& token, BaseDocument* doc) {
  if (token.empty()) return std::string();
  if (doc && StartsWith(token.c_str(), "<object:", false)) return EvaluateObjectToken(token, doc);
  if (doc && StartsWith(token.c_str(), "<render_settings:", false)) return EvaluateRenderSettingsToken(token, doc);
  if (doc && StartsWith(token.c_str(), "<active_camera:", false)) return EvaluateActiveCameraToken(token, doc);
  if (token == "<scene>" && doc) {
    Filename name = doc->GetDocumentName();
    name.ClearSuffix();
    return StringToStdString(name.GetString());
  }
  if (token == "<camera>") {
    BaseObject* camera = RenderCamera(doc);
    return camera ? StringToStdString(camera->GetName()) : std::string("unknown");
  }
  if (token == "<focal_length>") {
    BaseObject* camera = RenderCamera(doc);
    // Other object types can serve as the view camera but lack this setting, so they print
    // nothing.
    if (!camera || camera->GetType() != Ocamera) return std::string();
    return FocalLengthText(camera->GetDataInstance()->GetFloat(CAMERA_FOCUS, 36.0));
  }
  if (token == "<take>") {
    TakeData* takes = doc ? doc->GetTakeData() : nullptr;
    BaseTake* take = takes ? takes->GetCurrentTake() : nullptr;
    return take ? StringToStdString(take->GetName()) : std::string();
  }
  if (token == "<author>") {
    const BaseContainer* settings = doc ? doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT) : nullptr;
    return settings ? StringToStdString(settings->GetString(DOCUMENT_INFO_AUTHOR)) : std::string();
  }
  if (token == "<dcc_version>") return std::string(kHostName) + " " + std::to_string(GetC4DVersion());
  if (token == "<plugin_version>") return std::string("Tamrik ") + kTamrikVersion;
  return token;
}

String ExpandOverlayTokens(const String& text, BaseDocument* doc) {
  const std::string source = StringToStdString(text);
  if (source.empty()) return String();
  std::map<std::string, std::string> values;
  for (size_t pos = source.find('<'); pos != std::string::npos;) {
    const size_t end = source.find('>', pos);
    // A bracket that is never closed ends the scan; tokens found before it are still replaced.
    if (end == std::string::npos) break;
    const std::string token = source.substr(pos, end - pos + 1);
    // A token used several times has one entry in the map, so all its occurrences get the same
    // text.
    if (IsExpandedOverlayToken(token)) values[token] = EvaluateOverlayToken(token, doc);
    pos = source.find('<', end + 1);
  }
  if (values.empty()) return text;
  // One pass per found token, in key order: a value holding a token that sorts after its own
  // is expanded as well, one holding an earlier token is not; the passes end with the tokens.
  return ReplaceTokensInString(text, values);
}

BaseContainer BuildOverlayTokenMenu() {
  BaseContainer menu(-1);  // no id
  Int32 id = kFirstMenuId;
  for (const char* entry : kMenuEntries) {
    if (std::string(entry) == "---")
      menu.InsData(0, GeData(String(entry)));
    else
      menu.SetString(id, String(entry));
    // The separator uses up a number too, though it is stored under id 0: it stands at position
    // 26, so the object token after it gets 127.
    ++id;
  }
  return menu;
}
