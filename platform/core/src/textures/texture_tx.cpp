// The .tx files make-tx writes: their names beside the source (one per colour space the source
// is converted from), the source and options recorded in them, the flags of an automatic
// conversion and whether a file is older than its source or was made with other options.
#include "ox/texture.h"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>

#include <OpenImageIO/imageio.h>

#include "ox/color_manager.h"
#include "ox/params.h"
#include "ox/universe.h"
#include "texture_internal.h"

namespace {

// A colour-space name as it goes into a file name.
std::string FileSafe(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
  return out;
}

// The strings make-tx recorded in a .tx file (see OxMakeTx): empty when there are none.
struct TxRecord {
  bool readable = false;
  std::string source;
  std::string options;
};

TxRecord ReadTxRecord(const std::string& path) {
  TxRecord record;
  if (!ox::NotAFile(path).empty()) return record;
  auto in = OIIO::ImageInput::open(path);
  if (!in) {
    (void)OIIO::geterror();
    return record;
  }
  const OIIO::ImageSpec& header = in->spec();
  record.readable = true;
  record.source = header.get_string_attribute(ox::kTxSourceAttribute);
  record.options = header.get_string_attribute(ox::kTxOptionsAttribute);
  return record;
}

}  // namespace

OtString OxTextureGetTxFileName(OtString path, OtString colorSpace, OtString renderSpace, const OtNode*) {
  if (path.empty()) return OtString();
  const std::string text = path.str();
  const std::size_t slash = text.find_last_of('/');
  const std::size_t dot = text.find_last_of('.');
  const bool hasSuffix = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasSuffix ? text.substr(0, dot) : text;
  if (colorSpace.empty() || renderSpace.empty() || colorSpace == renderSpace) return OtString(stem + ".tx");
  // A texture converted from another space than rendering's gets a name of its own, so
  // that the same source used in two spaces keeps two .tx files.
  return OtString(stem + "_" + FileSafe(colorSpace.str()) + (hasSuffix ? text.substr(dot) : std::string()) + ".tx");
}

OtString OxTextureGetTxSourceFileName(OtString txPath) {
  if (txPath.empty()) return OtString();
  const TxRecord record = ReadTxRecord(txPath.str());
  return record.source.empty() ? OtString() : OtString(record.source);
}

OtString OxTextureAutoTxFlags(OtString source, OtString colorSpace, const OtUniverse* universe) {
  if (source.empty()) return OtString();
  std::string flags = "-u --oiio";
  if (!colorSpace.empty()) {
    const OtNode* options = universe ? OxUniverseGetOptions(universe) : nullptr;
    const auto* colorManager = options ? static_cast<const OtNode*>(OxNodeGetPtr(options, OtString("color_manager"))) : nullptr;
    OtString narrow, linear;
    OxColorManagerGetDefaults(colorManager, narrow, linear);
    if (!linear.empty() && linear != colorSpace) {
      flags += " --colorconvert \"" + colorSpace.str() + "\" \"" + linear.str() + "\"";
      // Linear values of an integer file are stored as half floats: they keep their
      // precision in the dark, and the file reads back as linear, not as the narrow space
      // integer pictures are taken to be in.
      unsigned format = 0;
      if (OxTextureGetFormat(source.c_str(), &format) && format != OX_TYPE_FLOAT && format != OX_TYPE_HALF)
        flags += " -d half";
    }
  }
  return OtString(flags);
}

bool OxTextureTxFileNeedsUpdate(const char* source, const char* txPath, const char* options) {
  if (!source || !*source || !txPath || !*txPath) return true;
  std::error_code error;
  const auto txTime = std::filesystem::last_write_time(txPath, error);
  if (error) return true;
  const auto sourceTime = std::filesystem::last_write_time(source, error);
  // The make-tx tool stamps its output with the source's time in whole seconds, so finer
  // parts of the source's time do not make a fresh file old.
  using std::chrono::floor;
  using std::chrono::seconds;
  if (!error && floor<seconds>(sourceTime) > floor<seconds>(txTime)) return true;
  const TxRecord record = ReadTxRecord(txPath);
  if (!record.readable) return true;
  return record.source != std::filesystem::path(source).filename().string() || record.options != (options ? options : "");
}
