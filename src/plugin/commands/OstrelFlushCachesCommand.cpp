/*
 * Passes a choice on to one or two flush calls: the core's caches by an OX_CACHE selector, the
 * viewport's texture cache, and the Substance textures of the document. Execute runs the three
 * together and reports on them; ExecuteSubID runs what the chosen menu entry names and ignores the
 * results. The ids GetSubContainer adds are the ones ExecuteSubID switches on.
 */
#include "plugin/commands/OstrelFlushCachesCommand.h"

#include "plugin/commands/CommandSubMenu.h"
#include "plugin/commands/FlushCaches.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/viewport/ViewportTextureCache.h"

Bool OstrelFlushCachesCommand::Execute(BaseDocument* doc, GeDialog*) {
  SetStatusText("Flushing caches...");
  // The result is kept, not tested here, so a refusal does not keep the next two flushes from
  // running.
  const bool core = FlushUniverseCache(OX_CACHE_ALL);
  GetViewportTextureCache().Clear();
  // Its own flush of the core's textures reports a refusal too: each refused call is told.
  const bool substance = FlushSubstanceTextureCache(doc);
  SetStatusText(core && substance ? "Flush caches executed successfully" : "Flush caches failed");
  return true;
}

Bool OstrelFlushCachesCommand::ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog*) {
  switch (subid) {
    case kSubTextures:
      // Textures live in the core and in the viewport, so both are emptied; the light entries
      // below leave the viewport alone.
      FlushUniverseCache(OX_CACHE_TEXTURES);
      GetViewportTextureCache().Clear();
      break;
    case kSubSkydomeLights:
      FlushUniverseCache(OX_CACHE_SKYDOME_LIGHTS);
      break;
    case kSubQuadLights:
      FlushUniverseCache(OX_CACHE_QUAD_LIGHTS);
      break;
    case kSubAll:
      FlushUniverseCache(OX_CACHE_ALL);
      GetViewportTextureCache().Clear();
      break;
    case kSubSubstance:
      FlushSubstanceTextureCache(doc);
      break;
    default:
      break;
  }
  return true;
}

Bool OstrelFlushCachesCommand::GetSubContainer(BaseDocument*, BaseContainer& submenu, GeDialog*) {
  CommandSubMenu menu("Flush caches");
  menu.Add(kSubTextures, String("Textures"));
  menu.Add(kSubSkydomeLights, String("Skydome lights"));
  menu.Add(kSubQuadLights, String("Quad lights"));
  menu.Add(kSubAll, String("All"));
  menu.AddSeparator();
  menu.Add(kSubSubstance, String("Substance texture cache"));
  return menu.InsertInto(submenu);
}
