// The host's description view: the elements it shows and the edits a user makes in it.
#include <memory>
#include <set>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baselist.h"
#include "c4d_customgui_query.h"
#include "c4d_description.h"
#include "c4d_gedialog.h"
#include "c4d_general.h"
#include "c4d_registry.h"
#include "host_testing_dialogs.h"

// Keeps the elements a description view shows, writes a user's edit into them, and hosts the
// gadget of a single parameter. The gadget is allocated with an item dialog as its parent. That
// dialog answers the gadget's query with the parameter id and the elements, and hands each
// reported change to EditDescriptionValue. The edit runs inside undo groups, then refreshes the
// view and posts an event. The view is held by reference and the elements as plain pointers, so
// both must outlive their use here.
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

namespace hosttest {

// Returns true only if every element took the value. An empty view returns false before any undo,
// refresh or event.
Bool EditDescriptionValue(DescriptionCustomGui& view, const DescID& id, const GeData& value) {
  if (view.GetObjects().empty()) return false;
  std::set<BaseDocument*> undoing;
  bool changed = true;
  for (C4DAtom* element : view.GetObjects()) {
    BaseDocument* doc = nullptr;
    if (element->IsInstanceOf(Tbaselist2d)) doc = static_cast<BaseList2D*>(element)->GetDocument();
    // The set admits a document once, so three elements from two documents open two undo groups,
    // and the loop after the edits closes each one.
    if (doc && undoing.insert(doc).second) doc->StartUndo();
    // The undo record has to come before SetParameter, because it must capture the element's state
    // before the change.
    if (doc) doc->AddUndo(UNDOTYPE_CHANGE_SMALL, element);
    // SetParameter stands left of the && so that it still runs for the remaining elements after
    // one has refused.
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
    // The gadget asks which parameter of which elements it shows.
    if (msg.GetId() == BFM_CUSTOMGUI_QUERY) {
      auto* record = static_cast<CustomGuiQueryRecord*>(msg.GetVoid(BFM_CUSTOMGUI_QUERY_RECORD));
      if (!record) return 0;
      record->id = id_;
      // The index moves only for elements that are BaseList2D, so the links stay contiguous from 0
      // when others are skipped.
      Int32 index = 0;
      for (C4DAtom* element : view_.GetObjects())
        if (auto* listed = dynamic_cast<BaseList2D*>(element)) record->elements.SetLink(index++, listed);
      return 1;
    }
    if (msg.GetId() != BFM_ACTION) return GeDialog::Message(msg, result);
    const GeData* value = msg.GetDataPointer(BFM_ACTION_VALUE);
    // A report without a value is logged, and applied, as a default GeData.
    actions.push_back(value ? *value : GeData());
    EditDescriptionValue(view_, id_, actions.back());
    return 1;
  }
  std::vector<GeData> actions;

 private:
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

// Each early return leaves the gadget null, which Refresh and the destructor check for. The GUI id
// can already be set by then if its plug-in is not registered.
DescriptionItemGadget::DescriptionItemGadget(DescriptionCustomGui& view, const DescID& id)
    : state_(std::make_unique<State>(view, id)) {
  if (view.GetObjects().empty() || id.GetDepth() == 0) return;
  auto* element = dynamic_cast<BaseList2D*>(view.GetObjects().front());
  if (!element) return;
  Description description;
  if (!element->GetDescription(&description, DESCFLAGS_DESC_NONE)) return;
  const BaseContainer* settings = description.GetParameterI(id);
  if (!settings) return;
  state_->guiId = settings->GetInt32(DESC_CUSTOMGUI);
  const BasePlugin* plugin = FindPlugin(state_->guiId, PLUGINTYPE_CUSTOMGUI);
  if (!plugin) return;
  state_->gui = static_cast<CustomGuiData*>(plugin->GetPluginStructure());
  state_->gadget = state_->gui->Alloc(*settings, &state_->dialog, id[0].id);
  // A GUI with a layout of its own is laid out and told it is set up ('bINI').
  if (auto* layout = dynamic_cast<GeDialog*>(state_->gadget)) {
    layout->CreateLayout();
    layout->InitValues();
    BaseContainer init(GuiFourCC('b', 'I', 'N', 'I'));
    BaseContainer result;
    layout->Message(init, result);
  }
  // The value goes in last, once a gadget with its own layout has created its controls.
  Refresh();
}

// Frees the gadget in the destructor body, while the State that holds its parent dialog still
// exists.
DescriptionItemGadget::~DescriptionItemGadget() {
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

// The first element alone supplies the displayed value. If it cannot deliver the parameter, the
// gadget keeps what it showed.
void DescriptionItemGadget::Refresh() {
  if (!state_->gadget || state_->view.GetObjects().empty()) return;
  GeData value;
  if (state_->view.GetObjects().front()->GetParameter(state_->id, value, DESCFLAGS_GET_NONE))
    state_->gadget->SetData(value);
}

}  // namespace hosttest
