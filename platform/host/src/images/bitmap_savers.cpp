// Image formats added by plug-ins.
#include "c4d_bitmapsaver.h"
#include "c4d_registry.h"

// Owns a non-null saver from here on, also on failure: a refused registration deletes it before
// returning false.
Bool RegisterBitmapSaverPlugin(Int32 id, const String& name, Int32 info, BitmapSaverData* saver, const String& suffix) {
  if (!saver) return false;
  PluginRegistration reg;
  reg.id = id;
  reg.type = PLUGINTYPE_BITMAPSAVER;
  reg.name = name;
  reg.info = info;
  reg.object = saver;
  reg.releaseObject = [](void* object) { delete static_cast<BitmapSaverData*>(object); };
  reg.extra.SetString(1, suffix);
  if (!RegisterPlugin(reg)) {
    delete saver;
    return false;
  }
  return true;
}

// The format is the id the saver was registered under. The registry keeps the object, so callers
// must not delete it.
BitmapSaverData* FindBitmapSaver(Int32 format) {
  const BasePlugin* plugin = FindPlugin(format, PLUGINTYPE_BITMAPSAVER);
  return plugin ? static_cast<BitmapSaverData*>(plugin->GetPluginStructure()) : nullptr;
}
