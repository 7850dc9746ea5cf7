/*
 * Holds the settings of a volume object, upgrades those of older documents and draws its bounding
 * box in the viewport. The box is computed lazily: edits and time changes invalidate it, and the
 * next drawing or dimension request resolves the volume file for the current frame and asks the
 * renderer core for the extent of the named grids. Results are cached by resolved path, so
 * stepping back to an earlier frame needs no second file query. The same path resolution serves
 * the grid list shown to the user, and file queries run on a core thread that the caller waits
 * for.
 */
#include "plugin/objects/OstrelVolume.h"

#include <memory>

#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_description.h"
#include "c4d_file.h"
#include "c4d_filerequest.h"
#include "c4d_projectsave.h"
#include "plugin/objects/VolumeTranslatorUtil.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/documents/ObjectGeometry.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/VisibilitySwitchIds.h"

namespace {
// Highest frame tried when GetFileGridList looks for an existing file of a sequence; the search
// starts at 0.
constexpr Int32 kLastProbedFrame = 999;
// Boxes and spheres get bounds from -50 to 50 on each axis, a cube 100 units wide.
constexpr double kShapeHalfSize = 50.0;
// Half width of the box used when the file exists but no grid is named, which gives 200000 units
// per axis.
constexpr double kUnlistedGridsHalfSize = 100000.0;

// Ids of older documents.
constexpr Int32 kLegacyFilename = 2001;
constexpr Int32 kLegacyGrids = 2002;
constexpr Int32 kLegacyFrameOffset = 2004;
constexpr Int32 kLegacyVelocityGrids = 2010;
constexpr Int32 kLegacyVelocityScale = 2011;
constexpr Int32 kLegacyFileGrids = 2014;
constexpr Int32 kLegacyOutlierThreshold = 2016;

// These settings are enabled together by VOLUME_USE_SEQUENCE, and a change to one of them makes
// Message check whether another file is now current. A new sequence setting belongs here to get
// both.
constexpr Int32 kSequenceValues[] = {VOLUME_SEQUENCE_FIRST,  VOLUME_SEQUENCE_LAST,   VOLUME_SEQUENCE_STEP,
                                     VOLUME_SEQUENCE_OFFSET, VOLUME_SEQUENCE_BEFORE, VOLUME_SEQUENCE_AFTER};

bool IsSequenceValue(Int32 id) {
  for (Int32 value : kSequenceValues)
    if (value == id) return true;
  return false;
}

// An empty id gives 0, so callers can compare the result without testing the depth.
Int32 FirstLevel(const DescID& id) { return id.GetDepth() > 0 ? id[0].id : 0; }

// Passes -1 to take the frame from the active resolver; without a resolver the result is empty,
// which callers treat like an unset file.
std::string ResolveCurrentFile(const BaseObject* op, bool search) {
  BaseDocument* doc = op->GetDocument();
  std::shared_ptr<const PathResolver> resolver = ActivePathResolver::Get(doc);
  return resolver ? ResolveVolumeFilename(op, *resolver, -1, search) : std::string();
}

// The false argument asks for a file, so a folder of that name does not count.
bool FileExists(const std::string& path) { return !path.empty() && GeFExist(Filename(String(path.c_str())), false); }

// The grid names of a blank-separated list (empty pieces are no grids).
void AppendGridNames(const String& text, std::vector<std::string>& names) {
  if (text.IsEmpty()) return;
  std::vector<std::string> pieces;
  SplitByChar(StringToStdString(text).c_str(), ' ', pieces);
  for (std::string& piece : pieces)
    if (!piece.empty()) names.push_back(std::move(piece));
}

// Arrays of the renderer core must be released by the core's own function.
struct ArrayDeleter {
  void operator()(OtArray* array) const { OxArrayDestroy(array); }
};
using OwnedArray = std::unique_ptr<OtArray, ArrayDeleter>;

// One request to the core's volume-file functions, handed to a core thread.
enum class VolumeFileQuery { kGridNames, kBounds };

// Lives on the caller's stack while a core thread reads and fills it, so it must not go out of
// scope before that thread ends. The grids pointer is not owned by the request, and whoever made
// the request decides on its release.
struct VolumeFileRequest {
  VolumeFileQuery query = VolumeFileQuery::kGridNames;
  std::string path;
  OtArray* grids = nullptr;  // bounds: the names asked for; grid names: the names returned
  OtBBox bounds;
};

// Answers come back through the request, not through the return value. A name query replaces grids
// with a new array that the caller must destroy; a bounds query only reads the array it was given.
unsigned VolumeFileQueryThreadMain(void* data) {
  auto* request = static_cast<VolumeFileRequest*>(data);
  if (request->query == VolumeFileQuery::kGridNames)
    request->grids = OxVolumeFileGetChannels(request->path.c_str());
  else
    request->bounds = OxVolumeFileGetBBox(request->path.c_str(), request->grids);
  return 0;
}

// Runs the request on a core thread of its own and waits for it; without a thread the
// request runs on the caller's.
void RunVolumeFileRequest(VolumeFileRequest& request) {
  OtThread* thread = OxThreadCreate(&VolumeFileQueryThreadMain, &request, OX_PRIORITY_HIGH);
  if (!thread) {
    VolumeFileQueryThreadMain(&request);
    return;
  }
  // The wait has to come before the close and the return, because the thread still works on the
  // caller's request until then.
  OxThreadWait(thread);
  OxThreadClose(thread);
}

}  // namespace

// Both settings are needed: an object switched to a box may still hold the implicit source in its
// container and is not an implicit volume.
bool IsImplicitVolume(const BaseObject* object) {
  if (!object) return false;
  const BaseContainer* data = object->GetDataInstance();
  return data->GetInt32(VOLUME_KIND) == EntryIds::kVolume && data->GetInt32(VOLUME_SOURCE) == VOLUME_SOURCE_IMPLICIT;
}

// Turns the stored file name into the path for one frame. An empty name returns at once, before
// the resolver is involved.
std::string ResolveVolumeFilename(const BaseObject* object, const PathResolver& resolver, Int32 frame, bool search) {
  if (!object) return std::string();
  const BaseContainer* data = object->GetDataInstance();
  std::string path = StringToStdString(data->GetFilename(VOLUME_FILENAME).GetString());
  if (path.empty()) return path;
  // With sequences on, one numbered file is enough as input: a path without a frame pattern is
  // converted into one so that the frame can be substituted below.
  if (data->GetBool(VOLUME_USE_SEQUENCE) && !HasFramePattern(path)) path = ReplaceFrameNumberWithHashes(path);
  // -1 stands for the resolver's current frame, so it cannot be used to ask for frame -1 itself.
  if (frame == -1) frame = resolver.GetFrame();
  FrameSequence sequence;
  sequence.first = data->GetInt32(VOLUME_SEQUENCE_FIRST);
  sequence.last = data->GetInt32(VOLUME_SEQUENCE_LAST);
  sequence.step = data->GetInt32(VOLUME_SEQUENCE_STEP);
  sequence.offset = data->GetInt32(VOLUME_SEQUENCE_OFFSET);
  sequence.beforeMode = data->GetInt32(VOLUME_SEQUENCE_BEFORE);
  sequence.afterMode = data->GetInt32(VOLUME_SEQUENCE_AFTER);
  PathResolveOptions options = PathResolveOptions::SceneFile();
  options.mode = PathKind::Volume;
  options.substituteFrame = true;
  options.useExplicitFrame = true;
  // The mapping through first, last, step, offset and the two outside modes is applied even with
  // VOLUME_USE_SEQUENCE off; that switch only decides on the pattern conversion above.
  options.frame = sequence.MapFrame(frame);
  options.search = search;
  return resolver.Resolve(path, options);
}

// Appends to names without clearing it, and leaves it as it was when the core returns no array.
void GetVolumeFileGrids(const std::string& path, std::vector<std::string>& names) {
  VolumeFileRequest request;
  request.query = VolumeFileQuery::kGridNames;
  request.path = path;
  RunVolumeFileRequest(request);
  // The returned array is the caller's: destroyed once the names are copied.
  OwnedArray grids(request.grids);
  if (!grids) return;
  for (uint32_t i = 0; i < OxArrayGetNumElements(grids.get()); ++i)
    names.emplace_back(OxArrayGetStr(grids.get(), i).c_str());
}

AbstractOxNodeEntries* OstrelVolume::GetNodeEntries() const { return C4DOxVolumes::GetInstance(true); }

TranslatorUtil* OstrelVolume::GetTranslatorUtil() const { return GetVolumeTranslatorUtil(); }

// Writes the defaults once per object: the initialized flag is tested here and set as the last
// step, so a later call cannot overwrite the user's values.
void OstrelVolume::InitDefaults(BaseObject* op) const {
  if (!op || AreDefaultsInitialized(op)) return;
  TranslatorUtil* util = GetTranslatorUtil();
  AbstractOxNodeEntries* entries = GetNodeEntries();
  BaseContainer* bc = op->GetDataInstance();
  if (entries) {
    // The parameter records have to be built before the loop and the implicit lookup read defaults
    // from them.
    if (!util->IsAllBuilt()) util->BuildAllEntries(*entries);
    entries->ForEach([&](const NodeEntryInfo* info) { util->SetEntryDefaults(bc, info->name.c_str()); });
    // The implicit surface's entry is no volume entry (its shape kind differs), so the registry
    // passes it by: its solver, threshold and samples are taken from its record alone.
    if (C4DOxParamSet* implicit = util->GetEntryParameters(EntryNames::kVolumeImplicit))
      for (const Int32 id : {ParamIds::kVolumeImplicitSolver, ParamIds::kVolumeImplicitThreshold, ParamIds::kVolumeImplicitSamples})
        if (const C4DOxParam* param = implicit->GetParam(id)) util->SetParameterDefault(param, bc);
  }
  // The object's own values follow the entries' defaults so that they win wherever both write the
  // same id.
  bc->SetInt32(VOLUME_KIND, EntryIds::kVolume);
  bc->SetInt32(VOLUME_SOURCE, VOLUME_SOURCE_FILE);
  bc->SetFloat(VOLUME_SHAPE_STEP_SIZE, kVolumeDefaultStepSize);
  // Relies on the ids from camera visibility to matte being consecutive. Everything in that range
  // starts on except matte, so an id added between them would start on as well.
  for (Int32 id = VOLUME_VISIBLE_CAMERA; id <= VOLUME_MATTE; ++id) bc->SetBool(id, id != VOLUME_MATTE);
  OstrelArrayData traceSets;
  // The element type is set even though the array is empty, so the stored value is already known
  // to be a list of strings.
  traceSets.elementDataType = DA_STRING;
  bc->SetData(VOLUME_TRACE_SETS, GeData(kOstrelArrayDataType, traceSets));
  bc->SetFilename(VOLUME_LEGACY_FILENAME, Filename());
  bc->SetBool(VOLUME_USE_SEQUENCE, false);
  bc->SetInt32(VOLUME_SEQUENCE_FIRST, 0);
  bc->SetInt32(VOLUME_SEQUENCE_LAST, 1000);
  bc->SetInt32(VOLUME_SEQUENCE_STEP, 1);
  bc->SetInt32(VOLUME_SEQUENCE_OFFSET, 0);
  bc->SetInt32(VOLUME_SEQUENCE_AFTER, 0);
  bc->SetInt32(VOLUME_SEQUENCE_BEFORE, 0);
  bc->SetInt32(VOLUME_GRID_MODE, VOLUME_GRID_MODE_FILE);
  bc->SetString(VOLUME_GRIDS, String("density"));
  // Grid names are separated by blanks. With the default "density" above, ComputeBounds asks the
  // file for the extent of four grids: density, vel.x, vel.y and vel.z.
  bc->SetString(VOLUME_VELOCITY_GRIDS, String("vel.x vel.y vel.z"));
  bc->SetString(VOLUME_FILE_GRIDS, String());
  if (std::unique_ptr<UnitScaleData> unit{UnitScaleData::Alloc()}) {
    // One file unit starts as one metre; Draw converts this setting into the scale of the outline.
    unit->SetUnitScale(1.0, DOCUMENT_UNIT_M);
    bc->SetData(VOLUME_FILE_UNITS, GeData(CUSTOMDATATYPE_UNITSCALE, *unit));
  }
  // The object's own channel name; the entry's is empty.
  bc->SetString(ParamIds::kVolumeImplicitFieldChannel, String("field"));
  bc->SetLink(ParamIds::kVolumeImplicitField, nullptr);
  SetDefaultsInitialized(op);
}

Bool OstrelVolume::GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const {
  // The base class has to build the description first, as the code below only adjusts parameters
  // it finds there.
  AbstractOstrelNode::GetDDescription(node, description, flags);
  if (!description) return true;
  const auto* op = static_cast<const BaseObject*>(node);
  const BaseContainer* bc = op->GetDataInstance();
  const Int32 kind = bc->GetInt32(VOLUME_KIND);
  if (BaseContainer* settings = description->GetParameterI(DescID(VOLUME_KIND))) {
    // Starts from the existing cycle, so choices already present survive. The keys are entry ids,
    // the same values that VOLUME_KIND stores and the other methods compare.
    BaseContainer cycle = settings->GetContainer(DESC_CYCLE);
    cycle.SetString(EntryIds::kVolume, String("OpenVDB"));
    cycle.SetString(EntryIds::kBox, String("Box"));
    cycle.SetString(EntryIds::kSphere, String("Sphere"));
    settings->SetContainer(DESC_CYCLE, cycle);
  }
  // This step size applies to the box and sphere kinds only and is hidden for the others.
  if (BaseContainer* settings = description->GetParameterI(DescID(VOLUME_SHAPE_STEP_SIZE)))
    settings->SetBool(DESC_HIDE, kind != EntryIds::kBox && kind != EntryIds::kSphere);
  if (BaseContainer* settings = description->GetParameterI(DescID(VOLUME_ENTRY_GROUP))) {
    if (NodeEntryInfo* info = GetNodeEntryInfo(op)) {
      // Capitalizes a copy, because the entry's own name is also the key used for lookups and must
      // keep its spelling.
      std::string name = info->name;
      CapitalizeWords(name);
      settings->SetString(DESC_NAME, String(name.c_str()));
    }
  }
  if (BaseContainer* settings = description->GetParameterI(DescID(VOLUME_FILE_GROUP)))
    settings->SetBool(DESC_HIDE, kind != EntryIds::kVolume);
  return true;
}

// Sub-values of the chosen entry's parameters held as the plug-in's data types (a component, a
// knot) go through the util, as on the other renderer-node objects; the host's default reads
// only whole container values and would lose them.
Bool OstrelVolume::GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const {
  GetEntryParameter(node, id, data, flags);
  return true;
}

Bool OstrelVolume::SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) {
  SetEntryParameter(node, id, data, flags);
  return true;
}

// Each dependent setting is tied to the switch that gives it meaning, and ids not named here stay
// enabled. The object's kind is not considered, since GetDDescription hides what does not fit it.
Bool OstrelVolume::GetDEnabling(const GeListNode* node, const DescID& id, const GeData&, DESCFLAGS_ENABLE,
                                const BaseContainer*) const {
  const BaseContainer* bc = static_cast<const BaseList2D*>(node)->GetDataInstance();
  const Int32 param = FirstLevel(id);
  if (param == VOLUME_PADDING) return bc->GetInt32(VOLUME_SOURCE) == VOLUME_SOURCE_FILE;
  if (param == ParamIds::kVolumeImplicitField || param == ParamIds::kVolumeImplicitSamples || param == ParamIds::kVolumeImplicitFieldChannel ||
      param == ParamIds::kVolumeImplicitSolver || param == ParamIds::kVolumeImplicitThreshold)
    return bc->GetInt32(VOLUME_SOURCE) == VOLUME_SOURCE_IMPLICIT;
  if (IsSequenceValue(param)) return bc->GetBool(VOLUME_USE_SEQUENCE);
  if (param == VOLUME_GRIDS) return bc->GetInt32(VOLUME_GRID_MODE) == VOLUME_GRID_MODE_LISTED;
  return true;
}

// Older documents, by the level they were written with; the steps are cumulative and each
// sees what the earlier ones wrote. Old values stay in the container.
Bool OstrelVolume::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
  // An old offset of 5 becomes -5 in place, and the step for level 1000101 below then copies the
  // flipped value to its new id. The order of the two must stay.
  if (level <= 1000025) bc->SetInt32(kLegacyFrameOffset, -bc->GetInt32(kLegacyFrameOffset));
  if (level <= 1000026) bc->SetFloat(ParamIds::kVolumeStepSize, bc->GetFloat(ParamIds::kVolumeStepSize) * 100.0);
  if (level <= 1000101) {
    const Int32 oldKind = bc->GetInt32(VOLUME_KIND);
    // Old kind 2 becomes the box entry and 3 the sphere entry; other values become a volume.
    bc->SetInt32(VOLUME_KIND, oldKind == 2 ? EntryIds::kBox : oldKind == 3 ? EntryIds::kSphere : EntryIds::kVolume);
    bc->SetBool(VOLUME_VISIBLE_CAMERA, bc->GetBool(VisibilitySwitchIds::kPrimary));
    bc->SetBool(VOLUME_VISIBLE_SHADOW, bc->GetBool(VisibilitySwitchIds::kCastsShadows));
    // The four indirect switches are cleared first and then raised one by one, because the old
    // switches do not match them one to one: glossy or reflections turns on specular reflection,
    // and diffuse turns on both diffuse reflection and transmission.
    bc->SetBool(VOLUME_VISIBLE_DIFFUSE_REFLECT, false);
    bc->SetBool(VOLUME_VISIBLE_DIFFUSE_TRANSMIT, false);
    bc->SetBool(VOLUME_VISIBLE_SPECULAR_REFLECT, false);
    bc->SetBool(VOLUME_VISIBLE_SPECULAR_TRANSMIT, false);
    if (bc->GetBool(VisibilitySwitchIds::kGlossy) || bc->GetBool(VisibilitySwitchIds::kReflections))
      bc->SetBool(VOLUME_VISIBLE_SPECULAR_REFLECT, true);
    if (bc->GetBool(VisibilitySwitchIds::kDiffuse)) {
      bc->SetBool(VOLUME_VISIBLE_DIFFUSE_REFLECT, true);
      bc->SetBool(VOLUME_VISIBLE_DIFFUSE_TRANSMIT, true);
    }
    if (bc->GetBool(VisibilitySwitchIds::kRefractions)) bc->SetBool(VOLUME_VISIBLE_SPECULAR_TRANSMIT, true);
    bc->SetFloat(VOLUME_SHAPE_STEP_SIZE, bc->GetFloat(ParamIds::kVolumeStepSize));
    bc->SetBool(VOLUME_RECEIVE_SHADOWS, bc->GetBool(ParamIds::kVolumeReceiveShadows));
    bc->SetBool(VOLUME_SELF_SHADOWS, bc->GetBool(ParamIds::kVolumeSelfShadows));
    bc->SetBool(VOLUME_OPAQUE, bc->GetBool(ParamIds::kVolumeOpaque));
    bc->SetBool(VOLUME_MATTE, bc->GetBool(ParamIds::kVolumeMatte));
    // Copied only when the old container holds the value; otherwise the object's present trace
    // sets remain.
    if (const GeData* traceSets = bc->GetDataPointer(ParamIds::kVolumeTraceSets))
      bc->SetData(VOLUME_TRACE_SETS, *traceSets);
    bc->SetFilename(VOLUME_FILENAME, bc->GetFilename(kLegacyFilename));
    bc->SetString(VOLUME_GRIDS, bc->GetString(kLegacyGrids));
    bc->SetInt32(VOLUME_SEQUENCE_OFFSET, bc->GetInt32(kLegacyFrameOffset));
    bc->SetString(VOLUME_VELOCITY_GRIDS, bc->GetString(kLegacyVelocityGrids));
    bc->SetFloat(ParamIds::kVolumeVelocityScale, bc->GetFloat(kLegacyVelocityScale));
    bc->SetString(VOLUME_FILE_GRIDS, bc->GetString(kLegacyFileGrids));
    bc->SetFloat(ParamIds::kVolumeVelocityOutlierThreshold, bc->GetFloat(kLegacyOutlierThreshold));
  }
  // Scales the step size only for this range of levels. A level 1000026 document with 0.1 was
  // already brought to 10 above and copied, so it must not be scaled again. A level 1000101
  // document gets the plain copy above and then its factor of 100 here, while one of level 1000103
  // gets only this step.
  if (level >= 1000100 && level <= 1000104)
    bc->SetFloat(VOLUME_SHAPE_STEP_SIZE, bc->GetFloat(VOLUME_SHAPE_STEP_SIZE) * 100.0);
  if (level <= 1000123) {
    if (std::unique_ptr<UnitScaleData> unit{UnitScaleData::Alloc()}) {
      unit->SetUnitScale(1.0, DOCUMENT_UNIT_M);
      bc->SetData(VOLUME_FILE_UNITS, GeData(CUSTOMDATATYPE_UNITSCALE, *unit));
    }
    // A padding of 0.5 from such a document becomes 50.
    bc->SetFloat(VOLUME_PADDING, bc->GetFloat(VOLUME_PADDING) * 100.0);
  }
  // These documents name their grids as text in VOLUME_GRIDS. Listed mode keeps that field in use
  // and editable, whereas new objects start in file mode.
  if (level <= 1000134) bc->SetInt32(VOLUME_GRID_MODE, VOLUME_GRID_MODE_LISTED);
  // Has to follow the step for level 1000101, which fills VOLUME_FILENAME from its old id; before
  // that the pattern would not be found.
  if (level <= 1000145) {
    const std::string file = StringToStdString(bc->GetFilename(VOLUME_FILENAME).GetString());
    if (file.find('#') != std::string::npos) bc->SetBool(VOLUME_USE_SEQUENCE, true);
  }
  return AbstractOstrelNode::Read(node, hf, level);
}

// Six zeros mean that no extent is known, which DrawBox recognises. The cache by path is not
// touched, so a caller whose change makes its entries stale must clear it too.
void OstrelVolume::ResetBounds() {
  for (double& value : _bounds) value = 0.0;
  _boundsValid = false;
}

// Compares paths resolved without a search. _lastFilename must be stored from the same kind of
// resolution, or the two would differ without a real change.
bool OstrelVolume::HasFilenameChanged(const BaseObject* op) const {
  return ResolveCurrentFile(op, false) != _lastFilename;
}

Bool OstrelVolume::Message(GeListNode* node, Int32 type, void* data) {
  auto* op = static_cast<BaseObject*>(node);
  BaseContainer* bc = op->GetDataInstance();
  switch (type) {
    case MSG_DESCRIPTION_POSTSETPARAMETER: {
      const DescID* id = data ? static_cast<DescriptionPostSetValue*>(data)->descid : nullptr;
      if (!id) return true;
      const Int32 param = FirstLevel(*id);
      if (param == VOLUME_FILENAME) {
        // A new file may hold other grids, so the displayed list is fetched again; it becomes
        // empty if the file cannot be resolved. GetFileGridList may also switch
        // VOLUME_USE_SEQUENCE on.
        String grids;
        GetFileGridList(op, grids);
        bc->SetString(VOLUME_FILE_GRIDS, grids);
        ResetBounds();
        _boundsCache.clear();
      } else if (param == VOLUME_USE_SEQUENCE || IsSequenceValue(param)) {
        // Sequence settings only change which file is current. The cached boxes belong to their
        // paths and stay usable, so the cache is kept here.
        if (HasFilenameChanged(op)) {
          ResetBounds();
          _lastFilename = ResolveCurrentFile(op, false);
        }
      } else if (param == VOLUME_KIND || param == VOLUME_GRIDS || param == VOLUME_VELOCITY_GRIDS) {
        // The cache key is the path alone and does not include the grid names. Without clearing
        // it, a changed grid list would get back the box computed for the previous names.
        ResetBounds();
        _boundsCache.clear();
      }
      break;
    }
    case MSG_COLLECT_FILES: {
      auto* request = static_cast<FileListRequest*>(data);
      // The volume file is no texture, so a request limited to textures gets nothing from this
      // object.
      if (request && !(request->flags & FILELIST_FLAG_TEXTURESONLY))
        GetVolumeTranslatorUtil()->CollectFileAssets(op, VOLUME_FILENAME, bc->GetBool(VOLUME_USE_SEQUENCE),
                                                     static_cast<Int32>(PathKind::Volume), request);
      break;
    }
    case MSG_STRIP_FILE_FOLDERS: {
      const Filename file = bc->GetFilename(VOLUME_FILENAME);
      // "fx/smoke.vdb" becomes "smoke.vdb", while an empty name or one without a folder is left
      // unwritten.
      if (!file.GetString().IsEmpty() && !file.GetDirectory().GetString().IsEmpty())
        bc->SetFilename(VOLUME_FILENAME, file.GetFile());
      break;
    }
    default:
      break;
  }
  return AbstractOstrelNode::Message(node, type, data);
}

// Generates no objects and returns null on all paths. The host's call serves to notice a time
// change: when another time resolves to another file, the box is invalidated and computed again on
// the next request.
BaseObject* OstrelVolume::GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) {
  BaseDocument* doc = hh ? hh->GetDocument() : op->GetDocument();
  if (!doc) return nullptr;
  const BaseTime now = doc->GetTime();
  // Time in seconds, for example 12 / 24 = 0.5; a zero denominator counts as time 0 instead of
  // dividing.
  const double t = now.GetDenominator() != 0.0 ? now.GetNumerator() / now.GetDenominator() : 0.0;
  if (t == _lastTime) return nullptr;
  if (HasFilenameChanged(op)) {
    ResetBounds();
    std::shared_ptr<const PathResolver> resolver = ActivePathResolver::Get(doc);
    _lastFilename = resolver ? ResolveVolumeFilename(op, *resolver, -1, false) : std::string();
  }
  _lastTime = t;
  return nullptr;
}

// Computes the box at most once between two resets. The flag is set even when no file was found,
// so a missing file is not looked up again on each redraw.
void OstrelVolume::EnsureBounds(BaseDocument* doc, const BaseObject* op) {
  if (_boundsValid) return;
  ComputeBounds(doc, op);
  _boundsValid = true;
}

// Returns the centre and the half size of the box: bounds from -50 to 50 give a centre of 0 and a
// radius of 50. Either pointer may be null when the caller needs only the other value.
void OstrelVolume::GetDimension(const BaseObject* op, Vector* mp, Vector* rad) const {
  // The host asks through a const object; the cached box is the object's own scratch state.
  const_cast<OstrelVolume*>(this)->EnsureBounds(op->GetDocument(), op);
  const Vector lo(_bounds[0], _bounds[1], _bounds[2]);
  const Vector hi(_bounds[3], _bounds[4], _bounds[5]);
  if (mp) *mp = (lo + hi) * 0.5;
  if (rad) *rad = (hi - lo) * 0.5;
}

void OstrelVolume::DrawBox(BaseDraw* bd) const {
  Vector lo(_bounds[0], _bounds[1], _bounds[2]);
  Vector hi(_bounds[3], _bounds[4], _bounds[5]);
  bool allZero = true;
  for (double value : _bounds) allZero = allZero && value == 0.0;
  // Without a known extent a cube from -1 to 1 is drawn in place of a box collapsed to a point, so
  // the object remains visible.
  if (allZero) {
    lo = Vector(-1.0, -1.0, -1.0);
    hi = Vector(1.0, 1.0, 1.0);
  }
  Vector corners[8];
  // Each bit of the index picks the low or high side of one axis: corner 5, binary 101, takes
  // hi.x, lo.y and hi.z. The edge loop depends on this numbering.
  for (int i = 0; i < 8; ++i)
    corners[i] = Vector((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
  // The twelve edges: corners that differ in exactly one axis bit.
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit)) bd->DrawLine(corners[i], corners[i | bit], NOCLIP_D);
}

// Draws the outline in the object pass only. The matrix is set before the first line because the
// bounds are in local coordinates.
DRAWRESULT OstrelVolume::Draw(BaseObject* op, DRAWPASS pass, BaseDraw* bd, BaseDrawHelp* bh) {
  if (pass != DRAWPASS_OBJECT || !bd || op->GetEditorMode() == MODE_OFF || !IsObjectRenderable(op))
    return DRAWRESULT_SKIP;
  BaseDocument* doc = bh && bh->GetDocument() ? bh->GetDocument() : op->GetDocument();
  const BaseContainer* bc = op->GetDataInstance();
  Float scale = 1.0;
  if (bc->GetInt32(VOLUME_KIND) == EntryIds::kVolume) {
    const Float factor = GetUnitScaleFactor(doc, bc, VOLUME_FILE_UNITS);
    // Only file volumes are scaled, as the box and sphere bounds do not come from a file. A factor
    // of 100 shortens the axes to 0.01 of their length and leaves the position alone; a zero
    // factor keeps the scale at 1.
    if (factor != 0.0) scale = 1.0 / factor;
  }
  Matrix m = op->GetMg();
  m.v1 *= scale;
  m.v2 *= scale;
  m.v3 *= scale;
  bd->SetMatrix_Matrix(op, m);
  const bool highlighted = bh && bh->IsHighlighted();
  // Comes before the check of the parents, so a highlighted volume is outlined even beneath a
  // generator that takes it as input.
  if (highlighted) {
    EnsureBounds(doc, op);
    bd->SetPen(GetViewColor(VIEWCOLOR_ACTIVEBOX));
    DrawBox(bd);
  }
  // Under a parent that is both a generator and a consumer of input objects, at whatever height,
  // the normal outline is left out.
  for (BaseObject* parent = op->GetUp(); parent; parent = parent->GetUp())
    if ((parent->GetInfo() & OBJECT_GENERATOR) && (parent->GetInfo() & OBJECT_INPUT)) return DRAWRESULT_SKIP;
  ObjectColorProperties color;
  op->GetColorProperties(&color);
  bd->SetPen(color.usecolor != ID_BASEOBJECT_USECOLOR_OFF ? color.color : Vector(0.0, 0.0, 0.0));
  // The highlighted box is already drawn, and a second pass would cover it with the object's
  // colour.
  if (highlighted) return DRAWRESULT_OK;
  EnsureBounds(doc, op);
  DrawBox(bd);
  return DRAWRESULT_OK;
}

// Fills the six bounds from the kind, the cache or the file, in that order. It starts from zeros,
// so an early return for a missing file leaves the box that DrawBox replaces with its small cube.
void OstrelVolume::ComputeBounds(BaseDocument* doc, const BaseObject* op) {
  ResetBounds();
  const BaseContainer* bc = op->GetDataInstance();
  if (bc->GetInt32(VOLUME_KIND) != EntryIds::kVolume) {
    for (int axis = 0; axis < 3; ++axis) {
      _bounds[axis] = -kShapeHalfSize;
      _bounds[axis + 3] = kShapeHalfSize;
    }
    _boundsValid = true;
    return;
  }
  // Set before the early returns below, so that those outcomes count as settled until the next
  // reset.
  _boundsValid = true;
  std::shared_ptr<const PathResolver> resolver = ActivePathResolver::Get(doc ? doc : op->GetDocument());
  // Resolves with the search on, since an actual file has to be opened here; the change test in
  // HasFilenameChanged does without it.
  const std::string path = resolver ? ResolveVolumeFilename(op, *resolver, -1, true) : std::string();
  if (path.empty() || !FileExists(path)) return;
  if (auto cached = _boundsCache.find(path); cached != _boundsCache.end()) {
    for (int i = 0; i < 6; ++i) _bounds[i] = cached->second.bounds[i];
    _boundsValid = cached->second.valid;
    return;
  }
  // Stands in when the file exists but no names are listed or the name array cannot be allocated.
  // These bounds are not put into the cache.
  for (int axis = 0; axis < 3; ++axis) {
    _bounds[axis] = -kUnlistedGridsHalfSize;
    _bounds[axis + 3] = kUnlistedGridsHalfSize;
  }
  std::vector<std::string> names;
  AppendGridNames(bc->GetString(VOLUME_GRIDS), names);
  AppendGridNames(bc->GetString(VOLUME_VELOCITY_GRIDS), names);
  if (names.empty()) return;

  // Holds one string per name and stays owned here; the request only borrows it, so it must live
  // until the query has returned.
  OwnedArray grids(OxArrayAllocate(uint32_t(names.size()), 1, OX_TYPE_STRING));
  if (!grids) return;
  for (uint32_t i = 0; i < names.size(); ++i) OxArraySetStr(grids.get(), i, OtString(names[i]));
  VolumeFileRequest request;
  request.query = VolumeFileQuery::kBounds;
  request.path = path;
  request.grids = grids.get();
  RunVolumeFileRequest(request);

  // The renderer's z axis points the other way.
  BoundingBox box;
  ConvertBBoxToC4D(request.bounds, box, true, 1.0);
  const Vector lo = box.min;
  const Vector hi = box.max;
  // Low corner in 0 to 2, high corner in 3 to 5: the layout that GetDimension and DrawBox rely on.
  const double values[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
  // The entry is a reference into the map, so the loop below fills the cache and the current box
  // together.
  CachedVolumeBounds& entry = _boundsCache[path];
  for (int i = 0; i < 6; ++i) _bounds[i] = entry.bounds[i] = values[i];
  _boundsValid = entry.valid = true;
}

// Appends the file's grid names to text, one per line, and leaves text unchanged if no path can be
// resolved. It also writes to the object, as the next step shows.
void OstrelVolume::GetFileGridList(BaseObject* op, String& text) {
  if (!op) return;
  BaseContainer* bc = op->GetDataInstance();
  const std::string file = StringToStdString(bc->GetFilename(VOLUME_FILENAME).GetString());
  const bool pattern = file.find('#') != std::string::npos;
  // A path that already contains '#' can only mean a sequence, so the switch follows it, just as
  // Read does for older documents.
  if (pattern) bc->SetBool(VOLUME_USE_SEQUENCE, true);
  std::shared_ptr<const PathResolver> resolver = ActivePathResolver::Get(op->GetDocument());
  if (!resolver) return;
  std::string path = ResolveVolumeFilename(op, *resolver, -1, true);
  if (path.empty()) return;
  // The current frame may lie outside the files on disk. With default sequence settings and files
  // starting at 101, frames 0 to 100 are tried in vain and the file for 101 supplies the names.
  // Only a path with '#' is probed this way.
  if (!FileExists(path) && pattern) {
    for (Int32 frame = 0; frame <= kLastProbedFrame; ++frame) {
      path = ResolveVolumeFilename(op, *resolver, frame, true);
      if (path.empty()) return;
      if (FileExists(path)) break;
    }
  }
  std::vector<std::string> names;
  GetVolumeFileGrids(path, names);
  for (const std::string& name : names) {
    // The break goes before each name but the first, so "density" and "vel" give two lines with no
    // trailing break.
    if (!text.IsEmpty()) text += String("\n");
    text += String(name.c_str());
  }
}
