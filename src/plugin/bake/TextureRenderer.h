// Bakes the shading of host objects into images: on a clone of the active document, one
// render job per frame, and in it one core render per object (and each of its parts), UDIM
// tile and frame through a "uv_camera" that covers the object's surface by its uvs. Each
// object gets a driver object of its own in the clone, switched on only for its images.
//
// Runs on the caller's thread (the command) or on a TextureRendererThread (the window).
// Interrupt may be called from another thread: the stop flag and the progress are atomic.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "plugin/bake/TextureBakeSettings.h"
#include "plugin/render/AbstractRenderer.h"
#include "plugin/util/ids/CommandIds.h"

class TextureRendererThread;

// Bake progress (1076) and results (1077) are posted as core messages to the bake texture
// window's command (kBakeTextureWindowId).
inline constexpr Int32 kBakeProgressMessage = 1076;
inline constexpr Int32 kBakeResultMessage = 1077;

class TextureRenderer : public AbstractRenderer {
public:
  TextureRenderer();
  ~TextureRenderer() override;

  // Checks the settings (201, 202, 203), clones the active document (9 without one) and
  // bakes: on the thread when one is given (0 at once), else now (Run's result).
  Int32 Start(const TextureBakeSettings& settings, TextureRendererThread* thread);
  // Bakes, frees the clone and shows the result in the status bar.
  Int32 Run();
  // The frame loop; 0, 204 (done with renderer warnings), 6 or a failure code (also for a
  // frame during which the renderer reported an error).
  Int32 Bake();
  // Asks a running bake to stop: the current core render ends and no frame follows.
  void Interrupt();
  // Frees the clone unless it became the active document; the end of Run and of the thread.
  void FreeClone();
  // The status-bar text of a finished bake.
  void ShowResult(Int32 result);

  const TextureBakeProgress& GetProgress() const { return _progress; }
  const TextureBakeSettings& GetSettings() const { return _settings; }
  BaseDocument* GetClone() const { return _clone; }

  void CreateTranslators() override;
  void initTranslators() override;
  void FillSessionSettings(SessionSettings& settings) override;
  Int32 GetSessionMode() override { return 1; }
  void exportScene() override;
  Int32 doRender() override;

  // Every sub-translator of a translator, depth first, parents before their children.
  static void CollectSubTranslatorsRecursive(AbstractTranslator* translator, std::vector<AbstractTranslator*>& out);

private:
  Int32 BakeObject(BaseObject* object, AbstractTranslator* translator, OtNode* uvCamera, BaseObject* driver);
  Int32 BakeTile(BaseObject* object, AbstractTranslator* translator, OtNode* uvCamera, BaseObject* driver, bool useTile,
                 Int32 u, Int32 v);
  // The driver object of one item in the clone, with its AOV children.
  BaseObject* MakeBakeDriver(const TextureBakeItem& item);
  void PrepareMaterials(const TextureBakeItem& item);
  // Stores the image's file name in the driver object's "filename" parameter.
  void SetDriverFileName(BaseObject* driver, const std::string& bakeName, bool useTile, Int32 u, Int32 v);

  TextureBakeSettings _settings;
  std::map<BaseObject*, BaseObject*> _drivers;  // object -> its bake driver, in the clone
  Float64 _startTime = 0;
  BaseDocument* _clone = nullptr;
  BaseDocument* _activeDocument = nullptr;
  TextureBakeProgress _progress;
  bool _warningSeen = false;  // a renderer warning in any frame of the bake
};
