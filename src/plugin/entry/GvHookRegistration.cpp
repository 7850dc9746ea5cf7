#include "plugin/entry/GvHookRegistration.h"

#include "c4d.h"
#include "c4d_graphview_gui.h"
#include "c4d_managerinfo.h"
#include "plugin/dialog/OstrelNodeEditor.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/util/ids/IconIds.h"

namespace {

constexpr Int32 kHookKind = 1001141;
constexpr Int32 kNodeLink = 100;

struct IconRow {
  Int32 id;
  const char* file;
};
const IconRow kEditorIcons[] = {{kIconSearch, "search.png"}, {kIconRemove, "remove.png"}};

// Always true: the world goes on with its other hooks. Events 400000009 and 400000010 are a
// node's selection and deselection: the editor keeps the order in which nodes were selected
// (its entries 100 and 1000 + i) from them, not a list of inserted or removed nodes.
Bool OstrelGvHookHandler(const GvHookMessage* message) {
  if (!message || !message->master) return true;
  OstrelNodeEditor* editor = GetNodeEditorRegistry()->FindEditorByNodeMaster(message->master);
  if (!editor || !editor->IsOpen()) return true;
  GvNode* node = nullptr;
  if (message->event) {
    BaseList2D* linked = message->event->GetLink(kNodeLink, message->doc);
    if (linked && linked->GetType() == ID_GV_NODE) node = static_cast<GvNode*>(linked);
  }
  switch (message->type) {
    case GV_HOOK_NODE_REMOVE: editor->RememberNodeInputs(node); break;
    case GV_HOOK_NODE_SELECTED: editor->AddToSelectionOrder(node); break;
    case GV_HOOK_NODE_DESELECTED: editor->RemoveFromSelectionOrder(node); break;
    case GV_HOOK_VIEW_CHANGED: SpecialEventAdd(editor->GetEditorId(), NODE_EDITOR_EVENT_SYNC, 0); break;
    default: break;
  }
  return true;
}

}  // namespace

void RegisterGvHook() {
  const String name("Ostrel GV Hook");
  const String owner("Tamrik");
  GV_HOOK_REGISTER record{};
  record.hook = OstrelGvHookHandler;
  record.id = OSTREL_GV_HOOK_ID;
  record.kind = kHookKind;
  record.name = &name;
  record.owner = &owner;
  GvGetWorld()->RegisterHook(&record, 0);
  for (const IconRow& row : kEditorIcons) RegisterIconFromFile(row.id, RegistrationIconFile(row.file));
  RegisterHostContext(NODE_EDITOR_CONTEXT, String("Ostrel Node"), 0);
}

void RemoveGvHook() { GvGetWorld()->RemoveHook(OSTREL_GV_HOOK_ID); }
