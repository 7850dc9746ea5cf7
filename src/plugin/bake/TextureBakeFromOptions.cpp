/*
 * Runs a texture bake from one line of text made of key=value pieces separated by semicolons. The
 * scene named in the text is loaded first and becomes the active document, because object and
 * material names are then looked up in it. The remaining pieces are turned into entries of a
 * container, which is stored in the document's settings under the bake command's id. The command
 * is called last, so it finds the options in place. A missing scene or an unknown single object
 * stops the run before the command is called.
 */
#include "plugin/bake/TextureBakeFromOptions.h"

#include <string>
#include <vector>

#include "c4d_documentload.h"
#include "plugin/bake/OstrelBakeTextureCommand.h"
#include "plugin/bake/TextureBakeSettings.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// The value is empty both for a bare key and for "key=", so the two cannot be told apart later.
struct Piece {
  std::string key;
  std::string value;
};

// Splits at semicolons, then at the first equals sign, so a value may contain "=" but not ";". For
// example "objects=A,B;extendEdgesOff" gives objects with "A,B" and extendEdgesOff with an empty
// value. Null or empty text gives no pieces.
std::vector<Piece> SplitPieces(const char* text) {
  std::vector<std::string> items;
  if (text && *text) SplitByChar(text, ';', items);
  std::vector<Piece> pieces;
  for (const std::string& item : items) {
    const std::size_t equals = item.find('=');
    pieces.push_back({item.substr(0, equals), equals == std::string::npos ? std::string() : item.substr(equals + 1)});
  }
  return pieces;
}

// Changes ASCII letters only; other bytes, such as those of UTF-8 characters, pass unchanged and
// no locale is involved.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Case does not matter, so "TIF" picks the TIFF driver. An empty or unknown format falls back to
// EXR without a message. The hash of the driver's entry name serves as the format id.
Int32 DriverForFormat(const std::string& value) {
  const std::string format = Lower(value);
  const char* driver = EntryNames::kDriverExr;
  if (format == "jpg" || format == "jpeg") driver = EntryNames::kDriverJpeg;
  else if (format == "png") driver = EntryNames::kDriverPng;
  else if (format == "tiff" || format == "tif") driver = EntryNames::kDriverTiff;
  return ParamIdHash(driver);
}

enum class Kind { UInt, Float };
// Ties a numeric key to its container entry and the way it is parsed; a new numeric key needs only
// a row in the table below.
struct NumberRow {
  const char* key;
  Kind kind;
  Int32 entry;
};
const NumberRow kNumbers[] = {
    {"resolution", Kind::UInt, kBakeResolution},     {"cameraAA", Kind::UInt, kBakeCameraSamples},
    {"uOffset", Kind::Float, kBakeUOffset},          {"vOffset", Kind::Float, kBakeVOffset},
    {"uScale", Kind::Float, kBakeUScale},            {"vScale", Kind::Float, kBakeVScale},
    {"surfaceOffset", Kind::Float, kBakeSurfaceOffset}, {"startFrame", Kind::UInt, kBakeStartFrame},
    {"endFrame", Kind::UInt, kBakeEndFrame},         {"stepFrame", Kind::UInt, kBakeFrameStep},
};

// Unparsable numbers leave the entry unset.
bool ApplyNumber(const Piece& piece, BaseContainer& options) {
  for (const NumberRow& row : kNumbers) {
    if (piece.key != row.key) continue;
    if (row.kind == Kind::UInt) {
      uint32_t value = 0;
      if (ParseStringUInt(String(piece.value.c_str()), value)) options.SetInt32(row.entry, static_cast<Int32>(value));
    } else {
      double value = 0;
      if (ParseStringFloat(String(piece.value.c_str()), value)) options.SetFloat(row.entry, value);
    }
    // True means the key is a numeric one, even if its value did not parse, so the caller does not
    // try it against the other keys.
    return true;
  }
  return false;
}

BaseObject* FindObject(BaseDocument* document, const std::string& name) {
  BaseObject* object = document->SearchObject(String(name.c_str()));
  if (!object) LogError("Object '%s' was not found in the scene", name.c_str());
  return object;
}

// A missing material is only a warning, unlike a missing object: the caller stores the null link
// and goes on.
BaseMaterial* FindMaterial(BaseDocument* document, const std::string& name) {
  BaseMaterial* material = document->SearchMaterial(String(name.c_str()));
  if (!material) LogWarning("Override material '%s' was not found in the scene", name.c_str());
  return material;
}

}  // namespace

// Pieces are applied in order, so a repeated key overwrites the earlier value. Keys are
// case-sensitive, and those not handled here, "scene" among them, are skipped silently. On false
// the container keeps what was set up to that point.
bool FillTextureBakeOptions(const char* text, BaseDocument* document, BaseContainer& options) {
  for (const Piece& piece : SplitPieces(text)) {
    const std::string& key = piece.key;
    const std::string& value = piece.value;
    if (ApplyNumber(piece, options)) continue;
    if (key == "outputDir") {
      options.SetFilename(kBakeOutputFolder, Filename(String(value.c_str())));
    } else if (key == "format") {
      options.SetInt32(kBakeFormat, DriverForFormat(value));
    } else if (key == "object") {
      BaseObject* object = FindObject(document, value);
      if (!object) return false;
      options.SetLink(kBakeObjects, object);
    } else if (key == "objects") {
      std::vector<std::string> names;
      SplitByChar(value.c_str(), ',', names);
      BaseContainer links;
      // Each link is stored under its name's position in the split list. A name that is not found
      // leaves an empty link at its index instead of shifting later ones, and does not stop the
      // run as a single "object" does: with B missing from "A,B,C", C stays at 2.
      for (std::size_t i = 0; i < names.size(); ++i) links.SetLink(static_cast<Int32>(i), FindObject(document, names[i]));
      options.SetContainer(kBakeObjects, links);
    } else if (key == "material") {
      // The entry's type depends on the text: one name is stored as a link, a comma-separated list
      // as a container of links. Code that reads the entry has to handle both.
      if (value.find(',') == std::string::npos) {
        options.SetLink(kBakeMaterials, FindMaterial(document, value));
        continue;
      }
      std::vector<std::string> names;
      SplitByChar(value.c_str(), ',', names);
      BaseContainer links;
      for (std::size_t i = 0; i < names.size(); ++i)
        links.SetLink(static_cast<Int32>(i), FindMaterial(document, names[i]));
      options.SetContainer(kBakeMaterials, links);
    } else if (key == "uvset") {
      // Same two forms as for materials: a plain string for one name, a container of strings
      // indexed by position for several.
      if (value.find(',') == std::string::npos) {
        options.SetString(kBakeUvSets, String(value.c_str()));
        continue;
      }
      std::vector<std::string> names;
      SplitByChar(value.c_str(), ',', names);
      BaseContainer sets;
      for (std::size_t i = 0; i < names.size(); ++i) sets.SetString(static_cast<Int32>(i), String(names[i].c_str()));
      options.SetContainer(kBakeUvSets, sets);
    } else if (key == "filter") {
      // A record is made only for a filter the renderer has.
      const OtNodeEntry* entry = value.empty() ? nullptr : OxNodeEntryLookUp(value.c_str());
      // The type check keeps the name of another kind of node from being searched among the
      // filters; it ends in the same fallback as an unknown name.
      C4DOxFilters* filters = entry && OxNodeEntryGetType(entry) == OX_NODE_FILTER ? C4DOxFilters::GetInstance(true) : nullptr;
      NodeEntryInfo* filter = filters ? filters->FindByName(value.c_str(), true) : nullptr;
      if (!filter) LogWarning("Filter '%s' was not found, using gaussian_filter", value.c_str());
      options.SetInt32(kBakeFilter, filter ? filter->id : EntryIds::kGaussianFilter);
    } else if (key == "aovs") {
      options.SetString(kBakeAovs, String(value.c_str()));
    } else if (key == "polygonSelectionOff") {
      // The key's presence is enough and its value is ignored, so "polygonSelectionOff=0" turns
      // polygon selections off too.
      options.SetBool(kBakePolygonSelections, false);
    } else if (key == "extendEdgesOff") {
      options.SetBool(kBakeExtendEdges, false);
    } else if (key == "udims") {
      // Only the exact word "all" sets the flag; other text is stored as written, without being
      // parsed here.
      if (value == "all") options.SetBool(kBakeAllUdims, true);
      else options.SetString(kBakeUdimList, String(value.c_str()));
    }
  }
  return true;
}

bool RunTextureBakeFromOptions(const char* text) {
  std::string scene;
  for (const Piece& piece : SplitPieces(text))
    if (piece.key == "scene") {
      // The first scene piece wins, whereas for the other keys the last one does.
      scene = piece.value;
      break;
    }
  // Catches a missing scene key as well as "scene=" with nothing after it.
  if (scene.empty()) {
    LogError("No scene is specified for texture baking. Use the 'scene=' parameter in the options.");
    return false;
  }
  if (!LoadFile(Filename(String(scene.c_str())))) {
    LogError("Failed to load scene: %s", scene.c_str());
    return false;
  }
  BaseDocument* document = GetActiveDocument();
  if (!document) return false;
  BaseContainer options;
  if (!FillTextureBakeOptions(text, document, options)) return false;
  // The container starts empty and replaces the one stored before, so options from an earlier run
  // cannot mix with these.
  if (BaseContainer* settings = document->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT))
    settings->SetContainer(kBakeTextureCommandId, options);
  // True from here on means that the command was called, not that the bake succeeded.
  CallCommand(kBakeTextureCommandId, 0);
  return true;
}
