// The host's description view: the elements it shows and the edits a user makes in it.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baselist.h"
#include "c4d_customgui_description.h"
#include "c4d_customguiplugin.h"
#include "c4d_description.h"
#include "c4d_gedialog.h"
#include "c4d_general.h"
#include "c4d_registry.h"
#include "gui/dialogs/dialog_internal.h"
#include "host_testing_customguis.h"
#include "host_testing_dialogs.h"

void DescriptionCustomGui::SetObject(C4DAtom* element) {
  elements_.clear();
  if (element) elements_.push_back(element);
}

void DescriptionCustomGui::SetObjects(const AtomArray* elements) {
  elements_.clear();
  if (!elements) return;
  for (Int32 i = 0; i < elements->GetCount(); ++i)
    if (C4DAtom* element = elements->GetIndex(i)) elements_.push_back(element);
}

namespace {

// The filters of the views that have one. A view's filter goes with its gadget (the dialog
// frees it) or when an empty one is installed. The table is made as the library loads, before
// the plug-in registry: dialogs that plug-ins keep in their command objects are freed with the
// registry at the program's end, and their views forget their filters then, while the table
// is still there.
std::mutex filtersMutex;
std::map<const BaseCustomGui*, DescriptionFilterCallback> filters;

std::mutex& FiltersMutex() { return filtersMutex; }
std::map<const BaseCustomGui*, DescriptionFilterCallback>& Filters() { return filters; }

}  // namespace

void SetDescriptionFilter(DescriptionCustomGui& view, DescriptionFilterCallback hide) {
  {
    const std::lock_guard lock(FiltersMutex());
    if (hide)
      Filters()[&view] = std::move(hide);
    else
      Filters().erase(&view);
  }
  view.Refresh();
}

Bool IsDescriptionParameterShown(const DescriptionCustomGui& view, const DescID& id) {
  DescriptionFilterCallback hide;
  {
    const std::lock_guard lock(FiltersMutex());
    const auto found = Filters().find(&view);
    if (found == Filters().end()) return true;
    hide = found->second;
  }
  // Called without the lock: the callback may ask the view again.
  return !hide(id);
}

namespace host_gui {

void ForgetDescriptionFilter(const BaseCustomGui* gui) {
  const std::lock_guard lock(FiltersMutex());
  Filters().erase(gui);
}

}  // namespace host_gui

namespace hosttest {

std::vector<DescID> ShownDescriptionParameters(const DescriptionCustomGui& view) {
  std::vector<DescID> shown;
  auto* element = view.GetObjects().empty() ? nullptr : dynamic_cast<BaseList2D*>(view.GetObjects().front());
  Description description;
  if (!element || !element->GetDescription(&description, DESCFLAGS_DESC_NONE)) return shown;
  void* handle = description.BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID id, group;
  while (description.GetNext(handle, &settings, id, group))
    if ((element->GetDescIDState(id) & DESCIDSTATE_HIDDEN) == 0 && IsDescriptionParameterShown(view, id))
      shown.push_back(id);
  description.BrowseFree(handle);
  return shown;
}

Bool EditDescriptionValue(DescriptionCustomGui& view, const DescID& id, const GeData& value) {
  if (view.GetObjects().empty() || !IsDescriptionParameterShown(view, id)) return false;
  std::set<BaseDocument*> undoing;
  bool changed = true;
  for (C4DAtom* element : view.GetObjects()) {
    BaseDocument* doc = nullptr;
    if (element->IsInstanceOf(Tbaselist2d)) doc = static_cast<BaseList2D*>(element)->GetDocument();
    if (doc && undoing.insert(doc).second) doc->StartUndo();
    if (doc) doc->AddUndo(UNDOTYPE_CHANGE_SMALL, element);
    changed = element->SetParameter(id, value, DESCFLAGS_SET_USERINTERACTION) && changed;
  }
  for (BaseDocument* doc : undoing) doc->EndUndo();
  view.Refresh();
  EventAdd();
  return changed;
}

}  // namespace hosttest

namespace hosttest {

namespace {

// The view's side of a shown gadget: the gadget reports its changes here.
class DescriptionItemDialog : public GeDialog {
 public:
  DescriptionItemDialog(DescriptionCustomGui& view, const DescID& id) : view_(view), id_(id) {}
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override {
    if (msg.GetId() == CUSTOMGUI_QUERY_ELEMENTS) return AnswerQuery(msg);
    if (msg.GetId() != BFM_ACTION) return GeDialog::Message(msg, result);
    const GeData* value = msg.GetDataPointer(BFM_ACTION_VALUE);
    actions.push_back(value ? *value : GeData());
    EditDescriptionValue(view_, id_, actions.back());
    return 1;
  }
  std::vector<GeData> actions;

 private:
  // The gadget asks which elements it shows: the view's, with the parameter's id.
  Int32 AnswerQuery(const BaseContainer& msg) {
    auto* query = static_cast<CustomGuiElementQuery*>(msg.GetVoid(CUSTOMGUI_QUERY_RECORD));
    if (!query) return 0;
    query->id = id_;
    query->elements = BaseContainer();
    Int32 index = 0;
    for (C4DAtom* element : view_.GetObjects())
      if (auto* listed = dynamic_cast<BaseList2D*>(element)) query->elements.SetLink(index++, listed);
    return 1;
  }

  DescriptionCustomGui& view_;
  DescID id_;
};

}  // namespace

struct DescriptionItemGadget::State {
  State(DescriptionCustomGui& view, const DescID& id) : dialog(view, id), view(view), id(id) {}
  DescriptionItemDialog dialog;
  DescriptionCustomGui& view;
  DescID id;
  Int32 guiId = 0;
  CustomGuiData* gui = nullptr;
  BaseCustomGui* gadget = nullptr;
};

namespace {

// The items of open description views: core messages reach their gadgets as they reach open
// dialogs.
std::mutex& LiveItemsMutex() {
  static std::mutex mutex;
  return mutex;
}
std::set<DescriptionItemGadget*>& LiveItems() {
  static std::set<DescriptionItemGadget*> items;
  return items;
}
bool IsLiveItem(DescriptionItemGadget* item) {
  const std::lock_guard lock(LiveItemsMutex());
  return LiveItems().count(item) != 0;
}

}  // namespace

DescriptionItemGadget::DescriptionItemGadget(DescriptionCustomGui& view, const DescID& id)
    : state_(std::make_unique<State>(view, id)) {
  {
    const std::lock_guard lock(LiveItemsMutex());
    LiveItems().insert(this);
  }
  if (view.GetObjects().empty() || id.GetDepth() == 0 || !IsDescriptionParameterShown(view, id)) return;
  auto* element = dynamic_cast<BaseList2D*>(view.GetObjects().front());
  if (!element) return;
  Description description;
  description.SetSingleDescriptionMode(id);
  if (!element->GetDescription(&description, DESCFLAGS_DESC_NONE)) return;
  const BaseContainer* settings = description.GetParameterI(id);
  if (!settings) return;
  state_->guiId = settings->GetInt32(DESC_CUSTOMGUI);
  const BasePlugin* plugin = FindPlugin(state_->guiId, PLUGINTYPE_CUSTOMGUI);
  if (!plugin) return;
  state_->gui = static_cast<CustomGuiData*>(plugin->GetPluginStructure());
  state_->gadget = state_->gui->Alloc(*settings, &state_->dialog, id[0].id);
  // A GUI with a layout of its own is laid out and told it is set up (BFM_INIT).
  if (auto* layout = dynamic_cast<GeDialog*>(state_->gadget)) {
    layout->CreateLayout();
    layout->InitValues();
    BaseContainer init(BFM_INIT);
    BaseContainer result;
    layout->Message(init, result);
  }
  Refresh();
}

DescriptionItemGadget::~DescriptionItemGadget() {
  {
    const std::lock_guard lock(LiveItemsMutex());
    LiveItems().erase(this);
  }
  if (!state_->gadget) return;
  if (auto* layout = dynamic_cast<GeDialog*>(state_->gadget)) {
    BaseContainer destroy(BFM_DESTROY);
    BaseContainer result;
    layout->Message(destroy, result);
  }
  state_->gui->Free(state_->gadget);
}

BaseCustomGui* DescriptionItemGadget::GetGadget() const { return state_->gadget; }
Int32 DescriptionItemGadget::GetGuiId() const { return state_->guiId; }
const std::vector<GeData>& DescriptionItemGadget::GetActions() const { return state_->dialog.actions; }

void DescriptionItemGadget::Refresh() {
  if (!state_->gadget || state_->view.GetObjects().empty()) return;
  // A GUI of the family gets the values of every shown element (mixed when they differ).
  if (auto* family = dynamic_cast<iCustomGui*>(state_->gadget)) {
    TriState<GeData> values;
    for (C4DAtom* element : state_->view.GetObjects()) {
      GeData value;
      if (element->GetParameter(state_->id, value, DESCFLAGS_GET_NONE)) values.Add(value);
    }
    if (values.IsPopulated()) family->SetData(values);
    return;
  }
  GeData value;
  if (state_->view.GetObjects().front()->GetParameter(state_->id, value, DESCFLAGS_GET_NONE))
    state_->gadget->SetData(value);
}

Int32 SendGadgetMessage(DescriptionItemGadget& item, const BaseContainer& msg, BaseContainer* answer) {
  BaseCustomGui* gadget = item.GetGadget();
  if (!gadget) return 0;
  BaseContainer result;
  const Int32 handled = gadget->Message(msg, answer ? *answer : result);
  return handled;
}

Bool SendGadgetCoreMessage(DescriptionItemGadget& item, Int32 id, const BaseContainer& msg) {
  auto* layout = dynamic_cast<GeDialog*>(item.GetGadget());
  return layout ? layout->CoreMessage(id, msg) : false;
}

GeDialog* GadgetLayout(const DescriptionItemGadget& item) { return dynamic_cast<GeDialog*>(item.GetGadget()); }

}  // namespace hosttest

namespace host_gui {

void DeliverCoreMessageToDescriptionItems(Int32 id, const BaseContainer& msg) {
  std::vector<hosttest::DescriptionItemGadget*> snapshot;
  {
    const std::lock_guard lock(hosttest::LiveItemsMutex());
    snapshot.assign(hosttest::LiveItems().begin(), hosttest::LiveItems().end());
  }
  // A handler may free any item: each is checked right before its call.
  for (hosttest::DescriptionItemGadget* item : snapshot)
    if (hosttest::IsLiveItem(item)) hosttest::SendGadgetCoreMessage(*item, id, msg);
}

}  // namespace host_gui

namespace hosttest {

}  // namespace hosttest
