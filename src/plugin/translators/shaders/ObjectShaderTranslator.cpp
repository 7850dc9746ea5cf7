/*
 * Resolves the "ref" link and "param" id of the object shader into a kind and a value, on top of
 * ValueShaderTranslator. GetValueKind decides the type and GetValue reads the current data, from
 * object getters or from the element's container. StoreDirtySnapshot keeps the element's dirty
 * count, value and matrix, and ComputeDirtyFlags compares against them, so a snapshot must be
 * taken for changes to be measured from the right state.
 */
#include "plugin/translators/shaders/ObjectShaderTranslator.h"

#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_baselist.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/shader/EntryParamKeys.h"

namespace {

OstrelShaderParam ObjectKey(const char* name) { return entry_param::Key(EntryNames::kObject, name); }

// Compares exactly, without tolerance, so the smallest move counts as a change.
bool SameMatrix(const Matrix& a, const Matrix& b) {
  return a.off == b.off && a.v1 == b.v1 && a.v2 == b.v2 && a.v3 == b.v3;
}

}  // namespace

ObjectShaderTranslator::ObjectShaderTranslator(BaseList2D* element, RenderContext* context)
    : ValueShaderTranslator("ObjectShaderTranslator", element, context) {}

ObjectShaderTranslator::ObjectShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                               RenderContext* context)
    : ValueShaderTranslator("ObjectShaderTranslator", node, material, context) {}

BaseList2D* ObjectShaderTranslator::LinkedElement() const {
  return _shaderNode ? _shaderNode->GetLink(ObjectKey("ref")) : nullptr;
}

Int32 ObjectShaderTranslator::ParamId() const {
  // An unset parameter reads 0 from the settings; -1 is the explicit "none".
  return _shaderNode ? _shaderNode->GetInt32(ObjectKey("param")) : -1;
}

// Falls back to colour when no element is linked, when the parameter is the explicit "none" and
// when the type is unknown; only the last case logs a warning.
Int32 ObjectShaderTranslator::GetValueKind() {
  if (!_shaderNode) return kValueKindNone;
  BaseList2D* linked = LinkedElement();
  const Int32 param = ParamId();
  if (!linked || param == -1) return kValueKindColor;
  Int32 type = _shaderNode->GetInt32(ObjectKey("param_datatype"));
  // A type stored on the node wins; 0 means none is stored, so the linked element is asked.
  if (type == 0) type = GetParameterDataType(linked, param);
  switch (type) {
    case DTYPE_COLOR:
    case entry_param::kTypeColorA: return kValueKindColor;
    case DTYPE_LONG: return kValueKindInt;
    case DTYPE_REAL: return kValueKindFloat;
    case DTYPE_VECTOR: return kValueKindVector;
    case DTYPE_MATRIX: return kValueKindMatrix;
    case DTYPE_STRING: return kValueKindString;
    case kMetreVectorDataType: return kValueKindVectorMeter;
    default: break;
  }
  BaseMaterial* owner = GetOwnerMaterial();
  RendererLogWarning("Unknown data type of %s.%s in object shader %s / %s", StringToUtf8(linked->GetName()).c_str(),
                     StringToUtf8(_shaderNode->GetString(ObjectKey("param_name"))).c_str(),
                     owner ? StringToUtf8(owner->GetName()).c_str() : "", StringToUtf8(_shaderNode->GetName()).c_str());
  return kValueKindColor;
}

// Returns an empty GeData when there is nothing to read. For objects the listed ids come from
// getters; any other id, and every id of a non-object, is looked up in the data container.
GeData ObjectShaderTranslator::GetValue() {
  BaseList2D* linked = LinkedElement();
  const Int32 param = ParamId();
  if (!_shaderNode || !linked || param == -1) return GeData();
  if (linked->IsInstanceOf(Obase)) {
    BaseObject* object = static_cast<BaseObject*>(linked);
    switch (param) {
      case ID_BASELIST_NAME: return GeData(object->GetName());
      case ID_BASEOBJECT_VISIBILITY_EDITOR: return GeData(static_cast<Int32>(object->GetEditorMode()));
      case ID_BASEOBJECT_VISIBILITY_RENDER: return GeData(static_cast<Int32>(object->GetRenderMode()));
      case ID_BASEOBJECT_REL_POSITION: return GeData(object->GetRelPos());
      case ID_BASEOBJECT_REL_ROTATION: return GeData(object->GetRelRot());
      case ID_BASEOBJECT_REL_SCALE: return GeData(object->GetRelScale());
      // Both ids are filled by one GetColorProperties call, and the id then picks the flag or the
      // colour.
      case ID_BASEOBJECT_USECOLOR:
      case ID_BASEOBJECT_COLOR: {
        ObjectColorProperties properties;
        object->GetColorProperties(&properties);
        return param == ID_BASEOBJECT_USECOLOR ? GeData(properties.usecolor) : GeData(properties.color);
      }
      // From here the values come from the global matrix, unlike the REL ids above, which are
      // relative to the parent.
      case OBJECT_MENU_GLOBAL_POSITION: return GeData(object->GetMg().off);
      case OBJECT_MENU_MATRIX: return GeData(object->GetMg());
      case OBJECT_MENU_MATRIX_V1: return GeData(object->GetMg().v1);
      case OBJECT_MENU_MATRIX_V2: return GeData(object->GetMg().v2);
      case OBJECT_MENU_MATRIX_V3: return GeData(object->GetMg().v3);
      default: break;
    }
  }
  const BaseContainer* data = GetNodeDataContainer(linked);
  const GeData* value = data ? data->GetDataPointer(param) : nullptr;
  return value ? *value : GeData();
}

void ObjectShaderTranslator::StoreDirtySnapshot() {
  ValueShaderTranslator::StoreDirtySnapshot();
  BaseList2D* linked = LinkedElement();
  _storedDirtyCount = linked ? static_cast<Int32>(linked->GetDirty(DIRTYFLAGS_ALL)) : 0;
  _storedValue = GetValue();
  // The matrix is stored for objects only, the same condition under which ComputeDirtyFlags reads
  // it.
  if (linked && linked->IsInstanceOf(Obase)) _storedMatrix = static_cast<BaseObject*>(linked)->GetMg();
}

void ObjectShaderTranslator::ComputeDirtyFlags() {
  ValueShaderTranslator::ComputeDirtyFlags();
  BaseList2D* linked = LinkedElement();
  // No link now and a stored count of 0, as a snapshot without a link leaves it, means there is
  // nothing to compare.
  if (!linked && _storedDirtyCount == 0) return;
  const Int32 count = linked ? static_cast<Int32>(linked->GetDirty(DIRTYFLAGS_ALL)) : 0;
  const auto markChanged = [this] { SetDirtyFlags((GetDirtyFlags() < 0 ? 0 : GetDirtyFlags()) | kDirtyMatrix); };
  // The count covers the whole element, so a difference only prompts a comparison of the value. If
  // it goes from 12 to 13 because another parameter was edited, the value is equal and nothing is
  // marked.
  if (!linked || count != _storedDirtyCount) {
    if (!(GetValue() == _storedValue)) markChanged();
    // After a removed link the value comparison is all that can be done; the code below
    // dereferences the element.
    if (!linked) return;
  }
  // Runs even when the dirty count is unchanged. The range test relies on the global position and
  // matrix ids lying between these two constants. The whole matrix is compared, so a pure rotation
  // also marks a shader that reads only the global position.
  const Int32 param = ParamId();
  if (linked->IsInstanceOf(Obase) && param >= OBJECT_MENU_GLOBAL_POSITION && param <= OBJECT_MENU_MATRIX_V3 &&
      !SameMatrix(static_cast<BaseObject*>(linked)->GetMg(), _storedMatrix))
    markChanged();
}
