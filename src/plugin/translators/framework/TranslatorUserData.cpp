// The user data the user adds to a host element: each entry of a supported data type becomes
// a constant user parameter of the translator's node, named after the entry.
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

// The renderer type of a user-data entry's host data type; OX_TYPE_NONE for types not passed on.
uint8_t UserDataRendererType(Int32 dataType) {
  switch (dataType) {
    case DTYPE_COLOR: return OX_TYPE_RGB;
    case DTYPE_STATICTEXT:
    case DTYPE_STRING:
    case DTYPE_FILENAME: return OX_TYPE_STRING;
    case DTYPE_LONG: return OX_TYPE_INT;
    case DTYPE_REAL:
    case DTYPE_TIME: return OX_TYPE_FLOAT;
    case DTYPE_VECTOR: return OX_TYPE_VECTOR;
    case DTYPE_MATRIX: return OX_TYPE_MATRIX;
    case DTYPE_BOOL: return OX_TYPE_BOOLEAN;
    default: return OX_TYPE_NONE;
  }
}

// The entry's name as a renderer parameter name: UTF-8, at most 127 bytes, made safe.
std::string UserParameterName(const BaseContainer& settings) {
  std::string name = settings.GetString(DESC_NAME).GetUtf8();
  // The cut counts bytes, not characters, and comes before the sanitizing: a name of 130 bytes
  // loses its last 3, and the sanitizer sees only the remaining 127.
  if (name.size() > 127) name.resize(127);
  return SanitizeNodeName(name);
}

}  // namespace

void AbstractTranslator::ExportElementValueParameter() { ExportValueParameter(_element); }

// Names and types come from the element's dynamic description, the values from its user-data
// container. Both are needed, so an element without that container adds nothing to the node.
void AbstractTranslator::ExportValueParameter(BaseList2D* element) {
  if (!element || !_node) return;
  const BaseContainer* values = element->GetDataInstance()->GetContainerInstance(ID_USERDATA);
  if (!values) return;
  DynamicDescription* userData = element->GetDynamicDescription();
  // The browse handle has to reach BrowseFree below, so the loop skips unwanted entries with
  // continue and must not return early.
  void* browse = userData->BrowseInit();
  DescID id;
  const BaseContainer* settings = nullptr;
  while (userData->BrowseGetNext(browse, &id, &settings)) {
    const Int32 dataType = settings->GetId();
    const uint8_t type = UserDataRendererType(dataType);
    if (type == OX_TYPE_NONE || id.GetDepth() < 1) continue;
    // The last level of the entry's id path is its key in the user-data container: a path of
    // ID_USERDATA followed by 3 reads the value stored under 3.
    const Int32 valueId = id[id.GetDepth() - 1].id;
    const OtString param(UserParameterName(*settings));
    OxNodeDeclare(_node, param, (std::string("constant ") + OxParamGetTypeName(type)).c_str());
    // The choice goes by host type, not renderer type, because several host types share one
    // renderer type but need different getters: a filename and a string both end as
    // OX_TYPE_STRING, a time and a real both as OX_TYPE_FLOAT.
    switch (dataType) {
      case DTYPE_COLOR: {
        const Vector color = ToRenderingColor(values->GetVector(valueId), nullptr);
        OxNodeSetRGB(_node, param, static_cast<float>(color.x), static_cast<float>(color.y),
                     static_cast<float>(color.z));
        break;
      }
      case DTYPE_STATICTEXT:
      case DTYPE_STRING: {
        const std::string text = values->GetString(valueId).GetUtf8();
        OxNodeSetStr(_node, param, text.empty() ? OtString() : OtString(text));
        break;
      }
      case DTYPE_FILENAME: OxNodeSetStr(_node, param, FilenameToOtString(values->GetFilename(valueId))); break;
      case DTYPE_LONG: OxNodeSetInt(_node, param, values->GetInt32(valueId)); break;
      case DTYPE_REAL: OxNodeSetFlt(_node, param, static_cast<float>(values->GetFloat(valueId))); break;
      case DTYPE_TIME: {
        const BaseTime time = values->GetTime(valueId);
        // A time is passed on in seconds: numerator 45 over denominator 30 gives 1.5. A zero
        // denominator gives 0 instead of a division by zero.
        const Float64 denominator = time.GetDenominator();
        OxNodeSetFlt(_node, param, denominator != 0.0 ? static_cast<float>(time.GetNumerator() / denominator) : 0.0f);
        break;
      }
      case DTYPE_VECTOR: {
        const Vector v = values->GetVector(valueId);
        OxNodeSetVec(_node, param, static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
        break;
      }
      case DTYPE_MATRIX: {
        OtMatrix matrix;
        ConvertMatrixToOx(values->GetMatrix(valueId), matrix, false, 1.0);
        OxNodeSetMatrix(_node, param, matrix);
        break;
      }
      case DTYPE_BOOL: OxNodeSetBool(_node, param, values->GetBool(valueId)); break;
      default: break;
    }
  }
  userData->BrowseFree(browse);
}
