/*
 * Builds node descriptions in two stages. An entry operation calls StartEntry, the setters then
 * collect attributes in entrySections, one dictionary per section, and Finalize appends each
 * dictionary to the matching definition in nodeSections. StoreNodeDescriptions finally hands those
 * definitions to the database under nodeId. The order is therefore StartNode, any number of
 * entries each closed by Finalize, then StoreNodeDescriptions; an entry still open at that point
 * is not stored. AddPort and DescribeParameter leave their entry open so that the caller can add
 * attributes, while the group, separator, command, attribute and output port operations close
 * theirs.
 */
#include "plugin/shader/node/OstrelNodeBuilder.h"

#include "maxon/uiconversions.h"
#include "plugin/shader/node/NodeCommandRegistration.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/graph/NodeGraphTypes.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/node/OstrelDescriptionDatabase.h"

namespace dk = DescriptionKeys;

namespace {

// Linear search that keeps the sections in the order they were made. The result points into the
// vector, so it may dangle as soon as another section is appended; use it at once and don't keep
// it.
template <class T>
T* FindSection(std::vector<std::pair<maxon::Id, T>>& sections, const maxon::Id& id) {
  for (auto& [key, value] : sections)
    if (key == id) return &value;
  return nullptr;
}

// Null is tested before the text is read, so a null pointer and an empty text both give the null
// Id.
maxon::Id NamedKey(const char* key) { return key && *key ? maxon::Id(key) : maxon::Id(); }

}  // namespace

OstrelNodeBuilder::OstrelNodeBuilder(OstrelDescriptionDatabase* database) : database(database) {}

OstrelNodeBuilder::~OstrelNodeBuilder() = default;

// Definitions that StoreNodeDescriptions has not stored yet are lost here. The current entry and
// previewPortPending are left as they are.
void OstrelNodeBuilder::StartNode(const maxon::Id& id) {
  nodeSections.clear();
  nodeId = id;
}

// Makes no section yet: the identifier, command and classification are only remembered, and
// FindOrInsert copies them into each section when its first attribute is written. An entry that
// gets no attribute thus adds nothing to the node. The callers set entryKind themselves, as it is
// not a parameter here.
void OstrelNodeBuilder::StartEntry(const maxon::Id& id, const maxon::Id& command, const maxon::Id& classification) {
  entryCommand = command;
  entryClassification = classification;
  entrySections.clear();
  entryId = id;
}

// The swap hands the dictionaries over without copying them and leaves entrySections empty, while
// entryId, entryCommand and entryClassification stay, so a setter called afterwards would begin
// new sections for the same entry.
std::vector<std::pair<maxon::Id, maxon::DataDictionary>> OstrelNodeBuilder::TakeEntrySections() {
  std::vector<std::pair<maxon::Id, maxon::DataDictionary>> taken;
  taken.swap(entrySections);
  return taken;
}

// Needs a StartEntry first, since a new section takes its three leading attributes from the
// current entry. The pointer holds only until another section is made for this entry, because
// entrySections may then move its elements.
maxon::Result<maxon::DataDictionary*> OstrelNodeBuilder::FindOrInsert(const maxon::Id& sectionId) {
  if (maxon::DataDictionary* found = FindSection(entrySections, sectionId)) return found;
  entrySections.emplace_back(sectionId, maxon::DataDictionary());
  maxon::DataDictionary& section = entrySections.back().second;
  section.Set(maxon::DESCRIPTION_BASE_IDENTIFIER, maxon::Data(entryId));
  section.Set(dk::COMMAND, maxon::Data(entryCommand));
  section.Set(dk::CLASSIFICATION, maxon::Data(entryClassification));
  return &section;
}

// The setters below all go through here, so a section exists only once something has been written
// to it. They must run before Finalize: it clears entrySections, and a later call would start a
// second dictionary with the old identifier.
maxon::Result<void> OstrelNodeBuilder::SetAttribute(const maxon::Id& sectionId, const maxon::Id& key,
                                                    const maxon::Data& value) {
  maxon::Result<maxon::DataDictionary*> section = FindOrInsert(sectionId);
  if (!section) return section.GetError();
  section.GetValue()->Set(key, value);
  return maxon::OK;
}

// The value is stored as given and not compared with the data type of the port, so the caller has
// to pass a matching one.
maxon::Result<void> OstrelNodeBuilder::SetData(const maxon::Data& value) {
  return SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, value);
}
// The flag means hide, the opposite of the showInNodeGraph parameters, which is why callers
// negate: showInNodeGraph true arrives here as false and the port stays visible.
maxon::Result<void> OstrelNodeBuilder::SetDataBool(bool hide) {
  return SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, dk::HIDEPORTINNODEGRAPH, maxon::Data(hide));
}
maxon::Result<void> OstrelNodeBuilder::SetString(const maxon::String& label) {
  return SetAttribute(dk::STRINGS, dk::TRANSLATEDSTRING, maxon::Data(label));
}
// Writes the group the entry sits in; the kind of control that shows it is written by SetGuiId.
maxon::Result<void> OstrelNodeBuilder::SetGui(const maxon::Id& groupId) {
  return SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI, maxon::DESCRIPTION_UI_BASE_GROUPID, maxon::Data(groupId));
}
maxon::Result<void> OstrelNodeBuilder::SetGuiId(const maxon::Id& guiTypeId) {
  return SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI, maxon::DESCRIPTION_UI_BASE_GUITYPEID, maxon::Data(guiTypeId));
}
// Writes the condition even when it is empty. DescribeParameter and AddCommand test for that
// first, so that an entry without a condition has no such attribute.
maxon::Result<void> OstrelNodeBuilder::SetEnableCondition(const maxon::Id& section, const maxon::CString& condition) {
  return SetAttribute(section, dk::ENABLE, maxon::Data(condition));
}
maxon::Result<void> OstrelNodeBuilder::SetShowCondition(const maxon::Id& section, const maxon::CString& condition) {
  return SetAttribute(section, dk::SHOW, maxon::Data(condition));
}
maxon::Result<void> OstrelNodeBuilder::SetGroupDefaultOpen(const maxon::Id& section, bool open) {
  return SetAttribute(section, dk::GROUPDEFAULTOPEN, maxon::Data(open));
}
maxon::Result<void> OstrelNodeBuilder::SetScaleHorizontal(const maxon::Id& section, bool scale) {
  return SetAttribute(section, dk::SCALEH, maxon::Data(scale));
}
// The limit is stored in whichever section the caller names and is not checked against the
// maximum, the default or the data type.
maxon::Result<void> OstrelNodeBuilder::SetMinValue(const maxon::Id& section, const maxon::Data& value) {
  return SetAttribute(section, maxon::DESCRIPTION_DATA_BASE_MINVALUE, value);
}
maxon::Result<void> OstrelNodeBuilder::SetMaxValue(const maxon::Id& section, const maxon::Data& value) {
  return SetAttribute(section, maxon::DESCRIPTION_DATA_BASE_MAXVALUE, value);
}
maxon::Result<void> OstrelNodeBuilder::SetUnit(const maxon::Id& section, const maxon::Id& unit) {
  return SetAttribute(section, maxon::DESCRIPTION_DATA_BASE_UNIT, maxon::Data(unit));
}
maxon::Result<void> OstrelNodeBuilder::SetTextureHandling(const maxon::Id& section, bool handling) {
  return SetAttribute(section, dk::TEXTUREHANDLING, maxon::Data(handling));
}
maxon::Result<void> OstrelNodeBuilder::SetAcceptedTypes(const maxon::Id& section, const std::vector<maxon::Id>& types) {
  return SetAttribute(section, dk::ACCEPT, maxon::Data(types));
}
maxon::Result<void> OstrelNodeBuilder::SetInternalHidden(const maxon::Id& section, bool hidden) {
  return SetAttribute(section, dk::INTERNALHIDDEN, maxon::Data(hidden));
}
// Calls with a null or empty key all write under the null Id, so within one section of an entry
// they address the same attribute.
maxon::Result<void> OstrelNodeBuilder::SetNamedInt(const maxon::Id& section, const char* key, Int32 value) {
  return SetAttribute(section, NamedKey(key), maxon::Data(value));
}
maxon::Result<void> OstrelNodeBuilder::SetNamedBool(const maxon::Id& section, const char* key, bool value) {
  return SetAttribute(section, NamedKey(key), maxon::Data(value));
}
maxon::Result<void> OstrelNodeBuilder::SetNamedStringArray(const maxon::Id& section, const char* key,
                                                           const std::vector<maxon::String>& values) {
  return SetAttribute(section, NamedKey(key), maxon::Data(values));
}
maxon::Result<void> OstrelNodeBuilder::SetNamedValueArray(const maxon::Id& section, const char* key,
                                                          const std::vector<maxon::Data>& values) {
  return SetAttribute(section, NamedKey(key), maxon::Data(values));
}

// Returns the node's definition for a section, made on first use. The pointer may dangle once a
// further section is made, so callers use it before asking for the next one.
maxon::Result<maxon::DataDescriptionDefinition*> OstrelNodeBuilder::GetSectionDefinition(const maxon::Id& sectionId) {
  if (maxon::DataDescriptionDefinition* found = FindSection(nodeSections, sectionId)) return found;
  // Built as a local and appended only when each step has succeeded; a failure therefore leaves no
  // half-made section that a later call would find and take as complete.
  maxon::DataDescriptionDefinition definition;
  if (sectionId == maxon::DATADESCRIPTION_CATEGORY_DATA) {
    maxon::DataDictionary info;
    info.Set(dk::INFO_CLASSIFICATION, maxon::Data(dk::CLASS_NODE));
    if (maxon::Result<void> set = definition.SetInfo(info); !set) return set.GetError();
  }
  // The include has to be added here, before the definition is handed out, so that it precedes the
  // node's own entries.
  maxon::DataDictionary include;
  include.Set(maxon::DESCRIPTION_BASE_IDENTIFIER, maxon::Data(dk::BASE_NODE));
  include.Set(dk::COMMAND, maxon::Data(dk::CMD_INCLUDE));
  include.Set(dk::INCLUDE, maxon::Data(dk::BASE_NODE));
  if (maxon::Result<void> added = definition.AddEntry(include); !added) return added.GetError();
  nodeSections.emplace_back(sectionId, definition);
  return &nodeSections.back().second;
}

// The category goes into the info of the "gui" section, so the classification that the "data"
// section carries in its own info is not touched.
maxon::Result<void> OstrelNodeBuilder::SetMenuCategory(const maxon::Id& categoryId) {
  maxon::Result<maxon::DataDescriptionDefinition*> gui = GetSectionDefinition(maxon::DATADESCRIPTION_CATEGORY_GUI);
  if (!gui) return gui.GetError();
  maxon::DataDictionary info;
  info.Set(dk::INFO_MENUCATEGORY, maxon::Data(categoryId));
  return gui.GetValue()->SetInfo(info);
}

// Writes straight into the node's strings section and bypasses the current entry, so it can be
// called while an entry is open without disturbing it.
maxon::Result<void> OstrelNodeBuilder::SetExportedString(const maxon::String& text) {
  maxon::Result<maxon::DataDescriptionDefinition*> strings = GetSectionDefinition(dk::STRINGS);
  if (!strings) return strings.GetError();
  maxon::DataDictionary name;
  name.Set(maxon::DESCRIPTION_BASE_IDENTIFIER, maxon::Data(dk::OBJECT_NAME));
  name.Set(dk::COMMAND, maxon::Data(dk::CMD_EXPORTEDSTRING));
  name.Set(dk::TRANSLATEDSTRING, maxon::Data(text));
  return strings.GetValue()->AddEntry(name);
}

// The database pointer is used without a test, so the builder must have been given one by now. The
// sections are cleared only after all have been stored: after a failure they stay, and a second
// call would store the earlier ones again.
maxon::Result<void> OstrelNodeBuilder::StoreNodeDescriptions() {
  for (const auto& [sectionId, definition] : nodeSections) {
    if (maxon::Result<void> stored = database->StoreSection(sectionId, nodeId, maxon::Id(), definition); !stored)
      return stored;
  }
  nodeSections.clear();
  return maxon::OK;
}

// Opens a port entry and leaves it open for further attributes; the caller ends it with Finalize.
maxon::Result<void> OstrelNodeBuilder::AddPort(maxon::Int kind, const maxon::Id& portId, const maxon::String& name,
                                               const maxon::Id& dataTypeId, bool connectable) {
  entryKind = kind;
  // An output is never a constant parameter, whatever connectable says. An input with connectable
  // false gives entryNotConstant false and so CONSTANTPARAMETER true; with connectable true it
  // gives CONSTANTPARAMETER false.
  entryNotConstant = kind == kPortKindOutput || connectable;
  StartEntry(portId, dk::CMD_ATTRIBUTE, kind != kPortKindInput ? dk::CLASS_OUTPUT : dk::CLASS_INPUT);
  if (maxon::Result<void> set = SetString(name); !set) return set;
  if (maxon::Result<void> set = SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA,
                                             maxon::DESCRIPTION_DATA_BASE_DATATYPE, maxon::Data(dataTypeId)); !set) return set;
  return SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, dk::CONSTANTPARAMETER, maxon::Data(!entryNotConstant));
}

// Extends the entry opened by AddPort, which is called virtually, so a derived builder's own
// AddPort is used. Unpopulated group, folder and condition arguments leave their attributes out
// instead of writing empty ones.
maxon::Result<void> OstrelNodeBuilder::DescribeParameter(const maxon::Id& portId, const maxon::String& name,
                                                         const maxon::Id& dataTypeId, const maxon::Id& guiTypeId,
                                                         const maxon::Id& parentGroupId, const maxon::Id& parentFolderId,
                                                         bool showInNodeGraph, const maxon::CString& enableCondition,
                                                         const maxon::CString& showCondition,
                                                         const maxon::Data& defaultValue, bool connectable,
                                                         bool isConverterPort) {
  if (maxon::Result<void> added = AddPort(kPortKindInput, portId, name, dataTypeId, connectable); !added) return added;
  if (maxon::Result<void> set = SetGuiId(guiTypeId); !set) return set;
  if (parentGroupId.IsPopulated())
    if (maxon::Result<void> set = SetGui(parentGroupId); !set) return set;
  if (parentFolderId.IsPopulated()) {
    if (maxon::Result<void> set = SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI, dk::PARENTFOLDERID, maxon::Data(parentFolderId)); !set)
      return set;
    // Written only together with a parent folder, which starts closed.
    if (maxon::Result<void> set = SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI, dk::PARENTFOLDERIDDEFAULTOPEN, maxon::Data(false)); !set)
      return set;
  }
  if (maxon::Result<void> set = SetDataBool(!showInNodeGraph); !set) return set;
  if (enableCondition.IsPopulated())
    if (maxon::Result<void> set = SetEnableCondition(maxon::DATADESCRIPTION_CATEGORY_GUI, enableCondition); !set) return set;
  if (showCondition.IsPopulated())
    if (maxon::Result<void> set = SetShowCondition(maxon::DATADESCRIPTION_CATEGORY_GUI, showCondition); !set) return set;
  if (maxon::Result<void> set = SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, dk::ISCONVERTERPORT, maxon::Data(isConverterPort)); !set)
    return set;
  return SetData(defaultValue);
}

// Moves the open entry into the node: each of its sections becomes one entry of the node section
// with the same Id. An entry with "data" and "gui" dictionaries, for example, adds one entry to
// each of these two definitions and none to the strings. If a step fails, the sections already
// added stay in the node and the entry remains until the next StartEntry drops it.
maxon::Result<void> OstrelNodeBuilder::Finalize() {
  for (const auto& [sectionId, entry] : entrySections) {
    // Looked up anew for each section, since making a missing definition can move the others.
    maxon::Result<maxon::DataDescriptionDefinition*> definition = GetSectionDefinition(sectionId);
    if (!definition) return definition.GetError();
    if (maxon::Result<void> added = definition.GetValue()->AddEntry(entry); !added) return added;
  }
  entrySections.clear();
  return maxon::OK;
}

// Unlike the free function AddOutputPort, this calls AddPort and Finalize virtually, so a derived
// builder's versions run, and the caller chooses the default value.
maxon::Result<void> OstrelNodeBuilder::AddDefaultedOutputPort(const maxon::Id& portId, const maxon::String& name,
                                                              const maxon::Id& dataTypeId,
                                                              const maxon::Data& defaultValue, bool showInNodeGraph) {
  if (maxon::Result<void> added = AddPort(kPortKindOutput, portId, name, dataTypeId, true); !added) return added;
  if (maxon::Result<void> set = SetDataBool(!showInNodeGraph); !set) return set;
  if (maxon::Result<void> set = SetData(defaultValue); !set) return set;
  if (maxon::Result<void> set = SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, dk::ISPREVIEWPORT, maxon::Data(previewPortPending)); !set)
    return set;
  if (maxon::Result<void> set = SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, dk::ISCONVERTERPORT, maxon::Data(previewPortPending)); !set)
    return set;
  // Cleared only after both attributes are written, so a failure before this point leaves the mark
  // for the next output port; a failure in Finalize does not.
  previewPortPending = false;
  return Finalize();
}

// Writes only the strings and "gui" sections, so a group has no entry in the node's "data"
// section. The parent group is written even when it is unpopulated, unlike in DescribeParameter.
maxon::Result<void> OstrelNodeBuilder::AddGroup(const maxon::Id& groupId, const maxon::String& name,
                                                const maxon::Id& parentGroupId, const maxon::CString& enableCondition,
                                                const maxon::CString& showCondition, maxon::Int columns,
                                                bool defaultOpen, bool showInPortList, bool titleBar) {
  entryKind = kPortKindInput;
  entryNotConstant = false;
  StartEntry(groupId, dk::CMD_GROUP, dk::CLASS_DATA);
  if (maxon::Result<void> set = SetString(name); !set) return set;
  if (name.IsEmpty()) titleBar = false;
  // The keys are held as pointers to the named constants, and the loop below writes them in this
  // order, stopping at the first failure.
  const std::pair<const maxon::Id*, maxon::Data> gui[] = {
      {&dk::GROUPTITLEBAR, maxon::Data(titleBar)},
      {&maxon::DESCRIPTION_UI_BASE_GROUPID, maxon::Data(parentGroupId)},
      {&dk::GROUPCOLUMNS, maxon::Data(columns)},
      {&dk::GROUPDEFAULTOPEN, maxon::Data(defaultOpen)},
      {&dk::SHOWGROUPINPORTLIST, maxon::Data(showInPortList)},
      {&dk::ENABLE, maxon::Data(enableCondition)},
      {&dk::SHOW, maxon::Data(showCondition)},
  };
  for (const auto& [key, value] : gui)
    if (maxon::Result<void> set = SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI, *key, value); !set) return set;
  return Finalize();
}

// Has no label, so the "gui" section with the parent group is the only one made.
maxon::Result<void> OstrelNodeBuilder::AddSeparator(const maxon::Id& separatorId, const maxon::Id& parentGroupId) {
  entryKind = kPortKindInput;
  StartEntry(separatorId, dk::CMD_SEPARATOR, dk::CLASS_DATA);
  if (maxon::Result<void> set = SetGui(parentGroupId); !set) return set;
  return Finalize();
}

// Makes a "gui" and a strings section but no "data" section, as a button has no value. This only
// describes the button; what it does is registered elsewhere, for the presets by
// RegisterPresetCommands.
maxon::Result<void> OstrelNodeBuilder::AddCommand(const maxon::Id& commandId, const maxon::String& name,
                                                  const maxon::Id& parentGroupId,
                                                  const maxon::CString& enableCondition,
                                                  const maxon::CString& showCondition) {
  entryKind = kPortKindInput;
  entryNotConstant = false;
  StartEntry(commandId, dk::CMD_COMMAND, dk::CLASS_DATA);
  if (maxon::Result<void> set = SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI, dk::COMMANDTYPE, maxon::Data(maxon::Id("button"))); !set)
    return set;
  if (maxon::Result<void> set = SetString(name); !set) return set;
  if (maxon::Result<void> set = SetGui(parentGroupId); !set) return set;
  if (enableCondition.IsPopulated())
    if (maxon::Result<void> set = SetEnableCondition(maxon::DATADESCRIPTION_CATEGORY_GUI, enableCondition); !set) return set;
  if (showCondition.IsPopulated())
    if (maxon::Result<void> set = SetShowCondition(maxon::DATADESCRIPTION_CATEGORY_GUI, showCondition); !set) return set;
  return Finalize();
}

// Both the data type and the control are derived from the one type code, so they can't be chosen
// to disagree. The default value comes from the caller and has to fit that type. The entry is
// classified as data, not as an input, so it is no port.
maxon::Result<void> OstrelNodeBuilder::AddAttribute(const maxon::Id& attributeId, const maxon::String& name,
                                                    Int32 typeCode, const maxon::Id& parentGroupId,
                                                    const maxon::Data& defaultValue) {
  const maxon::Id dataTypeId = DataTypeIdForParamType(typeCode);
  const maxon::Id guiId = GuiIdForParamType(typeCode);
  entryKind = kPortKindInput;
  entryNotConstant = false;
  StartEntry(attributeId, dk::CMD_ATTRIBUTE, dk::CLASS_DATA);
  if (maxon::Result<void> set = SetString(name); !set) return set;
  if (maxon::Result<void> set = SetGui(parentGroupId); !set) return set;
  if (maxon::Result<void> set = SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA,
                                             maxon::DESCRIPTION_DATA_BASE_DATATYPE, maxon::Data(dataTypeId)); !set) return set;
  if (maxon::Result<void> set = SetGuiId(guiId); !set) return set;
  if (maxon::Result<void> set = SetData(defaultValue); !set) return set;
  return Finalize();
}

maxon::Result<void> OstrelNodeBuilder::AddPresetsGroup(const std::string& entryName) {
  const maxon::Id group("presets_group");
  // The group is finalized before its buttons, which name it as their parent. It has three
  // columns, one for each button, starts closed, is left out of the port list and keeps its title
  // bar because its name is not empty.
  if (maxon::Result<void> added = AddGroup(group, maxon::String("Presets"), maxon::Id(), maxon::CString(),
                                           maxon::CString(), 3, false, false, true);
      !added)
    return added;
  const std::pair<const char*, const char*> commands[] = {
      {"load_preset", "Load..."}, {"save_preset", "Save..."}, {"delete_preset", "Delete..."}};
  for (const auto& [id, label] : commands)
    if (maxon::Result<void> added = AddCommand(maxon::Id(id), maxon::String(label), group, maxon::CString(),
                                               maxon::CString());
        !added)
      return added;
  // Comes last, so the commands are registered only when the group and all three buttons were
  // added. The node Id is made from entryName, not taken from nodeId, so the caller must pass the
  // name that belongs to the current node.
  return RegisterPresetCommands(ShaderNodeId(entryName));
}

// The qualified calls to AddPort and Finalize bypass virtual dispatch: even when the builder is an
// OstrelParamBuilder, the base versions run and the port goes into the node's section definitions.
maxon::Result<void> AddOutputPort(OstrelNodeBuilder& builder, const maxon::Id& portId, const maxon::String& name,
                                  const maxon::Id& dataTypeId, bool showInNodeGraph) {
  const maxon::Data defaultValue = ZeroValueForDataType(dataTypeId);
  if (maxon::Result<void> added = builder.OstrelNodeBuilder::AddPort(kPortKindOutput, portId, name, dataTypeId, true);
      !added)
    return added;
  if (maxon::Result<void> set = builder.SetDataBool(!showInNodeGraph); !set) return set;
  if (maxon::Result<void> set = builder.SetData(defaultValue); !set) return set;
  // Read once, before the flag is cleared, so that both attributes get the same value. With the
  // flag set, the first output port stores true in both and the following ones store false.
  const maxon::Data preview(builder.previewPortPending);
  if (maxon::Result<void> set = builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, dk::ISPREVIEWPORT, preview); !set) return set;
  if (maxon::Result<void> set = builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, dk::ISCONVERTERPORT, preview); !set) return set;
  builder.previewPortPending = false;
  return builder.OstrelNodeBuilder::Finalize();
}

// Replaces the type as well as the value, and has no failing path of its own.
maxon::Result<void> DataSetBool(maxon::Data& data, bool value) {
  data = maxon::Data(value);
  return maxon::OK;
}
