// Driver object (1030141) → the renderer driver entry its setting 101 names ("driver_exr",
// "driver_png", "driver_c4d_display", …), with one clone per output routed to it and, for
// deep EXR, the per-AOV layer arrays. Between the renderer and the driver sits its imager
// chain: one owned imager translator per imager video post that applies to the driver, the
// first without input, each next taking the previous, the driver taking the last. File
// drivers are off in the interactive render; the display driver makes no node in scene
// export. Dirty state read: the framework's, plus the chain (0x100: imagers added, removed or
// reordered, or an imager's entry changed; 0x80: an imager switched or edited).
// No motion keys.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/translators/framework/AbstractTranslator.h"

class OstrelImagerTranslator;

// Base of the driver translators: the driver object and three questions of its settings.
class AbstractDriverTranslator : public AbstractTranslator {
public:
  AbstractDriverTranslator(const char* className, BaseList2D* element, RenderContext* context);

  virtual BaseObject* GetDriverObject();
  virtual bool GetFirstDriverFlag() = 0;
  virtual bool GetSecondDriverFlag() = 0;
  virtual bool GetThirdDriverFlag() = 0;
};

// One output routed through a clone of the driver node.
struct DriverOutput {
  std::string cloneName;  // the clone node's name
  std::string aovName;    // the AOV whose deep-EXR layer settings the clone gets
  std::string postfix;    // replaces "$AOV" in the file name, or goes before its frame pattern
  std::string fileName;   // used instead of the driver's save path when not empty
};

class OxDriverTranslator : public AbstractDriverTranslator {
public:
  OxDriverTranslator(BaseList2D* element, RenderContext* context);
  // Deletes the imager translators (their nodes stay with the universe).
  ~OxDriverTranslator() override;

  // File drivers are off in the interactive render.
  bool IsEnabled() override;
  // No node for the display driver in scene export.
  OtNode* CreateNode() override;
  // Also disconnects and deletes the imager translators.
  void DisconnectNode() override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  TranslatorUtil* GetTranslatorUtil() override;
  // The entry the driver registry holds for setting 101; empty for an unknown id, null
  // without driver object.
  const char* GetNodeEntryName() override;
  // Sizes the node's array parameters for the key count.
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;

  bool GetFirstDriverFlag() override;
  bool GetSecondDriverFlag() override;
  bool GetThirdDriverFlag() override { return false; }

  // Routes one more output through a clone of the driver node.
  void AddOutput(const DriverOutput& output) { _outputs.push_back(output); }
  // Forgets the routed outputs and destroys the clones made for them, so that a new output
  // pass does not clone again beside the old clones.
  void ClearOutputs();
  const std::vector<DriverOutput>& GetOutputs() const { return _outputs; }

  // The imager translator of the current chain whose element is that imager, or null.
  OstrelImagerTranslator* FindImagerTranslator(BaseList2D* imager) const;
  const std::vector<std::unique_ptr<OstrelImagerTranslator>>& GetImagerTranslators() const { return _imagers; }
  // Deletes the imager translators, disconnecting their nodes first when asked.
  void ReleaseImagerTranslators(bool disconnect);

  // Update bits of the chain.
  static constexpr Int32 kImagerEdited = 0x80;
  static constexpr Int32 kImagerChainChanged = 0x100;

private:
  Int32 NodeType() const;
  void ResolveAutoColorSpace(OtNode* node);
  // The per-AOV layer arrays: for the AOV given, else for every AOV object of the driver.
  void ExportDeepExrLayers(OtNode* node, BaseObject* driver, const char* aovName);
  void ExportOutputs(OtNode* node);
  // The imager video posts that apply to this driver in this kind of render, in order.
  std::vector<BaseVideoPost*> CollectChain();
  void RebuildImagerChain(OtNode* node);
  std::string OutputPath(BaseObject* driver, const DriverOutput& output);

  std::vector<BaseList2D*> _chainSnapshot;  // not owned
  std::vector<bool> _enabledSnapshot;
  std::vector<std::unique_ptr<OstrelImagerTranslator>> _imagers;  // in chain order
  std::vector<DriverOutput> _outputs;
  std::vector<std::string> _cloneNames;  // clones made by the last output pass
  std::string _entryName;
};
