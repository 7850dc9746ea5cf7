// Registries of cameras, pixel filters, operators, shapes, volume shapes and procedural
// shapes.
#pragma once
#include <set>
#include <string>

#include "plugin/registry/AbstractOxNodeEntries.h"

// Like the filter, shape and volume infos below, it adds nothing to NodeEntryInfo; the inherited
// constructors let CreateInfo build it from the entry name.
class C4DOxCameraInfo : public NodeEntryInfo {
public:
  using NodeEntryInfo::NodeEntryInfo;
};
class C4DOxFilterInfo : public NodeEntryInfo {
public:
  using NodeEntryInfo::NodeEntryInfo;
};
class C4DOxShapeInfo : public NodeEntryInfo {
public:
  using NodeEntryInfo::NodeEntryInfo;
};
class C4DOxVolumeInfo : public NodeEntryInfo {
public:
  using NodeEntryInfo::NodeEntryInfo;
};

class C4DOxProceduralInfo : public NodeEntryInfo {
public:
  using NodeEntryInfo::NodeEntryInfo;
  // Parameter ids (entry name + "." + parameter name) whose change updates the procedural.
  std::set<Int32> triggerUpdateIds;
};

// Filled in two steps: CreateInfo sets hasSelection from the entry's parameters, ReadMetadata sets
// the rest.
class C4DOxOperatorInfo : public NodeEntryInfo {
public:
  using NodeEntryInfo::NodeEntryInfo;
  // Whether the entry has a parameter named "selection".
  bool hasSelection = true;
  bool visibleInEditor = true;
  // Stays empty unless the metadata gives a non-empty text.
  std::string menu;
  // ReadMetadata restores this same 2 before its lookup, so the two defaults must be changed
  // together.
  Int32 editorInsertMode = 2;
};

class C4DOxCameras : public AbstractOxNodeEntries {
public:
  static C4DOxCameras* GetInstance(bool build);
  Int32 GetNodeType() const override { return OX_NODE_CAMERA; }
  NodeEntryInfo* CreateInfo(const char* name) override { return new C4DOxCameraInfo(name); }
};

class C4DOxFilters : public AbstractOxNodeEntries {
public:
  static C4DOxFilters* GetInstance(bool build);
  Int32 GetNodeType() const override { return OX_NODE_FILTER; }
  NodeEntryInfo* CreateInfo(const char* name) override { return new C4DOxFilterInfo(name); }
};

class C4DOxOperators : public AbstractOxNodeEntries {
public:
  static C4DOxOperators* GetInstance(bool build);
  // Colour of operator graph nodes whose entry is registered here.
  static Vector GetNodeColor();
  Int32 GetNodeType() const override { return OX_NODE_OPERATOR; }
  NodeEntryInfo* CreateInfo(const char* name) override;
  void ReadMetadata(NodeEntryInfo* info, const OtNodeEntry* entry) override;
};

// Every shape, volume and procedural shapes included.
class C4DOxShapes : public AbstractOxNodeEntries {
public:
  static C4DOxShapes* GetInstance(bool build);
  Int32 GetNodeType() const override { return OX_NODE_SHAPE; }
  // Turns no name away, unlike the volume and procedural registries, so entries they leave out
  // still get an info here.
  NodeEntryInfo* CreateInfo(const char* name) override { return new C4DOxShapeInfo(name); }
};

// Shares its node type with C4DOxShapes; the derived type is what narrows it to volumes.
class C4DOxVolumes : public AbstractOxNodeEntries {
public:
  static C4DOxVolumes* GetInstance(bool build);
  Int32 GetNodeType() const override { return OX_NODE_SHAPE; }
  Int32 GetDerivedType() const override { return OX_NODE_SHAPE_VOLUME; }
  // Returns null for the two volume names that are represented by other objects, so a caller must
  // check the result.
  NodeEntryInfo* CreateInfo(const char* name) override;
};

// Narrowed by derived type in the same way as the volumes.
class C4DOxProcedurals : public AbstractOxNodeEntries {
public:
  static C4DOxProcedurals* GetInstance(bool build);
  Int32 GetNodeType() const override { return OX_NODE_SHAPE; }
  Int32 GetDerivedType() const override { return OX_NODE_SHAPE_PROCEDURAL; }
  // Null for the generic procedural; otherwise the caller owns the new info.
  NodeEntryInfo* CreateInfo(const char* name) override;
  // Calls the base version first, then rebuilds triggerUpdateIds from the metadata.
  void ReadMetadata(NodeEntryInfo* info, const OtNodeEntry* entry) override;
};
