// The shader-network material (1033991): a host material whose shading is a graph-view
// network of renderer shader nodes that the material owns. It stores and upgrades the
// network, offers a chooser of its nodes, answers the requests through which editors and
// translators read and change the network, and keeps a cache of its swatch.
#pragma once
#include <mutex>

#include "c4d.h"
#include "plugin/customgui/MatPreviewSwatchCache.h"
#include "plugin/material/OstrelMaterialData.h"
#include "plugin/util/ids/PluginSharedIds.h"

class GvNodeMaster;
struct MaterialPreviewRenderRequest;

// Parameters of the material's container.
enum : Int32 {
  SHADER_NETWORK_EDIT = 200,              // button: opens the shader network editor
  SHADER_NETWORK_EDIT_INDEX = 201,        // Int32: depth-first index of the node to edit, 1000 for none
  SHADER_NETWORK_EDIT_NODE = 202,         // Link: the node chosen by 201
  SHADER_NETWORK_SWATCH_STALE = 203,      // Bool: set on load to "no swatch was rendered"
  SHADER_NETWORK_CREATION_INFO = 204,     // Int32
  SHADER_NETWORK_RENDER_PREVIEW = 205,    // Bool: render the swatch
  SHADER_NETWORK_ALPHA_SHADER = 206,      // Link: alpha source shader (mode 1)
  SHADER_NETWORK_VIEWPORT_TEXTURE = 208,  // Bool: compute the viewport texture
  SHADER_NETWORK_ALPHA_MATERIAL = 209,    // Link: alpha source material (mode 3)
  SHADER_NETWORK_ALPHA_MODE = 211,        // Int32: 0 none, 1 shader, 2 network node, 3 material
  SHADER_NETWORK_ALPHA_USE_IMAGE_ALPHA = 212,
  SHADER_NETWORK_ALPHA_NODE = 213,        // Int32: the id of a network node (mode 2)
  SHADER_NETWORK_ALPHA_NODE_FLAG = 214,
  SHADER_NETWORK_USER_PREVIEW_SCENE = 215,  // String: the user's scene while the root shader imposes one
  SHADER_NETWORK_PREVIEW_UNIT = 216,      // unit scale: real size of one scene unit
  SHADER_NETWORK_VIEWPORT_OPTION = 500,
};

enum : Int32 {
  kShaderNetworkNoEditNode = 1000,
  // Value of the shader network editor's special event (kShaderNetworkEditorId): the
  // material's host preview settings changed.
  kShaderNetworkPreviewChanged = 1019,
};

// Requests the material answers beyond the network's own (1014, 1028 to 1034).
enum : Int32 {
  OSTREL_REQUEST_ARRANGE_NETWORK = 1097,
};

// Swatches render while the material-preview preference is on and the material's 205 is.
bool IsMaterialPreviewOn(const BaseList2D* node);

class OstrelShaderNetworkMaterial : public OstrelMaterialData {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelShaderNetworkMaterial>(); }
  ~OstrelShaderNetworkMaterial() override;

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  void Free(GeListNode* node) override;
  // The host's data, the network, the swatch cache (by level), then the upgrade of older
  // networks. False when a part could not be read; nothing is read after a failed part.
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  // The host's data, the network, whether a swatch follows, the swatch (TIFF), the rendered
  // flag; false when a part could not be written.
  Bool Write(const GeListNode* node, HyperFile* hf) const override;
  Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags, AliasTrans* trans) const override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetBranchInfo(const GeListNode* node, maxon::BaseArray<BranchInfo>& info, GETBRANCHINFO flags) const override;
  // The chooser of the node to edit (201, with its node in 202) and of the mask node (213,
  // by node id; missing ids are assigned here).
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                    const BaseContainer* item) const override;

  // The host's own renderer gets nothing from the material: it only flags it as one whose
  // shading the plug-in's renderer does, and its sample callbacks are empty.
  Int32 GetRenderInfo(BaseMaterial* mat) override;
  INITRENDERRESULT InitRender(BaseMaterial* mat, const void* irs) override;
  void FreeRender(BaseMaterial* mat) override;
  void CalcSurface(BaseMaterial* mat, VolumeData* vd) override;
  void CalcVolumetric(BaseMaterial* mat, VolumeData* vd) override;
  // The viewport texture: the network that feeds the root's viewport port sampled once per
  // pixel, kept while the material and the size stay the same; flat grey while viewport
  // textures are off or the port is not fed. False for an empty bitmap and when the calling
  // thread is asked to stop (texture and cache stay as they were). Any host thread.
  Bool InitGLImage(BaseMaterial* mat, BaseDocument* doc, BaseThread* th, BaseBitmap* bmp, Int32 colorSpace,
                   Bool linearWorkflow) override;

  String GetNodeEntryName() const override { return String(); }
  Int32 GetRootShaderFlags(const BaseList2D* material) const override;
  Float GetPreviewScale(const BaseList2D* material) const override;

  GvNodeMaster* GetNodeMaster() const { return _master; }
  SwatchCache& GetSwatchCache() { return _swatch; }

private:
  Bool HandleRequest(BaseMaterial* material, BaseContainer& request);
  void NetworkChanged(BaseMaterial* material, const BaseContainer& request);
  // Message 1011148: the swatch from the cache, or rendered into it.
  Bool GenerateSwatch(BaseMaterial* node, MaterialPreviewRenderRequest& data);

  GvNodeMaster* _master = nullptr;  // owned
  SwatchCache _swatch;
  // The viewport texture's cache; viewports ask from threads of their own.
  std::mutex _viewportMutex;
  Int32 _viewportDirtyCount = 0;
  BaseBitmap* _viewportBitmap = nullptr;  // owned
};
