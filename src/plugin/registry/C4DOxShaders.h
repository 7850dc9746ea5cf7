// Registry of the renderer's shader entries with what the material and node editors need:
// menu path, classification bits, host command and node ids, default input, output type,
// preview settings. The plug-in's own host shader nodes join it as GvCustomShaderInfo
// records through a build callback.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "plugin/registry/AbstractOxNodeEntries.h"

// Classification bits (metadata "c4d_classification"); 0 = unclassified.
enum : Int32 {
  SHADER_CLASS_SURFACE = 2,
  SHADER_CLASS_ENVIRONMENT = 4,
  SHADER_CLASS_ATMOSPHERE = 8,
  SHADER_CLASS_LIGHT_FILTER = 16,
  SHADER_CLASS_DISPLACEMENT = 32,
  SHADER_CLASS_TEXTURE = 64,
  SHADER_CLASS_VOLUME = 128,
  SHADER_CLASS_GENERIC = 256,
  SHADER_CLASS_AOV_SHADER = 512,
  SHADER_CLASS_HAIR = 1024,
  SHADER_CLASS_TOON = 2048,
};

// Preview types by index: none, surface, texture, hair, volume.
enum : Int32 {
  SHADER_PREVIEW_NONE = 0,
  SHADER_PREVIEW_SURFACE = 1,
  SHADER_PREVIEW_TEXTURE = 2,
  SHADER_PREVIEW_HAIR = 3,
  SHADER_PREVIEW_VOLUME = 4,
};

class C4DOxShaderInfo : public NodeEntryInfo {
public:
  using NodeEntryInfo::NodeEntryInfo;

  // The menu path holds at most 127 bytes (a longer text is cut at a character's start,
  // with a warning naming the shader); null gives an empty path.
  void SetMenuPath(const char* text);
  static constexpr std::size_t kMenuPathCapacity = 127;
  // Replaces the bits by those of the space-separated words; null or empty changes nothing.
  void ParseClassification(const char* text);
  Int32 GetClassification() const { return classification; }
  // Unclassified and generic shaders match every mask.
  bool HasClassification(Int32 mask) const;
  // The preference colour of the shader's menu path, or the default node colour.
  Vector GetNodeColor() const;

  std::string menuPath;
  Int32 classification = 0;
  Int32 commandId = 0;
  bool visibleInEditor = true;
  Int32 outputType = 0;
  Int32 editorInsertMode = 2;
  Int32 defaultInputId = 0;
  Int32 previewType = SHADER_PREVIEW_NONE;
  std::string previewScene;
  bool isCustom = false;
  bool enablePresets = false;
};

// One of the plug-in's own host shader nodes; its description is the host node's.
class GvCustomShaderInfo : public C4DOxShaderInfo {
public:
  GvCustomShaderInfo(Int32 hostNodeId, const char* name, const char* label, Int32 outputType,
                     const char* classification, const char* menuPath);
};

class C4DOxShaders : public AbstractOxNodeEntries {
public:
  static C4DOxShaders* GetInstance(bool build);
  Int32 GetNodeType() const override { return OX_NODE_SHADER; }
  NodeEntryInfo* CreateInfo(const char* name) override { return new C4DOxShaderInfo(name); }
  void Build() override;

  C4DOxShaderInfo* FindByCommandId(Int32 commandId) const;
  // Appends, in id order, the records sharing a bit with the mask.
  void CollectShaders(Int32 mask, std::vector<C4DOxShaderInfo*>& shaders) const;
  void CollectAtmosphereShaders(std::vector<C4DOxShaderInfo*>& shaders) const;
  void CollectLightFilterShaders(std::vector<C4DOxShaderInfo*>& shaders) const;
  void CollectAovShaders(std::vector<C4DOxShaderInfo*>& shaders) const;
  // A popup of the shaders of the mask (entry names, sorted); null when dismissed.
  static C4DOxShaderInfo* PickShader(Int32 mask);

private:
  void ReadShaderMetadata(C4DOxShaderInfo* info, const OtNodeEntry* entry);
};
