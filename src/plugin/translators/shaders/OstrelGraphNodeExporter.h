// Export of one node of a node material's graph (renderer node space) onto the renderer node
// of the shader translator that owns this exporter: the node's entry (from its path), its
// element path ("prefix|effective name"), its input ports written onto the node by renderer
// type, GUI kind and units on every export, and which renderer node feeds an input.
//
// The node is found again by its path in the material's graph on every export, so edits made
// after construction are seen and a node deleted from the graph exports nothing. Without a
// renderer node (before the owner's PrepareMotionKeys) nothing is written. Failures of one
// parameter are logged on the renderer's error channel and the next parameter is exported;
// no failure leaves Export. Runs on the export thread only; takes no lock.
//
// Under the render context's export flag (scene files written for re-import) the node also
// gets the user constants "c4d.group" (the enclosing group's path) and
// "c4d.vcolor_type_<param>".
#pragma once
#include <string>

#include "c4d.h"
#include "maxon/graph.h"
#include "ox/ox.h"

class AbstractShaderTranslator;
class AbstractTranslator;
class BaseMaterial;
class C4DOxParam;
class OstrelVColorData;
class RenderContext;

class OstrelGraphNodeExporter {
public:
  OstrelGraphNodeExporter(AbstractShaderTranslator* owner, const maxon::GraphNode& node, BaseMaterial* material,
                          RenderContext* context);
  virtual ~OstrelGraphNodeExporter();
  OstrelGraphNodeExporter(const OstrelGraphNodeExporter&) = delete;
  OstrelGraphNodeExporter& operator=(const OstrelGraphNodeExporter&) = delete;

  // The entry name taken from the node's path (empty when there is none).
  virtual const char* GetNodeEntryName() { return _entryName.c_str(); }
  // Never set here: a removed node is found by the node-material translator.
  virtual bool IsRemoved() { return _removed; }
  virtual bool IsChanged() { return _changed; }
  // The prefix (empty when unset), "|" and the node's effective name, or its path text when
  // the node is gone.
  virtual String GetElementPath();
  virtual void Init() {}
  virtual void PrepareMotionKeys(Int32 keyCount) { (void)keyCount; }
  // Writes a port value into the existing "motion_blur" array of the parameter: the first
  // element of the step's key.
  virtual maxon::Result<void> ExportArrayValue(const C4DOxParam& param, const maxon::Data& value, Int32 step);
  virtual maxon::Result<void> ExportValue(const C4DOxParam& param, const maxon::Data& value, Int32 step);
  virtual maxon::Result<void> ExportParameter(const maxon::GraphNode& node, const C4DOxParam& param, Int32 step);
  virtual void Export(Int32 step);
  virtual void ClearChanged() { _changed = false; }

  void SetChanged(bool changed) { _changed = changed; }
  // An empty text clears the prefix.
  void SetNamePrefix(const std::string& prefix);
  void SetNode(OtNode* node) { _node = node; }
  OtNode* GetNode() const { return _node; }
  // Takes the (re-resolved) material and finds the node again at the stored path; none
  // clears the stored node.
  void SetMaterial(BaseMaterial* material);
  BaseMaterial* GetMaterial() const { return _material; }
  const maxon::NodePath& GetNodePath() const { return _nodePath; }
  // The node at the stored path in the material's graph; an empty node when there is none.
  maxon::GraphNode GetGraphNode() const;
  // The node through which ports are listed and connections read (the same handle here).
  maxon::GraphNode GetNodeSystemNode() const;

  maxon::Result<void> ExportParameters(Int32 step);
  maxon::Result<void> ExportNodeList(const maxon::GraphNode& node, const C4DOxParam& param, Int32 step);
  // The data type in which a parameter's port is read; invalid for parameters not read.
  static maxon::DataType GetPortDataType(const C4DOxParam& param);
  maxon::Result<void> ReadColorValue(const C4DOxParam& param, const maxon::Data& value, double color[3]);
  maxon::Result<void> ReadColorAValue(const C4DOxParam& param, const maxon::Data& value, double color[4]);

  // Input sources. True only when the input port of that name has exactly one connection.
  bool HasConnectedInput(const maxon::Id& portName);
  // The renderer node feeding the input port of that name and the name of its output
  // (empty: the whole output); both empty when nothing is connected or the upstream node
  // has no translator or node.
  void GetInputSource(const maxon::Id& portName, OtNode*& source, std::string& output);
  // The translator of the node feeding the input (through the material's translator); null when
  // the input is free or the source has no translator. output names the source's output.
  AbstractTranslator* GetInputSourceTranslator(const maxon::Id& portName, std::string* output = nullptr);
  void GetPortSource(const maxon::GraphNode& port, OtNode*& source, std::string& output);
  AbstractTranslator* GetPortSourceTranslator(const maxon::GraphNode& port, std::string* output);
  // The same for a port of the graph model (as the ramp translators hold them).
  void GetGraphPortSource(const maxon::GraphNode& port, OtNode*& source, std::string& output);

private:
  // The host object a link value of the node's graph stands for; null for a null link.
  maxon::Result<BaseList2D*> ResolveLink(const maxon::Data& value) const;
  maxon::Result<void> ExportLink(const C4DOxParam& param, const maxon::Data& value, bool recordConnection);
  // A node-space vertex colour: its components, and its type under the shader-graph export.
  maxon::Result<void> ExportVColor(const C4DOxParam& param, const OstrelVColorData& value);
  void WriteGroupPath();

  RenderContext* _context = nullptr;
  AbstractShaderTranslator* _owner = nullptr;
  maxon::GraphNode _graphNode;
  maxon::NodePath _nodePath;
  BaseMaterial* _material = nullptr;
  String _namePrefix;
  bool _hasNamePrefix = false;
  std::string _entryName;
  bool _changed = true;
  bool _removed = false;
  OtNode* _node = nullptr;
};
