// The output driver object (1030141): one renderer driver entry chosen under 101, its own
// pixel filter and switches, the per-AOV layer settings of the deep EXR driver, and the
// functions that create drivers for the driver command. Its children are AOV objects.
#pragma once
#include "plugin/objects/AbstractOstrelNode.h"
#include "plugin/util/ids/RendererIds.h"

enum : Int32 {
  DRIVER_TYPE = 101,
  DRIVER_FILTER = 102,
  DRIVER_ENABLED = 103,
  DRIVER_SETUP_AOVS = 104,
  DRIVER_DENOISE = 105,         // Bool: every AOV into the driver's own output, as denoising needs
  DRIVER_DENOISE_OPTION = 107,  // Bool: with 105, the variance and denoiser AOVs too (EXR and TIFF)
  DRIVER_USE_RENDER_FILTER = 106,
  DRIVER_LEGACY_LEVEL = 999900,
};
// The driver entries the object knows by id.
enum : Int32 { kDriverExrId = EntryIds::kDriverExr };

class OstrelDriver : public AbstractOstrelNode {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelDriver>(); }

  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const override;
  Bool SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;

  Int32 GetNodeTypeParameterId() const override { return DRIVER_TYPE; }
  AbstractOxNodeEntries* GetNodeEntries() const override;
  TranslatorUtil* GetTranslatorUtil() const override;
  void InitDefaults(BaseObject* op) const override;
};

// Writes the deep EXR base layer values (always) and the per-AOV values missing for the
// driver's AOV children.
void SyncDeepExrLayerDefaults(BaseObject* driver);
// A copy of the entry description with one layer item per AOV child after each of the three
// deep EXR layer groups; the caller frees it.
Description* AddDeepExrLayerItems(const BaseObject* driver, const Description* entryDescription);

// The driver command's creations: a driver of a type named after it with a "beauty" AOV and
// copies of the display driver's AOVs; the denoiser driver.
BaseObject* CreateDriverObject(BaseDocument* doc, Int32 driverType);
BaseObject* CreateDenoiserDriver(BaseDocument* doc);
// Appends clones of the document's display driver's AOV children to the driver (with skip,
// not those named "beauty" or "RGBA").
void CopyDisplayDriverAovs(BaseDocument* doc, BaseObject* driver, bool skipBeauty);

// What a driver's "Setup AOVs" button opens: the AOV dialog of aovs/, set when the driver is
// registered at start. Nothing while unset.
void SetSetupAovsOpener(Bool (*open)(BaseObject* driver));
