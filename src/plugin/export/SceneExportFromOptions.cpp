#include "plugin/export/SceneExportFromOptions.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "c4d_basedraw.h"
#include "c4d_documentload.h"
#include "plugin/export/OstrelSceneExportCommand.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxSceneFormats.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// Format names are compared in upper case in a 256-character buffer.
constexpr std::size_t kMaxFormatNameLength = 255;

// The keys read before the others.
constexpr const char* kSceneKey = "scene";
constexpr const char* kFormatKey = "format";

enum class ItemKind { Switch, Integer, Format, File };
struct ItemRow {
  const char* key;
  ItemKind kind;
  Int32 entry;
  bool switchValue = true;
};
const ItemRow kItems[] = {
    {"filename", ItemKind::File, kSceneExportFile},
    {kFormatKey, ItemKind::Format, kSceneExportFormat},
    {"compressed", ItemKind::Switch, kSceneExportCompressed},
    {"asciiOsc", ItemKind::Switch, kSceneExportBinary, false},
    {"expandProcedurals", ItemKind::Switch, kSceneExportExpandProcedurals},
    {"mask", ItemKind::Integer, kSceneExportMask},
    {"exportType", ItemKind::Integer, kSceneExportType},
    {"exportObjectHierarchy", ItemKind::Switch, kSceneExportHierarchy},
    {"startFrame", ItemKind::Integer, kSceneExportFirstFrame},
    {"endFrame", ItemKind::Integer, kSceneExportLastFrame},
    {"frameStep", ItemKind::Integer, kSceneExportFrameStep},
};

// An item's key and value ("key=value"; a bare key has an empty value).
std::pair<std::string, std::string> SplitItem(const std::string& item) {
  const std::size_t equals = item.find('=');
  return {item.substr(0, equals), equals == std::string::npos ? std::string() : item.substr(equals + 1)};
}

// The value of the last item of the key; empty when none has it.
std::string LastValueOf(const std::vector<std::string>& items, const char* key) {
  std::string value;
  for (const std::string& item : items)
    if (auto [itemKey, itemValue] = SplitItem(item); itemKey == key) value = std::move(itemValue);
  return value;
}

Int32 FormatIdForName(const std::string& value) {
  std::string upper = value;
  ToUpperCString(upper.data());
  if (const SceneFormatInfo* format = C4DOxSceneFormats::GetInstance(true)->FindByUpperCaseName(upper.c_str()))
    return format->id;
  return ParamIdHash(upper);
}

void ApplyItem(const ItemRow& row, const std::string& key, const std::string& value, BaseContainer& options) {
  switch (row.kind) {
    case ItemKind::Switch:
      options.SetBool(row.entry, row.switchValue);
      break;
    case ItemKind::File:
      options.SetFilename(row.entry, Filename(String(value)));
      break;
    case ItemKind::Integer: {
      Bool error = false;
      const Int32 number = String(value).ParseToInt32(&error);
      if (error || value.empty()) {
        LogWarning("Scene export option %s takes a whole number, not: %s", key.c_str(), value.c_str());
        return;
      }
      options.SetInt32(row.entry, number);
      break;
    }
    case ItemKind::Format:
      if (value.size() > kMaxFormatNameLength) {
        LogWarning("Scene export option format is longer than %d characters and is ignored",
                   static_cast<int>(kMaxFormatNameLength));
        return;
      }
      options.SetInt32(row.entry, FormatIdForName(value));
      break;
  }
}

void ActivateCamera(BaseDocument* document, const std::string& name) {
  BaseList2D* camera = FindObjectByName(name.c_str(), Ocamera);
  if (!camera) {
    LogWarning("No camera with name '%s' found, scene camera is used.", name.c_str());
    return;
  }
  LogInfo("Activate camera: %s", StringToStdString(camera->GetName()).c_str());
  if (BaseDraw* view = document->GetRenderBaseDraw()) view->SetSceneCamera(static_cast<BaseObject*>(camera));
}

// The names of the formats the renderer writes, each with its extensions: "OSC (.osc,
// .osc.gz), USD (.usd, .usda)".
std::string WritableFormats() {
  std::string text;
  for (const SceneFormatInfo& format : C4DOxSceneFormats::GetInstance(true)->List()) {
    if (!format.canWrite) continue;
    std::string extensions;
    for (const std::string& extension : format.extensions) extensions += (extensions.empty() ? "" : ", ") + extension;
    text += (text.empty() ? "" : ", ") + format.name + (extensions.empty() ? "" : " (" + extensions + ")");
  }
  return text.empty() ? "none" : text;
}

}  // namespace

SceneExportRequest ParseSceneExportOptions(const char* text) {
  SceneExportRequest request;
  std::vector<std::string> items;
  if (text && *text) SplitByChar(text, ';', items);
  for (const std::string& item : items) {
    const auto [key, value] = SplitItem(item);
    if (key == kSceneKey) {
      request.scene = Filename(String(value));
    } else if (key == "take") {
      request.take = value;
    } else if (key == "camera") {
      request.cameras.push_back(value);
    } else {
      for (const ItemRow& row : kItems)
        if (key == row.key) ApplyItem(row, key, value, request.options);
    }
  }
  return request;
}

bool RunSceneExportFromOptions(const char* text) {
  // The scene comes first: without one nothing else is read (the format names would start
  // the renderer to look them up).
  std::vector<std::string> items;
  if (text && *text) SplitByChar(text, ';', items);
  const std::string scene = LastValueOf(items, kSceneKey);
  if (scene.empty()) {
    LogError("No scene is specified for OSC export. Use the 'scene=' parameter in the OSC export options.");
    return false;
  }
  LogInfo("Load scene: %s", scene.c_str());
  const SceneExportRequest request = ParseSceneExportOptions(text);
  // A format the renderer does not write leaves the choice to the file's extension: said,
  // since the file may not be what was asked for.
  if (const Int32 format = request.options.GetInt32(kSceneExportFormat, 0);
      format != 0 && !C4DOxSceneFormats::GetInstance(true)->Get(format)) {
    const std::string name = LastValueOf(items, kFormatKey);
    LogWarning("The renderer writes no scene format named \"%s\": the file's extension decides the format; the "
               "formats it writes: %s",
               name.c_str(), WritableFormats().c_str());
  }
  if (!LoadFile(request.scene)) {
    LogError("Failed to load scene: %s", scene.c_str());
    return false;
  }
  BaseDocument* document = GetActiveDocument();
  if (!document) return false;
  if (!request.take.empty()) {
    LogInfo("Select take: %s", request.take.c_str());
    // Said as a missing camera is: the scene would otherwise come out in the current take
    // without a word, as if it were the one asked for.
    if (!FindTakeByName(document, String(request.take)))
      LogWarning("No take with name '%s' found, current take is used.", request.take.c_str());
    SelectTakeByName(document, String(request.take));
  }
  for (const std::string& camera : request.cameras) ActivateCamera(document, camera);
  if (BaseContainer* settings = document->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT))
    settings->SetContainer(kSceneExportCommandId, request.options);
  CallCommand(kSceneExportCommandId, 0);
  return true;
}
