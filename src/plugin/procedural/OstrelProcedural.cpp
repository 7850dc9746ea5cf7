/*
 * Represents an external scene file, or a node entry that may read one, as a Cinema 4D object with
 * a viewport preview. BuildCacheKey turns the object's settings into a key, and the shared preview
 * cache answers that key with bounds for the box and dimensions, or with geometry for Draw and
 * BuildHostObjects. GetVirtualObjects and OnParameterChanged detect a changed path, frame or
 * setting and call ReleaseContent, so the next GetGeometry looks the key up afresh. _mutex guards
 * the content pointer, the cached bounds and the last path, time and frame; paths are resolved
 * before it is taken, because that work may be slow.
 */
#include "plugin/procedural/OstrelProcedural.h"

#include <atomic>
#include <cmath>
#include <memory>

#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_description.h"
#include "c4d_file.h"
#include "c4d_filerequest.h"
#include "c4d_gedialog.h"
#include "c4d_gui.h"
#include "c4d_projectsave.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/operator/AssignmentEntries.h"
#include "plugin/dialog/OstrelInfoDialog.h"
#include "plugin/util/ids/MaterialExportIds.h"
#include "plugin/procedural/ProcShapeTreeDialog.h"
#include "plugin/procedural/ProceduralCache.h"
#include "plugin/procedural/ProceduralShapeTree.h"
#include "plugin/procedural/ProceduralDrawing.h"
#include "plugin/procedural/ProceduralTeamRenderAssets.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FileSets.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/core/OxSceneFiles.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/ids/PluginSharedIds.h"

namespace {
constexpr Int32 kShapeBrowserDialogId = 1061078;
constexpr Int32 kShapePickerDialogId = 77889977;

// Description settings the stand-in host records without naming them.
constexpr Int32 kDescScaleH = 24;
constexpr Int32 kDescAnimate = 32;
constexpr Int32 kDescRemoveable = 33;

// Ids of older files.
constexpr Int32 kLegacyFlag204 = 204;
// Read takes a negative value here as "no end frame" and writes 1000 in its place.
constexpr Int32 kLegacyEndFrame = 233;
constexpr Int32 kLegacyFlag234 = 234;

// An entry's frame sequence: start, end, step, offset, before and after modes.
struct EntrySequenceIds {
  // The slot order is a contract: EntrySequence and Init address the ids by index, and
  // kEntrySequenceDefaults lists its values in the same order. Swapping two slots here would
  // silently swap, for instance, the before and after modes.
  Int32 ids[6];
};
constexpr EntrySequenceIds kAlembicSequence = {{ParamIds::kAlembicStartFrame, ParamIds::kAlembicEndFrame,
                                                ParamIds::kAlembicStepFrame, ParamIds::kAlembicOffset,
                                                ParamIds::kAlembicStartLoopMode, ParamIds::kAlembicLoopMode}};
constexpr EntrySequenceIds kUsdSequence = {{ParamIds::kUsdStartFrame, ParamIds::kUsdEndFrame, ParamIds::kUsdStepFrame,
                                            ParamIds::kUsdOffset, ParamIds::kUsdStartLoopMode, ParamIds::kUsdLoopMode}};
constexpr Int32 kEntrySequenceDefaults[6] = {0, 1000, 1, 0, 0, 0};

// An edit of one of these releases the preview by way of PathChanged, so a change that still
// resolves to the same file keeps the loaded content.
constexpr Int32 kFileSequenceIds[] = {PROCEDURAL_USE_SEQUENCE,    PROCEDURAL_SEQUENCE_START, PROCEDURAL_SEQUENCE_OFFSET,
                                      PROCEDURAL_SEQUENCE_END,    PROCEDURAL_SEQUENCE_STEP,  PROCEDURAL_SEQUENCE_AFTER,
                                      PROCEDURAL_SEQUENCE_BEFORE};

constexpr const char* kTeamRenderHelp =
    "Define assets from the referenced OSC/USD file which need to be transferred to Team Render clients.\n"
    "Make sure only filenames are defined in the OSC/USD file.";

// Atomic, so that objects constructed on different threads cannot draw the same number.
// BuildCacheKey relies on the numbers being distinct.
std::atomic<uint64_t> g_nextObjectId{1};

// An empty id gives 0 instead of reading a level that is not there.
Int32 FirstLevel(const DescID& id) { return id.GetDepth() > 0 ? id[0].id : 0; }

bool Contains(const EntrySequenceIds& sequence, Int32 id) {
  for (Int32 value : sequence.ids)
    if (value == id) return true;
  return false;
}

// Each read carries its default, so a container that lacks the ids behaves like a freshly
// initialised one: frames 0 to 1000, step 1, no offset.
FrameSequence EntrySequence(const BaseContainer* data, const EntrySequenceIds& ids) {
  FrameSequence sequence;
  sequence.first = data->GetInt32(ids.ids[0], kEntrySequenceDefaults[0]);
  sequence.last = data->GetInt32(ids.ids[1], kEntrySequenceDefaults[1]);
  sequence.step = data->GetInt32(ids.ids[2], kEntrySequenceDefaults[2]);
  sequence.offset = data->GetInt32(ids.ids[3], kEntrySequenceDefaults[3]);
  sequence.beforeMode = data->GetInt32(ids.ids[4], kEntrySequenceDefaults[4]);
  sequence.afterMode = data->GetInt32(ids.ids[5], kEntrySequenceDefaults[5]);
  return sequence;
}

// The document frame: floor(fps × numerator) / floor(denominator).
Int32 DocumentFrame(const BaseDocument* doc) {
  if (!doc) return 0;
  const BaseTime time = doc->GetTime();
  const double denominator = std::floor(time.GetDenominator());
  // Guards the division below; a time without a usable denominator counts as frame 0.
  if (denominator == 0.0) return 0;
  // At 30 fps a time of 10/4 gives 300 / 4 = frame 75. The cast cuts toward zero, so a quotient of
  // 7.5 becomes 7 and one of -7.5 becomes -7.
  return static_cast<Int32>(std::floor(doc->GetFps() * time.GetNumerator()) / denominator);
}

std::shared_ptr<const PathResolver> ResolverOf(BaseDocument* doc) { return ActivePathResolver::Get(doc); }

// Passes -1 as the frame, which ResolveProceduralPath replaces with the resolver's own. Without a
// resolver the result is empty, whereas ResolveEntryFile hands back the file as it was given.
std::string ResolveWithResolver(BaseDocument* doc, BaseObject* op, bool search) {
  std::shared_ptr<const PathResolver> resolver = ResolverOf(doc);
  return resolver ? ResolveProceduralPath(op, *resolver, -1, search) : std::string();
}

bool HasHash(const std::string& text) { return text.find('#') != std::string::npos; }

// A file of the Alembic or USD entry resolved as a scene file (mode 4), with a frame when
// given.
std::string ResolveEntryFile(BaseDocument* doc, const std::string& file, bool withFrame, Int32 frame) {
  std::shared_ptr<const PathResolver> resolver = ResolverOf(doc);
  if (!resolver) return file;
  PathResolveOptions options = PathResolveOptions::SceneFile();
  options.mode = PathKind::Scene;
  // Without a frame the scene file options keep their own frame settings; with one, both switches
  // are set so that the given frame goes into the name and not the resolver's.
  if (withFrame) {
    options.substituteFrame = true;
    options.useExplicitFrame = true;
    options.frame = frame;
  }
  return resolver->Resolve(file, options);
}

void SetUnitScale(BaseContainer* bc, Float centimeters) {
  // If the conversion yields null, the parameter keeps the unit it had. The unique_ptr owns the
  // converted unit and frees it at the end of the statement.
  if (std::unique_ptr<UnitScaleData> unit{CentimetersToUnit(centimeters)})
    bc->SetData(PROCEDURAL_SCENE_UNITS, GeData(CUSTOMDATATYPE_UNITSCALE, *unit));
}

// An ancestor is a generator that takes its children as input: the preview is its input.
bool IsUnderInputGenerator(const BaseObject* op) {
  // The walk starts at the parent, so the object's own flags do not count, and both flags must sit
  // on the same ancestor.
  for (const BaseObject* up = op->GetUp(); up; up = up->GetUp())
    if ((up->GetInfo() & OBJECT_GENERATOR) && (up->GetInfo() & OBJECT_INPUT)) return true;
  return false;
}

bool UsesDisplayColor(const BaseObject* op) {
  ObjectColorProperties properties;
  op->GetColorProperties(&properties);
  // Every mode other than "off" counts as using the display colour.
  return properties.usecolor != ID_BASEOBJECT_USECOLOR_OFF;
}

Vector DisplayColorOf(const BaseObject* op) {
  ObjectColorProperties properties;
  op->GetColorProperties(&properties);
  return properties.color;
}

}  // namespace

// Stricter than the first test in Draw, which still shows the highlight box of an object below an
// input generator.
bool IsShownForDisplay(BaseObject* op) { return IsShownInEditor(op) && !IsUnderInputGenerator(op); }

// Returns an empty string for a null object or an unset filename. A frame of -1 stands for the
// resolver's current frame, so callers cannot ask for frame -1 itself. The frame then passes
// through the object's sequence settings before it is put into the name.
std::string ResolveProceduralPath(BaseObject* object, const PathResolver& resolver, Int32 frame, bool search) {
  if (!object) return std::string();
  const BaseContainer* data = object->GetDataInstance();
  std::string path = FilenameToStdString(data->GetFilename(PROCEDURAL_FILENAME));
  if (path.empty()) return path;
  // With the sequence on, a plain numbered file such as shape_0001 needs a pattern for the mapped
  // frame to go into. A path that already has a pattern is left as the user wrote it.
  if (data->GetBool(PROCEDURAL_USE_SEQUENCE, false) && !HasFramePattern(path))
    path = ReplaceFrameNumberWithHashes(path);
  if (frame == -1) frame = resolver.GetFrame();
  FrameSequence sequence;
  sequence.first = data->GetInt32(PROCEDURAL_SEQUENCE_START, 0);
  sequence.last = data->GetInt32(PROCEDURAL_SEQUENCE_END, 1000);
  sequence.step = data->GetInt32(PROCEDURAL_SEQUENCE_STEP, 1);
  sequence.offset = data->GetInt32(PROCEDURAL_SEQUENCE_OFFSET, 0);
  sequence.beforeMode = data->GetInt32(PROCEDURAL_SEQUENCE_BEFORE, 0);
  sequence.afterMode = data->GetInt32(PROCEDURAL_SEQUENCE_AFTER, 0);
  PathResolveOptions options = PathResolveOptions::SceneFile();
  options.mode = PathKind::Scene;
  // Substitution does not depend on the sequence switch: a path that contains a pattern gets the
  // mapped frame even when the switch is off.
  options.substituteFrame = true;
  options.useExplicitFrame = true;
  options.frame = sequence.MapFrame(frame);
  options.search = search;
  return resolver.Resolve(path, options);
}

// BuildCacheKey and GetVirtualObjects both take the frame from here. They must agree, or the
// content would be released for frames that lead to the same key, or kept for frames that do not.
Int32 GetAlembicFrame(const BaseObject* object, const BaseDocument* doc) {
  return object ? EntrySequence(object->GetDataInstance(), kAlembicSequence).MapFrame(DocumentFrame(doc)) : 0;
}

Int32 GetUsdFrame(const BaseObject* object, const BaseDocument* doc) {
  return object ? EntrySequence(object->GetDataInstance(), kUsdSequence).MapFrame(DocumentFrame(doc)) : 0;
}

// The number is fixed for the life of the instance, and CopyTo does not carry it over, so a copy
// has its own.
OstrelProcedural::OstrelProcedural() : _objectId(g_nextObjectId++) {}

AbstractOxNodeEntries* OstrelProcedural::GetNodeEntries() const { return C4DOxProcedurals::GetInstance(true); }

// Does its work once per object: the mark set at the end makes later calls return at once and
// leave the parameters alone.
void OstrelProcedural::InitDefaults(BaseObject* op) const {
  if (!op || AreDefaultsInitialized(op)) return;
  BaseContainer* bc = op->GetDataInstance();
  TranslatorUtil* util = GetTranslatorUtil();
  if (AbstractOxNodeEntries* entries = GetNodeEntries()) {
    // Defaults are requested by entry name below, so the entries have to be built first.
    if (!util->IsAllBuilt()) util->BuildAllEntries(*entries);
    entries->ForEach([&](const NodeEntryInfo* info) { util->SetEntryDefaults(bc, info->name.c_str()); });
  }
  SetDefaultsInitialized(op);
}

Bool OstrelProcedural::Init(GeListNode* node, Bool isCloneInit) {
  auto* op = static_cast<BaseObject*>(node);
  BaseContainer* bc = op->GetDataInstance();
  bc->SetInt32(PROCEDURAL_TYPE, kProceduralTypeFile);
  bc->SetFilename(PROCEDURAL_FILENAME, Filename());
  bc->SetString(ParamIds::kProceduralNamespace, String());
  bc->SetBool(ParamIds::kProceduralAutoInstancing, true);
  bc->SetBool(PROCEDURAL_DRAW_BOX, true);
  bc->SetInt32(PROCEDURAL_DISPLAY_MODE, kProceduralDisplayNone);
  bc->SetBool(PROCEDURAL_USE_SEQUENCE, false);
  // These values match the fallbacks in ResolveProceduralPath, so an object whose container lacks
  // them resolves the same file as a new one.
  bc->SetInt32(PROCEDURAL_SEQUENCE_START, 0);
  bc->SetInt32(PROCEDURAL_SEQUENCE_END, 1000);
  bc->SetInt32(PROCEDURAL_SEQUENCE_STEP, 1);
  bc->SetInt32(PROCEDURAL_SEQUENCE_OFFSET, 0);
  bc->SetInt32(PROCEDURAL_SEQUENCE_BEFORE, 0);
  bc->SetInt32(PROCEDURAL_SEQUENCE_AFTER, 0);
  for (Int32 id : {PROCEDURAL_VISIBILITY_SHADOW, PROCEDURAL_VISIBILITY_CAMERA, PROCEDURAL_VISIBILITY_DIFFUSE_REFLECTION,
                   PROCEDURAL_VISIBILITY_DIFFUSE_TRANSMISSION, PROCEDURAL_VISIBILITY_SPECULAR_REFLECTION,
                   PROCEDURAL_VISIBILITY_SPECULAR_TRANSMISSION, PROCEDURAL_VISIBILITY_VOLUME, PROCEDURAL_SIDEDNESS,
                   PROCEDURAL_SELF_SHADOWS, PROCEDURAL_RECEIVE_SHADOWS, PROCEDURAL_OPAQUE, PROCEDURAL_MATTE})
    bc->SetInt32(id, 0);
  bc->SetInt32(PROCEDURAL_LIGHT_GROUP_MODE, 1);
  bc->SetString(PROCEDURAL_ATTRIBUTES, String());
  bc->SetBool(PROCEDURAL_GENERATE_GEOMETRY, false);
  bc->SetBool(PROCEDURAL_OPTIMIZE, false);
  bc->SetFloat(PROCEDURAL_OPTIMIZE_TOLERANCE, 1.0);
  // Draw reads 4 as the object's display colour, or its built-in colours when that is off, and 5
  // as the colour parameter set below.
  bc->SetInt32(PROCEDURAL_COLOR_MODE, 4);
  bc->SetVector(PROCEDURAL_COLOR, Vector(0.8, 0.8, 0.8));
  bc->SetInt32(PROCEDURAL_OPERATOR_MODE, 0);
  bc->SetLink(PROCEDURAL_OPERATOR, nullptr);
  bc->SetInt32(PROCEDURAL_OVERRIDE_COUNT, 0);
  // One unit in the file starts out as one metre. A new filename replaces this in
  // OnParameterChanged with the unit read from the file.
  if (std::unique_ptr<UnitScaleData> unit{UnitScaleData::Alloc()}) {
    unit->SetUnitScale(1.0, DOCUMENT_UNIT_M);
    bc->SetData(PROCEDURAL_SCENE_UNITS, GeData(CUSTOMDATATYPE_UNITSCALE, *unit));
  }
  bc->SetFilename(PROCEDURAL_MTLX_FILE, Filename());
  bc->SetString(PROCEDURAL_MTLX_LOOK, String("look1"));
  bc->SetString(PROCEDURAL_MTLX_PROPERTIES, String());
  bc->SetString(PROCEDURAL_TEAM_RENDER_HELP, String(kTeamRenderHelp));
  // Covers every id from the first file slot to the fifth folder slot in one run, including
  // whatever lies between the two groups, so the folder ids must come after the file ids.
  for (Int32 id = PROCEDURAL_TEAM_RENDER_FILES; id < PROCEDURAL_TEAM_RENDER_FOLDERS + 5; ++id)
    bc->SetFilename(id, Filename());
  // Both entries share one table of defaults, which EntrySequence also falls back on.
  for (int i = 0; i < 6; ++i) {
    bc->SetInt32(kAlembicSequence.ids[i], kEntrySequenceDefaults[i]);
    bc->SetInt32(kUsdSequence.ids[i], kEntrySequenceDefaults[i]);
  }
  bc->SetBool(ParamIds::kAlembicViewportAnim, true);
  bc->SetInt32(ParamIds::kUsdAnimationMode, 0);
  bc->SetBool(ParamIds::kUsdViewportAnim, true);
  {
    std::lock_guard lock(_mutex);
    _content = nullptr;
    _displayRefresh = false;
    _lastGenerate = false;
  }
  _enabled = true;
  return AbstractOstrelNode::Init(node, isCloneInit);
}

void OstrelProcedural::Free(GeListNode* node) {
  // The content goes back to the cache while this instance can still name itself as its user; the
  // cache tells users apart by the pointer passed here.
  ReleaseContent();
  FreeShapeTree();
  // An object's own key (entries without a file) goes with it.
  if (!_boundsKey.empty() && _boundsKey.rfind("object:", 0) == 0) GetProceduralCache().ForgetKey(_boundsKey);
  AbstractOstrelNode::Free(node);
}

// Older files, by the level they were written with; each step runs for every older file,
// in this order.
Bool OstrelProcedural::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
  // The row upgrades below write just to the rows the object has.
  const Int32 rows = bc->GetInt32(PROCEDURAL_OVERRIDE_COUNT);
  // The new flag is the inverse of the old one. An absent old flag counts as on, so the new one
  // becomes off.
  if (level < 1000024) bc->SetBool(kLegacyFlag234, !bc->GetBool(kLegacyFlag204, true));
  // The offset changes sign, and a valid end also sets the after mode. Offset 5 with end 100
  // becomes offset -5, range 0 to 100 and after mode 1; offset 5 with end -1 becomes offset -5,
  // range 0 to 1000 and after mode 0.
  if (level < 1000026) {
    const Int32 offset = bc->GetInt32(PROCEDURAL_SEQUENCE_OFFSET);
    const Int32 end = bc->GetInt32(kLegacyEndFrame);
    bc->SetInt32(PROCEDURAL_SEQUENCE_OFFSET, -offset);
    bc->SetInt32(PROCEDURAL_SEQUENCE_START, 0);
    bc->SetInt32(PROCEDURAL_SEQUENCE_END, end < 0 ? 1000 : end);
    bc->SetInt32(PROCEDURAL_SEQUENCE_STEP, 1);
    bc->SetInt32(PROCEDURAL_SEQUENCE_AFTER, end >= 0 ? 1 : 0);
  }
  // Rows lie 100 ids apart, so for the third row, k = 2, this sets id 10210.
  if (level < 1000121)
    for (Int32 k = 0; k < rows; ++k) bc->SetBool(10010 + 100 * k, true);
  // Mode 2 is the one in which GetDEnabling makes the override rows editable.
  if (level < 1000132) bc->SetInt32(PROCEDURAL_OPERATOR_MODE, 2);
  // Unlike the other steps this one includes its own level: a file written at exactly 1000137 is
  // upgraded too.
  if (level <= 1000137)
    for (Int32 k = 0; k < rows; ++k) bc->SetBool(10022 + 100 * k, true);
  // Hashes in a filename used to be enough to mean a sequence; now a switch must say so.
  // OnParameterChanged applies the same rule when a filename is edited.
  if (level < 1000146) {
    if (HasHash(FilenameToStdString(bc->GetFilename(PROCEDURAL_FILENAME)))) bc->SetBool(PROCEDURAL_USE_SEQUENCE, true);
    if (HasHash(FilenameToStdString(bc->GetFilename(ParamIds::kUsdFilename)))) bc->SetInt32(ParamIds::kUsdAnimationMode, 1);
  }
  if (level < 1000157) {
    // The object path became an array of strings. A single non-empty string is wrapped as its one
    // element; a missing, empty or already converted value is left alone, as is everything when
    // the array type is not registered with the host.
    const GeData* path = bc->GetDataPointer(ParamIds::kAlembicObjectpath);
    if (path && path->GetType() == DA_STRING && !path->GetString().IsEmpty() &&
        FindCustomDataTypePlugin(kOstrelArrayDataType)) {
      OstrelArrayData array;
      array.elementDataType = DA_STRING;
      array.values.push_back(GeData(path->GetString()));
      bc->SetData(ParamIds::kAlembicObjectpath, GeData(kOstrelArrayDataType, array));
    }
  }
  return AbstractOstrelNode::Read(node, hf, level);
}

Bool OstrelProcedural::CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags,
                              AliasTrans* trn) const {
  auto* target = static_cast<OstrelProcedural*>(dest);
  // The values travel through locals so that the two objects' locks are not held together. Two
  // copies running in opposite directions would otherwise be able to deadlock.
  std::string currentPath;
  double lastTime = -1.0;
  Int32 displayMode = 0;
  {
    std::lock_guard lock(_mutex);
    currentPath = _currentPath;
    lastTime = _lastTime;
    displayMode = _displayMode;
  }
  {
    std::lock_guard lock(target->_mutex);
    // The content is not shared with the copy, because the cache knows just the source as its
    // user. The copy registers itself on its first GetGeometry, and the zero generation makes it
    // ask for its own bounds.
    target->_content = nullptr;
    target->_boundsGeneration = 0;
    target->_currentPath = std::move(currentPath);
    target->_lastTime = lastTime;
    target->_displayMode = displayMode;
  }
  target->_enabled = _enabled;
  return AbstractOstrelNode::CopyTo(dest, snode, dnode, flags, trn);
}

Float OstrelProcedural::GetUnitScaleRatio(const BaseObject* op, const BaseDocument* doc) {
  const Float factor = GetUnitScaleFactor(doc, op->GetDataInstance(), PROCEDURAL_SCENE_UNITS);
  return factor != 0.0 ? 1.0 / factor : 1.0;
}

ProceduralPreviewOptions OstrelProcedural::GetPreviewOptions(const BaseObject* op, const BaseDocument* doc) {
  const BaseContainer* bc = op->GetDataInstance();
  ProceduralPreviewOptions options;
  // Bounds are enough just for the box display, and not even then if host objects are generated,
  // since those need the real points and polygons.
  options.boundsOnly = bc->GetInt32(PROCEDURAL_DISPLAY_MODE) == kProceduralDisplayBoxes &&
                       !bc->GetBool(PROCEDURAL_GENERATE_GEOMETRY);
  options.optimize = bc->GetBool(PROCEDURAL_OPTIMIZE);
  const Float ratio = GetUnitScaleRatio(op, doc);
  // The tolerance is entered in document units but applied to file coordinates, so it is divided
  // by the ratio: 1.0 at a ratio of 100 becomes 0.01.
  options.tolerance = ratio != 0.0 ? bc->GetFloat(PROCEDURAL_OPTIMIZE_TOLERANCE, 1.0) / ratio : 0.0;
  return options;
}

// Objects with equal keys share one cache entry, so whatever changes the loaded data has to be
// part of the key: the resolved file, the object path inside it and the frame. An entry type with
// a file parameter that is still unset gives an empty key.
std::string OstrelProcedural::BuildCacheKey(BaseDocument* doc, BaseObject* op) const {
  const BaseContainer* bc = op->GetDataInstance();
  const Int32 type = bc->GetInt32(PROCEDURAL_TYPE, kProceduralTypeFile);
  // Resolved with searching on, while _currentPath holds the path resolved without it. The two
  // strings may differ for the same file and must not be compared.
  if (type == kProceduralTypeFile) return ResolveWithResolver(doc, op, true);
  if (type == EntryIds::kAlembic) {
    const std::string file = FilenameToStdString(bc->GetFilename(ParamIds::kAlembicFilename));
    if (file.empty()) return file;
    std::string key = ResolveEntryFile(doc, file, false, 0);
    const String objectPath = bc->GetString(ParamIds::kAlembicObjectpath);
    if (!objectPath.IsEmpty()) key += "|obj=" + StringToStdString(objectPath);
    // Frame 0 gets no suffix. A full key looks like "/scenes/a.abc|obj=/root|frame=12", and
    // without its last part it means frame 0.
    if (const Int32 frame = GetAlembicFrame(op, doc); frame != 0) key += "|frame=" + std::to_string(frame);
    return key;
  }
  if (type == EntryIds::kUsd) {
    std::string file = FilenameToStdString(bc->GetFilename(ParamIds::kUsdFilename));
    if (file.empty()) return file;
    const bool animated = bc->GetInt32(ParamIds::kUsdAnimationMode) == 1;
    // An animated USD is a run of numbered files, so a name without hashes gets them here before
    // the mapped frame is put in.
    if (animated && !HasHash(file)) file = ReplaceFrameNumberWithHashes(file);
    std::string key = ResolveEntryFile(doc, file, animated,
                                       animated ? EntrySequence(bc, kUsdSequence).MapFrame(DocumentFrame(doc)) : 0);
    const String objectPath = bc->GetString(ParamIds::kUsdObjectPath);
    if (!objectPath.IsEmpty()) key += "|obj=" + StringToStdString(objectPath);
    // An animated file already differs by name from frame to frame. A single file does not, so its
    // frame has to be added to the key.
    if (!animated)
      if (const Int32 frame = GetUsdFrame(op, doc); frame != 0) key += "|frame=" + std::to_string(frame);
    return key;
  }
  // No file to share: the object's own, stable key (never its address, which a later
  // object may reuse).
  return "object:" + std::to_string(_objectId);
}

// Compares without storing: the caller has to update _currentPath, or the same change is reported
// again.
bool OstrelProcedural::PathChanged(BaseObject* op) const {
  const std::string path = ResolveWithResolver(GetActiveDocument(), op, false);
  std::lock_guard lock(_mutex);
  return path != _currentPath;
}

ProceduralGeometrySnapshot OstrelProcedural::GetGeometry(BaseDocument* doc, BaseObject* op,
                                                         const ProceduralPreviewOptions& options) {
  {
    // The loaded content is answered as it is: its key is looked up, and files resolved, only
    // when there is none yet or it was released or emptied.
    std::lock_guard lock(_mutex);
    if (_content && _content->IsLoaded() && _content->MatchesOptions(options)) return _content->GetGeometry();
  }
  // The key is built without the lock, since it resolves paths; the lock is taken again for the
  // exchange of contents below.
  const std::string key = BuildCacheKey(doc, op);
  std::lock_guard lock(_mutex);
  ProceduralCache& cache = GetProceduralCache();
  ProceduralContent* previous = _content;
  // The new content is requested before the old one is given back. If the cache answers with the
  // same content, it must stay registered to this object, which is why the release is skipped in
  // that case.
  _content = cache.GetContent(op, key, options, this);
  if (previous && previous != _content) cache.ReleaseContent(previous, this);
  return _content ? _content->GetGeometry() : nullptr;
}

// Takes _mutex itself, so callers have to leave their own locked scope first. Calling it without
// content is harmless, and the zeroed generation makes GetBounds ask the cache again.
void OstrelProcedural::ReleaseContent() {
  std::lock_guard lock(_mutex);
  _boundsGeneration = 0;
  if (_content) GetProceduralCache().ReleaseContent(_content, this);
  _content = nullptr;
  _displayRefresh = true;
}

// Leaves the output untouched when it returns false. Unlike GetGeometry it does not register this
// object as a user of any content.
bool OstrelProcedural::GetBounds(BaseDocument* doc, BaseObject* op, ProceduralBounds& out) {
  ProceduralCache& cache = GetProceduralCache();
  {
    std::lock_guard lock(_mutex);
    // The stored box holds as long as the cache's generation has not moved since it was fetched,
    // which spares resolving the path on each call from the viewport.
    if (_boundsGeneration == cache.GetGeneration() && _bounds.valid) {
      out = _bounds;
      return true;
    }
  }
  const std::string key = BuildCacheKey(doc, op);
  // Read before the lookup on purpose: if the cache changes meanwhile, the box is stored with the
  // older generation and the next call fetches it again.
  const uint64_t generation = cache.GetGeneration();
  ProceduralBounds bounds;
  if (!cache.GetBounds(op, key, bounds)) return false;
  std::lock_guard lock(_mutex);
  _bounds = bounds;
  // Kept for Free, which uses it to remove an entry that belongs to this object alone.
  _boundsKey = key;
  _boundsGeneration = generation;
  out = bounds;
  return true;
}

void OstrelProcedural::GetDimension(const BaseObject* op, Vector* mp, Vector* rad) const {
  // Both outputs start at zero, so a caller gets an empty box when no bounds can be found.
  if (mp) *mp = Vector();
  if (rad) *rad = Vector();
  // The host asks through a const object; the cached box is the object's own scratch state.
  auto* self = const_cast<OstrelProcedural*>(this);
  auto* object = const_cast<BaseObject*>(op);
  BaseDocument* doc = op->GetDocument();
  ProceduralBounds b;
  if (!self->GetBounds(doc, object, b) || !b.valid) return;
  const Float s = GetUnitScaleRatio(op, doc);
  const Vector lo(b.min[0], b.min[1], b.min[2]), hi(b.max[0], b.max[1], b.max[2]);
  // Half the scaled extent per axis. With a minimum of -1, a maximum of 3 and a ratio of 100 the
  // radius is 200, and the centre below is -100 + 200 = 100.
  const Vector radius = (hi - lo) * s * 0.5;
  if (rad) *rad = radius;
  if (mp) *mp = lo * s + radius;
}

// Draws with whatever pen and matrix are current, so the caller sets both first. The box is in
// file units; the matrix set in Draw carries the scale.
void OstrelProcedural::DrawBoundsBox(BaseDocument* doc, BaseObject* op, BaseDraw* bd) {
  ProceduralBounds b;
  if (!GetBounds(doc, op, b) || b.IsZero()) {
    // With no bounds, or a box of zero size, there would be nothing to see or pick, so a cube from
    // -1 to 1 takes its place.
    b = ProceduralBounds();
    for (int axis = 0; axis < 3; ++axis) {
      b.min[axis] = -1.0;
      b.max[axis] = 1.0;
    }
  }
  DrawBoxLines(b, bd);
}

DRAWRESULT OstrelProcedural::Draw(BaseObject* op, DRAWPASS pass, BaseDraw* bd, BaseDrawHelp* bh) {
  // The viewport shows what the editor shows, whatever the render visibility says.
  if (pass != DRAWPASS_OBJECT || !bd || op->GetEditorMode() == MODE_OFF || !IsShownInEditor(op))
    return DRAWRESULT_SKIP;
  // The draw helper's document takes precedence; the object's own serves when there is no helper
  // or it has none.
  BaseDocument* doc = bh && bh->GetDocument() ? bh->GetDocument() : op->GetDocument();
  const BaseContainer* bc = op->GetDataInstance();
  const bool box = bc->GetBool(PROCEDURAL_DRAW_BOX, true);
  const bool highlighted = bh && bh->IsHighlighted();
  const Float s = GetUnitScaleRatio(op, doc);
  Matrix m = op->GetMg();
  // Scales the axes but not the offset: the file's contents change size about the object's
  // position, which is already in document units.
  m.v1 *= s;
  m.v2 *= s;
  m.v3 *= s;
  bd->SetMatrix_Matrix(op, m);
  // Comes before the input generator test, so the highlight box of such an object still shows
  // while its plain box and preview do not.
  if (box && highlighted) {
    bd->SetPen(GetViewColor(VIEWCOLOR_ACTIVEBOX), 0);
    DrawBoundsBox(doc, op, bd);
  }
  if (IsUnderInputGenerator(op)) return DRAWRESULT_SKIP;
  // The first colour serves boxes, points and wires, the second the shaded modes. Colour modes 4
  // and 5 may replace both with one colour; in mode 4 these values stay if the object has no
  // display colour in use.
  Vector c1(0.0, 0.0, 0.0), c2(0.35, 0.38, 0.4);
  const Int32 colorMode = bc->GetInt32(PROCEDURAL_COLOR_MODE, 4);
  if (colorMode == 4 && UsesDisplayColor(op)) c1 = c2 = DisplayColorOf(op);
  else if (colorMode == 5) c1 = c2 = bc->GetVector(PROCEDURAL_COLOR);
  const Int32 mode = bc->GetInt32(PROCEDURAL_DISPLAY_MODE);
  if (box && !highlighted) {
    // Black sets the box apart from a preview drawn in the same place; with no preview the box
    // takes the object's colour.
    bd->SetPen(mode != kProceduralDisplayNone ? Vector(0.0, 0.0, 0.0) : c1, 0);
    DrawBoundsBox(doc, op, bd);
  }
  if (mode != kProceduralDisplayNone) {
    if (mode == kProceduralDisplaySmoothWire || mode == kProceduralDisplaySmooth) bd->SetShadingState(0);
    const ProceduralGeometrySnapshot geometry = GetGeometry(doc, op, GetPreviewOptions(op, doc));
    const Vector black(0.0, 0.0, 0.0);
    // Gives the loop an empty list to walk when no geometry could be fetched.
    static const ProceduralGeometryList kNone;
    for (const auto& g : geometry ? *geometry : kNone) {
      // Each piece has its own matrix within the file, applied before the scaled object matrix.
      bd->SetMatrix_Matrix(op, m * g->GetMatrix());
      switch (mode) {
        case kProceduralDisplayBoxes: g->DrawBounds(bd, c1); break;
        case kProceduralDisplayPoints: g->DrawPoints(bd, c1); break;
        case kProceduralDisplayWire: g->DrawWire(bd, c1); break;
        case kProceduralDisplayShadedWire: g->DrawShadedWire(bd, c2, black); break;
        case kProceduralDisplaySmoothWire: g->DrawSmoothWire(bd, c2, black); break;
        case kProceduralDisplaySmooth: g->DrawSmooth(bd, c2); break;
        default: break;
      }
    }
  }
  // Undoes the shading state that the smooth modes set above. There is no return between the two
  // calls, and one added there would have to restore it as well.
  bd->SetShadingState(-1);
  return DRAWRESULT_OK;
}

// The caller receives the new null object with its children attached. Apart from a failed
// allocation the result is not null: missing geometry gives an empty null object.
BaseObject* OstrelProcedural::BuildHostObjects(BaseDocument* doc, BaseObject* op) {
  BaseObject* root = BaseObject::Alloc(Onull);
  if (!root) return nullptr;
  root->SetName(op->GetName());
  ProceduralPreviewOptions options = GetPreviewOptions(op, doc);
  // Host objects need full data, so the flag is cleared here whatever the display mode asked for.
  options.boundsOnly = false;
  const Float s = GetUnitScaleRatio(op, doc);
  const ProceduralGeometrySnapshot geometry = GetGeometry(doc, op, options);
  if (!geometry) return root;
  // Inserted first-to-last under the null: each new one goes after the last.
  BaseObject* last = nullptr;
  for (const auto& g : *geometry) {
    // Pieces without data are skipped, as are those whose host object cannot be created, so the
    // number of children may be lower than the number of pieces.
    if (!g->HasData()) continue;
    BaseObject* object = g->CreateHostObject(s);
    if (!object) continue;
    object->InsertUnderLast(root);
    last = object;
  }
  (void)last;
  return root;
}

// Does two jobs: when the document time has moved it drops content that no longer fits, then it
// returns the cached host objects, nothing, or newly built ones.
BaseObject* OstrelProcedural::GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) {
  BaseDocument* doc = hh && hh->GetDocument() ? hh->GetDocument() : op->GetDocument();
  if (!doc) return nullptr;
  const BaseContainer* bc = op->GetDataInstance();
  const BaseTime now = doc->GetTime();
  const double t = now.GetDenominator() != 0.0 ? now.GetNumerator() / now.GetDenominator() : 0.0;
  double lastTime = 0.0;
  {
    std::lock_guard lock(_mutex);
    // Recorded on each call, so that OnParameterChanged can tell which mode was in force before an
    // edit.
    _displayMode = bc->GetInt32(PROCEDURAL_DISPLAY_MODE);
    lastTime = _lastTime;
  }
  if (t != lastTime) {
    // The path and frames are worked out without the lock; the content is released after it.
    const Int32 type = bc->GetInt32(PROCEDURAL_TYPE, kProceduralTypeFile);
    const bool file = type == kProceduralTypeFile;
    const bool alembic = type == EntryIds::kAlembic;
    const bool entryFile = alembic || type == EntryIds::kUsd;
    const std::string path = file ? ResolveWithResolver(doc, op, false) : std::string();
    // For Alembic and USD this is the frame after sequence mapping. Document frames that map to
    // the same entry frame therefore compare equal below and keep the content.
    const Int32 frame = entryFile ? (alembic ? GetAlembicFrame(op, doc) : GetUsdFrame(op, doc)) : DocumentFrame(doc);
    const bool animated = entryFile && bc->GetBool(alembic ? ParamIds::kAlembicViewportAnim : ParamIds::kUsdViewportAnim, true);
    bool release = false;
    {
      std::lock_guard lock(_mutex);
      // Applies to the plain file type, whose path contains the frame. For the other types the
      // path is left empty above and must not overwrite the stored one.
      if (file && path != _currentPath) {
        _currentPath = path;
        release = true;
      }
      // With the viewport animation switch off, the preview stays on the frame it was loaded with
      // while time moves on.
      if (animated && frame != _lastFrame) release = true;
      _lastFrame = frame;
      _lastTime = t;
    }
    // Outside the locked scope, because ReleaseContent takes the same lock.
    if (release) ReleaseContent();
  }
  // The release above has to come before this return, since Draw fetches geometry by itself even
  // when the host objects are reused.
  if (!op->CheckCache(hh) && !op->IsDirty(DIRTYFLAGS_DATA)) return op->GetCache(hh);
  // Without generated geometry there are no host objects, and the preview comes from Draw alone.
  if (!bc->GetBool(PROCEDURAL_GENERATE_GEOMETRY)) return nullptr;
  return BuildHostObjects(doc, op);
}

void OstrelProcedural::CollectAssets(BaseObject* op, FileListRequest* request) {
  // A request limited to textures gets nothing from here, because the object refers to scene
  // files.
  if (!request || (request->flags & FILELIST_FLAG_TEXTURESONLY)) return;
  const BaseContainer* bc = op->GetDataInstance();
  const Int32 type = bc->GetInt32(PROCEDURAL_TYPE, kProceduralTypeFile);
  TranslatorUtil* util = GetTranslatorUtil();
  if (type == kProceduralTypeFile) {
    util->CollectFileAssets(op, PROCEDURAL_FILENAME, bc->GetBool(PROCEDURAL_USE_SEQUENCE), static_cast<Int32>(PathKind::Scene), request);
  } else if (type == EntryIds::kAlembic) {
    std::shared_ptr<const PathResolver> resolver = ResolverOf(request->document ? request->document : op->GetDocument());
    const std::string file = FilenameToStdString(bc->GetFilename(ParamIds::kAlembicFilename));
    if (resolver && !file.empty()) {
      PathResolveOptions options = PathResolveOptions::Texture();
      // Keeps the texture options but changes the kind, so that the file is looked up among scene
      // files.
      options.mode = PathKind::Scene;
      AddFilenameParameter(request, Filename(String(resolver->Resolve(file, options).c_str())), bc, ParamIds::kAlembicFilename,
                           true, -1);
    }
  } else if (type == EntryIds::kUsd) {
    util->CollectFileAssets(op, ParamIds::kUsdFilename, bc->GetInt32(ParamIds::kUsdAnimationMode) == 1, static_cast<Int32>(PathKind::Scene), request);
  } else if (NodeEntryInfo* entry = GetNodeEntryInfo(op)) {
    util->CollectAssets(op, entry->name.c_str(), request);
  }
  // The additional Team Render files are tied to no parameter: they are added with a null
  // container and an id of -1. They go out just to requests that carry this flag.
  if (!(request->flags & FILELIST_FLAG_NOOWNER)) return;
  std::vector<std::string> paths;
  for (Int32 id = PROCEDURAL_TEAM_RENDER_FILES; id < PROCEDURAL_TEAM_RENDER_FILES + 10; ++id) {
    const std::string file = FilenameToStdString(bc->GetFilename(id));
    if (!file.empty()) paths.push_back(file);
  }
  bool capped = false;
  for (std::string& file : ListTeamRenderFolderFiles(*bc, kMaxTeamRenderFolderFiles, capped))
    paths.push_back(std::move(file));
  std::shared_ptr<const PathResolver> resolver = ResolverOf(request->document ? request->document : op->GetDocument());
  for (const std::string& path : paths) {
    PathResolveOptions options = PathResolveOptions::Texture();
    // These files may be of different kinds, so the kind, and with it the way of resolving, is
    // chosen per path.
    options.mode = static_cast<PathKind>(GetFileKind(path));
    const std::string resolved = resolver ? resolver->Resolve(path, options) : path;
    if (resolved.empty()) continue;
    std::vector<std::string> files;
    ExpandFileSet(resolved, files);
    // If the expansion finds no files, the resolved path itself is still reported, so the entry
    // does not drop silently out of the list.
    if (files.empty()) files.push_back(resolved);
    for (const std::string& file : files)
      AddFilenameParameter(request, Filename(String(file.c_str())), nullptr, -1, false, -1);
  }
}

// True means that the request code was recognised, not that something changed: a refused shape
// pick returns true as well.
bool OstrelProcedural::AnswerRequest(BaseObject* op, BaseContainer* request) {
  if (!request) return false;
  switch (request->GetInt32(OSTREL_REQUEST_CODE)) {
    case kPickShapeRequest: {
      // Only the selection of an existing override row may be written.
      const Int32 offset = request->GetInt32(OSTREL_REQUEST_ARG2, -1);
      const Int32 rows = op->GetDataInstance()->GetInt32(PROCEDURAL_OVERRIDE_COUNT);
      // With 3 rows, offsets of 0, 1 and 2 strides pass. Three strides, a value between two rows
      // and the -1 of a missing argument are refused, because writing there would hit some other
      // parameter.
      if (offset < 0 || offset % PROCEDURAL_OVERRIDE_STRIDE != 0 || offset / PROCEDURAL_OVERRIDE_STRIDE >= rows) {
        LogError("%s: shape pick for a row that does not exist (offset %d) ignored", op->GetName().GetUtf8().c_str(),
                 offset);
        return true;
      }
      op->GetDataInstance()->SetString(PROCEDURAL_OVERRIDE_FIRST + offset, request->GetString(OSTREL_REQUEST_ARG1));
      EventAdd();
      return true;
    }
    case OSTREL_REQUEST_DISPLAY_DATA:
      // The list arrives as an untyped pointer, so the sender must really pass a
      // ViewportDisplayList and keep it alive during the call.
      FillDisplayData(op, static_cast<ViewportDisplayList*>(request->GetVoid(OSTREL_REQUEST_ARG1)),
                      request->GetBool(OSTREL_REQUEST_ARG2));
      return true;
    default:
      return false;
  }
}

// Runs after the new value is stored. It first adjusts dependent parameters, then decides whether
// the loaded content still fits, and releases it once at the end.
void OstrelProcedural::OnParameterChanged(BaseObject* op, Int32 id) {
  BaseContainer* bc = op->GetDataInstance();
  const Int32 type = bc->GetInt32(PROCEDURAL_TYPE, kProceduralTypeFile);
  bool release = false;
  if (id == PROCEDURAL_FILENAME) {
    if (HasHash(FilenameToStdString(bc->GetFilename(PROCEDURAL_FILENAME)))) bc->SetBool(PROCEDURAL_USE_SEQUENCE, true);
    // Stays 1 if the path does not resolve, which gives a scene unit of 100 cm.
    float metersPerUnit = 1.0f;
    const std::string path = ResolveWithResolver(op->GetDocument() ? op->GetDocument() : GetActiveDocument(), op, true);
    if (!path.empty()) ReadSceneUnitsInMeters(path, metersPerUnit, true);
    // A file in centimetres reports 0.01 and gives 1 cm. A reported zero is ignored, and the unit
    // parameter keeps its value.
    if (metersPerUnit != 0.0f) SetUnitScale(bc, metersPerUnit * 100.0);
  } else if (id == ParamIds::kUsdFilename) {
    if (HasHash(FilenameToStdString(bc->GetFilename(ParamIds::kUsdFilename)))) bc->SetInt32(ParamIds::kUsdAnimationMode, 1);
  }
  for (Int32 sequenceId : kFileSequenceIds)
    if (id == sequenceId && PathChanged(op)) {
      const std::string path =
          ResolveWithResolver(op->GetDocument() ? op->GetDocument() : GetActiveDocument(), op, false);
      // The new path is stored right away, so the next GetVirtualObjects does not take it for
      // another change.
      std::lock_guard lock(_mutex);
      _currentPath = path;
      release = true;
    }
  if (type != kProceduralTypeFile) {
    NodeEntryInfo* entry = GetNodeEntryInfo(op);
    C4DOxParamSet* params = entry ? GetTranslatorUtil()->GetEntryParameters(entry->name.c_str()) : nullptr;
    // Any parameter that belongs to the chosen entry may affect what is loaded. The sequence and
    // animation ids are tested separately below, so their effect does not depend on the entry
    // listing them.
    if (params && params->GetParam(id)) release = true;
    if (type == EntryIds::kAlembic && (Contains(kAlembicSequence, id) || id == ParamIds::kAlembicViewportAnim)) release = true;
    if (type == EntryIds::kUsd &&
        (Contains(kUsdSequence, id) || id == ParamIds::kUsdAnimationMode || id == ParamIds::kUsdViewportAnim))
      release = true;
  }
  switch (id) {
    case PROCEDURAL_TYPE:
    case PROCEDURAL_FILENAME:
    case PROCEDURAL_DRAW_BOX:
    case PROCEDURAL_OPTIMIZE:
    case PROCEDURAL_OPTIMIZE_TOLERANCE:
      release = true;
      break;
    case PROCEDURAL_DISPLAY_MODE: {
      const Int32 mode = bc->GetInt32(PROCEDURAL_DISPLAY_MODE);
      std::lock_guard lock(_mutex);
      // Just switching the preview on or off releases the content. Between two visible modes it is
      // kept, and GetGeometry replaces it if the new mode needs other options. The comparison uses
      // the old mode, so it has to precede the assignment.
      if (_displayMode == kProceduralDisplayNone || mode == kProceduralDisplayNone) release = true;
      _displayMode = mode;
      break;
    }
    default:
      break;
  }
  if (release) {
    // The shape tree was built from the same settings, so it goes together with the content.
    ReleaseContent();
    FreeShapeTree();
  }
}

Bool OstrelProcedural::Message(GeListNode* node, Int32 type, void* data) {
  auto* op = static_cast<BaseObject*>(node);
  BaseContainer* bc = op->GetDataInstance();
  switch (type) {
    case MSG_COLLECT_FILES:
      CollectAssets(op, static_cast<FileListRequest*>(data));
      break;
    case MSG_STRIP_FILE_FOLDERS: {
      // Cuts the path down to the bare file name; an empty path, or one without a folder, is left
      // as it is.
      const Filename file = bc->GetFilename(PROCEDURAL_FILENAME);
      if (!file.GetString().IsEmpty() && !file.GetDirectory().GetString().IsEmpty())
        bc->SetFilename(PROCEDURAL_FILENAME, file.GetFile());
      break;
    }
    case MSG_ENABLED_SWITCH_CHANGED: {
      const bool enabled = op->GetDeformMode();
      // Acts on the change from on to off alone: a disabled object gives its memory back, and
      // enabling it loads again on demand.
      if (!enabled && _enabled) {
        ReleaseContent();
        FreeShapeTree();
      }
      _enabled = enabled;
      break;
    }
    case MSG_DESCRIPTION_COMMAND: {
      const auto* command = static_cast<const DescriptionCommand*>(data);
      if (command) OnCommand(op, FirstLevel(command->_descId));
      break;
    }
    case MSG_OSTREL_REQUEST:
      AnswerRequest(op, static_cast<BaseContainer*>(data));
      break;
    case MSG_DESCRIPTION_POSTSETPARAMETER: {
      const DescID* id = data ? static_cast<DescriptionPostSetValue*>(data)->descid : nullptr;
      // Without a parameter id there is nothing to react to, and the message does not go on to the
      // base class.
      if (!id) return true;
      OnParameterChanged(op, FirstLevel(*id));
      break;
    }
    default:
      break;
  }
  return AbstractOstrelNode::Message(node, type, data);
}

void OstrelProcedural::OnCommand(BaseObject* op, Int32 id) {
  if (id == PROCEDURAL_SHAPES_BUTTON) {
    ShowShapes(op);
  } else if (id == PROCEDURAL_MTLX_BUTTON) {
    ExportLooks(op);
  } else if (id >= kOverrideFirstRowId && id <= kOverrideLastRowId && id % PROCEDURAL_OVERRIDE_STRIDE == kOverridePickField) {
    // The remainder test above picks the button out of a row's fields. The id range also spans
    // rows not in use, so the row is checked against the count before the dialog opens.
    const Int32 row = (id - kOverrideFirstRowId) / PROCEDURAL_OVERRIDE_STRIDE;
    if (row < op->GetDataInstance()->GetInt32(PROCEDURAL_OVERRIDE_COUNT))
      PickShape(op, row * PROCEDURAL_OVERRIDE_STRIDE);
  }
}

// Built on first use and kept until FreeShapeTree. If building gives null, the next call tries
// again.
TreeItem* OstrelProcedural::GetShapeTree(BaseObject* op) {
  if (!_shapeTree) _shapeTree = BuildShapeTree(op);
  return _shapeTree;
}

// The leading :: is required: without it the name would find this member function, which takes no
// argument.
void OstrelProcedural::FreeShapeTree() { ::FreeShapeTree(_shapeTree); }

void OstrelProcedural::ShowShapes(BaseObject* op) {
  TreeItem* tree = GetShapeTree(op);
  if (!tree) return;
  ProcShapeTreeDialog& dialog = GetShapeBrowserDialog();
  // The dialog is obtained by reference and may still be open on another object's tree, so it is
  // closed before its content is exchanged. The tree stays owned by this object.
  dialog.Close();
  dialog.SetContent(op, tree);
  dialog.Open(DLG_TYPE::ASYNC, kShapeBrowserDialogId, -1, -1, 500, 400);
}

// The offset is the row number times the stride, the same form that AnswerRequest checks when a
// picked shape is written.
void OstrelProcedural::PickShape(BaseObject* op, Int32 rowOffset) {
  TreeItem* tree = GetShapeTree(op);
  if (!tree) return;
  ProcShapeTreeDialog& dialog = GetShapePickerDialog();
  dialog.Close();
  dialog.SetContent(op, tree);
  dialog.SetPick(rowOffset);
  // The popup opens at the mouse position, next to the button that was pressed.
  BaseContainer mouse;
  GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, mouse);
  dialog.Open(DLG_TYPE::ASYNC_POPUP, kShapePickerDialogId, mouse.GetInt32(BFM_INPUT_X), mouse.GetInt32(BFM_INPUT_Y), 500,
              400);
}

// Turns an object name into a single file name: "a/../b" first becomes "a/_/b" and then "a___b".
// Single dots stay, so an extension in the name survives, and an empty name becomes "_".
std::string SafeLookFileName(const std::string& name) {
  std::string safe = name;
  for (size_t at = safe.find(".."); at != std::string::npos; at = safe.find("..", at + 1)) safe.replace(at, 2, "_");
  for (char& c : safe)
    if (c == '/' || c == '\\' || c == ':') c = '_';
  return safe.empty() ? std::string("_") : safe;
}

// The export runs as a separate command. The settings are placed in the document's settings
// container under the command's id, the command is called, and its result is read back from the
// same place.
void OstrelProcedural::ExportLooks(BaseObject* op) {
  BaseDocument* doc = op->GetDocument();
  if (!doc) return;
  const BaseContainer* bc = op->GetDataInstance();
  Filename file = bc->GetFilename(PROCEDURAL_MTLX_FILE);
  if (file.GetString().IsEmpty()) {
    // The object's name only names a file inside the document's folder.
    const Filename folder = doc->GetDocumentPath();
    if (folder.GetString().IsEmpty()) {
      ShowWarningBox("Set a MaterialX file, or save the document first: the look is written beside it.");
      return;
    }
    file = folder + Filename(String(SafeLookFileName(StringToStdString(op->GetName())).c_str()));
  }
  BaseContainer settings;
  settings.SetFilename(kMaterialExportFile, file);
  settings.SetInt32(kMaterialExportFormat, kMaterialExportMaterialx);
  settings.SetInt32(kMaterialExportMtlxMode, kMaterialxLookMode);
  settings.SetString(kMaterialExportLook, bc->GetString(PROCEDURAL_MTLX_LOOK));
  settings.SetBool(kMaterialExportRelative, true);
  settings.SetString(kMaterialExportProperties, bc->GetString(PROCEDURAL_MTLX_PROPERTIES));
  BaseContainer objects;
  objects.SetLink(100, op);
  settings.SetContainer(kMaterialExportObjects, objects);
  BaseContainer* documentSettings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  // Without this container there is no way to hand over the settings, so the export is not
  // started.
  if (!documentSettings) return;
  documentSettings->SetContainer(kMaterialExportCommandId, settings);
  OstrelInfoDialog progress(String("Exporting..."), String("MaterialX export"), false);
  // Opened without blocking so that the export can run behind it; the success dialog further down
  // is modal and waits for the user.
  progress.Open(DLG_TYPE::ASYNC_POPUP, kProgressDialogId, -1, -1, 300, 70);
  CallCommand(kMaterialExportCommandId, kMaterialExportRunSubId);
  // The result is taken out before the entry is removed. The removal keeps the export settings
  // from staying behind in the document.
  const BaseContainer result = documentSettings->GetContainer(kMaterialExportCommandId);
  documentSettings->RemoveData(kMaterialExportCommandId);
  // A result the command never wrote (it did not run) is a failure, not a finished export.
  const Int32 code = result.GetInt32(kMaterialExportResult, -1);
  progress.Close();
  // Zero is the one code that counts as success; everything else, including the -1 for a missing
  // result, is reported as a failure.
  if (code == 0) {
    OstrelInfoDialog done(String("Export finished successfully"), String("MaterialX export"), true);
    done.Open(DLG_TYPE::MODAL, kProgressDialogId, -1, -1, 300, 70);
  } else {
    MessageDialog(String("[ERROR] Export failed! Please check the console (Shift + F10) for more details."));
  }
}

Bool OstrelProcedural::GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const {
  // The base class has to fill the description first, since the code below changes parameters that
  // are already in it.
  if (!AbstractOstrelNode::GetDDescription(node, description, flags)) return false;
  if (!description) return true;
  const auto* op = static_cast<const BaseObject*>(node);
  const Int32 type = op->GetDataInstance()->GetInt32(PROCEDURAL_TYPE, kProceduralTypeFile);
  // The lookup gives null for a parameter that is not in the description at hand, so each change
  // is made under its own test.
  if (BaseContainer* settings = description->GetParameterI(DescID(PROCEDURAL_TYPE))) {
    // The cycle is taken out, given its label and written back, because the change is made on a
    // separate container.
    BaseContainer cycle = settings->GetContainer(DESC_CYCLE);
    cycle.SetString(kProceduralTypeFile, String("OSC"));
    settings->SetContainer(DESC_CYCLE, cycle);
  }
  if (BaseContainer* settings = description->GetParameterI(DescID(PROCEDURAL_FILE_GROUP)))
    settings->SetBool(DESC_HIDE, type != kProceduralTypeFile);
  if (BaseContainer* settings = description->GetParameterI(DescID(PROCEDURAL_ENTRY_GROUP))) {
    // The opposite of the file group's condition, so one of the two groups is hidden for each
    // type.
    settings->SetBool(DESC_HIDE, type == kProceduralTypeFile);
    if (type != kProceduralTypeFile)
      if (NodeEntryInfo* info = GetNodeEntryInfo(op)) {
        std::string name = info->name;
        CapitalizeWords(name);
        settings->SetString(DESC_NAME, String(name.c_str()));
      }
  }
  // The rows belong to group 106; a request for one parameter may be for one of them.
  if (description->GetParameterI(DescID(PROCEDURAL_OVERRIDE_GROUP)) || description->GetSingleDescID())
    AddOverrideDescription(op, description);
  return true;
}

void OstrelProcedural::AddOverrideDescription(const BaseObject* op, Description* description) const {
  // The description may write the rows' missing defaults into the object's own settings.
  BaseContainer* bc = const_cast<BaseObject*>(op)->GetDataInstance();
  // The count is a stored parameter and may hold any number, so it is capped at the supported
  // number of rows.
  const Int32 rows = std::min(bc->GetInt32(PROCEDURAL_OVERRIDE_COUNT), kMaxAssignments);
  for (Int32 k = 0; k < rows; ++k) {
    const Int32 base = AssignmentBase(k);
    // Each id carries its parameter's data type, which the host reads the parameter's kind from.
    const DescID row(DescLevel(base, DTYPE_GROUP, 0));
    // An inner group of two columns that puts the selection field and its pick button on one line.
    const DescID line(DescLevel(base + kOverrideSelectionGroupField, DTYPE_GROUP, 0));
    BaseContainer group = GetCustomDataTypeDefault(DTYPE_GROUP);
    group.SetBool(DESC_DEFAULT, true);
    group.SetString(DESC_NAME, String(("Override " + std::to_string(k + 1)).c_str()));
    // The group is added before its fields, which name it as their parent.
    description->SetParameter(row, group, DescID(DescLevel(PROCEDURAL_OVERRIDE_GROUP, DTYPE_GROUP, 0)));
    BaseContainer enable = GetCustomDataTypeDefault(DTYPE_BOOL);
    enable.SetString(DESC_NAME, String("Enable"));
    description->SetParameter(DescID(DescLevel(base + kOverrideEnableField, DTYPE_BOOL, 0)), enable, row);
    // Looks for the id itself and not its value: a row the user has switched off is stored as
    // false and must not be switched on again.
    if (bc->FindIndex(base + kOverrideEnableField) == -1) bc->SetBool(base + kOverrideEnableField, true);
    BaseContainer columns = GetCustomDataTypeDefault(DTYPE_GROUP);
    columns.SetInt32(DESC_COLUMNS, 2);
    columns.SetBool(kDescScaleH, true);
    description->SetParameter(line, columns, row);
    BaseContainer selection = GetCustomDataTypeDefault(DTYPE_STRING);
    selection.SetString(DESC_NAME, String("Selection"));
    selection.SetBool(kDescScaleH, true);
    description->SetParameter(DescID(DescLevel(base + kOverrideSelectionField, DTYPE_STRING, 0)), selection, line);
    BaseContainer pick = GetCustomDataTypeDefault(DTYPE_BUTTON);
    pick.SetString(DESC_NAME, String(">"));
    pick.SetInt32(DESC_CUSTOMGUI, DTYPE_BUTTON);
    pick.SetInt32(kDescAnimate, 0);
    pick.SetBool(kDescRemoveable, false);
    description->SetParameter(DescID(DescLevel(base + kOverridePickField, DTYPE_BUTTON, 0)), pick, line);
    // The remaining parameters of the row go under the row group itself, below the selection line.
    AddAssignmentDescription(*bc, description, k, row);
  }
}

Bool OstrelProcedural::GetDParameter(const GeListNode* node, const DescID& id, GeData& data,
                                     DESCFLAGS_GET& flags) const {
  // The return value is true whatever the helper did, so its outcome can show just in the data and
  // the flags.
  GetEntryParameter(node, id, data, flags);
  return true;
}

Bool OstrelProcedural::SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) {
  SetEntryParameter(node, id, data, flags);
  return true;
}

Bool OstrelProcedural::GetDEnabling(const GeListNode* node, const DescID& id, const GeData&, DESCFLAGS_ENABLE,
                                    const BaseContainer*) const {
  const BaseContainer* bc = static_cast<const BaseList2D*>(node)->GetDataInstance();
  const Int32 param = FirstLevel(id);
  const Int32 displayMode = bc->GetInt32(PROCEDURAL_DISPLAY_MODE);
  switch (param) {
    case PROCEDURAL_OVERRIDE_GROUP:
    case PROCEDURAL_OVERRIDE_COUNT:
      // Operator mode 2 uses the override rows and mode 1 the linked operator, so at most one of
      // the two is editable.
      return bc->GetInt32(PROCEDURAL_OPERATOR_MODE) == 2;
    case PROCEDURAL_OPERATOR:
      return bc->GetInt32(PROCEDURAL_OPERATOR_MODE) == 1;
    case PROCEDURAL_SEQUENCE_OFFSET:
    case PROCEDURAL_SEQUENCE_START:
    case PROCEDURAL_SEQUENCE_END:
    case PROCEDURAL_SEQUENCE_STEP:
    case PROCEDURAL_SEQUENCE_AFTER:
    case PROCEDURAL_SEQUENCE_BEFORE:
      return bc->GetBool(PROCEDURAL_USE_SEQUENCE);
    case PROCEDURAL_OPTIMIZE:
      // Depends on the order of the display modes: those above the box mode draw real geometry,
      // which is where optimizing has an effect.
      return displayMode > kProceduralDisplayBoxes;
    case PROCEDURAL_OPTIMIZE_TOLERANCE:
      return displayMode > kProceduralDisplayBoxes && bc->GetBool(PROCEDURAL_OPTIMIZE);
    case PROCEDURAL_COLOR:
      return bc->GetInt32(PROCEDURAL_COLOR_MODE) == 5;
    default:
      break;
  }
  // Fields inside an override row are decided by the shared assignment rules; the group and the
  // row count were already handled in the switch.
  if (param >= kOverrideFirstRowId && param <= kOverrideLastRowId) return IsAssignmentParameterEnabled(*bc, param);
  return true;
}
