/*
 * Feeds JSON text to hostapp::ParseDocumentJson and checks what becomes of it: a refusal with an
 * error that names the place in the text where there is one, or a BaseDocument holding the stated
 * objects, tags, materials, shaders, render settings and node graphs. The save tests pass such a
 * document, sometimes changed through the API first, to WriteDocumentJson, read the output as
 * JSON, load it again and compare the two saves as text. Some results include console lines, so
 * those tests clear the console before the step they check. Graph tests need node templates
 * registered beforehand, which their fixture does.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "c4d.h"
#include "c4d_hair.h"
#include "hostapp/document_json.h"
#include "host_testing_app.h"
#include "host_testing_hair.h"
#include "host_testing_nodes.h"
#include "maxon/graph.h"
#include "support/TempFolderTree.h"

namespace document_json_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Lets a unique_ptr own a document, which has to go back through BaseDocument::Free and not
// through delete. A test left early by a failed ASSERT then frees its document as well.
struct DocumentDeleter {
  void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};
using DocumentPtr = std::unique_ptr<BaseDocument, DocumentDeleter>;

// Errors follow one pattern: the path to the bad value, with list positions counted from 0, then a
// colon and the reason. Callers see this text, so a change to the wording in the loader has to be
// made here too.
TEST(DocumentJson, BadInputGivesAClearErrorAndNoDocument) {
  // Each text has one fault, so the message can be pinned to it. Some numbers matter: 4294967296
  // is 2 to the power 32, whose low 32 bits are 0; segments [3] claims three points where two are
  // given; guides of 2 segments need 3 points each, and two points do not fill one guide.
  const struct {
    const char* text;
    const char* error;  // start of the message
  } cases[] = {
      {"{ \"objects\": [ {", "not valid JSON"},
      {R"({"fps": 1e400})", "not valid JSON"},  // a number beyond the range of a double
      {"[1, 2]", "the document must be a JSON object"},
      {R"({"objects": [{"name": "x"}]})", "objects[0]: missing \"type\""},
      {R"({"objects": [{"type": "teapot"}]})", "objects[0].type: unknown type name \"teapot\""},
      // A type no plug-in registers is a missing plug-in's object (kept); another kind's is none.
      {R"({"objects": [{"type": 5616}]})", "objects[0].type: 5616 is not an object type"},
      {R"({"objects": [{"type": "null", "children": [{"type": 5140, "tags": [{"type": 5140}]}]}]})",
       "objects[0].children[0].tags[0].type: 5140 is not a tag type"},
      {R"({"objects": [{"type": "null", "parameters": {"abc": 1}}]})",
       "objects[0].parameters.abc: parameter keys must be numeric ids"},
      {R"({"objects": [{"type": "null", "parameters": {"5": {"link": "Nobody"}}}]})",
       "objects[0].parameters.5.link: no element named \"Nobody\""},
      {R"({"objects": [{"type": "polygon", "points": [[0,0,0]], "polygons": [[0, 1, 2]]}]})",
       "objects[0].polygons[0]: point index out of range"},
      {R"({"objects": [{"type": "cube", "tags": [{"type": "texture", "material": "Red"}]}]})",
       "objects[0].tags[0].material: no material named \"Red\""},
      {R"({"renderData": [{"videoPosts": [{"type": 5140}]}]})", "renderData[0].videoPosts[0].type: 5140 is not a video post type"},
      {R"({"materials": [{"type": 5140}]})", "materials[0].type: 5140 is not a material type"},
      {R"({"materials": [{"type": 5703, "shaders": [{"type": 5703}]}]})", "materials[0].shaders[0].type: 5703 is not a shader type"},
      {R"({"fps": 0})", "fps: expected a positive whole number"},
      {R"({"fps": 4294967296})", "fps: expected a positive whole number"},  // would be cut to 0
      {R"({"renderData": [{"parameters": {"28507": {"profile": "P3"}}}]})",
       "renderData[0].parameters.28507.profile: expected \"sRGB\" or \"linear\""},
      {R"({"objects": [{"type": "spline", "points": [[0,0,0],[1,0,0]], "segments": [3]}]})",
       "objects[0].segments: the counts add up to 3, not the 2 points"},
      {R"({"objects": [{"type": "spline", "points": [[0,0,0]], "segments": [0, 1]}]})",
       "objects[0].segments[0]: expected a point count of at least 1"},
      {R"({"objects": [{"type": "null", "tags": [{"type": 5682, "elements": [0]}]}]})",
       "objects[0].tags[0].elements: only selection tags take elements"},
      {R"({"objects": [{"type": "null", "tags": [{"type": 5673, "elements": [-1]}]}]})",
       "objects[0].tags[0].elements[0]: expected an index from 0"},
      {R"({"objects": [{"type": "instance", "instances": [{"offset": [1, 2]}]}]})",
       "objects[0].instances[0].offset: expected [x, y, z]"},
      {R"({"objects": [{"type": "hair", "guides": {"segments": 2, "points": [[0,0,0],[0,1,0]]}}]})",
       "objects[0].guides.points: expected segments + 1 points per guide"},
      {R"({"objects": [{"type": "hair", "guides": {"segments": 0}}]})",
       "objects[0].guides.segments: expected a segment count of at least 1"},
      {R"({"objects": [{"type": "null", "tags": [{"type": "phong", "values": [1]}]}]})",
       "objects[0].tags[0].values: only vertex map tags take values"},
      {R"({"objects": [{"type": "null", "tags": [{"type": 5682, "values": [1, "heavy"]}]}]})",
       "objects[0].tags[0].values[1]: expected a number"},
      {R"({"objects": [{"type": "null", "render": false}]})", "objects[0].render: expected \"on\", \"off\" or \"default\""},
      // Values are checked against the parameter's description: type, then limits.
      {R"({"renderData": [{"name": "Final", "parameters": {"5008": "wide"}}]})",
       "renderData[0].parameters.5008: parameter 5008 \"Width\" of \"Final\" takes a number, not \"wide\""},
      {R"({"renderData": [{"name": "Final", "parameters": {"5009": 0}}]})",
       "renderData[0].parameters.5009: parameter 5009 \"Height\" of \"Final\" takes a number from 1 to 65536, not 0"},
      {R"({"renderData": [{"name": "Final", "parameters": {"5081": 2.5}}]})",
       "renderData[0].parameters.5081: parameter 5081 \"Frame Step\" of \"Final\" takes a whole number, not 2.5"},
      {R"({"materials": [{"type": "material", "name": "M", "parameters": {"2100": "red"}}]})",
       "materials[0].parameters.2100: parameter 2100 \"Color\" of \"M\" takes [x, y, z], not \"red\""},
      {R"({"materials": [{"type": "material", "name": "M", "parameters": {"2000": 2}}]})",
       "materials[0].parameters.2000: parameter 2000 \"Color\" of \"M\" takes true or false, not 2"},
      {R"({"materials": [{"type": "material", "name": "M", "parameters": {"8000": 5}}]})",
       "materials[0].parameters.8000: parameter 8000 \"Texture\" of \"M\" takes {\"link\": name}, not 5"},
      {R"({"objects": [{"type": "null", "parameters": {"5": {"data": {"type": 1, "bytes": "AAAA"}}}}]})",
       "objects[0].parameters.5.data: not a readable value of data type 1"},
      {R"({"objects": [{"type": "null", "parameters": {"5": {"data": {"type": 1, "bytes": "**"}}}}]})",
       "objects[0].parameters.5.data.bytes: not base64"},
      {R"({"objects": [{"type": "null", "parameters": {"5": {"container": {"1": {"link": "Nobody"}}}}}]})",
       "objects[0].parameters.5.container.1.link: no element named \"Nobody\""},
      {R"({"materials": [{"type": "material", "selected": "yes"}]})", "materials[0].selected: expected true or false"},
      {R"({"objects": [{"type": "null", "parameters": {"5": {"inexclude": [{"link": "Nobody"}]}}}]})",
       "objects[0].parameters.5.inexclude: no element named \"Nobody\""},
      {R"({"objects": [{"type": "null", "name": "N", "parameters": {"5": {"inexclude": [{"link": "N"}, {"link": "N"}]}}}]})",
       "objects[0].parameters.5.inexclude: \"N\" is listed twice"},
      {R"({"objects": [{"type": "null", "parameters": {"5": {"inexclude": [{"link": "N", "flags": 1.5}]}}}]})",
       "objects[0].parameters.5.inexclude[0].flags: expected a whole number"},
      {R"({"objects": [{"type": "null", "parameters": {"5": {"inexclude": {"link": "N"}}}}]})",
       "objects[0].parameters.5.inexclude: expected a list"},
      // A link to a graph node names the element that owns its network.
      {R"({"objects": [{"type": "null", "parameters": {"5": {"link": "Blend", "graph": "Nobody"}}}]})",
       "objects[0].parameters.5.graph: no element named \"Nobody\""},
      {R"({"objects": [{"type": "null", "name": "N", "parameters": {"5": {"link": "Blend", "graph": "N"}}}]})",
       "objects[0].parameters.5.graph: \"N\" owns no graph-view network"},
      {R"({"objects": [{"type": "null", "parameters": {"5": {"link": "Blend", "graph": 7}}}]})",
       "objects[0].parameters.5.graph: expected the name of the network's owner"},
      {R"({"objects": [{"type": "null", "name": "N", "parameters": {"5": {"inexclude": [{"link": "B", "graph": "N"}]}}}]})",
       "objects[0].parameters.5.inexclude.graph: \"N\" owns no graph-view network"},
      // Links by identity name an "id" the document gave an element, once.
      {R"({"objects": [{"type": "null", "id": 1, "parameters": {"5": {"linkId": 2}}}]})",
       "objects[0].parameters.5.linkId: no element has the id 2"},
      {R"({"objects": [{"type": "null", "id": 1, "shaders": [{"type": "bitmap", "id": 1}]}]})",
       "objects[0].shaders[0].id: 1 is given twice"},
      {R"({"objects": [{"type": "null", "id": "one"}]})", "objects[0].id: expected a positive whole number"},
      {R"({"objects": [{"type": "null", "parameters": {"5": {"linkId": 0}}}]})",
       "objects[0].parameters.5.linkId: expected a positive whole number"},
      {R"({"objects": [{"type": "null", "parameters": {"5": {"inexclude": [{"linkId": 4}]}}}]})",
       "objects[0].parameters.5.inexclude.linkId: no element has the id 4"},
  };
  // The same four steps for each entry: parse, expect no document, and expect the error to begin
  // as listed. The input is printed on failure, since the loop gives no other hint which entry
  // failed.
  for (const auto& c : cases) {
    std::string error;
    // Wrapped even though null is expected: if the loader accepts a bad text, the document is
    // still freed.
    DocumentPtr doc(hostapp::ParseDocumentJson(c.text, "/tmp", &error));
    EXPECT_EQ(doc, nullptr) << c.text;
    // Searching backwards from position 0 can match at the start and nowhere else, so this is a
    // prefix test. Text after the listed part is free to change.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
  }
  std::string error;
  TempFolderTree folder;
  // A path inside a fresh temporary folder, so no file of that name can happen to exist. Here the
  // whole message is compared, path included.
  const std::string missing = folder.MissingPath("scene.json");
  EXPECT_EQ(hostapp::LoadDocumentJson(missing, &error), nullptr);
  EXPECT_EQ(error, "cannot open document \"" + missing + "\"");
}

// Text of a document whose first element of list nests levels deep through key (elements
// of the type, or without one when it is null).
std::string Nested(const char* list, const char* key, const char* type, int levels) {
  // Opens all levels first and closes them afterwards. With "objects", "children", "\"null\"" and
  // 2 levels the result is {"objects": [{"type": "null", "children": [{"type": "null", "children":
  // []}]}]}: two openings, two closings, and a last pair that ends the outer list and the
  // document.
  std::string text = std::string("{\"") + list + "\": [";
  // The type is pasted in as JSON text, so a caller passes its quotes along with it. Render
  // settings take no type, hence the form without one.
  const std::string open = type ? std::string("{\"type\": ") + type + ", \"" + key + "\": [" : std::string("{\"") + key + "\": [";
  for (int i = 0; i < levels; ++i) text += open;
  for (int i = 0; i < levels; ++i) text += "]}";
  return text + "]}";
}

TEST(DocumentJson, NestingIsRefusedPastItsLimitNotFollowedIntoACrash) {
  // Both kinds are tested because each has its own list of children in the format: objects with a
  // type, render settings without. The message names the top element, not the deep one that went
  // over the limit.
  const struct {
    const char* list;
    const char* key;
    const char* type;
    const char* error;
  } cases[] = {
      {"objects", "children", "\"null\"", "objects[0]: elements nest deeper than 256 levels"},
      {"renderData", "children", nullptr, "renderData[0]: elements nest deeper than 256 levels"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The two sides of the limit: 256 levels load, 257 do not. The accepted side matters as much,
    // since a limit that is one too low would turn away documents that should load.
    DocumentPtr deepest(hostapp::ParseDocumentJson(Nested(c.list, c.key, c.type, 256), "/tmp", &error));
    EXPECT_NE(deepest, nullptr) << c.list << ": " << error;
    DocumentPtr doc(hostapp::ParseDocumentJson(Nested(c.list, c.key, c.type, 257), "/tmp", &error));
    EXPECT_EQ(doc, nullptr) << c.list;
    // An element adds two levels of JSON, its object and its list, so 257 elements make 2 + 2 *
    // 257 = 516 levels of text. That is below the 1024 the reader itself allows, which is why the
    // element limit answers here and not the reader's.
    EXPECT_EQ(error, c.error) << c.list;
    // Far deeper, the text is refused as it is read, before anything is built of it.
    doc.reset(hostapp::ParseDocumentJson(Nested(c.list, c.key, c.type, 20000), "/tmp", &error));
    EXPECT_EQ(doc, nullptr) << c.list;
    // 20000 elements make about 40000 levels of text, far past 1024, so the reader's own limit
    // answers. Its place is a long chain of children, so just the start of the path and the reason
    // after it are checked.
    EXPECT_EQ(error.rfind(std::string(c.list) + "[0].children[0]", 0), 0u) << error;
    EXPECT_NE(error.find(": nests deeper than 1024 levels"), std::string::npos) << error;
  }
  // Container values nest as deep, and are refused past it with the parameter named.
  const auto containers = [](int levels) {
    // Built from the inside out, starting at the plain value 1. Two levels give {"container":
    // {"1": {"container": {"1": 1}}}}.
    std::string value = "1";
    for (int i = 0; i < levels; ++i) value = "{\"container\": {\"1\": " + value + "}}";
    return R"({"objects": [{"type": "null", "parameters": {"7": )" + value + "}}]}";
  };
  {
    std::string error;
    // As with elements, 256 passes and 257 is refused. The text is then 4 + 2 * 257 = 518 levels
    // deep, still within the reader's 1024, so the message is the one about values.
    EXPECT_NE(DocumentPtr(hostapp::ParseDocumentJson(containers(256), "/tmp", &error)), nullptr) << error;
    EXPECT_EQ(DocumentPtr(hostapp::ParseDocumentJson(containers(257), "/tmp", &error)), nullptr);
    EXPECT_EQ(error, "objects[0].parameters.7: values nest deeper than 256 levels");
    // 6000 containers add 12000 levels of text, so this one is stopped by the reader, with a path
    // that runs on into the containers.
    EXPECT_EQ(DocumentPtr(hostapp::ParseDocumentJson(containers(6000), "/tmp", &error)), nullptr);
    EXPECT_EQ(error.rfind("objects[0].parameters.7.container.1", 0), 0u) << error;
    EXPECT_NE(error.find(": nests deeper than 1024 levels"), std::string::npos) << error;
  }
  // Shaders below shaders count the material's own list as the first level.
  const std::string shaders = R"({"materials": [{"type": "material", "shaders": [)" +
                              Nested("x", "shaders", "\"bitmap\"", 300).substr(7) + "]}";
  // The text above borrows the inside of a nested list: cutting seven characters removes the
  // opening {"x": [ and leaves 300 nested shaders with the closing pair, which now ends the
  // material's own shader list and the material. The pair added last ends the materials and the
  // document.
  std::string error;
  EXPECT_EQ(DocumentPtr(hostapp::ParseDocumentJson(shaders, "/tmp", &error)), nullptr);
  EXPECT_EQ(error, "materials[0]: elements nest deeper than 256 levels");
}

TEST(DocumentJson, SplinesMultiInstancesAndHairGuides) {
  // Segments may be a bare count, which gives an open segment, or an object that can also say
  // closed. The counts 3 and 2 have to add up to the five points. An instance placement states
  // just the parts it needs, and hair guides give a flat list of points plus a segment count.
  const char* text = R"({
    "objects": [
      {"type": "spline", "name": "S", "points": [[0,0,0],[1,0,0],[2,0,0],[0,5,0],[1,5,0]],
       "segments": [3, {"count": 2, "closed": true}]},
      {"type": "sphere", "name": "Ball"},
      {"type": "instance", "name": "Many", "parameters": {"1001": {"link": "Ball"}, "1002": 2},
       "instances": [{"offset": [10, 0, 0]}, {"offset": [0, 20, 0], "v1": [2, 0, 0]}]},
      {"type": "hair", "name": "Fur", "guides": {"segments": 1, "points": [[0,0,0],[0,1,0],[1,0,0],[1,1,0]],
       "root": 2, "tip": 1}}
    ]})";
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(text, "/tmp", &error));
  ASSERT_NE(doc, nullptr) << error;
  auto* spline = static_cast<SplineObject*>(doc->SearchObject(String("S")));
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->GetPointCount(), 5);
  ASSERT_EQ(spline->GetSegmentCount(), 2);
  EXPECT_EQ(spline->GetSegmentR()[0].cnt, 3);
  EXPECT_FALSE(spline->GetSegmentR()[0].closed);
  EXPECT_TRUE(spline->GetSegmentR()[1].closed);
  // Points are stored in one run across segments, so index 3 is the first point of the second
  // segment.
  EXPECT_EQ(spline->GetPointR()[3].y, 5.0);

  auto* many = static_cast<InstanceObject*>(doc->SearchObject(String("Many")));
  ASSERT_NE(many, nullptr);
  EXPECT_TRUE(many->IsMultiInstance());
  ASSERT_EQ(many->GetInstanceCount(), 2);
  // Placement 1 gives offset and v1; placement 0 leaves v1 out, so both forms are read in one
  // list.
  EXPECT_EQ(many->GetInstanceMatrix(1).off.y, 20.0);
  EXPECT_EQ(many->GetInstanceMatrix(1).v1.x, 2.0);

  BaseObject* fur = doc->SearchObject(String("Fur"));
  ASSERT_NE(fur, nullptr);
  HairLibrary* library = GetHairLibrary();
  ASSERT_NE(library, nullptr);
  // The hair library works on a locked object: lock, generate, free both results, then unlock. The
  // frees come before Unlock, and the ASSERTs in between leave the object locked if they fail.
  ASSERT_TRUE(library->Lock(fur, doc.get(), nullptr, true, 0));
  HairMaterialData* material = nullptr;
  HairGuides* guides = library->GenerateRender(fur, 0, -1, -1, &material);
  ASSERT_NE(guides, nullptr);
  // One segment means two points per guide, so the four points make two guides.
  EXPECT_EQ(guides->GetCount(), 2);
  EXPECT_EQ(guides->GetSegmentCount(), 1);
  // Index 3 is the second point of the second guide, the (1, 1, 0) of the text.
  EXPECT_EQ(guides->GetPoints()[3].x, 1.0);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->root, 2.0);
  // GenerateRender hands over two results, the guides and the material data. Each has its own call
  // to free it.
  library->FreeMaterialData(fur, material);
  library->FreeGuides(guides);
  library->Unlock(fur);
  // This test has no fixture, so the shared hair state is reset by hand for the tests that follow.
  hosttest::ResetHair();
}

// One document with nearly each kind of value a parameter can take, read back through the API
// instead of through a save. A fault that the loader and writer share would cancel out in a round
// trip, but not here.
TEST(DocumentJson, ValuesLinksAndHierarchy) {
  // The links point in awkward directions on purpose. Group names Quad, its own child, which
  // stands further on in the text, so a name cannot be looked up until the elements exist. The
  // material links to a shader in its own list.
  const char* text = R"({
    "fps": 25, "frame": 4,
    "materials": [{"type": "material", "name": "M",
                   "shaders": [{"type": "bitmap", "name": "Tex", "parameters": {"1000": {"file": "wood.png"}}}],
                   "parameters": {"8000": {"link": "Tex"}}}],
    "objects": [{"type": "null", "name": "Group", "position": [1, 2, 3], "active": true,
                 "parameters": {"700": 12, "701": 0.5, "702": "text", "703": true, "704": {"frame": 10},
                                "705": {"link": "Quad"}, "706": {"container": {"1": 2}}},
                 "children": [{"type": "polygon", "name": "Quad",
                               "points": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]], "polygons": [[0,1,2,3]]}]}],
    "renderData": [{"name": "A"}, {"name": "B", "active": true, "parameters": {"5008": 64, "28507": {"profile": "linear"}}}]
  })";
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(text, "/scenes", &error));
  ASSERT_NE(doc, nullptr) << error;
  EXPECT_EQ(doc->GetFps(), 25);
  EXPECT_EQ(doc->GetTime().GetFrame(25), 4);
  // The folder handed to the parser becomes the document's path.
  EXPECT_EQ(doc->GetDocumentPath().GetString(), String("/scenes"));

  BaseObject* group = doc->GetFirstObject();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetName(), String("Group"));
  EXPECT_EQ(group->GetRelPos(), Vector(1, 2, 3));
  EXPECT_EQ(doc->GetActiveObject(), group);
  // The parameters land in the object's container under the numeric form of their keys, so "700"
  // is read with 700.
  const BaseContainer* bc = group->GetDataInstance();
  EXPECT_EQ(bc->GetInt32(700), 12);
  EXPECT_DOUBLE_EQ(bc->GetFloat(701), 0.5);
  EXPECT_EQ(bc->GetString(702), String("text"));
  EXPECT_TRUE(bc->GetBool(703));
  // {"frame": 10} is turned into a time with the document's own rate: at 25 frames a second it is
  // 0.4 seconds, which is frame 10 again when asked at 25.
  EXPECT_EQ(bc->GetTime(704).GetFrame(25), 10);
  BaseObject* quad = group->GetDown();
  ASSERT_NE(quad, nullptr);
  // Links are resolved against a document, so the query needs the one the element lives in.
  EXPECT_EQ(bc->GetLink(705, doc.get()), quad);
  EXPECT_EQ(bc->GetContainer(706).GetInt32(1), 2);
  ASSERT_EQ(quad->GetType(), Opolygon);
  EXPECT_EQ(static_cast<PolygonObject*>(quad)->GetPolygonCount(), 1);

  BaseMaterial* material = doc->GetFirstMaterial();
  ASSERT_NE(material, nullptr);
  BaseShader* shader = material->GetFirstShader();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(material->GetDataInstance()->GetLink(8000, doc.get()), shader);
  // The file name stays as written; it is not joined with the folder "/scenes".
  EXPECT_EQ(shader->GetDataInstance()->GetFilename(1000).GetString(), String("wood.png"));

  // "active" on the second entry wins over being first in the list.
  RenderData* active = doc->GetActiveRenderData();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->GetName(), String("B"));
  EXPECT_EQ(doc->GetFirstRenderData()->GetName(), String("A"));  // the default ones are gone
  // The text says 64, a whole number, while the width is read as a float; both have to agree.
  EXPECT_DOUBLE_EQ(active->GetDataInstance()->GetFloat(RDATA_XRES), 64.0);
  const auto* profile =
      static_cast<const ColorProfileData*>(active->GetDataInstance()->GetCustomDataType(RDATA_OUTPUT_PROFILE, CUSTOMDATATYPE_COLORPROFILE));
  ASSERT_NE(profile, nullptr);
  // The word "linear" selects the library's default linear profile, stored as a custom data type
  // and so fetched with a cast.
  EXPECT_EQ(profile->GetProfile(), ColorProfile::GetDefaultLinearRGB());
}

// Covers links one and two containers down as well as in the document's settings. Target and M
// stand later in the text than the links that name them.
TEST(DocumentJson, LinksStandWhereverAValueMayStandContainersIncluded) {
  const char* text = R"({
    "objects": [{"type": "null", "name": "Holder",
                 "parameters": {"5": {"container": {"1": {"link": "Target"}, "2": {"container": {"3": {"link": "M"}}}}}}},
                {"type": "null", "name": "Target"}],
    "materials": [{"type": "material", "name": "M"}],
    "settings": {"2": {"9": {"container": {"1": {"link": "Target"}}}}}
  })";
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(text, "/tmp", &error));
  ASSERT_NE(doc, nullptr) << error;
  BaseObject* target = doc->SearchObject(String("Target"));
  // A copy of the container, so the lookups below show that links survive copying and still
  // resolve against the document.
  const BaseContainer outer = doc->SearchObject(String("Holder"))->GetDataInstance()->GetContainer(5);
  EXPECT_EQ(outer.GetLink(1, doc.get()), target);
  // Key 3 sits in container 2, which sits in container 5, and its target is a material: the name
  // search is not confined to objects.
  EXPECT_EQ(outer.GetContainer(2).GetLink(3, doc.get()), doc->SearchMaterial(String("M")));
  // The first key under settings chooses the document's data container, here 2; the keys inside
  // it, here 9, are then read like parameters.
  EXPECT_EQ(doc->GetDocumentData(2).GetContainer(9).GetLink(1, doc.get()), target);
}

// In/exclude lists hold their elements by name, with each entry's flags, wherever a value
// may stand, and are saved in the same form.
TEST(DocumentJson, InExcludeListsNameTheirElementsAndSaveBack) {
  // The first list mixes a material and an object and gives flags to one of them. The second sits
  // inside a container, so nested lists take the same path as those directly under a parameter.
  const char* text = R"({
    "objects": [{"type": "null", "name": "Holder",
                 "parameters": {"5": {"inexclude": [{"link": "M", "flags": 3}, {"link": "Target"}]},
                                "6": {"container": {"1": {"inexclude": [{"link": "Target"}]}}}}},
                {"type": "null", "name": "Target"}],
    "materials": [{"type": "material", "name": "M"}]
  })";
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(text, "/tmp", &error));
  ASSERT_NE(doc, nullptr) << error;
  BaseContainer* data = doc->SearchObject(String("Holder"))->GetDataInstance();
  const auto* list = static_cast<const InExcludeData*>(data->GetCustomDataType(5, CUSTOMDATATYPE_INEXCLUDE_LIST));
  // Null when the parameter holds some other type; the ASSERT has to come before the casted
  // pointer is used.
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetObjectCount(), 2);
  EXPECT_EQ(list->ObjectFromIndex(doc.get(), 0), doc->SearchMaterial(String("M")));
  EXPECT_EQ(list->GetFlags(0), 3);
  EXPECT_EQ(list->ObjectFromIndex(doc.get(), 1), doc->SearchObject(String("Target")));
  // An entry that states no flags gets 0.
  EXPECT_EQ(list->GetFlags(1), 0);
  // Kept in a variable because the list fetched next points into this container; a temporary would
  // be gone by the time it is read.
  const BaseContainer inner = data->GetContainer(6);
  const auto* nested = static_cast<const InExcludeData*>(inner.GetCustomDataType(1, CUSTOMDATATYPE_INEXCLUDE_LIST));
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->ObjectFromIndex(doc.get(), 0), doc->SearchObject(String("Target")));

  const nlohmann::json saved = nlohmann::json::parse(hostapp::WriteDocumentJson(doc.get()));
  // Flags of 0 are written out too, so a saved list states them for each entry even where the
  // loaded text left them out.
  const nlohmann::json expected = {{"inexclude", {{{"link", "M"}, {"flags", 3}}, {{"link", "Target"}, {"flags", 0}}}}};
  EXPECT_EQ(saved["objects"][0]["parameters"]["5"], expected);
  std::string again;
  DocumentPtr reloaded(hostapp::ParseDocumentJson(hostapp::WriteDocumentJson(doc.get()), "/tmp", &again));
  ASSERT_NE(reloaded, nullptr) << again;
  // Compares the save of the reloaded document with the save of the first. Equal texts mean that a
  // second round trip loses or reorders nothing.
  EXPECT_EQ(hostapp::WriteDocumentJson(reloaded.get()), hostapp::WriteDocumentJson(doc.get()));
}

// A vertex map holds one weight per point; a link names a tag as it names other elements, a
// tag of the linking element's own object first. A saved document writes both back, a link
// to a tag only where its name finds that tag again.
TEST(DocumentJson, VertexMapWeightsAndLinksToTagsSaveBack) {
  // Both A and B have a tag called Map, which is the point of the test: the name alone is
  // ambiguous, and what it means depends on where the link stands. C has no tags of its own.
  const char* text = R"({
    "objects": [{"type": "null", "name": "A",
                 "tags": [{"type": 5682, "name": "Map", "values": [0.5, 1, 0.25]},
                          {"type": "phong", "name": "Own", "parameters": {"5": {"link": "Map"}}}]},
                {"type": "null", "name": "B",
                 "tags": [{"type": 5682, "name": "Map", "values": []},
                          {"type": "phong", "name": "Near", "parameters": {"5": {"link": "Map"}}}]},
                {"type": "null", "name": "C", "parameters": {"5": {"link": "Map"}}}]
  })";
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(text, "/tmp", &error));
  ASSERT_NE(doc, nullptr) << error;
  BaseObject* a = doc->SearchObject(String("A"));
  BaseObject* b = doc->SearchObject(String("B"));
  auto* mapA = static_cast<VariableTag*>(a->GetFirstTag());
  auto* mapB = static_cast<VariableTag*>(b->GetFirstTag());
  // A is a null object without points, so the number of weights comes from the list and not from
  // the geometry.
  ASSERT_EQ(mapA->GetDataCount(), 3);
  const auto* weights = static_cast<const Float32*>(mapA->GetLowlevelDataAddressR());
  EXPECT_FLOAT_EQ(weights[0], 0.5f);
  EXPECT_FLOAT_EQ(weights[2], 0.25f);
  // An empty list is allowed and gives a map without weights.
  EXPECT_EQ(mapB->GetDataCount(), 0);
  EXPECT_EQ(a->GetFirstTag()->GetNext()->GetDataInstance()->GetLink(5, doc.get()), mapA);
  EXPECT_EQ(b->GetFirstTag()->GetNext()->GetDataInstance()->GetLink(5, doc.get()), mapB) << "its own object's tag";
  EXPECT_EQ(doc->SearchObject(String("C"))->GetDataInstance()->GetLink(5, doc.get()), mapA) << "the first of the name";

  // C's link is saved; linked from a fourth object, B's map would be found as A's: kept by the
  // id the document gives the map. D goes first: the document's first object.
  BaseObject* d = BaseObject::Alloc(Onull);
  d->SetName(String("D"));
  // Set through the API, so it points at B's map without any name being involved. A save that
  // wrote the name Map here would be read back as A's, the first of that name.
  d->GetDataInstance()->SetLink(5, mapB);
  // With no parent and no predecessor, D becomes the first object, so in the save D is 0, A is 1,
  // B is 2 and C is 3. The indices below rely on this.
  doc->InsertObject(d, nullptr, nullptr);
  hosttest::ClearConsole();
  const nlohmann::json saved = nlohmann::json::parse(hostapp::WriteDocumentJson(doc.get()));
  EXPECT_EQ(saved["objects"][1]["tags"][0]["values"], nlohmann::json({0.5, 1.0, 0.25}));
  // The links of A and B are both written as the plain name, although they mean different tags:
  // each is found first on its own object when read again.
  EXPECT_EQ(saved["objects"][1]["tags"][1]["parameters"]["5"], nlohmann::json({{"link", "Map"}}));
  EXPECT_EQ(saved["objects"][2]["tags"][1]["parameters"]["5"], nlohmann::json({{"link", "Map"}}));
  EXPECT_EQ(saved["objects"][3]["parameters"]["5"], nlohmann::json({{"link", "Map"}}));
  // The id appears on the linked tag, in B's first tag, and D's link repeats it. Its value is the
  // writer's choice, so the test compares the two places and assumes no number.
  ASSERT_TRUE(saved["objects"][2]["tags"][0].contains("id"));
  EXPECT_EQ(saved["objects"][0]["parameters"]["5"], nlohmann::json({{"linkId", saved["objects"][2]["tags"][0]["id"]}}));
  EXPECT_FALSE(saved["objects"][1]["tags"][0].contains("id")) << "found by its name";
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  // A link that cannot be kept would be reported on the console; neither form used here may cause
  // that.
  for (const std::string& line : lines) EXPECT_EQ(line.find("Not saved in the document"), std::string::npos) << line;
  std::string failed;
  DocumentPtr withD(hostapp::ParseDocumentJson(saved.dump(), "/tmp", &failed));
  ASSERT_NE(withD, nullptr) << failed;
  // The proof that the id works: after loading, D's link leads to B's map and not to A's.
  EXPECT_EQ(withD->GetFirstObject()->GetDataInstance()->GetLink(5, withD.get()), withD->SearchObject(String("B"))->GetFirstTag());
  // With D gone, the round trip below covers just the elements that came from the text, all of
  // them linked by name.
  BaseObject::Free(d);
  std::string again;
  DocumentPtr reloaded(hostapp::ParseDocumentJson(hostapp::WriteDocumentJson(doc.get()), "/tmp", &again));
  ASSERT_NE(reloaded, nullptr) << again;
  EXPECT_EQ(hostapp::WriteDocumentJson(reloaded.get()), hostapp::WriteDocumentJson(doc.get()));
}

// A selection tag's elements are read into its selection and written back as they were.
TEST(DocumentJson, SelectionTagElementsSaveBack) {
  // The indices are given out of order, and the second tag has an empty list, which is a stated
  // selection of nothing.
  const char* text = R"({
    "objects": [{"type": "null", "name": "A",
                 "tags": [{"type": 5673, "name": "Polygons", "elements": [7, 2, 3]},
                          {"type": 5674, "name": "Points", "elements": []}]}]
  })";
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(text, "/tmp", &error));
  ASSERT_NE(doc, nullptr) << error;
  const auto* polygons = static_cast<SelectionTag*>(doc->SearchObject(String("A"))->GetFirstTag());
  // Both sides are checked: 7 is in the selection, and 4, which was not listed, is not. A reader
  // that filled the range from 2 to 7 would fail here.
  EXPECT_EQ(polygons->GetBaseSelect()->GetCount(), 3);
  EXPECT_TRUE(polygons->GetBaseSelect()->IsSelected(7));
  EXPECT_FALSE(polygons->GetBaseSelect()->IsSelected(4));
  const nlohmann::json saved = nlohmann::json::parse(hostapp::WriteDocumentJson(doc.get()));
  // The selection holds a set, not a sequence, so 7, 2, 3 comes back in rising order as 2, 3, 7.
  EXPECT_EQ(saved["objects"][0]["tags"][0]["elements"], nlohmann::json({2, 3, 7}));
  // An empty selection is written as an empty list and not left out.
  EXPECT_EQ(saved["objects"][0]["tags"][1]["elements"], nlohmann::json::array());
}

// User data entries (with the ids the element gave them), parameter states and a rotation
// order other than the default are written and read back: a save once named each as lost,
// and the reloaded object had no user data for a shape's bounds to be read from.
TEST(DocumentJson, UserDataStatesAndRotationOrderSurviveASave) {
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(
      R"({"materials": [{"type": "material", "name": "M"}],
          "objects": [{"type": "null", "name": "A"}, {"type": "null", "name": "Plain"}]})",
      "/tmp", &error));
  ASSERT_NE(doc, nullptr) << error;
  BaseObject* a = doc->SearchObject(String("A"));
  DynamicDescription* entries = a->GetDynamicDescription();
  BaseContainer removed = GetCustomDataTypeDefault(DTYPE_LONG);
  // Allocating and removing an entry uses up id 1. The gap is needed: a loader that numbered
  // entries afresh would give the survivor 1, and its value and state, which are stored by id,
  // would no longer match it.
  entries->Remove(entries->Alloc(removed));  // the next entry's id is 2
  BaseContainer speed = GetCustomDataTypeDefault(DTYPE_REAL);
  speed.SetString(DESC_NAME, String("Speed"));
  speed.SetFloat(DESC_MAX, 10.0);
  const DescID entry = entries->Alloc(speed);
  // A user data id has two levels, the user data group and the entry; the second one holds the
  // entry's number.
  ASSERT_EQ(entry[1].id, 2);
  BaseContainer values;
  values.SetFloat(entry[1].id, 2.5);
  // The entry's description and its value are kept apart: the description in the dynamic
  // description, the 2.5 in the ID_USERDATA container under the entry's id. A save has to carry
  // both.
  a->GetDataInstance()->SetContainer(ID_USERDATA, values);
  // Two states joined as bits, which the save has to take apart into two words and the load has to
  // join again.
  a->SetDescIDState(entry, DESCIDSTATE(DESCIDSTATE_LOCKED | DESCIDSTATE_HIDDEN));
  a->SetRotationOrder(ROTATIONORDER(2));
  // A state on a material's ordinary parameter, so states are shown to work beyond user data and
  // objects.
  doc->GetFirstMaterial()->SetDescIDState(DescID(MATERIAL_LUMINANCE_BRIGHTNESS), DESCIDSTATE_HIDDEN);

  hosttest::ClearConsole();
  const std::string text = hostapp::WriteDocumentJson(doc.get());
  // The writer names on the console what it cannot save, so silence is the check that it found
  // nothing of the kind.
  EXPECT_TRUE(hosttest::ConsoleLines().empty()) << "nothing is lost";
  const nlohmann::json saved = nlohmann::json::parse(text);
  // Name and type have keys of their own; settings holds just the maximum the test set, under 6,
  // and none of the defaults the entry started from. The value 2.5 is not part of this list.
  EXPECT_EQ(saved["objects"][0]["userData"],
            nlohmann::json::parse(R"([{"id": 2, "type": 19, "name": "Speed", "settings": {"6": 10.0}}])"));
  // The key joins the levels of the id with a dot: 700 for the user data, 2 for the entry.
  EXPECT_EQ(saved["objects"][0]["states"], nlohmann::json::parse(R"({"700.2": ["locked", "hidden"]})"));
  EXPECT_EQ(saved["objects"][0]["rotationOrder"], 2);
  // The second object has nothing out of the ordinary, so none of the three keys may appear.
  // Defaults written for each element would swell the file.
  EXPECT_FALSE(saved["objects"][1].contains("userData") || saved["objects"][1].contains("states") ||
               saved["objects"][1].contains("rotationOrder"));

  DocumentPtr reloaded(hostapp::ParseDocumentJson(text, "/tmp", &error));
  ASSERT_NE(reloaded, nullptr) << error;
  BaseObject* again = reloaded->SearchObject(String("A"));
  // Looked up with the id from before the save, so this fails if the loader renumbered the entry.
  const BaseContainer* kept = again->GetDynamicDescription()->Find(entry);
  ASSERT_NE(kept, nullptr) << "the entry keeps its id";
  EXPECT_EQ(kept->GetString(DESC_NAME).GetUtf8(), "Speed");
  EXPECT_EQ(kept->GetId(), DTYPE_REAL);
  EXPECT_EQ(again->GetDataInstance()->GetContainerInstance(ID_USERDATA)->GetFloat(2), 2.5);
  EXPECT_EQ(again->GetDescIDState(entry), DESCIDSTATE(DESCIDSTATE_LOCKED | DESCIDSTATE_HIDDEN));
  EXPECT_EQ(again->GetRotationOrder(), ROTATIONORDER(2));
  EXPECT_EQ(reloaded->GetFirstMaterial()->GetDescIDState(DescID(MATERIAL_LUMINANCE_BRIGHTNESS)), DESCIDSTATE_HIDDEN);
  // Comparing with the first save as text catches differences the single checks above do not look
  // for.
  EXPECT_EQ(hostapp::WriteDocumentJson(reloaded.get()), text);
}

// A document's own user data entries: by type name or id, named, with a value checked against
// the entry's type and limits; bad entries are refused with their place.
// Elements of plug-ins that are not installed (an object, and a tag on a host object) are kept as
// the host keeps them: without a plug-in, with their values and their plug-in's data unread, in
// copies of the document too (renders work on copies), and a save writes them back as they were.
TEST(DocumentJson, ElementsOfAPluginThatIsNotInstalledAreKeptAsTheyWere) {
  // A missing plug-in's object with an ordinary child below it, so the hierarchy under a
  // placeholder is tested as well. Plug-in data is carried as a level and a base64 text that
  // nothing here interprets; what matters is that the same text comes out again.
  const nlohmann::json kept = nlohmann::json::parse(R"({"type": 424242, "name": "Kept",
      "parameters": {"1000": {"file": "cache"}, "1003": 2, "903": [1.0, 2.0, 3.0], "904": [0.0, 0.0, 0.0], "905": [1.0, 1.0, 1.0]},
      "pluginData": {"level": 3, "bytes": "AAECAwQ="},
      "children": [{"type": 5140, "name": "Child", "parameters": {"903": [0.0, 0.0, 0.0], "904": [0.0, 0.0, 0.0], "905": [1.0, 1.0, 1.0]}}]})");
  // Tags have their own path through the loader; this one is placed on an ordinary null object
  // below.
  const nlohmann::json tag = nlohmann::json::parse(R"({"type": 434343, "name": "Odd", "parameters": {"7": "x"},
      "pluginData": {"level": 1, "bytes": "BQY="}})");
  // A material, a shader in a standard material and a video post of missing plug-ins.
  const nlohmann::json material = nlohmann::json::parse(R"({"type": 454545, "name": "Foreign", "parameters": {"2000": 0.5},
      "shaders": [{"type": 464646, "name": "Inner", "parameters": {"3": 4}}], "pluginData": {"level": 2, "bytes": "Bwg="}})");
  // The same shader type as the inner one above, but this one goes into a standard material, whose
  // own type is known.
  const nlohmann::json shader = nlohmann::json::parse(R"({"type": 464646, "name": "Noise", "parameters": {"10": [0.25, 0.5, 1.0]},
      "pluginData": {"level": 0, "bytes": "CQ=="}})");
  const nlohmann::json post = nlohmann::json::parse(R"({"type": 474747, "name": "Glow", "parameters": {"1": 3},
      "shaders": [], "pluginData": {"level": 5, "bytes": "Cgs="}})");
  // Puts each unknown element where its kind belongs, so that one load meets an object, a tag, a
  // material, two shaders and a video post.
  nlohmann::json text = {{"objects", {kept, {{"type", "null"}, {"name", "Host"}, {"tags", {tag}}}}},
                         {"materials", {material, {{"type", 5703}, {"name", "Standard"}, {"shaders", {shader}}}}},
                         {"renderData", {{{"name", "Render"}, {"videoPosts", {post}}}}}};
  // Cleared so that the warnings of this load are the whole content of the console when it is
  // compared.
  hosttest::ClearConsole();
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(text.dump(), "/tmp", &error));
  ASSERT_NE(doc, nullptr) << error;
  const std::vector<std::string> named = {
      "Warning: materials[0]: \"Foreign\" is a material of type 454545, which no installed plug-in provides; it is kept as it was",
      "Warning: materials[0].shaders[0]: \"Inner\" is a shader of type 464646, which no installed plug-in provides; it is kept as it was",
      "Warning: materials[1].shaders[0]: \"Noise\" is a shader of type 464646, which no installed plug-in provides; it is kept as it was",
      "Warning: objects[0]: \"Kept\" is an object of type 424242, which no installed plug-in provides; it is kept as it was",
      "Warning: objects[1].tags[0]: \"Odd\" is a tag of type 434343, which no installed plug-in provides; it is kept as it was",
      "Warning: renderData[0].videoPosts[0]: \"Glow\" is a video post of type 474747, which no installed plug-in provides; it is kept as it was"};
  // The complete list is compared, so order counts: materials first, each followed by its shaders,
  // then objects and their tags, then render settings. An additional warning, for example about
  // the known child, would fail too.
  EXPECT_EQ(hosttest::ConsoleLines(), named);
  BaseObject* object = doc->SearchObject(String("Kept"));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetType(), 424242);
  // The element exists with its type number but has no plug-in object behind it. Code that asks
  // such an element for its NodeData has to be ready for null.
  EXPECT_EQ(object->GetNodeData(), nullptr);
  EXPECT_EQ(FindPlugin(424242), nullptr);
  EXPECT_EQ(object->GetDataInstance()->GetInt32(1003), 2);

  // What is saved below is the clone, not the loaded document, so data lost while copying shows up
  // as a difference.
  DocumentPtr copy(static_cast<BaseDocument*>(doc->GetClone()));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->SearchObject(String("Kept")), nullptr) << "the copy holds the placeholder";
  const nlohmann::json saved = nlohmann::json::parse(hostapp::WriteDocumentJson(copy.get()));
  // Every value the file held; of the placement (the host's, outside the kept values) only what
  // differs from a new object's, as for any element of the copy, which states none of its values.
  nlohmann::json keptAsSaved = kept;
  // 904 and 905 match what a new object has, so the copy's save leaves them out. 903 is [1, 2, 3],
  // differs, and stays.
  keptAsSaved["parameters"].erase("904");
  keptAsSaved["parameters"].erase("905");
  // All three values of the child match those of a new object, so the whole parameters entry goes,
  // not just its contents.
  keptAsSaved["children"][0].erase("parameters");
  EXPECT_EQ(saved["objects"][0], keptAsSaved) << saved["objects"][0].dump(1);
  // Tag, material, shader and video post have no placement, so they are compared with the input
  // unchanged, plug-in data included.
  EXPECT_EQ(saved["objects"][1]["tags"][0], tag) << saved["objects"][1].dump(1);
  EXPECT_EQ(saved["materials"][0], material) << saved["materials"][0].dump(1);
  EXPECT_EQ(saved["materials"][1]["shaders"][0], shader) << saved["materials"][1].dump(1);
  EXPECT_EQ(saved["renderData"][0]["videoPosts"][0], post) << saved["renderData"][0].dump(1);
}

// User data stated in the document itself, in contrast to entries made through the API. The first
// part mixes entries with and without an id; the second goes through what is refused.
TEST(DocumentJson, UserDataEntriesOfADocument) {
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(
      R"({"objects": [{"type": "null", "name": "Target"}, {"type": "null", "name": "A", "userData": [
            {"type": "vector", "name": "Ostrel Scatter Bounds", "value": [2, 4, 6]},
            {"id": 5, "type": 15, "name": "Count", "settings": {"5": 0, "6": 9}, "value": 7},
            {"type": "link", "name": "Other", "value": {"link": "Target"}}]}]})",
      "/tmp", &error));
  ASSERT_NE(doc, nullptr) << error;
  BaseObject* a = doc->SearchObject(String("A"));
  const BaseContainer* values = a->GetDataInstance()->GetContainerInstance(ID_USERDATA);
  ASSERT_NE(values, nullptr);
  // An entry without an id takes the next free one: the first gets 1, the second states 5, and the
  // third follows with 6.
  EXPECT_EQ(values->GetVector(1), Vector(2, 4, 6));
  EXPECT_EQ(values->GetInt32(5), 7);
  // The type is link, so its value takes the same form as a link in a parameter, and names an
  // object outside the one that has the entry.
  EXPECT_EQ(values->GetLink(6, doc.get()), doc->SearchObject(String("Target")));
  // Found by the full two-level id, user data group first and entry second.
  const BaseContainer* count = a->GetDynamicDescription()->Find(DescID(DescLevel(ID_USERDATA), DescLevel(5)));
  ASSERT_NE(count, nullptr);
  // Setting 6 of the text arrives as the description's maximum, 9, and the value 7 lies within it.
  EXPECT_EQ(count->GetInt32(DESC_MAX), 9);

  // The entry text goes into the list as it stands, so one case can hold two entries: ids 3 and
  // then 2, which are refused because ids have to rise. In the case with a maximum of 3 the value
  // 4 is outside, and the message says "any" for the minimum that was not set.
  const struct {
    const char* entry;
    const char* error;
  } bad[] = {
      {R"({"type": "colour"})", "objects[0].userData[0].type: unknown data type \"colour\""},
      {R"({"name": "x"})", "objects[0].userData[0].type: expected a data type's name or id"},
      {R"({"type": "float", "value": "fast"})", "objects[0].userData[0].value: parameter 1 of \"A\" takes a number, not \"fast\""},
      {R"({"type": "integer", "settings": {"6": 3}, "value": 4})",
       "objects[0].userData[0].value: parameter 1 of \"A\" takes a whole number from any to 3, not 4"},
      {R"({"id": 3, "type": "bool"}, {"id": 2, "type": "bool"})",
       "objects[0].userData[1].id: expected an id above 3 (ids grow from entry to entry)"},
      {R"({"type": "link", "settings": {"7": {"link": "A"}}})", "objects[0].userData[0].settings: takes no links"},
  };
  for (const auto& c : bad) {
    // Cleared in each round so that a message left over from the previous case cannot pass for
    // this one's.
    error.clear();
    const std::string text = std::string(R"({"objects": [{"type": "null", "name": "A", "userData": [)") + c.entry + "]}]}";
    DocumentPtr refused(hostapp::ParseDocumentJson(text, "/tmp", &error));
    EXPECT_EQ(refused, nullptr) << c.entry;
    // Just the start is compared, as for the other refusals.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

// A new material has to hold its defaults in its container, because code that reads the container
// directly does not ask the description. The document states a single value, 2302, and leaves the
// others to be filled in.
TEST(DocumentJson, ParametersADocumentLeavesOutHaveTheirDescriptionDefaults) {
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(
      R"({"materials": [{"type": "material", "name": "Glow", "parameters": {"2302": 0.5}}],
          "renderData": [{"name": "R", "parameters": {"5008": 64}}]})",
      "/tmp", &error));
  ASSERT_NE(doc, nullptr) << error;
  const BaseContainer* material = doc->GetFirstMaterial()->GetDataInstance();
  // Three entries expect the default 1.0. The fourth expects 0.5, the value the document states,
  // which shows that filling in defaults does not overwrite it.
  const struct {
    Int32 id;
    Float value;
  } defaults[] = {{MATERIAL_LUMINANCE_BRIGHTNESS, 1.0}, {MATERIAL_TRANSPARENCY_BRIGHTNESS, 1.0},
                  {MATERIAL_COLOR_TEXTURESTRENGTH, 1.0}, {MATERIAL_LUMINANCE_TEXTURESTRENGTH, 0.5}};
  for (const auto& d : defaults) {
    // GetFloat on its own cannot tell a stored value from a missing one that reads as a fallback,
    // so the test first asks whether the entry is there at all.
    ASSERT_NE(material->GetDataPointer(d.id), nullptr) << d.id;
    EXPECT_DOUBLE_EQ(material->GetFloat(d.id), d.value) << d.id;
  }
  EXPECT_EQ(material->GetVector(MATERIAL_LUMINANCE_COLOR), Vector(1.0));
  // A whole number for a described number is stored as one.
  EXPECT_EQ(doc->GetFirstRenderData()->GetDataInstance()->GetData(RDATA_XRES).GetType(), DA_REAL);
}

// Two ways to mark an element, "active" and "selected", on materials, objects and tags. It also
// covers a shader list on a video post, the one owner of shaders the other loading tests leave
// empty or unknown.
TEST(DocumentJson, SelectionMarksAndShadersOnVideoPosts) {
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(
      R"({"materials": [{"type": "material", "name": "A"}, {"type": "material", "name": "B", "active": true}],
          "objects": [{"type": "cube", "name": "C", "selected": true,
                       "tags": [{"type": "texture", "name": "T1"}, {"type": "texture", "name": "T2", "active": true}]}],
          "renderData": [{"name": "R", "videoPosts": [{"type": 450000225, "shaders": [{"type": "bitmap", "name": "S"}]}]}]})",
      "/tmp", &error));
  ASSERT_NE(doc, nullptr) << error;
  // B is second in the list, so the mark and not the position decides.
  EXPECT_EQ(doc->GetActiveMaterial(), doc->SearchMaterial(String("B")));
  // The object carries "selected" instead of "active"; as the one marked object it is also the
  // active one.
  EXPECT_EQ(doc->GetActiveObject(), doc->SearchObject(String("C")));
  ASSERT_NE(doc->GetActiveTag(), nullptr);
  // T2 stands behind an unmarked tag of the same type on the same object.
  EXPECT_EQ(doc->GetActiveTag()->GetName(), String("T2"));
  BaseShader* shader = doc->GetFirstRenderData()->GetFirstVideoPost()->GetFirstShader();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->GetName(), String("S"));
}

// Objects and tags keep their own shaders, with their values and the shaders below them; a
// link to an element without a name is kept by an id the document gives the element.
TEST(DocumentJson, ShadersOfObjectsAndTagsAndLinksToUnnamedElementsSaveBack) {
  // The document starts with a named object that has a tag, and a second object without a name.
  // The shaders are added through the API afterwards, so the save is tested on its own before
  // anything is loaded back.
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(
      R"({"objects": [{"type": "null", "name": "Lit", "tags": [{"type": "phong", "name": "P"}]}, {"type": "null"}]})",
      "/tmp", &error));
  ASSERT_NE(doc, nullptr) << error;
  BaseObject* lit = doc->SearchObject(String("Lit"));
  BaseObject* unnamed = lit->GetNext();
  BaseShader* outer = BaseShader::Alloc(Xbitmap);
  BaseShader* inner = BaseShader::Alloc(Xbitmap);
  BaseShader* onTag = BaseShader::Alloc(Xbitmap);
  // Each gets a file name of its own, which is how the test tells the two apart after loading.
  outer->GetDataInstance()->SetFilename(BITMAPSHADER_FILENAME, Filename(String("outer.png")));
  inner->GetDataInstance()->SetFilename(BITMAPSHADER_FILENAME, Filename(String("inner.png")));
  // Makes a chain of object, outer shader and inner shader, plus a shader on the tag. Inserted
  // shaders belong to their owners and go with the document, so the test frees none of them.
  lit->InsertShader(outer, nullptr);
  outer->InsertShader(inner, nullptr);
  lit->GetFirstTag()->InsertShader(onTag, nullptr);
  // The target is the lower shader, so the writer has to look for linked elements below shaders
  // too and not just in the object's own list.
  lit->GetDataInstance()->SetLink(5, inner);
  lit->GetFirstTag()->GetDataInstance()->SetLink(5, onTag);
  InExcludeData list;
  // The unnamed object is reached through an in/exclude list with flags 2, a second way for a link
  // to need an id.
  list.InsertObject(unnamed, 2);
  lit->GetDataInstance()->SetData(6, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));

  hosttest::ClearConsole();
  const std::string text = hostapp::WriteDocumentJson(doc.get());
  // Other console lines are allowed here; what may not appear is a report of something left out.
  for (const std::string& line : hosttest::ConsoleLines()) EXPECT_EQ(line.find("Not saved"), std::string::npos) << line;
  const nlohmann::json saved = nlohmann::json::parse(text);
  const nlohmann::json& object = saved["objects"][0];
  ASSERT_EQ(object["shaders"].size(), 1u) << object.dump();
  EXPECT_EQ(object["shaders"][0]["parameters"]["1000"], nlohmann::json({{"file", "outer.png"}}));
  ASSERT_EQ(object["shaders"][0]["shaders"].size(), 1u);
  // The link and the inner shader have to carry the same id. As the writer picks the number, the
  // test takes it from the saved shader and does not expect a certain one.
  EXPECT_EQ(object["parameters"]["5"], nlohmann::json({{"linkId", object["shaders"][0]["shaders"][0]["id"]}}));
  EXPECT_FALSE(object["shaders"][0].contains("id")) << "only linked elements get an id";
  ASSERT_EQ(object["tags"][0]["shaders"].size(), 1u);
  // The flags stand beside the link whichever form the link takes.
  EXPECT_EQ(object["parameters"]["6"]["inexclude"][0]["flags"], 2);

  DocumentPtr reloaded(hostapp::ParseDocumentJson(text, "/tmp", &error));
  ASSERT_NE(reloaded, nullptr) << error;
  BaseObject* again = reloaded->GetFirstObject();
  BaseShader* loadedOuter = again->GetFirstShader();
  ASSERT_NE(loadedOuter, nullptr);
  ASSERT_NE(loadedOuter->GetFirstShader(), nullptr);
  EXPECT_EQ(loadedOuter->GetFirstShader()->GetDataInstance()->GetFilename(BITMAPSHADER_FILENAME).GetString(), String("inner.png"));
  // Compared by address: the link has to lead to the very shader below the outer one, not to
  // another with the same values.
  EXPECT_EQ(again->GetDataInstance()->GetLink(5, reloaded.get()), loadedOuter->GetFirstShader());
  EXPECT_EQ(again->GetFirstTag()->GetDataInstance()->GetLink(5, reloaded.get()), again->GetFirstTag()->GetFirstShader());
  const auto* loadedList = static_cast<const InExcludeData*>(again->GetDataInstance()->GetCustomDataType(6, CUSTOMDATATYPE_INEXCLUDE_LIST));
  ASSERT_NE(loadedList, nullptr);
  // The second object still has no name, so its id is what led the list back to it.
  EXPECT_EQ(loadedList->ObjectFromIndex(reloaded.get(), 0), again->GetNext());
  // Saving the reloaded document gives the same text, so the ids are given out the same way again.
  EXPECT_EQ(hostapp::WriteDocumentJson(reloaded.get()), text);
}

// Node graphs of materials, built through the graph API from registered templates.
class DocumentJsonNodeGraphs : public ::testing::Test {
protected:
  // The graph tests build nodes from templates, so these have to be registered before a document
  // is parsed. The node test.node has three inputs of different types, a number, a colour and a
  // switch, each with a default, and one number as output.
  void SetUp() override {
    using host_testing::NodeTemplatePort;
    host_testing::NodeTemplate node;
    node.inputs = {NodeTemplatePort{maxon::Id("amount"), maxon::GetDataType<Float64>(), maxon::Data(0.5), {}, nullptr},
                   NodeTemplatePort{maxon::Id("tint"), maxon::GetDataType<maxon::Color>(), maxon::Data(maxon::Color{}), {}, nullptr},
                   NodeTemplatePort{maxon::Id("on"), maxon::GetDataType<bool>(), maxon::Data(false), {}, nullptr}};
    node.outputs = {NodeTemplatePort{maxon::Id("result"), maxon::GetDataType<Float64>(), maxon::Data(), {}, nullptr}};
    host_testing::RegisterNodeTemplate(maxon::Id("test.node"), node);
    host_testing::NodeTemplate linking;
    // A port of type Uuid is how this template takes a link to an element; the linking tests set
    // it with "link" and "linkId".
    linking.inputs = {NodeTemplatePort{maxon::Id("target"), maxon::GetDataType<maxon::Uuid>(), maxon::Data(), {}, nullptr}};
    host_testing::RegisterNodeTemplate(maxon::Id("test.linking"), linking);
  }
  // The registry of templates outlives the fixture, so it is emptied after each test.
  void TearDown() override { host_testing::ClearNodeTemplates(); }

  // A document with one material whose node graph is the text given.
  static std::string WithGraph(const std::string& graph) {
    // The graph text is pasted in as it is, so a test passes one JSON object, and error paths
    // begin with materials[0].nodeGraphs[0].
    return R"({"materials": [{"type": "material", "name": "N", "nodeGraphs": [)" + graph + "]}]}";
  }
};

TEST_F(DocumentJsonNodeGraphs, NodesPortValuesAndConnectionsLoadAndSaveBack) {
  // Three nodes of the same template: a states a value for each input, b is fed by a and marked as
  // selected, and c says that it is not selected. Amount is written as 2 on a port that takes a
  // decimal number.
  const std::string text = WithGraph(R"({"space": "test.space",
    "nodes": [{"id": "a", "asset": "test.node", "name": "First", "ports": {"amount": 2, "tint": [1, 0.5, 0], "on": true}},
              {"id": "b", "asset": "test.node", "selected": true},
              {"id": "c", "asset": "test.node", "selected": false}],
    "connections": [{"from": ["a", "result"], "to": ["b", "amount"]}]})");
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(text, "/tmp", &error));
  ASSERT_NE(doc, nullptr) << error;
  BaseMaterial* material = doc->GetFirstMaterial();
  // A material can hold one graph for each node space, so the graph is asked for by the space
  // named in the text.
  const maxon::GraphModelRef graph = material->GetGraph(maxon::Id("test.space")).GetValue();
  // The host gives the nodes their ids (the asset id, "@" and a unique part); the document's
  // ids only name them within the document.
  std::vector<maxon::GraphNode> nodes;
  ASSERT_TRUE(graph.GetRoot().GetChildren(nodes, maxon::NODE_KIND::NODE));
  // This ASSERT protects the nodes[0] and nodes[1] used below. The nodes come in the order of the
  // text, so these are a and b.
  ASSERT_EQ(nodes.size(), 3u);
  const maxon::GraphNode a = nodes[0];
  ASSERT_TRUE(a.IsValid());
  for (const maxon::GraphNode& node : nodes) {
    const std::string id = node.GetId().ToString().GetUtf8();
    // Since all three share a template, at most one of them can have the bare asset id; the others
    // need the part after the "@".
    EXPECT_TRUE(id == "test.node" || id.rfind("test.node@", 0) == 0) << id;
  }
  EXPECT_NE(nodes[0].GetId(), nodes[1].GetId());
  // Ports are reached in two steps, the node's list for one direction and then the port by its id.
  const maxon::GraphNode amount = a.GetPortList(maxon::PORT_DIR::INPUT).FindChild(maxon::Id("amount"), maxon::NODE_KIND::INPORT).GetValue();
  EXPECT_EQ(amount.GetValue(maxon::graph_attributes::VALUE).GetValue(), maxon::Data(2.0)) << "a whole number in the port's type";
  const maxon::GraphNode tint = a.GetPortList(maxon::PORT_DIR::INPUT).FindChild(maxon::Id("tint"), maxon::NODE_KIND::INPORT).GetValue();
  EXPECT_EQ(tint.GetValue(maxon::graph_attributes::VALUE).GetValue(), maxon::Data(maxon::Color{1, 0.5, 0}));
  const maxon::GraphNode b = nodes[1];
  const maxon::GraphNode fed = b.GetPortList(maxon::PORT_DIR::INPUT).FindChild(maxon::Id("amount"), maxon::NODE_KIND::INPORT).GetValue();
  std::vector<maxon::GraphConnection> sources;
  // Asked from the receiving end: the input of b lists what feeds it, one connection, coming from
  // the port named result.
  ASSERT_TRUE(fed.GetConnections(maxon::PORT_DIR::INPUT, sources));
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].port.GetId(), maxon::Id("result"));
  // The node editor's selection.
  std::vector<maxon::GraphNode> selected;
  // The callback returns true to go on with the next node, so all selected nodes are collected.
  ASSERT_TRUE(maxon::GraphModelHelper::GetSelectedNodes(graph, maxon::NODE_KIND::NODE, [&](const maxon::GraphNode& node) {
    selected.push_back(node);
    return true;
  }));
  // Exactly b: neither c, which states false, nor a, which states nothing, may be included.
  EXPECT_EQ(selected, std::vector<maxon::GraphNode>{b});

  // Saved and loaded again, the graph writes the same.
  const std::string saved = hostapp::WriteDocumentJson(doc.get());
  DocumentPtr again(hostapp::ParseDocumentJson(saved, "/tmp", &error));
  ASSERT_NE(again, nullptr) << error;
  // The two saves are compared with each other and not with the text above, whose layout and node
  // ids the writer need not repeat.
  EXPECT_EQ(hostapp::WriteDocumentJson(again.get()), saved);
  // Without these two searches, a writer that dropped the graph or the selection in both saves
  // would still pass the comparison.
  EXPECT_NE(saved.find("\"nodeGraphs\""), std::string::npos);
  EXPECT_NE(saved.find("\"selected\": true"), std::string::npos) << saved;
}

// A port's link to an element without a name is kept by the id the document gives that
// element, and links the same element when the document is loaded again.
TEST_F(DocumentJsonNodeGraphs, PortLinksToElementsWithoutANameKeepThemByTheirId) {
  // One node links by id to an object without a name, the other by name, so both forms stand side
  // by side in one graph.
  const std::string text = R"({"objects": [{"type": "null", "name": "Named"}, {"type": "null", "id": 7}],
    "materials": [{"type": "material", "name": "N", "nodeGraphs": [{"space": "test.space",
      "nodes": [{"id": "a", "asset": "test.linking", "ports": {"target": {"linkId": 7}}},
                {"id": "b", "asset": "test.linking", "ports": {"target": {"link": "Named"}}}]}]}]})";
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(text, "/tmp", &error));
  ASSERT_NE(doc, nullptr) << error;
  // Collects what the target port of each node leads to, in node order. It is used on the loaded
  // and on the reloaded document, so both are judged in the same way.
  const auto targets = [](BaseDocument* document) {
    BaseMaterial* material = document->GetFirstMaterial();
    const maxon::GraphModelRef graph = material->GetGraph(maxon::Id("test.space")).GetValue();
    std::vector<maxon::GraphNode> nodes;
    EXPECT_TRUE(graph.GetRoot().GetChildren(nodes, maxon::NODE_KIND::NODE));
    std::vector<BaseList2D*> linked;
    for (const maxon::GraphNode& node : nodes) {
      const maxon::GraphNode port =
          node.GetPortList(maxon::PORT_DIR::INPUT).FindChild(maxon::Id("target"), maxon::NODE_KIND::INPORT).GetValue();
      const maxon::Data value = port.GetValue(maxon::graph_attributes::VALUE).GetValue();
      // The port holds a value that means something just together with its material and space, so
      // those are needed to turn it into an element. One that cannot be resolved becomes null and
      // makes the comparison fail instead of being skipped.
      linked.push_back(maxon::ResolveLinkValue(material, maxon::Id("test.space"), value).GetValueOr(nullptr));
    }
    return linked;
  };
  BaseObject* unnamed = doc->GetFirstObject()->GetNext();
  // The unnamed object is second in the document but linked by the first node, so a mix-up of the
  // two would show.
  EXPECT_EQ(targets(doc.get()), (std::vector<BaseList2D*>{unnamed, doc->GetFirstObject()}));

  hosttest::ClearConsole();
  const nlohmann::json saved = nlohmann::json::parse(hostapp::WriteDocumentJson(doc.get()));
  EXPECT_TRUE(hosttest::ConsoleLines().empty()) << "nothing is left out";
  const nlohmann::json& nodes = saved["materials"][0]["nodeGraphs"][0]["nodes"];
  // The document stated id 7, but the save may give another number. The check is that the object
  // has an id and that the port repeats it.
  ASSERT_TRUE(saved["objects"][1].contains("id")) << saved["objects"].dump();
  EXPECT_EQ(nodes[0]["ports"]["target"], nlohmann::json({{"linkId", saved["objects"][1]["id"]}})) << nodes.dump();
  EXPECT_EQ(nodes[1]["ports"]["target"], nlohmann::json({{"link", "Named"}}));
  DocumentPtr again(hostapp::ParseDocumentJson(saved.dump(), "/tmp", &error));
  ASSERT_NE(again, nullptr) << error;
  // The elements are taken from the new document, so a link that still led into the old one would
  // not match.
  EXPECT_EQ(targets(again.get()), (std::vector<BaseList2D*>{again->GetFirstObject()->GetNext(), again->GetFirstObject()}));
}

TEST_F(DocumentJsonNodeGraphs, BadGraphsNameTheirPlace) {
  // The graph text is a string object here so that it can be joined into the document and
  // shortened for the failure message. Each expected path ends at the port, connection end or key
  // that is wrong, so a user can find it in a large graph.
  const struct {
    std::string graph;
    const char* error;  // start of the message
  } cases[] = {
      {R"({"space": "test.space", "nodes": [{"id": "a", "asset": "no.such.node"}]})", "materials[0].nodeGraphs[0].nodes[0].asset: "},
      {R"({"space": "test.space", "nodes": [{"id": "a", "asset": "test.node", "ports": {"nothing": 1}}]})",
       "materials[0].nodeGraphs[0].nodes[0].ports.nothing: no such port"},
      {R"({"space": "test.space", "nodes": [{"id": "a", "asset": "test.node", "ports": {"tint": "red"}}]})",
       "materials[0].nodeGraphs[0].nodes[0].ports.tint: expected 3 numbers"},
      {R"({"space": "test.space", "nodes": [{"id": "a", "asset": "test.node", "ports": {"on": 1}}]})",
       "materials[0].nodeGraphs[0].nodes[0].ports.on: expected true or false"},
      {R"({"space": "test.space", "nodes": [{"id": "a", "asset": "test.node"}, {"id": "a", "asset": "test.node"}]})",
       "materials[0].nodeGraphs[0].nodes[1].id: listed twice"},
      {R"({"space": "test.space", "nodes": [{"id": "a", "asset": "test.node"}], "connections": [{"from": ["z", "result"], "to": ["a", "amount"]}]})",
       "materials[0].nodeGraphs[0].connections[0].from: no node \"z\""},
      {R"({"nodes": []})", "materials[0].nodeGraphs[0].space: expected a text"},
      {R"({"space": "test.space", "nodes": [{"id": "a", "asset": "test.linking", "ports": {"target": {"linkId": 0}}}]})",
       "materials[0].nodeGraphs[0].nodes[0].ports.target.linkId: expected a positive whole number"},
      {R"({"space": "test.space", "nodes": [{"id": "a", "asset": "test.linking", "ports": {"target": {"linkId": 3}}}]})",
       "materials[0].nodeGraphs[0].nodes[0].ports.target.linkId: no element has the id 3"},
      // Groups: their own ports only without an asset, their connections at their own level
      // (the root's nodes are not seen inside), "" for the group itself only inside it.
      {R"({"space": "test.space", "nodes": [{"id": "a", "asset": "test.node", "inputs": ["i"]}]})",
       "materials[0].nodeGraphs[0].nodes[0]: only a group without an \"asset\" lists its own"},
      {R"({"space": "test.space", "nodes": [{"id": "a", "asset": "test.node", "connections": []}]})",
       "materials[0].nodeGraphs[0].nodes[0].connections: only a group"},
      {R"({"space": "test.space", "nodes": [{"id": "a", "asset": "test.node"},
          {"id": "g", "outputs": ["o"], "nodes": [{"id": "b", "asset": "test.node"}],
           "connections": [{"from": ["a", "result"], "to": ["b", "amount"]}]}]})",
       "materials[0].nodeGraphs[0].nodes[1].connections[0].from: no node \"a\""},
      {R"({"space": "test.space", "nodes": [{"id": "g", "outputs": ["o"], "nodes": [{"id": "b", "asset": "test.node"}],
           "connections": [{"from": ["b", "result"], "to": ["", "x"]}]}]})",
       "materials[0].nodeGraphs[0].nodes[0].connections[0].to: no such port"},
      {R"({"space": "test.space", "nodes": [{"id": "a", "asset": "test.node"}], "connections": [{"from": ["", "result"], "to": ["a", "amount"]}]})",
       "materials[0].nodeGraphs[0].connections[0].from: no node \"\""},
      {R"({"space": "test.space", "nodes": [{"id": "g", "inputs": "i", "nodes": []}]})",
       "materials[0].nodeGraphs[0].nodes[0].inputs: expected a list of port ids"},
  };
  for (const auto& c : cases) {
    std::string error;
    DocumentPtr doc(hostapp::ParseDocumentJson(WithGraph(c.graph), "/tmp", &error));
    EXPECT_EQ(doc, nullptr) << c.graph;
    // Long graphs are cut to 300 characters in the failure message; the comparison itself uses the
    // whole error.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.graph.substr(0, 300) << " -> " << error;
  }
  // Groups nest as deep as children do.
  std::string deep = R"({"space": "test.space", "nodes": [)";
  // 257 groups, one more than allowed. Each opening adds an object and its list of nodes, and the
  // second loop closes both; the pair added when parsing ends the outer list and the graph.
  for (int i = 0; i < 257; ++i) deep += R"({"id": "g", "nodes": [)";
  for (int i = 0; i < 257; ++i) deep += "]}";
  std::string error;
  DocumentPtr doc(hostapp::ParseDocumentJson(WithGraph(deep + "]}"), "/tmp", &error));
  EXPECT_EQ(doc, nullptr);
  // The path in front of this text repeats for each group and is very long, so the test looks for
  // the end of the message anywhere in it.
  EXPECT_NE(error.find(".nodes: groups nest deeper than 256 levels"), std::string::npos) << error;
}

// The renderer's video post, which the example names, comes from the plug-in; here a bare
// registration stands in for it.
struct BareVideoPost : VideoPostData {
  // Gives the host something to create for the type. With no overrides the post does nothing
  // beyond what its base class does, which is enough for a document that merely contains it.
  static NodeData* Alloc() { return NewObjClear<BareVideoPost>(); }
};

// Runs the shipped example from the file through to evaluated geometry, so that a change to the
// format or the loader which breaks it is noticed here.
TEST(DocumentJson, TheCubeExampleLoadsAndEvaluates) {
  constexpr Int32 kRendererVideoPost = 1029988;
  // Registered just when nothing has the id yet: registrations outlast a single test, and the
  // plug-in itself or an earlier run may have provided it.
  if (!FindPlugin(kRendererVideoPost))
    RegisterVideoPostPlugin(kRendererVideoPost, String("Ostrel"), 0, &BareVideoPost::Alloc, String(), 0, 0);
  std::string error;
  // The path starts from the source folder that the build passes in as a macro, so the test does
  // not depend on the folder it is started from.
  DocumentPtr doc(hostapp::LoadDocumentJson(std::string(TAMRIK_SOURCE_DIR) + "/examples/cube.json", &error));
  ASSERT_NE(doc, nullptr) << error;
  // Loading from a file also names the document after it, without the folder.
  EXPECT_EQ(doc->GetDocumentName().GetString(), String("cube.json"));
  BaseObject* camera = doc->SearchObject("Camera");
  BaseObject* cube = doc->SearchObject("Cube");
  ASSERT_TRUE(camera && cube);
  EXPECT_TRUE(camera->IsInstanceOf(Ocamera));
  EXPECT_EQ(cube->GetType(), Ocube);
  auto* tag = static_cast<TextureTag*>(cube->GetTag(Ttexture));
  ASSERT_NE(tag, nullptr);
  // The tag names its material in the file; here that has to have become a link to the very
  // material found by name.
  EXPECT_EQ(tag->GetMaterial(), doc->SearchMaterial("Red"));
  EXPECT_EQ(doc->SearchMaterial("Red")->GetType(), Mmaterial);

  // The cube is a generator, so it has no polygons until the passes have run. Asking for the cache
  // before this call would find nothing to check.
  ASSERT_TRUE(doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_EXTERNALRENDERER));
  BaseObject* cache = cube->GetCache();
  ASSERT_NE(cache, nullptr);
  ASSERT_TRUE(cache->IsInstanceOf(Opolygon));
  // One polygon for each side of the cube.
  EXPECT_EQ(static_cast<PolygonObject*>(cache)->GetPolygonCount(), 6);
  EXPECT_DOUBLE_EQ(doc->GetActiveRenderData()->GetDataInstance()->GetFloat(RDATA_XRES), 320.0);
}

}  // namespace

}  // namespace document_json_test
