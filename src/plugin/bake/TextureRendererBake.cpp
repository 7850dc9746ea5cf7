// The render step of a texture bake: per item a uv camera and its driver switched on, then
// one core render per part of the object, UDIM tile and frame, each image named after its
// object, tile and frame.
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "c4d_baseobject.h"
#include "c4d_gedata.h"
#include "ox/render.h"
#include "plugin/bake/TextureRenderer.h"
#include "plugin/datatypes/OstrelSavePathData.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/translators/scene/OptionsTranslator.h"
#include "plugin/util/ids/RenderHintNames.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/core/RenderAndWait.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/registry/DisplayDriverIds.h"

namespace {

constexpr Int32 kCoreThreadPriority = 2;
// The longest object name the bake's messages show.
constexpr std::size_t kMaxShownNameLength = 1023;

std::string NameOf(const BaseList2D* element) {
  std::string name = element ? StringToStdString(element->GetName()) : std::string();
  if (name.size() > kMaxShownNameLength) name.resize(kMaxShownNameLength);
  return name;
}

// One image's core render, run on a core thread of its own: it begins the render, waits for
// its end and interrupts it once the bake's stop flag is up. The flag is read here rather
// than the session interrupted from the window's thread, so that a stop that comes before
// the render has begun still ends it, and the session is only touched by the bake's threads.
struct ImageRender {
  OtRenderSession* session = nullptr;
  const RenderContext* context = nullptr;
  // Written by the core thread and read by BakeTile only after it has waited for that thread, so
  // it needs no lock.
  int result = 0;
};

// Names on the console each image a driver of the universe wrote since the time given, as a
// render names its picture. The system stamps a file with a coarser clock than the one read
// before the render, so a second's slack counts a file as new.
void NameWrittenImages(const OtUniverse* universe, std::filesystem::file_time_type since) {
  since -= std::chrono::seconds(1);
  std::set<std::string> named;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_DRIVER);
  while (!OxNodeIteratorFinished(it)) {
    const OtNode* driver = OxNodeIteratorGetNext(it);
    // Drivers whose node entry has no filename parameter write no file that could be named.
    if (!driver || !OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(driver), OtString(ParamNames::kFilename))) continue;
    const std::string path = OxNodeGetStr(driver, OtString(ParamNames::kFilename)).str();
    std::error_code error;
    // For a missing file last_write_time returns the smallest time and sets the error code instead
    // of throwing, so the file is passed over. The set of names keeps two drivers with the same
    // path from being reported twice.
    if (path.empty() || named.count(path) || std::filesystem::last_write_time(path, error) < since || error) continue;
    named.insert(path);
    LogInfo("Bake texture written to %s", path.c_str());
  }
  OxNodeIteratorDestroy(it);
}

unsigned RenderImage(void* data) {
  auto* record = static_cast<ImageRender*>(data);
  OxRenderSetHintBool(record->session, RenderHintNames::kProgressive, false);
  record->result = OxRenderBegin(record->session, OX_RENDER_MODE_CAMERA, RenderUpdateStatusCallback, nullptr);
  // A render that did not begin is not ended: OxRenderEnd below belongs to a successful
  // OxRenderBegin.
  if (record->result != 0) return 0;
  // The interrupt is sent once, but the loop goes on until the status says the render is over, so
  // OxRenderEnd is not reached while it still runs.
  bool interrupted = false;
  int status = OxRenderGetStatus(record->session);
  while (!IsRenderOver(status)) {
    if (!interrupted && record->context->IsInterrupted()) {
      OxRenderInterrupt(record->session, OX_BLOCKING);
      interrupted = true;
    }
    GeSleep(5);
    status = OxRenderGetStatus(record->session);
  }
  if (status == OX_RENDER_STATUS_FAILED) record->result = OX_ERROR;
  // Tested last, so a stop takes precedence over a failure it may have caused. A stop raised just
  // as the image completes also counts as an interrupt and ends the bake.
  if (status == OX_RENDER_STATUS_PAUSED || record->context->IsInterrupted()) record->result = OX_INTERRUPT;
  OxRenderEnd(record->session);
  return 0;
}

void DestroyDriverNodes(OtUniverse* universe) {
  // The nodes are gathered before any is destroyed, so the iterator does not walk over nodes that
  // are being deleted.
  std::vector<OtNode*> drivers;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_DRIVER);
  while (!OxNodeIteratorFinished(it))
    if (OtNode* node = OxNodeIteratorGetNext(it)) drivers.push_back(node);
  OxNodeIteratorDestroy(it);
  for (OtNode* node : drivers) OxNodeDestroy(node);
}

}  // namespace

// The translator passed in is not added itself; doRender bakes it separately, ahead of the parts
// collected here.
void TextureRenderer::CollectSubTranslatorsRecursive(AbstractTranslator* translator,
                                                     std::vector<AbstractTranslator*>& out) {
  if (!translator) return;
  AbstractTranslator::TranslatorList children;
  translator->CollectSubTranslators(children);
  for (AbstractTranslator* child : children) {
    if (!child) continue;
    out.push_back(child);
    CollectSubTranslatorsRecursive(child, out);
  }
}

// Called for each frame with the scene already exported. An item that cannot be baked is skipped
// and does not fail the frame, while the first nonzero result of BakeObject ends it and leaves the
// remaining items unrendered.
Int32 TextureRenderer::doRender() {
  _progress.itemIndex = 0;
  _progress.itemCount = static_cast<Int32>(_settings.items.size());
  RenderContext* context = GetContext();
  OtUniverse* universe = context->GetUniverse();
  for (const TextureBakeItem& item : _settings.items) {
    BaseObject* object = item.object;
    _progress.object = object;
    if (!object) {  // no counterpart in the clone: warned about in Start
      _progress.itemIndex = _progress.itemIndex + 1;
      continue;
    }
    const std::string name = NameOf(object);
    if (object->GetType() == Onull) {
      LogWarning("Bake Texture: skip %s null object", name.c_str());
      continue;
    }
    AbstractTranslator* translator = FindTranslator(object);
    std::vector<AbstractTranslator*> parts;
    CollectSubTranslatorsRecursive(translator, parts);
    // A translator without a node of its own is still accepted when it has parts: BakeObject
    // returns 0 for the missing node and the parts supply the images.
    if (!translator || (!translator->GetNode() && parts.empty())) {
      LogWarning("Bake Texture: skip %s object because it has no valid translator", name.c_str());
      continue;
    }
    // The name is made unique because objects may share a name, and each item gets its own camera
    // node.
    const std::string cameraName =
        context->MakeUniqueName(("/uv_camera_" + SanitizeNodeName(StringToStdString(object->GetName()))).c_str());
    OtNode* uvCamera = universe ? OxNode(universe, "uv_camera", cameraName.c_str(), nullptr) : nullptr;
    if (!uvCamera) {
      LogError("Bake Texture: failed to create uv_camera of object %s", name.c_str());
      continue;
    }
    OxNodeSetFlt(uvCamera, "u_offset", static_cast<float>(_settings.uOffset));
    OxNodeSetFlt(uvCamera, "v_offset", static_cast<float>(_settings.vOffset));
    OxNodeSetFlt(uvCamera, "u_scale", static_cast<float>(_settings.uScale));
    OxNodeSetFlt(uvCamera, "v_scale", static_cast<float>(_settings.vScale));
    OxNodeSetFlt(uvCamera, ParamNames::kOffset, static_cast<float>(_settings.surfaceOffset));
    OxNodeSetBool(uvCamera, "extend_edges", _settings.extendEdges);
    if (!item.uvSet.IsEmpty()) OxNodeSetStr(uvCamera, "uv_set", StringToStdString(item.uvSet).c_str());
    // The options node has one camera, so it is pointed at this item's camera before its images
    // are rendered. The universe cannot be null here, as the camera would then be null too.
    OxNodeSetPtr(OxUniverseGetOptions(universe), ParamNames::kCamera, uvCamera);

    BaseObject* driver = nullptr;
    // Leaves only this object's driver on. If MakeBakeDriver failed for the item, driver stays
    // null and BakeTile returns 0 without rendering.
    for (const auto& [owner, bakeDriver] : _drivers) {
      bakeDriver->SetRenderMode(owner == object ? MODE_ON : MODE_OFF);
      if (owner == object) driver = bakeDriver;
    }
    // The object and its parts share one camera and one driver; BakeTile sets the camera's mesh
    // and the driver's file name anew for each image.
    if (const Int32 result = BakeObject(object, translator, uvCamera, driver); result != 0) return result;
    for (AbstractTranslator* part : parts)
      if (const Int32 result = BakeObject(object, part, uvCamera, driver); result != 0) return result;
    _progress.itemIndex = _progress.itemIndex + 1;
  }
  return 0;
}

Int32 TextureRenderer::BakeObject(BaseObject* object, AbstractTranslator* translator, OtNode* uvCamera,
                                  BaseObject* driver) {
  OtNode* node = translator ? translator->GetNode() : nullptr;
  if (!node) return 0;
  if (!_settings.bakeUdims) return BakeTile(object, translator, uvCamera, driver, false, 0, 0);
  std::set<UdimTile> tiles;
  if (_settings.allUdims) {
    // A mesh without a uv list fails the bake, unlike the skipped items in doRender, because its
    // tiles cannot be determined.
    const OtArray* uvlist = OxNodeGetArray(node, ParamNames::kUvlist);
    if (!uvlist) {
      LogError("Bake Texture: can not find uv list of mesh '%s'", OxNodeGetName(node).c_str());
      return OX_ERROR;
    }
    for (uint32_t i = 0; i < OxArrayGetNumElements(uvlist); ++i) {
      const OtVector2 uv = OxArrayGetVec2(uvlist, i);
      // Keeps u within tiles 0 to 9 and v within 0 to 99. Points at zero or below add no tile,
      // which also keeps floor from giving -1. The small shift puts a point on an upper border
      // into the lower tile: (1.0, 0.5) gives (0, 0), so a mesh that exactly fills the first tile
      // does not bring in the next one, while (1.5, 2.25) gives (1, 2), number 1022.
      if (uv.x > 0.0001f && uv.y > 0.0001f && uv.x < 9.9999f && uv.y < 99.9999f)
        tiles.insert({static_cast<Int32>(std::floor(uv.x - 0.0001f)), static_cast<Int32>(std::floor(uv.y - 0.0001f))});
    }
  } else {
    tiles = _settings.udimTiles;
  }
  _progress.tileIndex = 0;
  _progress.tileCount = static_cast<Int32>(tiles.size());
  // The set orders tiles by u and then by v, so 1011, which is (0, 1), is baked before 1002, which
  // is (1, 0).
  for (const UdimTile& tile : tiles) {
    _progress.udim = UdimNumber(tile);
    if (const Int32 result = BakeTile(object, translator, uvCamera, driver, true, tile.first, tile.second); result != 0)
      return result;
    _progress.tileIndex = _progress.tileIndex + 1;
  }
  return 0;
}

void TextureRenderer::SetDriverFileName(BaseObject* driver, const std::string& bakeName, bool useTile, Int32 u,
                                        Int32 v) {
  const Int32 type = driver->GetDataInstance()->GetInt32(DRIVER_TYPE);
  // A display driver gets no file name.
  if (type == kDisplayDriverEntryId) return;
  C4DOxDrivers* drivers = C4DOxDrivers::GetInstance(true);
  NodeEntryInfo* entry = drivers ? drivers->Find(type) : nullptr;
  if (!entry) return;
  TranslatorUtil* util = SharedTranslatorUtil();
  // The id and the data type of the filename parameter are looked up through the driver's entry
  // instead of being assumed. If any lookup fails, the driver object keeps the name it had.
  const C4DOxParamSet* params = util->GetEntryParameters(entry->name.c_str(), true);
  const C4DOxParam* filename = params ? params->FindParamByName(OtString(ParamNames::kFilename)) : nullptr;
  if (!filename) return;
  // Object names come from the scene: the image stays one file inside the output folder.
  std::string name = MakeFileNameSafe(bakeName);
  if (useTile) name += "_" + std::to_string(UdimNumber({u, v}));
  // A frame token only when more than one frame is baked: a step past the end bakes one.
  if (_settings.frameStep > 0 && (_settings.endFrame - _settings.startFrame) / _settings.frameStep > 0) name += "_####";
  // The save path drops what follows the last dot and adds the driver's extension: the
  // name carries that extension already, so that a dot in an object's name stays.
  if (!filename->fileExtension.empty()) name += "." + filename->fileExtension;
  // An object "Cup" baked as tile (1, 2) over several frames with the extension "exr" gives
  // "Cup_1022_####.exr".
  const Filename file = _settings.outputFolder + Filename(String(name.c_str()));
  BaseContainer* data = driver->GetDataInstance();
  // The path is stored in the form the parameter's host type expects, either a plain file name or
  // a save path in custom mode; for other types nothing is written.
  const Int32 dataType = util->GetParameterHostDataType(*filename);
  if (dataType == DTYPE_FILENAME) {
    data->SetFilename(filename->hostId, file);
  } else if (dataType == kOstrelSavePathDataType) {
    OstrelSavePathData path;
    path.mode = kSavePathCustom;
    path.path = file;
    data->SetData(filename->hostId, GeData(kOstrelSavePathDataType, path));
  }
}

Int32 TextureRenderer::BakeTile(BaseObject* object, AbstractTranslator* translator, OtNode* uvCamera,
                                BaseObject* driver, bool useTile, Int32 u, Int32 v) {
  // A missing camera, driver or node counts as nothing to bake, not as a failure, so the remaining
  // images still follow.
  if (!uvCamera || !driver || !translator) return 0;
  OtNode* node = translator->GetNode();
  if (!node) return 0;
  std::string bakeName = StringToStdString(object->GetName());
  BaseList2D* element = translator->GetElement();
  // A part with an element of its own gets a longer name, for example "Car-Wheel", which keeps its
  // image apart from the object's. Parts of a cube object keep the plain object name.
  if (element && element != object && object->GetType() != Ocube)
    bakeName += "-" + StringToStdString(element->GetName());
  std::string shortName = bakeName.substr(0, kMaxShownNameLength);
  // The node becomes the camera's mesh below, so anything but a shape is left out.
  if (OxNodeEntryGetType(OxNodeGetNodeEntry(node)) != OX_NODE_SHAPE) {
    LogWarning("Bake Texture: skip %s object because it is not a shape node", shortName.c_str());
    return 0;
  }
  RenderContext* context = GetContext();
  OtUniverse* universe = context->GetUniverse();
  OxNodeSetPtr(uvCamera, ParamNames::kMesh, node);
  // Read before the tile shifts them and written back at the end, because the camera also serves
  // the next tile and the shifts would otherwise add up.
  const float uOffset = OxNodeGetFlt(uvCamera, "u_offset"), vOffset = OxNodeGetFlt(uvCamera, "v_offset");
  if (useTile) {
    // Moves the tile into the camera's unshifted range: with offsets of 0, tile (1, 2) sets them
    // to -1 and -2.
    OxNodeSetFlt(uvCamera, "u_offset", uOffset - static_cast<float>(u));
    OxNodeSetFlt(uvCamera, "v_offset", vOffset - static_cast<float>(v));
  }
  // The order of these steps matters. The previous image's driver nodes go first, the file name is
  // stored in the driver object before its translator exports it, and the new node has to exist
  // before the options' output list is rebuilt.
  DestroyDriverNodes(universe);
  SetDriverFileName(driver, bakeName, useTile, u, v);
  AbstractTranslator* driverTranslator = FindTranslator(driver);
  if (driverTranslator) driverTranslator->CreateNode();
  if (AbstractTranslator* options = context->GetOptionsTranslator(); options && options->IsA("OptionsTranslator"))
    static_cast<OptionsTranslator*>(options)->ExportOutputList(options->GetElement() ? options->GetElement()->GetDataInstance()
                                                                                    : nullptr);
  if (driverTranslator) {
    // The driver is exported with a single motion key, so step 0 is its whole export.
    driverTranslator->PrepareMotionKeys(1);
    driverTranslator->Export(0);
  }
  SetStatusText("Baking %s in frame %d...", shortName.c_str(), static_cast<int>(_progress.frame));
  // The message carries this renderer's address, so the renderer has to be alive when the message
  // is handled.
  SpecialEventAdd(kBakeTextureWindowId, kBakeProgressMessage, reinterpret_cast<UInt64>(this));
  OtRenderSession* session = context->GetRenderSession();
  OxRenderSetHintStr(session, RenderHintNames::kRenderContext, RenderContextNames::kBakeTexture);
  // The record lives on this stack frame; that holds only because the thread is waited for before
  // the function returns.
  ImageRender record{session, context, 0};
  const auto began = std::filesystem::file_time_type::clock::now();
  if (OtThread* thread = OxThreadCreate(RenderImage, &record, kCoreThreadPriority)) {
    OxThreadWait(thread);
    OxThreadClose(thread);
  } else {
    record.result = OX_ERROR;
  }
  // Files are named only after a render that returned 0 and logged no error; the time taken before
  // the thread began separates new files from old ones.
  if (record.result == 0 && !context->GetSessionSettings()->errorSeen) NameWrittenImages(universe, began);
  // Restored after a failed or interrupted render as well, since no return lies between the shift
  // and this point.
  OxNodeSetFlt(uvCamera, "u_offset", uOffset);
  OxNodeSetFlt(uvCamera, "v_offset", vOffset);
  return record.result;
}
