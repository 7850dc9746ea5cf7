// The host's bitmap shader -> renderer "image" node: which file the node reads at the current
// frame (movies and image sequences by the shader's timing), whether it reads the alpha
// channel alone, and the file's colour space. In the interactive render a frame change
// re-exports the node only when it selects another file; a changed colour space outside
// automatic .tx mode asks for a restart so the texture check runs again.
#pragma once
#include "plugin/translators/shaders/AbstractC4DShaderTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class BitmapShaderTranslator : public AbstractC4DShaderTranslator {
public:
  BitmapShaderTranslator(BaseList2D* element, RenderContext* context);

  const char* GetNodeEntryName() override { return EntryNames::kImage; }
  void ComputeDirtyFlags() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;

  // The file the node is to read now.
  virtual Filename GetResolvedFilename();
  // The renderer's name of the texture's colour space; null when none is decided.
  OtString GetColorSpaceName();

private:
  Filename _lastFilename;
  String _lastColorSpace;
};
