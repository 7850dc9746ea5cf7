// Kind 0 of OstrelShaderNode: a host element whose data container holds shader parameters
// (in practice a host shader in a material channel). Parameters are addressed by the id of
// their key; the name is ignored. Every typed value is read from and written to the
// container that GetDataInstance answers, which OstrelGvShaderNode redirects to a graph-view
// node's operator container. Reports nothing.
#pragma once
#include "plugin/shader/OstrelShaderNode.h"

class OstrelBaseShaderNode : public OstrelShaderNode {
public:
  explicit OstrelBaseShaderNode(BaseList2D* element) : OstrelShaderNode(OSTREL_NODE_KIND_OBJECT), object(element) {}

  OstrelShaderNode* Clone() const override { return new OstrelBaseShaderNode(*this); }
  bool IsEqual(const OstrelShaderNode& other) const override;
  bool IsLegacyNode() const override { return true; }
  bool IsValid() const override { return object != nullptr; }
  // The hash of the element's address: stable within one run of the host.
  uint32_t GetHash() override;
  BaseDocument* GetDocument() const override;
  void TriggerUpdate() override;
  // A host shader's plug-in id; 0 for other elements.
  Int32 GetTypeId() const override;
  String GetName() const override;
  void SetName(const String& name) override;
  // Reads the container entry; writes go to the element itself as a parameter.
  GeData GetParameter(const Param& param) const override;
  void SetParameter(const Param& param, const GeData& value) override;
  bool GetBool(const Param& param) const override;
  void SetBool(const Param& param, bool value) override;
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
  // Stored as a vector with z = 0; z is ignored on reading.
  Vector2d GetVector2(const Param& param) const override;
  void SetVector2(const Param& param, const Vector2d& value) override;
  Matrix GetMatrix(const Param& param) const override;
  void SetMatrix(const Param& param, const Matrix& value) override;
  String GetString(const Param& param) const override;
  void SetString(const Param& param, const String& value) override;
  Filename GetFilename(const Param& param) const override;
  void SetFilename(const Param& param, const Filename& value) override;
  // Through the file name entry: the text passes across unchanged.
  maxon::Url GetUrl(const Param& param) const override;
  void SetUrl(const Param& param, const maxon::Url& value) override;
  BaseTime GetTime(const Param& param) const override;
  void SetTime(const Param& param, const BaseTime& value) override;
  BaseList2D* GetLink(const Param& param) const override;
  void SetLink(const Param& param, BaseList2D* value) override;
  // An in/exclude list entry; elements that no longer exist are skipped.
  std::vector<BaseList2D*> GetLinkList(const Param& param) const override;
  void SetLinkList(const Param& param, const std::vector<BaseList2D*>& value) override;
  // Fresh copies holding only the knots, sorted by position.
  OwnedSpline GetSpline(const Param& param) const override;
  void SetSpline(const Param& param, const SplineData* value) override;
  OwnedGradient GetGradient(const Param& param) const override;
  void SetGradient(const Param& param, const Gradient* value) override;

  // The container holding the node's parameters; null without element.
  virtual BaseContainer* GetDataInstance() const;
  BaseList2D* GetObject() const { return object; }

protected:
  OstrelBaseShaderNode(Int32 nodeKind, BaseList2D* element) : OstrelShaderNode(nodeKind), object(element) {}

  uint32_t cachedHash = 0;
  BaseList2D* object;
};
