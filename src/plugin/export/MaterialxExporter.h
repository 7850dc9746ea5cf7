// Writes MaterialX documents (".mtlx") through the core's MaterialX writer. Look mode
// translates the scene (or the chosen objects) as for a render and writes its material
// assignments as one named look; materials mode translates the listed materials only and
// writes each of them, by name, as a material of its surface, volume and displacement
// graphs. A renderer whose "render" writes the file; the material export command runs one
// per request on the main thread.
#pragma once
#include <string>
#include <vector>

#include "plugin/render/AbstractRenderer.h"

struct MaterialExportOptions;

enum class MaterialxExportMode : Int32 { Look = 1, Materials = 2 };

class MaterialxExporter : public AbstractRenderer {
public:
  MaterialxExporter();
  ~MaterialxExporter() override;

  void Reset() override;
  bool IsMotionBlurEnabled() override { return false; }
  void CreateTranslators() override;
  // Console errors and warnings only; no log file, statistics or profile.
  void FillSessionSettings(SessionSettings& settings) override;
  Int32 GetSessionMode() override { return 1; }
  // Begins no session without a file name, or without a look name (look mode) or materials
  // (materials mode).
  void BeginSession() override;
  void exportScene() override;
  Int32 doRender() override;

  // One export of the document: 0 success, 6 interrupted, 9 without a document or on a
  // failed render, otherwise the core writer's code. The options are back at their defaults
  // afterwards.
  virtual Int32 Start(BaseDocument* document);

  void ResetOptions();
  void SetLookOptions(const Filename& file, const String& lookName, bool relative, const String& properties);
  void SetMaterialOptions(const MaterialExportOptions& options, const std::vector<BaseMaterial*>& materials);

  MaterialxExportMode GetMode() const { return _mode; }
  const std::string& GetOutputPath() const { return _outputPath; }

private:
  Int32 WriteLook();
  Int32 WriteMaterials();

  MaterialxExportMode _mode = MaterialxExportMode::Look;
  std::string _fileName;
  std::string _outputPath;
  std::string _lookName;
  bool _relative = false;
  std::string _properties;
  std::vector<BaseMaterial*> _materials;  // the document's
};
