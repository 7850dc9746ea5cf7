/*
 * Renders chosen objects again over a background. Run turns the selection into shapes, renders
 * them once as a flat mask, and reduces that mask to tiles and a byte per pixel; the second render
 * then covers just those tiles or the rectangles around them. ReadSettings has to come before Run,
 * since its values steer both the selection and the background. The mask render borrows the
 * scene's options, shaders and outputs and puts them back before the second render uses them. Run
 * sets _context first, because the later steps work through it.
 */
#include "plugin/render/ObjectMaskPass.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_bitmap.h"
#include "c4d_customdata.h"
#include "c4d_general.h"
#include "c4d_render.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/DisplayDriverIds.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/RenderContext.h"
#include "plugin/render/Renderer.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/RenderHintNames.h"
#include "plugin/util/core/OxNodeGraph.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/ids/RendererAovs.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The host's post-effect buffers (VPBUFFER_POSTEFFECT) hold the AOV layers.
constexpr Int32 kPostEffectBuffer = 111;

// A float copy of a bitmap (alpha kept), on which colour conversions lose nothing.
MultipassBitmap* FloatCopy(const BaseBitmap& source) {
  // An internal alpha channel decides the layout of both the copy and the row buffer.
  const bool alpha = source.GetInternalChannel() != nullptr;
  MultipassBitmap* copy = MultipassBitmap::Alloc(source.GetBw(), source.GetBh(), alpha ? COLORMODE_ARGBf : COLORMODE_RGBf);
  if (!copy) return nullptr;
  // The pixel values are taken over unconverted, so the profile that describes them has to go
  // along.
  copy->SetColorProfile(source.GetColorProfile());
  const Int32 channels = alpha ? 4 : 3;
  // One tightly packed line, reused for each row: 640 pixels with alpha need 2560 floats. SetLine
  // is given no format, so the layout must match the copy's own colour mode.
  std::vector<Float32> row(static_cast<size_t>(source.GetBw()) * channels);
  for (Int32 y = 0; y < source.GetBh(); ++y) {
    source.GetPixelCnt(0, y, source.GetBw(), row.data(), alpha ? COLORMODE_ARGBf : COLORMODE_RGBf);
    copy->SetLine(0, y, source.GetBw(), row.data());
  }
  return copy;
}

// Host bitmaps are released through their own Free function, not with delete; the deleters here
// and below let unique_ptr do that on each early return.
struct MultipassBitmapDeleter {
  void operator()(MultipassBitmap* bitmap) const { MultipassBitmap::Free(bitmap); }
};
using MultipassBitmapPtr = std::unique_ptr<MultipassBitmap, MultipassBitmapDeleter>;
struct BaseBitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

// The order matters: RenderMask sets the first two entries by hand and zeroes those from index 2
// on. A new ray sample option belongs after the first two.
const char* const kSavedIntOptions[] = {"AA_samples", "AA_samples_max", "GI_diffuse_samples", "GI_specular_samples",
                                        "GI_transmission_samples", "GI_sss_samples", "GI_volume_samples"};
const char* const kSavedBoolOptions[] = {"ignore_textures", "ignore_shaders", "ignore_lights", "ignore_sss"};

// Splits at single blanks and keeps empty words: "a  b" with two blanks gives "a", "" and "b", and
// an empty line gives one empty word. Callers can therefore index the first word without a check.
std::vector<std::string> SplitAtBlanks(const std::string& line) {
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t at = line.find(' '); ; at = line.find(' ', start)) {
    words.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return words;
}

}  // namespace

void ObjectMaskPass::ReadSettings(const BaseContainer& settings, RenderContext* context) {
  selectionMode = settings.GetInt32(RS_MASK_SOURCE, 0);
  includeChildren = settings.GetBool(RS_MASK_CHILDREN, true);
  includeInstances = settings.GetBool(RS_MASK_INSTANCES, false);
  // Emptied first, so reading the settings again does not add the elements twice.
  listElements.clear();
  if (const auto* list = static_cast<const InExcludeData*>(settings.GetCustomDataType(RS_MASK_OBJECTS, CUSTOMDATATYPE_INEXCLUDE_LIST))) {
    // Bit 0 of an entry's flags says whether its children count too. An entry whose object can't
    // be found may be stored as null; CollectSelection skips it.
    for (Int32 i = 0; i < list->GetObjectCount(); ++i)
      listElements.emplace_back(list->ObjectFromIndex(nullptr, i), (list->GetFlags(i) & 1) != 0);
  }
  backgroundMode = settings.GetInt32(RS_MASK_BACKGROUND, 0);
  std::string file = FilenameToStdString(settings.GetFilename(RS_MASK_BACKGROUND_FILE));
  // A sequence needs a frame pattern in the name. One already there is left alone; otherwise the
  // frame number of the chosen file is turned into one.
  if (settings.GetBool(RS_MASK_SEQUENCE, false) && !HasFramePattern(file)) file = ReplaceFrameNumberWithHashes(file);
  FrameSequence sequence;
  sequence.first = settings.GetInt32(RS_MASK_SEQUENCE_FIRST, 0);
  sequence.last = settings.GetInt32(RS_MASK_SEQUENCE_LAST, 1000);
  sequence.step = settings.GetInt32(RS_MASK_SEQUENCE_STEP, 1);
  sequence.offset = settings.GetInt32(RS_MASK_SEQUENCE_OFFSET, 0);
  sequence.afterMode = settings.GetInt32(RS_MASK_SEQUENCE_AFTER, FrameSequence::kNone);
  const Int32 frame = sequence.MapFrame(context ? context->GetRenderFrame() : 0);
  // The name as entered is the fallback: it stays when there is no context or when the path can't
  // be resolved, and ApplyBackground then tries to load it and names it in its error.
  backgroundFile = StdStringToFilename(file);
  // A frame outside the sequence maps to -1, and the name is resolved for that frame too.
  if (!file.empty() && context) {
    PathResolveOptions options = PathResolveOptions::SceneFile();
    options.mode = PathKind::Image;
    // The frame is given explicitly because the sequence may map the render frame to a different
    // one.
    options.useExplicitFrame = true;
    options.frame = frame;
    options.search = true;
    const Filename resolved = context->GetPathResolver().ResolveFilename(backgroundFile, options);
    if (!resolved.IsEmpty()) backgroundFile = resolved;
  }
  backgroundColorSpace = settings.GetString(RS_MASK_BACKGROUND_COLOR_SPACE, String(kColorSpaceAuto)).GetUtf8();
}

// Mode 0 takes the active objects, 1 the active materials, 2 both and 3 the stored list; another
// value collects nothing. Results are added to the caller's sets, so an object reached twice, for
// example as selected child of a selected parent, counts once.
void ObjectMaskPass::CollectSelection(BaseDocument* doc, std::set<BaseObject*>& objects,
                                      std::set<BaseList2D*>& materials) const {
  if (!doc) return;
  // With children the whole hierarchy below the object goes in, otherwise the object alone.
  auto addObject = [&](BaseObject* object, bool children) {
    if (!children) {
      objects.insert(object);
      return;
    }
    ObjectArray hierarchy;
    CollectObjectHierarchy(object, hierarchy, false);
    objects.insert(hierarchy.begin(), hierarchy.end());
  };
  if (selectionMode == 0 || selectionMode == 2) {
    AtomArray selection;
    doc->GetActiveObjects(selection, GETACTIVEOBJECTFLAGS_NONE);
    for (Int32 i = 0; i < selection.GetCount(); ++i)
      if (auto* element = static_cast<BaseList2D*>(selection.GetIndex(i)); element && element->IsInstanceOf(Obase))
        addObject(static_cast<BaseObject*>(element), includeChildren);
  }
  if (selectionMode == 1 || selectionMode == 2) {
    AtomArray selection;
    doc->GetActiveMaterials(selection);
    for (Int32 i = 0; i < selection.GetCount(); ++i)
      if (auto* element = static_cast<BaseList2D*>(selection.GetIndex(i)); element && element->IsInstanceOf(Mbase))
        materials.insert(element);
  }
  if (selectionMode == 3) {
    // Each list entry brings its own children flag; includeChildren applies to the active objects
    // alone.
    for (const auto& [element, children] : listElements) {
      if (!element) continue;
      if (element->IsInstanceOf(Obase)) addObject(static_cast<BaseObject*>(element), children);
      else if (element->IsInstanceOf(Mbase)) materials.insert(element);
    }
  }
}

// Finds the shape nodes to mask in two ways: through the translators of the objects, and by
// looking for the materials' nodes in the shader networks of all shapes in the universe. A shape
// found by either way is in the result once.
std::set<OtNode*> ObjectMaskPass::CollectMaskedShapes(const std::set<BaseObject*>& objects,
                                                       const std::set<BaseList2D*>& materials) const {
  std::set<OtNode*> masked;
  for (BaseObject* object : objects) {
    AbstractTranslator* translator = _context->FindTranslator(object);
    // An object that was not translated has no nodes to mask and is passed over.
    if (!translator) continue;
    std::set<OtNode*> nodes;
    translator->CollectNodes(&nodes);
    // A translator may own shaders and other nodes as well; just its shapes can carry the mask
    // shader.
    for (OtNode* node : nodes)
      if (node && OxNodeEntryGetType(OxNodeGetNodeEntry(node)) == OX_NODE_SHAPE) masked.insert(node);
  }
  OtUniverse* universe = _context->GetUniverse();
  std::vector<OtNode*> shapes;
  OtNodeIterator* iter = OxUniverseGetNodeIterator(universe, OX_NODE_SHAPE);
  while (!OxNodeIteratorFinished(iter))
    if (OtNode* node = OxNodeIteratorGetNext(iter)) shapes.push_back(node);
  OxNodeIteratorDestroy(iter);
  // An instance is masked when the shape it points to already is, so this has to follow the object
  // step above.
  if (includeInstances) {
    for (OtNode* shape : shapes)
      if (OxNodeIs(shape, EntryNames::kGinstance) && masked.count(static_cast<OtNode*>(OxNodeGetPtr(shape, ParamNames::kNode))))
        masked.insert(shape);
  }
  // Without materials the walk through the shader networks is spared.
  if (materials.empty()) return masked;
  // The upstream nodes per shape, gathered once and then searched for each material.
  std::map<OtNode*, OxNodeSet> networks;
  // A shape of one material holds its shader as a single node, not as an array: its network
  // counts too, or choosing that material masked none of the shapes that wear it.
  for (OtNode* shape : shapes) {
    if (OxNodeGetArray(shape, ParamNames::kShader))
      CollectShapeShaderNodes(shape, networks[shape]);
    else if (auto* single = static_cast<OtNode*>(OxNodeGetPtr(shape, ParamNames::kShader)))
      CollectUpstreamNodes(single, networks[shape]);
  }
  for (BaseList2D* material : materials) {
    AbstractTranslator* translator = _context->FindTranslator(material);
    OtNode* node = translator ? translator->GetNode() : nullptr;
    // A material without a renderer node adds nothing; stopping there lost the later materials' objects.
    if (!node) continue;
    // The material's node may sit anywhere in the shape's network, not just at its root, so a
    // material used inside another shader also matches.
    for (const auto& [shape, network] : networks)
      if (network.count(node)) masked.insert(shape);
  }
  return masked;
}

// Renders the shapes with a constant shader and returns one float per pixel, row by row, above 0
// where a shape was hit. Options, shaders, outputs and the driver's mode are changed for this and
// set back before returning, since the next render uses the same universe.
std::vector<float> ObjectMaskPass::RenderMask(const std::set<OtNode*>& shapes) {
  OtUniverse* universe = _context->GetUniverse();
  OtNode* options = OxUniverseGetOptions(universe);
  int savedInts[std::size(kSavedIntOptions)];
  bool savedBools[std::size(kSavedBoolOptions)];
  // All values have to be read before the first one is changed below.
  for (size_t i = 0; i < std::size(kSavedIntOptions); ++i) savedInts[i] = OxNodeGetInt(options, kSavedIntOptions[i]);
  for (size_t i = 0; i < std::size(kSavedBoolOptions); ++i) savedBools[i] = OxNodeGetBool(options, kSavedBoolOptions[i]);
  // One camera sample and no secondary rays are enough, because the mask shader gives a constant.
  OxNodeSetInt(options, ParamNames::kAASamples, 1);
  OxNodeSetInt(options, ParamNames::kAASamplesMax, 0);
  // Starts at 2 because the two camera sample options were set by hand above.
  for (size_t i = 2; i < std::size(kSavedIntOptions); ++i) OxNodeSetInt(options, kSavedIntOptions[i], 0);
  OxNodeSetBool(options, "ignore_textures", true);
  OxNodeSetBool(options, "ignore_lights", true);
  OxNodeSetBool(options, "ignore_sss", true);
  const int savedDevice = OxNodeGetInt(options, ParamNames::kRenderDevice);
  // The mask is rendered on the CPU whatever device the scene asks for; the saved device returns
  // before the second render.
  OxNodeSetInt(options, ParamNames::kRenderDevice, OX_DEVICE_TYPE_CPU);

  OtNode* maskShader = OxNode(universe, EntryNames::kAovWriteFloat, "_object_mask");
  OxNodeSetStr(maskShader, ParamNames::kAovName, AovNames::kObjectMask);
  // The constant 1 is what a hit on a masked shape writes. The buffer below starts at 0, so the
  // rest of the image stays 0.
  OxNodeSetFlt(maskShader, "aov_input", 1.0f);
  // A shape's shaders: an array, or one node where the shape holds a single pointer (kept too, or
  // the restore left such a shape without its shader).
  struct SavedShaders {
    OtArray* array = nullptr;
    void* single = nullptr;
  };
  std::map<OtNode*, SavedShaders> savedShaders;
  for (OtNode* shape : shapes) {
    // The array is copied before the shape is given its new one, because the pointer read here
    // belongs to the node and may not outlive the replacement.
    const OtArray* current = OxNodeGetArray(shape, ParamNames::kShader);
    savedShaders[shape] = current ? SavedShaders{OxArrayCopy(current), nullptr}
                                  : SavedShaders{nullptr, OxNodeGetPtr(shape, ParamNames::kShader)};
    // Each shape gets an array of its own, though all of them hold the same shader node.
    OtArray* only = OxArrayAllocate(1, 1, OX_TYPE_NODE);
    OxArraySetPtr(only, 0, maskShader);
    OxNodeSetArray(shape, ParamNames::kShader, only);
  }
  const OtArray* outputs = OxNodeGetArray(options, ParamNames::kOutputs);
  // Copied for the same reason as the shader arrays; null stands for options without outputs.
  OtArray* savedOutputs = outputs ? OxArrayCopy(outputs) : nullptr;

  DisplayDriverData* display = _context->GetOwnDisplayData();
  OtNode* driver = nullptr;
  OtNodeIterator* iter = OxUniverseGetNodeIterator(universe, OX_NODE_DRIVER);
  // The first display driver found is used again. If there is none, a new one is made and pointed
  // at the context's display record.
  while (!driver && !OxNodeIteratorFinished(iter))
    if (OtNode* node = OxNodeIteratorGetNext(iter); node && OxNodeIs(node, kDisplayDriverEntryName)) driver = node;
  OxNodeIteratorDestroy(iter);
  if (!driver) {
    driver = OxNode(universe, kDisplayDriverEntryName, "c4d_display");
    OxNodeSetPtr(driver, ParamNames::kRenderDataPtr, display);
  }
  const std::string driverName = OxNodeGetName(driver).c_str();
  OtNode* filter = nullptr;
  // Looks for the beauty line of this driver to take over its filter, so that the mask covers the
  // same pixels around an edge as the beauty does. A line reads name, type, filter, driver; a
  // leading extra word moves each by one, so the filter is word 2 of four or word 3 of five. The
  // loop stops at the first filter that exists.
  for (uint32_t i = 0, n = savedOutputs ? OxArrayGetNumElements(savedOutputs) : 0; i < n && !filter; ++i) {
    const std::vector<std::string> words = SplitAtBlanks(OxArrayGetStr(savedOutputs, i).c_str());
    std::string name;
    if (words.size() >= 4 && words[0] == AovNames::kBeauty && words[3] == driverName) name = words[2];
    else if (words.size() >= 5 && words[1] == AovNames::kBeauty && words[4] == driverName) name = words[3];
    if (!name.empty()) filter = OxNodeLookUpByName(universe, OtString(name.c_str()));
  }
  // Without a usable beauty line the mask gets a Gaussian filter of its own.
  if (!filter) filter = OxNode(universe, EntryNames::kGaussianFilter, "_object_mask_filter");
  // Same order as in the lines read above: name, type, filter, driver. It replaces all outputs, so
  // this render writes the mask alone.
  const std::string line =
      std::string(AovNames::kObjectMask) + " FLOAT " + OxNodeGetName(filter).c_str() + " " + driverName;
  OtArray* maskOutputs = OxArrayAllocate(1, 1, OX_TYPE_STRING);
  OxArraySetStr(maskOutputs, 0, line.c_str());
  OxNodeSetArray(options, ParamNames::kOutputs, maskOutputs);

  // Limited to 0 because a negative size would become a huge one in the size_t cast below.
  const Int32 xres = std::max(OxNodeGetInt(options, ParamNames::kXres), 0);
  const Int32 yres = std::max(OxNodeGetInt(options, ParamNames::kYres), 0);
  std::vector<float> mask(static_cast<size_t>(xres) * static_cast<size_t>(yres), 0.0f);
  // The record holds a bare pointer into the vector, so mask must not be resized until rawBuffers
  // is cleared.
  display->rawBuffers[AovIds::kObjectMask] = {mask.data(), mask.size() * sizeof(float), OX_TYPE_FLOAT};
  const unsigned savedMode = OxNodeGetUInt(driver, ParamNames::kRenderMode);
  OxNodeSetUInt(driver, ParamNames::kRenderMode, RenderContext::kObjectMask);
  // Left off for this render, since the same display record is needed again for the masked
  // regions; switched on again at the end.
  display->clearAfterRender = false;
  static const OtString kHint(RenderHintNames::kRenderContext);
  OxRenderSetHintStr(_context->GetRenderSession(), kHint, RenderContextNames::kSelectedObjectsMask);
  RenderOnCoreThread(_context->GetRenderSession());  // the mask render's result is not used

  // Gives each shape back what it held, as an array or as a single pointer. A shape that had no
  // shader gets its null back.
  for (auto& [shape, saved] : savedShaders) {
    if (saved.array) OxNodeSetArray(shape, ParamNames::kShader, saved.array);
    else OxNodeSetPtr(shape, ParamNames::kShader, saved.single);
  }
  OxNodeSetInt(options, ParamNames::kRenderDevice, savedDevice);
  for (size_t i = 0; i < std::size(kSavedIntOptions); ++i) OxNodeSetInt(options, kSavedIntOptions[i], savedInts[i]);
  for (size_t i = 0; i < std::size(kSavedBoolOptions); ++i) OxNodeSetBool(options, kSavedBoolOptions[i], savedBools[i]);
  // Without saved outputs an empty array is set; otherwise the mask line would stay in the
  // options.
  OxNodeSetArray(options, ParamNames::kOutputs, savedOutputs ? savedOutputs : OxArrayAllocate(0, 1, OX_TYPE_STRING));
  OxNodeSetUInt(driver, ParamNames::kRenderMode, savedMode);
  // Drops the pointer into mask before the vector passes to the caller.
  display->rawBuffers.clear();
  display->clearAfterRender = true;
  return mask;
}

// Cuts the image into a grid of kTileSize squares and returns the pixel origin of each one that
// holds a masked pixel, row by row from the first line.
std::vector<ObjectMaskPass::Tile> ObjectMaskPass::CollectMaskedTiles(const std::vector<float>& mask, Int32 xres,
                                                                      Int32 yres) {
  std::vector<Tile> tiles;
  // A mask smaller than the image would be read past its end in the loops below, so it gives no
  // tiles.
  if (xres <= 0 || yres <= 0 || mask.size() < static_cast<size_t>(xres) * static_cast<size_t>(yres)) return tiles;
  // Rounded up so that a partial tile at the edge counts. With tiles of 16, a width of 100 would
  // give (100 + 15) / 16 = 7 columns, the last one 4 pixels wide.
  const Int32 columns = (xres + kTileSize - 1) / kTileSize, rows = (yres + kTileSize - 1) / kTileSize;
  for (Int32 row = 0; row < rows; ++row)
    for (Int32 column = 0; column < columns; ++column) {
      const Int32 x0 = column * kTileSize, y0 = row * kTileSize;
      bool found = false;
      // The limits keep a partial tile inside the image, and found ends both loops at the first
      // hit.
      for (Int32 y = y0; y < std::min(y0 + kTileSize, yres) && !found; ++y)
        for (Int32 x = x0; x < std::min(x0 + kTileSize, xres) && !found; ++x)
          found = mask[static_cast<size_t>(y) * xres + x] > 0.0f;
      if (found) tiles.emplace_back(x0, y0);
    }
  return tiles;
}

// Any coverage above 0 counts as masked: a filtered edge pixel of 0.05 becomes 1 just as a full
// one does, so soft edges are rendered too.
std::vector<unsigned char> ObjectMaskPass::MakeByteMask(const std::vector<float>& mask) {
  std::vector<unsigned char> bytes(mask.size());
  for (size_t i = 0; i < mask.size(); ++i) bytes[i] = mask[i] > 0.0f ? 1 : 0;
  return bytes;
}

// Groups tiles that touch along a side, by a flood fill, and returns the bounding rectangle of
// each group with inclusive ends. With tiles of 16, the origins (0,0), (16,0) and (16,16) would
// give x 0 to 31 and y 0 to 31, which also takes in the unmasked tile at (0,16). Tiles that meet
// at a corner alone stay apart.
std::vector<ObjectMaskPass::Region> ObjectMaskPass::MergeTilesToRegions(const std::vector<Tile>& tiles) {
  // Holds the tiles not yet given to a group; being a map, it also drops duplicates.
  std::map<Tile, Region> open;
  for (const Tile& tile : tiles)
    open[tile] = {tile.first, tile.first + kTileSize - 1, tile.second, tile.second + kTileSize - 1};
  std::vector<Region> regions;
  while (!open.empty()) {
    Region group = open.begin()->second;
    std::deque<Tile> queue{open.begin()->first};
    // Taken out as soon as it is queued, like the neighbours below, so no tile is visited twice
    // and the loops come to an end.
    open.erase(open.begin());
    while (!queue.empty()) {
      const auto [x, y] = queue.front();
      queue.pop_front();
      for (const Tile& next : {Tile{x, y - kTileSize}, Tile{x + kTileSize, y}, Tile{x, y + kTileSize}, Tile{x - kTileSize, y}}) {
        const auto found = open.find(next);
        if (found == open.end()) continue;
        group.xMin = std::min(group.xMin, found->second.xMin);
        group.xMax = std::max(group.xMax, found->second.xMax);
        group.yMin = std::min(group.yMin, found->second.yMin);
        group.yMax = std::max(group.yMax, found->second.yMax);
        queue.push_back(next);
        // Erased last, because the iterator is still needed for the bounds above.
        open.erase(found);
      }
    }
    regions.push_back(group);
  }
  return regions;
}

void ObjectMaskPass::ConvertToRenderColorSpace(MultipassBitmap* bitmap) {
  // Callers pass the result of FloatCopy straight on, and that is null when allocation fails.
  if (!bitmap) return;
  OstrelColorManager& manager = _context->GetColorManager();
  // The automatic setting is resolved from the bitmap itself; another keyword is resolved without
  // looking at it.
  const std::string source = backgroundColorSpace == kColorSpaceAuto ? manager.ResolveBitmapColorSpace(kColorSpaceAuto, bitmap)
                                                            : manager.ResolveColorSpaceKeyword(backgroundColorSpace);
  manager.ConvertBitmapNamedChecked(bitmap, source, true);
  // The values have changed, so the profile the bitmap came with no longer describes them.
  bitmap->SetColorProfile(ColorProfile::GetDefaultLinearRGB());
}

// Fills the host's image before the masked render draws into it: mode 0 with black, 1 with an
// image file and its layers, 2 with the clipboard. Another mode, or a picture that can't be
// loaded, leaves the buffer as it is.
void ObjectMaskPass::ApplyBackground() {
  VideoPostStruct* call = _context->GetRenderCall();
  MultipassBitmap* rgba = call && call->render ? call->render->GetBuffer(VPBUFFER_RGBA, -1) : nullptr;
  if (!rgba) return;
  if (backgroundMode == 0) {
    // One row of zeros for all channels of the buffer, alpha included, written to each line in
    // turn.
    std::vector<float> black(static_cast<size_t>(rgba->GetBw()) * rgba->GetInfo(MultipassBitmap::INFO_CHANNELS), 0.0f);
    for (Int32 y = 0; y < rgba->GetBh(); ++y) rgba->SetLine(0, y, rgba->GetBw(), black.data());
    return;
  }
  if (backgroundMode == 2) {
    std::unique_ptr<BaseBitmap, BaseBitmapDeleter> pasted(BaseBitmap::Alloc());
    if (!pasted || !GetBitmapFromClipboard(pasted.get())) {
      const CLIPBOARDTYPE type = GetClipboardType();
      LogError("Failed to load bitmap from clipboard (clipboard type: %s)",
               type == CLIPBOARDTYPE_STRING ? "string" : type == CLIPBOARDTYPE_BITMAP ? "bitmap" : "empty");
      return;
    }
    MultipassBitmapPtr copy(FloatCopy(*pasted));
    ConvertToRenderColorSpace(copy.get());
    CopyBitmapConverted(copy.get(), rgba, true);
    return;
  }
  if (backgroundMode != 1) return;
  const std::string path = FilenameToStdString(backgroundFile);
  // The 1 x 1 size is a placeholder; loading the file sets the real one.
  MultipassBitmapPtr image(MultipassBitmap::Alloc(1, 1, COLORMODE_RGBf));
  if (!image || image->InitFromFile(backgroundFile) != IMAGERESULT_OK) {
    RendererLogError("Failed to load background image: %s", path.c_str());
    return;
  }
  OtNode* options = OxUniverseGetOptions(_context->GetUniverse());
  const Int32 xres = OxNodeGetInt(options, ParamNames::kXres), yres = OxNodeGetInt(options, ParamNames::kYres);
  if (image->GetBw() != xres || image->GetBh() != yres) {
    LogWarning("Background image resolution does not match the render, image will be scaled. "
               "(Background: %dx%d - Render: %dx%d)", image->GetBw(), image->GetBh(), xres, yres);
    MultipassBitmapPtr resized(MultipassBitmap::Alloc(1, 1, COLORMODE_RGBf));
    // If the resize fails, the image in its own size is used further on.
    if (resized && ResizeImageFileInto(backgroundFile, xres, yres, resized.get())) image = std::move(resized);
  }
  DisplayDriverData* display = _context->GetOwnDisplayData();
  C4DOxAovs* aovs = C4DOxAovs::GetInstance(true);
  for (Int32 i = 0; i < image->GetLayerCount(); ++i) {
    MultipassBitmap* layer = image->GetLayerNum(i);
    const std::string name = NormalizeAovName(layer->GetParameter(MPBTYPE_NAME).GetString().GetUtf8().c_str());
    // Layer names are normalised and hashed to get the key of aovLayers, so a file layer finds its
    // host buffer by name and not by position.
    const Int32 id = name.empty() ? 0 : static_cast<Int32>(HashName(name.c_str()));
    const auto mapped = display->aovLayers.find(id);
    // A file layer that matches no AOV of this render is left out.
    if (mapped == display->aovLayers.end()) continue;
    // call and its render can be used unchecked here: rgba would be null without them, and the
    // method would have returned.
    MultipassBitmap* target = call->render->GetBuffer(kPostEffectBuffer, mapped->second);
    if (!target) continue;
    // The layer is read with the profile of the whole image, which its conversion and copy then
    // start from.
    layer->SetColorProfile(image->GetColorProfile());
    uint8_t type = 0;
    // Colour types alone are converted. Other AOVs, such as float or vector data, hold
    // measurements that a colour conversion would falsify.
    if (aovs && aovs->TryGetAovType(id, type) && (type == OX_TYPE_RGB || type == OX_TYPE_RGBA))
      ConvertToRenderColorSpace(layer);
    CopyBitmapConverted(layer, target, true);
  }
  // The composite as floats: an 8-bit image would lose its dark tones to the conversion.
  MultipassBitmapPtr composite(FloatCopy(*image));
  ConvertToRenderColorSpace(composite.get());
  CopyBitmapConverted(composite.get(), rgba, true);
}

// Draws the chosen tiles over the background. On the GPU it renders one rectangle per group of
// tiles, on the CPU a list of buckets; the byte mask tells the driver which pixels inside them
// count.
Int32 ObjectMaskPass::RenderMaskedRegions(const std::vector<Tile>& tiles, const std::vector<unsigned char>& byteMask) {
  const bool gpu = UsesGpuRendering(_context->GetVideoPostSettings());
  // Has to come before the render, or the background would cover the new pixels.
  ApplyBackground();
  DisplayDriverData* display = _context->GetOwnDisplayData();
  // A bare pointer into the caller's vector, which has to live until the pointer is reset below.
  display->regionMask = byteMask.data();
  display->bucketMarks = false;
  display->colorTransformMode = DisplayDriverData::kTransformAtClose;
  SetRenderContextHint(_context);
  OtNode* options = OxUniverseGetOptions(_context->GetUniverse());
  Int32 result = OX_SUCCESS;
  if (gpu) {
    const std::vector<Region> regions = MergeTilesToRegions(tiles);
    for (size_t i = 0; i < regions.size(); ++i) {
      OxNodeSetInt(options, ParamNames::kRegionMinX, regions[i].xMin);
      OxNodeSetInt(options, ParamNames::kRegionMaxX, regions[i].xMax);
      OxNodeSetInt(options, ParamNames::kRegionMinY, regions[i].yMin);
      OxNodeSetInt(options, ParamNames::kRegionMaxY, regions[i].yMax);
      // The display record has to last through all rectangles, so clearing is allowed for the last
      // one alone: with three regions, at i = 2.
      display->clearAfterRender = i + 1 == regions.size();
      result = RenderOnCoreThread(_context->GetRenderSession());
    }
    display->clearAfterRender = true;
  } else {
    // Buckets must be as large as the tiles, because the origins listed below lie on the kTileSize
    // grid.
    OxNodeSetInt(options, ParamNames::kBucketSize, kTileSize);
    OxNodeSetStr(options, ParamNames::kBucketScanning, "list");
    // One bucket origin in pixels per tile, in the order of CollectMaskedTiles.
    OtArray* origins = OxArrayAllocate(static_cast<uint32_t>(tiles.size()), 1, OX_TYPE_VECTOR2);
    for (size_t i = 0; i < tiles.size(); ++i)
      OxArraySetVec2(origins, static_cast<uint32_t>(i),
                     OtVector2{static_cast<float>(tiles[i].first), static_cast<float>(tiles[i].second)});
    OxNodeSetArray(options, ParamNames::kBuckets, origins);
    result = RenderOnCoreThread(_context->GetRenderSession());
  }
  display->regionMask = nullptr;  // the byte mask ends with the pass: a later render read freed memory
  return result;
}

Int32 ObjectMaskPass::Run(RenderContext* context) {
  // Set before anything else, as the mask, background and render steps read it.
  _context = context;
  std::set<BaseObject*> objects;
  std::set<BaseList2D*> materials;
  CollectSelection(context->GetDocument(), objects, materials);
  const std::set<OtNode*> shapes = CollectMaskedShapes(objects, materials);
  const std::vector<float> mask = RenderMask(shapes);
  OtNode* options = OxUniverseGetOptions(context->GetUniverse());
  // The same size from which RenderMask laid out its rows; another width would shift each line.
  const std::vector<Tile> tiles =
      CollectMaskedTiles(mask, OxNodeGetInt(options, ParamNames::kXres), OxNodeGetInt(options, ParamNames::kYres));
  // Kept in a local so that it outlives the render, which reads it through the display record.
  const std::vector<unsigned char> byteMask = MakeByteMask(mask);
  return RenderMaskedRegions(tiles, byteMask);
}
