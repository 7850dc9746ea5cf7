// Turns one legacy shader-network material into a new, free-standing node material of the
// renderer's node space. The legacy material is only read (retired shader types are
// upgraded on a clone first); the result belongs to no document and is the caller's.
#pragma once
#include <map>
#include <memory>
#include <unordered_map>

#include "c4d.h"
#include "maxon/graph.h"

class C4DOxParamSet;
class GvNode;
class OstrelGvShaderNetwork;
class TranslatorUtilEntry;

class OstrelMaterialConverter {
public:
  explicit OstrelMaterialConverter(BaseMaterial* material);
  ~OstrelMaterialConverter();
  OstrelMaterialConverter(const OstrelMaterialConverter&) = delete;
  OstrelMaterialConverter& operator=(const OstrelMaterialConverter&) = delete;

  // The new node material; the given material itself when there is nothing to convert
  // (already a node material, or not a legacy one); null without a material or when the
  // node material cannot be made. Nodes and connections that cannot be carried over are
  // left out with a warning each.
  BaseMaterial* Convert();
  // The reverse direction is not supported: a warning for a legacy material or one that is
  // not a node material (the material itself is answered), else null with an error. An
  // empty legacy material would read as a conversion that lost everything.
  BaseMaterial* ConvertToGv();

  // A copy of the material with its retired shader types upgraded, owned by the caller;
  // null without a material.
  BaseMaterial* UpgradeLegacyShaderParams() const;

  // How many nodes, connections and root connections the last Convert left out.
  Int32 GetSkippedCount() const { return skipped; }

private:
  using NodeMap = std::map<GvNode*, maxon::GraphNode>;

  maxon::GraphNode ConvertGvNode(const maxon::GraphModelRef& graph, GvNode* node);
  maxon::GraphNode ConvertBitmapShaderNode(const maxon::GraphModelRef& graph, GvNode* node);
  maxon::GraphNode ConvertSubstanceShaderNode(const maxon::GraphModelRef& graph, GvNode* node);
  void ConvertAlphaSource(const maxon::GraphModelRef& graph, BaseMaterial* source, const OstrelGvShaderNetwork& snapshot,
                          const NodeMap& nodes);
  void WritePreviewSettings(const maxon::GraphModelRef& graph, BaseMaterial* source);
  // The port of a connection end: output (source) or input (destination); empty when none.
  maxon::Id GetConnectionPortId(GvNode* node, Int32 portId, bool output);
  TranslatorUtilEntry* GetEntryForGvNode(GvNode* node);
  TranslatorUtilEntry* GetOslEntry(GvNode* node);

  BaseMaterial* material;
  Int32 skipped = 0;
  std::unordered_map<GvNode*, std::unique_ptr<TranslatorUtilEntry>> oslEntries;
};

// The port of knot i of a float ramp ("spline/points/_i/positionx" ...) or of a colour
// ramp ("gradient/_i/position" ...) for a legacy ramp input id (10100 + i, 10200 + i,
// 10300 + i, i from 0 to 99); empty for any other id.
maxon::Id GetRampKnotPortId(Int32 portId);
maxon::Id GetGradientKnotPortId(Int32 portId);
