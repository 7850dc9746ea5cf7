/*
 * Exports a volume loader as a volume node that reads a file. Export has ResolveFile work out the
 * name and, for a sequence, the frame, which comes from MapLoaderFrame when the loader's own
 * timing applies. The same path is then used to ask the file for its grids if the loader has no
 * grid list. Velocity grid names come from the host object settings rather than from the loader's
 * own data.
 */
#include "plugin/translators/volumes/VolumeLoaderTranslator.h"

#include <string>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_file.h"
#include "c4d_volume.h"
#include "plugin/objects/OstrelVolume.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/volumes/VolumeTagTranslatorUtils.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/TagDescriptionIds.h"

namespace {


// A remainder in [0, divisor) for a positive divisor, whatever the dividend's sign: one with the
// dividend's sign took a frame before the offset below the sequence, to a file that is not
// there (or to frame -1, which disabled the volume).
Int32 FloorRemainder(Int32 value, Int32 divisor) {
  // The C++ remainder takes the sign of the dividend: -3 % 10 is -3, and adding 10 gives 7.
  const Int32 r = value % divisor;
  return r < 0 ? r + divisor : r;
}

OtArray* StringArray(const std::vector<std::string>& names) {
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(names.size()), 1, OX_TYPE_STRING);
  for (size_t i = 0; i < names.size(); ++i) OxArraySetStr(array, static_cast<uint32_t>(i), OtString(names[i].c_str()));
  return array;
}

// The ticked entries of the loader's grid list, each cut before its " [" type note.
std::vector<std::string> TickedGrids(const VolumeGridList* list) {
  std::vector<std::string> names;
  // A null list fails the loop condition at once and gives no names.
  for (Int32 i = 0; list && i < list->GetCount(); ++i) {
    const VolumeGridList::Entry& entry = list->GetEntry(i);
    if (!entry.ticked) continue;
    std::string text = StringToStdString(entry.text);
    // "density [x]" becomes "density"; a text that starts with " [" becomes empty and is dropped
    // below.
    const size_t cut = text.find(" [");
    if (cut != std::string::npos) text.resize(cut);
    if (!text.empty()) names.push_back(text);
  }
  return names;
}

}  // namespace

std::optional<Int32> MapLoaderFrame(const VolumeLoaderTiming& timing, Int32 documentFrame) {
  // The cast drops the fraction toward zero, so frame 5 at speed 0.5 gives 2. The offset is
  // subtracted after the speed is applied and is therefore not scaled by it.
  const Int32 t = static_cast<Int32>(documentFrame * timing.speed) - timing.offset;
  if (timing.loop) {
    // With first 10, last 20, offset 0 and speed 1, document frame 25 leaves 25 mod 10 = 5 and
    // shows frame 15. The early return keeps a zero or negative period away from the remainder.
    const Int32 period = timing.last - timing.first;
    if (period <= 0) return timing.first;
    return FloorRemainder(t, period) + timing.first;
  }
  // The range is tested on the document frame before the speed is applied. With first 0, last 9,
  // offset 0 and speed 2, frame 7 passes, t is 14 and wraps to 4. Passing the test also means that
  // last is not below first, so the divisor is at least 1.
  const Int32 local = documentFrame - timing.offset;
  if (local < timing.first || local > timing.last) return std::nullopt;
  return FloorRemainder(t, timing.last - timing.first + 1) + timing.first;
}

VolumeLoaderTranslator::VolumeLoaderTranslator(BaseList2D* element, RenderContext* context)
    : AbstractGeometryTranslator("VolumeLoaderTranslator", element, context) {}

Int32 VolumeLoaderTranslator::GetTagNodeEntryId() { return kVolumeLoaderTagDescriptionId; }

TagTranslatorUtil* VolumeLoaderTranslator::GetTagTranslatorUtil() { return GetVolumeLoaderTagTranslatorUtil(); }

Matrix VolumeLoaderTranslator::GetGlobalMatrix() {
  Matrix m = AbstractTranslator::GetGlobalMatrix();
  BaseObject* loader = GetGeometryObject();
  RenderContext* context = GetRenderContext();
  if (!loader || !context) return m;
  // A renderer scale of 1 and a file unit factor of 0.5 give axes twice as long. Only the axes are
  // multiplied; the position stays as the base returned it.
  const Float scale = context->GetUnitScale() /
                      GetUnitScaleFactor(loader->GetDocument(), loader->GetDataInstance(), VOLUMELOADER_UNITS);
  m.v1 *= scale;
  m.v2 *= scale;
  m.v3 *= scale;
  return m;
}

std::string VolumeLoaderTranslator::ResolveFile(const BaseContainer& data, bool& noFrame) {
  noFrame = false;
  RenderContext* context = GetRenderContext();
  const std::string file = StringToStdString(data.GetFilename(VOLUMELOADER_FILENAME).GetString());
  PathResolveOptions options = PathResolveOptions::ExportFile();
  options.mode = PathKind::Volume;
  options.search = true;
  std::string path = context ? context->GetPathResolver().Resolve(file, options) : file;

  // A name that carries a frame number is turned into a pattern as well, so it goes through the
  // frame choice below even when the loader is not animated.
  const std::string pattern = HasFramePattern(path) ? path : ReplaceFrameNumberWithHashes(path);
  if (HasFramePattern(pattern)) {
    std::optional<Int32> frame;
    // Without a context the document frame is -1, which counts as no frame further down.
    const Int32 documentFrame = context ? context->GetDocumentFrame() : -1;
    if (!data.GetBool(VOLUMELOADER_ANIMATED))
      frame = data.GetInt32(VOLUMELOADER_FRAME);
    else if (data.GetBool(VOLUMELOADER_DOCUMENT_FRAME))
      frame = documentFrame;
    else
      frame = MapLoaderFrame({data.GetInt32(VOLUMELOADER_FIRST), data.GetInt32(VOLUMELOADER_LAST),
                              data.GetInt32(VOLUMELOADER_OFFSET), data.GetFloat(VOLUMELOADER_SPEED, 1.0),
                              data.GetBool(VOLUMELOADER_LOOP)},
                             documentFrame);
    // A frame of -1 is treated like an absent one, whichever branch it came from.
    noFrame = !frame || *frame == -1;
    path = noFrame ? std::string() : ReplaceHashesWithFrame(pattern, *frame);
  }
  // A job that writes relative paths (a scene export asked for them) keeps a relative file
  // name bare, to be found beside the scene; every other job, a scene export with absolute
  // paths too, writes the resolved file.
  if (context && !context->IsPathSearch() && !file.empty() && !IsAbsolutePath(file)) {
    // The bare name is taken from the loader's setting, not from the resolved path, so it also
    // replaces the empty path of a sequence without a frame. This is why noFrame is reported
    // separately and the caller must not judge by an empty path.
    const std::string name = GetFileName(file);
    if (!name.empty()) path = name;
  }
  return path;
}

void VolumeLoaderTranslator::Export(Int32 step) {
  static const OtString kFilename(ParamNames::kFilename);
  static const OtString kGrids(ParamNames::kGrids);
  static const OtString kStepSize(ParamNames::kStepSize);
  static const OtString kVelocityGrids(ParamNames::kVelocityGrids);
  static const OtString kVelocityFps(ParamNames::kVelocityFps);
  OtNode* node = GetNode();
  BaseObject* loader = GetGeometryObject();
  if (!node || !loader) return;
  const BaseContainer& data = *loader->GetDataInstance();
  const BaseContainer* settings = GetHostObjectData();
  // The base runs at each motion step, while the file and its grids are written once, at step 0.
  AbstractGeometryTranslator::Export(step);
  if (step != 0) return;

  // An earlier export may have disabled the node for want of a frame, so it is enabled again
  // before the new frame is known.
  OxNodeSetDisabled(node, false);
  bool noFrame = false;
  const std::string path = ResolveFile(data, noFrame);
  if (noFrame) OxNodeSetDisabled(node, true);
  OxNodeSetStr(node, kFilename, PathToOtString(path.c_str()));

  const auto* list =
      static_cast<const VolumeGridList*>(data.GetCustomDataType(VOLUMELOADER_GRIDS, CUSTOMDATATYPE_VOLUMEGRIDLIST));
  // A list that has entries but none ticked gives an empty array, and the file is not asked.
  std::vector<std::string> grids = TickedGrids(list);
  // Without a list of the file's grids the file is asked; a missing file names "density".
  if (!list || list->GetCount() == 0) {
    if (!GeFExist(Filename(path.c_str())))
      grids.push_back("density");
    else
      GetVolumeFileGrids(path, grids);
  }
  OxNodeSetArray(node, kGrids, StringArray(grids));
  OxNodeSetFlt(node, kStepSize, 0.0f);

  if (IsMotionBlurred()) {
    std::vector<std::string> names;
    if (settings) SplitByChar(StringToStdString(settings->GetString(kVolumeTagVelocityGridsId)).c_str(), ' ', names);
    // Empty names, as a doubled blank can leave, are dropped, so a text of blanks alone gives a
    // null array instead of a list of empty names.
    std::erase_if(names, [](const std::string& name) { return name.empty(); });
    OxNodeSetArray(node, kVelocityGrids, names.empty() ? nullptr : StringArray(names));
    BaseDocument* doc = loader->GetDocument();
    OxNodeSetFlt(node, kVelocityFps, static_cast<float>(doc ? doc->GetFps() : 0));
  }
}
