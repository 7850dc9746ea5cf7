// The graph-view node that stands for any renderer shader: it keeps the renderer type it
// stands for in its operator container (Int32 200, the name hash of the entry), so one
// operator plug-in serves every shader. Parameters, ports, title and colour follow from
// that type through the base class.
#pragma once
#include "plugin/shader/OstrelShaderGvOperatorData.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/PluginVersion.h"

class GVShaderTranslatorUtil;

// Operator-container ids of the generic renderer shader node.
enum : Int32 {
  OSTREL_SHADER_GV_TYPE = 200,              // Int32: renderer type id (name hash of the entry)
  OSTREL_SHADER_GV_TYPE_SHOWN = 201,        // Bool: the type can be chosen in the description
  OSTREL_SHADER_GV_APPLIED_TYPE = 9997,     // Int32: the type whose defaults were last written
  OSTREL_SHADER_GV_LAST_AOV_NAME = 9998,    // String: "last_aov_name" of AOV-write shaders
  OSTREL_SHADER_GV_LEGACY = 9999,           // Bool: a legacy kind the material still converts
  OSTREL_SHADER_GV_NOTE_STANDARD = 912992304,
  OSTREL_SHADER_GV_NOTE_HAIR = 2089207683,
  OSTREL_SHADER_GV_NOTE_SKIN = 788124556,
};

// Deliberately no Free that releases an AOV-write node's AOV: the host frees nodes when an
// undo step is trimmed or a document is torn down, long after the user's edit and outside any
// undo step, and the document's AOV objects are the user's. Renames go through UpdateAovName.
class OstrelShaderGvOperator : public OstrelShaderGvOperatorData {
public:
  static NodeData* Alloc();

  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const override;
  Bool SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;

  // A new node is a standard_surface whose type can be chosen, with the defaults of every
  // renderer shader, the upgrade notes and an empty image preview.
  void InitDefaults(GvNode* node) override;
  Int32 GetShaderTypeId(GvNode* node) override;
  String GetShaderName(GvNode* node) override;
  String GetNodeEntryName(GvNode* node) override;
  void SetShaderType(GvNode* node, Int32 typeId, bool flag) override;
  void IsPortParameter(GvNode* node, const DescID& id, const BaseContainer& settings, bool& isPort,
                       Int32& portId) override;

  virtual void InitAllShaderDefaults(GvNode* node);
  // The description as built for this node alone: the operator's resource, the entry's
  // parameters, the type's choices.
  Bool BuildDescription(GvNode* node, Description* description, DESCFLAGS_DESC& flags) const;
  // After a type change: all shader defaults again and the main output following the new
  // entry. Nothing when the type is the one whose defaults were last written, so choosing
  // the type a node already has keeps the user's values.
  virtual void OnShaderTypeChanged(GvNode* node);
};

// The upgrade note stored under that id (empty for other ids).
String UpgradeNoteText(Int32 noteId);
// Writes the parameter defaults of every renderer shader entry into the container, then the
// node's fixed defaults.
void WriteAllShaderDefaults(BaseContainer& container, GVShaderTranslatorUtil& util);
// Points the image preview of an image node at the node's file.
void RefreshImagePreviewFile(GvNode* node);
// Replaces the value under id by a vertex-colour value made from it: an RGB (code 5) as a
// colour, a vector (7) or a float (4) as a vector; any other code gives a fresh value.
void ConvertToVColorValue(BaseContainer& container, Int32 id, Int32 typeCode);
// Whether a weight's input port is connected, or its stored value is below one / above
// zero (a missing value counts as 0.0).
bool IsPortConnectedOrBelowOne(GvNode* node, Int32 id);
bool IsPortConnectedOrAboveZero(GvNode* node, Int32 id);
