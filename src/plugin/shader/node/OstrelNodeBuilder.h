// OstrelNodeBuilder assembles the description of one node of the node space at a time:
// every port, group, separator, command or attribute is one entry, built as one dictionary
// per section ("data", "gui", "en-US") and appended to the node's section definitions when
// it is finalized; the finished sections are stored in the space's description database.
// Builders live on the stack of one registration pass (or, as OstrelParamBuilder, of one
// node instantiation) and touch nothing shared but the database they were given.
//
// An entry operation starts by dropping whatever an earlier entry left unfinished. Every
// section of an entry starts with its identifier, command and classification; every node
// section starts with the include of the base node ("data" also with the info classifying
// it as a node). Setters write one attribute of the current entry; they fail only when the
// host fails, and then write nothing.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "c4d.h"
#include "maxon/datadescriptiondefinition.h"

class OstrelDescriptionDatabase;

// Port kinds of AddPort.
enum : maxon::Int { kPortKindInput = 0, kPortKindOutput = 1 };

class OstrelNodeBuilder {
public:
  explicit OstrelNodeBuilder(OstrelDescriptionDatabase* database);
  virtual ~OstrelNodeBuilder();
  OstrelNodeBuilder(const OstrelNodeBuilder&) = delete;
  OstrelNodeBuilder& operator=(const OstrelNodeBuilder&) = delete;

  // Starts the next node: its sections are emptied and nodeId set.
  void StartNode(const maxon::Id& nodeId);
  const maxon::Id& GetNodeId() const { return nodeId; }

  // Entry operations (the three below are replaced by OstrelParamBuilder).
  virtual maxon::Result<void> AddPort(maxon::Int kind, const maxon::Id& portId, const maxon::String& name,
                                      const maxon::Id& dataTypeId, bool connectable);
  virtual maxon::Result<void> Finalize();
  // One input parameter port; the caller finalizes.
  virtual maxon::Result<void> DescribeParameter(const maxon::Id& portId, const maxon::String& name,
                                                const maxon::Id& dataTypeId, const maxon::Id& guiTypeId,
                                                const maxon::Id& parentGroupId, const maxon::Id& parentFolderId,
                                                bool showInNodeGraph, const maxon::CString& enableCondition,
                                                const maxon::CString& showCondition, const maxon::Data& defaultValue,
                                                bool connectable, bool isConverterPort);
  maxon::Result<void> AddDefaultedOutputPort(const maxon::Id& portId, const maxon::String& name,
                                             const maxon::Id& dataTypeId, const maxon::Data& defaultValue,
                                             bool showInNodeGraph);
  // A group with an empty name has no title bar; both conditions are written even when empty.
  maxon::Result<void> AddGroup(const maxon::Id& groupId, const maxon::String& name, const maxon::Id& parentGroupId,
                               const maxon::CString& enableCondition, const maxon::CString& showCondition,
                               maxon::Int columns, bool defaultOpen, bool showInPortList, bool titleBar);
  maxon::Result<void> AddSeparator(const maxon::Id& separatorId, const maxon::Id& parentGroupId);
  // A button; empty conditions are not written.
  maxon::Result<void> AddCommand(const maxon::Id& commandId, const maxon::String& name, const maxon::Id& parentGroupId,
                                 const maxon::CString& enableCondition, const maxon::CString& showCondition);
  maxon::Result<void> AddAttribute(const maxon::Id& attributeId, const maxon::String& name, Int32 typeCode,
                                   const maxon::Id& parentGroupId, const maxon::Data& defaultValue);
  // The group "Presets" with its load, save and delete buttons, whose node commands are
  // registered for the shader node of the entry.
  maxon::Result<void> AddPresetsGroup(const std::string& entryName);

  // Node level.
  maxon::Result<maxon::DataDescriptionDefinition*> GetSectionDefinition(const maxon::Id& sectionId);
  maxon::Result<void> SetMenuCategory(const maxon::Id& categoryId);
  // The node's display name.
  maxon::Result<void> SetExportedString(const maxon::String& text);
  // Stores every node section into the database (the first failure stops and is returned)
  // and empties the sections for the next node.
  maxon::Result<void> StoreNodeDescriptions();

  // The current entry's section dictionary, made when missing.
  maxon::Result<maxon::DataDictionary*> FindOrInsert(const maxon::Id& sectionId);
  maxon::Result<maxon::DataDictionary*> DataSection() { return FindOrInsert(maxon::DATADESCRIPTION_CATEGORY_DATA); }
  maxon::Result<maxon::DataDictionary*> GuiSection() { return FindOrInsert(maxon::DATADESCRIPTION_CATEGORY_GUI); }
  // Any attribute of the current entry.
  maxon::Result<void> SetAttribute(const maxon::Id& sectionId, const maxon::Id& key, const maxon::Data& value);

  maxon::Result<void> SetData(const maxon::Data& defaultValue);
  maxon::Result<void> SetDataBool(bool hidePortInNodeGraph);
  maxon::Result<void> SetString(const maxon::String& label);
  maxon::Result<void> SetGui(const maxon::Id& groupId);
  maxon::Result<void> SetGuiId(const maxon::Id& guiTypeId);
  maxon::Result<void> SetEnableCondition(const maxon::Id& sectionId, const maxon::CString& condition);
  maxon::Result<void> SetShowCondition(const maxon::Id& sectionId, const maxon::CString& condition);
  maxon::Result<void> SetGroupDefaultOpen(const maxon::Id& sectionId, bool open);
  maxon::Result<void> SetScaleHorizontal(const maxon::Id& sectionId, bool scale);
  maxon::Result<void> SetMinValue(const maxon::Id& sectionId, const maxon::Data& value);
  maxon::Result<void> SetMaxValue(const maxon::Id& sectionId, const maxon::Data& value);
  maxon::Result<void> SetUnit(const maxon::Id& sectionId, const maxon::Id& unit);
  maxon::Result<void> SetTextureHandling(const maxon::Id& sectionId, bool handling);
  maxon::Result<void> SetAcceptedTypes(const maxon::Id& sectionId, const std::vector<maxon::Id>& types);
  maxon::Result<void> SetInternalHidden(const maxon::Id& sectionId, bool hidden);
  // Attributes under keys made from a text (an empty text gives the null Id).
  maxon::Result<void> SetNamedInt(const maxon::Id& sectionId, const char* key, Int32 value);
  maxon::Result<void> SetNamedBool(const maxon::Id& sectionId, const char* key, bool value);
  maxon::Result<void> SetNamedStringArray(const maxon::Id& sectionId, const char* key,
                                          const std::vector<maxon::String>& values);
  maxon::Result<void> SetNamedValueArray(const maxon::Id& sectionId, const char* key,
                                         const std::vector<maxon::Data>& values);

  // When set, the next output port is the node's preview and converter port.
  bool previewPortPending = false;

protected:
  // Starts an entry of the given command and classification: the previous entry's sections
  // are dropped.
  void StartEntry(const maxon::Id& id, const maxon::Id& command, const maxon::Id& classification);
  // The current entry's sections (in the order they were made) and drops them.
  std::vector<std::pair<maxon::Id, maxon::DataDictionary>> TakeEntrySections();

  OstrelDescriptionDatabase* database;  // borrowed
  maxon::Id nodeId;
  std::vector<std::pair<maxon::Id, maxon::DataDescriptionDefinition>> nodeSections;
  maxon::Id entryId;
  maxon::Int entryKind = kPortKindInput;
  bool entryNotConstant = false;
  std::vector<std::pair<maxon::Id, maxon::DataDictionary>> entrySections;
  maxon::Id entryCommand;
  maxon::Id entryClassification;
};

// One output port whose default is the zero value of its type; the first after
// previewPortPending was set is the preview and converter port.
maxon::Result<void> AddOutputPort(OstrelNodeBuilder& builder, const maxon::Id& portId, const maxon::String& name,
                                  const maxon::Id& dataTypeId, bool showInNodeGraph);
// Stores a Bool into data, whatever it held.
maxon::Result<void> DataSetBool(maxon::Data& data, bool value);
