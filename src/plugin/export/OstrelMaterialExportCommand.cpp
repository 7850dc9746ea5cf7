/*
 * Carries out material export requests, which travel as a container in the document settings under
 * the export command's id. ExecuteSubID reads the request, picks an exporter by format and mode,
 * and writes the result code back into the same container. RunMaterialExportFromOptions is the
 * text route to it: it loads the scene, parses "key=value" pieces into such a container, checks
 * what is lacking, stores the container, calls the command and reads the result. The request must
 * therefore be in the settings before the command runs.
 */
#include "plugin/export/OstrelMaterialExportCommand.h"

#include "c4d_documentload.h"
#include "c4d_registry.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/export/MaterialxExporter.h"
#include "plugin/export/OstrelMaterialImportCommand.h"
#include "plugin/export/OstrelMaterialOscExporter.h"
#include "plugin/export/SceneExporter.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// Entries 100 to 1099 allow 1099 - 100 + 1 = 1000 links; entries beyond that are not read.
constexpr Int32 kFirstLink = 100;
constexpr Int32 kLastLink = 1099;
constexpr Int32 kAnotherRenderRunning = 101;
constexpr const char* kDefaultLook = "look1";

// An empty text gives an empty list without being split, and the callers read that as no names
// given.
std::vector<std::string> Names(const String& text) {
  std::vector<std::string> names;
  const std::string value = StringToStdString(text);
  if (!value.empty()) SplitByChar(value.c_str(), ',', names);
  return names;
}

// The elements linked in entries 100, 101, ... of a sub-container, up to the first empty one.
template <typename T>
std::vector<T*> Linked(const BaseContainer& links, BaseDocument* document) {
  std::vector<T*> out;
  // The links must be stored without gaps: with entries 100, 101 and 103 filled, the loop stops at
  // 102 and returns two elements. T has to fit what the entry holds, as the cast does not check
  // it.
  for (Int32 id = kFirstLink; id <= kLastLink; ++id) {
    BaseList2D* element = links.GetLink(id, document);
    if (!element) break;
    out.push_back(static_cast<T*>(element));
  }
  return out;
}

// Both codes are logged as an interruption, not as an error. They are still not 0, so ExecuteSubID
// returns false for them.
bool IsInterrupted(Int32 code) { return code == 1 || code == 6; }

void ReportMaterialxResult(Int32 code) {
  if (code == 0)
    LogInfo("MaterialX export finished successfully");
  else if (IsInterrupted(code))
    LogInfo("MaterialX export is interrupted!");
  else if (code == kAnotherRenderRunning)
    LogWarning("Another render process is running. Please wait until it is finished.");
  else
    LogError("MaterialX export failed!");
}

// Ties a key of the options text to its container entry; the kind tells ParseMaterialExportOptions
// how to convert the value. A new key of an existing kind needs only a row in the table below.
struct KeyRow {
  const char* key;
  Int32 entry;
  enum Kind { File, Text, Format, Mode, Off } kind;
};
// "scene" has no row, because it goes to the caller as a file name and not into the container.
const KeyRow kKeys[] = {
    {"filename", kMaterialExportFile, KeyRow::File},       {"materials", kMaterialExportMaterials, KeyRow::Text},
    {"format", kMaterialExportFormat, KeyRow::Format},     {"mtlx_mode", kMaterialExportMtlxMode, KeyRow::Mode},
    {"look", kMaterialExportLook, KeyRow::Text},           {"relativeOff", kMaterialExportRelative, KeyRow::Off},
    {"properties", kMaterialExportProperties, KeyRow::Text}, {"objects", kMaterialExportObjects, KeyRow::Text},
};

}  // namespace

// Materials and objects may come as comma-separated names, as the options text gives them, or as a
// sub-container of links. The document must not be null, since names are looked up in it.
MaterialExportOptions ReadMaterialExportOptions(const BaseContainer& container, BaseDocument* document) {
  MaterialExportOptions options;
  // The parser stores a Filename, but a request may also carry the path as a plain string, so both
  // types are accepted. With another type the name stays empty and the export functions report it.
  const GeData& file = container.GetData(kMaterialExportFile);
  if (file.GetType() == DA_STRING)
    options.filename = Filename(file.GetString());
  else if (file.GetType() == DA_FILENAME)
    options.filename = file.GetFilename();
  const GeData& materials = container.GetData(kMaterialExportMaterials);
  if (materials.GetType() == DA_STRING) {
    // A name that the document does not have is dropped here without a message; the text route has
    // warned of it before, in MissingMaterialExportItems.
    for (const std::string& name : Names(materials.GetString()))
      if (BaseMaterial* material = document->SearchMaterial(String(name))) options.materials.push_back(material);
  } else if (materials.GetType() == DA_CONTAINER) {
    options.materials = Linked<BaseMaterial>(container.GetContainer(kMaterialExportMaterials), document);
  }
  options.look = container.GetString(kMaterialExportLook);
  // Without this entry paths are relative, which is why the text has a key to turn that off and
  // none to turn it on.
  options.relative = container.GetBool(kMaterialExportRelative, true);
  options.properties = container.GetString(kMaterialExportProperties);
  const GeData& objects = container.GetData(kMaterialExportObjects);
  if (objects.GetType() == DA_STRING) {
    for (const std::string& name : Names(objects.GetString()))
      if (BaseList2D* object = FindObjectByName(name.c_str(), -1)) options.objects.push_back(static_cast<BaseObject*>(object));
  } else if (objects.GetType() == DA_CONTAINER) {
    options.objects = Linked<BaseObject>(container.GetContainer(kMaterialExportObjects), document);
  }
  return options;
}

Int32 ExportMaterialsToOsc(const MaterialExportOptions& options) {
  // Nothing selected is said in the warning; there is nothing that failed.
  if (options.materials.empty()) {
    LogWarning("No material is selected for export");
    return 0;
  }
  if (options.filename.GetString().IsEmpty()) {
    LogError("No filename is defined for material OSC export");
    return SceneExporter::kResultFailed;
  }
  // Works on a copy, since the options are const. The suffix is forced to match the format:
  // "out.mtlx" is written as "out.osc".
  Filename file = options.filename;
  file.SetSuffix(String("osc"));
  LogInfo("Exporting materials to OSC file: %s", StringToStdString(file.GetString()).c_str());
  OstrelMaterialOscExporter exporter(file, options.materials);
  const Int32 code = exporter.Stop();
  if (code == 0)
    LogInfo("Material OSC export finished successfully");
  else if (IsInterrupted(code))
    LogInfo("Material OSC export is interrupted!");
  else
    LogError("Material OSC export failed!");
  return code;
}

Int32 ExportMaterialsToMaterialx(const MaterialExportOptions& options, BaseDocument* document) {
  // As for OSC files: nothing selected is warned of, and no failure.
  if (options.materials.empty()) {
    LogWarning("No material is selected for export");
    return 0;
  }
  if (options.filename.GetString().IsEmpty()) {
    LogError("No filename is defined for MaterialX export");
    return SceneExporter::kResultFailed;
  }
  Filename file = options.filename;
  file.SetSuffix(String("mtlx"));
  LogInfo("Exporting materials to MaterialX file: %s", StringToStdString(file.GetString()).c_str());
  MaterialxExporter exporter;
  // The options have to be set before Start, which takes nothing but the document.
  exporter.SetMaterialOptions(options, options.materials);
  const Int32 code = exporter.Start(document);
  ReportMaterialxResult(code);
  return code;
}

// Needs no materials, unlike the two exports above, so only the file name is checked. An empty
// look name is replaced rather than refused, because MaterialxExporter begins no session without
// one.
Int32 ExportLookToMaterialx(const MaterialExportOptions& options, BaseDocument* document) {
  if (options.filename.GetString().IsEmpty()) {
    LogError("No filename is defined for MaterialX export");
    return SceneExporter::kResultFailed;
  }
  Filename file = options.filename;
  file.SetSuffix(String("mtlx"));
  String look = options.look;
  if (look.IsEmpty()) {
    look = String(kDefaultLook);
    LogWarning("No look is defined, exporting to the default '%s' look", kDefaultLook);
  }
  MaterialxExporter exporter;
  exporter.SetLookOptions(file, look, options.relative, options.properties);
  // With no objects listed the selection stays empty and the look covers the scene.
  for (BaseObject* object : options.objects) exporter.AddSelectedObject(object, false);
  LogInfo("Exporting scene to MaterialX look %s: %s", StringToStdString(look).c_str(),
          StringToStdString(file.GetString()).c_str());
  const Int32 code = exporter.Start(document);
  ReportMaterialxResult(code);
  return code;
}

// Called without a sub-id, the command only opens the dialog; exports run through ExecuteSubID.
Bool OstrelMaterialExportCommand::Execute(BaseDocument*, GeDialog*) {
  CallCommand(kMaterialExportDialogCommandId, 0);
  return true;
}

// False without a document or a stored request, and for a result other than 0. Sub-ids other than
// the run one do nothing and return true.
Bool OstrelMaterialExportCommand::ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog*) {
  if (!doc) return false;
  if (subid != kMaterialExportRunSubId) return true;
  BaseContainer* settings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  BaseContainer* container = settings ? settings->GetContainerInstance(kMaterialExportCommandId) : nullptr;
  if (!container) return false;
  const MaterialExportOptions options = ReadMaterialExportOptions(*container, doc);
  Int32 code = 0;
  switch (container->GetInt32(kMaterialExportFormat, 0)) {
    case kMaterialExportOsc:
      code = ExportMaterialsToOsc(options);
      break;
    case kMaterialExportMaterialx: {
      const Int32 mode = container->GetInt32(kMaterialExportMtlxMode, 0);
      if (mode == kMaterialxLookMode) {
        code = ExportLookToMaterialx(options, doc);
      } else if (mode == kMaterialxMaterialsMode) {
        code = ExportMaterialsToMaterialx(options, doc);
      } else {
        // Result 0 without a word would pass an export that wrote nothing for a success.
        LogWarning("Nothing exported: a MaterialX export needs a mode (mtlx_mode=look or mtlx_mode=material)");
      }
      break;
    }
    default:
      // Likewise: result 0 and no file.
      LogWarning("Nothing exported: the material export needs a format (format=osc or format=mtlx)");
      break;
  }
  // Written into the document's own container, not a copy, so that the caller can read the code
  // after the command returns.
  container->SetInt32(kMaterialExportResult, code);
  return code == 0;
}

// Splits the text at semicolons, so a value cannot contain one.
// "scene=a.c4d;format=osc;materials=Gold,Glass" sets the scene and fills two entries. Unknown keys
// are ignored; when a table key is repeated, the last usable value counts.
BaseContainer ParseMaterialExportOptions(const char* text, Filename* scene) {
  std::vector<std::string> pieces;
  if (text && *text) SplitByChar(text, ';', pieces);
  BaseContainer options;
  bool sceneSeen = false;
  for (const std::string& piece : pieces) {
    const std::size_t equals = piece.find('=');
    // The first "=" divides the piece, so "properties=a=b" keeps "a=b" as its value. Without one,
    // find gives npos and substr returns the whole piece, which lets "relativeOff" stand alone.
    const std::string key = piece.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : piece.substr(equals + 1);
    if (key == "scene") {
      // The first scene counts; later ones are skipped, even if the first was empty.
      if (!sceneSeen && scene) *scene = Filename(String(value));
      sceneSeen = true;
      continue;
    }
    for (const KeyRow& row : kKeys) {
      if (key != row.key) continue;
      switch (row.kind) {
        case KeyRow::File: options.SetFilename(row.entry, Filename(String(value))); break;
        case KeyRow::Text: options.SetString(row.entry, String(value)); break;
        // The value is ignored: naming the key is enough, so "relativeOff=0" also turns relative
        // paths off.
        case KeyRow::Off: options.SetBool(row.entry, false); break;
        // An unknown format leaves the entry unset, and MissingMaterialExportItems then asks for
        // it.
        case KeyRow::Format:
          if (value == "osc") options.SetInt32(row.entry, kMaterialExportOsc);
          else if (value == "mtlx") options.SetInt32(row.entry, kMaterialExportMaterialx);
          break;
        case KeyRow::Mode:
          if (value == "look") options.SetInt32(row.entry, kMaterialxLookMode);
          else if (value == "material") options.SetInt32(row.entry, kMaterialxMaterialsMode);
          break;
      }
    }
  }
  return options;
}

// Checks a parsed request before it runs and returns the lacking items as texts for one error
// line; an empty list means that it can go ahead. Expects the file entry as the parser writes it,
// as a Filename.
std::vector<std::string> MissingMaterialExportItems(const BaseContainer& options, BaseDocument* document) {
  std::vector<std::string> missing;
  if (StringToStdString(options.GetData(kMaterialExportFile).GetFilename().GetString()).empty())
    missing.push_back("filename=OUT");
  const Int32 format = options.GetInt32(kMaterialExportFormat, 0);
  const Int32 mode = options.GetInt32(kMaterialExportMtlxMode, 0);
  if (format != kMaterialExportOsc && format != kMaterialExportMaterialx)
    missing.push_back(mode == 0 ? "format=osc|mtlx (mtlx also needs mtlx_mode=look|material)" : "format=osc|mtlx");
  if (format == kMaterialExportMaterialx && mode != kMaterialxLookMode && mode != kMaterialxMaterialsMode)
    missing.push_back("mtlx_mode=look|material");
  // Materials are needed unless a MaterialX look is exported.
  if (format == kMaterialExportMaterialx && mode == kMaterialxLookMode) return missing;
  const std::vector<std::string> names = Names(options.GetString(kMaterialExportMaterials));
  std::string unknown;
  std::size_t found = 0;
  for (const std::string& name : names) {
    // Without a document each name counts as unknown. If the scene has "Gold" but not "Rust",
    // "Gold,Rust" gives found = 1 and only a warning about "Rust"; if it has neither, the
    // materials are reported as missing.
    if (document && document->SearchMaterial(String(name)))
      ++found;
    else
      unknown += (unknown.empty() ? "\"" : ", \"") + name + "\"";
  }
  if (names.empty())
    missing.push_back(format == kMaterialExportMaterialx && mode != kMaterialxMaterialsMode
                          ? "materials=NAME,... (unless mtlx_mode=look)"
                          : "materials=NAME,...");
  else if (found == 0)
    missing.push_back("materials=NAME,... naming materials of the scene (it has none named " + unknown + ")");
  else if (!unknown.empty())
    LogWarning("The scene has no material named %s: the others are exported", unknown.c_str());
  return missing;
}

// True only when the command has stored the result 0. The scene is loaded before the request is
// checked, because material names can be looked up only in a loaded document.
bool RunMaterialExportFromOptions(const char* text) {
  Filename scene;
  const BaseContainer options = ParseMaterialExportOptions(text, &scene);
  const std::string path = StringToStdString(scene.GetString());
  if (path.empty()) {
    LogError("No scene is specified for material export. Use the 'scene=' parameter in the material export options.");
    return false;
  }
  if (!LoadFile(scene)) {
    LogError("Failed to load scene: %s", path.c_str());
    return false;
  }
  // The loaded scene is now the active document, and both the check and the command work on it.
  BaseDocument* document = GetActiveDocument();
  if (!document) return false;
  // Everything a run that would write nothing lacks is named at once.
  const std::vector<std::string> missing = MissingMaterialExportItems(options, document);
  if (!missing.empty()) {
    std::string items;
    for (const std::string& item : missing) items += (items.empty() ? "" : "; ") + item;
    LogError("Nothing exported: the material export needs %s", items.c_str());
    return false;
  }
  BaseContainer* settings = document->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  if (!settings) return false;
  // Replaces a request left in the settings. The new one has no result entry yet, so a code from
  // an earlier run cannot be taken for this one's.
  settings->SetContainer(kMaterialExportCommandId, options);
  CallCommand(kMaterialExportCommandId, kMaterialExportRunSubId);
  // Fetched again from the settings, since the command writes its result there and not into the
  // local options. If it wrote none, the default -1 makes this return false.
  const BaseContainer* ran = settings->GetContainerInstance(kMaterialExportCommandId);
  return ran && ran->GetInt32(kMaterialExportResult, -1) == 0;
}

bool RegisterMaterialExportCommands() {
  RegistrationIcons icons;
  // Hidden from the plugin menu; the command is still reached by its id, as the CallCommand above
  // does.
  RegisterCommandRow({kMaterialExportCommandId, PLUGINFLAG_HIDEPLUGINMENU, kOstrelIconFile}, icons.Get(kOstrelIconFile),
                     HandToHost<OstrelMaterialExportCommand>());
  // The import command follows the export command it belongs to.
  RegisterMaterialImportCommand();
  return true;
}
