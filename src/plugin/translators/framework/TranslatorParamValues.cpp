/*
 * Moves single values between host widgets and renderer parameters, letting the renderer type in
 * the descriptor pick the typed node call. The checkbox and combobox setters turn one host value
 * into whichever form the parameter has, and the getters fold those forms back into a bool or an
 * integer. A missing node or descriptor makes a setter do nothing and a getter return false or 0.
 * Nothing is remembered between calls, so they need no particular order.
 */
#include "plugin/translators/framework/TranslatorParamValues.h"

#include "c4d_basecontainer.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"

namespace {

// The host's value for "no choice made".
constexpr Int32 kNoChoice = static_cast<Int32>(0x80000000u);

}  // namespace

void SetColorSpaceString(OtNode* node, const C4DOxParam* param, const std::string& value, RenderContext* context) {
  if (!node || !param) return;
  std::string name = value;
  // Without a context there is no colour manager to ask, so the text is written with its keywords
  // unresolved.
  if (param->guiKind != PARAM_GUI_COLOR_SPACE_NO_OPTIONS && context)
    name = context->GetColorManager().ResolveColorSpaceKeyword(value);
  OxNodeSetStr(node, param->name, OtString(name));
}

void SetCheckboxValue(OtNode* node, const C4DOxParam* param, bool value) {
  if (!node || !param) return;
  switch (param->type) {
    case OX_TYPE_UINT: OxNodeSetUInt(node, param->name, value ? 1u : 0u); break;
    case OX_TYPE_BYTE: OxNodeSetByte(node, param->name, value ? 1 : 0); break;
    case OX_TYPE_INT: OxNodeSetInt(node, param->name, value ? 1 : 0); break;
    case OX_TYPE_FLOAT: OxNodeSetFlt(node, param->name, value ? 1.0f : 0.0f); break;
    default:
      RendererLogWarning("checkbox widget is supported only on numeric parameters, ignoring %s", param->name.c_str());
  }
}

bool GetCheckboxValue(const OtNode* node, const C4DOxParam* param) {
  if (!node || !param) return false;
  switch (param->type) {
    case OX_TYPE_UINT: return OxNodeGetUInt(node, param->name) != 0;
    case OX_TYPE_BYTE: return OxNodeGetByte(node, param->name) != 0;
    case OX_TYPE_INT: return OxNodeGetInt(node, param->name) != 0;
    case OX_TYPE_FLOAT: return !(OxNodeGetFlt(node, param->name) == 0.0f);  // NaN counts as on
    default: return false;
  }
}

Int32 GetIntegerValue(const OtNode* node, const C4DOxParam* param) {
  if (!node || !param) return 0;
  switch (param->type) {
    case OX_TYPE_UINT: return static_cast<Int32>(OxNodeGetUInt(node, param->name));
    case OX_TYPE_BYTE: return OxNodeGetByte(node, param->name);
    case OX_TYPE_INT: return OxNodeGetInt(node, param->name);
    case OX_TYPE_STRING: {
      const OtString text = OxNodeGetStr(node, param->name);
      return text.IsNull() ? 0 : static_cast<Int32>(HashName(text.c_str()));
    }
    default: return 0;
  }
}

void SetComboboxValue(OtNode* node, const C4DOxParam* param, Int32 value) {
  if (!node || !param) return;
  // The marker is the smallest Int32, whose low byte is 0, an ordinary value for a byte parameter.
  // As -1 it becomes 255 in a byte, -1 in an int and 4294967295 in an unsigned one.
  if (value == kNoChoice) value = -1;
  switch (param->type) {
    case OX_TYPE_BYTE: OxNodeSetByte(node, param->name, static_cast<uint8_t>(value & 0xff)); break;
    case OX_TYPE_INT: OxNodeSetInt(node, param->name, value); break;
    case OX_TYPE_UINT: OxNodeSetUInt(node, param->name, static_cast<unsigned>(value)); break;
    case OX_TYPE_STRING: {
      // The lookup uses the value after the replacement above, so "no choice" asks for -1. An
      // empty text is written as a default OtString, not as an empty string.
      const std::string text = param->choices.GetString(value).GetUtf8();
      OxNodeSetStr(node, param->name, text.empty() ? OtString() : OtString(text));
      break;
    }
    default:
      RendererLogWarning("combobox widget is supported only on integer or string type parameters, ignoring %s",
                         param->name.c_str());
  }
}

void ImportVisibilityBits(BaseContainer* container, const C4DOxParam* param, uint8_t visibility) {
  // The cast is also the type check: an absent extension, or one of another kind, gives null and
  // the container stays as it was.
  const auto* rays = param ? dynamic_cast<const C4DOxParamVisibilityExtension*>(param->extension.get()) : nullptr;
  if (!container || !rays) return;
  // A cleared bit is written as 0 too, so it overwrites an earlier 1. For a ray bit of 4,
  // visibility 6 gives 1 and visibility 3 gives 0.
  for (int i = 0; i < C4DOxParamVisibilityExtension::kRayCount; ++i)
    container->SetInt32(rays->rayIds[i], (visibility & C4DOxParamVisibilityExtension::kRayBits[i]) != 0 ? 1 : 0);
}

void RecordStrippedPath(const std::string& path, const std::string& tail, std::set<std::string>& paths) {
  const std::string folder = StripPathTail(path, tail);
  if (!folder.empty()) paths.insert(folder);
}
