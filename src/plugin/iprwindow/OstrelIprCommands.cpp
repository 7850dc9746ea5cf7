#include "plugin/iprwindow/OstrelIprCommands.h"

#include "c4d.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/iprwindow/OstrelIprWindow.h"

namespace {

constexpr Int32 kIprCommandInfo = 268435456;
constexpr Int32 kStartStopCommand = 1036324;

using WindowAction = void (*)(OstrelIprWindow& window);

class OstrelIprCommand : public CommandData {
public:
  OstrelIprCommand(Int32 id, WindowAction action) : _id(id), _action(action) {}
  Bool Execute(BaseDocument*, GeDialog*) override {
    OstrelIprWindow* window = OstrelIprWindow::GetInstance();
    if (window->IsOpen()) _action(*window);
    else if (_id == kStartStopCommand) CallCommand(OstrelIprWindow::kWindowId, 0);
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

const IprCommandRow kIprCommands[] = {
    {kStartStopCommand, [](OstrelIprWindow& w) { w.StartStop(); }},
    {1036325, [](OstrelIprWindow& w) { w.TogglePause(); }},
    {1061355, [](OstrelIprWindow& w) { w.TestRender(); }},
    {1035902, [](OstrelIprWindow& w) { w.ToggleRegion(); }},
    {1035903, [](OstrelIprWindow& w) { w.TakeSnapshot(); }},
    {1035904, [](OstrelIprWindow& w) { w.ToggleViewportMode(); }},
    {1035905, [](OstrelIprWindow& w) { w.CopyRegion(); }},
    {1039326, [](OstrelIprWindow& w) { w.FitToWindow(); }},
    {1039323, [](OstrelIprWindow& w) { w.FitToRegion(); }},
    {1040753, [](OstrelIprWindow& w) { w.CenterRegion(); }},
    {1040665, [](OstrelIprWindow& w) { w.ReloadTextures(); }},
    {1052962, [](OstrelIprWindow& w) { w.ToggleIsolateSelectedLock(); }},
    {1061504, [](OstrelIprWindow& w) { w.CenterBitmap(); }},
};

}  // namespace

void RegisterIprCommands() {
  for (const IprCommandRow& row : kIprCommands)
    RegisterCommandRow({row.id, kIprCommandInfo, nullptr}, nullptr, HandToHost<OstrelIprCommand>(row.id, row.action));
}
