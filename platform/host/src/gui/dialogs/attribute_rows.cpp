// The attribute manager's rows of custom GUIs (attribute_rows_internal.h).
#include "attribute_rows_internal.h"

#include <set>
#include <utility>

#include "c4d_basedocument.h"
#include "c4d_customguiplugin.h"
#include "c4d_datatypeplugin.h"
#include "c4d_description.h"
#include "c4d_gedialog.h"
#include "c4d_general.h"
#include "c4d_registry.h"
#include "dialog_internal.h"
#include "nodegraphs/node_attributes_internal.h"

namespace host_gui {

// A dialog around a single custom GUI, for one parameter of one element. The GUI's action arrives
// in Message, Store writes it to the element, and Refresh shows what the element then holds. The
// row keeps plain references to its AttributeRows and its element, so both must outlive it.
class AttributeRows::Row final : public GeDialog {
 public:
  Row(AttributeRows& rows, BaseList2D& element, const DescID& id) : rows_(rows), element_(element), id_(id) {}

  // Lays the GUI out with the parameter's settings; why not, when it cannot.
  std::string Build() {
    Description description;
    // Each failure returns its reason as text; Reach takes an empty string as success.
    if (!element_.GetDescription(&description, DESCFLAGS_DESC_NONE)) return "have no description";
    const BaseContainer* settings = description.GetParameterI(id_);
    if (!settings) return kNoSuchParameter;
    guiId_ = settings->GetInt32(DESC_CUSTOMGUI);
    // A value of a plug-in's data type that names no GUI shows in its type's default GUI.
    if (guiId_ == 0)
      if (CustomDataTypeClass* type = FindCustomDataTypePlugin(settings->GetId())) {
        BaseContainer defaults;
        type->GetDefaultProperties(defaults);
        guiId_ = defaults.GetInt32(DESC_CUSTOMGUI);
      }
    if (!FindPlugin(guiId_, PLUGINTYPE_CUSTOMGUI))
      return "show it without a custom GUI of a plug-in (its GUI " + std::to_string(guiId_) + ")";
    // The class can be checked only once the gadget exists. It must be an iCustomGui because
    // Refresh and SwitchLayout reach the gadget through that type.
    if (!AddCustomGui(kAttributeRowGadget, guiId_, settings->GetString(DESC_NAME), BFH_SCALEFIT, 0, 0, *settings) ||
        !dynamic_cast<iCustomGui*>(Gui()))
      return "show it without a custom GUI that lays out gadgets of its own (its GUI " + std::to_string(guiId_) + ")";
    Refresh();
    return "";
  }

  // Elements are compared by address, so two elements with equal contents have separate rows.
  bool Shows(const BaseList2D& element, const DescID& id) const { return &element_ == &element && id_ == id; }

  std::string SwitchLayout(Int32 mode) {
    auto* gui = dynamic_cast<iCustomGui*>(Gui());
    if (!gui || !gui->SupportLayoutSwitch())
      return "show it in a custom GUI without a layout switch (its GUI " + std::to_string(guiId_) + ")";
    gui->SetLayoutMode(mode);
    return "";
  }

  Int32 Message(const BaseContainer& msg, BaseContainer& result) override {
    if (msg.GetId() == CUSTOMGUI_QUERY_ELEMENTS) return AnswerQuery(msg);
    if (msg.GetId() != BFM_ACTION || msg.GetInt32(BFM_ACTION_ID) != kAttributeRowGadget)
      return GeDialog::Message(msg, result);
    // An action without a value is stored as a default GeData, not ignored.
    const GeData* value = msg.GetDataPointer(BFM_ACTION_VALUE);
    Store(value ? *value : GeData());
    return 1;
  }

 private:
  BaseCustomGui* Gui() { return static_cast<BaseCustomGui*>(FindCustomGui(kAttributeRowGadget, guiId_)); }

  // The element's value, as the row shows it after every change.
  void Refresh() {
    GeData value;
    auto* gui = dynamic_cast<iCustomGui*>(Gui());
    // If the parameter cannot be read, the GUI keeps showing its last value.
    if (gui && element_.GetParameter(id_, value, DESCFLAGS_GET_NONE)) gui->SetData(TriState<GeData>(value));
  }

  // One undo step of the element's document (a node's: of the graph's owner), then EventAdd.
  void Store(const GeData& value) {
    BaseList2D* owner = host_nodegraphs::NodeElementOwner(element_);
    BaseList2D& undone = owner ? *owner : element_;
    BaseDocument* doc = undone.GetDocument();
    // An element outside any document records its undo in the active one; with no document at all,
    // the value is stored without undo.
    if (!doc) doc = GetActiveDocument();
    if (doc) {
      doc->StartUndo();
      // The undo entry must precede SetParameter, so that it captures the state before the change.
      doc->AddUndo(UNDOTYPE_CHANGE_SMALL, &undone);
    }
    const bool stored = element_.SetParameter(id_, value, DESCFLAGS_SET_USERINTERACTION);
    if (doc) doc->EndUndo();
    EventAdd();
    // Message has no way to return this reason, so it waits in the owning AttributeRows until
    // TakeRefusal. The refresh below then puts the element's actual value back in the GUI.
    if (!stored) rows_.refusal_ = "do not keep the value its custom GUI reports";
    Refresh();
  }

  // The GUI asks which elements it shows: the row's element, with the parameter's id.
  Int32 AnswerQuery(const BaseContainer& msg) {
    auto* query = static_cast<CustomGuiElementQuery*>(msg.GetVoid(CUSTOMGUI_QUERY_RECORD));
    if (!query) return 0;
    query->id = id_;
    query->elements = BaseContainer();
    // Index 0 matters: QueryElements starts there and stops at the first gap, so it finds exactly
    // this element.
    query->elements.SetLink(0, &element_);
    return 1;
  }

  AttributeRows& rows_;
  BaseList2D& element_;
  DescID id_;
  Int32 guiId_ = 0;
};

namespace {

// The rows of every player; main thread only, as the attribute manager.
std::set<AttributeRows*>& LiveRows() {
  static std::set<AttributeRows*> rows;
  return rows;
}

}  // namespace

// Registration lasts as long as the object, so core messages find only rows that still exist.
AttributeRows::AttributeRows() { LiveRows().insert(this); }
AttributeRows::~AttributeRows() { LiveRows().erase(this); }

// The cast is unchecked: the dialog must be one that Reach returned.
std::string AttributeRows::SwitchLayout(GeDialog& row, Int32 mode) { return static_cast<Row&>(row).SwitchLayout(mode); }

void DeliverCoreMessageToAttributeRows(Int32 id, const BaseContainer& msg) {
  // A handler may create or destroy AttributeRows, which changes the live set, so the loop walks a
  // copy and looks each entry up again before using it.
  const std::set<AttributeRows*> snapshot = LiveRows();
  for (AttributeRows* rows : snapshot) {
    if (!LiveRows().count(rows)) continue;
    for (const std::unique_ptr<AttributeRows::Row>& row : rows->rows_) {
      row->CoreMessage(id, msg);
      DeliverCoreMessageToGadgets(*row, id, msg);
    }
  }
}

// One row serves each pair of element and id, so a repeated call returns the same GUI with its
// layout mode intact and leaves the problem text alone. A row that fails to build is discarded.
// The result belongs to this object and keeps its address when more rows are added, since the
// vector holds pointers.
GeDialog* AttributeRows::Reach(BaseList2D& element, const DescID& id, std::string& problem) {
  for (const std::unique_ptr<Row>& row : rows_)
    if (row->Shows(element, id)) return row.get();
  auto row = std::make_unique<Row>(*this, element, id);
  problem = row->Build();
  if (!problem.empty()) return nullptr;
  rows_.push_back(std::move(row));
  return rows_.back().get();
}

// Reading clears the text, so a refusal is reported once and does not carry over to the next
// change.
std::string AttributeRows::TakeRefusal() { return std::exchange(refusal_, std::string()); }

}  // namespace host_gui
