// The hidden viewport shader (1037542): shows a shader-network material where the host can
// only show host shaders (viewport channels, viewport textures, the network editor's
// histogram). InitRender reads the material's network once into sampler records; Output
// evaluates them on the CPU at a UV point, from any number of threads, until FreeRender.
//
// Settings: 1100 the material (link), 1101 the channel (0 colour, 1 luminance, 8 specular;
// 1 when absent), 1102 an optional node whose output is sampled instead of the root.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "c4d.h"
#include "plugin/viewport/ViewportNodeIndex.h"
#include "plugin/viewport/ViewportSamplers.h"

class GvNode;

enum : Int32 {
  VIEWPORT_SHADER_MATERIAL = 1100,
  VIEWPORT_SHADER_CHANNEL = 1101,
  VIEWPORT_SHADER_NODE = 1102,
};
// The material's viewport-preview option.
inline constexpr Int32 kMaterialViewportPreviewOption = 208;

// How sampling evaluates a node, decided when the node is built (its operator, its type and
// the shader's channel do not change while it samples).
enum class ViewportNodeKind : Int32 {
  kPassThrough,  // no formula: the node's default input
  kReference,    // the referenced material's root
  kHostShader,   // the prepared host shader, else the default input
  kBlack,        // a type that gives black in this channel
  kFormula,      // the type's formula over its record
};

// What the walk learnt of a node.
struct ViewportNodeInfo {
  Int32 operatorId = 0;
  BaseShader* hostShader = nullptr;  // the host-shader node's shader, prepared for rendering
  BaseLink hostShaderLink;           // the same, to release it only while it lives
  Int32 nodeType = 0;
  Int32 defaultInputId = 0;  // the port a node without formula passes through (0: its first)
  const ViewportSampler* sampler = nullptr;  // the node's record (owned by the samplers table)
  ViewportNodeKind kind = ViewportNodeKind::kPassThrough;
  ViewportFormula formula = nullptr;  // kFormula: the type's formula
};

struct ColorProfileConvertDeleter {
  void operator()(ColorProfileConvert* converter) const { ColorProfileConvert::Free(converter); }
};

class OstrelViewportShader : public ShaderData {
public:
  OstrelViewportShader();
  ~OstrelViewportShader() override;

  INITRENDERRESULT InitRender(BaseShader* sh, const void* irs) override;
  void FreeRender(BaseShader* sh) override;
  Vector Output(BaseShader* sh, ChannelData* cd) override;

  // For the builders and the evaluator.
  ViewportSampler* FindSampler(GvNode* node) const;
  GvNode* FindInputLink(GvNode* node, Int32 portId) const;
  const ViewportNodeInfo* FindNodeInfo(GvNode* node) const;
  // The colour under the id of the node's operator container: with vertexColor, only a
  // vertex-colour value counts (a plain vector reads black; its "vector" mode is never
  // converted); converted to linear RGB when convert is set and the document needs it.
  Vector ReadColorParameter(GvNode* node, Int32 id, bool convert, bool vertexColor) const;

  Int32 GetChannel() const { return channel_; }
  GvNode* GetRootNode() const { return rootNode_; }
  bool IsPreviewEnabled() const { return previewEnabled_; }
  const ColorProfileConvert* GetColorConverter() const { return colorConverter_.get(); }
  size_t SamplerCount() const { return samplers_.size(); }

  // The network walk (used by InitRender and for referenced networks).
  void BuildNodeSampler(GvNode* node, const InitRenderStruct* irs);
  void FreeNodeSampler(GvNode* node);

private:
  void BuildReferenceSampler(GvNode* node, const InitRenderStruct* irs);
  void FreeReferenceSampler(GvNode* node);
  void StoreSampler(GvNode* node, std::unique_ptr<ViewportSampler> sampler);
  void ReleaseAll();

  Int32 channel_ = 0;
  GvNode* rootNode_ = nullptr;
  std::unordered_map<GvNode*, std::unique_ptr<ViewportSampler>> samplers_;
  std::map<GvNode*, std::map<Int32, GvNode*>> inputLinks_;
  std::unordered_map<GvNode*, ViewportNodeInfo> nodeInfos_;
  ViewportNodeIndex nodeIndex_;  // nodeInfos_ for sampling, filled once the walk is done
  std::unique_ptr<ColorProfileConvert, ColorProfileConvertDeleter> colorConverter_;
  bool previewEnabled_ = false;
  // Materials whose networks the walk is in: a reference back into one of them is skipped.
  std::set<const BaseList2D*> walking_;
};

