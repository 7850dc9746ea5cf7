// Host-side values of entry parameters: defaults in host containers, array sizes on renderer
// nodes, the custom data types' sub-channels, texture renames and the .tx mode.
#include "c4d_customdata.h"
#include "c4d_projectsave.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/datatypes/OstrelFloatPerChannelData.h"
#include "plugin/datatypes/OstrelSavePathData.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/util/host/HostTexts.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

// Moves values between entry descriptors, host containers and renderer nodes. SetEntryDefaults and
// SetObjectDefaults write each exported parameter through SetParameterDefault, which picks the
// stored form first by GUI kind and then by type. The other functions rely on those forms:
// GetDParameter and SetDParameter reach into the custom data by sub-channel, and
// ExportHostParameters sizes renderer arrays from it. LocalizeAssetFilenames and RenameTextures
// rewrite stored file names, and the .tx mode is read from the video post or the preferences.
bool IsIntegerType(Int32 type) { return type == OX_TYPE_BYTE || type == OX_TYPE_INT || type == OX_TYPE_UINT; }

// Defaults are written for the document being edited.
const BaseDocument* DefaultsDocument() { return GetActiveDocument(); }

Vector ToDocumentProfile(const Vector& color) { return ConvertColorToDocumentProfile(color, true, DefaultsDocument()); }

// Gives null for a null descriptor and for one that is not an array, so callers can test the
// result alone.
const C4DOxParamArray* AsArray(const C4DOxParam* param) { return dynamic_cast<const C4DOxParamArray*>(param); }

// The descriptor of a description id's first level in the entry's record.
const C4DOxParam* FindDescriptor(TranslatorUtil& util, const DescID& id, const char* entryName) {
  // An empty id has no first level to read, so it must be turned away before id[0].
  if (id.GetDepth() < 1) return nullptr;
  C4DOxParamSet* params = util.GetEntryParameters(entryName, true);
  return params ? params->GetParam(id[0].id) : nullptr;
}

}  // namespace

// Each switch is on when its own bit in kRayBits is set in the mask, so a mask of 0 turns them all
// off. Without a visibility extension there are no ids to write to, and the container stays
// untouched.
void WriteVisibilityDefault(const C4DOxParam& param, BaseContainer* container, Int32 mask) {
  const auto* rays = dynamic_cast<const C4DOxParamVisibilityExtension*>(param.extension.get());
  if (!container || !rays) return;
  for (int i = 0; i < C4DOxParamVisibilityExtension::kRayCount; ++i)
    container->SetBool(rays->rayIds[i], (mask & C4DOxParamVisibilityExtension::kRayBits[i]) != 0);
}

// The type argument replaces the parameter's own type only in the second switch; the GUI kinds
// handled first look at param->type. Kinds that store a form of their own return from the first
// switch, the rest fall through to the type.
void TranslatorUtil::SetParameterDefault(const C4DOxParam* param, BaseContainer* container, Int32 type) {
  if (!param || !container) return;
  if (type == -1) type = param->type;
  const Int32 id = param->hostId;
  const GeData& value = param->defaultValue;
  switch (param->guiKind) {
    case PARAM_GUI_SHADER_LINK:
    case PARAM_GUI_MATERIAL_LINK:
    case PARAM_GUI_OBJECT_LINK:
    case PARAM_GUI_CAMERA_LINK: container->SetLink(id, nullptr); return;
    case PARAM_GUI_CURVE_EDITOR: {
      SplineData spline;
      spline.MakeLinearSplineLinear(2);
      container->SetData(id, GeData(CUSTOMDATATYPE_SPLINE, spline));
      return;
    }
    case PARAM_GUI_MATERIAL_LIST:
    case PARAM_GUI_OBJECT_LIST:
    case PARAM_GUI_CAMERA_LIST: container->SetData(id, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, DEFAULTVALUE)); return;
    // Only the low eight bits count: a default of -1 becomes 255.
    case PARAM_GUI_VISIBILITY:
    case PARAM_GUI_VISIBILITY_SSS: WriteVisibilityDefault(*param, container, value.GetInt32() & 0xff); return;
    case PARAM_GUI_OSTREL_SHADER_LINK: {
      BaseContainer link;
      link.SetInt32(101, 1);
      const Int32 ownType = param->type;
      // Enums are tested separately because IsIntegerType leaves them out. A type that matches no
      // branch, such as a boolean or a string, gets no value under 102, and the FindIndex test
      // below then skips the parameter's own id.
      if (IsIntegerType(ownType) || ownType == OX_TYPE_ENUM) link.SetInt32(102, value.GetInt32());
      else if (ownType == OX_TYPE_FLOAT) link.SetFloat(102, value.GetFloat());
      else if (ownType == OX_TYPE_VECTOR) link.SetVector(102, value.GetVector());
      else if (ownType == OX_TYPE_RGB || ownType == OX_TYPE_RGBA) link.SetVector(102, ToDocumentProfile(value.GetVector()));
      // All shader link parameters share this one sub-container, each under its host id. It is
      // created empty when first needed and fetched again, because the link has to go into the
      // stored instance and not into the temporary.
      BaseContainer* links = container->GetContainerInstance(kShaderLinkContainerId);
      if (!links) {
        container->SetContainer(kShaderLinkContainerId, BaseContainer());
        links = container->GetContainerInstance(kShaderLinkContainerId);
      }
      if (links) links->SetContainer(id, link);
      // A type without a value leaves the parameter itself unset.
      if (link.FindIndex(102) >= 0) container->SetData(id, link.GetData(102));
      return;
    }
    case PARAM_GUI_CHECKBOX:
      // A number shown as a checkbox is stored as a bool, any value but zero being on: 0.5 gives
      // true.
      if (IsIntegerType(param->type)) container->SetBool(id, value.GetInt32() != 0);
      else if (param->type == OX_TYPE_FLOAT) container->SetBool(id, value.GetFloat() != 0.0);
      return;
    case PARAM_GUI_COMBOBOX:
      if (IsIntegerType(param->type)) {
        container->SetInt32(id, value.GetInt32());
      } else if (param->type == OX_TYPE_STRING) {
        const std::string text = value.GetString().GetUtf8();
        // A text choice is stored as the hash of its text, since the combo box works with integer
        // ids; an empty default is stored as 0. Changing HashName would orphan the values already
        // saved in scenes.
        container->SetInt32(id, text.empty() ? 0 : static_cast<Int32>(HashName(text.c_str())));
      }
      return;
    default: break;
  }
  switch (type) {
    case OX_TYPE_BYTE:
    case OX_TYPE_INT:
    case OX_TYPE_UINT:
    case OX_TYPE_ENUM: container->SetInt32(id, value.GetInt32()); break;
    case OX_TYPE_BOOLEAN: container->SetBool(id, value.GetInt32() != 0); break;
    case OX_TYPE_FLOAT: container->SetFloat(id, value.GetFloat()); break;
    case OX_TYPE_VECTOR:
    case OX_TYPE_VECTOR2: container->SetVector(id, value.GetVector()); break;
    case OX_TYPE_MATRIX: container->SetMatrix(id, value.GetMatrix()); break;
    case OX_TYPE_RGB:
    case OX_TYPE_RGBA:
      // Colours have three stored forms. A vertex colour is wrapped in its custom type and
      // converted to the document profile, a float per channel is stored exactly as the descriptor
      // holds it, and a plain colour is written by a helper that is given the document.
      if (param->guiKind == PARAM_GUI_VCOLOR) {
        OstrelVColorData color;
        color.mode = 1;
        color.color = ToDocumentProfile(value.GetVector());
        container->SetData(id, GeData(kVertexColorDataTypeId, color));
      } else if (param->guiKind == PARAM_GUI_FLOAT_PER_CHANNEL) {
        container->SetData(id, value);
      } else {
        SetColorInDocumentProfile(*container, id, value.GetVector(), true, DefaultsDocument());
      }
      break;
    case OX_TYPE_STRING:
      // This is a range test on the GUI kinds: any kind whose value lies between these two is
      // stored as a file name, so their order in the enum matters.
      if (param->guiKind >= PARAM_GUI_FILENAME && param->guiKind <= PARAM_GUI_TEXTURE) {
        container->SetFilename(id, value.GetFilename());
      } else if (param->guiKind == PARAM_GUI_SAVEPATH) {
        OstrelSavePathData path;
        path.path = value.GetFilename();
        container->SetData(id, GeData(kOstrelSavePathDataType, path));
      } else {
        container->SetString(id, value.GetString());
      }
      break;
    // These types have no value to store, but leaving by break still lets the additional material
    // link below be cleared.
    case OX_TYPE_POINTER:
    case OX_TYPE_NODE:
    case OX_TYPE_CLOSURE: break;
    case OX_TYPE_ARRAY: {
      const C4DOxParamArray* array = AsArray(param);
      if (!array) break;
      // The host keeps a single value for a motion blur parameter, so the default is written as
      // one element: an array of floats ends up as a plain float under the same id. The element
      // type must not be an array itself, or this call would repeat without end.
      if (array->arrayLayout == PARAM_LAYOUT_MOTION_BLUR) {
        SetParameterDefault(param, container, array->elementType);
        break;
      }
      OstrelArrayData data;
      data.elementDataType = array->elementHostDataType;
      // The count comes first because the loop writes by index into values. The descriptor must
      // hold at least defaultCount default values.
      data.SetCount(array->defaultCount);
      for (Int32 i = 0; i < array->defaultCount; ++i) {
        data.values[i] = array->defaultValues[i];
        // The element is converted in the copy, so the shared descriptor keeps its original colour
        // for the next document.
        if (array->elementHostDataType == DTYPE_COLOR) data.values[i] = GeData(ToDocumentProfile(data.values[i].GetVector()));
      }
      data.defaultValue = array->defaultValue;
      container->SetData(id, GeData(kOstrelArrayDataType, data));
      break;
    }
    default: LogWarning("Unknown parameter type: %s (%d)", param->fullName.c_str(), type); break;
  }
  // This kind has a value and a link: the value was written by type above, and the link has an id
  // of its own in the extension.
  if (param->guiKind == PARAM_GUI_ADDITIONAL_MATERIAL_LINK) {
    if (const auto* link = dynamic_cast<const C4DOxParamAdditionalLinkExtension*>(param->extension.get()))
      container->SetLink(link->linkId, nullptr);
  }
}

void TranslatorUtil::SetEntryDefaults(BaseContainer* container, const char* entryName) {
  if (!entryName || !*entryName) return;
  TranslatorUtilEntry* record = GetEntryRecord(entryName, true);
  if (!record) return;
  // A record that is still unbuilt gets one more attempt here. The mutex is taken only now, after
  // GetEntryRecord has returned, because a std::mutex cannot be locked twice by the same thread.
  if (!record->built) {
    std::lock_guard lock(GetEntryMutex());
    BuildEntryRecord(entryName, *record);
  }
  for (const C4DOxParam* param : record->params->GetParams())
    if (IsParameterExported(param)) SetParameterDefault(param, container, -1);
}

void TranslatorUtil::SetObjectDefaults(BaseList2D* node, const char* entryName) {
  if (!node) return;
  SetEntryDefaults(GetNodeDataContainer(node), entryName);
}

// A curve counts its knots and any other parameter its array elements. Switched-off arrays count
// as empty: five elements with enabled false give 0. Missing data gives 0 as well.
Int32 TranslatorUtil::GetArrayParameterCount(const C4DOxParam* param, BaseList2D* node) {
  if (!node || !param) return 0;
  const BaseContainer* data = GetNodeDataContainer(node);
  if (!data) return 0;
  if (param->guiKind == PARAM_GUI_CURVE_EDITOR) {
    // The cast relies on the data type id passed to the lookup matching the class; the two must be
    // changed together.
    const auto* spline = static_cast<const SplineData*>(GetContainerCustomData(*data, param->hostId, CUSTOMDATATYPE_SPLINE));
    return spline ? spline->GetKnotCount() : 0;
  }
  const auto* array = static_cast<const OstrelArrayData*>(GetContainerCustomData(*data, param->hostId, kOstrelArrayDataType));
  return array && array->enabled ? array->GetCount() : 0;
}

void TranslatorUtil::ExportHostParameters(OtNode* node, BaseList2D* hostNode, uint8_t motionKeys) {
  if (!node) return;
  // The entry name comes from the renderer node, not from the host node, so the parameters fit the
  // node whose arrays are set.
  const std::string entryName = OxNodeEntryGetName(OxNodeGetNodeEntry(node)).str();
  C4DOxParamSet* params = GetEntryParameters(entryName.c_str(), true);
  if (!params) return;
  for (const C4DOxParam* param : params->GetParams()) {
    const C4DOxParamArray* array = AsArray(param);
    if (!array || !IsParameterShown(param)) continue;
    // One element with one key is the starting point, and each layout replaces only what varies.
    // With four host elements and two motion keys, a standard array gets 4 x 1, a motion blur
    // value 1 x 2 and a motion blur array 4 x 2.
    Int32 count = 1;
    uint8_t keys = 1;
    switch (array->arrayLayout) {
      case PARAM_LAYOUT_STANDARD:
      case PARAM_LAYOUT_STANDARD_WITH_CHECKBOX: count = GetArrayParameterCount(param, hostNode); break;
      case PARAM_LAYOUT_MOTION_BLUR: keys = motionKeys; break;
      case PARAM_LAYOUT_MOTION_BLUR_ARRAY:
        count = GetArrayParameterCount(param, hostNode);
        keys = motionKeys;
        break;
      default: break;
    }
    // The count is clamped before the cast, since a negative number would turn into a huge
    // unsigned one.
    OxNodeSetArray(node, param->name,
                   CreateZeroedOxArray(static_cast<uint32_t>(std::max<Int32>(count, 0)), keys,
                                       static_cast<uint8_t>(array->elementType)));
  }
}

bool TranslatorUtil::GetDParameter(BaseList2D* node, const DescID& id, GeData& result, Int32& flags,
                                   const char* entryName) {
  // Each lookup runs only if the one before succeeded, so the single test of data below covers a
  // missing node, descriptor and container.
  const C4DOxParam* param = node ? FindDescriptor(*this, id, entryName) : nullptr;
  BaseContainer* data = param ? GetNodeDataContainer(node) : nullptr;
  if (!data) return false;
  // The second level of the id selects the sub-channel. An id of one level gives 0, which none of
  // the sub-channels uses.
  const Int32 channel = id.GetDepth() > 1 ? id[1].id : 0;
  if (param->guiKind == PARAM_GUI_VCOLOR) {
    const auto* color = static_cast<const OstrelVColorData*>(GetContainerCustomData(*data, param->hostId, kVertexColorDataTypeId));
    if (!color) return false;
    if (channel == 1) result = GeData(color->color);
    else if (channel == 2) result = GeData(color->mode);
    flags |= DESCFLAGS_GET_PARAM_GET;
    return true;
  }
  const C4DOxParamArray* array = AsArray(param);
  // Motion blur parameters are left out because SetParameterDefault stores them as a plain value,
  // not as OstrelArrayData.
  if (array && array->arrayLayout != PARAM_LAYOUT_MOTION_BLUR) {
    const auto* values = static_cast<const OstrelArrayData*>(GetContainerCustomData(*data, param->hostId, kOstrelArrayDataType));
    if (!values) return false;
    if (channel == 1) result = GeData(values->GetCount());
    else if (channel == 2) result = GeData(values->enabled);
    else if (channel >= 100 && channel < values->GetCount() + 100) result = values->values[channel - 100];
    flags |= DESCFLAGS_GET_PARAM_GET;
    return true;
  }
  if (param->guiKind == PARAM_GUI_SAVEPATH) {
    const auto* path = static_cast<const OstrelSavePathData*>(GetContainerCustomData(*data, param->hostId, kOstrelSavePathDataType));
    if (!path) return false;
    if (channel == 1) result = GeData(path->path);
    else if (channel == 2) result = GeData(path->mode);
    flags |= DESCFLAGS_GET_PARAM_GET;
    return true;
  }
  return false;
}

// The counterpart of GetDParameter with the same channels. It changes the custom data in place,
// with no write back to the container afterwards, so it needs the writable lookup.
bool TranslatorUtil::SetDParameter(BaseList2D* node, const DescID& id, const GeData& value, Int32& flags,
                                   const char* entryName) {
  const C4DOxParam* param = node ? FindDescriptor(*this, id, entryName) : nullptr;
  BaseContainer* data = param ? GetNodeDataContainer(node) : nullptr;
  if (!data) return false;
  const Int32 channel = id.GetDepth() > 1 ? id[1].id : 0;
  if (param->guiKind == PARAM_GUI_VCOLOR) {
    auto* color = static_cast<OstrelVColorData*>(GetContainerCustomDataWritable(*data, param->hostId, kVertexColorDataTypeId));
    if (!color) return false;
    if (channel == 1) color->color = value.GetVector();
    else if (channel == 2) color->mode = value.GetInt32();
    flags |= DESCFLAGS_SET_PARAM_SET;
    return true;
  }
  const C4DOxParamArray* array = AsArray(param);
  if (array && array->arrayLayout != PARAM_LAYOUT_MOTION_BLUR) {
    auto* values = static_cast<OstrelArrayData*>(GetContainerCustomDataWritable(*data, param->hostId, kOstrelArrayDataType));
    if (!values) return false;
    // The element count is a channel of its own and has to be set before the elements it makes
    // room for: channel 104 is written only once the count is at least 5.
    if (channel == 1) {
      // A negative count is refused: the values stay as they are.
      const Int32 count = value.GetInt32();
      if (count >= 0) values->SetCount(count);
      else LogWarning("Refusing the element count %d of %s", count, param->fullName.c_str());
    } else if (channel == 2) {
      values->enabled = value.GetInt32() != 0;
    } else if (channel >= 100 && channel < values->GetCount() + 100) {
      values->values[channel - 100] = value;
    }
    flags |= DESCFLAGS_SET_PARAM_SET;
    return true;
  }
  if (param->guiKind == PARAM_GUI_SAVEPATH) {
    auto* path = static_cast<OstrelSavePathData*>(GetContainerCustomDataWritable(*data, param->hostId, kOstrelSavePathDataType));
    if (!path) return false;
    if (channel == 1) {
      // The path is accepted as a file name or as plain text, which is converted; the type is
      // checked because GeData can carry either.
      if (value.GetType() == DA_FILENAME) path->path = value.GetFilename();
      else if (value.GetType() == DA_STRING) path->path = Filename(value.GetString());
    } else if (channel == 2) {
      path->mode = value.GetInt32();
    }
    flags |= DESCFLAGS_SET_PARAM_SET;
    return true;
  }
  return false;
}

void TranslatorUtil::LocalizeAssetFilenames(BaseList2D* node, const char* entryName) {
  if (!node || !entryName || !*entryName) return;
  C4DOxParamSet* params = GetEntryParameters(entryName, true);
  BaseContainer* data = GetNodeDataContainer(node);
  if (!params || !data) return;
  for (const C4DOxParam* param : params->GetParams()) {
    if (!IsParameterShown(param) || param->type != OX_TYPE_STRING) continue;
    if (param->guiKind != PARAM_GUI_FILENAME && param->guiKind != PARAM_GUI_TEXTURE) continue;
    const Filename file = data->GetFilename(param->hostId);
    const Filename local = AssetPathToFilename(file.GetString());
    // An asset reference that resolves to no file stays as it is: an empty name lost it.
    if (local.IsEmpty()) continue;
    // Only the name stays, as the host asks: a folder kept here named the original outside the
    // project saved with its files, which lost the file once the project moved.
    data->SetFilename(param->hostId, local.GetDirectory().IsEmpty() ? local : local.GetFile());
  }
}

void TranslatorUtil::RenameTextures(BaseList2D* node, const char* entryName, RenameTextureMessage* request) {
  if (!node || !request) return;
  C4DOxParamSet* params = GetEntryParameters(entryName, true);
  BaseContainer* data = GetNodeDataContainer(node);
  if (!params || !data) return;
  for (const C4DOxParam* param : params->GetParams()) {
    if (!IsParameterShown(param) || param->type != OX_TYPE_STRING || param->guiKind != PARAM_GUI_TEXTURE) continue;
    const Filename stored = data->GetFilename(param->hostId);
    PathResolveOptions options = PathResolveOptions::Texture();
    options.mode = PathKind::Image;
    const std::string resolved = ActivePathResolver::Get(node->GetDocument())->Resolve(stored.GetString().GetUtf8(), options);
    // The old name may arrive as stored or as the full path the renderer would open, so both are
    // compared. A stored "wood.png" matches a request for "wood.png" and also one for the path it
    // resolves to.
    if (stored == request->oldName || Filename(String(resolved)) == request->oldName) {
      // The new name goes through the node's SetParameter instead of straight into the container,
      // so the node's own parameter handling takes part.
      node->SetParameter(DescID(param->hostId), GeData(request->newName), DESCFLAGS_SET_NONE);
      // Counts renamed parameters, not nodes: a node using the texture twice adds 2.
      ++request->changed;
      node->Message(MSG_CHANGE, nullptr);
    }
  }
}

Int32 GetTxMode(const BaseContainer* videoPostSettings) {
  if (videoPostSettings) {
    // A missing setting reads as 3 and so defers just like a stored 3; any other value is final
    // and the preferences are not consulted.
    const Int32 mode = videoPostSettings->GetInt32(RS_TEXTURE_MODE, 3);
    if (mode != 3) return mode;
  }
  const BaseContainer* world = GetWorldContainerInstance();
  const BaseContainer* preferences = world ? world->GetContainerInstance(ID_OSTREL_PREFERENCES) : nullptr;
  // No preferences container at all means no .tx files, whereas a container that lacks only this
  // setting means the automatic mode.
  if (!preferences) return POSTREL_TX_MODE_NONE;
  return preferences->GetInt32(POSTREL_TX_MODE, POSTREL_TX_MODE_AUTO);
}

Int32 GetDocumentTxMode(BaseDocument* document) {
  // Without a document there are no video post settings, so the answer comes from the preferences.
  return GetTxMode(document ? GetVideoPostContainer(kRendererVideoPostId, document, false) : nullptr);
}
