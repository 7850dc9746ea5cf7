// Modeling commands run on objects of a document.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_baselist.h"

class BaseDocument;
class BaseObject;

enum : Int32 {
  // Turns an object into editable objects (its generated geometry) and returns them.
  MCOMMAND_MAKEEDITABLE = 230,
  // Builds the current state of an object (generators evaluated) and returns it as new objects.
  MCOMMAND_CURRENTSTATETOOBJECT = 245,
};

enum MODELINGCOMMANDMODE : Int32 { MODELINGCOMMANDMODE_ALL = 0 };

struct ModelingCommandData {
  BaseDocument* doc = nullptr;
  BaseObject* op = nullptr;
  BaseContainer* bc = nullptr;
  MODELINGCOMMANDMODE mode = MODELINGCOMMANDMODE_ALL;
  // Filled by the command with new objects that belong to the caller; the array itself is
  // freed with the data.
  AtomArray* result = nullptr;

  ModelingCommandData() = default;
  ModelingCommandData(const ModelingCommandData&) = delete;
  ModelingCommandData& operator=(const ModelingCommandData&) = delete;
  ~ModelingCommandData() { AtomArray::Free(result); }
};

// Runs a modeling command; false when the command is unknown or has nothing to work on.
Bool SendModelingCommand(Int32 command, ModelingCommandData& data);

class BaseThread;

// Builds the geometry of a primitive generator type from its parameters (written over the
// type's defaults); the caller owns the result. Null for a type that generates nothing.
BaseObject* GeneratePrimitive(BaseDocument* doc, Int32 type, const BaseContainer& bc, Float lod, Bool isoparm,
                              BaseThread* thread);
#pragma GCC visibility pop
