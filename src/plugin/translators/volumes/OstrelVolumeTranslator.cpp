/*
 * Exports a volume object as a node entry chosen by its kind, such as a box, a sphere or a volume
 * read from a file. Export lets the base class and the generic parameter pass run at every step,
 * then at step 0 writes what depends on the kind, followed by visibility, shading switches and
 * trace sets. An implicit volume has the same kind as a file volume, so IsImplicitVolume tells it
 * apart, and it goes through the file branch as well as its own.
 */
#include "plugin/translators/volumes/OstrelVolumeTranslator.h"

#include <vector>

#include "c4d_baseobject.h"
#include "plugin/objects/OstrelVolume.h"
#include "plugin/objects/VolumeTranslatorUtil.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/RayVisibility.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

struct VolumeIds {
  Int32 box = EntryIds::kBox;
  Int32 sphere = EntryIds::kSphere;
  Int32 volume = EntryIds::kVolume;
  Int32 velocityScale = ParamIds::kVolumeVelocityScale;
  Int32 outlierThreshold = ParamIds::kVolumeVelocityOutlierThreshold;
  Int32 stepScale = ParamIds::kVolumeStepScale;
  Int32 velocityFps = ParamIds::kVolumeVelocityFps;
  Int32 solver = ParamIds::kVolumeImplicitSolver;
  Int32 threshold = ParamIds::kVolumeImplicitThreshold;
  Int32 samples = ParamIds::kVolumeImplicitSamples;
  Int32 fieldChannel = ParamIds::kVolumeImplicitFieldChannel;
  Int32 field = ParamIds::kVolumeImplicitField;
  Int32 units = ParamIds::kVolumeScale;
};
const VolumeIds& Ids() {
  static const VolumeIds ids;
  return ids;
}

// A STRING array of the names, or null for none.
OtArray* NameArray(const std::vector<std::string>& names) {
  if (names.empty()) return nullptr;
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(names.size()), 1, OX_TYPE_STRING);
  for (size_t i = 0; i < names.size(); ++i) OxArraySetStr(array, static_cast<uint32_t>(i), OtString(names[i].c_str()));
  return array;
}

// The delimiter decides what a name may hold: split at line ends, "smoke density" stays one name,
// split at spaces it becomes two. Only the right end of each name is trimmed.
std::vector<std::string> SplitNames(const String& text, char delimiter) {
  std::vector<std::string> names;
  const std::string utf8 = StringToStdString(text);
  SplitByChar(utf8.c_str(), delimiter, names);
  for (std::string& name : names) TrimRight(name);
  return names;
}

}  // namespace

OstrelVolumeTranslator::OstrelVolumeTranslator(BaseList2D* element, RenderContext* context)
    : AbstractGeometryTranslator("OstrelVolumeTranslator", element, context) {}

Int32 OstrelVolumeTranslator::Kind() const {
  BaseList2D* element = GetElement();
  return element ? element->GetDataInstance()->GetInt32(VOLUME_KIND) : 0;
}

// Only an object that is an implicit volume says no; a missing element or one that is not an
// object counts as a volume.
bool OstrelVolumeTranslator::IsVolume() const {
  BaseList2D* element = GetElement();
  return !(element && element->IsInstanceOf(Obase) && IsImplicitVolume(static_cast<BaseObject*>(element)));
}

BaseTag* OstrelVolumeTranslator::GetHostObject(bool) { return nullptr; }

TranslatorUtil* OstrelVolumeTranslator::GetTranslatorUtil() { return GetVolumeTranslatorUtil(); }

const char* OstrelVolumeTranslator::GetNodeEntryName() {
  BaseObject* object = GetGeometryObject();
  if (!object) return nullptr;
  const Int32 kind = object->GetDataInstance()->GetInt32(VOLUME_KIND);
  if (kind == Ids().box) return EntryNames::kBox;
  if (kind == Ids().sphere) return EntryNames::kSphere;
  // Has to come before the registry lookup, which goes by the kind alone and cannot tell an
  // implicit volume from a file volume.
  if (IsImplicitVolume(object)) return EntryNames::kVolumeImplicit;
  // Kept in a member because the caller gets a pointer into it; the next call that comes here
  // replaces the text.
  _entryName = StringToStdString(C4DOxVolumes::GetInstance(true)->GetEntryName(kind));
  return _entryName.c_str();
}

Float OstrelVolumeTranslator::GetUnitScale() {
  BaseObject* object = GetGeometryObject();
  RenderContext* context = GetRenderContext();
  if (!object || !context || Kind() != Ids().volume) return 1.0;
  // A scene scale of 1 with a unit factor of 0.01 gives 100. Box and sphere have left with 1
  // above.
  return context->GetUnitScale() / GetUnitScaleFactor(object->GetDocument(), object->GetDataInstance(), Ids().units);
}

void OstrelVolumeTranslator::PrepareMotionKeys(Int32 keyCount) {
  if (GetNode() && GetElement()) AbstractGeometryTranslator::PrepareMotionKeys(keyCount);
}

std::string OstrelVolumeTranslator::ResolvedVolumeFile() const {
  RenderContext* context = GetRenderContext();
  BaseList2D* element = GetElement();
  if (!context || !element || !element->IsInstanceOf(Obase)) return std::string();
  return ResolveVolumeFilename(static_cast<BaseObject*>(element), context->GetPathResolver(), -1, false);
}

void OstrelVolumeTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  BaseObject* object = GetGeometryObject();
  const uint64_t started = OxProfileCounter();
  if (node && object) {
    AbstractGeometryTranslator::Export(step);
    // Runs before the step 0 part, whose explicit values then replace whatever this wrote for the
    // same parameters.
    ExportNodeParameters(GetTranslatorUtil(), node, object, step);
    if (step == 0) {
      const BaseContainer* data = object->GetDataInstance();
      const VolumeIds& ids = Ids();
      RenderContext* context = GetRenderContext();
      const Float unitScale = context ? context->GetUnitScale() : 1.0;
      const Int32 kind = data->GetInt32(VOLUME_KIND);
      const bool implicit = IsImplicitVolume(object);
      // Cleared first, so a box or sphere does not keep the path of a file volume it was before.
      _filename.clear();
      if (kind == ids.volume) {
        std::string path = ResolvedVolumeFile();
        // Relative files, and every file on a render client, are looked up in the search
        // folders whenever the job resolves paths (a scene export with relative paths keeps
        // the path as the user wrote it, as it does a texture's).
        if (context && context->IsPathSearch() && !path.empty() &&
            (context->IsTeamRender() || !IsAbsolutePath(path)))
          path = context->GetPathResolver().FindInSearchPaths(path, PathKind::Volume);
        OxNodeSetStr(node, ParamNames::kFilename, PathToOtString(path.c_str()));
        _filename = path;
        OxNodeSetFlt(node, ParamNames::kStepSize, 0.0f);
        // File mode keeps one grid name per line, the other mode separates them by spaces.
        const std::vector<std::string> grids = data->GetInt32(VOLUME_GRID_MODE) == VOLUME_GRID_MODE_FILE
                                                   ? SplitNames(data->GetString(VOLUME_FILE_GRIDS), '\n')
                                                   : SplitNames(data->GetString(VOLUME_GRIDS), ' ');
        OxNodeSetArray(node, ParamNames::kGrids, NameArray(grids));
        // Velocity grids are written only under motion blur, with the document's frame rate, or 0
        // without a document. An implicit volume without blur takes its rate from its own setting
        // further down.
        if (IsMotionBlurred()) {
          OxNodeSetArray(node, ParamNames::kVelocityGrids, NameArray(SplitNames(data->GetString(VOLUME_VELOCITY_GRIDS), ' ')));
          BaseDocument* doc = object->GetDocument();
          OxNodeSetFlt(node, ParamNames::kVelocityFps, static_cast<float>(doc ? doc->GetFps() : 0));
        }
      } else if (kind == ids.box || kind == ids.sphere) {
        const float stepSize = static_cast<float>(data->GetFloat(VOLUME_SHAPE_STEP_SIZE) * unitScale);
        // A setting of 5 at a unit scale of 0.01 gives 0.05. A product of exactly 0 becomes 0.1,
        // which is not scaled.
        OxNodeSetFlt(node, ParamNames::kStepSize, stepSize == 0.0f ? 0.1f : stepSize);
        if (kind == ids.box) {
          // A cube of edge 1 about the origin; the object's size is not in these parameters.
          OxNodeSetVec(node, ParamNames::kMin, -0.5f, -0.5f, -0.5f);
          OxNodeSetVec(node, ParamNames::kMax, 0.5f, 0.5f, 0.5f);
        } else {
          // Diameter 1, so the sphere just fits the box written for the other kind.
          OxNodeSetFlt(node, ParamNames::kRadius, 0.5f);
        }
      }
      // Volume and subsurface rays are let in whatever the settings; with all six switches off
      // these two bits remain. The result is cast to a byte, so every flag has to fit in eight
      // bits.
      const uint8_t visibility =
          static_cast<uint8_t>(RayVisibility::kVolume | RayVisibility::kSubsurface |
                               (data->GetBool(VOLUME_VISIBLE_CAMERA) ? RayVisibility::kCamera : 0) |
                               (data->GetBool(VOLUME_VISIBLE_SHADOW) ? RayVisibility::kShadow : 0) |
                               (data->GetBool(VOLUME_VISIBLE_DIFFUSE_TRANSMIT) ? RayVisibility::kDiffuseTransmit : 0) |
                               (data->GetBool(VOLUME_VISIBLE_SPECULAR_TRANSMIT) ? RayVisibility::kSpecularTransmit : 0) |
                               (data->GetBool(VOLUME_VISIBLE_DIFFUSE_REFLECT) ? RayVisibility::kDiffuseReflect : 0) |
                               (data->GetBool(VOLUME_VISIBLE_SPECULAR_REFLECT) ? RayVisibility::kSpecularReflect : 0));
      OxNodeSetByte(node, ParamNames::kVisibility, visibility);
      OxNodeSetBool(node, ParamNames::kReceiveShadows, data->GetBool(VOLUME_RECEIVE_SHADOWS));
      OxNodeSetBool(node, ParamNames::kSelfShadows, data->GetBool(VOLUME_SELF_SHADOWS));
      OxNodeSetBool(node, ParamNames::kOpaque, data->GetBool(VOLUME_OPAQUE));
      OxNodeSetBool(node, ParamNames::kMatte, data->GetBool(VOLUME_MATTE));
      const auto* traceSets =
          static_cast<const OstrelArrayData*>(GetContainerCustomData(*data, VOLUME_TRACE_SETS, kOstrelArrayDataType));
      // Both outcomes write the parameter, so switching the sets off removes names from an earlier
      // export. An enabled list with no entries gives an array of length 0, not null.
      if (traceSets && traceSets->enabled) {
        OtArray* array = OxArrayAllocate(static_cast<uint32_t>(traceSets->GetCount()), 1, OX_TYPE_STRING);
        for (Int32 i = 0; i < traceSets->GetCount(); ++i)
          OxArraySetStr(array, static_cast<uint32_t>(i),
                        OtString(StringToStdString(traceSets->values[static_cast<size_t>(i)].GetString()).c_str()));
        OxNodeSetArray(node, ParamNames::kTraceSets, array);
      } else {
        OxNodeSetArray(node, ParamNames::kTraceSets, nullptr);
      }
      if (implicit) {
        // An implicit volume is of the kind "volume" and shows that entry's settings: those its
        // own entry shares are read from them, not from its own entry's ids, which it never shows.
        if (!IsMotionBlurred()) OxNodeSetFlt(node, ParamNames::kVelocityFps, static_cast<float>(data->GetFloat(ids.velocityFps)));
        OxNodeSetFlt(node, ParamNames::kVelocityScale, static_cast<float>(data->GetFloat(ids.velocityScale)));
        OxNodeSetFlt(node, ParamNames::kVelocityOutlierThreshold, static_cast<float>(data->GetFloat(ids.outlierThreshold)));
        OxNodeSetFlt(node, ParamNames::kStepScale, static_cast<float>(data->GetFloat(ids.stepScale)));
        OxNodeSetInt(node, ParamNames::kSolver, data->GetInt32(ids.solver));
        OxNodeSetFlt(node, ParamNames::kThreshold, static_cast<float>(data->GetFloat(ids.threshold)));
        OxNodeSetUInt(node, ParamNames::kSamples, static_cast<unsigned>(data->GetInt32(ids.samples)));
        OxNodeSetStr(node, ParamNames::kFieldChannel, OtString(StringToStdString(data->GetString(ids.fieldChannel)).c_str()));
        BaseList2D* field = data->GetLink(ids.field, context ? context->GetDocument() : object->GetDocument());
        AbstractTranslator* fieldTranslator = field && context ? context->FindTranslator(field) : nullptr;
        // A field without a link, or without a translator found for it, is written as null and so
        // replaces an earlier one.
        OxNodeSetPtr(node, ParamNames::kField, fieldTranslator ? fieldTranslator->GetNode() : nullptr);
      } else {
        // Padding is a length and follows the unit scale: 2 at 0.01 becomes 0.02. Implicit volumes
        // do not get it here.
        OxNodeSetFlt(node, ParamNames::kVolumePadding, static_cast<float>(data->GetFloat(VOLUME_PADDING) * unitScale));
      }
    }
  }
  if (OxProfileCounter() != started)
    OxProfileUpdate(started, OxProfileCounter(), "virtual void OstrelVolumeTranslator::Export(int)", node);
}

// The base goes first, since the file test only adds a bit to the flags it leaves. Kinds other
// than the file volume are skipped because Export writes no file name for them.
void OstrelVolumeTranslator::ComputeDirtyFlags() {
  AbstractGeometryTranslator::ComputeDirtyFlags();
  // A file sequence reads another file on another frame.
  if (Kind() == Ids().volume && ResolvedVolumeFile() != _filename) _dirtyFlags |= kDirtyData;
}
