/*
 * Edits the code of the OSL nodes found in the active document's materials. RefreshShaderList
 * fills the combo box and _nodes together, ShowNode copies a node's code into the text field, and
 * Compile goes the other way, writing the field into the selected node and listing the errors.
 * Since Compile writes to whichever node is selected, the field must show that node's code first.
 * Plain node pointers come from _nodes and are valid only until the next refresh.
 */
#include "plugin/networkeditor/OstrelOSLEditorDialog.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "plugin/shader/osl/OslCompilation.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/node/NodeCommandHandlers.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/files/ReplacingFile.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

constexpr Int32 kOuterGroup = 100, kShaderGroup = 101, kCodeGroup = 102, kButtonGroup = 103;
constexpr Int32 kShaderLabel = 200, kSpacer = 900;
constexpr Int32 kCodeStyle = 399, kStatusStyle = 272;
constexpr Int32 kTextColor = 1003;
const Vector kSuccessColor(0.45, 0.85, 0.2);
const Vector kFailureColor(0.95, 0.2, 0.1);
constexpr const char* kTemplate =
    "shader myshader(\n    color Cin = color(0, 0, 0),\n    output color Cout = color(0, 0, 0))\n{\n    Cout = Cin;\n}";

// The hash cut to 32 bits serves both as the combo box id and as the search key, so each side must
// cut it in the same way.
Int32 IdOf(OstrelShaderNode& node) { return static_cast<Int32>(node.GetHash()); }

}  // namespace

OstrelOSLEditorDialog::OstrelOSLEditorDialog() = default;
// Defined where the header of OstrelShaderNode is included, since destroying the unique_ptrs in
// _nodes needs the complete type.
OstrelOSLEditorDialog::~OstrelOSLEditorDialog() = default;

Bool OstrelOSLEditorDialog::CreateLayout() {
  if (!GeDialog::CreateLayout()) return false;
  GroupBegin(kOuterGroup, BFH_SCALEFIT | BFV_SCALEFIT, 1, 1, String(), 0);
  GroupBorderSpace(2, 4, 2, 4);
  GroupBegin(kShaderGroup, BFH_SCALEFIT | BFV_TOP, 2, 1, String(), 0);
  GroupBorderSpace(6, 0, 0, 0);
  AddStaticText(kShaderLabel, BFH_LEFT, 70, 10, String("Shader"), 0);
  AddComboBox(OSL_EDITOR_SHADERS, BFH_SCALEFIT, 100, 10);
  GroupEnd();
  GroupBegin(kCodeGroup, BFH_SCALEFIT | BFV_SCALEFIT, 1, 1, String(), 0);
  AddMultiLineEditText(OSL_EDITOR_CODE, BFH_SCALEFIT | BFV_SCALEFIT, 300, 200, kCodeStyle);
  SetMultiLineMode(OSL_EDITOR_CODE, MULTILINE_MODE_CODE);
  AddSeparatorH(300, BFH_FIT);
  AddMultiLineEditText(OSL_EDITOR_STATUS, BFH_SCALEFIT | BFV_TOP, 300, 100, kStatusStyle);
  GroupEnd();
  GroupBegin(kButtonGroup, BFH_SCALEFIT | BFV_TOP, 2, 1, String(), 0);
  AddStaticText(kSpacer, BFH_SCALEFIT, 100, 10, String(), 0);
  AddButton(OSL_EDITOR_COMPILE, BFH_LEFT, 100, 10, String("Compile"));
  GroupEnd();
  GroupEnd();
  MenuFlushAll();
  MenuSubBegin(String("File"));
  MenuAddString(OSL_EDITOR_MENU_NEW, String("New"));
  MenuAddString(OSL_EDITOR_MENU_LOAD, String("Load..."));
  MenuAddString(OSL_EDITOR_MENU_SAVE, String("Save as ..."));
  MenuAddSeparator();
  MenuAddString(OSL_EDITOR_MENU_COMPILE, String("Compile"));
  MenuSubEnd();
  MenuFinished();
  return true;
}

Bool OstrelOSLEditorDialog::InitValues() {
  if (!GeDialog::InitValues()) return false;
  SetTitle(String("Ostrel OSL Editor"));
  SetString(OSL_EDITOR_STATUS, String());
  // The list comes first because ShowNode picks from _nodes. In a document without OSL nodes the
  // field is emptied and Compile returns without writing.
  RefreshShaderList();
  ShowNode(_nodes.empty() ? nullptr : _nodes.front().get());
  Compile();
  return true;
}

void OstrelOSLEditorDialog::RefreshShaderList() {
  // The selected id is kept over the rebuild and set again at the end. Ids come from node hashes
  // and not from list positions, so the choice survives when other nodes are added or removed.
  Int32 chosen = 0;
  GetInt32(OSL_EDITOR_SHADERS, chosen);
  FreeChildren(OSL_EDITOR_SHADERS);
  // Frees the node objects of the last refresh; pointers taken from FindNodeById before this are
  // dead.
  _nodes.clear();
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext()) {
    if (!OstrelShaderNetwork::IsOstrelMaterial(material)) continue;
    std::vector<OstrelShaderNode*> shaders;
    if (IsOstrelNodeMaterial(material)) {
      // A graph that cannot be read leaves that material's nodes out; the others are listed.
      OstrelGraphShaderNetwork snapshot;
      if (maxon::Error error = snapshot.Read(material, OstrelGraphShaderNetwork::READ_NODE_PATHS, true, false, false)) {
        LogErrorResult(error, "Failed to read osl shaders from material '%s'", material->GetName().GetUtf8().c_str());
        continue;
      }
      for (const maxon::NodePath& path : snapshot.nodePaths)
        if (const maxon::GraphNode node = snapshot.FindNode(path); node.IsValid())
          shaders.push_back(new OstrelGraphShaderNode(node, false));
    } else {
      OstrelShaderNetwork::GetShaders(material, shaders);
    }
    for (OstrelShaderNode* shader : shaders) {
      // Takes ownership at once, so that a node of another type is freed when the loop moves on.
      std::unique_ptr<OstrelShaderNode> owned(shader);
      if (owned->GetTypeId() != EntryIds::kOsl) continue;
      AddChild(OSL_EDITOR_SHADERS, IdOf(*owned), material->GetName() + String(" | ") + owned->GetName());
      _nodes.push_back(std::move(owned));
    }
  }
  // If that node is gone, the id matches no entry of _nodes and GetSelectedNode returns null.
  SetInt32(OSL_EDITOR_SHADERS, chosen);
}

OstrelShaderNode* OstrelOSLEditorDialog::FindNodeById(Int32 id) const {
  for (const auto& node : _nodes)
    if (IdOf(*node) == id) return node.get();
  return nullptr;
}

OstrelShaderNode* OstrelOSLEditorDialog::GetSelectedNode() const {
  Int32 chosen = 0;
  GetInt32(OSL_EDITOR_SHADERS, chosen);
  return FindNodeById(chosen);
}

// Null selects id 0 and empties the code field.
void OstrelOSLEditorDialog::ShowNode(OstrelShaderNode* node) {
  SetInt32(OSL_EDITOR_SHADERS, node ? IdOf(*node) : 0);
  SetString(OSL_EDITOR_CODE, node ? node->GetString(ShaderParamTable::osl::CODE) : String());
}

// Stores the field's text as the node's code parameter and then reads the compile errors for that
// node. Without a selected node only the status is cleared.
void OstrelOSLEditorDialog::Compile() {
  SetString(OSL_EDITOR_STATUS, String());
  OstrelShaderNode* node = GetSelectedNode();
  if (!node) return;
  std::string status = "Compiling...\n";
  SetString(OSL_EDITOR_STATUS, String(status.c_str()));
  String code;
  GetString(OSL_EDITOR_CODE, code);
  {
    // The inner block ends the transaction before the errors are read.
    OstrelGraphTransaction transaction(node);
    node->SetParameter(ShaderParamTable::osl::CODE, GeData(code));
  }
  std::vector<std::string> errors;
  ReadOslCompileErrors(node, errors);
  if (errors.empty()) {
    // An empty error list is the only sign of success; the colour is set before the text so both
    // change together.
    SetDefaultColor(OSL_EDITOR_STATUS, kTextColor, kSuccessColor);
    status += "Successfully compiled\n";
  } else {
    SetDefaultColor(OSL_EDITOR_STATUS, kTextColor, kFailureColor);
    status += "Compile failed: " + std::to_string(errors.size()) + " errors\n";
    for (const std::string& line : errors)
      if (!line.empty()) status += line + "\n";
  }
  SetString(OSL_EDITOR_STATUS, String(status.c_str()));
  // Tells Cinema 4D that the scene has changed. The message comes back to CoreMessage, which
  // refreshes the list.
  EventAdd();
}

void OstrelOSLEditorDialog::NewFromTemplate() {
  SetString(OSL_EDITOR_CODE, String(kTemplate));
  // The template reaches the selected node only through this call, replacing the code it had.
  Compile();
}

// False means only that the chosen file could not be opened. A cancelled file dialog returns true,
// so Command shows no error and compiles the unchanged text again.
Bool OstrelOSLEditorDialog::LoadSourceFile() {
  Filename file;
  if (!FileSelect(file, FILESELECTTYPE_ANYTHING, FILESELECT_LOAD, String("Load OSL source code (.osl)")) ||
      file.GetString().IsEmpty())
    return true;
  // Opened as binary so that line ends arrive as they are in the file.
  std::ifstream stream(file.GetString().GetUtf8(), std::ios::binary);
  if (!stream) return false;
  std::ostringstream text;
  text << stream.rdbuf();
  SetString(OSL_EDITOR_CODE, String(text.str().c_str()));
  return true;
}

// As in loading, cancelling counts as success. What is saved is the text in the field, whether or
// not it compiles.
Bool OstrelOSLEditorDialog::SaveSourceFile() {
  Filename file;
  if (!FileSelect(file, FILESELECTTYPE_ANYTHING, FILESELECT_SAVE, String("Save OSL source code (.osl)")) ||
      file.GetString().IsEmpty())
    return true;
  String code;
  GetString(OSL_EDITOR_CODE, code);
  // A failed save leaves the file as it was.
  return WriteFileReplacing(file.GetString().GetUtf8(), code.GetUtf8());
}

Bool OstrelOSLEditorDialog::Command(Int32 id, const BaseContainer&) {
  switch (id) {
    case OSL_EDITOR_SHADERS: {
      Int32 chosen = 0;
      GetInt32(OSL_EDITOR_SHADERS, chosen);
      // Must come before Compile: in the other order the text of the previous node would be
      // written into the one just chosen.
      ShowNode(FindNodeById(chosen));
      Compile();
      break;
    }
    // A change in the text field compiles just as the button and the menu entry do, so edits reach
    // the node without a separate step.
    case OSL_EDITOR_CODE:
    case OSL_EDITOR_COMPILE:
    case OSL_EDITOR_MENU_COMPILE: Compile(); break;
    case OSL_EDITOR_MENU_NEW: NewFromTemplate(); break;
    case OSL_EDITOR_MENU_LOAD:
      if (LoadSourceFile()) Compile();
      else MessageDialog(String("Failed to load the OSL file."));
      break;
    case OSL_EDITOR_MENU_SAVE:
      if (!SaveSourceFile()) MessageDialog(String("Failed to save the OSL file."));
      break;
    default: break;
  }
  return true;
}

Bool OstrelOSLEditorDialog::CoreMessage(Int32 id, const BaseContainer& msg) {
  if (id == kOslEditorId && msg.GetInt64(BFM_CORE_PAR1) == kOslEditorTakeNodeMessage) {
    // The node comes from the command's slot, never from the event: a pointer in an event
    // may belong to nobody or to someone else.
    // The list is rebuilt first: a node made since the last scene change would be shown but
    // not listed, so the code typed for it would reach no node and be lost on the next refresh.
    RefreshShaderList();
    // The handed node only supplies its hash; the dialog shows its own object from _nodes, and the
    // handed one is freed at the end of this statement. A node that is not listed empties the
    // field, and Compile then writes nothing.
    if (std::unique_ptr<OstrelShaderNode> handed = TakeOslEditorNode())
      ShowNode(FindNodeById(static_cast<Int32>(handed->GetHash())));
    else
      ShowNode(GetSelectedNode());
    Compile();
  } else if (IsSceneChangeMessage(id, nullptr, GetActiveDocument())) {
    // Does not compile here: Compile ends with EventAdd, whose scene change would lead back to
    // this branch again and again.
    RefreshShaderList();
    ShowNode(GetSelectedNode());
  }
  return GeDialog::CoreMessage(id, msg);
}
