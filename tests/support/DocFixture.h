// Small document builders for the tests of the document helpers.
#pragma once
#include <gtest/gtest.h>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "plugin/util/ids/PluginIds.h"

namespace doc_fixture {

// Test generators: one that consumes its children, one that does not.
constexpr Int32 kInputGenerator = 1999001;
constexpr Int32 kPlainGenerator = 1999002;
constexpr Int32 kSplineGenerator = 1999003;

struct InertGenerator : ObjectData {
  static NodeData* Alloc() { return NewObjClear<InertGenerator>(); }
  BaseObject* GetVirtualObjects(BaseObject*, const HierarchyHelp*) override { return nullptr; }
};

struct InertTag : TagData {
  static NodeData* Alloc() { return NewObjClear<InertTag>(); }
};

struct InertVideoPost : VideoPostData {
  static NodeData* Alloc() { return NewObjClear<InertVideoPost>(); }
};

// Registers the test generators and, as inert stand-ins, the renderer's mesh-light tag (only
// its presence matters here), its video post and the output of spline generators.
inline void RegisterTestGenerators() {
  if (FindPlugin(kInputGenerator)) return;
  RegisterVideoPostPlugin(kRendererVideoPostId, String("Renderer"), 0, &InertVideoPost::Alloc, String(), 0, 0);
  if (!FindPlugin(Oline)) {
    RegisterObjectPlugin(Oline, String("Line"), OBJECT_ISSPLINE, &InertGenerator::Alloc, String(), nullptr, 0);
  }
  RegisterTagPlugin(kMeshLightTagId, String("MeshLight"), TAG_VISIBLE, &InertTag::Alloc, String(), nullptr, 0);
  RegisterObjectPlugin(kInputGenerator, String("InputGen"), OBJECT_GENERATOR | OBJECT_INPUT, &InertGenerator::Alloc,
                       String(), nullptr, 0);
  RegisterObjectPlugin(kPlainGenerator, String("PlainGen"), OBJECT_GENERATOR, &InertGenerator::Alloc, String(), nullptr, 0);
  RegisterObjectPlugin(kSplineGenerator, String("SplineGen"), OBJECT_GENERATOR | OBJECT_ISSPLINE,
                       &InertGenerator::Alloc, String(), nullptr, 0);
}

// A fresh document that frees itself.
// A new object of the type in doc: under parent (as its last child), or at the end of the
// top level.
inline BaseObject* AddObject(BaseDocument* doc, Int32 type, const char* name, BaseObject* parent = nullptr) {
  BaseObject* op = BaseObject::Alloc(type);
  EXPECT_NE(op, nullptr) << type;
  if (!op) return nullptr;
  op->SetName(String(name));
  if (parent) {
    op->InsertUnderLast(parent);
  } else {
    BaseObject* last = doc->GetFirstObject();
    while (last && last->GetNext()) last = last->GetNext();
    doc->InsertObject(op, nullptr, last);
  }
  return op;
}

class DocTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTestGenerators();
    doc = BaseDocument::Alloc();
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override { BaseDocument::Free(doc); }

  // An object under parent (as its last child), or at the end of the top level.
  BaseObject* Add(Int32 type, const char* name, BaseObject* parent = nullptr) {
    return AddObject(doc, type, name, parent);
  }

  // A free object (not in a document) with an optional parent.
  static BaseObject* Free(Int32 type, const char* name, BaseObject* parent = nullptr) {
    BaseObject* op = BaseObject::Alloc(type);
    op->SetName(String(name));
    if (parent) op->InsertUnderLast(parent);
    return op;
  }

  BaseMaterial* AddMaterial(const char* name) {
    BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
    material->SetName(String(name));
    BaseMaterial* last = doc->GetFirstMaterial();
    while (last && last->GetNext()) last = last->GetNext();
    doc->InsertMaterial(material, last);
    return material;
  }

  static TextureTag* AddTextureTag(BaseObject* op, BaseMaterial* material) {
    TextureTag* tag = static_cast<TextureTag*>(op->MakeTag(Ttexture, op->GetLastTag()));
    if (tag) tag->SetMaterial(material);
    return tag;
  }

  BaseDocument* doc = nullptr;
};

}  // namespace doc_fixture
