// The host's document save: a saved document loads back with its elements, their order,
// nesting, names, values and links; saves the host cannot make are refused with a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../../support/FileSizeLimit.h"
#include "../../support/TempFolderTree.h"
#include "c4d.h"
#include "c4d_animation.h"
#include "c4d_documentload.h"
#include "c4d_documentsave.h"
#include "c4d_projectsave.h"
#include "host_testing.h"
#include "host_testing_hair.h"
#include "hostapp/document_json.h"
#include "hostapp/element_document.h"

namespace document_save_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Documents are handed back through BaseDocument::Free, not delete. With the pointer type below, a
// document from Alloc, a load or a parse is released when its test ends, also when a failed ASSERT
// returns early.
struct DocumentDeleter {
  void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};
using DocumentPtr = std::unique_ptr<BaseDocument, DocumentDeleter>;

// True when a single console line contains the text; a text spread over two lines is not found.
// The console keeps the lines of earlier saves, so a test clears it before the save whose line it
// looks for.
bool ConsoleHas(const std::string& text) {
  const auto lines = hosttest::ConsoleLines();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Hands the element back with its own type, so that allocating, naming and inserting fit in one
// expression. The element must not be null, and ownership stays with the caller until something
// takes the element in.
template <typename T>
T* Named(T* element, const char* name) {
  element->SetName(String(name));
  return element;
}

TEST(DocumentSave, ASavedDocumentLoadsWithItsElementsValuesAndLinks) {
  TempFolderTree folder;
  DocumentPtr doc(BaseDocument::Alloc());
  BaseMaterial* red = Named(BaseMaterial::Alloc(Mmaterial), "Red");
  red->GetDataInstance()->SetVector(2100, Vector(0.8, 0.1, 0.1));
  red->InsertShader(Named(BaseShader::Alloc(Xbitmap), "Tex"));
  BaseMaterial* blue = Named(BaseMaterial::Alloc(Mmaterial), "Blue");
  // An inserted material goes to the front of the list, so the materials are inserted in reverse:
  // Blue, then Red gives the order Red, Blue that the checks on the loaded document walk through.
  // The objects below follow the same rule, Holder before Cube.
  doc->InsertMaterial(blue);
  doc->InsertMaterial(red);  // first
  BaseObject* cube = Named(BaseObject::Alloc(Ocube), "Cube");
  BaseObject* child = Named(BaseObject::Alloc(Onull), "Child");
  child->InsertUnder(cube);
  BaseObject* holder = Named(BaseObject::Alloc(Onull), "Holder");
  // Holder carries a link, a string and a sub-container, each stored in a different way. The
  // link's target is a material of the same document, so the loaded document can resolve it to a
  // material of its own.
  holder->GetDataInstance()->SetLink(5000, red);
  holder->GetDataInstance()->SetString(5001, String("text"));
  BaseContainer nested;
  nested.SetFloat(1, 2.5);
  holder->GetDataInstance()->SetContainer(5002, nested);
  doc->InsertObject(holder, nullptr, nullptr);
  doc->InsertObject(cube, nullptr, nullptr);  // first

  const std::string path = folder.Path("scene.c4d");
  ASSERT_TRUE(SaveDocument(doc.get(), Filename(String(path.c_str())), SAVEDOCUMENTFLAGS_NONE, FORMAT_C4DEXPORT));
  // A save that succeeds renames the document in memory: its path becomes the folder and its name
  // the file's name. The refusal test below checks the other half, that a failed save leaves the
  // name alone.
  EXPECT_EQ(doc->GetDocumentPath().GetString().GetUtf8(), folder.Root());
  EXPECT_EQ(doc->GetDocumentName().GetString().GetUtf8(), "scene.c4d");

  // Both filters are needed, since the link checked at the end runs from an object to a material
  // and needs both ends loaded.
  DocumentPtr loaded(LoadDocument(Filename(String(path.c_str())), SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS, nullptr));
  // The pointer checks are ASSERTs because the lines after them dereference the pointer; an EXPECT
  // would carry on and crash on null instead of reporting the failure.
  ASSERT_NE(loaded, nullptr);
  const BaseMaterial* firstMaterial = loaded->GetFirstMaterial();
  ASSERT_NE(firstMaterial, nullptr);
  EXPECT_EQ(firstMaterial->GetName().GetUtf8(), "Red");
  EXPECT_EQ(firstMaterial->GetDataInstance()->GetVector(2100), Vector(0.8, 0.1, 0.1));
  ASSERT_NE(firstMaterial->GetFirstShader(), nullptr);
  EXPECT_EQ(firstMaterial->GetFirstShader()->GetName().GetUtf8(), "Tex");
  ASSERT_NE(firstMaterial->GetNext(), nullptr);
  EXPECT_EQ(firstMaterial->GetNext()->GetName().GetUtf8(), "Blue");

  const BaseObject* firstObject = loaded->GetFirstObject();
  ASSERT_NE(firstObject, nullptr);
  EXPECT_EQ(firstObject->GetName().GetUtf8(), "Cube");
  EXPECT_EQ(firstObject->GetType(), Ocube);
  ASSERT_NE(firstObject->GetDown(), nullptr);
  EXPECT_EQ(firstObject->GetDown()->GetName().GetUtf8(), "Child");
  const BaseObject* loadedHolder = firstObject->GetNext();
  ASSERT_NE(loadedHolder, nullptr);
  EXPECT_EQ(loadedHolder->GetDataInstance()->GetString(5001).GetUtf8(), "text");
  EXPECT_DOUBLE_EQ(loadedHolder->GetDataInstance()->GetContainer(5002).GetFloat(1), 2.5);
  // The link reaches the loaded material, not the saved one.
  EXPECT_EQ(loadedHolder->GetDataInstance()->GetLink(5000, loaded.get()), firstMaterial);
}

TEST(DocumentSave, SavesTheHostCannotMakeAreRefusedWithALine) {
  TempFolderTree folder;
  DocumentPtr doc(BaseDocument::Alloc());
  doc->InsertObject(BaseObject::Alloc(Onull), nullptr, nullptr);
  // None of the cases below uses this name for its file, so a refused save that still renamed the
  // document would show up in the name check.
  doc->SetDocumentName(Filename(String("before.c4d")));
  // Each row holds one unusable input, and its reason is a piece of the console line, not the
  // whole line. The missing folder is reported in the system's own words for a path that does not
  // exist; the unknown format is reported with its number.
  const struct {
    const char* name;
    BaseDocument* document;
    std::string path;
    Int32 format;
    const char* reason;
  } cases[] = {
      {"no document", nullptr, folder.Path("a.c4d"), FORMAT_C4DEXPORT, "no document"},
      {"other format", doc.get(), folder.Path("b.c4d"), 1030178, "unknown format 1030178"},
      {"missing folder", doc.get(), folder.Path("missing/c.c4d"), FORMAT_C4DEXPORT, "No such file or directory"},
      {"empty name", doc.get(), std::string(), FORMAT_C4DEXPORT, "no file name"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that a line from the row before cannot satisfy this row's check.
    hosttest::ClearConsole();
    EXPECT_FALSE(SaveDocument(c.document, Filename(String(c.path.c_str())), SAVEDOCUMENTFLAGS_NONE, c.format)) << c.name;
    EXPECT_TRUE(ConsoleHas(c.reason)) << c.name;
    // Checked after every row. In the first row the document is not passed to the save at all, so
    // there the check holds by itself; in the others it shows that the refusal came without a
    // rename.
    EXPECT_EQ(doc->GetDocumentName().GetString().GetUtf8(), "before.c4d") << c.name;
  }
  hosttest::ClearConsole();
}

// A scene hook that records the document-information messages of saves, as a plug-in's hook
// hears them.
struct HeardInfo {
  Int32 type = 0;
  std::string file;
  bool written = false;  // the file was on disk when the message came
};
// The host creates the hook through a plain static function, so a test has no instance to ask;
// what the hook hears goes into this global list instead. It is not emptied by itself, so a test
// clears it before the save it wants to observe.
std::vector<HeardInfo> g_heard;

class SaveRecordingHook : public SceneHookData {
 public:
  // Registration and the FindPlugin check use the same number. It differs from the 1999172 of the
  // undo test's hook: with equal numbers in one process, the second test would find the first
  // one's hook and skip registering its own.
  static constexpr Int32 kId = 1999171;
  static NodeData* Alloc() { return NewObjClear<SaveRecordingHook>(); }
  // The data pointer is cast only once the message type is known, as other messages carry other
  // data. The range check takes in both plain and project saves, so a save that sends kinds of the
  // other sort is recorded too and fails the comparison in the test.
  Bool Message(GeListNode*, Int32 type, void* data) override {
    if (type != MSG_DOCUMENTINFO) return true;
    const auto* info = static_cast<const DocumentInfoData*>(data);
    if (info->type >= MSG_DOCUMENTINFO_TYPE_SAVE_BEFORE && info->type <= MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_AFTER) {
      const std::string file = info->filename.GetString().GetUtf8();
      // Whether the file exists is asked now, while the message is being handled. After the save
      // has returned, the state before it could no longer be seen.
      g_heard.push_back({info->type, file, GeFExist(info->filename)});
    }
    return true;
  }
};

TEST(DocumentSave, SavesTellTheSceneHooksBeforeAndAfterAProjectSaveOnlyItsOwnKinds) {
  // Registered only if the ID is not taken yet, so that the test can run more than once in one
  // process without registering the hook twice.
  if (!FindPlugin(SaveRecordingHook::kId, PLUGINTYPE_SCENEHOOK)) {
    ASSERT_TRUE(RegisterSceneHookPlugin(SaveRecordingHook::kId, String("Save recorder"), 0, &SaveRecordingHook::Alloc, 0, 0));
  }
  TempFolderTree folder;
  DocumentPtr doc(BaseDocument::Alloc());
  doc->InsertObject(BaseObject::Alloc(Onull), nullptr, nullptr);
  doc->SetDocumentName(Filename(String("scene.json")));
  const std::string blocked = folder.AddFile("blocked");  // a file where the project's folder would be
  const std::string plain = folder.Path("plain.json");
  // A project save is given a folder, and the file's name comes from the document: the folder
  // "project" and the document name "scene.json" give project/scene.json, the path the hooks are
  // expected to hear.
  const std::string project = folder.Path("project") + "/scene.json";
  // This path can never exist, because "blocked" is a file and not a folder. The hooks are still
  // told it, both before and after the failed save.
  const std::string refused = blocked + "/scene.json";
  // The entries of kinds and written go in pairs, one for each message in the order heard. {false,
  // true} means that the file was missing at the first message and present at the second. The
  // lambdas capture by reference and run only in the loop, so the document and paths they use must
  // outlive the table.
  const struct {
    const char* name;
    std::function<Bool()> save;
    bool saved;
    std::vector<Int32> kinds;
    std::string file;
    std::vector<bool> written;
  } cases[] = {
      {"plain save", [&] { return SaveDocument(doc.get(), Filename(String(plain)), SAVEDOCUMENTFLAGS_NONE, hostapp::kJsonDocumentFormat); },
       true, {MSG_DOCUMENTINFO_TYPE_SAVE_BEFORE, MSG_DOCUMENTINFO_TYPE_SAVE_AFTER}, plain, {false, true}},
      {"project save", [&] { return SaveProject(doc.get(), Filename(String(folder.Path("project"))), hostapp::kJsonDocumentFormat, nullptr, nullptr); },
       true, {MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_BEFORE, MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_AFTER}, project, {false, true}},
      // What the hooks took out before a failed project save goes back after it.
      {"refused project save", [&] { return SaveProject(doc.get(), Filename(String(blocked)), hostapp::kJsonDocumentFormat, nullptr, nullptr); },
       false, {MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_BEFORE, MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_AFTER}, refused, {false, false}},
  };
  for (const auto& c : cases) {
    // Without this, the plain save of the first row would leave the document named "plain.json",
    // and the project save after it would go to project/plain.json instead of the expected
    // project/scene.json.
    doc->SetDocumentName(Filename(String("scene.json")));  // a save names the document after its file
    g_heard.clear();
    EXPECT_EQ(c.save(), c.saved) << c.name;
    // Split into two lists so that one comparison each checks number and order together. A project
    // save that also sent the two plain kinds would give four entries where two are expected, and
    // fail.
    std::vector<Int32> kinds;
    std::vector<bool> written;
    for (const HeardInfo& heard : g_heard) {
      kinds.push_back(heard.type);
      written.push_back(heard.written);
      EXPECT_EQ(heard.file, c.file) << c.name;
    }
    EXPECT_EQ(kinds, c.kinds) << c.name;
    EXPECT_EQ(written, c.written) << c.name;
  }
  hosttest::ClearConsole();
}

// Differences of two documents, element by element: types, names, values (links by their
// targets' names), selection, matrices, points, tags, shaders, children, graphs, render
// settings with their video posts, and document settings.
class DocumentDiff {
public:
  // Every difference found is collected instead of stopping at the first, so one run shows all
  // that a save lost. An empty list means that nothing the walk compares differs.
  std::vector<std::string> differences;

  // Both documents need an active render setting, as its name is read without a null check. The
  // active one is compared by name, since the two documents hold separate elements.
  void Documents(BaseDocument* a, BaseDocument* b) {
    Check(a->GetFps() == b->GetFps() && a->GetTime() == b->GetTime(), "document", "frame rate or time");
    List(a->GetFirstMaterial(), b->GetFirstMaterial(), "materials");
    List(a->GetFirstObject(), b->GetFirstObject(), "objects");
    List(a->GetFirstRenderData(), b->GetFirstRenderData(), "renderData");
    Check(a->GetActiveRenderData()->GetName() == b->GetActiveRenderData()->GetName(), "renderData", "active one");
    for (Int32 kind : {0, 1, 2, 3}) Values(a->GetDocumentData(kind), b->GetDocumentData(kind), "settings." + std::to_string(kind));
  }

private:
  // Only failures are kept. The place grows as the walk goes down: value 1 inside container 700 of
  // the second object is reported as "objects[1].parameters.700.1".
  void Check(bool same, const std::string& where, const std::string& what) {
    if (!same) differences.push_back(where + ": " + what);
  }

  // Links of two documents point at different elements even when the save was right, so they are
  // compared by their target's name. Targets that share a name are not told apart, and two links
  // that reach nothing count as equal.
  static std::string NameOf(const GeData& link) {
    BaseList2D* target = link.GetLink(nullptr);
    return target ? target->GetName().GetUtf8() : std::string("(none)");
  }

  // Walks the values of a and looks each one up in b by its ID, so the order of the values does
  // not matter. The count covers what the walk cannot see: with IDs 1 and 2 in a and 1, 2 and 3 in
  // b, the loop finds no difference, but the counts 2 and 3 differ.
  void Values(const BaseContainer& a, const BaseContainer& b, const std::string& where) {
    Check(a.GetCount() == b.GetCount(), where, "value count " + std::to_string(a.GetCount()) + " vs " + std::to_string(b.GetCount()));
    for (Int i = 0; i < a.GetCount(); ++i) {
      const Int32 id = a.GetIndexId(i);
      const GeData& x = *a.GetIndexData(i);
      const GeData* y = b.GetDataPointer(id);
      const std::string at = where + "." + std::to_string(id);
      // Must come first: the branches below read y as the type of x, which holds only when y
      // exists and has the same type.
      if (!y || x.GetType() != y->GetType()) {
        Check(false, at, "missing or of another type");
      } else if (x.GetType() == DA_ALIASLINK) {
        Check(NameOf(x) == NameOf(*y), at, "links " + NameOf(x) + " vs " + NameOf(*y));
      } else if (x.GetType() == DA_CONTAINER) {
        // Goes down into the sub-container instead of comparing it as one value, so that links
        // inside it are compared by name as well and a difference is reported with its own ID.
        Values(*x.GetContainer(), *y->GetContainer(), at);
      } else {
        Check(x == *y, at, "values differ");
      }
    }
  }

  // Compares two elements at the same place in their lists, first what all kinds share, then what
  // their class adds. Element and List call each other, which takes the walk down through shaders,
  // tags, children and video posts until a list is empty. Tracks are only counted here, not
  // compared key by key.
  void Element(BaseList2D* a, BaseList2D* b, const std::string& where) {
    Check(a->GetType() == b->GetType() && a->GetName() == b->GetName(), where, "type or name");
    Check(a->GetBit(BIT_ACTIVE) == b->GetBit(BIT_ACTIVE), where, "selection");
    Check(a->GetBit(BIT_VPDISABLED) == b->GetBit(BIT_VPDISABLED), where, "enabled");
    Values(*a->GetDataInstance(), *b->GetDataInstance(), where + ".parameters");
    Check(GetTrackCount(a) == GetTrackCount(b), where, "track count");
    List(a->GetFirstShader(), b->GetFirstShader(), where + ".shaders");
    // The casts choose the further checks by class. Materials, shaders, tags and video posts are
    // neither objects nor render settings, so for them the comparison ends with the shared part
    // above.
    if (auto* x = dynamic_cast<BaseObject*>(a)) {
      auto* y = static_cast<BaseObject*>(b);
      Check(x->GetMl() == y->GetMl(), where, "matrix");
      // The point counts are compared before the points, and the && stops there if they differ:
      // std::equal reads as many points from y as x has, and would run past the end of a shorter
      // array.
      if (auto* p = dynamic_cast<PointObject*>(x))
        Check(p->GetPointCount() == static_cast<PointObject*>(y)->GetPointCount() &&
                  std::equal(p->GetPointR(), p->GetPointR() + p->GetPointCount(), static_cast<PointObject*>(y)->GetPointR()),
              where, "points");
      List(x->GetFirstTag(), y->GetFirstTag(), where + ".tags");
      List(x->GetDown(), y->GetDown(), where + ".children");
    }
    if (auto* x = dynamic_cast<RenderData*>(a)) {
      List(x->GetFirstVideoPost(), static_cast<RenderData*>(b)->GetFirstVideoPost(), where + ".videoPosts");
      List(x->GetDown(), static_cast<RenderData*>(b)->GetDown(), where + ".children");
    }
  }

  // A template, so that Element gets its arguments straight from typed lists of objects,
  // materials, tags, shaders, video posts and render settings, each stepped through with its own
  // GetNext.
  template <typename T>
  void List(T* a, T* b, const std::string& where) {
    int i = 0;
    for (; a && b; a = a->GetNext(), b = b->GetNext(), ++i) Element(a, b, where + "[" + std::to_string(i) + "]");
    // The loop stops at the end of the shorter list. With two elements against three, [0] and [1]
    // are compared, then b still has one left and the count is reported. Two empty lists pass.
    Check(!a && !b, where, "element count");
  }
};

TEST(DocumentSave, AJsonSaveHoldsEverythingTheLoaderReadsAndLoadsBackEqual) {
  // The text mixes forms the loader must tell apart: types by word and by number, and values as
  // plain numbers, lists or tagged objects. 12345678901 does not fit into 32 bits. The settings
  // link to "Cube" and the first material to "Tex" before either appears in the text. Render
  // setting B is active although A comes first, so a load that just took the first one would be
  // noticed.
  const char* text = R"({
    "name": "all", "fps": 25, "frame": 3, "minFrame": 0, "maxFrame": 50, "camera": "Cam",
    "settings": {"2": {"2101": true, "9": {"container": {"1": {"link": "Cube"}}}}},
    "materials": [
      {"type": "material", "name": "Red", "active": true, "parameters": {"2100": [0.8, 0.1, 0.1], "8000": {"link": "Tex"}},
       "shaders": [{"type": "bitmap", "name": "Tex", "parameters": {"1000": {"file": "wood.png"}},
                    "shaders": [{"type": 1011116, "name": "Noise"}]}]},
      {"type": "material", "name": "Blue"}
    ],
    "objects": [
      {"type": "camera", "name": "Cam", "position": [0, 10, -50], "rotation": [10, 20, 0]},
      {"type": "cube", "name": "Cube", "selected": true, "scale": [2, 1, 1],
       "parameters": {"700": {"container": {"1": {"link": "Blue"}, "2": {"seconds": 0.5}, "3": {"matrix": {"offset": [1, 2, 3]}}}},
                      "701": 12345678901},
       "tags": [{"type": "texture", "name": "T", "material": "Red", "active": true, "parameters": {"1000": 0.25}},
                {"type": 5612, "name": "Phong"}],
       "tracks": [{"id": [903, 1000], "keys": [{"frame": 0, "value": 0}, {"frame": 10, "value": 100}]}],
       "children": [{"type": "polygon", "name": "Quad", "points": [[0,0,0],[1,0,0],[1,1,0],[0,1,0],[2,2,2]],
                     "polygons": [[0,1,2,3],[1,2,4]]}]},
      {"type": "spline", "name": "S", "points": [[0,0,0],[1,0,0],[2,0,0]], "segments": [{"count": 3, "closed": true}]},
      {"type": "instance", "name": "I", "parameters": {"1001": {"link": "Cube"}, "1002": 2},
       "instances": [{"offset": [10, 0, 0]}, {"offset": [0, 20, 0]}]},
      {"type": "hair", "name": "Fur", "guides": {"segments": 1, "points": [[0,0,0],[0,1,0]], "root": 2, "tip": 1}}
    ],
    "renderData": [
      {"name": "A", "parameters": {"5008": 320, "28507": {"profile": "linear"}},
       "videoPosts": [{"type": 450000225, "name": "Stereo", "enabled": false, "shaders": [{"type": "bitmap", "name": "Post"}]}],
       "children": [{"name": "A child", "parameters": {"5009": 100}}]},
      {"name": "B", "active": true}
    ]
  })";
  std::string error;
  DocumentPtr original(hostapp::ParseDocumentJson(text, "/tmp", &error));
  ASSERT_NE(original, nullptr) << error;

  TempFolderTree folder;
  const std::string path = folder.Path("saved.json");
  ASSERT_TRUE(SaveDocument(original.get(), Filename(String(path.c_str())), SAVEDOCUMENTFLAGS_NONE, hostapp::kJsonDocumentFormat));
  DocumentPtr loaded(LoadDocument(Filename(String(path.c_str())), SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS, nullptr));
  ASSERT_NE(loaded, nullptr);

  // The walk does not look at track keys, polygons or spline segments. The comparison of the two
  // written texts at the end of the test adds what the writer puts out for them.
  DocumentDiff diff;
  diff.Documents(original.get(), loaded.get());
  for (const std::string& difference : diff.differences) ADD_FAILURE() << difference;
  // Compared by pointer: the view's camera must be the loaded document's own "Cam", not merely one
  // of that name.
  EXPECT_EQ(loaded->GetRenderBaseDraw()->GetSceneCamera(loaded.get()), loaded->SearchObject(String("Cam")));
  // Saved again, the loaded document writes the same text.
  EXPECT_EQ(hostapp::WriteDocumentJson(loaded.get()), hostapp::WriteDocumentJson(original.get()));
  hosttest::ResetHair();
}

// A JSON save leaves out the values a new element of the kind holds where no user sees them,
// and every value survives the load: one changed, one the element no longer holds, values a
// new element has none of (a number, a sub-container, a link).
TEST(DocumentSave, AJsonSaveWritesWhatDiffersFromANewElementAndLoadsBackEqual) {
  // A loaded document, then edited as a user would.
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(R"({"materials": [{"type": "material", "name": "Plain"},
      {"type": "material", "name": "Edited", "parameters": {"2100": [0.25, 0.5, 0.75]}}],
      "objects": [{"type": "cube", "name": "Cube", "tags": [{"type": "texture", "name": "T", "parameters": {"1000": 0.25}}]}]})",
                                             "/tmp", &error));
  ASSERT_NE(doc, nullptr) << error;
  BaseMaterial* plain = doc->GetFirstMaterial();
  BaseContainer* data = plain->GetNext()->GetDataInstance();
  // The choice below reads the values at index 0 and possibly index 1, so the material must hold
  // enough of them.
  ASSERT_GE(data->GetCount(), 3) << "a new material holds values of its own";
  // A value a new material holds besides the colour, taken out.
  const Int32 removed = data->GetIndexId(0) != MATERIAL_COLOR_COLOR ? data->GetIndexId(0) : data->GetIndexId(1);
  ASSERT_TRUE(data->RemoveData(removed));
  // The sub-container holds a link besides its number, so the save has to deal with a link one
  // level down as well as with the direct one in 9002.
  BaseContainer nested;
  nested.SetInt32(1, 7);
  nested.SetLink(2, plain);
  data->SetContainer(9001, nested);
  data->SetLink(9002, plain);
  data->SetFloat(9003, 1.5);

  TempFolderTree folder;
  const std::string path = folder.Path("saved.json");
  ASSERT_TRUE(SaveDocument(doc.get(), Filename(String(path.c_str())), SAVEDOCUMENTFLAGS_NONE, hostapp::kJsonDocumentFormat));
  // Parsed from the writer's text, not from the saved file; the file itself is checked by the load
  // further down.
  const nlohmann::json saved = nlohmann::json::parse(hostapp::WriteDocumentJson(doc.get()));
  const nlohmann::json& written = saved["materials"][1]["parameters"];
  // A value the element no longer holds is written as null. Leaving it out would mean "as in a new
  // element", and the load would bring the default back.
  EXPECT_TRUE(written[std::to_string(removed)].is_null()) << written.dump(1);
  for (const char* id : {"2100", "9001", "9002", "9003"}) EXPECT_TRUE(written.contains(id)) << id << " " << written.dump(1);
  EXPECT_EQ(saved["objects"][0]["tags"][0]["parameters"]["1000"], 0.25) << saved["objects"][0].dump(1);

  DocumentPtr loaded(LoadDocument(Filename(String(path.c_str())), SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS, nullptr));
  ASSERT_NE(loaded, nullptr);
  DocumentDiff diff;
  diff.Documents(doc.get(), loaded.get());
  for (const std::string& difference : diff.differences) ADD_FAILURE() << difference;
  // Asks for the removed value directly: it has to be absent after the load, not present with a
  // default.
  EXPECT_EQ(loaded->GetFirstMaterial()->GetNext()->GetDataInstance()->GetDataPointer(removed), nullptr);
  EXPECT_EQ(hostapp::WriteDocumentJson(loaded.get()), hostapp::WriteDocumentJson(doc.get()));
}

// The host's own format goes into its file as it is written, the document section's length set
// once the text is out: the file holds the format's bytes and loads back whole. A save that
// fails half-way, as on a full disk, leaves the file that was there and says why.
TEST(DocumentSave, AnOwnFormatSaveWritesAsItGoesAndOneThatFailsLeavesTheFileBefore) {
  TempFolderTree folder;
  DocumentPtr doc(BaseDocument::Alloc());
  // Each object goes to the front, so the last one made, "Null 2999", is the first in the list;
  // the check on the loaded document relies on that.
  for (int i = 0; i < 3000; ++i)
    doc->InsertObject(Named(BaseObject::Alloc(Onull), ("Null " + std::to_string(i)).c_str()), nullptr, nullptr);
  const std::vector<unsigned char> whole = hostapp::WriteElementDocument(*doc);
  const std::string path = folder.Path("doc.c4d");
  ASSERT_TRUE(SaveDocument(doc.get(), Filename(String(path.c_str())), SAVEDOCUMENTFLAGS_NONE, FORMAT_C4DEXPORT));
  // Opened as binary so that the bytes arrive unchanged. The lambda reads the file anew at each
  // call, once after the good save and once after the failed one.
  const auto fileBytes = [&path] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string written = fileBytes();
  EXPECT_EQ(written, std::string(whole.begin(), whole.end()));
  std::string error;
  // Read from the bytes just compared, through the format's own reader, which hands back an error
  // text if the load fails.
  DocumentPtr loaded(hostapp::ReadElementDocument(written, &error));
  ASSERT_NE(loaded, nullptr) << error;
  int count = 0;
  for (BaseObject* op = loaded->GetFirstObject(); op; op = op->GetNext()) ++count;
  EXPECT_EQ(count, 3000);
  EXPECT_EQ(loaded->GetFirstObject()->GetName().GetUtf8(), "Null 2999");

  // Makes the document differ from the file on disk. Without the extra object, a second save that
  // went through would write the same objects, and the file could look untouched.
  doc->InsertObject(Named(BaseObject::Alloc(Onull), "One more"), nullptr, nullptr);
  hosttest::ClearConsole();
  {
    // Half the size of the good file lets the save begin and then fail on the way: with 90,000
    // bytes written before, the limit is 45,000. The block ends the limit object's life before the
    // console and the file are checked.
    const FileSizeLimit full(written.size() / 2);
    EXPECT_FALSE(SaveDocument(doc.get(), Filename(String(path.c_str())), SAVEDOCUMENTFLAGS_NONE, FORMAT_C4DEXPORT));
  }
  EXPECT_TRUE(ConsoleHas("not saved: File too large")) << testing::PrintToString(hosttest::ConsoleLines());
  // Compared byte for byte with the first save, so neither a shortened file nor one with the extra
  // object would pass.
  EXPECT_EQ(fileBytes(), written);
  hosttest::ClearConsole();
}

}  // namespace

}  // namespace document_save_test
