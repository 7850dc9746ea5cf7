/*
 * Puts the window's actions into the host's command system through one command class and a table
 * that pairs an id with an action. Registration makes one command object for each row, and running
 * it looks up the window and hands it to the row's action. No window state is kept here, so the
 * action and the window's own buttons work on the same object.
 */
#include "plugin/iprwindow/OstrelIprCommands.h"

#include "c4d.h"
#include "c4d_registry.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/util/ids/CommandIds.h"

namespace {

using WindowAction = void (*)(OstrelIprWindow& window);

class OstrelIprCommand : public CommandData {
public:
  OstrelIprCommand(Int32 id, WindowAction action) : _id(id), _action(action) {}
  Bool Execute(BaseDocument*, GeDialog*) override {
    OstrelIprWindow* window = OstrelIprWindow::GetInstance();
    // With auto start off, start/stop on a closed window opens it without rendering, because the
    // window command decides that.
    if (window->IsOpen()) _action(*window);
    else if (_id == kIprStartStopCommandId) CallCommand(kIprWindowId, 0);
    return true;
  }
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }

private:
  Int32 _id;
  WindowAction _action;
};

struct IprCommandRow {
  Int32 id;
  WindowAction action;
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointer
// WindowAction.
const IprCommandRow kIprCommands[] = {
    {kIprStartStopCommandId, [](OstrelIprWindow& w) { w.StartStop(); }},
    {kIprPauseCommandId, [](OstrelIprWindow& w) { w.TogglePause(); }},
    {kIprTestRenderCommandId, [](OstrelIprWindow& w) { w.TestRender(); }},
    {kIprRegionCommandId, [](OstrelIprWindow& w) { w.ToggleRegion(); }},
    {kIprSnapshotCommandId, [](OstrelIprWindow& w) { w.TakeSnapshot(); }},
    {kIprViewportModeCommandId, [](OstrelIprWindow& w) { w.ToggleViewportMode(); }},
    {1035905, [](OstrelIprWindow& w) { w.CopyRegion(); }},
    {kIprFitToWindowCommandId, [](OstrelIprWindow& w) { w.FitToWindow(); }},
    {kIprFitToRegionCommandId, [](OstrelIprWindow& w) { w.FitToRegion(); }},
    {kIprCenterRegionCommandId, [](OstrelIprWindow& w) { w.CenterRegion(); }},
    {kIprReloadTexturesCommandId, [](OstrelIprWindow& w) { w.ReloadTextures(); }},
    {kIprIsolateLockCommandId, [](OstrelIprWindow& w) { w.ToggleIsolateSelectedLock(); }},
    {kIprCenterImageCommandId, [](OstrelIprWindow& w) { w.CenterBitmap(); }},
};

}  // namespace

void RegisterIprCommands() {
  for (const IprCommandRow& row : kIprCommands)
    RegisterCommandRow({row.id, PLUGINFLAG_HIDEPLUGINMENU, nullptr}, nullptr, HandToHost<OstrelIprCommand>(row.id, row.action));
}
