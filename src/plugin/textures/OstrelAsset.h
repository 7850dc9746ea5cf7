// One reference from the host scene to a file on disk: a file parameter of a shader node, a
// host bitmap shader, an object or a video post. The base class stands for any file
// (procedural, volume, light and imager files); OstrelTextureAsset and its two subclasses
// add the texture's source and .tx files.
//
// Ownership: an asset owns a private copy of the shader node that holds the parameter
// (SetNode replaces it, never shares it) and the host link to the element behind that node
// (node kinds 0 and 1). The creator owns the asset and deletes it through the virtual
// destructor. Assets take no lock: each user owns its instances, and every operation that
// writes into the scene runs on the host's main thread.
#pragma once
#include <memory>

#include "c4d.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/textures/AssetScanState.h"

class OstrelShaderNode;

class OstrelAsset {
public:
  OstrelAsset();
  virtual ~OstrelAsset();
  OstrelAsset(const OstrelAsset&) = delete;
  OstrelAsset& operator=(const OstrelAsset&) = delete;

  virtual bool IsTexture() const { return false; }
  // Node (cloned), link target, file, resolvedFile, param and missing; not pendingFile,
  // resolveMode or writeAsData. The target is of the same class.
  virtual void CopyTo(OstrelAsset& target) const;
  // A new asset of the same class filled by CopyTo; the caller owns it.
  virtual OstrelAsset* Clone() const;
  // Without node: equal exactly when the other has none. Otherwise equal nodes and params.
  virtual bool IsEqual(const OstrelAsset& other) const;
  // file becomes the given file; resolvedFile the path resolved for the document's frame
  // with resolveMode; missing when that is not a file.
  virtual void Resolve(const Filename& file, AssetScanState* state);
  // Writes pendingFile into the node (valid node and param only), resolves it with an
  // empty scan state and clears pendingFile.
  virtual void ApplyPendingFile();
  // Makes the owner (material, object or other element) the active one of the document.
  virtual void SelectOwner(BaseDocument* document);
  // "[a]", or "[~a]" when missing.
  virtual String GetStatusText() const;
  // "---" without node; the main element's name for a host shader; else the node's name.
  virtual String GetOwnerText() const;
  virtual Filename GetPendingFile() const { return pendingFile; }

  // Replaces the node copy (null leaves none) and points link at the host element the copy
  // wraps (node kinds 0 and 1).
  void SetNode(const OstrelShaderNode* shaderNode);
  // A plain file asset of a host element's file parameter, resolved with the given mode.
  void SetupFromObject(const Filename& file, BaseList2D* object, Int32 paramId, AssetScanState* state, Int32 mode);

  Filename file;          // as the owner's parameter holds it: relative, tokens and all
  Filename resolvedFile;  // result of the last Resolve; empty when nothing was found
  std::unique_ptr<OstrelShaderNode> node;
  BaseLink* link = nullptr;  // owned
  OstrelShaderParam param;
  Filename pendingFile;  // waiting for ApplyPendingFile
  bool missing = false;
  Int32 resolveMode = 0;     // PathKind of the resolution (1 for textures; 0, 3 or 4 else)
  bool writeAsData = false;  // written through SetParameter with a file-name value

protected:
  // The node's document, else the active one.
  BaseDocument* GetResolveDocument() const;
  // The element behind link, or null.
  BaseList2D* GetLinkedElement() const;
  // Writes a file name into the node's file parameter (as data when writeAsData).
  void WriteFileParameter(const Filename& name);
  // ApplyPendingFile without the graph transaction.
  void ApplyPendingFileNow();
};
