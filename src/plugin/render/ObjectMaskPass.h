// Renders only the parts of a frame where chosen objects or materials are seen, over a
// background. Two renders of the job's universe: a quick mask render in which the chosen
// shapes write 1 into the float AOV "object_mask" (the display driver copies it into memory),
// then the masked render of the 16 × 16 tiles that hold mask pixels (a bucket list on the
// CPU, one region per group of connected tiles on the GPU), in which the driver writes only
// the mask's pixels.
//
// The pass lives for one Renderer::doRender call on the host's render thread and takes no
// lock; the display driver's threads fill the float mask and read the byte mask while the
// core renders. Between the two renders the options, the shapes' shaders, the outputs and
// the driver's render mode are back to their exported values.
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"

class BaseDocument;
class BaseList2D;
class BaseObject;
class MultipassBitmap;
class RenderContext;

class ObjectMaskPass {
public:
  // Inclusive pixel bounds.
  struct Region {
    Int32 xMin, xMax, yMin, yMax;
    bool operator==(const Region&) const = default;
  };
  using Tile = std::pair<Int32, Int32>;  // pixel origin (x, y)

  // Reads the video-post settings of the pass; the background file is resolved for the
  // job's render frame with the job's path resolver.
  void ReadSettings(const BaseContainer& settings, RenderContext* context);
  // Runs the pass on the job; the result of the masked render (0 when the GPU had nothing
  // to render).
  Int32 Run(RenderContext* context);

  // Steps of the pass.
  void CollectSelection(BaseDocument* doc, std::set<BaseObject*>& objects, std::set<BaseList2D*>& materials) const;
  std::set<OtNode*> CollectMaskedShapes(const std::set<BaseObject*>& objects, const std::set<BaseList2D*>& materials) const;
  // The float mask ("xres" × "yres" floats, rows from the top).
  std::vector<float> RenderMask(const std::set<OtNode*>& shapes);
  static std::vector<Tile> CollectMaskedTiles(const std::vector<float>& mask, Int32 xres, Int32 yres);
  static std::vector<unsigned char> MakeByteMask(const std::vector<float>& mask);
  // Groups of edge-connected tiles as regions; edge tiles keep their whole extent.
  static std::vector<Region> MergeTilesToRegions(const std::vector<Tile>& tiles);
  // Writes the background into the host buffers of the render call (mode 0 black, 1 the
  // image file with its matching AOV layers, 2 the clipboard's bitmap).
  void ApplyBackground();
  // Converts the bitmap from the background's colour space into the render's and tags it
  // with the host's linear RGB profile.
  void ConvertToRenderColorSpace(MultipassBitmap* bitmap);
  Int32 RenderMaskedRegions(const std::vector<Tile>& tiles, const std::vector<unsigned char>& byteMask);

  static constexpr Int32 kTileSize = 16;

  Int32 selectionMode = 0;  // 0 selected objects, 1 selected materials, 2 both, 3 the list
  bool includeChildren = true;
  bool includeInstances = false;
  std::vector<std::pair<BaseList2D*, bool>> listElements;  // element, include its children
  Int32 backgroundMode = 0;  // 0 black, 1 image file, 2 clipboard
  Filename backgroundFile;             // resolved for the render frame
  std::string backgroundColorSpace = kColorSpaceAuto;

private:
  RenderContext* _context = nullptr;
};
