// Parameters of host nodes: their data containers, description data types, locked value
// groups and file names handed to the host's file requests.
#pragma once
#include "c4d_types.h"

class BaseContainer;
class BaseList2D;
class Filename;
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
inline constexpr Int32 kMetreVectorDataType = 90000;
// The data type of the first parameter of the node's description whose first level is id
// (kMetreVectorDataType for a vector in metres); 0 for a null node or when none matches.
Int32 GetParameterDataType(const BaseList2D* node, Int32 id);
// Names the file of the container's entry in the host's request for files (the data of the
// message being handled). A request that collects files without their parameters gets no
// container and the id -1. Nothing happens without a request.
void SetFilenameParameter(const BaseContainer* data, Int32 id, const Filename& file, FileListRequest* request,
                          bool flag);
