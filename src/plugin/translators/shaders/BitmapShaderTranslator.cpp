/*
 * Exports the host's bitmap shader as a file name, a channel choice and a colour space on the
 * renderer node. Export resolves the file for the current frame, writes the parameters and
 * remembers the file name and colour space. ComputeDirtyFlags later derives both again and
 * compares them with the remembered values to decide on a new export or a restart. Both methods
 * must therefore go through the same two getters, or the comparison would report changes that did
 * not happen.
 */
#include "plugin/translators/shaders/BitmapShaderTranslator.h"

#include "c4d_customdata.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/display/ProfileScope.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/C4DShaderColorSpace.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

// The bitmap shader's settings.
const OstrelShaderParam kFile(BITMAPSHADER_FILENAME);
const OstrelShaderParam kLayerSet(BITMAPSHADER_ALPHA);
const OstrelShaderParam kFromFrame(BITMAPSHADER_TIMING_FROM);
const OstrelShaderParam kToFrame(BITMAPSHADER_TIMING_TO);
const OstrelShaderParam kMovieFps(BITMAPSHADER_TIMING_FPS);
const OstrelShaderParam kLoops(BITMAPSHADER_TIMING_LOOPS);
const OstrelShaderParam kTimingKind(BITMAPSHADER_TIMING_TIMING);
const OstrelShaderParam kLoopMode(BITMAPSHADER_TIMING_MODE);
const OstrelShaderParam kRangeStart(BITMAPSHADER_TIMING_RANGEFROM);
const OstrelShaderParam kRangeEnd(BITMAPSHADER_TIMING_RANGETO);

struct ImageParams {
  OtString filename{ParamNames::kFilename};
  OtString singleChannel{"single_channel"};
  OtString startChannel{"start_channel"};
  OtString colorSpace{ParamNames::kColorSpace};
};

// Builds the names on the first call instead of during static initialisation, then reuses them for
// each export.
const ImageParams& Params() {
  static const ImageParams params;
  return params;
}

}  // namespace

BitmapShaderTranslator::BitmapShaderTranslator(BaseList2D* element, RenderContext* context)
    : AbstractC4DShaderTranslator("BitmapShaderTranslator", element, context) {}

Filename BitmapShaderTranslator::GetResolvedFilename() {
  OstrelShaderNode* shader = GetShaderNode();
  if (!shader) return Filename();
  const Filename file = shader->GetFilename(kFile);
  const std::string path = file.GetString().GetUtf8();
  if (path.empty()) return file;
  const Int32 first = shader->GetInt32(kFromFrame);
  const Int32 last = shader->GetInt32(kToFrame);
  // A range of 0 to 0 or a reversed one such as 10 to 5 means a still image; 0 to 5 goes on as a
  // sequence.
  if ((first == 0 && last == 0) || last < first) return ResolveFilename(file);
  std::int64_t start = 0, end = 0;
  // With neither a hash nor a frame number in the path there is nowhere to put a frame, so the
  // file is taken as a still.
  if (path.find('#') == std::string::npos && FindFrameNumber(path, start, end).empty()) return ResolveFilename(file);
  // Turning the number into hashes lets a path that names one particular frame serve as the
  // pattern for the whole sequence.
  const std::string pattern = ReplaceFrameNumberWithHashes(path);
  RenderContext* context = GetRenderContext();
  const Int32 frame = ComputeTextureSequenceFrame(
      context ? context->GetDocument() : nullptr, shader->GetInt32(kLoopMode), shader->GetInt32(kTimingKind), first,
      last, shader->GetTime(kRangeStart), shader->GetFloat(kMovieFps), shader->GetTime(kRangeEnd),
      shader->GetInt32(kLoops));
  return ResolveFilename(Filename(String(ReplaceHashesWithFrame(pattern, frame).c_str())));
}

// The result is empty when the shader or context is missing or when the keyword resolves to no
// name.
OtString BitmapShaderTranslator::GetColorSpaceName() {
  BaseList2D* shader = GetHostShader();
  RenderContext* context = GetRenderContext();
  if (!shader || !context) return OtString();
  const std::string keyword = GetC4DShaderColorSpace(shader).GetUtf8();
  const std::string name = context->GetColorManager().ResolveColorSpaceKeyword(keyword);
  return name.empty() ? OtString() : OtString(name);
}

void BitmapShaderTranslator::PrepareMotionKeys(Int32 keyCount) {
  AbstractC4DShaderTranslator::PrepareMotionKeys(keyCount);
  if (OtNode* node = GetNode())
    SharedTranslatorUtil()->ExportHostParameters(node, GetHostShader(), static_cast<uint8_t>(keyCount));
}

void BitmapShaderTranslator::Export(Int32 step) {
  ProfileScope scope("virtual void BitmapShaderTranslator::Export(int)", GetNode());
  OtNode* node = GetNode();
  OstrelShaderNode* shader = GetShaderNode();
  if (!node || !GetHostShader() || !shader) return;
  AbstractC4DShaderTranslator::Export(step);
  const ImageParams& params = Params();
  const Filename file = GetResolvedFilename();
  OxNodeSetStr(node, params.filename, PathToOtString(file.GetString().GetUtf8().c_str()));

  const GeData layers = shader->GetParameter(kLayerSet);
  // The cast is valid only for layer-set data; other types give null, which selects all channels
  // below.
  const auto* layerSet = layers.GetType() == CUSTOMDATATYPE_LAYERSET
                             ? static_cast<const LayerSet*>(layers.GetCustomDataType(CUSTOMDATATYPE_LAYERSET))
                             : nullptr;
  const bool alphaOnly = layerSet && layerSet->GetMode() == LAYERSETMODE_ALPHAS;
  OxNodeSetBool(node, params.singleChannel, alphaOnly);
  // Channels count from zero, so 3 is the alpha of an RGBA image.
  OxNodeSetByte(node, params.startChannel, alphaOnly ? 3 : 0);

  const OtString colorSpace = GetColorSpaceName();
  OxNodeSetStr(node, params.colorSpace, colorSpace);
  if (RenderContext* context = GetRenderContext())
    context->RecordTexturePath(shader, node, params.filename, params.colorSpace);
  _lastFilename = file;
  _lastColorSpace = colorSpace.empty() ? String() : String(colorSpace.c_str());
}

// "Its values changed" is the framework's data bit: the element's own data changes set it
// too, and either way the node is exported again.
void BitmapShaderTranslator::ComputeDirtyFlags() {
  // The framework is called directly: this class has just the host-element constructor, so the
  // graph branch of the shader base does not apply.
  AbstractTranslator::ComputeDirtyFlags();
  RenderContext* context = GetRenderContext();
  if (!context) return;
  // Negative flags count as none here, since adding a bit to -1 would leave every bit set.
  const Int32 flags = GetDirtyFlags() < 0 ? 0 : GetDirtyFlags();
  // The frame comparison comes first, so the file name is resolved only when the frame differs
  // from the last exported one.
  if (context->GetDocumentFrame() != context->GetLastExportedFrame() && GetResolvedFilename() != _lastFilename)
    SetDirtyFlags(flags | kDirtyData);
  // The colour space is compared only for a shader already marked as changed.
  if (GetDirtyFlags() < 0 || !(GetDirtyFlags() & kDirtyData)) return;
  const OtString colorSpace = GetColorSpaceName();
  const String name = colorSpace.empty() ? String() : String(colorSpace.c_str());
  // A new colour space name requests a restart unless the context is in auto-tx mode.
  if (name != _lastColorSpace && !context->IsAutoTxMode()) context->RequestRestart();
}
