// What one texture bake does: the objects (with an override material and a UV set each),
// the image drivers and their settings, the uv camera's placement, the frames and the UDIM
// tiles; and the progress record the bake writes while a window reads it.
#pragma once
#include <atomic>
#include <set>
#include <utility>
#include <vector>

#include "c4d.h"
#include "plugin/util/ids/RendererIds.h"

// Results of a bake besides the render codes 0, 6 and 9.
enum : Int32 {
  kBakeNoObject = 201,
  kBakeNoOutputFolder = 202,
  kBakeInvalidFrameRange = 203,
  kBakeDoneWithWarnings = 204,
};

struct TextureBakeItem {
  BaseObject* object = nullptr;
  BaseMaterial* material = nullptr;  // bakes the object with this material instead of its own tags
  String uvSet;                      // empty: the uv camera's default set
};

// A UDIM tile (u, v); its number is 1001 + u + 10 v.
using UdimTile = std::pair<Int32, Int32>;
inline Int32 UdimNumber(const UdimTile& tile) { return 1001 + tile.first + 10 * tile.second; }

struct TextureBakeSettings {
  TextureBakeSettings();

  // Replaces udimTiles by the tiles of a list of "u:v" pairs and UDIM numbers separated by
  // ','; a piece that holds no number is skipped with a warning.
  void ParseUdimList(const String& text);

  std::vector<TextureBakeItem> items;
  std::vector<Int32> aovIds;  // AOV entry ids written besides the driver's main output
  bool driverOption105 = false;
  Filename outputFolder;
  bool useFormatDriver = true;  // false: display drivers instead of `format`
  Int32 format = EntryIds::kDriverExr;
  BaseContainer driverParameters;  // merged into every bake driver
  Int32 width = 512;
  Int32 height = 512;
  Int32 cameraSamples = 3;
  // Set by every producer.
  Float uOffset = 0.0, vOffset = 0.0, uScale = 1.0, vScale = 1.0, surfaceOffset = 0.001;
  bool extendEdges = true;
  Int32 filterType;
  BaseContainer filterParameters;  // by parameter description id
  Int32 startFrame = 0, endFrame = 0, frameStep = 1;
  bool usePolygonSelections = true;  // false: texture tags restricted to a selection are removed
  bool bakeUdims = false;
  bool allUdims = false;  // with bakeUdims: the tiles the mesh's uvs touch
  std::set<UdimTile> udimTiles;
};

// Written by the bake's thread, read by its window: every field on its own is atomic.
struct TextureBakeProgress {
  std::atomic<BaseObject*> object{nullptr};
  std::atomic<Int32> itemIndex{0}, itemCount{0}, framesDone{0}, frame{0}, frameCount{0}, udim{0}, tileIndex{0},
      tileCount{0};

  void Clear();
};
