// Document edits as a user makes them: looked up by the names the document's JSON form uses,
// recorded as one undo step each, announced with EventAdd.
#include "hostapp/document_editor.h"

#include <fstream>
#include <iterator>
#include <string>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseshader.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_general.h"
#include "c4d_hosttypes.h"
#include "c4d_math.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "hostapp/document_json.h"
#include "c4d_substance.h"
#include "maxon/nodespaces.h"
#include "scene/substance_internal.h"
#include "c4d_registry.h"
#include "base/file_replacement_internal.h"

#include "document_asset_edits_internal.h"
#include "document_json_nodes_internal.h"
#include "document_names_internal.h"
#include "document_values_internal.h"

namespace hostapp {
namespace {

struct Refusal {
  std::string message;
};

// One undo step: started on construction, ended on destruction, whatever the edit did.
class UndoStep {
 public:
  explicit UndoStep(BaseDocument* doc) : doc_(doc) { doc_->StartUndo(); }
  ~UndoStep() { doc_->EndUndo(); }
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;

 private:
  BaseDocument* doc_;
};

BaseObject* NamedObject(BaseDocument* doc, const std::string& name, const std::string& at) {
  BaseObject* object = doc->SearchObject(String(name));
  if (!object) throw Refusal{at + ": no object named \"" + name + "\""};
  WarnSharedName(doc, object, at);
  return object;
}

BaseMaterial* NamedMaterial(BaseDocument* doc, const std::string& name, const std::string& at) {
  BaseMaterial* material = doc->SearchMaterial(String(name));
  if (!material) throw Refusal{at + ": no material named \"" + name + "\""};
  WarnSharedName(doc, material, at);
  return material;
}

// "node.port/child" of an edit's port path.
std::string PortText(const std::vector<std::string>& path) {
  std::string text = path[0] + ".";
  for (size_t i = 1; i < path.size(); ++i) text += (i > 1 ? "/" : "") + path[i];
  return text;
}

// The element whose parameters an edit sets.
BaseList2D* ParameterTarget(BaseDocument* doc, const DocumentEdit& edit) {
  if (!edit.object.empty()) return NamedObject(doc, edit.object, edit.where + ".object");
  if (!edit.material.empty() && !edit.shader.empty()) {
    BaseMaterial* material = NamedMaterial(doc, edit.material, edit.where + ".material");
    BaseShader* shader = FirstNamedInTree(material->GetFirstShader(), String(edit.shader));
    if (!shader) throw Refusal{edit.where + ".shader: the material \"" + edit.material + "\" has no shader named \"" + edit.shader + "\""};
    return shader;
  }
  if (!edit.material.empty()) return NamedMaterial(doc, edit.material, edit.where + ".material");
  RenderData* rd = edit.renderData.empty() ? doc->GetActiveRenderData() : FirstNamedInTree(doc->GetFirstRenderData(), String(edit.renderData));
  if (!rd) {
    throw Refusal{edit.renderData.empty() ? edit.where + ": the document has no render settings"
                                          : edit.where + ".renderData: no render settings named \"" + edit.renderData + "\""};
  }
  if (!edit.videoPost) return rd;
  BaseVideoPost* videoPost = rd->FindVideoPost(*edit.videoPost);
  if (!videoPost)
    throw Refusal{edit.where + ".videoPost: the render settings \"" + rd->GetName().GetUtf8() + "\" have no video post " +
                  std::to_string(*edit.videoPost)};
  return videoPost;
}

Vector ToVector(const std::vector<Float>& v) { return Vector(v[0], v[1], v[2]); }

BaseList2D* NamedSubstance(BaseDocument* doc, const std::string& name, const std::string& at) {
  for (BaseList2D* asset = GetFirstSubstance(doc); asset; asset = asset->GetNext())
    if (asset->GetName().GetUtf8() == name) return asset;
  throw Refusal{at + ": no Substance asset named \"" + name + "\""};
}

// The user changed the asset's inputs in the Substance asset manager: the library renders its
// outputs anew (the stand-in's library renders each as the colour the edit gives it), and the
// asset is a changed element of the document.
void ChangeSubstanceOutputs(BaseDocument* doc, const DocumentEdit& edit) {
  BaseList2D* asset = NamedSubstance(doc, edit.substance, edit.where + ".substance");
  std::vector<host_scene::SubstanceGraphData> graphs = host_scene::SubstanceAssetGraphs(asset);
  for (const auto& [uid, color] : edit.outputs) {
    bool found = false;
    for (host_scene::SubstanceGraphData& graph : graphs)
      for (host_scene::SubstanceOutputData& output : graph.outputs)
        if (output.uid == uid) {
          output.color = ToVector(color);
          found = true;
        }
    if (!found)
      throw Refusal{edit.where + ".outputs." + std::to_string(uid) + ": the asset \"" + edit.substance + "\" has no output " +
                    std::to_string(uid)};
  }
  const UndoStep step(doc);
  doc->AddUndo(UNDOTYPE_CHANGE, asset);
  host_scene::SetSubstanceAssetGraphs(asset, graphs);
  asset->SetDirty(DIRTYFLAGS_DATA);
}

// The steps of an edit, one for each kind that changes the document.

void SetParameters(BaseDocument* doc, const DocumentEdit& edit) {
  BaseList2D* element = ParameterTarget(doc, edit);
  const UndoStep step(doc);
  doc->AddUndo(UNDOTYPE_CHANGE_SMALL, element);
  std::string error;
  if (!SetParametersJson(doc, element, edit.parameters, edit.where, &error)) throw Refusal{error};
}

void AddUserData(BaseDocument* doc, const DocumentEdit& edit) {
  BaseList2D* element = ParameterTarget(doc, edit);
  const UndoStep step(doc);
  doc->AddUndo(UNDOTYPE_CHANGE, element);
  std::string error;
  if (!AddUserDataJson(doc, element, edit.userData, edit.where + ".userData", &error)) throw Refusal{error};
}

void MoveObject(BaseDocument* doc, const DocumentEdit& edit) {
  BaseObject* object = NamedObject(doc, edit.object, edit.where + ".object");
  const UndoStep step(doc);
  doc->AddUndo(UNDOTYPE_CHANGE, object);
  if (edit.position) object->SetRelPos(ToVector(*edit.position));
  if (edit.rotation) {
    const Vector hpb = ToVector(*edit.rotation);
    object->SetRelRot(Vector(DegToRad(hpb.x), DegToRad(hpb.y), DegToRad(hpb.z)));
  }
  if (edit.scale) object->SetRelScale(ToVector(*edit.scale));
}

void HideObject(BaseDocument* doc, const DocumentEdit& edit) {
  BaseObject* object = NamedObject(doc, edit.object, edit.where + ".object");
  const UndoStep step(doc);
  doc->AddUndo(UNDOTYPE_CHANGE_SMALL, object);
  const MODE mode = edit.hidden ? MODE_OFF : MODE_UNDEF;
  object->SetEditorMode(mode);
  object->SetRenderMode(mode);
}

void AddObject(BaseDocument* doc, const DocumentEdit& edit) {
  BaseObject* parent = edit.object.empty() ? nullptr : NamedObject(doc, edit.object, edit.where + ".parent");
  const UndoStep step(doc);
  std::string error;
  BaseObject* added = InsertObjectJson(doc, edit.added, parent, edit.where + ".add", &error);
  if (!added) throw Refusal{error};
  doc->AddUndo(UNDOTYPE_NEWOBJ, added);
}

void DeleteObject(BaseDocument* doc, const DocumentEdit& edit) {
  BaseObject* object = NamedObject(doc, edit.object, edit.where + ".object");
  const UndoStep step(doc);
  // The undo step keeps the object once it is out of the document.
  doc->AddUndo(UNDOTYPE_DELETEOBJ, object);
  object->Remove();
}

void AssignMaterial(BaseDocument* doc, const DocumentEdit& edit) {
  BaseObject* object = NamedObject(doc, edit.object, edit.where + ".object");
  BaseMaterial* material = NamedMaterial(doc, edit.material, edit.where + ".material");
  const UndoStep step(doc);
  auto* tag = static_cast<TextureTag*>(object->GetTag(Ttexture));
  if (tag) {
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, tag);
  } else {
    tag = static_cast<TextureTag*>(object->MakeTag(Ttexture));
    if (!tag) throw Refusal{edit.where + ": no texture tag could be made on \"" + edit.object + "\""};
    doc->AddUndo(UNDOTYPE_NEWOBJ, tag);
  }
  tag->SetMaterial(material);
}

// The node editor shows the graph of the active node space.
void SetPorts(BaseDocument* doc, const DocumentEdit& edit) {
  BaseMaterial* material = NamedMaterial(doc, edit.material, edit.where + ".material");
  const UndoStep step(doc);
  doc->AddUndo(UNDOTYPE_CHANGE_SMALL, material);
  const std::string error = host_documents_json::SetNodePorts(*material, maxon::GetActiveNodeSpaceId(), edit.node,
                                                             nlohmann::json::parse(edit.ports), edit.where);
  if (!error.empty()) throw Refusal{error};
}

void ConnectPorts(BaseDocument* doc, const DocumentEdit& edit) {
  BaseMaterial* material = NamedMaterial(doc, edit.material, edit.where + ".material");
  const maxon::Id space = maxon::GetActiveNodeSpaceId();
  // The wire is tried first: one the graph refuses is not made, and no undo step is
  // recorded for it (an undo after it takes back the edit before).
  std::string refusal;
  std::string error =
      host_documents_json::ConnectNodePorts(*material, space, edit.from, edit.to, edit.where, &refusal, false);
  if (!error.empty()) throw Refusal{error};
  // The node editor does not make a wire its graph refuses; the user sees why.
  if (!refusal.empty()) {
    GePrint(String("host: " + edit.where + ": the node editor does not connect " + PortText(edit.from) + " to " +
                   PortText(edit.to) + ": " + refusal));
    return;
  }
  const UndoStep step(doc);
  doc->AddUndo(UNDOTYPE_CHANGE_SMALL, material);
  error = host_documents_json::ConnectNodePorts(*material, space, edit.from, edit.to, edit.where, &refusal);
  if (!error.empty()) throw Refusal{error};
}

// The Substance asset manager: an asset's file loaded (the asset's form given), else its
// inputs changed.
void LoadOrChangeSubstance(BaseDocument* doc, const DocumentEdit& edit) {
  if (edit.added.empty()) {
    ChangeSubstanceOutputs(doc, edit);
    return;
  }
  const UndoStep step(doc);
  std::string error;
  BaseList2D* loaded = InsertSubstanceJson(doc, edit.added, edit.where + ".loadSubstance", &error);
  if (!loaded) throw Refusal{error};
  doc->AddUndo(UNDOTYPE_NEWOBJ, loaded);
}

// As the user picks the command in the host's menus: the command makes its own undo steps.
void RunCommand(const DocumentEdit& edit) {
  if (!FindPlugin(edit.command, PLUGINTYPE_COMMAND))
    throw Refusal{edit.where + ".command: the host has no command " + std::to_string(edit.command)};
  if (!CallCommand(edit.command)) throw Refusal{edit.where + ".command: the command " + std::to_string(edit.command) + " failed"};
}

// Another program writes the file: the host hears nothing of it.
void WriteFileAside(const DocumentEdit& edit) {
  std::ifstream in(edit.source, std::ios::binary);
  if (!in) throw Refusal{edit.where + ".source: cannot read \"" + edit.source + "\""};
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string reason;
  if (!ReplaceFile(edit.file, bytes, &reason))
    throw Refusal{edit.where + ".file: cannot write \"" + edit.file + "\": " + reason};
}

// The user saves the element as an asset (the asset browser's drop of an element from the
// managers): the document does not change, and no undo step is made.
void SaveElementAsAsset(BaseDocument* doc, const DocumentEdit& edit) {
  BaseList2D* element = edit.object.empty() ? static_cast<BaseList2D*>(NamedMaterial(doc, edit.material, edit.where + ".material"))
                                            : NamedObject(doc, edit.object, edit.where + ".object");
  if (const std::string error = StoreElementAsset(doc, element, edit.asset); !error.empty())
    throw Refusal{edit.where + ": the asset \"" + edit.asset + "\" was not saved: " + error};
  GePrint(String("host: " + edit.where + ": \"" + element->GetName().GetUtf8() + "\" saved as the asset \"" + edit.asset +
                 "\" in the user preferences"));
}

// The user drags the asset from the asset browser into the viewport: what it holds comes into
// the document as one undo step.
void DropAssetIntoDocument(BaseDocument* doc, const DocumentEdit& edit) {
  const UndoStep step(doc);
  if (const std::string error = DropAsset(doc, edit.asset); !error.empty()) throw Refusal{edit.where + ".asset: " + error};
}

void ApplyEdit(BaseDocument* doc, const DocumentEdit& edit) {
  using Kind = DocumentEdit::Kind;
  switch (edit.kind) {
    case Kind::kParameters: return SetParameters(doc, edit);
    case Kind::kUserData: return AddUserData(doc, edit);
    case Kind::kMove: return MoveObject(doc, edit);
    case Kind::kHide: return HideObject(doc, edit);
    case Kind::kAdd: return AddObject(doc, edit);
    case Kind::kDelete: return DeleteObject(doc, edit);
    case Kind::kMaterial: return AssignMaterial(doc, edit);
    case Kind::kPorts: return SetPorts(doc, edit);
    case Kind::kConnect: return ConnectPorts(doc, edit);
    // As the host's Undo and Redo: the step's elements as they were, and the scene hooks hear
    // which of the two it was.
    case Kind::kUndo:
      if (!doc->DoUndo()) throw Refusal{edit.where + ": there is nothing to undo"};
      return;
    case Kind::kRedo:
      if (!doc->DoRedo()) throw Refusal{edit.where + ": there is nothing to redo"};
      return;
    case Kind::kFrame:
      // Moving the time slider is no undo step.
      doc->SetTime(BaseTime(edit.frame, doc->GetFps()));
      return;
    case Kind::kSubstance: return LoadOrChangeSubstance(doc, edit);
    case Kind::kCommand: return RunCommand(edit);
    case Kind::kFile: return WriteFileAside(edit);
    case Kind::kStoreAsset: return SaveElementAsAsset(doc, edit);
    case Kind::kDropAsset: return DropAssetIntoDocument(doc, edit);
    case Kind::kCamera:
    case Kind::kAov:
    case Kind::kWindow:
      throw Refusal{edit.where + ": a camera, an AOV or a window's steps are the interactive-render window's"};
  }
}

}  // namespace

bool DocumentEditor::Apply(const DocumentEdit& edit, std::string* error) {
  if (!doc_) {
    if (error) *error = edit.where + ": no document";
    return false;
  }
  try {
    ApplyEdit(doc_, edit);
  } catch (const Refusal& refusal) {
    if (error) *error = refusal.message;
    return false;
  }
  if (edit.kind != DocumentEdit::Kind::kFile) EventAdd();
  return true;
}

}  // namespace hostapp
