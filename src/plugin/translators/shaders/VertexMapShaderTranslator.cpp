/*
 * Builds a small node chain behind a user-data lookup. EnsureNode makes or removes the helper
 * nodes, Export names the map and links the chain, and DisconnectNode destroys the helpers.
 * ComputeDirtyFlags compares the current tag name and invert switch with what the last export and
 * node update left in _lastMapName and _complement.
 */
#include "plugin/translators/shaders/VertexMapShaderTranslator.h"

#include <string>

#include "c4d_hosttypes.h"
#include "plugin/display/ProfileScope.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

const OstrelShaderParam kObject(1001, "object");
const OstrelShaderParam kInvert(1002, "invert");


OtString Str(const char* text) { return OtString(text); }

}  // namespace

VertexMapShaderTranslator::VertexMapShaderTranslator(BaseList2D* element, RenderContext* context)
    : AbstractC4DShaderTranslator("VertexMapShaderTranslator", element, context) {}

VertexMapShaderTranslator::VertexMapShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                                     RenderContext* context)
    : AbstractC4DShaderTranslator("VertexMapShaderTranslator", node, material, context) {}

VertexMapShaderTranslator::~VertexMapShaderTranslator() = default;

BaseList2D* VertexMapShaderTranslator::GetVertexMapTag() {
  OstrelShaderNode* shader = GetShaderNode();
  return shader ? shader->GetLink(kObject) : nullptr;
}

bool VertexMapShaderTranslator::IsVertexColorTag() {
  BaseList2D* tag = GetVertexMapTag();
  if (!tag) return false;
  if (tag->GetType() == Tvertexcolor) return true;
  // A wrapped tag reports Xwrapper as its type, so the real type is read from its container.
  return tag->GetType() == Xwrapper && tag->GetDataInstance()->GetInt32(WRAPPER_WRAPPEDTYPE) == Tvertexcolor;
}

const char* VertexMapShaderTranslator::GetNodeEntryName() {
  if (!GetVertexMapTag()) return "";
  return IsVertexColorTag() ? EntryNames::kUserDataRgba : EntryNames::kUserDataFloat;
}

// Answers the end of the chain, so code in this class that needs the user-data node must call the
// base class's GetNode explicitly. Using this one in Export would link _toRgba to itself.
OtNode* VertexMapShaderTranslator::GetNode() const {
  return _toRgba ? _toRgba : AbstractC4DShaderTranslator::GetNode();
}

// Clearing both pointers makes a repeated call harmless and lets UpdateAuxiliaryNodes create the
// nodes again.
void VertexMapShaderTranslator::DestroyAuxiliaryNodes() {
  if (_complement) OxNodeDestroy(_complement);
  if (_toRgba) OxNodeDestroy(_toRgba);
  _complement = _toRgba = nullptr;
}

void VertexMapShaderTranslator::DisconnectNode() {
  AbstractC4DShaderTranslator::DisconnectNode();
  DestroyAuxiliaryNodes();
}

void VertexMapShaderTranslator::EnsureNode() {
  AbstractC4DShaderTranslator::EnsureNode();
  // Helpers are named after the main node and fed by it, so they go when it does not exist.
  if (AbstractC4DShaderTranslator::GetNode()) UpdateAuxiliaryNodes();
  else DestroyAuxiliaryNodes();
}

// Brings the helpers in line with the shader. A plain weight map needs only _toRgba, a plain
// vertex-colour map neither node, and an inverted map of either type both. Existing nodes are
// kept.
void VertexMapShaderTranslator::UpdateAuxiliaryNodes() {
  OstrelShaderNode* shader = GetShaderNode();
  OtNode* main = AbstractC4DShaderTranslator::GetNode();
  RenderContext* context = GetRenderContext();
  if (!shader || !main || !context) return;
  const bool invert = shader->GetBool(kInvert);
  const bool vertexColor = IsVertexColorTag();
  const std::string mainName = OxNodeGetName(main).str();
  if (!invert) {
    if (_complement) OxNodeDestroy(_complement);
    _complement = nullptr;
    if (vertexColor) {
      if (_toRgba) OxNodeDestroy(_toRgba);
      _toRgba = nullptr;
      return;
    }
  } else if (!_complement) {
    _complement = OxNode(context->GetUniverse(), Str(EntryNames::kComplement), OtString(mainName + "_invert"));
  }
  if (!_toRgba) _toRgba = OxNode(context->GetUniverse(), Str(EntryNames::kFloatToRgba), OtString(mainName + "_convert"));
}

void VertexMapShaderTranslator::PrepareMotionKeys(Int32 keyCount) {
  AbstractC4DShaderTranslator::PrepareMotionKeys(keyCount);
  OtNode* main = AbstractC4DShaderTranslator::GetNode();
  if (!IsGraphNode() && main)
    SharedTranslatorUtil()->ExportHostParameters(main, GetHostShader(), static_cast<uint8_t>(keyCount));
}

void VertexMapShaderTranslator::Export(Int32 step) {
  OtNode* main = AbstractC4DShaderTranslator::GetNode();
  ProfileScope scope("virtual void VertexMapShaderTranslator::Export(int)", main);
  // Reset before the early returns, so that after an export without a tag the stored name is empty
  // and a named tag linked later shows up as a change.
  _lastMapName = String();
  if (!main) return;
  static const OtString kAttribute(ParamNames::kAttribute);
  BaseList2D* tag = GetVertexMapTag();
  if (!tag) {
    OxNodeSetStr(main, kAttribute, OtString());
    return;
  }
  (void)step;
  const String tagName = tag->GetName();
  OxNodeSetStr(main, kAttribute, OtString(VertexMapChannelName(StringToUtf8(tagName))));
  static const OtString kInput(ParamNames::kInput), kR("r"), kG("g"), kB("b"), kA("a");
  if (_complement) {
    OxNodeLink(main, kInput, _complement);
    // The inverted result is copied channel by channel: r, g and b come from _complement, while
    // alpha is set separately below.
    if (_toRgba)
      for (const OtString& channel : {kR, kG, kB}) OxNodeLinkOutput(_complement, channel, _toRgba, channel);
  } else if (_toRgba) {
    // The single weight feeds all three channels, so 0.25 becomes the grey (0.25, 0.25, 0.25).
    for (const OtString& channel : {kR, kG, kB}) OxNodeLink(main, channel, _toRgba);
  }
  if (_toRgba) {
    // Alpha is taken straight from the main node and is therefore not inverted. A float lookup has
    // no alpha output, so it gets the constant 1.
    if (OxNodeEntryGetOutputType(OxNodeGetNodeEntry(main)) == OX_TYPE_RGBA) OxNodeLinkOutput(main, kA, _toRgba, kA);
    else OxNodeSetFlt(_toRgba, kA, 1.0f);
  }
  _lastMapName = tagName;
}

void VertexMapShaderTranslator::ComputeDirtyFlags() {
  AbstractShaderTranslator::ComputeDirtyFlags();
  OstrelShaderNode* shader = GetShaderNode();
  BaseList2D* tag = GetVertexMapTag();
  const String name = tag ? tag->GetName() : String();
  Int32 flags = GetDirtyFlags() < 0 ? 0 : GetDirtyFlags();
  if (name != _lastMapName) flags |= kDirtyData;
  // The existence of _complement stands for the invert state last built. A shader with invert on
  // and no such node, or the reverse, therefore needs its nodes updated.
  if (shader && shader->GetBool(kInvert) != (_complement != nullptr)) flags |= kDirtySelection;
  if (flags != (GetDirtyFlags() < 0 ? 0 : GetDirtyFlags())) SetDirtyFlags(flags);
}
