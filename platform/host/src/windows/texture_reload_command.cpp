// The host's Reload Textures: a user runs it after changing image files on disk. The host keeps
// no pictures of textures itself; the plug-ins that keep their own hear of it through core
// message 112008 (hostapp::kTexturesReloadedEvent) and let theirs go, and the materials of the
// document count as changed, so the views make their textures again from the files.
#include "c4d.h"
#include "host_windows_internal.h"
#include "hostapp/host_windows.h"

namespace host_gui {

namespace {

class TextureReloadCommand final : public CommandData {
public:
  Bool Execute(BaseDocument* doc, GeDialog*) override {
    ApplicationOutput("host: textures reload: the plug-ins let the pictures they keep go (core message @)",
                      hostapp::kTexturesReloadedEvent);
    SpecialEventAdd(hostapp::kTexturesReloadedEvent);
    // The materials' textures are made again: each material counts as changed.
    for (BaseMaterial* material = doc ? doc->GetFirstMaterial() : nullptr; material; material = material->GetNext()) {
      material->SetDirty(DIRTYFLAGS_DATA);
      material->Update(true, true);
    }
    EventAdd();
    return true;
  }
};

}  // namespace

Bool RegisterTextureReloadCommand() {
  return RegisterCommandPlugin(hostapp::kTextureReloadCommand, String("Reload Textures"), 0, nullptr, String(),
                               new TextureReloadCommand);
}

}  // namespace host_gui
