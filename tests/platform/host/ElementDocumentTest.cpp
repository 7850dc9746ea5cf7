// Element documents: each element's data level comes back to its Read, older documents without
// levels still load, elements of plug-ins that are not installed are kept and written back, and
// node materials keep their graphs; broken graphs are refused.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_hyperfile.h"
#include "host_testing.h"
#include "host_testing_assets.h"
#include "host_testing_registry.h"
#include "hostapp/document_json.h"
#include "hostapp/element_document.h"
#include "maxon/graph.h"

namespace element_document_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kLevelledMaterial = 1999461;
constexpr Int32 kLevel = 3;
const maxon::Id kSpace("test.space");
const maxon::Id kAsset("test.node");

// Writes a marker that only readers from level 2 on expect, as plug-ins extend their data.
struct LevelledMaterial : MaterialData {
  static inline Int32 readLevel = -100;
  static inline Int32 readMarker = 0;
  static NodeData* Alloc() { return NewObjClear<LevelledMaterial>(); }
  Bool Write(const GeListNode*, HyperFile* hf) const override { return hf->WriteInt32(42); }
  Bool Read(GeListNode*, HyperFile* hf, Int32 level) override {
    readLevel = level;
    return level < 2 || hf->ReadInt32(&readMarker);
  }
};

struct DocumentDeleter {
  void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};
using DocumentPtr = std::unique_ptr<BaseDocument, DocumentDeleter>;

std::string Bytes(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A document of one element written by hand after the header, the rest empty.
std::string HandWritten(const char* magic, const std::function<void(HyperFile&)>& material, bool withGraphCount) {
  HyperFile hf;
  hf.WriteInt32(1);
  material(hf);
  hf.WriteInt32(0);  // shaders
  hf.WriteInt32(0);  // children
  hf.WriteInt32(0);  // objects
  hf.WriteInt32(0);  // links
  if (withGraphCount) hf.WriteInt32(0);
  return magic + Bytes(hf.GetBytes());
}

class ElementDocuments : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterMaterialPlugin(kLevelledMaterial, String("Levelled"), 0, &LevelledMaterial::Alloc, String(), kLevel));
    NodeTemplate node;
    node.inputs = {NodeTemplatePort{maxon::Id("amount"), maxon::GetDataType<Float64>(), maxon::Data(0.5), {}, nullptr},
                   NodeTemplatePort{maxon::Id("tint"), maxon::GetDataType<maxon::ColorA>(), maxon::Data(), {}, nullptr},
                   NodeTemplatePort{maxon::Id("other"), maxon::GetDataType<maxon::Uuid>(), maxon::Data(), {}, nullptr}};
    node.outputs = {NodeTemplatePort{maxon::Id("output"), maxon::GetDataType<Float64>(), maxon::Data(), {}, nullptr}};
    host_testing::RegisterNodeTemplate(kAsset, node);
    LevelledMaterial::readLevel = -100;
    LevelledMaterial::readMarker = 0;
  }
  void TearDown() override {
    host_testing::ClearNodeTemplates();
    HostTestResetRegistry();
  }
  using NodeTemplate = host_testing::NodeTemplate;
  using NodeTemplatePort = host_testing::NodeTemplatePort;
};

TEST_F(ElementDocuments, EachElementReadsAtTheLevelItWasWrittenAt) {
  BaseMaterial* material = BaseMaterial::Alloc(kLevelledMaterial);
  ASSERT_NE(material, nullptr);
  const auto writeElement = [material](HyperFile& hf, Int32 level) {
    hf.WriteInt32(kLevelledMaterial);
    if (level != -100) hf.WriteInt32(level);
    material->Write(&hf);
  };
  const struct {
    const char* what;
    std::string bytes;
    Int32 level;         // what Read gets; -100: nothing read
    const char* error;   // null: the document loads
  } cases[] = {
      {"an asset's document of an earlier host", Bytes(hosttest::WriteOlderAssetDocument(material, nullptr)), kLevel, nullptr},
      {"a document without levels, at the type's level",
       HandWritten(hostapp::kElementDocumentMagicV1, [&](HyperFile& hf) { writeElement(hf, -100); }, false), kLevel, nullptr},
      {"an older level",
       HandWritten(hostapp::kElementDocumentMagicV2, [&](HyperFile& hf) { writeElement(hf, 1); }, true), 1, ""},
      {"a negative level", HandWritten(hostapp::kElementDocumentMagicV2, [&](HyperFile& hf) { writeElement(hf, -1); }, true), -100,
       "negative data level -1 of element type 1999461"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LevelledMaterial::readLevel = -100;
    LevelledMaterial::readMarker = 0;
    std::string error;
    const DocumentPtr doc(hostapp::ReadElementDocument(c.bytes, &error));
    EXPECT_EQ(LevelledMaterial::readLevel, c.level);
    if (!c.error) {
      ASSERT_NE(doc, nullptr) << error;
      EXPECT_EQ(LevelledMaterial::readMarker, 42) << "the data after the level-dependent part is read whole";
    } else {
      // Read at level 1 the marker stays unread and the rest of the document is misread.
      EXPECT_EQ(doc, nullptr);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
  BaseMaterial::Free(material);
}

// A material of a plug-in that is not installed is kept as a placeholder, in a JSON document,
// a saved document and an asset's document alike: the elements after it are read, and the
// document saved again holds the same bytes. A host that
// has the plug-in then reads the material whole, at the level its plug-in wrote it at.
TEST_F(ElementDocuments, AMissingPluginsElementIsKeptAndWrittenBackUnchanged) {
  const DocumentPtr made(BaseDocument::Alloc());
  BaseMaterial* levelled = BaseMaterial::Alloc(kLevelledMaterial);
  levelled->SetName(String("Levelled"));
  levelled->GetDataInstance()->SetFloat(7, 0.25);
  levelled->InsertShader(BaseShader::Alloc(Xbitmap));
  made->InsertMaterial(levelled);
  BaseMaterial* after = BaseMaterial::Alloc(Mmaterial);
  after->SetName(String("After"));
  made->InsertMaterial(after, levelled);
  const std::unique_ptr<BaseObject, void (*)(BaseObject*)> cube(BaseObject::Alloc(Ocube), [](BaseObject* o) { BaseObject::Free(o); });
  cube->SetName(String("After"));
  const std::string written = Bytes(hostapp::WriteElementDocument(*made));

  HostTestResetRegistry();
  std::string error;
  const DocumentPtr kept(hostapp::ReadElementDocument(written, &error));
  ASSERT_NE(kept, nullptr) << error;
  const BaseMaterial* placeholder = kept->GetFirstMaterial();
  EXPECT_EQ(placeholder->GetNodeData(), nullptr) << "a placeholder";
  EXPECT_EQ(placeholder->GetType(), kLevelledMaterial);
  EXPECT_EQ(placeholder->GetName().GetUtf8(), "Levelled");
  EXPECT_EQ(placeholder->GetDataInstance()->GetFloat(7), 0.25);
  ASSERT_NE(placeholder->GetFirstShader(), nullptr);
  ASSERT_NE(placeholder->GetNext(), nullptr) << "the element after the placeholder is read";
  EXPECT_EQ(placeholder->GetNext()->GetName().GetUtf8(), "After");
  // Saved by this host and read again, the document holds the same bytes (the first load gave
  // the other material the defaults of its values that the made one lacked).
  const std::string again = Bytes(hostapp::WriteElementDocument(*kept));
  const DocumentPtr keptAgain(hostapp::ReadElementDocument(again, &error));
  ASSERT_NE(keptAgain, nullptr) << error;
  EXPECT_EQ(Bytes(hostapp::WriteElementDocument(*keptAgain)), again);
  // Through a JSON document and back the placeholder stays as it was.
  const DocumentPtr viaJson(hostapp::ParseDocumentJson(hostapp::WriteDocumentJson(kept.get()), "/tmp", &error));
  ASSERT_NE(viaJson, nullptr) << error;
  EXPECT_EQ(Bytes(hostapp::WriteElementDocument(viaJson->GetFirstMaterial(), nullptr)),
            Bytes(hostapp::WriteElementDocument(placeholder, nullptr)));

  // An earlier host's asset document ("TKELDOC3") frames each element's blocks: the object after the
  // placeholder is read, and the placeholder writes back the bytes it was read from.
  const std::string asset = Bytes(hosttest::WriteOlderAssetDocument(placeholder, cube.get()));
  ASSERT_EQ(asset.compare(0, 8, hostapp::kElementDocumentMagicV3), 0);
  const DocumentPtr assetDoc(hostapp::ReadElementDocument(asset, &error));
  ASSERT_NE(assetDoc, nullptr) << error;
  ASSERT_NE(assetDoc->GetFirstMaterial(), nullptr);
  EXPECT_EQ(assetDoc->GetFirstMaterial()->GetNodeData(), nullptr) << "a placeholder";
  ASSERT_NE(assetDoc->GetFirstObject(), nullptr) << "the element after the placeholder is read";
  EXPECT_EQ(assetDoc->GetFirstObject()->GetName().GetUtf8(), "After");
  EXPECT_EQ(Bytes(hosttest::WriteOlderAssetDocument(assetDoc->GetFirstMaterial(), assetDoc->GetFirstObject())), asset);

  ASSERT_TRUE(RegisterMaterialPlugin(kLevelledMaterial, String("Levelled"), 0, &LevelledMaterial::Alloc, String(), kLevel));
  for (const std::string& bytes : {Bytes(hostapp::WriteElementDocument(*kept)), asset}) {
    LevelledMaterial::readLevel = -100;
    LevelledMaterial::readMarker = 0;
    const DocumentPtr read(hostapp::ReadElementDocument(bytes, &error));
    ASSERT_NE(read, nullptr) << error;
    EXPECT_NE(read->GetFirstMaterial()->GetNodeData(), nullptr);
    EXPECT_EQ(LevelledMaterial::readLevel, kLevel);
    EXPECT_EQ(LevelledMaterial::readMarker, 42);
  }
}

// Only framed data can be kept unread: an older document's element of an unknown type, and an
// element of a registered type in the place of another kind, are refused.
TEST_F(ElementDocuments, UnknownTypesOfOlderDocumentsAndTypesOfAnotherKindAreRefused) {
  const auto unknownV2 = HandWritten(hostapp::kElementDocumentMagicV2, [](HyperFile& hf) {
    hf.WriteInt32(1999462), hf.WriteInt32(0), hf.WriteInt32(1999462), hf.WriteString(String("x")), hf.WriteContainer(BaseContainer());
  }, true);
  std::string error;
  EXPECT_EQ(DocumentPtr(hostapp::ReadElementDocument(unknownV2, &error)), nullptr);
  EXPECT_EQ(error, "unknown element type 1999462");

  const std::unique_ptr<BaseMaterial, void (*)(BaseMaterial*)> made(BaseMaterial::Alloc(kLevelledMaterial),
                                                                  [](BaseMaterial* m) { BaseMaterial::Free(m); });
  std::string bytes = Bytes(hosttest::WriteOlderAssetDocument(made.get(), nullptr));
  // The same document whose material is of a shader type.
  HyperFile type;
  type.WriteInt32(kLevelledMaterial);
  HyperFile shaderType;
  shaderType.WriteInt32(Xbitmap);
  const std::string from = Bytes(type.GetBytes()), to = Bytes(shaderType.GetBytes());
  for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) bytes.replace(at, from.size(), to);
  EXPECT_EQ(DocumentPtr(hostapp::ReadElementDocument(bytes, &error)), nullptr);
  EXPECT_EQ(error, "element type " + std::to_string(Xbitmap) + " is not a material");
}

// A damaged file whose texts are not UTF-8 is refused with the element they belong to: read
// in, they would reach the document's save, which cannot write them. Texts of any script load.
TEST_F(ElementDocuments, TextsThatAreNotUtf8AreRefused) {
  const auto named = [](const std::string& name) {
    return HandWritten(hostapp::kElementDocumentMagicV2, [&name](HyperFile& hf) {
      hf.WriteInt32(Mmaterial), hf.WriteInt32(0), hf.WriteInt32(Mmaterial), hf.WriteString(String(name)), hf.WriteContainer(BaseContainer());
    }, true);
  };
  const struct {
    const char* what;
    std::string name;
  } refused[] = {
      {"a stray continuation byte", "\x8f"},       {"a sequence cut short", "ab\xc3"},
      {"an overlong form", "\xc0\xaf"},            {"a surrogate", "\xed\xa0\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80"},
  };
  std::string error;
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DocumentPtr(hostapp::ReadElementDocument(named(c.name), &error)), nullptr);
    EXPECT_EQ(error, "element data of type " + std::to_string(Mmaterial) + " truncated or unreadable");
  }
  const std::string text = "Gr\xc3\xbcn \xe6\x9d\x90\xe8\xb3\xaa \xf0\x9f\x98\x80";
  const DocumentPtr doc(hostapp::ReadElementDocument(named(text), &error));
  ASSERT_NE(doc, nullptr) << error;
  EXPECT_EQ(doc->GetFirstMaterial()->GetName().GetUtf8(), text);
}

// A node material's graph comes back whole: nodes, values, wires, links to elements of the
// document, and nodes that still know their template.
TEST_F(ElementDocuments, NodeMaterialsKeepTheirGraphs) {
  const DocumentPtr doc(BaseDocument::Alloc());
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  BaseMaterial* linked = BaseMaterial::Alloc(Mmaterial);
  material->SetName(String("Node"));
  linked->SetName(String("Linked"));
  doc->InsertMaterial(linked);
  doc->InsertMaterial(material);
  ASSERT_TRUE(material->AddNodeSpace(kSpace));
  const maxon::GraphModelRef graph = material->GetGraph(kSpace).GetValue();
  {
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    const maxon::GraphNode a = graph.AddChild(maxon::Id("a"), kAsset).GetValue();
    const maxon::GraphNode b = graph.AddChild(maxon::Id("b"), kAsset).GetValue();
    const auto port = [](const maxon::GraphNode& node, maxon::PORT_DIR dir, const char* id) {
      return node.GetPortList(dir).FindChild(maxon::Id(id), maxon::NODE_KIND::ALL_MASK).GetValue();
    };
    ASSERT_TRUE(port(a, maxon::PORT_DIR::OUTPUT, "output").Connect(port(b, maxon::PORT_DIR::INPUT, "amount")));
    ASSERT_TRUE(port(b, maxon::PORT_DIR::INPUT, "tint").SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, maxon::Data(maxon::ColorA{1, 0.5, 0.25, 1})));
    ASSERT_TRUE(port(b, maxon::PORT_DIR::INPUT, "other")
                    .SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, maxon::MakeLinkValue(material, kSpace, linked).GetValue()));
    ASSERT_TRUE(edit.Commit());
  }

  std::string error;
  const DocumentPtr read(hostapp::ReadElementDocument(Bytes(hostapp::WriteElementDocument(*doc)), &error));
  ASSERT_NE(read, nullptr) << error;
  const auto named = [&read](const char* name) {
    BaseMaterial* m = read->GetFirstMaterial();
    while (m && m->GetName() != String(name)) m = m->GetNext();
    return m;
  };
  BaseMaterial* readLinked = named("Linked");
  BaseMaterial* readMaterial = named("Node");
  ASSERT_TRUE(readLinked && readMaterial);
  ASSERT_TRUE(readMaterial->IsNodeBased());
  EXPECT_FALSE(readLinked->IsNodeBased());
  const maxon::GraphModelRef copy = readMaterial->GetGraph(kSpace).GetValue();
  const auto value = [&copy](const char* path) {
    return copy.GetNode(maxon::NodePath::FromCString(path)).GetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE).GetValue();
  };
  EXPECT_EQ(value("b/</tint"), maxon::Data(maxon::ColorA{1, 0.5, 0.25, 1}));
  EXPECT_EQ(maxon::ResolveLinkValue(readMaterial, kSpace, value("b/</other")).GetValue(), readLinked);
  std::vector<maxon::GraphConnection> wires;
  ASSERT_TRUE(copy.GetNode(maxon::NodePath::FromCString("b/</amount")).GetConnections(maxon::PORT_DIR::INPUT, wires));
  ASSERT_EQ(wires.size(), 1u);
  EXPECT_EQ(wires[0].port.GetPath().ToString().GetUtf8(), "a/>/output");
  // The read graph is edited as any other: a new node of the template takes the next free id.
  maxon::GraphTransaction edit = copy.BeginTransaction().GetValue();
  EXPECT_EQ(copy.AddChild(maxon::Id("a"), kAsset).GetValue().GetId(), maxon::Id("a@1"));
  EXPECT_TRUE(edit.Commit());
}

// A graph whose elements do not form one tree below the root, or whose wires end elsewhere than
// at ports, is refused and the document not loaded.
TEST_F(ElementDocuments, BrokenGraphsAreRefused) {
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  struct Element {
    Int64 key, parent;
    Int32 kind;
    std::vector<Int64> children;
  };
  const auto document = [material](Int32 owner, const std::vector<Element>& elements, std::vector<std::pair<Int64, Int64>> wires) {
    HyperFile hf;
    hf.WriteInt32(1);
    hf.WriteInt32(Mmaterial);
    hf.WriteInt32(0);
    material->Write(&hf);
    for (int i = 0; i < 4; ++i) hf.WriteInt32(0);  // shaders, children, objects, links
    hf.WriteInt32(1);
    hf.WriteInt32(owner);
    hf.WriteString(String("test.space"));
    hf.WriteInt64(100);
    hf.WriteInt32(static_cast<Int32>(elements.size()));
    for (const Element& e : elements) {
      hf.WriteInt64(e.key);
      hf.WriteString(String(("e" + std::to_string(e.key)).c_str()));
      hf.WriteInt32(e.kind);
      hf.WriteInt64(e.parent);
      hf.WriteInt32(static_cast<Int32>(e.children.size()));
      for (Int64 child : e.children) hf.WriteInt64(child);
      hf.WriteInt32(0);            // attributes
      hf.WriteString(String());    // fixed type
      hf.WriteInt32(0);            // template default: empty
    }
    hf.WriteInt32(static_cast<Int32>(wires.size()));
    for (const auto& [source, target] : wires) hf.WriteInt64(source), hf.WriteInt64(target), hf.WriteInt64(0x100010);
    return hostapp::kElementDocumentMagicV2 + Bytes(hf.GetBytes());
  };
  // A root holding node 2 with its lists 3 and 4 and the ports 5 (in) and 6 (out).
  const std::vector<Element> node{{1, 0, 1, {2}}, {2, 1, 1, {3, 4}}, {3, 2, 2, {5}}, {4, 2, 4, {6}}, {5, 3, 8, {}}, {6, 4, 16, {}}};
  std::vector<Element> orphan = node;
  orphan.push_back({7, 1, 1, {}});
  std::vector<Element> cycle = node;
  cycle[4].children = {5};
  std::vector<Element> misplaced = node;
  misplaced[4].kind = 16;
  const struct {
    const char* what;
    std::string bytes;
    const char* error;  // null: loads
  } cases[] = {
      {"a sound graph", document(0, node, {{6, 5}}), nullptr},
      {"a wire into a node", document(0, node, {{6, 2}}), "graph connection to 2, which is not a port"},
      {"an element its parent does not list", document(0, orphan, {}), "graph elements outside the tree of the root"},
      {"a port below itself", document(0, cycle, {}), "graph element 5 is not a child of 5"},
      {"an output port among the inputs", document(0, misplaced, {}), "graph element 5 of a kind its parent cannot hold"},
      {"a graph of no material", document(3, node, {}), "node graph of element 3, which is not a material"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const DocumentPtr doc(hostapp::ReadElementDocument(c.bytes, &error));
    if (!c.error) {
      ASSERT_NE(doc, nullptr) << error;
      EXPECT_TRUE(doc->GetFirstMaterial()->HasNodeSpace(kSpace));
    } else {
      EXPECT_EQ(doc, nullptr);
      EXPECT_EQ(error, c.error);
    }
  }
  BaseMaterial::Free(material);
}

// A saved document's sections are checked before its document is built: a wrong count, a
// truncated or unknown section, a second document and a document the JSON loader refuses each
// give their reason and no document.
TEST_F(ElementDocuments, BrokenSectionsOfASavedDocumentAreRefused) {
  const auto sections = [](Int32 count, const std::vector<std::pair<Int32, std::string>>& blocks, bool cut = false) {
    HyperFile hf;
    hf.WriteInt32(count);
    for (const auto& [kind, text] : blocks) hf.WriteInt32(kind), hf.WriteMemory(text.data(), static_cast<Int>(text.size()));
    std::string bytes = hostapp::kElementDocumentMagic + Bytes(hf.GetBytes());
    if (cut) bytes.resize(bytes.size() - 3);
    return bytes;
  };
  const std::string doc = R"({"objects": [{"type": "cube", "name": "Kept"}]})";
  const std::string cut = sections(1, {{1, doc}}, true);
  const std::string fewer = sections(2, {{1, doc}});
  // Offsets count the 8 bytes of the magic; the count before the first section takes 5.
  const std::string cutReason = "truncated: the file ends at byte " + std::to_string(cut.size()) +
                                ", inside its section 1 of 1 (the document, from byte 13)";
  const std::string fewerReason =
      "truncated: the file ends at byte " + std::to_string(fewer.size()) + ", where its section 2 of 2 should begin";
  const struct {
    const char* what;
    std::string bytes;
    const char* error;  // null: loads
  } cases[] = {
      {"a sound document", sections(1, {{1, doc}}), nullptr},
      {"no count", std::string(hostapp::kElementDocumentMagic), "truncated"},
      {"no sections", sections(0, {}), "impossible section count 0"},
      {"too many sections", sections(17, {{1, doc}}), "impossible section count 17"},
      {"a truncated section", cut, cutReason.c_str()},
      {"fewer sections than counted", fewer, fewerReason.c_str()},
      {"a section of another kind", sections(1, {{2, doc}}), "section 0 of unknown kind 2"},
      {"a second document", sections(2, {{1, doc}, {1, doc}}), "a second document section"},
      {"a document that is not JSON", sections(1, {{1, "{"}}), "document section: not valid JSON"},
      {"a document of an unknown element type", sections(1, {{1, R"({"objects": [{"type": "no such type"}]})"}}),
       "document section: objects[0].type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const DocumentPtr read(hostapp::ReadElementDocument(c.bytes, &error));
    if (!c.error) {
      ASSERT_NE(read, nullptr) << error;
      ASSERT_NE(read->GetFirstObject(), nullptr);
      EXPECT_EQ(read->GetFirstObject()->GetName().GetUtf8(), "Kept");
    } else {
      EXPECT_EQ(read, nullptr);
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
}

}  // namespace

}  // namespace element_document_test
