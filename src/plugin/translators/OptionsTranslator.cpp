/*
 * Writes the render settings to the universe's options node and decides when that must be done
 * again. Init prepares the display driver object and the colour manager, CreateNode fetches the
 * node, and Export fills it in a fixed order in which later writes override earlier ones.
 * StoreDirtySnapshot records the state that ComputeDirtyFlags later compares with the current one.
 * The display driver may come from the interactive settings, the document or an object owned here,
 * and that last one is freed here too.
 */
#include "plugin/translators/OptionsTranslator.h"

#include <climits>
#include <cmath>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_renderdata.h"
#include "ox/ox.h"
#include "plugin/OstrelAovObjects.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/render/RenderContext.h"
#include "plugin/translators/ColorManagerTranslator.h"
#include "plugin/translators/TranslationGraph.h"
#include "plugin/util/PluginIds.h"
#include "plugin/util/Units.h"

namespace {

// Render-setting ids of the renderer video post.
enum : Int32 {
  kUseSssSamples = 1100,
  kUseSampleClamps = 1101,
  kUseTextureAutotile = 1103,
  kKeepSeed = 1104,
  kTiledRendering = 1117,
  kTileColumns = 1118,
  kTileRows = 1119,
  kUseLightSamples = 1155,
  kAutomaticThreads = 2100,
  kIprBucketSizeOn = 2105,
  kIprBucketSize = 2106,
  kSceneUnitScale = 2108,
  kSearchSubfolders = 2111,
  kUserAttributes = 5100,
};

// The document's interactive-render settings (document settings kind 2) and their entries.
constexpr Int32 kIprDocumentSettingsId = 1038579;
// kIprIgnoreFirst starts a run of five consecutive ids, 1012 to 1016.
enum : Int32 { kIprAaSamples = 1011, kIprIgnoreFirst = 1012 };
// The order must follow the ids counted from kIprIgnoreFirst: 1012 is ignore_motion_blur, 1014 is
// ignore_displacement.
constexpr const char* kIprIgnoreParameters[] = {"ignore_motion_blur", "ignore_subdivision", "ignore_displacement",
                                                "ignore_bump", "ignore_sss"};

// "No region" of the options node: the smallest INT.
constexpr Int32 kNoRegion = INT_MIN;
// A region outside the picture: a tile past the last one renders nothing.
constexpr Int32 kOutsideMin = 2147483646;
// One more than kOutsideMin, so that the region is still well formed, with min below max.
constexpr Int32 kOutsideMax = 2147483647;

// Settings without a fixed id above are stored under a hash of their full name, so "threads" is
// looked up as "options.threads". The spelling must match exactly, or another id is read.
Int32 SettingId(const char* optionsParameter) {
  return ParamIdHash(std::string("options.") + optionsParameter);
}

// A time as a frame, as the tiled render counts frames.
Int32 TileFrame(const BaseTime& time, Float fps) {
  // Rounds down twice: 3/2 seconds at 25 fps gives floor(75) / 2 = 37.5, hence frame 37. A zero
  // denominator counts as frame 0 instead of dividing.
  const Float denominator = std::floor(time.GetDenominator());
  if (denominator == 0.0) return 0;
  return static_cast<Int32>(std::floor(time.GetNumerator() * fps) / denominator);
}

bool IsInteractiveKind(Int32 kind) { return kind == RenderContext::kIpr || kind == RenderContext::kTestRender; }

}  // namespace

OptionsTranslator::OptionsTranslator(BaseList2D* element, RenderContext* context)
    : AbstractTranslator("OptionsTranslator", element, context) {}

// The object is allocated in Init and never inserted into the document, so it has to be freed
// here.
OptionsTranslator::~OptionsTranslator() {
  if (_ownDisplayDriverObject) BaseObject::Free(_ownDisplayDriverObject);
}

// Without a render context the host's active document stands in, so the result depends on what is
// open at the time.
BaseDocument* OptionsTranslator::Document() const {
  return GetRenderContext() ? GetRenderContext()->GetDocument() : GetActiveDocument();
}

// Returns null when the document has no interactive-render settings, which callers treat as
// "nothing to override". The pointer refers to the document's own container and must not be kept;
// StoreDirtySnapshot therefore takes a copy.
const BaseContainer* OptionsTranslator::InteractiveSettings() const {
  BaseDocument* doc = Document();
  if (!doc) return nullptr;
  const BaseContainer* documentSettings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  return documentSettings ? documentSettings->GetContainerInstance(kIprDocumentSettingsId) : nullptr;
}

// Starts from every top-level object and returns the first collected driver whose entry is the
// display driver, or null if there is none.
BaseObject* OptionsTranslator::FindDocumentDisplayDriver() const {
  BaseDocument* doc = Document();
  if (!doc) return nullptr;
  std::vector<BaseObject*> drivers;
  for (BaseObject* op = doc->GetFirstObject(); op; op = op->GetNext()) CollectDriverObjects(op, drivers, false);
  for (BaseObject* driver : drivers)
    if (driver->GetDataInstance()->GetInt32(DRIVER_OBJECT_ENTRY) == kDisplayDriverEntryId) return driver;
  return nullptr;
}

// Order of preference: the driver linked in the interactive settings, then one found in the
// document, then the object owned here. The result is null if all three are missing. The Obase
// filter on the link is what makes the cast valid.
BaseObject* OptionsTranslator::CurrentDisplayDriverObject() const {
  BaseObject* driver = nullptr;
  if (const BaseContainer* interactive = InteractiveSettings())
    driver = static_cast<BaseObject*>(interactive->GetLink(1000, Document(), Obase));
  if (!driver) driver = FindDocumentDisplayDriver();
  return driver ? driver : _ownDisplayDriverObject;
}

void OptionsTranslator::ReleaseOwnDisplayDriverObject() {
  if (!_ownDisplayDriverObject) return;
  // Its translator goes first, so that nothing keeps the freed object as its element.
  RenderContext* context = GetRenderContext();
  AbstractTranslator* driver = context ? context->FindTranslator(_ownDisplayDriverObject) : nullptr;
  if (driver) {
    // The link is cut in both directions before deletion, so that neither translator still refers
    // to the other.
    RemoveLinked(driver);
    driver->RemoveLinker(this);
    TranslationGraph* graph = GetGraph();
    if (graph && graph->Contains(driver)) graph->RemoveTranslator(driver);
    // Deleted only when no other translator links to it and the graph no longer holds it.
    // Otherwise it stays alive with a null element, because its object is about to be freed.
    if (driver->GetLinkers().empty() && !(graph && graph->Contains(driver)))
      delete driver;
    else
      driver->SetElement(nullptr);
  }
  // Must come before Free, which resets the pointer it is given and would make this comparison
  // fail.
  if (_displayDriverObject == _ownDisplayDriverObject) _displayDriverObject = nullptr;
  BaseObject::Free(_ownDisplayDriverObject);
}

// May run repeatedly: the driver object and the colour manager are made only when missing, and an
// owned driver is dropped as soon as the document has one.
void OptionsTranslator::Init() {
  AbstractTranslator::Init();
  RenderContext* context = GetRenderContext();

  // The display driver object: the document's own, else one of ours made once.
  if (FindDocumentDisplayDriver()) {
    ReleaseOwnDisplayDriverObject();
  } else if (!_ownDisplayDriverObject) {
    _ownDisplayDriverObject = BaseObject::Alloc(kOstrelDriverObjectId);
    if (_ownDisplayDriverObject) {
      _ownDisplayDriverObject->SetName(String("c4d_display"));
      // This entry is what marks the object as a display driver, the same value
      // FindDocumentDisplayDriver looks for.
      _ownDisplayDriverObject->GetDataInstance()->SetInt32(DRIVER_OBJECT_ENTRY, kDisplayDriverEntryId);
      AcquireLinkedTranslator(_ownDisplayDriverObject, false);
    }
  }

  // The colour manager: made once, kept out of the element map (the element stays the
  // options translator's), and part of the options.
  if (!_colorManagerTranslator) {
    auto* colorManager = new ColorManagerTranslator(GetElement(), context);
    colorManager->SetExplicitName("color_manager");
    colorManager->SetRegistered(false);
    _colorManagerTranslator = colorManager;
    if (context) context->SetColorManagerTranslator(colorManager);
  }
  AddLink(_colorManagerTranslator, true);

  // The interactive render's display driver object.
  if (const BaseContainer* interactive = InteractiveSettings()) {
    if (BaseList2D* stored = interactive->GetLink(1000, Document(), Obase)) AcquireLinkedTranslator(stored, false);
  }
}

// The node is fetched from the universe, not created. Without a context or universe it is null,
// and Export then does nothing.
OtNode* OptionsTranslator::CreateNode() {
  RenderContext* context = GetRenderContext();
  _node = context && context->GetUniverse() ? OxUniverseGetOptions(context->GetUniverse()) : nullptr;
  return _node;
}

void OptionsTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  BaseList2D* element = GetElement();
  RenderContext* context = GetRenderContext();
  // The options have no motion keys, so only step 0 writes anything.
  if (step > 0 || !element || !node || !context) return;
  // An exact comparison: if any other flag is set as well, the full export runs.
  if (GetUpdateFlags() == kUpdateDisplayDriverOnly) return;
  const uint64_t started = OxProfileCounter();
  const BaseContainer* settings = element->GetDataInstance();
  const Int32 kind = context->GetRenderKind();

  ExportOutputList(settings);

  AbstractTranslator* camera = context->GetCameraTranslator();
  // Remembered so that ComputeDirtyFlags notices when the camera gets a different node.
  _cameraNode = camera ? camera->GetNode() : nullptr;
  OxNodeSetPtr(node, "camera", _cameraNode);
  OxNodeSetInt(node, "xres", context->GetWidth());
  OxNodeSetInt(node, "yres", context->GetHeight());
  ExportRegion(node);
  OxNodeSetFlt(node, "pixel_aspect_ratio", static_cast<float>(context->GetPixelAspect()));
  // Unless the seed is kept, it follows the frame number, which changes the noise pattern from
  // frame to frame.
  if (!settings->GetBool(kKeepSeed)) OxNodeSetInt(node, "AA_seed", context->GetRenderFrame());

  // Both branches write all three values, so clamps from an earlier export do not linger once the
  // setting is off.
  if (settings->GetBool(kUseSampleClamps)) {
    OxNodeSetFlt(node, "AA_sample_clamp", static_cast<float>(settings->GetFloat(SettingId("AA_sample_clamp"))));
    OxNodeSetBool(node, "AA_sample_clamp_affects_aovs", settings->GetBool(SettingId("AA_sample_clamp_affects_aovs")));
    OxNodeSetFlt(node, "indirect_sample_clamp",
                 static_cast<float>(settings->GetFloat(SettingId("indirect_sample_clamp"))));
  } else {
    OxNodeSetFlt(node, "AA_sample_clamp", 1e30f);
    OxNodeSetBool(node, "AA_sample_clamp_affects_aovs", false);
    OxNodeSetFlt(node, "indirect_sample_clamp", 10.0f);
  }
  // Here and in the next two settings, a switched-off option is written as 0 rather than skipped.
  // Only this switch counts as on when it is absent from the settings.
  OxNodeSetInt(node, "GI_sss_samples",
               settings->GetBool(kUseSssSamples, true) ? settings->GetInt32(SettingId("GI_sss_samples")) : 0);
  OxNodeSetInt(node, "light_samples",
               settings->GetBool(kUseLightSamples) ? settings->GetInt32(SettingId("light_samples")) : 0);
  OxNodeSetInt(node, "texture_autotile",
               settings->GetBool(kUseTextureAutotile) ? settings->GetInt32(SettingId("texture_autotile")) : 0);
  OxNodeSetBool(node, "texture_auto_generate_tx", context->IsAutoTxMode());
  // Automatic conversion also needs existing files to be used, so either mode turns this on.
  OxNodeSetBool(node, "texture_use_existing_tx", context->IsAutoTxMode() || context->IsTxOnlyMode());

  // Automatic threads: the interactive renders leave one core to the host (-1), the others
  // take every core (0).
  const Int32 threads = settings->GetInt32(SettingId("threads"));
  // A stored count of 0 is treated as automatic too, so an interactive render then gets -1 and not
  // 0. Any other count, such as 8, is passed on as it is when automatic is off.
  if (settings->GetBool(kAutomaticThreads, true) || threads == 0)
    OxNodeSetInt(node, "threads", IsInteractiveKind(kind) ? -1 : 0);
  else
    OxNodeSetInt(node, "threads", threads);

  const bool autobump = settings->GetBool(SettingId("sss_use_autobump"));
  // Written only when it differs from the value last written, so an unchanged setting does not
  // touch the node.
  if (autobump != _autobumpWritten) {
    OxNodeSetBool(node, "sss_use_autobump", autobump);
    _autobumpWritten = autobump;
  }

  // Parameters that the options metadata marks as exported, over the values above.
  ExportAllParameters(node, element, step);

  // From here on, values are written after ExportAllParameters and so prevail over anything it
  // wrote under the same name.
  OxNodeSetFlt(node, "frame", static_cast<float>(context->GetRenderFrame()));
  if (BaseDocument* doc = Document()) OxNodeSetFlt(node, "fps", static_cast<float>(doc->GetFps()));
  ExportUnits(node);
  if (settings->GetBool(SettingId("enable_adaptive_sampling")))
    OxNodeSetInt(node, "AA_samples_max", settings->GetInt32(SettingId("AA_samples_max")));

  OxNodeSetPtr(node, "color_manager", _colorManagerTranslator ? _colorManagerTranslator->GetNode() : nullptr);
  // Needs the bucket size already on the node, because it reads that value back before reducing
  // it.
  ExportBucketSize(node);
  const String attributes = settings->GetString(kUserAttributes);
  // The user's attribute string comes after the regular settings so that it can override them;
  // only the interactive overrides follow it.
  if (!attributes.IsEmpty()) OxNodeSetAttributes(node, attributes.GetUtf8().c_str());
  ExportInteractiveOverrides(node);

  if (OxProfileCounter() != started)
    OxProfileUpdate(started, OxProfileCounter(), "virtual void OptionsTranslator::Export(int)", node);
}

// Builds the region in stages: the context's region if valid, then the current tile, then the
// interactive fractions. Each stage narrows the one before, and a negative maximum means that no
// limit has been set yet.
void OptionsTranslator::ExportRegion(OtNode* node) {
  RenderContext* context = GetRenderContext();
  const BaseContainer* settings = GetElement()->GetDataInstance();
  const Int32 kind = context->GetRenderKind();
  const Int32 width = context->GetWidth();
  const Int32 height = context->GetHeight();
  Int32 xMin = kNoRegion, xMax = kNoRegion, yMin = kNoRegion, yMax = kNoRegion;
  if (context->HasValidRegion()) context->GetRegion(xMin, xMax, yMin, yMax);

  // Tiled rendering renders one tile per frame, counted from the document's start.
  BaseDocument* doc = Document();
  if (settings->GetBool(kTiledRendering) && doc) {
    const Int32 columns = settings->GetInt32(kTileColumns, 8);
    const Int32 rows = settings->GetInt32(kTileRows, 8);
    const Float fps = doc->GetFps();
    // Counting from the document's first frame makes that frame tile 0: with a start at frame 10,
    // frame 13 renders tile 3. An 8 by 8 grid has tiles 0 to 63; for any other index the tile
    // stays as Reset left it.
    const Int32 index = TileFrame(doc->GetTime(), fps) - TileFrame(doc->GetMinTime(), fps);
    RenderRegion tile;
    tile.Reset();
    if (index >= 0 && index < columns * rows) ComputeTileRegion(width, height, columns, rows, index, tile);
    // Only these render kinds are cut to a tile; the others keep showing the region they had.
    if (kind == RenderContext::kPictureViewer || kind == RenderContext::kSceneExport ||
        kind == RenderContext::kCommandLine || kind == RenderContext::kTeamRender) {
      bool inside = tile.IsValid();
      if (inside) {
        // Intersects the tile with the region. Region 100 to 500 and tile 240 to 479 give 240 to
        // 479. Without a region, INT_MIN loses to the tile's minimum and the negative maximum is
        // replaced by the tile's.
        xMin = std::max(xMin, tile.xMin);
        xMax = xMax < 0 ? tile.xMax : std::min(xMax, tile.xMax);
        yMin = std::max(yMin, tile.yMin);
        yMax = yMax < 0 ? tile.yMax : std::min(yMax, tile.yMax);
        // Region 0 to 100 with tile 240 to 479 gives 240 to 100, which is no overlap, so nothing
        // is to be rendered.
        inside = xMax >= xMin && yMax >= yMin;
      }
      if (!inside) {
        xMin = yMin = kOutsideMin;
        xMax = yMax = kOutsideMax;
      }
    }
  }

  Float32 fractions[4];
  if (kind == RenderContext::kIpr && context->GetRegionFractions(fractions)) {
    // Fractions are scaled to the last pixel index, not the size: at width 1920, 0.25 to 0.5
    // becomes pixels 479 to 959.
    const Int32 w = width - 1;
    const Int32 h = height - 1;
    xMin = std::max(xMin, static_cast<Int32>(w * fractions[0]));
    if (xMax < 0) xMax = w;
    // Clamping the maximum to at least the minimum keeps one pixel column even when the fractions
    // are equal or reversed; rows are handled the same way below.
    xMax = std::max(std::min(xMax, static_cast<Int32>(w * fractions[1])), xMin);
    yMin = std::max(yMin, static_cast<Int32>(h * fractions[2]));
    if (yMax < 0) yMax = h;
    yMax = std::max(std::min(yMax, static_cast<Int32>(h * fractions[3])), yMin);
  }

  // Written even when no region applies, so that kNoRegion clears a region left by an earlier
  // export.
  OxNodeSetInt(node, "region_min_x", xMin);
  OxNodeSetInt(node, "region_max_x", xMax);
  OxNodeSetInt(node, "region_min_y", yMin);
  OxNodeSetInt(node, "region_max_y", yMax);
}

void OptionsTranslator::ExportBucketSize(OtNode* node) {
  RenderContext* context = GetRenderContext();
  const BaseContainer* settings = GetElement()->GetDataInstance();
  const Int32 kind = context->GetRenderKind();
  // Set before the reduction below, which then starts from this interactive size.
  if (kind == RenderContext::kIpr && settings->GetBool(kIprBucketSizeOn))
    OxNodeSetInt(node, "bucket_size", settings->GetInt32(kIprBucketSize, 64));
  if (!context->HasValidRegion() || kind == RenderContext::kSceneExport) return;
  // Small regions get smaller buckets, so that at least 16 buckets share the work.
  Int32 xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  context->GetRegion(xMin, xMax, yMin, yMax);
  const Int32 w = xMax - xMin;
  const Int32 h = yMax - yMin;
  Int32 bucket = OxNodeGetInt(node, "bucket_size");
  // Sizes of 3 or less are left alone, which also keeps zero out of the divisions. With 16 or more
  // whole buckets in the region nothing needs to change.
  if (bucket <= 3 || (w / bucket) * (h / bucket) >= 16) return;
  // For a region 99 by 99 and bucket 64 the count is 1; 32 gives 3 * 3 = 9 and 16 gives 6 * 6 =
  // 36, so 16 is written. If halving falls below 4 first, the node keeps its original size.
  while ((w / bucket) * (h / bucket) < 16) {
    bucket /= 2;
    if (bucket < 4) return;
  }
  OxNodeSetInt(node, "bucket_size", bucket);
}

void OptionsTranslator::ExportUnits(OtNode* node) {
  const BaseContainer* settings = GetElement()->GetDataInstance();
  const auto* unit = static_cast<const UnitScaleData*>(settings->GetCustomDataType(kSceneUnitScale, CUSTOMDATATYPE_UNITSCALE));
  // Centimetres to metres: a scene unit of one centimetre gives 0.01, and one of 100 centimetres
  // gives 1.0, for which nothing is written.
  const Float metersPerUnit = UnitScaleToCentimeters(unit) * 0.01;
  if (metersPerUnit == 1.0) return;
  OxNodeSetFlt(node, "meters_per_unit", static_cast<float>(metersPerUnit));
  OxNodeSetStr(node, "scene_units_name", GetUnitName(unit));
}

void OptionsTranslator::ExportInteractiveOverrides(OtNode* node) {
  const BaseContainer* interactive = InteractiveSettings();
  if (!interactive) return;
  // Tests for presence rather than value, so a stored 0 or false still overrides the render
  // settings while an absent entry leaves them alone.
  if (interactive->GetDataPointer(kIprAaSamples)) OxNodeSetInt(node, "AA_samples", interactive->GetInt32(kIprAaSamples));
  for (Int32 i = 0; i < 5; ++i)
    if (interactive->GetDataPointer(kIprIgnoreFirst + i))
      OxNodeSetBool(node, kIprIgnoreParameters[i], interactive->GetBool(kIprIgnoreFirst + i));
}

// Refreshes only the current count. The count to compare against moves in StoreDirtySnapshot, so a
// change keeps being reported until a snapshot is taken.
void OptionsTranslator::ReadDirtyChecksums() {
  BaseList2D* element = GetElement();
  _dirtyCount = element ? static_cast<Int32>(element->GetDirty(DIRTYFLAGS_VIDEOPOST_DATA)) : 0;
}

void OptionsTranslator::StoreDirtySnapshot() {
  AbstractTranslator::StoreDirtySnapshot();
  ReadDirtyChecksums();
  _lastDirtyCount = _dirtyCount;
  const BaseContainer* interactive = InteractiveSettings();
  // Kept apart from the copy, since an empty copy alone could not tell missing settings from empty
  // ones.
  _hadInteractiveSettings = interactive != nullptr;
  // A copy, so that later edits to the document's container show up as a difference.
  _interactiveSettings = interactive ? *interactive : BaseContainer();
  RenderContext* context = GetRenderContext();
  const BaseContainer* renderData = context ? context->GetRenderData() : nullptr;
  _pixelAspect = renderData ? renderData->GetFloat(RDATA_PIXELASPECT) : 0.0;
  _frame = context ? context->GetRenderFrame() : 0;
  _stereo = context && context->IsStereo();
}

// Compares the current state with the last snapshot and export, running the simple checks first
// and returning early once a rebuild is certain. Both lambdas work on the local flags, which take
// effect only through done(), so every way out has to call it.
void OptionsTranslator::ComputeDirtyFlags() {
  AbstractTranslator::ComputeDirtyFlags();
  // A negative value from the base class is replaced by 0, because its set bits would make the
  // flag tests below succeed wrongly.
  Int32 flags = GetDirtyFlags() < 0 ? 0 : GetDirtyFlags();
  const auto mark = [&] { flags |= kDirtyMatrix; };  // rebuild the options
  const auto done = [&] { SetDirtyFlags(flags); };
  RenderContext* context = GetRenderContext();
  BaseDocument* doc = Document();

  ReadDirtyChecksums();
  if (_dirtyCount != _lastDirtyCount) {
    mark();
    return done();
  }
  BaseObject* renderCamera = context ? context->GetRenderCamera() : nullptr;
  // The render camera's own translator is preferred; the context's camera translator is used only
  // if none is found.
  AbstractTranslator* camera = renderCamera ? context->FindTranslator(renderCamera) : nullptr;
  if (!camera && context) camera = context->GetCameraTranslator();
  if ((camera ? camera->GetNode() : nullptr) != _cameraNode) mark();
  if (doc && doc->GetTime().GetFrame(doc->GetFps()) != _frame) mark();
  RenderData* renderData = doc ? doc->GetActiveRenderData() : nullptr;
  if ((renderData ? renderData->GetDataInstance()->GetFloat(RDATA_PIXELASPECT) : 0.0) != _pixelAspect) mark();
  // A rebuild covers everything below, so the settings comparison and driver lookup can be
  // skipped.
  if (flags & kDirtyMatrix) return done();

  const BaseContainer* interactive = InteractiveSettings();
  if ((interactive != nullptr) != _hadInteractiveSettings || (interactive && *interactive != _interactiveSettings))
    mark();
  BaseObject* displayDriver = CurrentDisplayDriverObject();
  if (displayDriver != _displayDriverObject) {
    mark();
  } else if (AbstractTranslator* driver = context ? context->FindTranslator(displayDriver) : nullptr) {
    if (driver->NeedsRebuild() || driver->IsDirty()) {
      // Only the driver's imager chain changed: the options need no export of their own.
      const Int32 driverFlags = driver->GetDirtyFlags();
      // Equality matters: the reduced update is chosen only if one of these is the driver's sole
      // flag; combined with anything else, the options are rebuilt.
      if (driverFlags == 0x80 || driverFlags == 0x100)
        flags |= kUpdateDisplayDriverOnly;
      else
        mark();
    }
  }
  // Still checked after a driver-only result; marking then adds the rebuild flag beside it.
  if (context && context->IsStereo() != _stereo) mark();
  done();
}
