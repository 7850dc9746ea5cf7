// What the user attaches to an element beyond its entry's parameters: the renderer object
// tag's parameters and array sizes, its attribute text, user id and toon id, and single
// user parameters from host values.
#include "c4d_basecontainer.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/ObjectTagIds.h"
#include "plugin/util/logging/Logging.h"

void AbstractTranslator::ExportObjectTagParameters(uint8_t motionKeys) {
  BaseTag* tag = GetHostObject(false);
  if (!tag) return;
  SharedTagTranslatorUtil()->ExportHostParameters(_node, tag, motionKeys);
}

void AbstractTranslator::ExportUserIds(Int32 key) {
  BaseTag* tag = GetHostObject(false);
  if (!tag || !_node) return;
  const BaseContainer* settings = tag->GetDataInstance();
  if (!settings) return;
  ExportTagParameters(tag, settings, key);
  ApplyAttributeString(settings, OSTREL_TAG_ATTRIBUTES);
  static const OtString kUserId("user_id"), kToonId("toon_id");
  if (settings->GetBool(OSTREL_TAG_USE_USER_ID)) {
    if (!OxNodeLookUpUserParameter(_node, kUserId)) OxNodeDeclare(_node, kUserId, "constant INT");
    OxNodeSetInt(_node, kUserId, settings->GetInt32(OSTREL_TAG_USER_ID));
  }
  if (settings->GetBool(OSTREL_TAG_USE_TOON_ID)) {
    if (!OxNodeLookUpUserParameter(_node, kToonId)) OxNodeDeclare(_node, kToonId, "constant STRING");
    const std::string toon = settings->GetString(OSTREL_TAG_TOON_ID).GetUtf8();
    OxNodeSetStr(_node, kToonId, toon.empty() ? OtString() : OtString(toon));
  }
}

// The tag's shown parameters of the node's entry. A node link the tag does not hold is left
// alone: the translator may have linked it from the element itself (a mesh light's mesh), and
// an absent entry is no choice of the user's.
void AbstractTranslator::ExportTagParameters(BaseTag* tag, const BaseContainer* settings, Int32 key) {
  TranslatorUtil* util = GetTagTranslatorUtil();
  const OtNodeEntry* entry = OxNodeGetNodeEntry(_node);
  C4DOxParamSet* params = util && entry ? util->GetEntryParameters(OxNodeEntryGetName(entry).c_str()) : nullptr;
  if (!params) return;
  for (const C4DOxParam* param : params->GetParams()) {
    if (!util->IsParameterShown(param)) continue;
    if (param->type == OX_TYPE_NODE && !settings->GetDataPointer(param->hostId)) continue;
    ExportParameterWithId(_node, tag, param, false, key, nullptr);
  }
}

void AbstractTranslator::ApplyNodeAttributes() {
  if (_node && _attributeText.IsPopulated()) OxNodeSetAttributes(_node, _attributeText.GetUtf8().c_str());
}

void AbstractTranslator::ApplyAttributeString(const BaseContainer* container, Int32 id) {
  if (!container || !_node) return;
  const std::string text = container->GetString(id).GetUtf8();
  if (!text.empty()) OxNodeSetAttributes(_node, text.c_str());
}

void AbstractTranslator::ExportUserParameter(Int32 dataType, const BaseContainer* container, Int32 id,
                                             const char* name) {
  if (!container || !_node || !name) return;
  const OtString param(name);
  switch (dataType) {
    case DTYPE_LONG:
      OxNodeDeclare(_node, param, "constant INT");
      OxNodeSetInt(_node, param, container->GetInt32(id));
      break;
    case DTYPE_REAL:
      OxNodeDeclare(_node, param, "constant FLOAT");
      OxNodeSetFlt(_node, param, static_cast<float>(container->GetFloat(id)));
      break;
    case DTYPE_BOOL:
      OxNodeDeclare(_node, param, "constant BOOL");
      OxNodeSetBool(_node, param, container->GetBool(id));
      break;
    case DTYPE_STRING: {
      const std::string text = container->GetString(id).GetUtf8();
      if (text.empty()) break;
      OxNodeDeclare(_node, param, "constant STRING");
      OxNodeSetStr(_node, param, OtString(text));
      break;
    }
    case DTYPE_FILENAME: {
      const std::string path = container->GetFilename(id).GetString().GetUtf8();
      if (path.empty()) break;
      OxNodeDeclare(_node, param, "constant STRING");
      OxNodeSetStr(_node, param, OtString(path));
      break;
    }
    default: break;
  }
}
