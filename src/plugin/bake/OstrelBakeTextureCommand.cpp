/*
 * Turns the option container stored under the command's id into one TextureBakeSettings and runs a
 * TextureRenderer on it. Execute first takes the container out of the document, then reads its
 * entries with a preset for absent ones, and pairs objects with materials and UV sets through the
 * entry id they share. The helpers in the unnamed namespace bring the object entry and the AOV
 * text into the form Execute works with. The renderer's result code ends up as a log line for the
 * input errors and as the command's Bool.
 */
#include "plugin/bake/OstrelBakeTextureCommand.h"
#include "c4d_registry.h"

#include <string>
#include <vector>

#include "plugin/bake/TextureRenderer.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/RendererAovs.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// Entry 3, 5 or 6 as a container keyed by object: a single value is the container of one
// entry under id 0.
BaseContainer AsContainer(const BaseContainer& options, Int32 id) {
  // A container comes back with its own ids, which Execute needs as keys into the materials and UV
  // sets. An absent entry gives an empty container, so the bake gets no items.
  if (options.GetType(id) == DA_CONTAINER) return options.GetContainer(id);
  BaseContainer single;
  if (options.GetType(id) != DA_NIL) single.SetData(0, options.GetData(id));
  return single;
}

// Beauty has a fixed id; another name is hashed to its id without a check that such an AOV exists.
// "beauty;N" gives kBeauty followed by the hash of "N".
std::vector<Int32> AovIdsOf(const std::string& text) {
  std::vector<Int32> ids;
  std::vector<std::string> names;
  SplitByChar(text.c_str(), ';', names);
  for (const std::string& name : names) ids.push_back(name == AovNames::kBeautyObject ? AovIds::kBeauty : ParamIdHash(name.c_str()));
  return ids;
}

}  // namespace

Bool OstrelBakeTextureCommand::Execute(BaseDocument* doc, GeDialog*) {
  if (!doc) return false;
  TextureBakeSettings settings;
  BaseContainer* documentSettings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  BaseContainer options;
  if (documentSettings) {
    // The options are copied before the entry is removed, so the rest of Execute works on its own
    // copy and the next run starts from presets unless a new container is stored.
    options = documentSettings->GetContainer(kBakeTextureCommandId);
    documentSettings->RemoveData(kBakeTextureCommandId);
  }
  settings.outputFolder = options.GetFilename(kBakeOutputFolder);
  settings.format = options.GetInt32(kBakeFormat, EntryIds::kDriverExr);
  settings.width = settings.height = options.GetInt32(kBakeResolution, 512);

  const BaseContainer objects = AsContainer(options, kBakeObjects);
  const bool materialPerObject = options.GetType(kBakeMaterials) == DA_CONTAINER;
  const BaseContainer materials = options.GetContainer(kBakeMaterials);
  // The entry's type decides: a link serves every object, a container is looked up per object, and
  // anything else leaves the material null.
  BaseMaterial* sharedMaterial = options.GetType(kBakeMaterials) == DA_ALIASLINK
                                     ? static_cast<BaseMaterial*>(options.GetLink(kBakeMaterials, doc))
                                     : nullptr;
  const bool uvSetPerObject = options.GetType(kBakeUvSets) == DA_CONTAINER;
  const BaseContainer uvSets = options.GetContainer(kBakeUvSets);
  const String sharedUvSet = options.GetType(kBakeUvSets) == DA_STRING ? options.GetString(kBakeUvSets) : String();
  for (Int32 index = 0;; ++index) {
    const Int32 id = objects.GetIndexId(index);
    if (id == -1) break;
    // Objects whose link no longer resolves in this document are skipped. The entry id, not the
    // index, is the key: an object under id 4 takes material 4 and UV set 4, even if it is second
    // in the container.
    auto* object = static_cast<BaseObject*>(objects.GetLink(id, doc));
    if (!object) continue;
    TextureBakeItem item;
    item.object = object;
    item.material = materialPerObject ? static_cast<BaseMaterial*>(materials.GetLink(id, doc)) : sharedMaterial;
    item.uvSet = uvSetPerObject ? uvSets.GetString(id) : sharedUvSet;
    settings.items.push_back(item);
  }
  settings.aovIds = AovIdsOf(StringToStdString(options.GetString(kBakeAovs, String(AovNames::kBeautyObject))));
  settings.usePolygonSelections = options.GetBool(kBakePolygonSelections, true);
  settings.filterType = options.GetInt32(kBakeFilter, settings.filterType);
  if (C4DOxFilters* filters = C4DOxFilters::GetInstance(true))
    if (NodeEntryInfo* filter = filters->Find(settings.filterType)) {
      // Runs only when the filter is registered; otherwise filterParameters stays as
      // TextureBakeSettings made it.
      settings.filterParameters = BaseContainer();
      SharedTranslatorUtil()->SetEntryDefaults(&settings.filterParameters, filter->name.c_str());
    }
  settings.cameraSamples = options.GetInt32(kBakeCameraSamples, 3);
  settings.uOffset = options.GetFloat(kBakeUOffset, 0.0);
  settings.vOffset = options.GetFloat(kBakeVOffset, 0.0);
  settings.uScale = options.GetFloat(kBakeUScale, 1.0);
  settings.vScale = options.GetFloat(kBakeVScale, 1.0);
  settings.surfaceOffset = options.GetFloat(kBakeSurfaceOffset, 0.001);
  settings.extendEdges = options.GetBool(kBakeExtendEdges, true);
  settings.allUdims = options.GetBool(kBakeAllUdims, false);
  settings.ParseUdimList(options.GetString(kBakeUdimList));
  // Derived, with no option of its own: a list that yields at least one tile turns UDIM baking on
  // even when kBakeAllUdims is false.
  settings.bakeUdims = settings.allUdims || !settings.udimTiles.empty();
  settings.startFrame = options.GetInt32(kBakeStartFrame, 0);
  settings.endFrame = options.GetInt32(kBakeEndFrame, 0);
  settings.frameStep = options.GetInt32(kBakeFrameStep, 1);

  LogInfo("Bake texture to folder: %s", StringToStdString(settings.outputFolder.GetString()).c_str());
  TextureRenderer renderer;
  const Int32 result = renderer.Start(settings, nullptr);
  switch (result) {
    case kBakeNoObject: LogError("No object is specified."); break;
    case kBakeNoOutputFolder: LogError("No output folder is specified."); break;
    case kBakeInvalidFrameRange: LogError("The specified frame range is invalid."); break;
    default: break;
  }
  // Only a clean bake answers true: warnings, like an interruption, tell a script to look.
  return result == 0;
}

bool RegisterBakeTextureCommand() {
  RegistrationIcons icons;
  // Without its icon the command stays unregistered.
  if (!icons.Loaded(kOstrelIconFile)) return true;
  RegisterCommandRow({kBakeTextureCommandId, PLUGINFLAG_HIDEPLUGINMENU, kOstrelIconFile}, icons.Get(kOstrelIconFile),
                     HandToHost<OstrelBakeTextureCommand>());
  return true;
}
