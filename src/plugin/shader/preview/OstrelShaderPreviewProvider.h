// The swatch of a node material or of one of its shader nodes (class
// NodeSpaceRegistrationIds::SHADER_PREVIEW_PROVIDER): Initialize reads the request, decides whether
// the swatch is rendered and makes a private copy of the material (with private copies of
// the materials and Substance assets it references) and picks the preview scene; each
// ComputeIteration renders the copy in a private copy of that scene through an embedded
// MaterialPreviewRenderer into a fresh PreviewPixelBuffer (the first of a progressive
// preview coarse), or gives the default picture; TakeOutput hands the buffer over.
//
// A record is used by one caller at a time. The core's threads write the buffer through the
// display driver while ComputeIteration waits in the render; a buffer handed out is never
// written again. A render that was begun is always finished (also when the job is cancelled
// between iterations, and by the destructor). The set of live records
// (ShaderPreviewProviderSet) is guarded by its own lock, under which nothing is freed.
#pragma once
#include <memory>
#include <map>
#include <vector>

#include "c4d.h"
#include "maxon/previewimageprovider.h"
#include "plugin/render/MaterialPreviewRenderer.h"

class OstrelShaderNode;

class OstrelShaderPreviewProvider : public maxon::PreviewImageProviderInterface {
public:
  OstrelShaderPreviewProvider();
  ~OstrelShaderPreviewProvider() override;
  OstrelShaderPreviewProvider(const OstrelShaderPreviewProvider&) = delete;
  OstrelShaderPreviewProvider& operator=(const OstrelShaderPreviewProvider&) = delete;

  maxon::Result<void> Initialize(maxon::DataDictionary& request, const maxon::Data& argument) override;
  maxon::Result<void> ComputeIteration(const JobRef& job) override;
  maxon::Result<maxon::PreviewImageProviderOutput> TakeOutput() override;

  // The viewport texture provider prepares its channels as textures (64).
  void SetShaderClassification(Int32 flags) { _classification = flags; }
  // Lets the preview material go (when no preview document holds it) and leaves the set.
  void ReleaseAndUnregister();
  // Frees the preview material when the record owns it, and the copies of referenced
  // materials no preview document took; the record stays.
  void ReleasePreviewMaterial();

  // What Initialize decided.
  bool HasPreviewMaterial() const { return _previewMaterial != nullptr; }
  BaseMaterial* GetPreviewMaterial() const { return _previewMaterial; }
  const String& GetSceneName() const { return _sceneName; }
  Int32 GetPreviewKind() const { return _previewKind; }
  Int32 GetClassification() const { return _classification; }
  bool IsProgressive() const { return _progressive; }
  bool KeepsAlpha() const { return _keepAlpha; }
  bool FlipsRows() const { return _flipRows; }
  Float64 GetPreviewScale() const { return _previewScale; }
  const std::vector<BaseList2D*>& GetExtraObjects() const { return _extraObjects; }

private:
  maxon::Result<void> InitializeFrom(const maxon::DataDictionary& request);
  maxon::Result<bool> ShouldRenderPreview(const maxon::GraphNode& node, const maxon::GraphNode& endNode) const;
  Float64 ReadPreviewScale(const maxon::GraphNode& node, const maxon::GraphNode& endNode) const;
  void SetPreviewStartPath(const maxon::NodePath& path);
  void ChoosePreviewScene(Int32 typeId, const maxon::DataType& outputType, bool materialSubject);
  // Copies what the copy's shader nodes reference; clones maps each source material done to
  // its copy, so that a material referenced twice (or a cycle of references) is copied once
  // and every copied reference links a copy inside the preview document.
  using MaterialClones = std::map<const BaseMaterial*, BaseMaterial*>;
  maxon::Result<void> CloneReferencedMaterials(BaseMaterial* source, BaseMaterial* copy, MaterialClones& clones);
  maxon::Result<void> CloneReferencedMaterial(OstrelShaderNode& source, OstrelShaderNode& copy, MaterialClones& clones);
  void CloneSubstanceAsset(OstrelShaderNode& source, OstrelShaderNode& copy);

  // Iterations (ShaderPreviewIterations.cpp).
  Int32 PrepareScene(const JobRef& job);
  Int32 RenderPass(const JobRef& job, Int64 pass);
  void FinishRender();
  void FillErrorColor();
  void FillDefaultImage();

  bool _holdsPreviewMaterial = false;
  maxon::IntVector2 _imageSize;
  UInt32 _sceneType = 0;
  bool _flipRows = false;
  bool _progressive = false;
  bool _keepAlpha = false;
  bool _viewportRequest = false;
  maxon::NodePath _nodePath;
  maxon::Id _nodeAssetId;
  Int32 _classification = 0;
  Int32 _previewKind = 0;
  String _sceneName;
  maxon::PreviewPixelBufferRef _pixels;
  Int64 _iteration = 0;
  BaseMaterial* _sourceMaterial = nullptr;
  BaseDocument* _previewDocument = nullptr;
  BaseMaterial* _previewMaterial = nullptr;
  std::vector<BaseList2D*> _extraObjects;
  Float64 _previewScale = 1.0;
  MaterialPreviewRenderer _renderer;
  bool _sceneReady = false;
};

// The live swatch providers. ReleaseAll (the end of the host's activity) frees the preview
// materials the records still own and empties the set; the records stay alive.
namespace ShaderPreviewProviderSet {
void Insert(OstrelShaderPreviewProvider* provider);
void Erase(OstrelShaderPreviewProvider* provider);
bool Contains(const OstrelShaderPreviewProvider* provider);
void ReleaseAll();
}  // namespace ShaderPreviewProviderSet
