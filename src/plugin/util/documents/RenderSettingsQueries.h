// Render-settings tests (GPU device, progressive rendering), the renderer's GPU device list,
// light objects of a document, the plug-in's document settings, legacy visibility switches and
// integer pixel rectangles.
#pragma once
#include <string>
#include <vector>
#include "c4d_types.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"

// The render settings' id of a renderer "options" parameter: the hash of "options.<name>".
Int32 OptionsSettingId(const char* parameter);

class BaseContainer;
class BaseDocument;
class BaseObject;

// Render-settings ids (hashed parameter names).
constexpr Int32 kRenderDeviceId = ParamIds::kOptionsRenderDevice;
constexpr Int32 kEnableProgressiveRenderId = ParamIds::kOptionsEnableProgressiveRender;

// The renderer's GPU devices, read once per process.
class GpuDeviceList {
public:
  struct Device {
    UInt32 id = 0;
    std::string name;
    Int32 memoryMB = 0;
  };

  static const GpuDeviceList& Get();
  // Appends one entry per device the core reports.
  void Enumerate();
  const Device* Find(UInt32 id) const;
  const std::vector<Device>& GetDevices() const { return _devices; }

private:
  std::vector<Device> _devices;
};

Int32 GetGpuFreeMemoryMB(const GpuDeviceList::Device& device);

bool IsGpuRenderDevice(const BaseContainer* settings);
bool IsGpuRenderDeviceOfDocument(BaseDocument* doc);
bool UsesGpuRendering(const BaseContainer* settings);
bool UsesGpuRenderingOfDocument(BaseDocument* doc);

// Host lights, the renderer's light and sky objects, and objects with a mesh-light tag.
bool IsLightObject(const BaseObject* object);
void CollectLightObjects(BaseDocument* doc, std::vector<BaseObject*>& lights);
void CollectLightObjectsUnder(std::vector<BaseObject*>& lights, BaseObject* object);

// The plug-in's settings container inside the document settings; made when create is set.
BaseContainer* GetDocumentPluginSettings(BaseDocument* doc, bool create);
// Sets the current visibility switches from the legacy ones.
void ConvertLegacyVisibilityParams(BaseContainer& data);

// An integer rectangle of pixels. The empty state unites with any rectangle to that rectangle.
struct PixelRect {
  Int32 x0 = 2147483647;
  Int32 y0 = 2147483647;
  Int32 x1 = -2147483647;
  Int32 y1 = -2147483647;

  void SetEmpty();
  bool IsEmpty() const;
  static void Union(PixelRect& result, const PixelRect& a, const PixelRect& b);
  static void Intersect(PixelRect& result, const PixelRect& a, const PixelRect& b);
};
