// Bakes geometry to an OBJ file: translates the document (or the chosen objects) as for a
// render, lets the renderer produce the final geometry of every shape and writes it mesh
// by mesh in host coordinates, in a unit the user chooses. The bake geometry window runs
// one per request on the main thread.
#pragma once
#include <string>

#include "plugin/render/AbstractRenderer.h"

struct ObjExportOptions {
  bool normals = true;  // write "vn" lines and the corners' normal indices
  bool uvs = true;      // write "vt" lines and the corners' texture indices
  Float scale = 1.0;    // size of one file unit, in `unit`
  Int32 unit = 3;       // the host's unit codes: 1 km, 2 m, 3 cm, 4 mm, … 10 inch
  bool flipX = false;
  bool flipY = false;
  bool flipZ = false;
};

class ObjExporter : public AbstractRenderer {
public:
  ObjExporter();
  ~ObjExporter() override;

  // Keeps the file's path text and the options for the next Start.
  void SetOptions(const Filename& path, const ObjExportOptions& options);
  // One export of the document: 0 success, 6 interrupted, 9 without a document or a path,
  // or when the file cannot be written. The path is empty again afterwards.
  virtual Int32 Start(BaseDocument* document);

  void Reset() override;
  bool IsMotionBlurEnabled() override { return false; }
  void CreateTranslators() override;
  void FillSessionSettings(SessionSettings& settings) override;
  Int32 GetSessionMode() override { return 1; }
  // Begins no session without a path.
  void BeginSession() override;
  void exportScene() override;
  Int32 doRender() override;

  const std::string& GetOutputPath() const { return _outputPath; }

private:
  std::string _objPath;
  ObjExportOptions _options;
  std::string _outputPath;
};

// Writes the shapes of the job's universe to an OBJ file at path: 0, or 9 when the file
// cannot be created or written.
Int32 WriteObjFile(const std::string& path, const ObjExportOptions& options, RenderContext& context);
