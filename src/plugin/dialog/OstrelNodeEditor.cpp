/*
 * Hosts a node graph in a window with a node list, the graph and an attribute panel, and keeps the
 * graph and the object that owns it in step. SetNodeMaster chooses the network and reads a first
 * snapshot; after a document change HandleDocumentChange reads the network again, compares it with
 * _lastSnapshot, repairs or copies connections and notifies the owner. The owner is kept as a
 * pointer and as a link, and HandleDocumentChange refreshes the pointers through
 * SyncWithActiveDocument before it uses them. Editing methods change the host's graph, and their
 * effects come back through that comparison.
 */
#include "plugin/dialog/OstrelNodeEditor.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "c4d_attributemanager.h"
#include "c4d_graphview.h"
#include "c4d_graphview_gui.h"
#include "c4d_gedialog.h"
#include "c4d_managerinfo.h"
#include "plugin/dialog/NodeEditorDragStates.h"
#include "plugin/dialog/OstrelInfoDialog.h"
#include "plugin/dialog/OstrelNodeSearchDialog.h"
#include "plugin/dialog/OstrelNodeTreeGui.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "plugin/util/text/KeyboardShortcutText.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/util/ids/CommandIds.h"
#include "plugin/shader/ShaderNetworkIds.h"

namespace {

constexpr Int32 kDefaultWidth = 1100;
constexpr Int32 kDefaultHeight = 600;
// Base shortcuts listed in the help window.
constexpr Int32 kBaseShortcutCommands[] = {kShaderEditorConnectCommandId, kShaderEditorDeleteUnusedCommandId};

const char* const kHelpActions[] = {
    "Page Up: Select the next node\n",
    "Page Down: Select the previous node\n",
    "\n",
    "=== Actions ===\n\n",
    "-- Add a new node --\n",
    " - Press Ctrl+TAB.\n",
    " - Select the node from the popup you want to create.\n",
    "\n",
    " If a node is selected while you press Ctrl+TAB\n",
    " then the new node will be inserted after the selected one (see below).\n",
    "\n",
    "-- Insert --\n",
    " - Drag & drop a node to another node.\n",
    "     (hold the Alt key to select between 'insert before' or 'insert after').\n",
    " - Select an input parameter from the menu to connect to.\n",
    " - Select which output to connect from if there are more.\n",
    "\n",
    "-- Replace --\n",
    " - Drag & drop a node to another node and hold the Alt key.\n",
    " - Select 'replace' from the menu.\n",
    "\n",
    "-- Move outputs --\n",
    " - Drag & drop a node with connections to another node and hold the Alt key.\n",
    " - Select 'move outputs' from the menu.\n",
    "\n",
    "-- Connect/disconnect to/from multiple nodes --\n",
    " - Select the nodes you want to connect/disconnect to/from. They must be of the same type.\n",
    " - Add/remove a connection to/from one of the selected nodes and hold the Shift key.\n",
    "\n",
    "-- Duplicate --\n",
    " - Press Ctrl and drag a node.\n",
    " - Press Ctrl+Alt and drag a node to duplicate its inputs as well.\n",
    "\n",
    "-- Drag with children --\n",
    " - Press Shift while dragging a node.\n",
    "\n",
    "-- Drag with parents --\n",
    " - Press Shift+Alt while dragging a node.\n",
    "\n",
};

// Reads the modifier keys as they are at the moment of the call, not as they were when the change
// was made. Gives 0 when the state cannot be read, the same as no key held.
Int32 KeyboardQualifier() {
  BaseContainer state;
  if (!GetInputState(BFM_INPUT_KEYBOARD, BFM_INPUT_CHANNEL, state)) return 0;
  return state.GetInt32(BFM_INPUT_QUALIFIER);
}

// The host's notice to a node that one of its connections changed.
void SignalDataChanged(GvNode* node) {
  if (node) node->SetDirty(DIRTYFLAGS_CHILDREN);
}

// 0 stands for a node without outputs as well as for a port whose id is 0; callers pass it on as
// it is.
Int32 FirstOutputPortId(GvNode* node) {
  GvPort* port = OstrelShaderNetwork::GetFirstGvOutPort(node);
  return port ? port->GetMainID() : 0;
}

}  // namespace

// ---- construction

OstrelNodeEditor::OstrelNodeEditor() : _ownerLink(std::make_unique<BaseLink>()) { _groupWeights.SetId(-1); }

OstrelNodeEditor::~OstrelNodeEditor() {
  GvWorldFreeShape(_shape);
  GvWorldFreeShape(_groupShape);
  GvWorldFreeNodeGUI(_nodeGui);
  FreeKeptElements();
  EndDrag(true);
  // The pop-ups go with the editor.
  if (_nodeSearch && _nodeSearch->IsOpen()) _nodeSearch->Close();
  if (_nodeList.IsOpen()) _nodeList.Close();
}

// ---- layout and window

Bool OstrelNodeEditor::CreateLayout() {
  SetTitle(GetTitle());
  // The columns in this group and the empty-text group made further down take turns: UpdateGadgets
  // shows the one or the other, depending on whether there is a network.
  GroupBegin(NODE_EDITOR_OUTER_GROUP, BFH_SCALEFIT | BFV_SCALEFIT, 1, 1, String(), 0);
  GroupBegin(NODE_EDITOR_COLUMNS, BFH_SCALEFIT | BFV_SCALEFIT, 3, 1, String(), 0);
  GroupSpace(2, 2);
  GroupBegin(NODE_EDITOR_NODE_LIST_COLUMN, BFH_SCALEFIT | BFV_SCALEFIT, 1, 2, String(), 0);
  CreateNodeListGroup();
  GroupEnd();
  GroupBegin(NODE_EDITOR_GRAPH_COLUMN, BFH_SCALEFIT | BFV_SCALEFIT, 1, 1, String(), 0);
  CreateGraphArea();
  GroupEnd();
  GroupBegin(NODE_EDITOR_ATTRIBUTES_COLUMN, BFH_SCALEFIT | BFV_SCALEFIT, 1, 1, String(), 0);
  CreateAttributesArea();
  GroupEnd();
  GroupEnd();
  GroupEnd();
  GroupBegin(NODE_EDITOR_EMPTY_GROUP, BFH_SCALEFIT | BFV_SCALEFIT, 1, 1, String(), 0);
  AddStaticText(NODE_EDITOR_EMPTY_TEXT, BFH_SCALEFIT | BFV_SCALEFIT, 0, 0, GetEmptyText(), 0);
  GroupEnd();
  CreateMenus();
  _nodeList.SetTitle(String("Select target node"));
  // The callbacks take a plain function and a pointer, so the lambda captures nothing and gets the
  // editor back from the second argument.
  _nodeList.SetHighlightCallback(
      [](GvNode* node, void* editor) { static_cast<OstrelNodeEditor*>(editor)->OnNodeListHighlight(node); }, this);
  _nodeList.SetChoiceCallback(
      [](GvNode* node, void* editor) { static_cast<OstrelNodeEditor*>(editor)->OnNodeListChoice(node); }, this);
  // Default shares of 20, 50 and 30 for list, graph and attributes. They are used while
  // _groupWeights is empty, so weights that OpenEditor read from the settings beforehand win.
  if (_groupWeights.GetCount() == 0) {
    _groupWeights.SetInt32(GROUPWEIGHTS_COLUMN_COUNT, 3);
    _groupWeights.SetFloat(GROUPWEIGHTS_COLUMNS, 20.0);
    _groupWeights.SetFloat(GROUPWEIGHTS_COLUMNS + 1, 50.0);
    _groupWeights.SetFloat(GROUPWEIGHTS_COLUMNS + 2, 30.0);
    _groupWeights.SetInt32(GROUPWEIGHTS_ROW_COUNT, 1);
    _groupWeights.SetFloat(GROUPWEIGHTS_ROWS, 100.0);
  }
  GroupWeightsLoad(NODE_EDITOR_COLUMNS, _groupWeights);
  Activate(NODE_EDITOR_GRAPH_AREA);
  return true;
}

void OstrelNodeEditor::CreateNodeListGroup() {
  // The tree outlives the layout: it is made once and attached again whenever CreateLayout runs.
  // The search dialog gets a second tree of its own, which it takes over.
  if (!_nodeTreeGui) {
    _nodeTreeGui = CreateNodeTreeGui();
    if (_nodeTreeGui)
      _nodeTreeGui->SetChoiceCallback(
          [](const NodeTreeEntry& entry, void* editor) { static_cast<OstrelNodeEditor*>(editor)->OnNodeTreeChoice(entry); },
          this);
  }
  AddSubDialog(*this, NODE_EDITOR_NODE_TREE, BFH_SCALEFIT | BFV_SCALEFIT);
  if (_nodeTreeGui) AttachSubDialog(*this, _nodeTreeGui.get(), NODE_EDITOR_NODE_TREE);
  if (!_nodeSearch) {
    if (std::unique_ptr<OstrelNodeTreeGui> searchTree = CreateNodeTreeGui()) {
      _nodeSearch = std::make_unique<OstrelNodeSearchDialog>(std::move(searchTree));
      _nodeSearch->SetChoiceCallback(
          [](const NodeTreeEntry& entry, void* editor) { static_cast<OstrelNodeEditor*>(editor)->OnNodeSearchChoice(entry); },
          this);
    }
  }
}

void OstrelNodeEditor::OnNodeTreeChoice(const NodeTreeEntry& entry) {
  if (!_master) return;
  // The undo step is recorded before the node is made, because it stores the network as it is now.
  AddUndoStep();
  Int32 x = 0, y = 0;
  ViewCentre(x, y);
  FindFreeNodePosition(x, y);
  if (entry.preset && entry.extra) CreateNodeFromPreset(*static_cast<const String*>(entry.extra), x, y);
  else CreateNode(entry, x, y, true);
}

void OstrelNodeEditor::CreateGraphArea() { AddUserArea(NODE_EDITOR_GRAPH_AREA, BFH_SCALEFIT | BFV_SCALEFIT); }

void OstrelNodeEditor::CreateAttributesArea() {
  BaseContainer settings;
  settings.SetBool(DESCRIPTION_ALLOWFOLDING, true);
  settings.SetBool(DESCRIPTION_SHOWTITLE, true);
  _attributesGui = static_cast<DescriptionCustomGui*>(
      AddCustomGui(NODE_EDITOR_ATTRIBUTES, CUSTOMGUI_DESCRIPTION, String(), BFH_SCALEFIT | BFV_SCALEFIT, 0, 0, settings));
}

void OstrelNodeEditor::AddNodeEditItems() {
  MenuAddString(NODE_EDITOR_MENU_OPTIMIZE, String("Optimize nodes"));
  MenuAddString(NODE_EDITOR_MENU_ALIGN, String("Align nodes"));
  MenuAddSeparator();
  MenuAddString(NODE_EDITOR_MENU_AUTO_OPTIMIZE, String("Automatic node optimization"));
  MenuAddString(NODE_EDITOR_MENU_AUTO_CONNECT, String("Auto connect after delete"));
}

void OstrelNodeEditor::AddViewAndHelpMenus() {
  MenuSubBegin(String("View"));
  MenuAddString(NODE_EDITOR_MENU_SHOW_ATTRIBUTES, String("Show attributes"));
  MenuAddString(NODE_EDITOR_MENU_SHOW_NODE_LIST, String("Show node list"));
  MenuSubEnd();
  MenuSubBegin(String("Help"));
  MenuAddString(NODE_EDITOR_MENU_INFO, String("Info..."));
  if (!GetUserGuideUrl().IsEmpty()) MenuAddString(NODE_EDITOR_MENU_USER_GUIDE, String("User Guide"));
  MenuSubEnd();
}

void OstrelNodeEditor::CreateMenus() {
  MenuFlushAll();
  MenuSubBegin(String("Edit"));
  AddNodeEditItems();
  MenuSubEnd();
  AddViewAndHelpMenus();
  MenuFinished();
}

void OstrelNodeEditor::UpdateMenuChecks() {
  MenuInitString(NODE_EDITOR_MENU_AUTO_OPTIMIZE, true, _autoOptimize);
  MenuInitString(NODE_EDITOR_MENU_AUTO_CONNECT, true, _autoConnect);
  MenuInitString(NODE_EDITOR_MENU_SHOW_ATTRIBUTES, true, _showAttributes);
  MenuInitString(NODE_EDITOR_MENU_SHOW_NODE_LIST, true, _showNodeList);
}

void OstrelNodeEditor::UpdateGadgets(Bool relayout) {
  HideElement(NODE_EDITOR_COLUMNS, !_master);
  HideElement(NODE_EDITOR_EMPTY_GROUP, _master != nullptr);
  if (_master) {
    // Made on the first network and then reused; a change of network attaches the same GUI to the
    // new master.
    if (!_nodeGui) {
      _shape = GvWorldAllocShape();
      _groupShape = GvWorldAllocGroupShape();
      _nodeGui = GvWorldAllocNodeGUI(_shape, _groupShape, NODE_EDITOR_GRAPH_AREA);
    }
    if (_nodeGui) {
      _nodeGui->Attach(this, _master);
      AttachUserArea(*_nodeGui->GetUserArea(), NODE_EDITOR_GRAPH_AREA);
    }
  }
  HideElement(NODE_EDITOR_NODE_LIST_COLUMN, !IsNodeListGroupVisible());
  HideElement(NODE_EDITOR_NODE_TREE, !IsNodeListVisible());
  HideElement(NODE_EDITOR_ATTRIBUTES_COLUMN, !IsAttributesVisible());
  UpdateMenuChecks();
  if (relayout) LayoutChanged(NODE_EDITOR_OUTER_GROUP);
}

Bool OstrelNodeEditor::InitValues() {
  if (!_opening) AttachToDocument(GetActiveDocument());
  UpdateGadgets(true);
  return true;
}

// Returning false lets the window close. The attribute gadget goes with the window and the graph
// GUI stays, so the one pointer is dropped and the other is detached from its master. _ownerLink
// keeps its target.
Bool OstrelNodeEditor::AskClose() {
  _master = nullptr;
  _owner = nullptr;
  _attributesGui = nullptr;
  if (_nodeGui) _nodeGui->Attach(this, nullptr);
  return false;
}

// ---- virtual defaults

String OstrelNodeEditor::GetEmptyText() const { return String("Please select a network to display."); }
String OstrelNodeEditor::GetUserGuideUrl() const { return String(); }

void OstrelNodeEditor::GetShortcutCommandIds(std::vector<Int32>& ids) const {
  ids.insert(ids.end(), std::begin(kBaseShortcutCommands), std::end(kBaseShortcutCommands));
}

void OstrelNodeEditor::OnOwnerLost(BaseDocument*) {
  _owner = nullptr;
  UpdateGadgets(true);
}

Int32 OstrelNodeEditor::GetRootChangeFlags(const OstrelGvShaderNetwork&, const OstrelGvShaderNetwork&) const {
  return OSTREL_NODE_CHANGED_ROOT;
}
void OstrelNodeEditor::OnNodeAdded(GvNode*) {}
void OstrelNodeEditor::OnConnectionAdded(const OstrelGvConnection&) {}
void OstrelNodeEditor::OnConnectionRemoved(const OstrelGvConnection&, Bool, Bool) {}
void OstrelNodeEditor::CreateNodeFromPreset(const String&, Int32, Int32) {}
// The base class knows no way from a document to a network, so it shows none.
void OstrelNodeEditor::AttachToDocument(BaseDocument*) { SetNodeMaster(nullptr); }
Bool OstrelNodeEditor::IsRequiredRootPort(Int32) const { return false; }

void OstrelNodeEditor::SetNodeMaster(GvNodeMaster* master) {
  _documentSynced = true;
  _master = master;
  if (_nodeGui) _nodeGui->Attach(this, master);
  _owner = master ? master->GetOwner() : nullptr;
  // The link is kept beside the pointer because the host can replace the owner object, for example
  // on undo, and the link can then be resolved again in the active document.
  _ownerLink->SetLink(_owner);
  // Last, since it works on the _owner and _master set above.
  RefreshRoot();
}

// ---- settings

void OstrelNodeEditor::SaveSettings() {
  BaseContainer* settings = GetPluginSettingsContainer(GetEditorId());
  if (!settings) return;
  Int32 x = 0, y = 0, w = 0, h = 0;
  // The size of the outer group stands for the window size and is passed back to Open next time.
  GetItemDim(NODE_EDITOR_OUTER_GROUP, &x, &y, &w, &h);
  settings->SetInt32(NODE_EDITOR_SETTING_VERSION, kTamrikDataLevel);
  // The host places the window; only its size is kept.
  settings->SetInt32(NODE_EDITOR_SETTING_X, -1);
  settings->SetInt32(NODE_EDITOR_SETTING_Y, -1);
  settings->SetInt32(NODE_EDITOR_SETTING_WIDTH, w);
  settings->SetInt32(NODE_EDITOR_SETTING_HEIGHT, h);
  settings->SetContainer(NODE_EDITOR_SETTING_WEIGHTS, _groupWeights);
  settings->SetBool(NODE_EDITOR_SETTING_AUTO_OPTIMIZE, _autoOptimize);
  settings->SetBool(NODE_EDITOR_SETTING_AUTO_CONNECT, _autoConnect);
  settings->SetBool(NODE_EDITOR_SETTING_SHOW_ATTRIBUTES, _showAttributes);
  settings->SetBool(NODE_EDITOR_SETTING_SHOW_NODE_LIST, _showNodeList);
}

void OstrelNodeEditor::LoadSettings() {
  BaseContainer* settings = GetPluginSettingsContainer(GetEditorId());
  if (!settings) return;
  // Stored weights replace the present ones; without any the present ones stay. The switches below
  // fall back to the value given as second argument.
  if (const BaseContainer* weights = settings->GetContainerInstance(NODE_EDITOR_SETTING_WEIGHTS)) _groupWeights = *weights;
  _autoOptimize = settings->GetBool(NODE_EDITOR_SETTING_AUTO_OPTIMIZE, true);
  _autoConnect = settings->GetBool(NODE_EDITOR_SETTING_AUTO_CONNECT, false);
  _showAttributes = settings->GetBool(NODE_EDITOR_SETTING_SHOW_ATTRIBUTES, true);
  _showNodeList = settings->GetBool(NODE_EDITOR_SETTING_SHOW_NODE_LIST, true);
}

// ---- opening and following documents

Bool OstrelNodeEditor::OpenEditor(GvNodeMaster* master, Bool reopen) {
  const Bool wasOpen = IsOpen();
  if (wasOpen) {
    if (reopen) Open(DLG_TYPE::ASYNC, GetEditorId(), -1, -1, kDefaultWidth, kDefaultHeight);
    // The same network is already shown, so neither the snapshot nor the gadgets need a reset.
    if (master == _master) return true;
  }
  // Set before Open, since making the window runs CreateLayout and InitValues, and UpdateGadgets
  // in there looks at _master.
  SetNodeMaster(master);
  if (wasOpen) {
    OnReopen();
  } else {
    // The window's init message loads the options (LoadSettings); the place, size and column
    // weights are read here, before the window is made.
    BaseContainer* settings = GetPluginSettingsContainer(GetEditorId());
    if (const BaseContainer* weights = settings ? settings->GetContainerInstance(NODE_EDITOR_SETTING_WEIGHTS) : nullptr)
      _groupWeights = *weights;
    const Int32 x = settings ? settings->GetInt32(NODE_EDITOR_SETTING_X, -1) : -1;
    const Int32 y = settings ? settings->GetInt32(NODE_EDITOR_SETTING_Y, -1) : -1;
    const Int32 w = settings ? settings->GetInt32(NODE_EDITOR_SETTING_WIDTH, kDefaultWidth) : kDefaultWidth;
    const Int32 h = settings ? settings->GetInt32(NODE_EDITOR_SETTING_HEIGHT, kDefaultHeight) : kDefaultHeight;
    // The window's first InitValues keeps a given master; without one it takes the active
    // document's.
    _opening = master != nullptr;
    Open(DLG_TYPE::ASYNC, GetEditorId(), x, y, w, h);
    _opening = false;
    OnFirstOpen();
  }
  UpdateGadgets(true);
  return true;
}

Bool OstrelNodeEditor::SyncWithActiveDocument() {
  BaseDocument* doc = GetActiveDocument();
  // Three outcomes: the link leads to the object already held and nothing changes; it leads to
  // another object, whose master is then taken; or it leads nowhere in the active document and
  // OnOwnerLost decides. True means that the pointers may be used.
  BaseList2D* found = doc ? _ownerLink->GetLink(doc) : nullptr;
  if (found && found == _owner) return true;
  if (found) {
    _owner = found;
    _master = OstrelShaderNetwork::GetNodeMaster(found);
    if (_master) {
      if (_nodeGui) _nodeGui->Attach(this, _master);
      return true;
    }
    return false;
  }
  OnOwnerLost(doc);
  return false;
}

// ---- messages

Bool OstrelNodeEditor::CoreMessage(Int32 id, const BaseContainer& msg) {
  if (id == EVMSG_GRAPHVIEW_CHANGED) {
    HandleGraphViewChanged();
  } else if (id == kDocumentChangedMessage || id == kDocumentRecalculatedMessage) {
    HandleDocumentChange();
  } else if (id == GetEditorId()) {
    // Messages under the editor's own id carry the command in the first parameter and, for a
    // connect, the target node in the second. The selection order methods post the sync command
    // instead of updating the panel directly.
    const Int64 command = msg.GetInt64(BFM_CORE_PAR1);
    if (command == NODE_EDITOR_EVENT_SYNC) {
      SyncWithActiveDocument();
      ShowSelectionAttributes(false);
    } else if (command == NODE_EDITOR_EVENT_CONNECT) {
      ConnectSourceTo(static_cast<GvNode*>(msg.GetVoid(BFM_CORE_PAR2)));
    }
  }
  return true;
}

Bool OstrelNodeEditor::Command(Int32 id, const BaseContainer&) {
  switch (id) {
    case NODE_EDITOR_MENU_OPTIMIZE: OptimizeNodes(); break;
    case NODE_EDITOR_MENU_ALIGN: AlignNodes(); break;
    case NODE_EDITOR_MENU_AUTO_OPTIMIZE:
      _autoOptimize = !_autoOptimize;
      MenuInitString(id, true, _autoOptimize);
      break;
    case NODE_EDITOR_MENU_AUTO_CONNECT:
      _autoConnect = !_autoConnect;
      MenuInitString(id, true, _autoConnect);
      break;
    case NODE_EDITOR_MENU_SHOW_ATTRIBUTES:
      _showAttributes = !_showAttributes;
      UpdateGadgets(true);
      break;
    case NODE_EDITOR_MENU_SHOW_NODE_LIST:
      _showNodeList = !_showNodeList;
      UpdateGadgets(true);
      break;
    case NODE_EDITOR_MENU_INFO: ShowHelp(); break;
    case NODE_EDITOR_MENU_USER_GUIDE: GeOpenHTML(GetUserGuideUrl()); break;
    case EDIT_COMMAND_COPY: CopySelectedNodes(); break;
    case EDIT_COMMAND_PASTE: PasteNodes(false); break;
    case EDIT_COMMAND_DELETE: DeleteSelectedNodes(); break;
    default: break;
  }
  return true;
}

Int32 OstrelNodeEditor::Message(const BaseContainer& msg, BaseContainer& result) {
  switch (msg.GetId()) {
    case BFM_INPUT:
      // Any modifier key leaves the qualifier non-zero, so combinations such as Ctrl with a page
      // key go on to the host.
      if (msg.GetInt32(BFM_INPUT_DEVICE) == BFM_INPUT_KEYBOARD && msg.GetInt32(BFM_INPUT_QUALIFIER) == 0) {
        const Int32 channel = msg.GetInt32(BFM_INPUT_CHANNEL);
        if (channel == KEY_PGUP || channel == KEY_PGDOWN) {
          SelectNeighbourNode(channel == KEY_PGDOWN);
          return true;
        }
      }
      break;
    case BFM_INIT: LoadSettings(); break;
    // Options are written when the window loses focus, so a toggled switch reaches the settings
    // then and not at the click.
    case BFM_LOSTFOCUS: SaveSettings(); break;
    case BFM_DRAGRECEIVE: return HandleDragReceive(msg, result);
    case BFM_INTERACTSTART:
      // The host's manager shows the nodes when the window does not: only its mode is switched,
      // what it shows there stays.
      if (!_showAttributes && ActiveObjectManager_GetMode() != NODE_EDITOR_CONTEXT)
        ActiveObjectManager_SetMode(NODE_EDITOR_CONTEXT, false);
      break;
    case BFM_WEIGHTS_CHANGED:
      // Moving a column divider updates _groupWeights in memory; SaveSettings stores them later.
      if (msg.GetInt32(BFM_WEIGHTS_CHANGED) == NODE_EDITOR_COLUMNS) GroupWeightsSave(NODE_EDITOR_COLUMNS, _groupWeights);
      break;
    default: break;
  }
  return GeDialog::Message(msg, result);
}

void OstrelNodeEditor::ShowHelp() {
  std::string text = "=== Shortcuts ===\n\n";
  std::vector<Int32> ids;
  GetShortcutCommandIds(ids);
  for (Int32 id : ids) {
    const std::string shortcut = KeyboardShortcutText(id);
    if (shortcut.empty()) continue;
    BasePlugin* plugin = FindPlugin(id, PLUGINTYPE_COMMAND);
    text += shortcut + ": " + (plugin ? plugin->GetName().GetUtf8() : std::string()) + "\n";
  }
  for (const char* line : kHelpActions) text += line;
  OstrelInfoDialog dialog(String(text.c_str()), String("Ostrel Node Editor help"), true);
  dialog.Open(DLG_TYPE::MODAL_RESIZEABLE, kInfoDialogId, -1, -1, 550, 480);
}

// ---- change tracking

void OstrelNodeEditor::RefreshRoot() {
  if (!_owner || !_master) return;
  if (GvNode* root = _master->GetRoot()) root->SetName(_owner->GetName());
  UpdateRootPorts();
  // Read after the root's name and ports were adjusted, so that those adjustments are part of the
  // baseline and do not show up as a change.
  _lastSnapshot.Read(_master);
}

// Moves the baseline as well as returning it: differences up to this moment will not be reported
// by the next HandleDocumentChange.
const OstrelGvShaderNetwork& OstrelNodeEditor::ReadLastSnapshot() {
  _lastSnapshot.Read(_master);
  return _lastSnapshot;
}

void OstrelNodeEditor::UpdateRootPorts() {
  GvNode* root = _master ? _master->GetRoot() : nullptr;
  if (!root) return;
  std::set<Int32> present;
  // From the last port down, because removing one shifts those behind it. Ports not in the allowed
  // list go unless the graph GUI objects; required ones that were not met are added afterwards.
  for (Int32 i = root->GetOutPortCount() - 1; i >= 0; --i) {
    GvPort* port = root->GetOutPort(i);
    if (std::find(_allowedRootPorts.begin(), _allowedRootPorts.end(), port->GetMainID()) != _allowedRootPorts.end()) {
      present.insert(port->GetMainID());
    } else if (!_nodeGui || _nodeGui->MayRemovePort(root, port)) {
      root->RemovePort(port, true);
    }
  }
  for (Int32 id : _allowedRootPorts)
    if (IsRequiredRootPort(id) && !present.count(id)) root->AddPort(GV_PORT_OUTPUT, id, true);
}

void OstrelNodeEditor::RememberNodeInputs(GvNode* node) {
  if (!node) return;
  std::vector<OstrelGvConnection> inputs;
  for (Int32 i = 0; i < node->GetInPortCount(); ++i) {
    // Looked up in the last snapshot rather than in the live graph, so the node's sources are
    // found even if its connections have already been cut. HandleDocumentChange uses the record
    // and clears it.
    const OstrelGvConnection connection = _lastSnapshot.FindConnectionTo(node, node->GetInPort(i));
    if (connection.source && connection.destination && connection.sourcePortId != -1 && connection.destinationPortId != -1)
      inputs.push_back(connection);
  }
  _removedNodeInputs[node] = std::move(inputs);
}

namespace {

// The first surviving node upstream of node through the removed ones; a removed node met
// again (the removed nodes fed each other in a cycle) leads nowhere.
GvNode* SurvivingSource(GvNode* node, const std::map<GvNode*, std::vector<OstrelGvConnection>>& removedInputs,
                        std::set<GvNode*>& passed) {
  if (!node) return nullptr;
  auto found = removedInputs.find(node);
  if (found == removedInputs.end()) return node;
  if (!passed.insert(node).second) return nullptr;
  // Inputs are tried in stored order and the first that leads to a surviving node wins. For A to B
  // to C with B and C removed, a call for C goes to B and from there to A, which has no record and
  // is returned.
  for (const OstrelGvConnection& input : found->second)
    if (GvNode* source = SurvivingSource(input.source, removedInputs, passed)) return source;
  return nullptr;
}

}  // namespace

GvNode* OstrelNodeEditor::ResolveSurvivingSource(GvNode* node) const {
  std::set<GvNode*> passed;
  return SurvivingSource(node, _removedNodeInputs, passed);
}

Bool OstrelNodeEditor::RootConnectionsChanged(const OstrelGvShaderNetwork& now, const OstrelGvShaderNetwork& before) const {
  if (!_master) return false;
  for (Int32 id : _allowedRootPorts)
    if (now.GetResolvedRootInput(id) != before.GetResolvedRootInput(id)) return true;
  return false;
}

void OstrelNodeEditor::NotifyNetworkChanged(Int32 flags) {
  if (!_owner) return;
  OstrelRequest request(OSTREL_REQUEST_NODE_CHANGED);
  request.Data().SetInt32(OSTREL_REQUEST_ARG1, flags);
  request.Send(_owner);
}

void OstrelNodeEditor::HandleGraphViewChanged() {
  if (!_owner || !_master) return;
  BaseContainer* data = _owner->GetDataInstance();
  if (!data || !data->GetBool(NODE_EDITOR_OWNER_ALIGN_REQUEST)) return;
  // The request is removed before it is carried out, so the owner's flag causes one alignment and
  // not one per graph message.
  data->RemoveData(NODE_EDITOR_OWNER_ALIGN_REQUEST);
  AlignNodes();
}

void OstrelNodeEditor::HandleDocumentChange() {
  if (!SyncWithActiveDocument() || !_master) return;
  // The order matters: consumers of deleted nodes are reconnected first, then nodes and
  // connections are compared with the last snapshot, and the snapshot moves on only near the end,
  // because the steps before it read the old one.
  OstrelGvShaderNetwork now;
  now.Read(_master);

  // Deleted nodes: their consumers take the first surviving node upstream instead.
  if (_autoConnect) {
    Bool connected = false;
    for (const auto& [removed, inputs] : _removedNodeInputs) {
      GvNode* replacement = nullptr;
      for (const OstrelGvConnection& input : inputs)
        if ((replacement = ResolveSurvivingSource(input.source))) break;
      if (!replacement) continue;
      std::vector<OstrelGvConnection> outputs;
      // The consumers come from the old snapshot, since the live graph no longer has the removed
      // node. With A to B to C to D and B and C deleted, C's consumer D is joined to A; B's
      // consumer C was deleted too and is skipped.
      _lastSnapshot.GetOutputConnections(removed, outputs);
      for (const OstrelGvConnection& output : outputs) {
        if (_removedNodeInputs.count(output.destination)) continue;
        // The replacement is joined by its output port 0. A non-empty result counts as a
        // connection made.
        if (!OstrelShaderNetwork::ConnectGvNodes(replacement, 0, output.destination, output.destinationPortId).IsEmpty())
          connected = true;
      }
    }
    // The new connections are not in this pass's network: the change they make reaches the
    // editor with the next document change, as any other connection does.
    if (connected) EventAdd();
  }
  // Cleared even with auto-connect off, so that no record of a deleted node lasts into the next
  // pass.
  _removedNodeInputs.clear();

  Int32 flags = RootConnectionsChanged(now, _lastSnapshot) ? GetRootChangeFlags(now, _lastSnapshot) : 0;
  const std::set<GvNode*> before(_lastSnapshot.nodes.begin(), _lastSnapshot.nodes.end());
  for (GvNode* node : now.nodes) {
    if (before.count(node)) continue;
    OnNodeAdded(node);
    flags |= OSTREL_NODE_CHANGED_NETWORK;
  }

  std::vector<OstrelGvConnection> added, removed;
  now.DiffConnections(_lastSnapshot, added, removed);
  for (const OstrelGvConnection& connection : added) {
    SignalDataChanged(connection.destination);
    if (_autoOptimize && _nodeGui) _nodeGui->OptimizeNode(connection.destination);
    // The comparison is with Shift alone: Shift together with another modifier does not copy the
    // connection.
    if (KeyboardQualifier() == QSHIFT) ReplicateAddedConnection(connection);
    // A closure output may go into a closure input and nowhere else: the connection is removed
    // when the input has another type or gives no description. A plain output into a closure input
    // is not refused here, and OnConnectionAdded is called in either case.
    GvPortDescription source, destination;
    if (connection.source && connection.destination &&
        connection.source->GetPortDescription(GV_PORT_OUTPUT, connection.sourcePortId, &source) &&
        source.data_id == kClosureDataTypeId &&
        !(connection.destination->GetPortDescription(GV_PORT_INPUT, connection.destinationPortId, &destination) &&
          destination.data_id == kClosureDataTypeId))
      OstrelShaderNetwork::RemoveGvInputPort(connection);
    OnConnectionAdded(connection);
  }
  for (const OstrelGvConnection& connection : removed) {
    // The ends of a removed connection may have been deleted, so their addresses are checked
    // against the present network before the destination is touched. The two flags pass this on to
    // OnConnectionRemoved.
    const Bool sourceExists = now.ContainsNode(connection.source);
    const Bool destinationExists = now.ContainsNode(connection.destination);
    if (destinationExists) {
      GvNode* destination = connection.destination;
      SignalDataChanged(destination);
      if (_autoOptimize) {
        // On a group node the connection ends at an output port, which is fed from inside the
        // group, so the port is looked up on that side.
        GvPort* port = destination->IsGroupNode() ? destination->GetOutPortFirstMainID(connection.destinationPortId)
                                                  : destination->GetInPortFirstMainID(connection.destinationPortId);
        // An input that was rewired rather than cut still has an incoming connection and is kept.
        if (port && !port->IsIncomingConnected()) destination->RemovePort(port, true);
        if (_nodeGui) _nodeGui->OptimizeNode(destination);
      }
      if (KeyboardQualifier() == QSHIFT) ReplicateRemovedConnection(connection);
    }
    OnConnectionRemoved(connection, sourceExists, destinationExists);
  }
  if (!added.empty() || !removed.empty()) flags |= OSTREL_NODE_CHANGED_NETWORK;

  // Kept as it was read: what this pass changed itself (refused closures, copies of a Shift
  // change) shows as a change of its own next time.
  if (flags != 0) {
    _lastSnapshot = now;
    NotifyNetworkChanged(flags);
  }
  if (_attributesGui) {
    // One object that has left the network is enough: the whole panel is filled again from the
    // current selection. The cast serves for comparing addresses and nothing is read through the
    // pointer.
    for (C4DAtom* shown : _attributesGui->GetObjects()) {
      if (!now.ContainsNode(static_cast<GvNode*>(shown))) {
        ShowSelectionAttributes(true);
        break;
      }
    }
  }
  RedrawGraph();
}

void OstrelNodeEditor::ReplicateAddedConnection(const OstrelGvConnection& added) {
  std::vector<GvNode*> selected;
  OstrelShaderNetwork::CollectGvChildNodes(_master, selected, nullptr);
  for (GvNode* node : selected) {
    // Both ends of the new connection are passed over: the destination has it already, and joining
    // the source to itself would make a loop.
    if (node == added.source || node == added.destination) continue;
    if (!OstrelShaderNetwork::IsSameGvShader(node, added.destination)) continue;
    OstrelShaderNetwork::ConnectGvNodes(added.source, added.sourcePortId, node, added.destinationPortId);
  }
}

void OstrelNodeEditor::ReplicateRemovedConnection(const OstrelGvConnection& removed) {
  std::vector<GvNode*> selected;
  OstrelShaderNetwork::CollectGvChildNodes(_master, selected, nullptr);
  for (GvNode* node : selected) {
    if (node == removed.source || node == removed.destination) continue;
    if (!OstrelShaderNetwork::IsSameGvShader(node, removed.destination)) continue;
    GvNode* source = nullptr;
    GvPort* sourcePort = nullptr;
    OstrelShaderNetwork::GetGvInputSource(node, removed.destinationPortId, source, sourcePort);
    // An input fed by another node is left alone, so a Shift removal cuts just the connections
    // that come from the same source node. The source port is not compared.
    if (source && source == removed.source) OstrelShaderNetwork::RemoveGvInputPortById(node, removed.destinationPortId);
  }
}

// ---- editing

void OstrelNodeEditor::AddUndoStep() {
  // UNDOTYPE_CHANGE stores the object as it is at the call, so this has to come before the edit.
  // The whole node master is recorded, and without a document there is no step.
  BaseDocument* doc = _master ? _master->GetDocument() : nullptr;
  if (!doc) return;
  doc->StartUndo();
  doc->AddUndo(UNDOTYPE_CHANGE, _master);
  doc->EndUndo();
}

void OstrelNodeEditor::RedrawGraph() {
  if (_nodeGui) _nodeGui->Redraw();
}

void OstrelNodeEditor::ViewCentre(Int32& x, Int32& y) const {
  // The centre is relative to the graph area, so its left and top are not added: an area 800 by
  // 600 gives 400 and 300.
  Int32 left = 0, top = 0, w = 0, h = 0;
  GetItemDim(NODE_EDITOR_GRAPH_AREA, &left, &top, &w, &h);
  x = w / 2;
  y = h / 2;
}

void OstrelNodeEditor::FindFreeNodePosition(Int32& x, Int32& y) const {
  if (!_master || !_nodeGui) return;
  for (;;) {
    // The root does not count as an obstacle. Each try moves 10 left and 10 down: if 400, 300 is
    // taken, the next point is 390, 310.
    GvNode* node = _nodeGui->GetNodeAt(x, y);
    if (!node || node == _master->GetRoot()) return;
    x -= 10;
    y += 10;
  }
}

String OstrelNodeEditor::MakeUniqueNodeName(const String& name) const {
  if (!_master) return name;
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::CollectGvNodes(_master, nodes);
  // With nodes "Noise" and "Noise_01" present, "Noise" first becomes "Noise_01", and the new scan
  // turns that into "Noise_02". The scan has to start over after each change, since a node already
  // passed may bear the new name.
  String candidate = name;
  Int32 counter = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i]->GetName() != candidate) continue;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%02d", static_cast<int>(++counter));
    candidate = name + String(suffix);
    // The loop's increment wraps this largest value to 0.
    i = static_cast<size_t>(-1);  // scan again from the first node
  }
  return candidate;
}

GvNode* OstrelNodeEditor::CreateNodeFromEntry(const NodeTreeEntry* entry, Int32 x, Int32 y, Bool redraw) {
  if (!entry) return nullptr;
  // -1 in either coordinate asks for a free place near the centre, and both values are then
  // replaced.
  if (x == -1 || y == -1) {
    ViewCentre(x, y);
    FindFreeNodePosition(x, y);
  }
  if (entry->preset && entry->extra) {
    const String& preset = *static_cast<const String*>(entry->extra);
    if (!preset.IsEmpty()) {
      // CreateNodeFromPreset hands no node back, so null is returned here too and does not by
      // itself mean failure.
      CreateNodeFromPreset(preset, x, y);
      return nullptr;
    }
  }
  return CreateNode(*entry, x, y, redraw);
}

GvNode* OstrelNodeEditor::CreateNode(const NodeTreeEntry& entry, Int32 x, Int32 y, Bool redraw) {
  if (!_master || entry.nodeTypeId <= 0 || entry.gvOperatorId <= 0) return nullptr;
  GvNode* node = OstrelShaderNetwork::CreateGvNode(_master, entry.gvOperatorId, entry.nodeTypeId, x, y, nullptr);
  if (!node) return nullptr;
  InitNewNode(node, entry);
  if (_nodeGui) {
    _nodeGui->SelectNode(node, false);
    _nodeGui->OptimizeNode(node);
    if (redraw) _nodeGui->Redraw();
  }
  return node;
}

void OstrelNodeEditor::InitNewNode(GvNode* node, const NodeTreeEntry& entry) {
  if (!node) return;
  String name = entry.name;
  // The registry's menu name goes before the entry's own text when the node type is known there.
  if (const NodeEntryInfo* info = C4DOxNodeEntries::GetInstance(true)->Find(entry.nodeTypeId)) name = String(info->GetMenuName());
  node->SetName(MakeUniqueNodeName(name));
  if (_allowedRootPorts.empty() || !_master) return;
  const Int32 rootPort = _allowedRootPorts.front();
  GvNode* root = _master->GetRoot();
  GvPort* port = root ? root->GetOutPortFirstMainID(rootPort) : nullptr;
  // A new node feeds the first allowed root port while nothing else does, so the first node of an
  // empty network is connected at once and later ones stay loose.
  if (port && port->IsIncomingConnected()) return;
  OstrelShaderNetwork::ConnectToGvRoot(node, FirstOutputPortId(node), rootPort);
}

void OstrelNodeEditor::FreeKeptElements() {
  for (GvNode*& node : _copyNodes) {
    // Free takes a reference to a BaseList2D pointer, which a GvNode pointer cannot bind to, hence
    // the local copy. The vector is cleared afterwards, so no freed address remains.
    BaseList2D* element = node;
    BaseList2D::Free(element);
  }
  _copyNodes.clear();
  _copyConnections.clear();
}

void OstrelNodeEditor::CopySelectedNodes() {
  if (!_master) return;
  std::vector<GvNode*> selected;
  OstrelShaderNetwork::CollectGvChildNodes(_master, selected, nullptr);
  // The old buffer goes even if nothing is selected, so copying an empty selection empties it.
  FreeKeptElements();
  std::map<GvNode*, GvNode*> clones;
  for (GvNode* node : selected) {
    auto* clone = static_cast<GvNode*>(node->GetClone(0, nullptr));
    if (!clone) continue;
    _copyNodes.push_back(clone);
    clones[node] = clone;
  }
  // Connections are recorded between clones and only when both ends were copied. If A feeds B and
  // just B is selected, B is pasted with no input.
  for (GvNode* destination : selected) {
    if (!clones.count(destination)) continue;
    for (Int32 i = 0; i < destination->GetInPortCount(); ++i) {
      GvPort* port = destination->GetInPort(i);
      GvNode* source = nullptr;
      GvPort* sourcePort = nullptr;
      if (!port->GetIncomingSource(source, sourcePort) || !clones.count(source)) continue;
      auto record = std::make_unique<OstrelGvConnection>();
      record->source = clones[source];
      record->sourcePortId = sourcePort->GetMainID();
      record->destination = clones[destination];
      record->destinationPortId = port->GetMainID();
      _copyConnections.push_back(std::move(record));
    }
  }
}

void OstrelNodeEditor::PasteNodes(Bool atOriginalPositions) {
  if (!_master || _copyNodes.empty()) return;
  OstrelGvShaderNetwork buffer;
  buffer.nodes = _copyNodes;
  for (const auto& record : _copyConnections) buffer.connections.push_back(*record);
  Int32 x = -1, y = -1;
  if (!atOriginalPositions) {
    ViewCentre(x, y);
    FindFreeNodePosition(x, y);
  }
  std::vector<GvNode*> pasted;
  OstrelShaderNetwork::PasteGvNodes(_master, buffer, !atOriginalPositions, x, y, pasted);
  // The first node replaces the selection and the others are added to it, so the pasted nodes end
  // up selected together.
  for (size_t i = 0; i < pasted.size(); ++i) {
    if (_nodeGui) _nodeGui->SelectNode(pasted[i], i > 0);
  }
  EventAdd();
  SpecialEventAdd(EVMSG_GRAPHVIEW_CHANGED);
}

void OstrelNodeEditor::DeleteSelectedNodes() {
  if (!_master) return;
  AddUndoStep();
  if (_nodeGui) _nodeGui->DeleteSelectedNodes(_master->GetRoot());
  EventAdd();
  SpecialEventAdd(EVMSG_GRAPHVIEW_CHANGED);
}

void OstrelNodeEditor::AlignNodes() {
  if (!_master) return;
  OstrelGvShaderNetwork snapshot;
  snapshot.Read(_master);
  Int32 cx = 0, cy = 0;
  // The centre of the node at the shader port is handed to the layout: bounds 100 to 200 across
  // and 40 to 80 down give 150, 60. With no such node the centre is 0, 0.
  if (GvNode* surface = snapshot.GetRootInput(OSTREL_ROOT_PORT_SHADER)) {
    Int32 x = 0, y = 0, right = 0, bottom = 0;
    GetGraphNodeBounds(surface, x, y, right, bottom);
    cx = (x + right) / 2;
    cy = (y + bottom) / 2;
  }
  snapshot.AlignNodes(cx, cy);
  RedrawGraph();
}

void OstrelNodeEditor::OptimizeNodes() {
  if (!_nodeGui || !_master) return;
  OstrelGvShaderNetwork snapshot;
  snapshot.Read(_master);
  for (GvNode* node : snapshot.nodes) _nodeGui->OptimizeNode(node);
  RedrawGraph();
}

void OstrelNodeEditor::DeleteUnusedNodes() {
  if (!_master) return;
  std::vector<GvNode*> all;
  OstrelShaderNetwork::CollectGvNodes(_master, all);
  std::set<GvNode*> used;
  // Used is what the upstream collection reaches; nodes connected among themselves but outside it
  // are freed.
  OstrelShaderNetwork::CollectGvUpstreamNodes(_master, used, -1);
  std::vector<GvNode*> unused;
  for (GvNode* node : all)
    if (!used.count(node)) unused.push_back(node);
  // An undo step is made only if something will go, and before the first node is freed.
  if (!unused.empty()) AddUndoStep();
  // Children go with their parents: free the deepest first.
  for (auto it = unused.rbegin(); it != unused.rend(); ++it) _master->FreeNode(*it);
  EventAdd();
}

void OstrelNodeEditor::SetRootFromSelection(Int32 rootPortId) {
  if (!_nodeGui || !_master || !_owner) return;
  GvNode* node = OstrelShaderNetwork::GetFirstSelectedGvNode(_master);
  if (!node) return;
  // A node that already feeds the port is left connected. Otherwise output id 0 is preferred, and
  // a node without it uses its first output.
  if (OstrelShaderNetwork::GetGvRootInputNode(_master, rootPortId) != node) {
    GvPort* output = node->GetOutPortFirstMainID(0);
    OstrelShaderNetwork::ConnectToGvRoot(node, output ? 0 : FirstOutputPortId(node), rootPortId);
  }
  EventAdd();
  RedrawGraph();
}

void OstrelNodeEditor::SelectNeighbourNode(Bool next) {
  if (!_master) return;
  std::vector<GvNode*> list;
  OstrelShaderNetwork::GetGvNodesRootFirst(_master, list);
  if (list.empty()) return;
  GvNode* current = OstrelShaderNetwork::GetFirstSelectedGvNode(_master);
  // The walk wraps at both ends and starts at an end when nothing is selected. In a list root, A,
  // B a step forward from B gives the root, and a step back from the root gives B.
  auto at = std::find(list.begin(), list.end(), current);
  GvNode* target = nullptr;
  if (next) target = (at == list.end() || at + 1 == list.end()) ? list.front() : *(at + 1);
  else target = (at == list.end() || at == list.begin()) ? list.back() : *(at - 1);
  if (_nodeGui) _nodeGui->SelectNode(target, false);
  RedrawGraph();
}

void OstrelNodeEditor::AddToSelectionOrder(GvNode* node) {
  if (!node || !_master) return;
  BaseContainer* data = _master->GetDataInstance();
  // The order lives in a container on the node master: id 100 holds the count and ids from 1000
  // the links. After selecting A and then B, 1000 is A, 1001 is B and 100 is 2.
  if (!data->GetContainerInstance(NODE_EDITOR_SELECTION_ORDER)) data->SetContainer(NODE_EDITOR_SELECTION_ORDER, BaseContainer());
  BaseContainer* order = data->GetContainerInstance(NODE_EDITOR_SELECTION_ORDER);
  const Int32 count = order->GetInt32(100, 0);
  order->SetLink(1000 + count, node);
  order->SetInt32(100, count + 1);
  SpecialEventAdd(GetEditorId(), NODE_EDITOR_EVENT_SYNC, 0);
  EventAdd();
}

void OstrelNodeEditor::RemoveFromSelectionOrder(GvNode* node) {
  if (!node || !_master) return;
  BaseContainer* order = _master->GetDataInstance()->GetContainerInstance(NODE_EDITOR_SELECTION_ORDER);
  if (order) {
    const BaseDocument* doc = _master->GetDocument();
    Int32 count = order->GetInt32(100, 0);
    // Every entry of the node goes and the entries behind each one move up: an entry that
    // moved into the freed place is looked at too, so a deselected node listed twice does not
    // stay in the order the connect command reads.
    for (Int32 j = 0; j < count;) {
      if (order->GetLink(1000 + j, doc) != node) {
        ++j;
        continue;
      }
      // Closes the gap, after which the last slot is dropped. With A, B, A stored and A removed,
      // the first round leaves B, A, the second B, and the count goes from 3 to 1.
      for (Int32 k = j; k + 1 < count; ++k) order->SetLink(1000 + k, order->GetLink(1000 + k + 1, doc));
      order->RemoveData(1000 + count - 1);
      order->SetInt32(100, --count);
    }
  }
  SpecialEventAdd(GetEditorId(), NODE_EDITOR_EVENT_SYNC, 0);
  EventAdd();
}

void OstrelNodeEditor::ShowSelectionAttributes(Bool refresh) {
  // The panel is wanted but not there, as after AskClose, so there is nothing to fill.
  if (_showAttributes && !_attributesGui) return;
  std::vector<GvNode*> selected;
  if (_master) OstrelShaderNetwork::CollectGvChildNodes(_master, selected, nullptr);
  AtomArray* shown = AtomArray::Alloc();
  for (GvNode* node : selected) shown->Append(node);
  // The selection goes to one place at a time, to the window's panel or to the host's attribute
  // manager, and the other is emptied.
  if (_showAttributes) {
    _attributesGui->SetObjects(shown);
    if (refresh) _attributesGui->Refresh();
    // The window shows the nodes: the host's manager leaves its node-editor mode.
    ActiveObjectManager_SetObject(NODE_EDITOR_CONTEXT, nullptr, 0, DescID());
  } else {
    if (selected.size() < 2)
      ActiveObjectManager_SetObject(NODE_EDITOR_CONTEXT, selected.empty() ? nullptr : selected.front(), 0, DescID());
    else
      ActiveObjectManager_SetObjects(NODE_EDITOR_CONTEXT, *shown, 0, DescID());
    if (_attributesGui) {
      AtomArray* none = AtomArray::Alloc();
      _attributesGui->SetObjects(none);
      AtomArray::Free(none);
    }
  }
  AtomArray::Free(shown);
}

// ---- registry

OstrelNodeEditor* OstrelNodeEditorRegistry::FindEditor(Int32 editorId) const {
  for (OstrelNodeEditor* editor : _editors)
    if (editor->GetEditorId() == editorId) return editor;
  return nullptr;
}

OstrelNodeEditor* OstrelNodeEditorRegistry::FindEditorByNodeMaster(const GvNodeMaster* master) const {
  for (OstrelNodeEditor* editor : _editors)
    if (editor->GetNodeMaster() == master) return editor;
  return nullptr;
}

namespace {
std::unique_ptr<OstrelNodeEditorRegistry>& RegistrySlot() {
  // Built on first use, which avoids depending on the order in which static objects of different
  // sources are set up.
  static std::unique_ptr<OstrelNodeEditorRegistry> registry;
  return registry;
}
}  // namespace

OstrelNodeEditorRegistry* GetNodeEditorRegistry() {
  auto& registry = RegistrySlot();
  // After FreeNodeEditorRegistry a further call makes a new, empty registry, so pointers from
  // before must not be kept.
  if (!registry) registry = std::make_unique<OstrelNodeEditorRegistry>();
  return registry.get();
}

void FreeNodeEditorRegistry() { RegistrySlot().reset(); }

namespace {
// Indexed by the value of NodeEditorKind, which therefore has to be 0 or 1.
OstrelNodeEditor* (*editorGetters[2])() = {nullptr, nullptr};
}  // namespace

void SetNodeEditorGetter(NodeEditorKind kind, OstrelNodeEditor* (*getter)()) {
  editorGetters[static_cast<int>(kind)] = getter;
}

OstrelNodeEditor* GetNodeEditor(NodeEditorKind kind) {
  OstrelNodeEditor* (*getter)() = editorGetters[static_cast<int>(kind)];
  // A kind without a getter gives null, which callers have to expect.
  return getter ? getter() : nullptr;
}
