/*
 * Turns the classic host description of a shader into the ports of a node under construction.
 * DescribeHostShaderNode walks the description of a temporary shader, turns groups and separators
 * into layout entries, and hands the remaining items to DescribeHostParameter. That function
 * settles connectability, conditions and the default value, takes a data type and widget from
 * TypeAndGuiOf, and lets DescribeExtras add limits, units, choices or accepted links. The
 * Substance shader skips the walk and gets hand-built containers, mostly sent through the same
 * function. The builder holds the state between calls, so a port's attributes have to be set
 * before its Finalize, and the first error ends the description.
 */
#include "plugin/shader/node/HostShaderDescriptions.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "c4d_baseshader.h"
#include "c4d_customgui_filename.h"
#include "c4d_substance.h"
#include "c4d_customdata.h"
#include "c4d_description.h"
#include "c4d_hosttypes.h"
#include "maxon/uiconversions.h"
#include "plugin/shader/DisplacementPorts.h"
#include "plugin/registry/GuiProperties.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/node/DescriptionHelpers.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/graph/NodeGraphTypes.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"
#include "plugin/shader/node/ParameterDescriptions.h"
#include "plugin/shader/node/PortConditions.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/shader/node/ReturnOnError.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/shader/EntryParamKeys.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/HostElementIds.h"

namespace dk = DescriptionKeys;
namespace ui = NodeSpaceIds;
namespace substance = ShaderParamTable::host_shaders;

namespace {

// Item of the vertex map shader's description that the walk in DescribeHostShaderNode passes over,
// so it never becomes a port. The id is compared only when the shader type is Xvertexmap, as the
// same number may mean something else in another shader.
constexpr Int32 kVertexMapFields = 1003;

// One popup entry: id is the value stored in the noise parameter, name the text shown for it.
// Saved scenes hold the id, so an entry can be moved or relabelled freely but must not be
// renumbered.
struct NoiseType {
  Int32 id;
  const char* name;
};
// The noise node's noise types in popup order; 0 with an empty name is the separator line.
constexpr NoiseType kNoiseTypes[] = {
    {2001, "Box"},          {2002, "Blistered Turbulence"}, {2003, "Buya"},
    {2004, "Cell Noise"},   {2005, "Cranal"},               {2006, "Dents"},
    {2007, "Displaced Turbulence"}, {2032, "Electric"},     {2008, "FBM"},
    {2031, "Fire"},         {2033, "Gaseous"},              {2009, "Hama"},
    {2010, "Luka"},         {2011, "Mod Noise"},            {2012, "Naki"},
    {2013, "Noise"},        {2014, "Nutous"},               {2015, "Ober"},
    {2016, "Pezo"},         {2017, "Poxo"},                 {2019, "Sema"},
    {2020, "Stupl"},        {2021, "Turbulence"},           {2022, "VL Noise"},
    {2023, "Wavy Turbulence"}, {0, ""},                     {2024, "Cell Voronoi"},
    {2025, "Displaced Voronoi"}, {2026, "Sparse Convolution"}, {2027, "Voronoi 1"},
    {2028, "Voronoi 2"},    {2029, "Voronoi 3"},            {2030, "Zada"},
};

// Builds the choices in the form DESC_CYCLE expects, with the value as the key and the label as
// the data. InsData appends, so the popup follows the table's order rather than the numeric order:
// 2032 "Electric" comes between 2007 and 2008.
BaseContainer NoiseTypeCycle() {
  BaseContainer cycle;
  for (const NoiseType& type : kNoiseTypes) cycle.InsData(type.id, GeData(String(type.name)));
  return cycle;
}

// What a host type becomes on a node port. An empty dataType means that no port can hold the type,
// which DescribeHostParameter checks before it describes anything.
struct TypeAndGui {
  maxon::Id dataType;
  maxon::Id gui;
};

// Maps the host data type to the port's data type and default widget. The settings matter only for
// integers, where a cycle makes the widget a popup, and for file names, where FILENAME_DIRECTORY
// picks the folder widget. A type missing here yields two empty ids.
TypeAndGui TypeAndGuiOf(Int32 hostType, const BaseContainer& settings) {
  switch (hostType) {
    case DTYPE_COLOR: return {maxon::GetDataType<maxon::Color>().GetId(), ui::HOST_UI_COLOR};
    case DTYPE_STATICTEXT:
    case DTYPE_STRING: return {maxon::GetDataType<maxon::String>().GetId(), ui::HOST_UI_STRING};
    case DTYPE_LONG:
      // The data type is Int64 with or without a cycle, so a popup stores the chosen entry's
      // number, not its position or label.
      return {maxon::GetDataType<Int64>().GetId(),
              settings.GetContainerInstance(DESC_CYCLE) ? ui::HOST_UI_ENUM : ui::HOST_UI_NUMBER};
    case DTYPE_REAL: return {maxon::GetDataType<Float64>().GetId(), ui::HOST_UI_NUMBER};
    case DTYPE_TIME: return {maxon::GetDataType<maxon::TimeValue>().GetId(), ui::HOST_UI_NUMBER_TIMEVALUE};
    case DTYPE_VECTOR: return {maxon::GetDataType<Vector>().GetId(), ui::HOST_UI_NUMBER};
    case DTYPE_FILENAME:
      return {maxon::GetDataType<maxon::Url>().GetId(),
              settings.GetBool(FILENAME_DIRECTORY) ? ui::UI_DIRECTORY : ui::HOST_UI_URL};
    case DTYPE_BASELISTLINK: return {maxon::GetDataType<maxon::Uuid>().GetId(), ui::HOST_UI_BASELINK};
    case DTYPE_BOOL: return {maxon::GetDataType<bool>().GetId(), ui::HOST_UI_BOOL};
    case entry_param::kTypeColorA: return {maxon::GetDataType<maxon::ColorA>().GetId(), ui::HOST_UI_COLORALPHA};
    // Gradients and splines are not single values but port bundles, hence the literal bundle ids
    // and the variadic widget. DescribeExtras sets up the bundle's behaviour.
    case CUSTOMDATATYPE_GRADIENT:
      return {maxon::Id("net.maxon.render.portbundle.gradient"), ui::HOST_UI_VARIADICPORT};
    case CUSTOMDATATYPE_SPLINE:
      return {maxon::Id("net.maxon.render.portbundle.spline"), ui::HOST_UI_VARIADICPORT};
    default: return {};
  }
}

// Widget for a custom GUI requested by the caller. An id without a case gives an empty id, and
// DescribeHostParameter then uses that in place of the type's own widget, so a new custom GUI
// needs a case here.
maxon::Id CustomGuiId(Int32 customGuiId) {
  switch (customGuiId) {
    case kColorSpaceCustomGuiId: return ui::UI_COLOR_SPACE;
    case kMultilineCustomGuiId: return ui::UI_MULTILINE;
    case kVColorCustomGuiId: return ui::UI_VCOLOR;
    default: return maxon::Id();
  }
}

// Vector counterpart of the integer and float limits. It reads the bounds as whole vectors and
// writes them, the step and the unit straight to the builder, where a missing step counts as 1 in
// each component.
maxon::Result<void> DescribeVectorRange(OstrelNodeBuilder& builder, const BaseContainer& settings) {
  const Vector openMin(-kNoFloatLimit), openMax(kNoFloatLimit);
  const Vector minV = settings.GetVector(DESC_MIN, openMin), maxV = settings.GetVector(DESC_MAX, openMax);
  // The range counts as open only if both bounds are at the open limit. With a minimum of (0, 0,
  // 0) and no maximum, limited is true and both bounds are written, the maximum being
  // kNoFloatLimit in each component.
  const bool limited = !(minV == openMin && maxV == openMax);
  RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, dk::LIMITVALUE, maxon::Data(maxon::Id(limited ? "both" : "none"))));
  if (limited) {
    RETURN_ON_ERROR(builder.SetMinValue(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::Data(minV)));
    RETURN_ON_ERROR(builder.SetMaxValue(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::Data(maxV)));
  }
  RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI, maxon::DESCRIPTION_UI_BASE_ADDMINMAX_STEPVALUE,
                                       maxon::Data(settings.GetVector(DESC_STEP, Vector(1.0)))));
  const Int32 unit = settings.GetInt32(DESC_UNIT, DESC_UNIT_FLOAT);
  // A plain float has no unit to show, so the unit attribute is left unset.
  if (unit == DESC_UNIT_FLOAT) return maxon::OK;
  return builder.SetUnit(maxon::DATADESCRIPTION_CATEGORY_DATA, UnitIdForCode(unit));
}

// Adds the attributes that depend on the host type, after DescribeParameter has opened the port
// and before Finalize closes it. Types without a case need nothing more and succeed.
maxon::Result<void> DescribeExtras(OstrelNodeBuilder& builder, Int32 hostType, const BaseContainer& settings) {
  switch (hostType) {
    case DTYPE_LONG: {
      // A cycle replaces the numeric limits altogether: the return skips minimum, maximum, slider
      // range and step, which have no meaning for a popup.
      if (const BaseContainer* cycle = settings.GetContainerInstance(DESC_CYCLE)) return SetEnumListFromContainer(builder, *cycle);
      // Limits absent from the settings become the ends of the Int32 range, so a missing bound
      // restricts nothing. A missing step is 1.
      IntGuiProperties p;
      p.minimum = settings.GetInt32(DESC_MIN, INT32_MIN);
      p.maximum = settings.GetInt32(DESC_MAX, INT32_MAX);
      p.sliderMinimum = settings.GetInt32(DESC_MINSLIDER, INT32_MIN);
      p.sliderMaximum = settings.GetInt32(DESC_MAXSLIDER, INT32_MAX);
      p.step = settings.GetInt32(DESC_STEP, 1);
      return DescribeIntLimits(builder, &p);
    }
    case DTYPE_REAL: {
      FloatGuiProperties p;
      // Absent bounds default to the open limit, and bounds beyond it are pulled back to it. A
      // minimum lower than -kNoFloatLimit therefore reads the same as no minimum, and the slider
      // bounds follow the same rule.
      p.minimum = std::max(settings.GetFloat(DESC_MIN, -kNoFloatLimit), -kNoFloatLimit);
      p.maximum = std::min(settings.GetFloat(DESC_MAX, kNoFloatLimit), kNoFloatLimit);
      p.sliderMinimum = std::max(settings.GetFloat(DESC_MINSLIDER, -kNoFloatLimit), -kNoFloatLimit);
      p.sliderMaximum = std::min(settings.GetFloat(DESC_MAXSLIDER, kNoFloatLimit), kNoFloatLimit);
      p.step = settings.GetFloat(DESC_STEP, 1.0);
      p.unit = settings.GetInt32(DESC_UNIT, DESC_UNIT_FLOAT);
      return DescribeFloatLimits(builder, &p);
    }
    case DTYPE_TIME: return builder.SetUnit(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::Id("time"));
    case DTYPE_VECTOR: return DescribeVectorRange(builder, settings);
    case DTYPE_STATICTEXT: return SetStringReadOnly(builder, true);
    case DTYPE_FILENAME:
      // Texture handling is meant for picking an existing image, so a folder chooser or a save
      // dialog does not get it even when FILENAME_TEXTURE is set.
      if (!settings.GetBool(FILENAME_DIRECTORY) && !settings.GetBool(FILENAME_SAVE) &&
          settings.GetBool(FILENAME_TEXTURE))
        return builder.SetTextureHandling(maxon::DATADESCRIPTION_CATEGORY_GUI, true);
      return maxon::OK;
    case DTYPE_BASELISTLINK: {
      std::vector<maxon::Id> accepted;
      // The accepted types are the keys of the DESC_ACCEPT container; the values stored under them
      // are not read. DescribeSubstanceShaderNode relies on this when it stores a bare true under
      // the asset type.
      if (const BaseContainer* types = settings.GetContainerInstance(DESC_ACCEPT))
        for (Int i = 0; i < types->GetCount(); ++i) accepted.push_back(HostBaseIdForType(types->GetIndexId(i)));
      // Without a list of types the attribute is left unset instead of being written as an empty
      // list.
      if (accepted.empty()) return maxon::OK;
      return builder.SetAcceptedTypes(maxon::DATADESCRIPTION_CATEGORY_GUI, accepted);
    }
    case CUSTOMDATATYPE_GRADIENT:
      // The bundle is variadic and is given a count of two, together with the command that adds a
      // needle.
      RETURN_ON_ERROR(SetIsVariadic(builder, true));
      RETURN_ON_ERROR(SetVariadicCount(builder, 2));
      RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::Id("net.maxon.description.data.base.commands"),
                                           maxon::Data(std::vector<maxon::Id>{maxon::Id("addneedle")})));
      return builder.SetNamedInt(maxon::DATADESCRIPTION_CATEGORY_GUI, "net.maxon.description.ui.net.maxon.ui.variadicport.complexcustomui", 200001011);
    case CUSTOMDATATYPE_SPLINE: return builder.SetGroupDefaultOpen(maxon::DATADESCRIPTION_CATEGORY_GUI, true);
    default: return maxon::OK;
  }
}

}  // namespace

// Settles the port's properties first and then describes it in one go. Buttons and matrices leave
// early through builder calls of their own; other types run through DescribeParameter, the
// optional attributes, DescribeExtras and Finalize, in that order.
maxon::Result<void> DescribeHostParameter(OstrelNodeBuilder& builder, Int32 ownerKey, const std::string& portId,
                                          const DescID& descId, const BaseContainer& settings,
                                          const BaseContainer* values, const maxon::Id& groupId,
                                          const maxon::Id& parentFolderId, Int32 customGuiId) {
  // Both the parameter id and the host type are read from the first level, so an id without levels
  // cannot be described.
  if (descId.GetDepth() == 0) return maxon::Error(maxon::String("The description id has no level"));
  const Int32 id = descId[0].id;
  const Int32 hostType = descId[0].dtype;
  const maxon::String label(settings.GetString(DESC_NAME).GetUtf8());

  // The caller's link flag is necessary but not sufficient: a type that can never be a port stays
  // unconnectable even when the flag is set.
  bool connectable = settings.GetBool(kSettingLinkable) && !IsNeverPortType(hostType);
  bool primary = false;
  // The displacement node follows its own list and ignores the link flag. Its normal and vector
  // inputs are also marked primary, which stays false for the parameters of other owners.
  if (ownerKey == EntryIds::kDisplacement) {
    connectable = IsDisplacementPortParameter(id);
    primary = id == ParamIds::kNormalDisplacementInput || id == ParamIds::kVectorDisplacementInput;
  }
  // Comes last so that it overrides both the link flag and the displacement rule. Bundles and the
  // subsurface radius accept connections whatever the settings say.
  if (hostType == CUSTOMDATATYPE_GRADIENT || hostType == CUSTOMDATATYPE_SPLINE || id == ParamIds::kStandardSurfaceSubsurfaceRadius) connectable = true;

  const maxon::CString enableCondition = PortConditionsByShader(ownerKey, id);
  const maxon::CString showCondition(PortConditionsDataType(ownerKey, id));
  const maxon::Id port = ToHostId(portId);
  // A button holds no value, so it leaves before a default is looked up. It still gets its enable
  // and show conditions.
  if (hostType == DTYPE_BUTTON) return builder.AddCommand(port, label, groupId, enableCondition, showCondition);

  const maxon::Data defaultValue = DefaultValueFromHostContainer(id, hostType, values);
  if (hostType == DTYPE_MATRIX) {
    // The typed pointer is null when the default holds something other than a matrix. That is
    // reported as an error naming the port, because the reference passed below needs a real
    // matrix.
    const Matrix* matrix = defaultValue.GetTypedPtr<Matrix>();
    if (!matrix) return maxon::Error(maxon::String(("The value of matrix parameter " + portId + " is not a matrix").c_str()));
    return DescribeMatrixParameter(builder, portId, label, groupId, parentFolderId, primary, enableCondition,
                                   showCondition, *matrix);
  }

  TypeAndGui type = TypeAndGuiOf(hostType, settings);
  // A port without a data type would make the whole node impossible to add; an item of a type
  // the host could not resolve (a resource data type not registered) fails its node instead.
  if (type.dataType.IsEmpty())
    return maxon::Error(maxon::String(("Parameter " + portId + " has host data type " + std::to_string(hostType) +
                                       ", which no node port holds").c_str()));
  // 0 keeps the widget chosen from the host type. Any other id replaces the widget only; the data
  // type stays as mapped.
  if (customGuiId != 0) type.gui = CustomGuiId(customGuiId);
  RETURN_ON_ERROR(builder.DescribeParameter(port, label, type.dataType, type.gui, groupId, parentFolderId, primary,
                                            enableCondition, showCondition, defaultValue, connectable, primary));
  // Hidden parameters still become ports, so their values exist on the node. The constant
  // condition "false" just keeps them out of the interface.
  if (settings.GetBool(DESC_HIDE)) RETURN_ON_ERROR(builder.SetShowCondition(maxon::DATADESCRIPTION_CATEGORY_GUI, maxon::CString("false")));
  if (settings.GetBool(DESC_SCALEH)) RETURN_ON_ERROR(builder.SetScaleHorizontal(maxon::DATADESCRIPTION_CATEGORY_GUI, true));
  RETURN_ON_ERROR(DescribeExtras(builder, hostType, settings));
  // Ends this port's entry. Attributes set on the builder afterwards would no longer belong to it,
  // so additions go above this line.
  return builder.Finalize();
}

// Walks the host's description once and emits entries in the order it delivers them. Default
// values come from a freshly allocated shader of the same type, so they are the host's own initial
// values.
maxon::Result<void> DescribeHostShaderNode(OstrelNodeBuilder& builder, Int32 hostShaderType,
                                           const ExcludedHostParamIds& excludedMap) {
  // Tested before the table lookup, since the Substance inputs are fixed and need neither a table
  // entry nor a host description.
  if (hostShaderType == Xsubstance) return DescribeSubstanceShaderNode(builder);
  const C4DShaderEntry* entry = OstrelShaderNetwork::FindC4DShaderEntry(hostShaderType);
  if (!entry) return maxon::OK;
  // The shader exists only to supply defaults. values points into it, so it has to stay alive
  // until the walk is over; the deleter returns it to the host on every exit, including early
  // errors.
  const std::unique_ptr<BaseShader, void (*)(BaseShader*)> shader(BaseShader::Alloc(hostShaderType),
                                                                   [](BaseShader* s) { BaseShader::Free(s); });
  if (!shader) return maxon::OK;
  const BaseContainer* values = shader->GetDataInstance();
  const std::unique_ptr<Description, void (*)(Description*)> description(Description::Alloc(),
                                                                        [](Description* d) { Description::Free(d); });
  if (!description) return maxon::OK;
  description->LoadDescription(hostShaderType);

  // Merges the exclusions that hold for every shader, stored under key 0, with those of this
  // shader type. The set is a local copy because the walk adds nested groups to it.
  std::set<Int32> excluded;
  for (const Int32 key : {0, hostShaderType})
    if (const auto it = excludedMap.find(key); it != excludedMap.end()) excluded.insert(it->second.begin(), it->second.end());
  static const C4DOxParamSet kNoParams("");
  const C4DOxParamSet* found = SharedGVShaderTranslatorUtil()->GetEntryParameters(entry->name.GetUtf8().c_str());
  const C4DOxParamSet& params = found ? *found : kNoParams;

  void* browse = description->BrowseInit();
  // Ends the browse on every way out of the loop, including the returns inside RETURN_ON_ERROR. It
  // is declared after description and is therefore destroyed first, while the description it
  // browses still exists.
  struct BrowseEnd {
    Description* description;
    void*& handle;
    ~BrowseEnd() { description->BrowseFree(handle); }
  } browseEnd{description.get(), browse};
  const BaseContainer* settings = nullptr;
  DescID id, parent;
  while (description->GetNext(browse, &settings, id, parent)) {
    if (!settings || id.GetDepth() == 0) continue;
    const Int32 itemId = id[0].id;
    const Int32 hostType = id[0].dtype;
    const Int32 parentId = parent.GetDepth() > 0 ? parent[0].id : kDescriptionRootId;
    // Only groups are matched by their own id here. A parameter or separator is left out through
    // its parent, so listing a parameter's id alone does not remove it.
    if (hostType == DTYPE_GROUP && excluded.count(itemId)) continue;
    // Passes the exclusion down the tree. If group 10 is excluded and holds group 20, then 20
    // joins the set and its items are skipped in turn. This needs a parent to arrive before its
    // children in the walk.
    if (excluded.count(parentId)) {
      if (hostType == DTYPE_GROUP) excluded.insert(itemId);
      continue;
    }
    if (hostShaderType == Xvertexmap && itemId == kVertexMapFields) continue;
    const maxon::String label(settings->GetString(DESC_NAME).GetUtf8());
    // Items directly below the description's root get an empty group id. Others name their group
    // through the same GroupPortId call that produced the group's own id, so the two always match.
    const maxon::Id groupId = parentId == kDescriptionRootId ? maxon::Id() : ToHostId(GroupPortId(parentId, ""));
    // A parameter can be folded under another parameter. The folder is named by that parameter's
    // port id, not by a group id.
    const Int32 folder = settings->GetInt32(DESC_PARENT_COLLAPSE, kNoFolder);
    const maxon::Id folderId = folder == kNoFolder ? maxon::Id() : ToHostId(ParamPortIdByHostId(params, folder, ""));
    const maxon::Id ownId = ToHostId(GroupPortId(itemId, ""));

    if (hostType == DTYPE_GROUP) {
      RETURN_ON_ERROR(builder.AddGroup(ownId, label, groupId, maxon::CString(),
                                       maxon::CString(PortConditionsModeAndColorCorrect(hostShaderType, itemId)),
                                       settings->GetInt32(DESC_COLUMNS, 1), settings->GetBool(DESC_DEFAULT), true, true));
      continue;
    }
    if (hostType == DTYPE_SEPARATOR) {
      RETURN_ON_ERROR(builder.AddSeparator(ownId, groupId));
      continue;
    }
    // The settings belong to the description and are const, so the changes below go into a copy
    // made for this one item.
    BaseContainer copy = *settings;
    // The noise popup is replaced by the table above. DescribeExtras later finds it under
    // DESC_CYCLE like any other cycle.
    if (hostShaderType == Xnoise && itemId == SLA_NOISE_NOISE) copy.SetContainer(DESC_CYCLE, NoiseTypeCycle());
    // Exactly the parameters that map to a renderer parameter take connections.
    if (entry->params.count(itemId)) copy.SetBool(kSettingLinkable, true);
    RETURN_ON_ERROR(DescribeHostParameter(builder, hostShaderType, ParamPortIdByHostId(params, itemId, ""), id, copy,
                                          values, groupId, folderId, 0));
  }
  return maxon::OK;
}

// Builds the settings the host description would otherwise supply and sends them through
// DescribeHostParameter, so these ports behave like walked ones. The group comes first because the
// ports refer to its id.
maxon::Result<void> DescribeSubstanceShaderNode(OstrelNodeBuilder& builder) {
  const maxon::Id groupId = ToHostId(GroupPortId(805, ""));
  RETURN_ON_ERROR(builder.AddGroup(groupId, maxon::String("Shader Properties"), maxon::Id(), maxon::CString(),
                                   maxon::CString(), 1, true, true, true));

  // The asset is a link restricted to Substance assets. Only the key ID_SUBSTANCE_ASSET counts, as
  // DescribeExtras reads the container's ids. noValues is empty because there is no shader
  // instance to take a default from.
  BaseContainer asset;
  asset.SetString(DESC_NAME, String("Asset"));
  BaseContainer accepted;
  accepted.SetBool(ID_SUBSTANCE_ASSET, true);
  asset.SetContainer(DESC_ACCEPT, accepted);
  const BaseContainer noValues;
  RETURN_ON_ERROR(DescribeHostParameter(builder, Xsubstance, substance::ASSET.name.GetCString(),
                                        DescID(DescLevel(substance::ASSET.id, DTYPE_BASELISTLINK, 0)),
                                        asset, &noValues, groupId, maxon::Id(), 0));

  // The cycle makes the channel a popup, and its single entry, 0, is a prompt that matches the
  // default of 0. Real output ids arrive once an asset is set, when ReactToSubstanceAsset writes
  // the channel.
  BaseContainer channel;
  channel.SetString(DESC_NAME, String("Channel"));
  BaseContainer choices;
  choices.SetString(0, String("<select Substance Asset>"));
  channel.SetContainer(DESC_CYCLE, choices);
  BaseContainer channelValues;
  channelValues.SetInt32(substance::CHANNEL.id, 0);
  RETURN_ON_ERROR(DescribeHostParameter(builder, Xsubstance, substance::CHANNEL.name.GetCString(),
                                        DescID(DescLevel(substance::CHANNEL.id, DTYPE_LONG, 0)),
                                        channel, &channelValues, groupId, maxon::Id(), 0));

  // Described by hand because it needs the internal-hidden flag, which DescribeHostParameter does
  // not set. ReactToSubstanceAsset stores the formatted list of the asset's outputs in this port,
  // so it must exist even though the user does not see it.
  RETURN_ON_ERROR(builder.AddPort(kPortKindInput, ui::AVAILABLE_CHANNELS, maxon::String(),
                                  DataTypeIdForParamType(OX_TYPE_STRING), false));
  RETURN_ON_ERROR(builder.SetGuiId(ui::HOST_UI_STRING));
  RETURN_ON_ERROR(builder.SetGui(groupId));
  RETURN_ON_ERROR(builder.SetDataBool(true));
  RETURN_ON_ERROR(builder.SetShowCondition(maxon::DATADESCRIPTION_CATEGORY_GUI, maxon::CString("false")));
  RETURN_ON_ERROR(builder.SetInternalHidden(maxon::DATADESCRIPTION_CATEGORY_DATA, true));
  RETURN_ON_ERROR(builder.Finalize());

  // A string port whose widget is swapped for the colour space chooser by the custom GUI id. Its
  // default is the automatic keyword.
  BaseContainer colorSpace;
  colorSpace.SetString(DESC_NAME, String("Color space"));
  BaseContainer colorSpaceValues;
  colorSpaceValues.SetString(substance::COLOR_SPACE.id, String(kColorSpaceAuto));
  return DescribeHostParameter(builder, Xsubstance, substance::COLOR_SPACE.name.GetCString(),
                               DescID(DescLevel(substance::COLOR_SPACE.id, DTYPE_STRING, 0)),
                               colorSpace, &colorSpaceValues, groupId, maxon::Id(), kColorSpaceCustomGuiId);
}
