/*
 * Fills the renderer's options node from the render settings element and keeps track of when it
 * must be filled again. Init first secures what the options point at: a display driver object, the
 * colour manager, the AOV shaders and the debug material. Export then writes the node in layers,
 * where a later write wins over an earlier one: fixed values, metadata parameters, the user's
 * attribute string, the debug shader, interactive overrides and the render device.
 * StoreDirtySnapshot and Export both record state in members, and ComputeDirtyFlags compares the
 * current scene with those members to choose between a full export, a search path update and a
 * display driver update.
 */
#include "plugin/translators/scene/OptionsTranslator.h"

#include <climits>
#include <shared_mutex>
#include <cmath>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_renderdata.h"
#include "c4d_render.h"
#include "c4d_bitmap.h"
#include "c4d_file.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "ox/ox.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/scene/ColorManagerTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/files/SearchPaths.h"
#include "plugin/util/text/StringUtils.h"
#include "c4d_customdata.h"

namespace {

// Entries of the document's interactive-render settings (kRenderOverridesId, document settings kind 2).
enum : Int32 { kIprAaSamples = 1011, kIprIgnoreFirst = 1012 };
// The order is tied to the setting ids: entry i belongs to kIprIgnoreFirst + i, so 1012 is
// ignore_motion_blur and 1016 is ignore_sss. Reordering or inserting a name would shift which
// setting drives which parameter.
constexpr const char* kIprIgnoreParameters[] = {"ignore_motion_blur", "ignore_subdivision", "ignore_displacement",
                                                "ignore_bump", "ignore_sss"};

// Shader classifications the options test linked shaders for.
enum : Int32 { kEnvironmentClass = 0x4, kAtmosphereClass = 0x8, kTextureClass = 0x40, kAovShaderClass = 0x200 };

// "No region" of the options node: the smallest INT.
constexpr Int32 kNoRegion = INT_MIN;
// A region outside the picture: a tile past the last one renders nothing.
constexpr Int32 kOutsideMin = 2147483646;
// One above the minimum, so the region still has its maximum at or above its minimum while lying
// beyond any real picture.
constexpr Int32 kOutsideMax = 2147483647;

// Decides two things in the export: whether automatic threads become -1, and whether a tile is
// drawn in the view instead of limiting the render.
bool IsInteractiveKind(Int32 kind) { return kind == RenderContext::kIpr || kind == RenderContext::kTestRender; }

}  // namespace

OptionsTranslator::OptionsTranslator(BaseList2D* element, RenderContext* context)
    : AbstractTranslator("OptionsTranslator", element, context) {}

// Frees only what this translator allocated or loaded itself. A driver object that belongs to the
// document is never stored in _ownDisplayDriverObject, so it is left alone.
OptionsTranslator::~OptionsTranslator() {
  if (_ownDisplayDriverObject) BaseObject::Free(_ownDisplayDriverObject);
  if (_debugMaterial) BaseMaterial::Free(_debugMaterial);
}

// Without a render context the active document stands in. The result can still be null, which is
// why the callers test it.
BaseDocument* OptionsTranslator::Document() const {
  return GetRenderContext() ? GetRenderContext()->GetDocument() : GetActiveDocument();
}

// Returns a pointer into the document's own settings, not a copy, so it must not be freed or kept.
// Null means that the document stores no interactive settings, and callers then leave the render
// settings as they are.
const BaseContainer* OptionsTranslator::InteractiveSettings() const {
  BaseDocument* doc = Document();
  if (!doc) return nullptr;
  const BaseContainer* documentSettings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  return documentSettings ? documentSettings->GetContainerInstance(kRenderOverridesId) : nullptr;
}

BaseObject* OptionsTranslator::FindDocumentDisplayDriver() const {
  BaseDocument* doc = Document();
  return doc ? FindDisplayDriverObject(doc) : nullptr;
}

// Three sources in order of priority: the object linked in the interactive settings, then the
// document's driver object, then the one made in Init. The result is null when none of them
// exists.
BaseObject* OptionsTranslator::CurrentDisplayDriverObject() const {
  BaseObject* driver = nullptr;
  if (const BaseContainer* interactive = InteractiveSettings())
    driver = static_cast<BaseObject*>(interactive->GetLink(1000, Document(), Obase));
  if (!driver) driver = FindDocumentDisplayDriver();
  return driver ? driver : _ownDisplayDriverObject;
}

// Undoes what Init did for the driver object made here. The translator has to be detached while
// the object is still alive, because the lookup uses the object as its key.
void OptionsTranslator::ReleaseOwnDisplayDriverObject() {
  if (!_ownDisplayDriverObject) return;
  // Its translator goes first, so that nothing keeps the freed object as its element.
  RenderContext* context = GetRenderContext();
  AbstractTranslator* driver = context ? context->FindTranslator(_ownDisplayDriverObject) : nullptr;
  if (driver) {
    // The link is cut from both sides, so that the linker list tested below shows only the other
    // users of this translator.
    RemoveLinked(driver);
    driver->RemoveLinker(this);
    TranslationGraph* graph = GetGraph();
    if (graph && graph->Contains(driver)) graph->RemoveTranslator(driver);
    // Deleted only when neither another linker nor the graph still holds it. Otherwise it stays
    // alive with no element, since the object it points at is freed further down.
    if (driver->GetLinkers().empty() && !(graph && graph->Contains(driver)))
      delete driver;
    else
      driver->SetElement(nullptr);
  }
  // Cleared before the object goes, so that ComputeDirtyFlags never compares the current driver
  // with a freed address.
  if (_displayDriverObject == _ownDisplayDriverObject) _displayDriverObject = nullptr;
  BaseObject::Free(_ownDisplayDriverObject);
}

// Prepares the translators that Export looks up later. It may run more than once: the guards keep
// it from making a second driver object or a second colour manager.
void OptionsTranslator::Init() {
  AbstractTranslator::Init();
  RenderContext* context = GetRenderContext();

  // The display driver object: the document's own, else one of ours made once.
  if (FindDocumentDisplayDriver()) {
    // A document that has gained its own driver object since the last call no longer needs ours,
    // so ours is released instead of competing with it.
    ReleaseOwnDisplayDriverObject();
  } else if (!_ownDisplayDriverObject) {
    _ownDisplayDriverObject = BaseObject::Alloc(kOstrelDriverObjectId);
    if (_ownDisplayDriverObject) {
      // Name and driver type are set before the translator is acquired, so that the translator
      // starts from a complete object.
      _ownDisplayDriverObject->SetName(String("c4d_display"));
      _ownDisplayDriverObject->GetDataInstance()->SetInt32(DRIVER_OBJECT_ENTRY, kDisplayDriverEntryId);
      AcquireLinkedTranslator(_ownDisplayDriverObject, false);
    }
  }

  // The colour manager: made once, kept out of the element map (the element stays the
  // options translator's), and part of the options.
  if (!_colorManagerTranslator) {
    // Built on the same element as the options, hence it must stay unregistered: otherwise a
    // lookup of that element could return the colour manager instead of the options translator.
    auto* colorManager = new ColorManagerTranslator(GetElement(), context);
    colorManager->SetExplicitName("color_manager");
    colorManager->SetRegistered(false);
    _colorManagerTranslator = colorManager;
    if (context) context->SetColorManagerTranslator(colorManager);
  }
  // Outside the condition on purpose of order: the link is requested on each Init, also when the
  // colour manager already existed.
  AddLink(_colorManagerTranslator, true);

  // AOV shaders exist before the options point at them.
  if (InExcludeData* shaders = AovShaderList()) {
    // The same document resolves the list entries here and in ExportAovShaders, so both see the
    // same shader objects.
    BaseDocument* doc = context ? context->GetDocument() : nullptr;
    for (Int32 i = 0; i < shaders->GetObjectCount(); ++i)
      if (BaseList2D* shader = shaders->ObjectFromIndex(doc, i)) AcquireLinkedTranslator(shader, false);
  }

  // The interactive render's display driver object.
  if (const BaseContainer* interactive = InteractiveSettings()) {
    if (BaseList2D* stored = interactive->GetLink(1000, Document(), Obase)) AcquireLinkedTranslator(stored, false);
  }

  LoadDebugShader();
}

BaseMaterial* OptionsTranslator::LoadPresetMaterial(const String& identifier) {
  return GetPresetManager()->LoadPresetMaterial(identifier);
}

// Replaces the debug material on each call. When neither the view nor the render settings ask for
// one, _debugMaterial stays null and ExportShaderOverride writes nothing.
void OptionsTranslator::LoadDebugShader() {
  // The old material is held until the end, so it is still alive while its successor loads and the
  // two cannot share an address. It is freed on every path, including a failed load.
  BaseMaterial* previous = _debugMaterial;
  _debugMaterial = nullptr;
  // The interactive view's debug shading names its preset; otherwise the render settings
  // choose one (5101 = 1) by its menu id (5104).
  String identifier;
  std::string shown;
  if (const RenderContext* context = GetRenderContext()) identifier = context->GetDebugShader();
  shown = StringToStdString(identifier);
  const BaseContainer* settings = GetElement() ? GetElement()->GetDataInstance() : nullptr;
  // The settings are consulted only when the view named no preset, so the view's choice wins over
  // them.
  if (identifier.IsEmpty() && settings && settings->GetInt32(RS_DEBUG_MODE) == 1) {
    const Int32 menuId = settings->GetInt32(RS_DEBUG_PRESET);
    const PresetMenuEntry entry = GetDebugPresetEntry(GetPresetManager(), menuId);
    identifier = String(entry.value.c_str());
    // A chosen preset that no longer exists is named as well: the render went on without the
    // debug shading asked for, and nothing said so.
    shown = entry.value.empty() ? "debug preset " + std::to_string(menuId) : entry.value;
  }
  // The two strings differ in one case: for a menu id of 7 without an entry, identifier is empty
  // and shown is "debug preset 7". Nothing is loaded then, but the warning still names what was
  // asked for.
  if (!shown.empty()) {
    if (BaseMaterial* material = identifier.IsEmpty() ? nullptr : LoadPresetMaterial(identifier)) {
      material->SetName(String("debug"));
      _debugMaterial = material;
      // Acquired right away, because ExportShaderOverride finds the shader node by looking up the
      // translator of this material.
      AcquireLinkedTranslator(_debugMaterial, true);
    } else {
      LogWarning("Failed to load debug shader: %s", shown.c_str());
    }
  }
  if (previous) BaseMaterial::Free(previous);
}

// Touches the node only when a debug material has been translated to a node. In the other cases a
// shader override written earlier in the export stands.
void OptionsTranslator::ExportShaderOverride(OtNode* node) {
  if (!_debugMaterial) return;
  const RenderContext* context = GetRenderContext();
  AbstractTranslator* translator = context ? context->FindTranslator(_debugMaterial) : nullptr;
  if (OtNode* shader = translator ? translator->GetNode() : nullptr) OxNodeSetPtr(node, ParamNames::kShaderOverride, shader);
}

// The options node is fetched from the universe, not created, so it outlives a single export and
// keeps old values until they are overwritten. Without a context or universe the node is null and
// Export returns at once.
OtNode* OptionsTranslator::CreateNode() {
  RenderContext* context = GetRenderContext();
  _node = context && context->GetUniverse() ? OxUniverseGetOptions(context->GetUniverse()) : nullptr;
  return _node;
}

void OptionsTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  BaseList2D* element = GetElement();
  RenderContext* context = GetRenderContext();
  // The options are written at step 0 only; further steps would repeat the same values.
  if (step > 0 || !element || !node || !context) return;
  // Compares for equality, not for a set bit: when any other update flag accompanies this one, the
  // full export runs.
  if (GetUpdateFlags() == kUpdateDisplayDriverOnly) return;
  const uint64_t started = OxProfileCounter();
  const BaseContainer* settings = element->GetDataInstance();
  const Int32 kind = context->GetRenderKind();

  ExportOutputList(settings);

  AbstractTranslator* camera = context->GetCameraTranslator();
  // Remembered for ComputeDirtyFlags, which asks for a new export once the camera resolves to
  // another node.
  _cameraNode = camera ? camera->GetNode() : nullptr;
  OxNodeSetPtr(node, ParamNames::kCamera, _cameraNode);
  OxNodeSetInt(node, ParamNames::kXres, context->GetWidth());
  OxNodeSetInt(node, ParamNames::kYres, context->GetHeight());
  ExportRegion(node);
  OxNodeSetFlt(node, "pixel_aspect_ratio", static_cast<float>(context->GetPixelAspect()));
  // The seed follows the frame, so frame 12 gets seed 12 and the noise changes from frame to
  // frame. With the seed kept, this line leaves the node's value alone.
  if (!settings->GetBool(RS_KEEP_SEED)) OxNodeSetInt(node, "AA_seed", context->GetRenderFrame());

  if (settings->GetBool(RS_USE_SAMPLE_CLAMPS)) {
    OxNodeSetFlt(node, "AA_sample_clamp", static_cast<float>(settings->GetFloat(OptionsSettingId("AA_sample_clamp"))));
    OxNodeSetBool(node, "AA_sample_clamp_affects_aovs", settings->GetBool(OptionsSettingId("AA_sample_clamp_affects_aovs")));
    OxNodeSetFlt(node, "indirect_sample_clamp",
                 static_cast<float>(settings->GetFloat(OptionsSettingId("indirect_sample_clamp"))));
  } else {
    // Written explicitly when the clamps are off, because the node persists: without these lines
    // the limits of an earlier export would stay in force.
    OxNodeSetFlt(node, "AA_sample_clamp", 1e30f);
    OxNodeSetBool(node, "AA_sample_clamp_affects_aovs", false);
    OxNodeSetFlt(node, "indirect_sample_clamp", 10.0f);
  }
  // A scene that lacks the switch counts as having it on. The light samples below have no such
  // default and fall back to 0.
  OxNodeSetInt(node, ParamNames::kGISssSamples,
               settings->GetBool(RS_USE_SSS_SAMPLES, true) ? settings->GetInt32(OptionsSettingId("GI_sss_samples")) : 0);
  OxNodeSetInt(node, "light_samples",
               settings->GetBool(RS_USE_LIGHT_SAMPLES) ? settings->GetInt32(OptionsSettingId("light_samples")) : 0);
  OxNodeSetInt(node, "texture_autotile",
               settings->GetBool(RS_TEXTURE_AUTOTILE) ? settings->GetInt32(OptionsSettingId("texture_autotile")) : 0);
  OxNodeSetBool(node, "texture_auto_generate_tx", context->IsAutoTxMode());
  // Existing files are used in both modes, while only the automatic mode above also generates
  // them.
  OxNodeSetBool(node, "texture_use_existing_tx", context->IsAutoTxMode() || context->IsTxOnlyMode());

  // Automatic threads: the interactive renders leave one core to the host (-1), the others
  // take every core (0).
  const Int32 threads = settings->GetInt32(OptionsSettingId("threads"));
  // A stored count of 0 is treated as automatic even with the switch off, so an interactive render
  // gets -1 for it. Any other count, negative ones included, passes through unchanged.
  if (settings->GetBool(RS_AUTOMATIC_THREADS, true) || threads == 0)
    OxNodeSetInt(node, ParamNames::kThreads, IsInteractiveKind(kind) ? -1 : 0);
  else
    OxNodeSetInt(node, ParamNames::kThreads, threads);

  const bool autobump = settings->GetBool(OptionsSettingId("sss_use_autobump"));
  // The node is touched only when the setting differs from the value last written here, which
  // _autobumpWritten holds.
  if (autobump != _autobumpWritten) {
    OxNodeSetBool(node, "sss_use_autobump", autobump);
    _autobumpWritten = autobump;
  }

  // Parameters that the options metadata marks as exported, over the values above.
  ExportAllParameters(node, element, step);

  // Set after the metadata parameters, so that the frame, the frame rate and the units of this
  // render win over values from that pass.
  OxNodeSetFlt(node, ParamNames::kFrame, static_cast<float>(context->GetRenderFrame()));
  if (BaseDocument* doc = Document()) OxNodeSetFlt(node, ParamNames::kFps, static_cast<float>(doc->GetFps()));
  ExportUnits(node);
  // The maximum is written only with adaptive sampling on; otherwise this step leaves the
  // parameter untouched.
  if (settings->GetBool(OptionsSettingId("enable_adaptive_sampling")))
    OxNodeSetInt(node, ParamNames::kAASamplesMax, settings->GetInt32(OptionsSettingId("AA_samples_max")));
  // Has to come before the paths are joined below, since it adds folders to the lists that the
  // context hands back there.
  AddSearchFolders();
  // The paths are rewritten only on request. ComputeDirtyFlags raises this flag when one of the
  // two path settings or the subfolder switch has changed.
  if (GetUpdateFlags() & kUpdateSearchPaths) {
    const bool documentFolder = context->IsDocumentFolderSearch();
    ExportSearchPath(kTextureSearchPathId, "texture_searchpath", documentFolder);
    ExportSearchPath(kProceduralSearchPathId, "procedural_searchpath", documentFolder);
  }

  ExportBackground(node);
  ExportAovShaders(node);
  OxNodeSetPtr(node, ParamNames::kColorManager, _colorManagerTranslator ? _colorManagerTranslator->GetNode() : nullptr);
  ExportBucketSize(node);
  // Placed after the fixed values so that the user's text can override them, but before the checks
  // below, which may still clear a link of the wrong class.
  ApplyAttributeString(settings, RS_USER_ATTRIBUTES);
  // After the user's attributes: the debug shading chosen for this render wins over them.
  ExportShaderOverride(node);
  CheckLinkedShader(node, "background", kTextureClass | kEnvironmentClass,
                    "Scene background '%s' is not a valid environment shader");
  CheckLinkedShader(node, "atmosphere", kAtmosphereClass, "Scene atmosphere '%s' is not a valid atmosphere shader");
  // The three links are remembered as objects, so that ComputeDirtyFlags notices when a different
  // one is chosen even if no parameter changed.
  _backgroundLink = LinkedObject("background");
  _atmosphereLink = LinkedObject("atmosphere");
  _operatorLink = LinkedObject("operator");
  // Near the end, so that the interactive settings win over the render settings and the user's
  // attributes.
  ExportInteractiveOverrides(node);
  // Runs last because it reads the finished outputs array back from the node.
  ExportRenderDevice(node);

  if (OxProfileCounter() != started)
    OxProfileUpdate(started, OxProfileCounter(), "virtual void OptionsTranslator::Export(int)", node);
}

// Intersects up to three regions: the context's own, the tile of the current frame and, in the
// interactive render, the fractions drawn in the view. All bounds are inclusive pixel positions.
void OptionsTranslator::ExportRegion(OtNode* node) {
  RenderContext* context = GetRenderContext();
  const BaseContainer* settings = GetElement()->GetDataInstance();
  const Int32 kind = context->GetRenderKind();
  const Int32 width = context->GetWidth();
  const Int32 height = context->GetHeight();
  // The unset value is negative and the smallest integer, which the merging relies on: a std::max
  // with it yields the other operand, and a maximum below 0 is recognised as not set.
  Int32 xMin = kNoRegion, xMax = kNoRegion, yMin = kNoRegion, yMax = kNoRegion;
  if (context->HasValidRegion()) context->GetRegion(xMin, xMax, yMin, yMax);

  // Tiled rendering renders one tile per frame, counted from the document's start.
  BaseDocument* doc = Document();
  if (settings->GetBool(RS_TILED) && doc) {
    const Int32 columns = settings->GetInt32(RS_TILE_COLUMNS, 8);
    const Int32 rows = settings->GetInt32(RS_TILE_ROWS, 8);
    const Float fps = doc->GetFps();
    // Counted relative to the document's start: with a start at frame 10 and the time at frame 13
    // the index is 3. Starting elsewhere does not skip tiles.
    const Int32 index = FrameOfTime(doc->GetTime(), fps) - FrameOfTime(doc->GetMinTime(), fps);
    RenderRegion tile;
    tile.Reset();
    // An index past the last tile, such as 64 with 8 by 8 tiles, leaves the tile in its reset
    // state, and the code below handles it as no tile.
    if (index >= 0 && index < columns * rows) ComputeTileRegion(width, height, columns, rows, index, tile);
    if (kind == RenderContext::kPictureViewer || kind == RenderContext::kSceneExport ||
        kind == RenderContext::kCommandLine || kind == RenderContext::kTeamRender) {
      ClearTiledImage();
      bool inside = tile.IsValid();
      if (inside) {
        // A region from 100 to 500 and a tile from 400 to 599 give 400 to 500. A region from 0 to
        // 99 and a tile from 200 to 299 give 200 to 99, which the test below recognises as no
        // overlap.
        xMin = std::max(xMin, tile.xMin);
        xMax = xMax < 0 ? tile.xMax : std::min(xMax, tile.xMax);
        yMin = std::max(yMin, tile.yMin);
        yMax = yMax < 0 ? tile.yMax : std::min(yMax, tile.yMax);
        inside = xMax >= xMin && yMax >= yMin;
      }
      // Leaving the bounds unset here would render the whole picture, so a region beyond the
      // picture is written instead.
      if (!inside) {
        xMin = yMin = kOutsideMin;
        xMax = yMax = kOutsideMax;
      }
    } else if (IsInteractiveKind(kind)) {
      // The interactive view draws the tile as its render region; the render itself keeps its
      // region. The area is used under the display lock, which closing the window takes to
      // free it.
      DisplayDriverData* shared = RenderContext::GetSharedDisplayData();
      const std::shared_lock read(shared->displayStateLock);
      if (IPRImageArea* area = shared->imageArea) {
        // Divided by size minus one because the bounds are inclusive: in a picture 800 wide, a
        // tile ending at pixel 799 reaches exactly 1.0. A picture one pixel wide or high would
        // divide by zero and switches the region off.
        const float w = static_cast<float>(width - 1);
        const float h = static_cast<float>(height - 1);
        if (tile.IsValid() && w > 0 && h > 0)
          area->SetRenderRegion(true, tile.xMin / w, tile.xMax / w, tile.yMin / h, tile.yMax / h);
        else
          area->SetRenderRegion(false, 0, 0, 0, 0);
      }
    }
  }

  Float32 fractions[4];
  if (kind == RenderContext::kIpr && context->GetRegionFractions(fractions)) {
    const Int32 w = width - 1;
    const Int32 h = height - 1;
    // With a width of 1001, fractions of 0.25 and 0.5 give pixels 250 to 500, narrowed further by
    // whatever region was set above.
    xMin = std::max(xMin, static_cast<Int32>(w * fractions[0]));
    // An unset maximum has to become the last pixel first; otherwise the std::min below would keep
    // the negative marker.
    if (xMax < 0) xMax = w;
    // The outer std::max keeps the maximum from falling below the minimum, so an empty or disjoint
    // selection shrinks to a single column instead of an inverted region.
    xMax = std::max(std::min(xMax, static_cast<Int32>(w * fractions[1])), xMin);
    yMin = std::max(yMin, static_cast<Int32>(h * fractions[2]));
    if (yMax < 0) yMax = h;
    yMax = std::max(std::min(yMax, static_cast<Int32>(h * fractions[3])), yMin);
  }

  // All four bounds are written even when unset, which clears a region left on the node by an
  // earlier export.
  OxNodeSetInt(node, ParamNames::kRegionMinX, xMin);
  OxNodeSetInt(node, ParamNames::kRegionMaxX, xMax);
  OxNodeSetInt(node, ParamNames::kRegionMinY, yMin);
  OxNodeSetInt(node, ParamNames::kRegionMaxY, yMax);
}

void OptionsTranslator::ClearTiledImage() {
  // Each frame of a tiled render draws one tile: the rest of its picture stays empty
  // instead of showing what an earlier frame left in the render's image.
  VideoPostStruct* call = GetRenderContext()->GetRenderCall();
  // Without a render call or its render there is no image to clear, and the function does nothing.
  MultipassBitmap* image = call && call->render ? call->render->GetBuffer(VPBUFFER_RGBA, -1) : nullptr;
  if (image) image->Clear(0, 0, 0);
}

// Adds folders to the context's search lists and writes nothing to the node; ExportSearchPath does
// that afterwards. A document without a path contributes no folder, but the plugin's procedurals
// folder is still added.
void OptionsTranslator::AddSearchFolders() {
  RenderContext* context = GetRenderContext();
  BaseDocument* doc = context->GetPreviewDocument();
  std::string folder = doc ? StringToStdString(doc->GetDocumentPath().GetString()) : std::string();
  if (!folder.empty()) {
    // A document the host received from elsewhere carries a generated name; its files stay
    // where the scene hook last saw the document.
    if (IsGeneratedDocumentName(doc)) {
      RendererSessionState& state = RendererSessionState::Get(false);
      // The path state is shared with the scene hook, so document and folder are read under one
      // lock. The folder is replaced only if the hook's document is this very one.
      const std::lock_guard lock(RendererSessionMutex);
      if (state.GetPathState().currentDocument == doc) folder = state.GetPathState().currentDocumentFolder;
    }
  }
  if (!folder.empty()) {
    // Only a team render adds the document folder itself here. For other kinds just the subfolders
    // follow, and the folder is left to the context's list functions.
    if (context->GetRenderKind() == RenderContext::kTeamRender) context->AddTexturePath(folder);
    // Only folders that exist: a missing one finds nothing, yet would hand the core a new
    // search path (and its hand-over render) at every render.
    for (const char* sub : {"/tex", "/vol"})
      if (GeFExist(Filename(String((folder + sub).c_str())), true)) context->AddTexturePath(folder + sub);
  }
  const Filename plugins = GeGetPluginPath();
  if (!plugins.IsEmpty()) context->AddProceduralPath(StringToStdString((plugins + Filename("procedurals")).GetString()));
}

// Asks the context for the folders of the given kind and writes them to the node as one joined
// string, replacing the previous value of the parameter.
void OptionsTranslator::ExportSearchPath(Int32 id, const char* parameter, bool includeDocumentFolder) {
  RenderContext* context = GetRenderContext();
  std::vector<std::string> folders;
  if (id == kTextureSearchPathId) {
    context->GetTextureSearchPaths(includeDocumentFolder, folders);
  } else if (id == kProceduralSearchPathId) {
    context->GetProceduralSearchPaths(includeDocumentFolder, folders);
  } else {
    LogWarning("Invalid search path id: %d", id);
  }
  OxNodeSetStr(GetNode(), parameter, JoinPathList(folders).c_str());
}

// Also true when the camera is visible in the interactive view. StoreDirtySnapshot keeps this
// combined value, so a change of either condition can trigger a new export.
bool OptionsTranslator::IsStereo() const {
  RenderContext* context = GetRenderContext();
  return context && (context->IsStereo() || context->IsCameraVisibleInIpr());
}

// Writes the interactive bucket size first, then may reduce whatever size the node holds to suit a
// small region.
void OptionsTranslator::ExportBucketSize(OtNode* node) {
  RenderContext* context = GetRenderContext();
  const BaseContainer* settings = GetElement()->GetDataInstance();
  const Int32 kind = context->GetRenderKind();
  if (kind == RenderContext::kIpr && settings->GetBool(RS_IPR_BUCKET_SIZE_ON))
    OxNodeSetInt(node, ParamNames::kBucketSize, settings->GetInt32(RS_IPR_BUCKET_SIZE, 64));
  if (!context->HasValidRegion() || kind == RenderContext::kSceneExport) return;
  // Small regions get smaller buckets, so that at least 16 buckets share the work.
  Int32 xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  context->GetRegion(xMin, xMax, yMin, yMax);
  const Int32 w = xMax - xMin;
  const Int32 h = yMax - yMin;
  // Read back from the node, so that a size set by the metadata parameters, the user's attributes
  // or the lines above is the starting point.
  Int32 bucket = OxNodeGetInt(node, ParamNames::kBucketSize);
  if (bucket <= 3 || (w / bucket) * (h / bucket) >= 16) return;
  // A region 200 by 200 with buckets of 64 holds 3 * 3 = 9, so the size is halved to 32, which
  // gives 6 * 6 = 36 and is written. At 12 by 12 even a size of 4 gives only 9; the next halving
  // drops below 4 and the node keeps its original size.
  while ((w / bucket) * (h / bucket) < 16) {
    bucket /= 2;
    if (bucket < 4) return;
  }
  OxNodeSetInt(node, ParamNames::kBucketSize, bucket);
}

void OptionsTranslator::ExportUnits(OtNode* node) {
  const BaseContainer* settings = GetElement()->GetDataInstance();
  const auto* unit = static_cast<const UnitScaleData*>(settings->GetCustomDataType(RS_SCENE_SCALE, CUSTOMDATATYPE_UNITSCALE));
  // The helper yields centimetres, so the factor turns them into metres: a unit of 1 cm becomes
  // 0.01. A unit of exactly one metre writes nothing.
  const Float metersPerUnit = UnitScaleToCentimeters(unit) * 0.01;
  if (metersPerUnit == 1.0) return;
  OxNodeSetFlt(node, ParamNames::kMetersPerUnit, static_cast<float>(metersPerUnit));
  OxNodeSetStr(node, "scene_units_name", GetUnitName(unit));
}

void OptionsTranslator::ExportInteractiveOverrides(OtNode* node) {
  const BaseContainer* interactive = InteractiveSettings();
  if (!interactive) return;
  // Tests whether the entry is present, not its value: a stored false still overrides the render
  // settings, while a missing entry leaves them in force.
  if (interactive->GetDataPointer(kIprAaSamples))
    OxNodeSetInt(node, ParamNames::kAASamples, interactive->GetInt32(kIprAaSamples));
  for (Int32 i = 0; i < 5; ++i)
    if (interactive->GetDataPointer(kIprIgnoreFirst + i))
      OxNodeSetBool(node, kIprIgnoreParameters[i], interactive->GetBool(kIprIgnoreFirst + i));
}

// Reads the change counter of the render settings element into _dirtyCount. Keeping it apart from
// _lastDirtyCount lets ComputeDirtyFlags refresh the one and compare it with the other.
void OptionsTranslator::ReadDirtyChecksums() {
  BaseList2D* element = GetElement();
  _dirtyCount = element ? static_cast<Int32>(element->GetDirty(DIRTYFLAGS_VIDEOPOST_DATA)) : 0;
}

// Records the state against which ComputeDirtyFlags compares. A new check there needs its value
// stored here, unless Export records it as it does for the camera, the background and the links.
void OptionsTranslator::StoreDirtySnapshot() {
  AbstractTranslator::StoreDirtySnapshot();
  ReadDirtyChecksums();
  _lastDirtyCount = _dirtyCount;
  const BaseContainer* interactive = InteractiveSettings();
  // Kept beside the copy, because absent settings are stored as an empty container and would
  // otherwise look the same as settings that exist but are empty.
  _hadInteractiveSettings = interactive != nullptr;
  // A copy by value, so that later edits in the document show up as a difference.
  _interactiveSettings = interactive ? *interactive : BaseContainer();
  RenderContext* context = GetRenderContext();
  const BaseContainer* renderData = context ? context->GetRenderData() : nullptr;
  _pixelAspect = renderData ? renderData->GetFloat(RDATA_PIXELASPECT) : 0.0;
  _frame = context ? context->GetRenderFrame() : 0;
  _stereo = IsStereo();
  const BaseContainer* settings = GetElement() ? GetElement()->GetDataInstance() : nullptr;
  _textureSearchPath = settings ? settings->GetString(kTextureSearchPathId) : String();
  _proceduralSearchPath = settings ? settings->GetString(kProceduralSearchPathId) : String();
  _searchSubfolders = settings && settings->GetBool(kSearchSubfoldersId);
}

// Runs from the cheapest and broadest test to the more detailed ones and stops early once a full
// export is certain. Only comparisons are made here; the stored state is left to
// StoreDirtySnapshot and Export.
void OptionsTranslator::ComputeDirtyFlags() {
  AbstractTranslator::ComputeDirtyFlags();
  // A negative value has all high bits set in two's complement, so adding flags to it would be
  // meaningless; the collection starts from 0 instead.
  Int32 flags = GetDirtyFlags() < 0 ? 0 : GetDirtyFlags();
  const auto mark = [&] { flags |= kDirtyMatrix; };  // rebuild the options
  const auto done = [&] { SetDirtyFlags(flags); };
  RenderContext* context = GetRenderContext();
  BaseDocument* doc = Document();

  ReadDirtyChecksums();
  if (_dirtyCount != _lastDirtyCount) {
    mark();
    const BaseContainer* settings = GetElement() ? GetElement()->GetDataInstance() : nullptr;
    // Any change of the settings rebuilds the options, but the search paths are flagged only when
    // one of their own three settings differs.
    if (settings && (settings->GetString(kTextureSearchPathId) != _textureSearchPath ||
                     settings->GetString(kProceduralSearchPathId) != _proceduralSearchPath ||
                     settings->GetBool(kSearchSubfoldersId) != _searchSubfolders))
      flags |= kUpdateSearchPaths;
    return done();
  }
  BaseObject* renderCamera = context ? context->GetRenderCamera() : nullptr;
  // The camera being rendered is tried first and the context's camera translator second. Nodes are
  // compared, not objects, because the node is what the options point at.
  AbstractTranslator* camera = renderCamera ? context->FindTranslator(renderCamera) : nullptr;
  if (!camera && context) camera = context->GetCameraTranslator();
  if ((camera ? camera->GetNode() : nullptr) != _cameraNode) mark();
  if (doc && doc->GetTime().GetFrame(doc->GetFps()) != _frame) mark();
  RenderData* renderData = doc ? doc->GetActiveRenderData() : nullptr;
  if ((renderData ? renderData->GetDataInstance()->GetFloat(RDATA_PIXELASPECT) : 0.0) != _pixelAspect) mark();
  AbstractTranslator* background = BackgroundTranslatorOfScene();
  if ((background ? background->GetNode() : nullptr) != _backgroundNode) mark();
  // The node may be the same while its translator awaits a rebuild, which the pointer comparison
  // above cannot see.
  if (_backgroundNode && context && context->GetBackgroundTranslator() &&
      context->GetBackgroundTranslator()->NeedsRebuild())
    mark();
  if (LinkedObject("background") != _backgroundLink || LinkedObject("atmosphere") != _atmosphereLink) mark();
  if (flags & kDirtyMatrix) return done();

  // Linked shaders edited in place.
  const auto shaderEdited = [&](BaseList2D* linked) {
    // A translator that already awaits a rebuild does not count as edited in place, and neither
    // does a link that has no translator.
    AbstractTranslator* translator = linked && context ? context->FindTranslator(linked) : nullptr;
    return translator && !translator->NeedsRebuild() && translator->IsDirtyFor(kDirtySelection);
  };
  if (shaderEdited(_backgroundLink) || shaderEdited(_atmosphereLink)) mark();
  BaseList2D* op = LinkedObject("operator");
  if (op != _operatorLink) {
    mark();
    return done();
  }
  // Unlike the shaders above, the operator also triggers an export when its translator awaits a
  // rebuild.
  if (AbstractTranslator* translator = op && context ? context->FindTranslator(op) : nullptr)
    if (translator->NeedsRebuild() || translator->IsDirtyFor(kDirtySelection)) mark();
  if (shaderEdited(LinkedObject("shader_override"))) mark();

  const BaseContainer* interactive = InteractiveSettings();
  if ((interactive != nullptr) != _hadInteractiveSettings || (interactive && *interactive != _interactiveSettings))
    mark();
  BaseObject* displayDriver = CurrentDisplayDriverObject();
  // A different driver object always needs a full export; the finer test below applies only while
  // the object stays the same.
  if (displayDriver != _displayDriverObject) {
    mark();
  } else if (AbstractTranslator* driver = context ? context->FindTranslator(displayDriver) : nullptr) {
    if (driver->NeedsRebuild() || driver->IsDirty()) {
      // Only the driver's imager chain changed: the options need no export of their own.
      const Int32 driverFlags = driver->GetDirtyFlags();
      // Exact comparison: both bits together, 0x180, or either one with another flag lead to a
      // full export. If a later check marks the options, the combined flags no longer equal the
      // driver-only value, and Export runs in full.
      if (driverFlags == 0x80 || driverFlags == 0x100)
        flags |= kUpdateDisplayDriverOnly;
      else
        mark();
    }
  }
  if (InExcludeData* shaders = AovShaderList()) {
    for (Int32 i = 0; i < shaders->GetObjectCount(); ++i) {
      if (!shaderEdited(shaders->ObjectFromIndex(context ? context->GetDocument() : nullptr, i))) continue;
      // One edited shader is enough for a full export, so the rest of the list need not be
      // examined.
      mark();
      break;
    }
  }
  if (IsStereo() != _stereo) mark();
  done();
}

// ---- linked shaders, AOV shaders and devices ----

BaseList2D* OptionsTranslator::LinkedObject(const char* optionsParameter) const {
  BaseList2D* element = GetElement();
  // Maps the parameter name to its setting id and resolves the link in the current document. An
  // empty link gives null.
  return element ? element->GetDataInstance()->GetLink(OptionsSettingId(optionsParameter), Document()) : nullptr;
}

InExcludeData* OptionsTranslator::AovShaderList() const {
  BaseList2D* element = GetElement();
  // The list belongs to the element's settings, so callers only read it. They also treat null as
  // an empty list.
  if (!element) return nullptr;
  return static_cast<InExcludeData*>(
      element->GetDataInstance()->GetCustomDataType(OptionsSettingId(ParamNames::kAovShaders), CUSTOMDATATYPE_INEXCLUDE_LIST));
}

AbstractTranslator* OptionsTranslator::BackgroundTranslatorOfScene() const {
  RenderContext* context = GetRenderContext();
  if (!context) return nullptr;
  // The scene's background takes precedence; the shader linked in the render settings is used only
  // when the scene has none.
  if (AbstractTranslator* scene = context->GetBackgroundTranslator()) return scene;
  BaseList2D* linked = LinkedObject("background");
  return linked ? context->FindTranslator(linked) : nullptr;
}

void OptionsTranslator::ExportBackground(OtNode* node) {
  AbstractTranslator* background = BackgroundTranslatorOfScene();
  // Stored for ComputeDirtyFlags and written even when null, which removes a background that has
  // since been unlinked.
  _backgroundNode = background ? background->GetNode() : nullptr;
  OxNodeSetPtr(node, ParamNames::kBackground, _backgroundNode);
}

// Collects the translators first, so that the array gets exactly one element for each shader that
// was translated. Entries that no longer resolve are left out without leaving gaps.
void OptionsTranslator::ExportAovShaders(OtNode* node) {
  RenderContext* context = GetRenderContext();
  std::vector<AbstractTranslator*> kept;
  if (InExcludeData* shaders = AovShaderList()) {
    BaseDocument* doc = context ? context->GetDocument() : nullptr;
    for (Int32 i = 0; i < shaders->GetObjectCount(); ++i) {
      BaseList2D* shader = shaders->ObjectFromIndex(doc, i);
      AbstractTranslator* translator = shader && context ? context->FindTranslator(shader) : nullptr;
      if (!translator) continue;
      if (!translator->HasShaderClassification(kAovShaderClass))
        RendererLogWarning("%s is not a valid AOV shader", StringToStdString(shader->GetName()).substr(0, 127).c_str());
      kept.push_back(translator);
    }
  }
  if (kept.empty()) {
    // Clears the parameter explicitly, since the node would otherwise keep the shaders of an
    // earlier export.
    OxNodeSetPtr(node, ParamNames::kAovShaders, nullptr);
    return;
  }
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(kept.size()), 1, OX_TYPE_NODE);
  for (size_t i = 0; i < kept.size(); ++i) OxArraySetPtr(array, static_cast<uint32_t>(i), kept[i]->GetNode());
  OxNodeSetArray(node, ParamNames::kAovShaders, array);
}

// Clears a link whose shader has none of the given classes, after a warning with its name cut to
// 127 bytes. An empty or untranslated link is left alone.
void OptionsTranslator::CheckLinkedShader(OtNode* node, const char* param, Int32 classes, const char* message) {
  BaseList2D* linked = LinkedObject(param);
  RenderContext* context = GetRenderContext();
  AbstractTranslator* translator = linked && context ? context->FindTranslator(linked) : nullptr;
  if (!translator || translator->HasShaderClassification(classes)) return;
  RendererLogWarning(message, StringToStdString(linked->GetName()).substr(0, 127).c_str());
  OxNodeSetPtr(node, param, nullptr);
}

void OptionsTranslator::ExportRenderDevice(OtNode* node) {
  RenderContext* context = GetRenderContext();
  const BaseContainer* settings = GetElement()->GetDataInstance();
  Int32 device = settings->GetInt32(ParamIds::kOptionsRenderDevice);
  // An override replaces the device from the settings both on the node and in the decision below.
  // Without one, the node's device parameter is not written here.
  if (context->GetDeviceOverride() != RenderContext::kNoDeviceOverride) {
    device = context->GetDeviceOverride();
    OxNodeSetInt(node, ParamNames::kRenderDevice, device);
  }
  if (device == OX_DEVICE_TYPE_GPU) {
    SelectDevices();
    return;
  }
  // The GPU denoising filter needs the GPUs even in a CPU render.
  const OtArray* outputs = OxNodeGetArray(node, ParamNames::kOutputs);
  // Without outputs no filter can be in use, so there is no need to search the universe.
  if (!outputs) return;
  OtNode* denoiser = nullptr;
  OtNodeIterator* it = OxUniverseGetNodeIterator(context->GetUniverse(), OX_NODE_FILTER);
  while (!OxNodeIteratorFinished(it)) {
    OtNode* filter = OxNodeIteratorGetNext(it);
    if (OxNodeEntryGetName(OxNodeGetNodeEntry(filter)).str() == EntryNames::kDenoiseOptixFilter) {
      // The first filter of this type ends the search. The loop is left by break, so the iterator
      // is still destroyed below.
      denoiser = filter;
      break;
    }
  }
  OxNodeIteratorDestroy(it);
  if (!denoiser) return;
  const std::string name = OxNodeGetName(denoiser).str();
  for (uint32_t i = 0; i < OxArrayGetNumElements(outputs); ++i) {
    std::vector<std::string> words;
    SplitByChar(OxArrayGetStr(outputs, i).c_str(), ' ', words);
    // A filter that merely exists is not enough; an output has to name it as its third word. In
    // "RGBA RGBA my_filter my_driver" that word is my_filter.
    if (words.size() >= 3 && words[2] == name) {
      SelectDevices();
      return;
    }
  }
}

// Either lets the renderer choose or passes on the user's own selection. It is called only when
// the GPUs are needed, for a GPU render or for the denoising filter.
void OptionsTranslator::SelectDevices() {
  RenderContext* context = GetRenderContext();
  const BaseContainer* settings = GetElement()->GetDataInstance();
  const Int32 kind = context->GetRenderKind();
  OtRenderSession* session = context->GetRenderSession();
  // Exports and render clients let the renderer choose.
  if (!settings->GetBool(RS_SELECT_DEVICES) || kind == RenderContext::kSceneExport || kind == RenderContext::kCommandLine ||
      kind == RenderContext::kTeamRender) {
    OxDeviceAutoSelect(session);
    return;
  }
  std::vector<UInt32> ids;
  const auto& devices = GpuDeviceList::Get().GetDevices();
  // The switch is addressed by position in the list, but the device's own id is collected: the
  // third device is tested at RS_FIRST_DEVICE + 2. A device without a stored switch counts as
  // selected.
  for (size_t i = 0; i < devices.size(); ++i)
    if (settings->GetBool(RS_FIRST_DEVICE + static_cast<Int32>(i), true)) ids.push_back(devices[i].id);
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(ids.size()), 1, OX_TYPE_UINT);
  for (size_t i = 0; i < ids.size(); ++i) OxArraySetUInt(array, static_cast<uint32_t>(i), ids[i]);
  OxDeviceSelect(session, OX_DEVICE_TYPE_GPU, array);
  // This array was allocated here only to pass the ids, so it is released here once the selection
  // is made.
  OxArrayDestroy(array);
}
