/*
 * Exports a light-blocker node and, when the node asks for geometry, takes parameters, matrix and
 * material from a linked scene object. Export lets the base write the node first and then
 * overwrites parts of that result, so the order of the two matters. Change detection comes in two
 * halves that share four fields: ComputeDirtyFlags fills the current change count and matrix and
 * compares them with the stored pair, and StoreDirtySnapshot turns the current pair into the
 * stored one.
 */
#include "plugin/translators/shaders/OstrelLightBlockerTranslator.h"

#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_graphview.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/translators/shaders/OstrelGraphNodeExporter.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The comparison is exact, with no tolerance, so the smallest difference in offset or axes counts
// as a move.
bool SameMatrix(const Matrix& a, const Matrix& b) {
  return a.off == b.off && a.v1 == b.v1 && a.v2 == b.v2 && a.v3 == b.v3;
}

}  // namespace

OstrelLightBlockerTranslator::OstrelLightBlockerTranslator(BaseList2D* element, RenderContext* context)
    : AbstractOstrelShaderTranslator("LightBlockerTranslator", element, context) {}

OstrelLightBlockerTranslator::OstrelLightBlockerTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                                           RenderContext* context)
    : AbstractOstrelShaderTranslator("LightBlockerTranslator", node, material, context) {}

BaseMaterial* OstrelLightBlockerTranslator::FindFirstTextureTagMaterial(BaseObject* object) {
  // A null object gives an empty loop and so a null result, which lets callers pass
  // GeometryObject() on without a test.
  for (BaseTag* tag = object ? object->GetFirstTag() : nullptr; tag; tag = tag->GetNext()) {
    if (tag->GetType() != Ttexture) continue;
    if (BaseMaterial* material = static_cast<TextureTag*>(tag)->GetMaterial(true)) return material;
  }
  return nullptr;
}

BaseObject* OstrelLightBlockerTranslator::GeometryObject() const {
  if (!_shaderNode || !_shaderNode->GetBool(ShaderParamTable::host_shaders::USE_GEOMETRY)) return nullptr;
  BaseList2D* linked = _shaderNode->GetLink(ShaderParamTable::host_shaders::GEOMETRY);
  // A link to something that is not an object counts as no link, and the type test is what makes
  // the cast valid.
  return linked && linked->IsInstanceOf(Obase) ? static_cast<BaseObject*>(linked) : nullptr;
}

void OstrelLightBlockerTranslator::Init() {
  // Export only looks translators up with FindTranslator, so the material's translator is acquired
  // here beforehand.
  if (BaseMaterial* material = FindFirstTextureTagMaterial(GeometryObject())) AcquireLinkedTranslator(material, false);
}

void OstrelLightBlockerTranslator::Export(Int32 step) {
  const uint64_t started = OxProfileCounter();
  AbstractOstrelShaderTranslator::Export(step);
  OtNode* node = GetNode();
  RenderContext* context = GetRenderContext();
  // The matrix and the shader link are written once, at step 0; later motion steps get the base
  // export alone.
  if (step == 0 && node && _shaderNode && context) {
    BaseObject* geometry = GeometryObject();
    if (geometry) {
      ExportAllParameters(node, geometry, 0);
      OtMatrix matrix;
      ConvertMatrixToOx(geometry->GetMg(), matrix, true, context->GetUnitScale());
      OxNodeSetMatrix(node, OtString(ParamNames::kGeometryMatrix), matrix);
      // The node's own density wins over the object's.
      OxNodeSetFlt(node, OtString(ParamNames::kDensity),
                   static_cast<float>(_shaderNode->GetFloat(ShaderParamTable::host_shaders::DENSITY)));
    }
    AbstractTranslator* source = ConnectedShaderTranslator();
    if (!source && geometry) source = context->FindTranslator(FindFirstTextureTagMaterial(geometry));
    // The source may still be null here, when neither a connection nor a material gave a
    // translator.
    LinkTranslatorOutput(source, "", "shader");
  }
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void OstrelLightBlockerTranslator::Export(int)", node);
}

AbstractTranslator* OstrelLightBlockerTranslator::ConnectedShaderTranslator() {
  // A node-material input is found by its port name, a graph-view input by its numeric port id.
  if (IsGraphNode()) return GetGraphExporter()->GetInputSourceTranslator(maxon::Id("shader"));
  GvNode* sourceNode = nullptr;
  GvPort* sourcePort = nullptr;
  if (BaseList2D* element = GetGvNode(); element && element->IsInstanceOf(ID_GV_NODE))
    OstrelShaderNetwork::GetGvInputSource(static_cast<GvNode*>(element), ParamIds::kLightBlockerShader, sourceNode, sourcePort);
  RenderContext* context = GetRenderContext();
  return sourceNode && context ? context->FindTranslator(sourceNode) : nullptr;
}

void OstrelLightBlockerTranslator::ComputeDirtyFlags() {
  AbstractOstrelShaderTranslator::ComputeDirtyFlags();
  if (GetDirtyFlags() > 0 || !_shaderNode || !_shaderNode->GetBool(ShaderParamTable::host_shaders::USE_GEOMETRY))
    return;
  // Flags can be negative: OR-ing a bit into -1 would leave -1, so a negative value is replaced by
  // 0 before the matrix bit is added.
  const auto markChanged = [this] { SetDirtyFlags((GetDirtyFlags() < 0 ? 0 : GetDirtyFlags()) | kDirtyMatrix); };
  if (BaseObject* geometry = GeometryObject()) {
    _currentDirtyCount = static_cast<Int32>(geometry->GetDirty(DIRTYFLAGS_MATRIX));
    if (_currentDirtyCount != _storedDirtyCount) {
      markChanged();
      return;
    }
    _currentMatrix = geometry->GetMg();
  } else {
    // Minus one stands for a missing object. With a count of 7 stored, removing the link gives -1,
    // which differs and marks a change.
    _currentDirtyCount = -1;
    if (_storedDirtyCount != -1) {
      markChanged();
      return;
    }
    _currentMatrix = Matrix();
  }
  if (!SameMatrix(_currentMatrix, _storedMatrix)) markChanged();
}

void OstrelLightBlockerTranslator::StoreDirtySnapshot() {
  AbstractOstrelShaderTranslator::StoreDirtySnapshot();
  _storedDirtyCount = _currentDirtyCount;
  _storedMatrix = _currentMatrix;
}
