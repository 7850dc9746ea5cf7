// Render-settings video post (1029988) → the renderer's colour-manager node: no node for
// the default kind (the renderer's own default applies), "color_manager_ocio" with the
// shipped configuration for the builtin kind, with the document's OCIO settings for the
// host kind, and the registered entry of any other kind with its parameters from the
// settings. Dirty: the kind, and for kinds that are not plain the entry's shown
// parameters. No motion keys: the node is written at step 0 only.
#pragma once
#include <string>

#include "c4d.h"
#include "plugin/translators/framework/AbstractTranslator.h"

class ColorManagerTranslator : public AbstractTranslator {
public:
  ColorManagerTranslator(BaseList2D* element, RenderContext* context);
  ~ColorManagerTranslator() override = default;

  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  // Empty for no node.
  const char* GetNodeEntryName() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;

private:
  // Setting 1107 of the element; `missing` when it is absent or there is no element.
  Int32 ReadKind(Int32 missing) const;
  void ExportShippedConfiguration(OtNode* node);
  void ExportFromDocument(OtNode* node);
  void ExportRegisteredEntry(OtNode* node);

  Int32 _kindSnapshot;
  BaseContainer _settingsSnapshot;
  std::string _entryName;  // the text GetNodeEntryName hands out
};

// The colour-manager node of render settings in a universe, made by the translator in a
// render context of its own (the node outlives both in the universe); null for no node.
OtNode* MakeColorManagerNode(BaseVideoPost* settings, BaseDocument* doc, OtUniverse* universe);
