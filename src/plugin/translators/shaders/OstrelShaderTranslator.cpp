/*
 * Exports shader nodes of many types through one class: the base export writes the general
 * parameters and this code adds what single types need on top. Export handles the type cases at
 * step 0, then replaces the filename of a timed image at every step it is called for, and last,
 * under the context's export flag, copies host settings to the node as user constants.
 * ComputeDirtyFlags compares an image's colour space with the one Export last kept in
 * _lastColorSpace, so the two methods have to agree on that field.
 */
#include "plugin/translators/shaders/OstrelShaderTranslator.h"

#include "c4d_graphview.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/EntryParamKeys.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/RayVisibility.h"

namespace {

// Host data type codes of DeclareUserConstant.
using namespace entry_param;

// Host-only settings of the sky node: rotation angles and axis lengths.
constexpr Int32 kSkyAngles = 13000;
constexpr Int32 kSkyAxes = 13001;

// Null means that the type has no uniform-scale constant, and ExportHostUserConstants then
// declares none.
const char* UniformScaleEntry(Int32 typeId) {
  switch (typeId) {
    case EntryIds::kImage: return EntryNames::kImage;
    case EntryIds::kNoise: return EntryNames::kNoise;
    case EntryIds::kUvTransform: return EntryNames::kUvTransform;
    case EntryIds::kCellNoise: return EntryNames::kCellNoise;
    case EntryIds::kTriplanar: return EntryNames::kTriplanar;
    default: return nullptr;
  }
}

// The image node's timing settings that go along as user constants, in their order.
struct TimingConstant {
  // Selects the branch of DeclareUserConstant, and with it both the way the value is read and the
  // type the constant is declared with.
  Int32 hostType;
  const char* param;
  const char* name;
};
// The two DTYPE_TIME entries end up as floats in seconds, while the frame limits and the loop
// count stay integers.
constexpr TimingConstant kTimingConstants[] = {
    {DTYPE_BOOL, "timing_enable", "c4d_timing_enable"},
    {DTYPE_LONG, "timing_mode", "c4d_timing_mode"},
    {DTYPE_LONG, "timing_timing", "c4d_timing_timing"},
    {DTYPE_TIME, "timing_rangefrom", "c4d_timing_rangefrom"},
    {DTYPE_TIME, "timing_rangeto", "c4d_timing_rangeto"},
    {DTYPE_LONG, "timing_loops", "c4d_timing_loops"},
    {DTYPE_LONG, "timing_from", "c4d_timing_from"},
    {DTYPE_LONG, "timing_to", "c4d_timing_to"},
    {DTYPE_REAL, "timing_fps", "c4d_timing_fps"},
};

}  // namespace

OstrelShaderTranslator::OstrelShaderTranslator(BaseList2D* element, RenderContext* context)
    : AbstractOstrelShaderTranslator("OstrelShaderTranslator", element, context) {}

OstrelShaderTranslator::OstrelShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                               RenderContext* context)
    : AbstractOstrelShaderTranslator("OstrelShaderTranslator", node, material, context) {}

// The result is 0 while there is no shader node.
Int32 OstrelShaderTranslator::EntryTypeId() const { return _shaderNode ? _shaderNode->GetTypeId() : 0; }

const char* OstrelShaderTranslator::GetNodeEntryName() {
  if (IsGraphNode()) return AbstractShaderTranslator::GetNodeEntryName();
  BaseList2D* element = GetElement();
  if (!element || !element->IsInstanceOf(ID_GV_NODE)) return "";
  // The type is read from the graph-view element and not from _shaderNode, so the name does not
  // depend on the shader node being there.
  const Int32 typeId = OstrelShaderNetwork::GetGvShaderTypeId(static_cast<GvNode*>(element));
  C4DOxShaders* shaders = C4DOxShaders::GetInstance(true);
  NodeEntryInfo* entry = shaders ? shaders->Find(typeId) : nullptr;
  // The pointer belongs to the registry entry's string and is valid only as long as that entry
  // keeps it. An unknown type gives an empty name, not null.
  return entry ? entry->name.c_str() : "";
}

void OstrelShaderTranslator::Init() { AbstractShaderTranslator::Init(); }

void OstrelShaderTranslator::Export(Int32 step) {
  const uint64_t started = OxProfileCounter();
  AbstractOstrelShaderTranslator::Export(step);
  OtNode* node = GetNode();
  RenderContext* context = GetRenderContext();
  const Int32 typeId = EntryTypeId();
  // An image goes on at later motion steps because its filename may have to be resolved again.
  // Every other type is finished after step 0.
  bool go = node && _shaderNode && _shaderNode->IsValid() && context && (step == 0 || typeId == EntryIds::kImage);
  if (go && step == 0) {
    switch (typeId) {
      case EntryIds::kStandard:
      case EntryIds::kStandardSurface: {
        // Both surface types need the same treatment and differ only in entry and parameter name,
        // which are chosen here for the read, the write and the relinking.
        const char* entry = typeId == EntryIds::kStandard ? EntryNames::kStandard : EntryNames::kStandardSurface;
        const char* name = typeId == EntryIds::kStandard ? "sss_radius" : "subsurface_radius";
        const OstrelShaderParam param = Key(entry, name);
        // Radii are lengths: scene units become renderer units.
        // An RGB parameter: graph nodes hold it as a colour port.
        const Vector radius = _shaderNode->GetColor(param) * context->GetUnitScale();
        // With a unit scale of 10, a radius of (1, 0.5, 0.2) is written as (10, 5, 2).
        OxNodeSetRGB(node, OtString(name), static_cast<float>(radius.x), static_cast<float>(radius.y),
                     static_cast<float>(radius.z));
        // Writing the value replaced a texture linked into the radius: link it again.
        OtNode* source = nullptr;
        std::string output;
        // The source stays null when nothing feeds the radius, and the plain value just written
        // then stands.
        GetInputSource(param, source, output);
        if (source) LinkNodeOutput(source, output.c_str(), node, name);
        break;
      }
      case EntryIds::kSky: {
        // The visibility mask is read back from the renderer node, so this has to follow the base
        // export. The flag is on exactly when the mask holds the camera bit.
        OxNodeSetBool(node, OtString("opaque_alpha"), (OxNodeGetInt(node, OtString(ParamNames::kVisibility)) & RayVisibility::kCamera) != 0);
        const Vector angles = _shaderNode->GetVector(OstrelShaderParam(kSkyAngles));
        OxNodeSetFlt(node, OtString("X_angle"), static_cast<float>(angles.x));
        OxNodeSetFlt(node, OtString("Y_angle"), static_cast<float>(angles.y));
        OxNodeSetFlt(node, OtString("Z_angle"), static_cast<float>(angles.z));
        const Vector axes = _shaderNode->GetVector(OstrelShaderParam(kSkyAxes));
        // Each axis length goes into its own component: lengths (1, 2, 3) give X = (1, 0, 0), Y =
        // (0, 2, 0) and Z = (0, 0, 3).
        OxNodeSetVec(node, OtString(ParamNames::kX), static_cast<float>(axes.x), 0.0f, 0.0f);
        OxNodeSetVec(node, OtString(ParamNames::kY), 0.0f, static_cast<float>(axes.y), 0.0f);
        OxNodeSetVec(node, OtString(ParamNames::kZ), 0.0f, 0.0f, static_cast<float>(axes.z));
        break;
      }
      case EntryIds::kImage:
        context->RecordTexturePath(_shaderNode.get(), node, OtString(ParamNames::kFilename), OtString(ParamNames::kColorSpace));
        // Kept for ComputeDirtyFlags, which compares the setting with this value to notice an
        // edit.
        _lastColorSpace = _shaderNode->GetString(Key(EntryNames::kImage, "color_space"));
        break;
      case EntryIds::kDistance:
        // In a material preview one sample and a distance of 0 replace whatever the base export
        // wrote; other renders keep the node's own values.
        if (context->IsMaterialPreview()) {
          OxNodeSetUInt(node, OtString(ParamNames::kSamples), 1);
          OxNodeSetFlt(node, OtString(ParamNames::kDistance), 0.0f);
        }
        break;
      default:
        break;
    }
  }
  // This must come after the base export, whose filename it overwrites. With timing off, that
  // filename stays.
  if (go && typeId == EntryIds::kImage && _shaderNode->GetBool(Key(EntryNames::kImage, "timing_enable")))
    OxNodeSetStr(node, OtString(ParamNames::kFilename), FilenameToOtString(ResolveImageSequenceFilename()));
  if (go && step == 0 && context->GetExportFlag()) ExportHostUserConstants();
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void OstrelShaderTranslator::Export(int)", node);
}

// Picks the file an image node shows at the current frame. No shader node or no filename gives an
// empty name; a file without a usable range or frame number is resolved as it stands; otherwise
// the number in the name is replaced by the frame computed from the timing settings.
Filename OstrelShaderTranslator::ResolveImageSequenceFilename() {
  if (!_shaderNode || !_shaderNode->IsValid()) return Filename();
  const Filename file = _shaderNode->GetFilename(Key(EntryNames::kImage, "filename"));
  const std::string path = FilenameToStdString(file);
  if (path.empty()) return Filename();
  const Int32 first = _shaderNode->GetInt32(Key(EntryNames::kImage, "timing_from"));
  const Int32 last = _shaderNode->GetInt32(Key(EntryNames::kImage, "timing_to"));
  // A range of 0 to 0 counts as unset and one of 10 to 5 as reversed, and both keep the file as
  // named. A range of 5 to 5 is valid and goes on with that single frame.
  if ((first == 0 && last == 0) || last < first) return ResolveFilename(file);
  std::int64_t start = -1;
  std::int64_t end = -1;
  // A name that holds neither a hash nor a frame number has nothing to replace. The start and end
  // found here serve only this test; the range in use comes from the node's settings.
  if (path.find('#') == std::string::npos && FindFrameNumber(path, start, end).empty()) return ResolveFilename(file);
  // Numbers are turned into hashes first, so that a numbered name and one already written with
  // hashes take the same path below.
  const std::string pattern = ReplaceFrameNumberWithHashes(path);
  RenderContext* context = GetRenderContext();
  const Int32 frame = ComputeTextureSequenceFrame(
      context ? context->GetDocument() : nullptr, _shaderNode->GetInt32(Key(EntryNames::kImage, "timing_mode")),
      _shaderNode->GetInt32(Key(EntryNames::kImage, "timing_timing")), first, last,
      _shaderNode->GetTime(Key(EntryNames::kImage, "timing_rangefrom")), _shaderNode->GetFloat(Key(EntryNames::kImage, "timing_fps")),
      _shaderNode->GetTime(Key(EntryNames::kImage, "timing_rangeto")), _shaderNode->GetInt32(Key(EntryNames::kImage, "timing_loops")));
  return ResolveFilename(Filename(ReplaceHashesWithFrame(pattern, frame).c_str()));
}

void OstrelShaderTranslator::ComputeDirtyFlags() {
  // The base has to run first, because the code below adds to its flags and, for the colour space,
  // tests them.
  AbstractOstrelShaderTranslator::ComputeDirtyFlags();
  if (EntryTypeId() != EntryIds::kImage || !_shaderNode) return;
  RenderContext* context = GetRenderContext();
  // While the document stays on the frame last exported, a sequence cannot have moved to another
  // file, so the name is not examined.
  if (context && context->GetDocumentFrame() != context->GetLastExportedFrame()) {
    // Either timing or a frame pattern in the name is enough to tie the file to the frame.
    // Negative flags are replaced by 0 before the data bit is added, as OR-ing into -1 would
    // change nothing.
    const std::string path = FilenameToStdString(_shaderNode->GetFilename(Key(EntryNames::kImage, "filename")));
    // Another frame of a sequence is another file: the node's data changes, not its place.
    if (_shaderNode->GetBool(Key(EntryNames::kImage, "timing_enable")) || HasFramePattern(path))
      SetDirtyFlags((GetDirtyFlags() < 0 ? 0 : GetDirtyFlags()) | kDirtyData);
  }
  // A changed colour space makes the texture's .tx file stale: outside the automatic .tx
  // mode the scene hook refreshes the interactive render for it. A graph-view node's edit
  // sets the data bit, a node-material node's edit the bit its exporter reports (matrix).
  if (context && GetDirtyFlags() > 0 && (GetDirtyFlags() & (kDirtyData | kDirtyMatrix)) &&
      _shaderNode->GetString(Key(EntryNames::kImage, "color_space")) != _lastColorSpace && !context->IsAutoTxMode())
    context->SetTimeDependentShaders(true);
}

void OstrelShaderTranslator::ExportHostUserConstants() {
  if (!_shaderNode || !GetNode()) return;
  const Int32 typeId = EntryTypeId();
  // This does not exclude the blocks below: an image node gets its uniform-scale constant here and
  // its timing constants at the end.
  if (const char* entry = UniformScaleEntry(typeId))
    DeclareUserConstant(DTYPE_BOOL, Key(entry, "uniform_scale"), "c4d_uniform_scale");
  if (typeId == EntryIds::kStandardSurface)
    DeclareUserConstant(DTYPE_BOOL, Key(EntryNames::kStandardSurface, "uniform_sss_radius"), "c4d_uniform_sss_radius");
  if (typeId != EntryIds::kImage) return;
  for (const TimingConstant& item : kTimingConstants)
    DeclareUserConstant(item.hostType, Key(EntryNames::kImage, item.param), item.name);
}

// The host type decides the getter and the declared renderer type together. Each branch declares
// the constant before writing it, and a type without a branch declares nothing.
void OstrelShaderTranslator::DeclareUserConstant(Int32 hostType, const OstrelShaderParam& param, const char* name) {
  OtNode* node = GetNode();
  if (!_shaderNode || !node) return;
  const OtString key(name);
  switch (hostType) {
    case DTYPE_COLOR: {
      const Vector c = _shaderNode->GetColor(param);
      OxNodeDeclare(node, key, "constant RGB");
      OxNodeSetRGB(node, key, static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z));
      break;
    }
    case DTYPE_LONG:
      OxNodeDeclare(node, key, "constant INT");
      OxNodeSetInt(node, key, _shaderNode->GetInt32(param));
      break;
    case DTYPE_REAL:
      OxNodeDeclare(node, key, "constant FLOAT");
      OxNodeSetFlt(node, key, static_cast<float>(_shaderNode->GetFloat(param)));
      break;
    case DTYPE_TIME: {
      const BaseTime time = _shaderNode->GetTime(param);
      // A host time is a fraction in seconds: 50 over 25 is written as 2.0. A zero denominator
      // gives 0 instead of a division by zero.
      const Float64 den = time.GetDenominator();
      OxNodeDeclare(node, key, "constant FLOAT");
      OxNodeSetFlt(node, key, den == 0.0 ? 0.0f : static_cast<float>(time.GetNumerator() / den));
      break;
    }
    case DTYPE_VECTOR: {
      const Vector v = _shaderNode->GetVector(param);
      OxNodeDeclare(node, key, "constant VECTOR");
      OxNodeSetVec(node, key, static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
      break;
    }
    case DTYPE_STRING: {
      OxNodeDeclare(node, key, "constant STRING");
      const String text = _shaderNode->GetString(param);
      // An empty text is not written, so the constant is then declared but not set here.
      if (!text.IsEmpty()) OxNodeSetStr(node, key, C4DStringToOtString(text));
      break;
    }
    case DTYPE_FILENAME: {
      OxNodeDeclare(node, key, "constant STRING");
      const Filename file = _shaderNode->GetFilename(param);
      // As with strings, an empty filename leaves the constant declared without a value being
      // written.
      if (!FilenameToStdString(file).empty()) OxNodeSetStr(node, key, FilenameToOtString(file));
      break;
    }
    case DTYPE_BOOL:
      OxNodeDeclare(node, key, "constant BOOL");
      OxNodeSetBool(node, key, _shaderNode->GetBool(param));
      break;
    case kTypeColorA: {
      // The colour is read with three components only, so alpha is written as 1.
      const Vector c = _shaderNode->GetColor(param);
      OxNodeDeclare(node, key, "constant RGBA");
      OxNodeSetRGBA(node, key, static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z), 1.0f);
      break;
    }
    default:
      break;
  }
}
