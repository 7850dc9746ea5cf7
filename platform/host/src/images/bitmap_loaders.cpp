/*
 * Registers image loaders from plug-ins and lets them try to load a file. Registration hands the
 * loader object to the registry, and loading later gets the objects back through the plug-in list.
 * Loaders are asked in list order with the file's first bytes, and the first one that identifies
 * the file decides the result.
 */
#include <cstdio>
#include <vector>

#include "c4d_bitmaploader.h"
#include "c4d_file.h"
#include "c4d_registry.h"
#include "bitmap_loaders_internal.h"

// Takes over a non-null loader whatever the outcome: the release callback deletes it later, or it
// is deleted here when registration is refused. Callers must not use it after false.
Bool RegisterBitmapLoaderPlugin(Int32 id, const String& name, Int32 info, BitmapLoaderData* loader) {
  if (!loader) return false;
  PluginRegistration reg;
  reg.id = id;
  reg.type = PLUGINTYPE_BITMAPLOADER;
  reg.name = name;
  reg.info = info;
  reg.object = loader;
  reg.releaseObject = [](void* object) { delete static_cast<BitmapLoaderData*>(object); };
  if (!RegisterPlugin(reg)) {
    delete loader;
    return false;
  }
  return true;
}

namespace host_bitmap {

bool LoadThroughPlugin(const Filename& file, BaseBitmap* bitmap, Int32 frame, IMAGERESULT& result) {
  const std::vector<BasePlugin*> loaders = FilterPluginList(PLUGINTYPE_BITMAPLOADER);
  if (loaders.empty()) return false;
  // The probe: the file's first bytes, as many as there are up to 1024.
  UChar probe[1024] = {};
  // Stays 0 when the file cannot be opened; the loaders are still asked, with a zeroed probe.
  Int32 probeSize = 0;
  if (FILE* in = std::fopen(file.GetString().GetUtf8().c_str(), "rb")) {
    probeSize = static_cast<Int32>(std::fread(probe, 1, sizeof(probe), in));
    std::fclose(in);
  }
  for (BasePlugin* plugin : loaders) {
    auto* loader = static_cast<BitmapLoaderData*>(plugin->GetPluginStructure());
    if (loader && loader->Identify(file, probe, probeSize)) {
      result = loader->Load(file, bitmap, frame);
      return true;
    }
  }
  return false;
}

}  // namespace host_bitmap
