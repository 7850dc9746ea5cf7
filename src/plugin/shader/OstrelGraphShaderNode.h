// Kind 2 of OstrelShaderNode: a node of a node material's graph in the renderer's node
// space. A parameter is the input port of the key's name. Reads take the port's own value
// or, in effective mode, the value in force, and answer the neutral value on failure; every
// failed read or write is logged. Typed setters open no transaction: callers editing a
// material wrap them in an OstrelGraphTransaction (an edit outside one fails).
#pragma once
#include "maxon/graph.h"
#include "plugin/shader/OstrelShaderNode.h"

class BaseMaterial;

class OstrelGraphShaderNode : public OstrelShaderNode {
public:
  OstrelGraphShaderNode() : OstrelShaderNode(OSTREL_NODE_KIND_GRAPH) {}
  explicit OstrelGraphShaderNode(const maxon::GraphNode& node, bool readEffectiveValue = false)
      : OstrelShaderNode(OSTREL_NODE_KIND_GRAPH), _readEffectiveValue(readEffectiveValue), _graphNode(node) {}

  OstrelShaderNode* Clone() const override { return new OstrelGraphShaderNode(*this); }
  bool IsEqual(const OstrelShaderNode& other) const override;
  bool IsLegacyNode() const override { return false; }
  bool IsValid() const override { return _graphNode.IsValid(); }
  // The hash of the node's id (the last element of its path).
  uint32_t GetHash() override;
  BaseDocument* GetDocument() const override;
  void TriggerUpdate() override;
  // The material end node.
  bool IsRootNode() const override;
  bool HasOutputPort(const Param& param) const override;
  // |djb2| of the bare name of the node's id (the renderer entry name for shader nodes).
  Int32 GetTypeId() const override;
  String GetName() const override;
  void SetName(const String& name) override;
  GeData GetParameter(const Param& param) const override;
  void SetParameter(const Param& param, const GeData& value) override;
  bool GetBool(const Param& param) const override;
  void SetBool(const Param& param, bool value) override;
  // Stored as "int64": reads keep the low 32 bits, writes sign-extend.
  Int32 GetInt32(const Param& param) const override;
  void SetInt32(const Param& param, Int32 value) override;
  Int64 GetInt64(const Param& param) const override;
  void SetInt64(const Param& param, Int64 value) override;
  Float GetFloat(const Param& param) const override;
  void SetFloat(const Param& param, Float value) override;
  Vector GetColor(const Param& param) const override;
  void SetColor(const Param& param, const Vector& value) override;
  Vector GetVector(const Param& param) const override;
  void SetVector(const Param& param, const Vector& value) override;
  Vector2d GetVector2(const Param& param) const override;
  void SetVector2(const Param& param, const Vector2d& value) override;
  Matrix GetMatrix(const Param& param) const override;
  void SetMatrix(const Param& param, const Matrix& value) override;
  String GetString(const Param& param) const override;
  void SetString(const Param& param, const String& value) override;
  Filename GetFilename(const Param& param) const override;
  void SetFilename(const Param& param, const Filename& value) override;
  maxon::Url GetUrl(const Param& param) const override;
  void SetUrl(const Param& param, const maxon::Url& value) override;
  // Seconds as a time over 30.
  BaseTime GetTime(const Param& param) const override;
  void SetTime(const Param& param, const BaseTime& value) override;
  // Links relative to the material that owns the graph.
  BaseList2D* GetLink(const Param& param) const override;
  void SetLink(const Param& param, BaseList2D* value) override;
  // The count in the parameter's port, the links in the ports "<name>_0", "<name>_1", ...
  std::vector<BaseList2D*> GetLinkList(const Param& param) const override;
  void SetLinkList(const Param& param, const std::vector<BaseList2D*>& value) override;
  // Curves kept as knot ports (see OstrelGraphShaderNodeCurves.cpp).
  OwnedSpline GetSpline(const Param& param) const override;
  void SetSpline(const Param& param, const SplineData* value) override;
  OwnedGradient GetGradient(const Param& param) const override;
  void SetGradient(const Param& param, const Gradient* value) override;

  const maxon::GraphNode& GetGraphNode() const { return _graphNode; }
  bool GetReadEffectiveValue() const { return _readEffectiveValue; }
  void SetReadEffectiveValue(bool effective) { _readEffectiveValue = effective; }
  // The material owning the node's graph; null when none.
  BaseMaterial* GetMaterial() const;
  // The port's value as read (empty, without a message, when it cannot be read).
  maxon::Data GetData(const Param& param) const;
  // The port's value as a four-component colour; (0, 0, 0, 1) when unreadable.
  maxon::ColorA GetTypedData(const Param& param) const;
  void SetData(const Param& param, const maxon::Data& value);

private:
  template <class T>
  T ReadPort(const Param& param, const T& zero) const;
  maxon::Result<maxon::Data> ReadRaw(const Param& param) const;
  std::string ParamText(const Param& param) const;
  std::string NodeIdText() const;
  maxon::Data FixedTypeOf(const Param& param) const;

  uint32_t _cachedHash = 0;
  bool _readEffectiveValue = false;
  maxon::GraphNode _graphNode;
};
