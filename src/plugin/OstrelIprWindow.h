// The interactive render's window. It owns the image area (gadget 1005) and drives the
// process-wide IPRenderer. This unit holds what the snapshot, pixel-information, picking
// and camera-navigation operations need of the window: the camera choice, the readout
// members, the snapshot settings; the dialog's layout, toolbar, menus and dispatch build on
// it.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "c4d_baselist.h"
#include "c4d_string.h"
#include "c4d_types.h"

class BaseBitmap;
class BaseContainer;
class BaseDocument;
class BaseObject;
class IPRImageArea;
class IPRenderer;

class OstrelIprWindow {
 public:
  // Combo values of the camera list: the render view's camera and the active view's editor
  // camera; other values are the cameras' stable numbers.
  static constexpr Int32 kActiveCamera = 0;
  static constexpr Int32 kDefaultCamera = 1;
  // Gadgets of the pixel information page.
  static constexpr Int32 kPixelCoordinates = 1124;
  static constexpr Int32 kPixelObjectName = 1126;
  static constexpr Int32 kPixelSwatch = 1127;
  static constexpr Int32 kPixelValues = 1128;

  // One listed camera: the document it was listed from and a link to it; view 0 the camera
  // as a whole, 1 its left eye, 2 its right eye.
  struct CameraEntry {
    BaseDocument* document = nullptr;
    BaseLink link;
    String name;
    Int32 view = 0;
  };

  OstrelIprWindow();
  ~OstrelIprWindow();
  OstrelIprWindow(const OstrelIprWindow&) = delete;
  OstrelIprWindow& operator=(const OstrelIprWindow&) = delete;

  IPRImageArea* GetImageArea() const { return imageArea_.get(); }
  // The renderer the window shows: the test renderer while one runs, else the IPR renderer.
  IPRenderer* GetCurrentRenderer() const;
  void SetTestRenderer(IPRenderer* renderer) { testRenderer_ = renderer; }

  // ---- camera list ---------------------------------------------------------------------------
  BaseObject* GetSelectedCamera() const;
  Int32 cameraValue = kActiveCamera;
  std::map<Int32, CameraEntry> cameraEntries;
  bool testRenderMode = false;

  // ---- snapshots ---------------------------------------------------------------------------
  void TakeSnapshot();
  void BuildSnapshotTokens(std::map<std::string, std::string>& tokens) const;
  String snapshotNamePattern = String("snapshot <index>");
  bool snapshotFromRegion = false;
  Int32 snapshotCounter = 0;
  // The AOV selector's choice: "RGBA", "alpha" or an AOV's renderer name.
  std::string selectedAov = "RGBA";

  // ---- pixel information and picking -------------------------------------------------------
  void UpdatePixelInfo();
  BaseObject* GetObjectAtPixel(Int32 x, Int32 y, bool* background) const;
  void SelectObjectAtPixel(Int32 x, Int32 y, bool toggle);
  void PickFocus(Int32 x, Int32 y);
  void CreateMaterialForPickedObject(Int32 x, Int32 y);
  void ShowPixelMenu(Int32 x, Int32 y);
  // Readout members.
  Int32 pixelX = 0;
  Int32 pixelY = 0;
  bool average5x5 = false;
  uint16_t displayColour[3] = {0, 0, 0};
  float renderValue[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool hasAlpha = false;
  String objectName = String("-");
  bool pixelInfoLocked = false;
  bool showPixelInfo = false;
  bool pixelInfoPanel = false;
  // What the page's gadgets show (texts by gadget id, the swatch colour 0..1).
  std::map<Int32, String> pixelTexts;
  Vector swatch;

  // ---- camera navigation -------------------------------------------------------------------
  // Drag loops over the mouse channel from the input message's start point; the dolly moves
  // once by step when step is not 0.
  void OrbitCamera(const BaseContainer& input, Int32 channel);
  void PanCamera(const BaseContainer& input, Int32 channel);
  void DollyCamera(const BaseContainer& input, Int32 channel, float step);

 private:
  // After each camera move: host views, a short wait, the image area.
  void RedrawAfterCameraMove() const;
  Vector OrbitPivot(const BaseContainer& input, BaseDocument* doc) const;

  std::unique_ptr<IPRImageArea> imageArea_;
  IPRenderer* testRenderer_ = nullptr;
};
