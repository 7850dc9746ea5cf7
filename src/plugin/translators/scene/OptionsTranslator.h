// Render settings (renderer video post 1029988) → the universe's single "options" node:
// picture size and region, camera, sampling and clamps, texture handling, threads, units,
// the colour manager, user attributes and the interactive render's overrides.
// Dirty state read: the video post's settings count (flag 256), the render camera's node,
// the frame, the pixel aspect, the interactive settings, the display driver object and
// the stereo switch. Bit 0x40 asks for the search paths again; an update of exactly 0x80
// (only the display driver's imager chain changed) exports nothing. No motion keys.
#pragma once
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/scene/OutputEntry.h"
#include "plugin/util/ids/RendererIds.h"

class BaseObject;
class IPRImageArea;
class LightGroupTable;

class OptionsTranslator : public AbstractTranslator {
public:
  // Update bits of this translator.
  enum : Int32 {
    kUpdateSearchPaths = 0x40,
    kUpdateDisplayDriverOnly = 0x80,
  };

  OptionsTranslator(BaseList2D* element, RenderContext* context);
  ~OptionsTranslator() override;

  void Init() override;
  // The universe's existing options node; nothing is created or named.
  OtNode* CreateNode() override;
  void StoreDirtySnapshot() override;
  void ReadDirtyChecksums() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override { return EntryNames::kOptions; }
  void PrepareMotionKeys(Int32 keyCount) override { (void)keyCount; }
  void Export(Int32 step) override;

  // Writes "outputs" (and "light_path_expressions") from the display driver and the driver
  // objects of the document; clones of file drivers are requested from their translators.
  void ExportOutputList(const BaseContainer* renderSettings);
  void CollectOutputs(const BaseContainer* renderSettings, std::vector<OutputEntry>& entries);

  BaseObject* GetOwnDisplayDriverObject() const { return _ownDisplayDriverObject; }
  BaseObject* GetDisplayDriverObject() const { return _displayDriverObject; }
  AbstractTranslator* GetColorManagerTranslator() const { return _colorManagerTranslator; }

protected:
  // The material of a debug preset (its identifier), owned by the caller; null when the preset
  // cannot be loaded. The preset manager loads it.
  virtual BaseMaterial* LoadPresetMaterial(const String& identifier);

private:
  BaseDocument* Document() const;
  // The document's interactive-render settings; null when it carries none.
  const BaseContainer* InteractiveSettings() const;
  // The first driver object of the document whose driver is the display driver.
  BaseObject* FindDocumentDisplayDriver() const;
  // The interactive render's stored display driver object, else the document's, else ours.
  BaseObject* CurrentDisplayDriverObject() const;
  // Frees the display driver object made here once the document has one of its own.
  void ReleaseOwnDisplayDriverObject();
  // Filter nodes: null for a filter the renderer does not know; a node of that name is
  // reused when it is of the filter's entry.
  OtNode* GetOrCreateFilterNode(Int32 filterType, const std::string& name);
  OtNode* CreateFilterNodeFromSetting(const BaseContainer* settings, Int32 id, const std::string& name);
  OtNode* SelectDriverFilter(BaseObject* driver, OtNode* defaultFilter);
  OtNode* SelectAovFilter(const BaseContainer* aov, const std::string& name, Int32 type, OtNode* defaultFilter,
                          OtNode* driverFilter);
  // The name of the driver clone that writes the entry on its own; the driver's translator
  // is asked to make it.
  std::string RequestAovDriver(BaseObject* driver, const OutputEntry& entry, const std::string& aovName,
                               const std::string& fileName);
  // The interactive view's shown buffers, each into the display driver; false (nothing
  // added) when no image area is shown.
  bool AddInteractiveBufferOutputs(OtNode* display, OtNode* defaultFilter, OtNode* displayFilter,
                                   std::vector<OutputEntry>& entries);
  struct DriverRoute;
  // Sets up the display driver node for this render and adds its beauty line, or the
  // interactive view's shown buffers; the node.
  OtNode* AddDisplayOutputs(const BaseContainer* renderSettings, OtNode* defaultFilter, OtNode* displayFilter,
                            std::vector<OutputEntry>& entries);
  // The driver objects taking part in this render, with the clones they routed before cleared.
  std::vector<BaseObject*> RenderDrivers(bool allDrivers, bool displayOnly);
  // The lines of one driver object's AOVs, and its denoiser's when it writes variance.
  void AddDriverOutputs(BaseObject* driver, OtNode* display, OtNode* displayFilter, OtNode* defaultFilter,
                        LightGroupTable& lightGroups, std::vector<OutputEntry>& entries);
  void AddAovOutputs(const DriverRoute& route, BaseObject* aovObject, OtNode* defaultFilter,
                     LightGroupTable& lightGroups, std::vector<OutputEntry>& entries);
  // Every line with a driver once per eye of the render camera, through per-eye driver copies.
  void AddStereoOutputs(std::vector<OutputEntry>& entries);
  void ExportRegion(OtNode* node);
  // Blanks the render call's image before a tiled frame draws its tile.
  void ClearTiledImage();
  // The document's texture and volume folders and the plug-in's procedurals, for the
  // renderer's search paths.
  void AddSearchFolders();
  // The folders of one search-path setting, joined with ';', into the parameter.
  void ExportSearchPath(Int32 id, const char* parameter, bool includeDocumentFolder);
  // The render renders through the eyes of a stereo camera.
  bool IsStereo() const;
  void ExportBucketSize(OtNode* node);
  void ExportUnits(OtNode* node);
  void ExportInteractiveOverrides(OtNode* node);
  // The scene background translator, else the translator of the linked background object.
  AbstractTranslator* BackgroundTranslatorOfScene() const;
  void ExportBackground(OtNode* node);
  void ExportAovShaders(OtNode* node);
  // Debug shading: the material of the chosen debug preset, loaded anew at every Init.
  void LoadDebugShader();
  void ExportShaderOverride(OtNode* node);
  // Nulls a linked shader of the wrong kind, with the warning naming it.
  void CheckLinkedShader(OtNode* node, const char* param, Int32 classes, const char* message);
  void ExportRenderDevice(OtNode* node);
  void SelectDevices();
  BaseList2D* LinkedObject(const char* optionsParameter) const;
  InExcludeData* AovShaderList() const;

  Int32 _lastDirtyCount = 0;
  Int32 _dirtyCount = 0;
  BaseObject* _displayDriverObject = nullptr;     // not owned
  BaseObject* _ownDisplayDriverObject = nullptr;  // owned
  BaseMaterial* _debugMaterial = nullptr;         // owned
  Float _pixelAspect = 0.0;
  BaseContainer _interactiveSettings;
  bool _hadInteractiveSettings = false;
  Int32 _frame = -1;
  AbstractTranslator* _colorManagerTranslator = nullptr;
  OtNode* _cameraNode = nullptr;
  bool _stereo = false;
  String _textureSearchPath;
  String _proceduralSearchPath;
  bool _searchSubfolders = false;
  bool _autobumpWritten = false;
  OtNode* _backgroundNode = nullptr;
  BaseList2D* _backgroundLink = nullptr;  // not owned
  BaseList2D* _atmosphereLink = nullptr;  // not owned
  BaseList2D* _operatorLink = nullptr;    // not owned
};
