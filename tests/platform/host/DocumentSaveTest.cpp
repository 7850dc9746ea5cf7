// The host's document save: a saved document loads back with its elements, their order,
// nesting, names, values and links; saves the host cannot make are refused with a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../../support/TempFolderTree.h"
#include "c4d.h"
#include "c4d_documentload.h"
#include "c4d_documentsave.h"
#include "host_testing.h"

namespace {

struct DocumentDeleter {
  void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};
using DocumentPtr = std::unique_ptr<BaseDocument, DocumentDeleter>;

bool ConsoleHas(const std::string& text) {
  const auto lines = hosttest::ConsoleLines();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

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
  doc->InsertMaterial(blue);
  doc->InsertMaterial(red);  // first
  BaseObject* cube = Named(BaseObject::Alloc(Ocube), "Cube");
  BaseObject* child = Named(BaseObject::Alloc(Onull), "Child");
  child->InsertUnder(cube);
  BaseObject* holder = Named(BaseObject::Alloc(Onull), "Holder");
  holder->GetDataInstance()->SetLink(5000, red);
  holder->GetDataInstance()->SetString(5001, String("text"));
  BaseContainer nested;
  nested.SetFloat(1, 2.5);
  holder->GetDataInstance()->SetContainer(5002, nested);
  doc->InsertObject(holder, nullptr, nullptr);
  doc->InsertObject(cube, nullptr, nullptr);  // first

  const std::string path = folder.Path("scene.c4d");
  ASSERT_TRUE(SaveDocument(doc.get(), Filename(String(path.c_str())), SAVEDOCUMENTFLAGS_NONE, FORMAT_C4DEXPORT));
  EXPECT_EQ(doc->GetDocumentPath().GetString().GetUtf8(), folder.Root());
  EXPECT_EQ(doc->GetDocumentName().GetString().GetUtf8(), "scene.c4d");

  DocumentPtr loaded(LoadDocument(Filename(String(path.c_str())), SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS, nullptr));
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
  doc->SetDocumentName(Filename(String("before.c4d")));
  const struct {
    const char* name;
    BaseDocument* document;
    std::string path;
    Int32 format;
    const char* reason;
  } cases[] = {
      {"no document", nullptr, folder.Path("a.c4d"), FORMAT_C4DEXPORT, "no document"},
      {"other format", doc.get(), folder.Path("b.c4d"), 1030178, "unknown format 1030178"},
      {"missing folder", doc.get(), folder.Path("missing/c.c4d"), FORMAT_C4DEXPORT, "could not be written"},
      {"empty name", doc.get(), std::string(), FORMAT_C4DEXPORT, "no file name"},
  };
  for (const auto& c : cases) {
    hosttest::ClearConsole();
    EXPECT_FALSE(SaveDocument(c.document, Filename(String(c.path.c_str())), SAVEDOCUMENTFLAGS_NONE, c.format)) << c.name;
    EXPECT_TRUE(ConsoleHas(c.reason)) << c.name;
    EXPECT_EQ(doc->GetDocumentName().GetString().GetUtf8(), "before.c4d") << c.name;
  }
  hosttest::ClearConsole();
}

}  // namespace
