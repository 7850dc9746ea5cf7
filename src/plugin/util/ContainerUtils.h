// Helpers over host containers, values and node parameters: node data containers, locked
// value groups, custom data, graph-node layout, menu searches, strings, file names and
// text-to-number conversions.
#pragma once
#include <map>
#include <string>
#include "c4d_types.h"

class BaseContainer;
class BaseList2D;
class Filename;
class GeData;
class String;
struct CustomDataType;
struct FileListRequest;

// The container a node keeps its settings in.
BaseContainer* GetNodeDataContainer(BaseList2D* node);
// The value type used to carry a description data type.
Int32 MapParameterDataType(Int32 descriptionType);
// Keeps the components of vector V equal while the boolean `lock` is on.
void SyncLockedVector(BaseContainer& data, Int32 changedId, Int32 vectorId, Int32 lockId);
// Keeps floats A and B equal while the boolean `lock` is on.
void SyncLockedFloatPair(BaseContainer& data, Int32 changedId, Int32 idA, Int32 idB, Int32 lockId);

// The type this system reports for a vector parameter measured in metres.
constexpr Int32 kMetreVectorDataType = 90000;
// The data type of the first parameter of the node's description whose first level is id
// (kMetreVectorDataType for a vector in metres); 0 for a null node or when none matches.
Int32 GetParameterDataType(const BaseList2D* node, Int32 id);
// Names the file of the container's entry in the host's request for files (the data of the
// message being handled). A request that collects files without their parameters gets no
// container and the id -1. Nothing happens without a request.
void SetFilenameParameter(const BaseContainer* data, Int32 id, const Filename& file, FileListRequest* request,
                          bool flag);

// Custom data payloads of a given custom type id; null when the value is of another type.
const CustomDataType* GetConstCustomData(const GeData& value, Int32 type);
CustomDataType* GetCustomData(GeData& value, Int32 type);
const CustomDataType* GetContainerCustomData(const BaseContainer& data, Int32 id, Int32 type);
CustomDataType* GetContainerCustomDataWritable(BaseContainer& data, Int32 id, Int32 type);
// The entry's payload, stored with the type's default content first when missing.
CustomDataType* GetOrCreateContainerCustomData(BaseContainer& data, Int32 id, Int32 type);

// Graph-node layout (sub-container 1000 of sub-container 1001 of the node's data).
void GetGraphNodePosition(const BaseList2D* node, Int32& x, Int32& y);
void GetGraphNodeBounds(const BaseList2D* node, Int32& x, Int32& y, Int32& right, Int32& bottom);
void EnsureGraphNodeLayout(BaseContainer& data, Float32 width, Float32 height);
// The layout sub-container of a graph node's data container (x under 100, y under 101),
// created with the editor's defaults when missing.
BaseContainer* GetGraphNodePositionContainer(BaseContainer& data, Float32 width, Float32 height);
void SetGraphNodeBounds(BaseList2D* node, Int32 x, Int32 y, Int32 right, Int32 bottom);

// Menu containers: string entries name commands, sub-containers are sub-menus titled by
// their entry 4. Entries are returned as the stored values.
const GeData* FindStringEntry(const BaseContainer& menu, const String& text);
const GeData* FindEntryBeforeString(const BaseContainer& menu, const String& text);
const GeData* FindSubMenuEntry(const BaseContainer* menu, const String& title);
BaseContainer* FindSubMenu(const BaseContainer* menu, const String& title);
const GeData* FindSubMenuEntryDeep(const BaseContainer* menu, const String& title);
BaseContainer* FindSubMenuDeep(const BaseContainer* menu, const String& title);
const GeData* FindSubMenuInsertPosition(const BaseContainer* menu, const String& title);
const GeData* SearchSubMenuEntry(const BaseContainer& menu, const String& title);
const GeData* SearchSubMenuEntryDeep(const BaseContainer& menu, const String& title);
// The same searches with a UTF-8 title.
const GeData* FindStringEntry(const BaseContainer& menu, const char* text);
const GeData* FindEntryBeforeString(const BaseContainer& menu, const char* text);
const GeData* FindSubMenuEntry(const BaseContainer* menu, const char* title);
BaseContainer* FindSubMenu(const BaseContainer* menu, const char* title);
const GeData* FindSubMenuEntryDeep(const BaseContainer* menu, const char* title);
BaseContainer* FindSubMenuDeep(const BaseContainer* menu, const char* title);

// The string under id, else the first non-empty one in sub-containers (id 1 skipped).
String FindStringInContainer(const BaseContainer& data, Int32 id);
// Replaces every token (in key order) by its value.
String ReplaceTokensInString(const String& text, const std::map<std::string, std::string>& tokens);
Filename FilenameFromCString(const char* text);
// The local file of an asset URL (empty when the host cannot resolve it); any other text
// as a file name unchanged.
Filename AssetPathToFilename(const String& path);
bool IsSameOrInsideFolder(const Filename& folder, const Filename& path);

// Number parsers: true when the whole text is a number in range; value 0 for an empty text.
bool ParseStdStringInt(const std::string& text, Int32& value);
bool ParseStdStringInt64(const std::string& text, Int64& value);
bool ParseStdStringUInt64(const std::string& text, UInt64& value);
bool ParseStdStringFloat(const std::string& text, Float& value);
bool ParseStdStringFloat32(const std::string& text, Float32& value);
