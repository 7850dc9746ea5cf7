/*
 * Builds a private graph-view network for a material's displacement and keeps it in step with the
 * copied settings. Init runs the chain: BuildNetwork makes the holder, master and displacement
 * node, WriteNodeSettings fills that node, and UpdateMapNode clones or refreshes the texture and
 * wires it in. The translators acquired for the displacement node and the texture copy do the
 * actual rendering work, so GetNode hands out the displacement node's result. The settings must be
 * assigned before Init, because every step after BuildNetwork reads them.
 */
#include "plugin/translators/materials/C4DMaterialDisplacementTranslator.h"

#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_graphview.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/translators/materials/C4DMaterialBumpTranslator.h"
#include "plugin/translators/materials/C4DMaterialTranslator.h"
#include "plugin/translators/framework/TranslatorHostIds.h"

namespace sp = ShaderParamTable::displacement;

C4DMaterialDisplacementTranslator::C4DMaterialDisplacementTranslator(BaseList2D* material, RenderContext* context)
    : AbstractTranslator("C4DMaterialDisplacementTranslator", material, context) {}

C4DMaterialDisplacementTranslator::~C4DMaterialDisplacementTranslator() {
  // Freeing the master frees every node in it, the texture copies included.
  _mapNode = nullptr;
  _displacementNode = nullptr;
  _textureCopy = nullptr;
  // The master was allocated on the holder, so it is freed before the holder.
  GvNodeMaster::Free(_nodeMaster);
  BaseObject::Free(_holder);
}

// Can be called on every Init: a finished network returns at once. After a partial failure the
// holder and master already made are kept, and the next call resumes at the missing piece.
bool C4DMaterialDisplacementTranslator::BuildNetwork() {
  if (_displacementNode) return true;
  if (!_holder) {
    _holder = BaseObject::Alloc(Onull);
    if (!_holder) return false;
    if (BaseList2D* material = GetElement()) _holder->SetName(material->GetName());
  }
  if (!_nodeMaster) _nodeMaster = GvNodeMaster::Alloc(_holder);
  if (!_nodeMaster) return false;
  _displacementNode = _nodeMaster->CreateNode(_nodeMaster->GetRoot(), kOstrelDisplacementNodeId);
  if (!_displacementNode) return false;
  _displacementNode->SetName(String("displacement"));
  return true;
}

// Needs a displacement node, so Init calls it only after BuildNetwork succeeded. Only the active
// mode's parameters are written; those of the other mode keep whatever an earlier update left in
// them.
void C4DMaterialDisplacementTranslator::WriteNodeSettings() {
  BaseContainer* op = _displacementNode->GetOpContainerInstance();
  op->SetInt32(sp::MODE.id, settings.vector ? 1 : 0);
  if (settings.vector) {
    op->SetFloat(sp::VECTOR_SCALE.id, settings.scale);
    op->SetBool(sp::VECTOR_COLOR_TO_SIGNED.id, settings.vectorColorToSigned);
    op->SetInt32(sp::VECTOR_SPACE.id, settings.vectorSpace);
    op->SetInt32(sp::VECTOR_ORDER.id, settings.vectorOrder);
    op->SetBool(sp::VECTOR_INVERT_X.id, settings.vectorInvertX);
    op->SetBool(sp::VECTOR_INVERT_Y.id, settings.vectorInvertY);
    op->SetBool(sp::VECTOR_INVERT_Z.id, settings.vectorInvertZ);
  } else {
    op->SetFloat(sp::NORMAL_SCALE.id, settings.scale);
    op->SetFloat(sp::NORMAL_ZERO_VALUE.id, settings.zeroValue);
  }
}

// Brings the map node in line with settings.texture: an unchanged texture is copied into the
// existing clone, anything else drops the old map and builds a new one. With no texture the
// displacement node ends up without a map input.
void C4DMaterialDisplacementTranslator::UpdateMapNode(const std::string& source) {
  BaseList2D* texture = settings.texture;
  // The same pointer is not enough: if its type differs from the copy's, the texture counts as
  // replaced, since settings are copied only between shaders of one type.
  const bool sameTexture = _mapNode && _textureCopy && texture == _mapTexture && texture &&
                           texture->GetType() == _textureCopy->GetType();
  if (sameTexture) {
    // The copy follows the texture's settings; its translator sees the change.
    texture->CopyTo(_textureCopy);
  } else {
    // A replaced map node stays in the master, disconnected, until the translator goes:
    // the translator of its copy may still be registered.
    OstrelShaderNetwork::RemoveGvInputPortById(_displacementNode, sp::NORMAL_INPUT.id);
    // Both inputs are cleared because the old map may have been connected in either mode.
    OstrelShaderNetwork::RemoveGvInputPortById(_displacementNode, sp::VECTOR_INPUT.id);
    // Cleared before cloning, so a failed clone or node leaves no half-made map and the next call
    // tries again.
    _mapNode = nullptr;
    _textureCopy = nullptr;
    _mapTexture = nullptr;
    BaseShader* copy = texture ? static_cast<BaseShader*>(texture->GetClone()) : nullptr;
    if (copy) {
      _mapNode = _nodeMaster->CreateNode(_nodeMaster->GetRoot(), ID_C4D_SHADER_GV_OPERATOR);
      if (!_mapNode) {
        // No node has taken the clone yet, so it must be freed here or it would leak.
        BaseShader::Free(copy);
      } else {
        _mapNode->SetName(String(source + "_map"));
        BaseContainer* op = _mapNode->GetOpContainerInstance();
        op->SetInt32(OSTREL_SHADER_NODE_TYPE, texture->GetType());
        op->SetLink(C4D_SHADER_NODE_SHADER, copy);
        // The link above only refers to the copy; inserting it places it under the node, which
        // then carries it.
        _mapNode->InsertShader(copy);
        _textureCopy = copy;
        _mapTexture = texture;
        _mapVector = !settings.vector;  // forces the connection below
      }
    }
  }
  // Also handles a mode switch with an unchanged texture. With _mapVector false and
  // settings.vector true, the normal input is removed, the map goes to the vector input and
  // _mapVector becomes true, so the next call leaves the connection alone.
  if (_mapNode && _mapVector != settings.vector) {
    OstrelShaderNetwork::RemoveGvInputPortById(_displacementNode, settings.vector ? sp::NORMAL_INPUT.id : sp::VECTOR_INPUT.id);
    OstrelShaderNetwork::ConnectGvNodes(_mapNode, 0, _displacementNode,
                                        settings.vector ? sp::VECTOR_INPUT.id : sp::NORMAL_INPUT.id);
    _mapVector = settings.vector;
  }
}

// If the network cannot be built, nothing is acquired here and GetNode falls back to the base
// class until a later Init succeeds.
void C4DMaterialDisplacementTranslator::Init() {
  const std::string source = GetSourceName().GetUtf8();
  if (!BuildNetwork()) return;
  _displacementNodeTranslator = AcquireLinkedTranslator(_displacementNode, true);
  NameChannelTranslator(_displacementNodeTranslator, source, "displacement", false);
  WriteNodeSettings();
  UpdateMapNode(source);
  // Must follow UpdateMapNode, which may have replaced _textureCopy or set it to null.
  AbstractTranslator* map = AcquireLinkedTranslator(_textureCopy, true);
  NameChannelTranslator(map, source, "map", false);
  // A bitmap is read at its finest mip level, as linear data.
  if (map && settings.texture && settings.texture->GetType() == Xbitmap)
    map->SetAttributeText(String(("mipmap_bias " + std::to_string(kFinestMipmapBias) + "\n").c_str()) +
                          LinearColorSpaceAttributes() + String("\n"));
}

OtNode* C4DMaterialDisplacementTranslator::GetNode() const {
  return _displacementNodeTranslator ? _displacementNodeTranslator->GetNode() : AbstractTranslator::GetNode();
}

void C4DMaterialDisplacementTranslator::ComputeDirtyFlags() {
  // The base call comes first because the test below reads the flags it computes.
  AbstractTranslator::ComputeDirtyFlags();
  // The displacement node carries the material's settings: tell the host it changed.
  if (_displacementNode && GetDirtyFlags() != 0) _displacementNode->SetDirty(DIRTYFLAGS_DESCRIPTION);
}

void C4DMaterialDisplacementTranslator::FillMaterialInfo(void* info) {
  RenderContext* context = GetRenderContext();
  AbstractTranslator* material = context ? context->FindTranslator(GetElement()) : nullptr;
  // This translator shares its element with the material's translator, so the lookup could return
  // this object; the comparison keeps the call from recursing without end.
  if (material && material != this) material->FillMaterialInfo(info);
}
