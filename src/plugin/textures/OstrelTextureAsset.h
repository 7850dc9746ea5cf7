// A texture the scene references, resolved to its files on disk: the source files (every
// frame of a sequence, every UDIM or TILE tile), the parallel .tx files, and the .tx state
// of the texture. So far the asset knows what the final render's .tx check needs: a file
// resolved against the disk with the colour space the .tx name depends on.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "c4d.h"

class OstrelColorManager;

// What one scan over many assets shares.
struct AssetScanState {
  std::map<std::string, std::vector<std::string>> folderFiles;  // listing cache per folder, filled on first use
  std::set<Int32> frames;  // frames a sequence keeps; empty keeps every frame on disk
  OstrelColorManager* colorManager = nullptr;  // for .tx names; null: the document's
};

enum class TxStatus : Int32 { Missing = 0, TxOnly = 1, Untiled = 2, Tiled = 3, OutOfDate = 4 };

class OstrelTextureAsset {
public:
  // Expands the file into source and .tx files and computes the state. The path is used as
  // given (callers resolve tokens and search folders first).
  void Resolve(const Filename& file, AssetScanState* state);
  // Both lists are filled and the first .tx file is the first source with the suffix "tx".
  bool HasPlainTxName() const;

  std::string colorSpace;  // the texture's colour-space setting ("auto", a keyword or a name)
  TxStatus status = TxStatus::Missing;
  bool missing = false;
  Filename file;
  Filename resolvedFile;
  std::vector<std::string> sourceFiles;
  std::vector<std::string> txFiles;
};

// The .tx file the core would write for a source in the texture's colour space (resolved by
// the colour manager; none: no spaces), or an empty name.
Filename GetCoreTxFilename(const OstrelTextureAsset& texture, const Filename& source, OstrelColorManager* colorManager);

// True when a .tx file name (file-name parts, no folders) belongs to an image source name:
// the two agree without their suffixes ("wood.png", "wood.tx"), or the .tx name starts with
// the source's stem and ends with "." + the source's suffix + ".tx" ("wood_sRGB.png.tx").
bool MatchesTxSourceName(const std::string& sourceName, const std::string& txName);
