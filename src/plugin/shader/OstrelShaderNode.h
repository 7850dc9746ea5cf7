// OstrelShaderNode: the one typed handle on a shader node of a material's network,
// whatever holds it. Kinds: 0 a plain host element (OstrelBaseShaderNode), 1 a node of a
// legacy graph-view network (OstrelGvShaderNode), 2 a node of a node-material graph
// (OstrelGraphShaderNode). Parameters are addressed by OstrelShaderParam: kinds 0 and 1 by
// its id, kind 2 by its name.
//
// Contract of every kind: a wrapper never owns the host thing it stands for; Clone makes a
// heap copy the caller deletes. Getters never fail: an invalid node, a missing parameter or
// an unreadable value gives the neutral value (false, 0, 0.0, zero vectors, the identity
// matrix, empty texts, time 0, null, empty lists, null curve handles, an empty GeData).
// Setters on an invalid node do nothing. Only kind 2 reports failed reads and writes.
#pragma once
#include <cstdint>
#include <vector>

#include "c4d.h"
#include "maxon/url.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/OwnedCurves.h"

enum : Int32 { OSTREL_NODE_KIND_OBJECT = 0, OSTREL_NODE_KIND_GV = 1, OSTREL_NODE_KIND_GRAPH = 2 };

class OstrelShaderNode {
public:
  using Param = OstrelShaderParam;

  virtual ~OstrelShaderNode() = default;
  virtual OstrelShaderNode* Clone() const = 0;
  // Same kind and the same wrapped thing.
  virtual bool IsEqual(const OstrelShaderNode& other) const = 0;
  virtual bool IsNotEqual(const OstrelShaderNode& other) const { return !IsEqual(other); }
  virtual bool IsLegacyNode() const = 0;
  virtual bool IsValid() const = 0;
  // Identity key of the wrapped thing, computed once and cached; 0 for an invalid node.
  virtual uint32_t GetHash() = 0;
  virtual BaseDocument* GetDocument() const = 0;
  // Marks the node as changed for the host.
  virtual void TriggerUpdate() = 0;
  virtual bool IsRootNode() const { return false; }
  virtual bool HasOutputPort(const Param&) const { return false; }
  virtual Int32 GetTypeId() const = 0;
  virtual String GetName() const = 0;
  virtual void SetName(const String& name) = 0;
  virtual GeData GetParameter(const Param& param) const = 0;
  virtual void SetParameter(const Param& param, const GeData& value) = 0;
  virtual bool GetBool(const Param& param) const = 0;
  virtual void SetBool(const Param& param, bool value) = 0;
  virtual Int32 GetInt32(const Param& param) const = 0;
  virtual void SetInt32(const Param& param, Int32 value) = 0;
  virtual Int64 GetInt64(const Param& param) const = 0;
  virtual void SetInt64(const Param& param, Int64 value) = 0;
  virtual Float GetFloat(const Param& param) const = 0;
  virtual void SetFloat(const Param& param, Float value) = 0;
  // Colours travel as vectors (red, green, blue).
  virtual Vector GetColor(const Param& param) const = 0;
  virtual void SetColor(const Param& param, const Vector& value) = 0;
  virtual Vector GetVector(const Param& param) const = 0;
  virtual void SetVector(const Param& param, const Vector& value) = 0;
  virtual Vector2d GetVector2(const Param& param) const = 0;
  virtual void SetVector2(const Param& param, const Vector2d& value) = 0;
  virtual Matrix GetMatrix(const Param& param) const = 0;
  virtual void SetMatrix(const Param& param, const Matrix& value) = 0;
  virtual String GetString(const Param& param) const = 0;
  virtual void SetString(const Param& param, const String& value) = 0;
  virtual Filename GetFilename(const Param& param) const = 0;
  virtual void SetFilename(const Param& param, const Filename& value) = 0;
  virtual maxon::Url GetUrl(const Param& param) const = 0;
  virtual void SetUrl(const Param& param, const maxon::Url& value) = 0;
  virtual BaseTime GetTime(const Param& param) const = 0;
  virtual void SetTime(const Param& param, const BaseTime& value) = 0;
  virtual BaseList2D* GetLink(const Param& param) const = 0;
  virtual void SetLink(const Param& param, BaseList2D* value) = 0;
  virtual std::vector<BaseList2D*> GetLinkList(const Param& param) const = 0;
  virtual void SetLinkList(const Param& param, const std::vector<BaseList2D*>& value) = 0;
  // The caller owns what the handles hold.
  virtual OwnedSpline GetSpline(const Param& param) const = 0;
  virtual void SetSpline(const Param& param, const SplineData* value) = 0;
  virtual OwnedGradient GetGradient(const Param& param) const = 0;
  virtual void SetGradient(const Param& param, const Gradient* value) = 0;

  Int32 GetKind() const { return kind; }

protected:
  explicit OstrelShaderNode(Int32 nodeKind) : kind(nodeKind) {}
  OstrelShaderNode(const OstrelShaderNode&) = default;
  OstrelShaderNode& operator=(const OstrelShaderNode&) = default;

  Int32 kind;
};
