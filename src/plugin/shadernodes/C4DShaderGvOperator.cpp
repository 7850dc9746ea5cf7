#include "plugin/shadernodes/C4DShaderGvOperator.h"

#include "c4d_baseshader.h"
#include "c4d_description.h"
#include "c4d_memory.h"
#include "c4d_substance.h"
#include "plugin/colour/ColorSpaceKeywords.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/documents/NodeChangedRequest.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/documents/MaterialQueries.h"

namespace {

// Host messages the node follows.
constexpr Int32 kNodeEditedMessage = 7;          // the node was edited: its material is told
constexpr Int32 kShadersChangedMessage = 11;     // its child shaders changed
// The type id of the empty entry: the hash of no name, which no renderer entry has.
constexpr Int32 kNamelessTypeId = NameId(std::string_view());
// Stored colour-space names are upgraded only in nodes written up to this level: "linear" is
// a legacy name and today's keyword, and upgrading newer nodes would turn the keyword into
// "linear sRGB" at every load.
constexpr Int32 kLegacyColorSpaceLevel = 1000150;

BaseContainer& Data(GvNode* node) { return *node->GetOpContainerInstance(); }

BaseShader* SubstanceShaderOf(GvNode* node) {
  BaseShader* shader = node->GetFirstShader();
  return shader && shader->GetType() == Xsubstance ? shader : nullptr;
}

void LinkFirstShader(GvNode* node) { Data(node).SetLink(C4D_SHADER_NODE_SHADER, node->GetFirstShader()); }

// A pasted node takes a copy of its source node's shader.
void AdoptCopiedShader(GvNode* node, const BaseContainer& request) {
  auto* source = static_cast<GvNode*>(request.GetVoid(OSTREL_REQUEST_ARG1));
  BaseShader* original = source ? source->GetFirstShader() : nullptr;
  auto* copy = original ? static_cast<BaseShader*>(original->GetClone()) : nullptr;
  if (!copy) return;
  node->InsertShader(copy);
  Data(node).SetLink(C4D_SHADER_NODE_SHADER, copy);
  if (copy->GetType() == Xsubstance) RelinkSubstanceAsset(copy, false);
}

// The asset a copy carried goes into its Substance shader, which then uses an asset of its
// own document.
void RestoreCarriedAsset(GvNode* node) {
  BaseShader* shader = SubstanceShaderOf(node);
  if (!shader) return;
  if (BaseList2D* carried = Data(node).GetLink(C4D_SHADER_NODE_CARRIED_ASSET, nullptr)) {
    Data(node).SetLink(C4D_SHADER_NODE_CARRIED_ASSET, nullptr);
    shader->GetDataInstance()->SetLink(SUBSTANCESHADER_ASSET, carried);
  }
  RelinkSubstanceAsset(shader, false);
}

// Before a render: a Substance shader whose asset link no longer resolves finds the
// document's asset of the name it recorded.
void FindSubstanceAssetByName(GvNode* node, const RenderNotificationData* notification) {
  if (!notification || !notification->start) return;
  BaseShader* shader = SubstanceShaderOf(node);
  if (!shader) return;
  BaseDocument* doc = notification->doc ? notification->doc : node->GetDocument();
  if (!doc) return;
  BaseContainer* settings = shader->GetDataInstance();
  if (settings->GetLink(SUBSTANCESHADER_ASSET, doc)) return;
  const String name = settings->GetString(kSubstanceAssetNameEntry);
  if (name.IsEmpty()) return;
  for (BaseList2D* asset = GetFirstSubstance(doc); asset; asset = asset->GetNext()) {
    if (asset->GetName() == name) {
      settings->SetLink(SUBSTANCESHADER_ASSET, asset);
      return;
    }
  }
}

}  // namespace

C4DShaderEntry EmptyC4DShaderEntry() {
  return C4DShaderEntry{0, kNamelessTypeId, String(), String(), 256, 2, 0, {}};
}

NodeData* C4DShaderGvOperator::Alloc() { return NewObjClear<C4DShaderGvOperator>(); }

Bool C4DShaderGvOperator::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  if (level <= kLegacyColorSpaceLevel) {
    UpgradeLegacyColorSpace(static_cast<BaseList2D*>(node), C4D_SHADER_NODE_SUBSTANCE_COLOR_SPACE);
    UpgradeLegacyColorSpace(static_cast<BaseList2D*>(node), C4D_SHADER_NODE_COLOR_SPACE);
  }
  return OstrelShaderGvOperatorData::Read(node, hf, level);
}

// A copy of a node that wraps a Substance shader carries the shader's asset to the
// document it is copied into.
Bool C4DShaderGvOperator::CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags,
                                 AliasTrans* trans) const {
  const Bool copied = GvOperatorData::CopyTo(dest, snode, dnode, flags, trans);
  if (!copied) return copied;
  auto* source = static_cast<GvNode*>(const_cast<GeListNode*>(snode));
  BaseShader* shader = source ? SubstanceShaderOf(source) : nullptr;
  if (!shader) return copied;
  BaseList2D* asset = Data(source).GetLink(C4D_SHADER_NODE_CARRIED_ASSET, nullptr);
  if (!asset) asset = shader->GetDataInstance()->GetLink(SUBSTANCESHADER_ASSET, nullptr);
  Data(static_cast<GvNode*>(dnode)).SetLink(C4D_SHADER_NODE_CARRIED_ASSET, asset);
  return copied;
}

Bool C4DShaderGvOperator::Message(GeListNode* element, Int32 type, void* data) {
  auto* node = static_cast<GvNode*>(element);
  if (type == MSG_DESCRIPTION_POSTSETPARAMETER && !data) return true;
  if (node) {
    switch (type) {
      case kNodeEditedMessage: SendNodeChanged(node); break;
      case MSG_OSTREL_REQUEST: {
        const auto* request = static_cast<const BaseContainer*>(data);
        if (!request) break;
        const Int32 code = request->GetInt32(OSTREL_REQUEST_CODE);
        if (code == OSTREL_REQUEST_COPY_NODE) AdoptCopiedShader(node, *request);
        else if (code == OSTREL_REQUEST_MATERIAL_INSERTED) RestoreCarriedAsset(node);  // a carried Substance asset
        break;
      }
      case kShadersChangedMessage:
        LinkFirstShader(node);
        if (BaseShader* substance = SubstanceShaderOf(node)) RelinkSubstanceAsset(substance, true);
        break;
      case MSG_DESCRIPTION_POSTSETPARAMETER: {
        const auto* post = static_cast<const DescriptionPostSetValue*>(data);
        // The type chosen in the attribute manager: a new shader of it, the selector stays.
        if (post->descid && post->descid->GetDepth() > 0 && (*post->descid)[0].id == OSTREL_SHADER_NODE_TYPE) {
          OstrelShaderNetwork::SetGvC4DShader(node, Data(node).GetInt32(OSTREL_SHADER_NODE_TYPE), false);
          // Port lists built from the former shader: kept, the node would offer its inputs.
          InvalidatePorts();
        }
        break;
      }
      case MSG_REFRESH_DERIVED: LinkFirstShader(node); break;  // its child shader links
      case MSG_MULTI_RENDERNOTIFICATION: FindSubstanceAssetByName(node, static_cast<RenderNotificationData*>(data)); break;
      default: break;
    }
  }
  return OstrelShaderGvOperatorData::Message(element, type, data);
}

// The node's own resource: the type choice from the table, and the group of each type
// shown only while the node wraps that type.
Bool C4DShaderGvOperator::GetDDescription(const GeListNode* element, Description* description,
                                          DESCFLAGS_DESC& flags) const {
  auto* node = static_cast<GvNode*>(const_cast<GeListNode*>(element));
  if (!node || !description || !description->LoadDescription(node->GetOperatorID())) return false;
  const BaseContainer& data = Data(node);
  if (BaseContainer* type = description->GetParameterI(DescID(OSTREL_SHADER_NODE_TYPE))) {
    BaseContainer cycle;
    for (const C4DShaderEntry& entry : OstrelShaderNetwork::GetC4DShaderTable())
      cycle.SetString(entry.hostShaderId, entry.label);
    type->SetContainer(DESC_CYCLE, cycle);
    type->SetBool(DESC_HIDE, !data.GetBool(C4D_SHADER_NODE_FLAG));
  }
  const Int32 wrapped = data.GetInt32(OSTREL_SHADER_NODE_TYPE);
  for (const C4DShaderEntry& entry : OstrelShaderNetwork::GetC4DShaderTable()) {
    if (entry.descriptionGroup == 0) continue;
    if (BaseContainer* group = description->GetParameterI(DescID(entry.descriptionGroup)))
      group->SetBool(DESC_HIDE, entry.hostShaderId != wrapped);
  }
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return GvOperatorData::GetDDescription(element, description, flags);
}

Bool C4DShaderGvOperator::GetDEnabling(const GeListNode* element, const DescID& id, const GeData& value,
                                       DESCFLAGS_ENABLE flags, const BaseContainer* itemdesc) const {
  if (element && id.GetDepth() > 0 && id[0].id == C4D_SHADER_NODE_COLOR_SPACE)
    return Data(static_cast<GvNode*>(const_cast<GeListNode*>(element))).GetBool(C4D_SHADER_NODE_COLOR_SPACE_ON);
  return OstrelShaderGvOperatorData::GetDEnabling(element, id, value, flags, itemdesc);
}

String C4DShaderGvOperator::GetTitle(GvNode* node) {
  const String title = OstrelShaderGvOperatorData::GetTitle(node);
  const String name = GetShaderName(node);
  return name.IsEmpty() ? title : title + String(" (") + name + String(")");
}

void C4DShaderGvOperator::InitDefaults(GvNode* node) {
  BaseContainer& data = Data(node);
  data.SetInt32(OSTREL_SHADER_NODE_TYPE, 0);
  data.SetLink(C4D_SHADER_NODE_SHADER, nullptr);
  data.SetBool(C4D_SHADER_NODE_FLAG, true);
  data.SetString(C4D_SHADER_NODE_SUBSTANCE_COLOR_SPACE, String(kColorSpaceAuto));
  data.SetBool(C4D_SHADER_NODE_COLOR_SPACE_ON, false);
  data.SetString(C4D_SHADER_NODE_COLOR_SPACE, String(kColorSpaceAuto));
  OstrelShaderGvOperatorData::InitDefaults(node);
}

BaseList2D* C4DShaderGvOperator::GetPortSource(GvNode* node) {
  return Data(node).GetLink(C4D_SHADER_NODE_SHADER, node->GetDocument());
}

Int32 C4DShaderGvOperator::GetShaderTypeId(GvNode* node) { return Data(node).GetInt32(OSTREL_SHADER_NODE_TYPE); }

String C4DShaderGvOperator::GetShaderName(GvNode* node) { return GetC4DShaderEntry(node).label; }

String C4DShaderGvOperator::GetNodeEntryName(GvNode*) { return String(); }

// The caller's flag is not used: a node made for a type always hides its type choice.
void C4DShaderGvOperator::SetShaderType(GvNode* node, Int32 typeId, bool) {
  OstrelShaderNetwork::SetGvC4DShader(node, typeId, true);
  // Port lists built from the former shader: kept, the node would offer its inputs.
  InvalidatePorts();
}

Vector C4DShaderGvOperator::GetNodeColor(GvNode*) { return GetC4DShaderNodeColor(); }

void C4DShaderGvOperator::IsPortParameter(GvNode* node, const DescID& id, const BaseContainer&, bool& isPort,
                                          Int32& portId) {
  isPort = false;
  portId = 0;
  if (id.GetDepth() == 0) return;
  const C4DShaderEntry entry = GetC4DShaderEntry(node);
  const auto it = entry.params.find(id[0].id);
  if (it == entry.params.end()) return;
  isPort = true;
  portId = it->second.id;
}

C4DShaderEntry C4DShaderGvOperator::GetC4DShaderEntry(GvNode* node) {
  const C4DShaderEntry* entry = OstrelShaderNetwork::FindC4DShaderEntry(GetShaderTypeId(node));
  return entry ? *entry : EmptyC4DShaderEntry();
}
