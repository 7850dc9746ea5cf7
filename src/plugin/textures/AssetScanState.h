// What one scan over many assets shares: each folder's file list, listed once and filled on
// first use; the frames a sequence keeps (empty keeps every frame on disk); the colour
// manager for .tx names (null: the colour manager of the asset's document). A scan creates
// it empty and passes the same instance to every Resolve; it belongs to one thread.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "c4d.h"

class OstrelColorManager;

struct AssetScanState {
  std::map<std::string, std::vector<std::string>> folderFiles;
  std::set<Int32> frames;
  OstrelColorManager* colorManager = nullptr;
};
