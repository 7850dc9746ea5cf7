// Message dispatch of the renderer shader node: type changes, locked values, lobe weights
// that reset the material type, the buttons this node runs itself and request 1003.
#include "ShaderGraphNodeFixture.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "c4d_baseobject.h"
#include "c4d_filerequest.h"
#include "host_testing_app.h"
#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/customgui/ImgPreviewRegistry.h"
#include "plugin/datatypes/OstrelImgPreviewData.h"
#include "plugin/parameters/RenderFilterType.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/TempFolderTree.h"

namespace shader_node_messages_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using Messages = ShaderGraphNodeTest;

// The type can change three ways here: a user edit of parameter 200, a direct SetShaderType call,
// and the rebuild request. Stored values survive as long as the requested type is the one the node
// already has.
TEST_F(Messages, ChoosingAnotherTypeResetsDefaultsButTheSameTypeKeepsTheUsersValues) {
  GvNode* node = master->CreateNode(master->GetRoot(), kOstrelShaderNodeId);
  const Int32 baseColor = Id("standard_surface.base_color");
  // Any value other than the default Vector(1.0) will do; it makes a reset visible further down.
  Data(node).SetVector(baseColor, Vector(0.2, 0.4, 0.6));
  SetByUser(node, 200, GeData(Int32(314733630)));
  EXPECT_EQ(Data(node).GetVector(baseColor), Vector(0.2, 0.4, 0.6)) << "confirming the type it has loses nothing";
  Op(node)->SetShaderType(node, 314733630, false);
  EXPECT_EQ(Data(node).GetVector(baseColor), Vector(0.2, 0.4, 0.6));

  // The edit names the image shader, yet the check below looks at a standard_surface value: the
  // defaults written on a type change are not limited to the new shader's own parameters.
  SetByUser(node, 200, GeData(Int32(262700200)));
  EXPECT_EQ(Op(node)->GetNodeEntryName(node), String("image"));
  EXPECT_EQ(Data(node).GetVector(baseColor), Vector(1.0)) << "another type writes every shader's defaults";

  // The network layer's request does the same; other codes are left to the base.
  Data(node).SetFloat(Id("image.sscale"), 5.0);
  Request(node, 1004);
  EXPECT_DOUBLE_EQ(Data(node).GetFloat(Id("image.sscale")), 5.0);
  // Writing 200 straight into the container bypasses the user-edit path, so nothing is reset until
  // the rebuild request makes the node act on the stored type. The 5.0 left in image.sscale then
  // falls back to 1.0.
  Data(node).SetInt32(200, 314733630);
  Request(node, OSTREL_REQUEST_REBUILD_SHADER_NODE);
  EXPECT_DOUBLE_EQ(Data(node).GetFloat(Id("image.sscale")), 1.0);
  EXPECT_FALSE(Data(node).GetBool(201)) << "SetShaderType made the type fixed";
}

// A lock copies the value being edited to its partners, so the result depends on which parameter
// was touched last. With the lock off, both sides keep their own numbers.
TEST_F(Messages, LockedValuesStayEqual) {
  GvNode* image = Node("image");
  const Int32 sscale = Id("image.sscale"), tscale = Id("image.tscale");
  // tscale is edited first to show that the lock works in both directions, not only from sscale to
  // tscale.
  SetByUser(image, tscale, GeData(2.0));
  EXPECT_DOUBLE_EQ(Data(image).GetFloat(sscale), 2.0) << "image.uniform_scale is on by default";
  SetByUser(image, Id("image.uniform_scale"), GeData(false));
  SetByUser(image, sscale, GeData(3.0));
  EXPECT_DOUBLE_EQ(Data(image).GetFloat(tscale), 2.0);
  // At this point sscale is 3.0 and tscale is 2.0. Switching the lock on has a fixed direction, so
  // tscale takes 3.0 although neither scale was edited in this step.
  SetByUser(image, Id("image.uniform_scale"), GeData(true));
  EXPECT_DOUBLE_EQ(Data(image).GetFloat(tscale), 3.0) << "switching the lock on copies sscale";

  GvNode* surface = Node("standard_surface");
  const Int32 radius = Id("standard_surface.subsurface_radius");
  // The starting value has three equal components, so the edit to (1, 3, 1) changes y alone. The
  // changed component wins and is spread to the others, giving (3, 3, 3); spreading x would have
  // given (1, 1, 1).
  Data(surface).SetVector(radius, Vector(1.0));
  SetByUser(surface, radius, GeData(Vector(1.0, 3.0, 1.0)));
  EXPECT_EQ(Data(surface).GetVector(radius), Vector(3.0));
}

// A preset describes a complete material, so a hand edit of a single weight must take the material
// type from 1 to 0 without disturbing the remaining parameters.
TEST_F(Messages, ChangingALobeByHandLeavesTheMaterialPreset) {
  // materialType holds the id of the material type parameter, which differs between the two
  // surface shaders, and not the value stored in it.
  struct Case {
    const char* entry;
    const char* weight;
    Int32 materialType;
  };
  const Case cases[] = {
      {"standard_surface", "metalness", 1630484996},    {"standard_surface", "thin_walled", 1630484996},
      {"openpbr_surface", "base_metalness", 922591039}, {"openpbr_surface", "subsurface_weight", 922591039},
  };
  for (const Case& c : cases) {
    GvNode* node = Node(c.entry);
    // The precondition matters: if the material type already started at 0, the check after the
    // edit would pass without the node having done anything.
    ASSERT_EQ(Data(node).GetInt32(c.materialType), 1) << c.entry;
    const Int32 coat = Id(std::string(c.entry) + ".coat_color");
    // The coat colour goes directly into the container, so it does not count as a user edit and
    // the weight below is the only thing that can leave the preset.
    Data(node).SetVector(coat, Vector(0.5));
    SetByUser(node, Id(std::string(c.entry) + "." + c.weight), GeData(1.0));
    EXPECT_EQ(Data(node).GetInt32(c.materialType), 0) << c.weight;
    EXPECT_EQ(Data(node).GetVector(coat), Vector(0.5)) << "other lobes stay";
  }
}

// One button selects the contour filter and the other returns to the gaussian one. Each is pressed
// twice, because repeating a press must not rebuild settings that are already right.
TEST_F(Messages, ContourButtonsSetTheFilterOnceAndKeepItsSettings) {
  GvNode* toon = Node("toon");
  Press(toon, 832805235);
  ASSERT_EQ(GetRenderFilterType(doc), 1874919788);
  BaseContainer* settings = GetVideoPostContainer(kRendererVideoPostId, doc, false);
  ASSERT_NE(settings, nullptr);
  auto* filter = static_cast<OstrelFilterData*>(GetContainerCustomDataWritable(*settings, 1102, kOstrelFilterDataType));
  ASSERT_NE(filter, nullptr);
  // Parameter 4242 serves as a marker. If the second press wrote a fresh filter, the 7.0 stored
  // here would be lost.
  filter->params.SetFloat(4242, 7.0);
  Press(toon, 832805235);
  // The filter is fetched again instead of reusing the earlier pointer, since a press that
  // replaced the custom data would leave that pointer referring to the old object.
  filter = static_cast<OstrelFilterData*>(GetContainerCustomDataWritable(*settings, 1102, kOstrelFilterDataType));
  EXPECT_DOUBLE_EQ(filter->params.GetFloat(4242), 7.0) << "the second press changes nothing";

  Press(toon, 279719536);
  EXPECT_EQ(GetRenderFilterType(doc), 1059474203) << "back to the gaussian filter";
  Press(toon, 279719536);
  EXPECT_EQ(GetRenderFilterType(doc), 1059474203);
}

TEST_F(Messages, EditOpensOnlyImageFilesAndLocateShowsThem) {
  // The file holds plain text under an image name, so opening it cannot depend on its contents
  // being a readable picture.
  const std::string picture = folders.AddFile("tex/wood.png", "not really");
  const std::string script = folders.AddFile("tex/run.sh", "#!/bin/sh\n");
  GvNode* image = Node("image");
  // The shown string combines the action recorded by the test host, "open" or "show", with the
  // full path.
  struct Case {
    std::string file;
    Int32 button;
    std::string shown;
  };
  const Case cases[] = {
      {picture, 474864004, "open " + picture},   // edit: the default application
      {picture, 1444064338, "show " + picture},  // locate: the file browser
      {script, 474864004, "show " + script},     // edit of a file that is no image: only shown
  };
  for (const Case& c : cases) {
    // The record of shown files is cleared for each case, because the comparison below expects
    // exactly one entry.
    hosttest::ResetUserInterface();
    Data(image).SetFilename(Id("image.filename"), Filename(c.file.c_str()));
    Press(image, c.button);
    EXPECT_EQ(hosttest::ShownFiles(), std::vector<std::string>{c.shown}) << c.file;
  }
  hosttest::ResetUserInterface();
  hosttest::ClearConsole();
  TempFolderTree folder;
  // A path with no file behind it must be neither opened nor shown; the only trace is a console
  // line that names the path.
  const std::string missing = folder.MissingPath("file.png");
  Data(image).SetFilename(Id("image.filename"), Filename(missing.c_str()));
  Press(image, 474864004);
  EXPECT_TRUE(hosttest::ShownFiles().empty());
  const auto lines = hosttest::ConsoleLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.find("File not found: " + missing) != std::string::npos; }));
}

TEST_F(Messages, ReloadRefreshesThePreviewAndTellsTheMaterial) {
  const std::string picture = folders.AddFile("tex/wood.png", "x");
  GvNode* image = Node("image");
  // The file name is set as a user edit because the preview data is brought into step by the
  // node's reaction to that edit.
  SetByUser(image, Id("image.filename"), GeData(Filename(picture.c_str())));
  const auto* preview = static_cast<const OstrelImgPreviewData*>(GetContainerCustomData(Data(image), 581942520, 1037732));
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->file.GetString().GetUtf8(), picture) << "the preview follows the file";
  // An entry is placed in the registry by hand so that the reload has something to drop. The
  // lookup after the press uses the same 120, since an entry is asked for by file and that number
  // together.
  GetImgPreviewRegistry().AddLoadedPreview(ResolveImgPreviewPath(*preview), 120);
  // The request counter is compared with its value before the press, so earlier requests do not
  // matter and exactly one new one is required.
  const int changes = shader_doubles::NodeChangedRequests();
  // Events left over from setting the file name are discarded, so the one found below must come
  // from the reload button.
  hosttest::ClearPostedSpecialEvents();
  Press(image, 1220773139);
  EXPECT_FALSE(GetImgPreviewRegistry().Contains(Filename(picture.c_str()), 120));
  EXPECT_EQ(shader_doubles::NodeChangedRequests(), changes + 1);
  const auto events = hosttest::PostedSpecialEvents();
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& e) { return e.id == 1037731 && e.p1 == 1051; }));
}

TEST_F(Messages, SwapButtonsExchangeTheTwoInputs) {
  GvNode* mix = Node("mix_rgba");
  const Int32 input1 = Id("mix_rgba.input1"), input2 = Id("mix_rgba.input2");
  Data(mix).SetVector(input1, Vector(1, 0, 0));
  Data(mix).SetVector(input2, Vector(0, 0, 1));
  GvNode* flat = Node("flat");
  // Only input1 is wired. The swap therefore has to move a connection to input2 as well as
  // exchange the two stored colours.
  Connect(flat, mix, input1);
  Press(mix, 1151762919);
  EXPECT_EQ(Data(mix).GetVector(input1), Vector(0, 0, 1));
  EXPECT_EQ(Data(mix).GetVector(input2), Vector(1, 0, 0));
  GvNode* source = nullptr;
  GvPort* port = nullptr;
  OstrelShaderNetwork::GetGvInputSource(mix, input2, source, port);
  EXPECT_EQ(source, flat);
}

}  // namespace

namespace {

// Freeing a node also happens when a document is torn down or undo steps are trimmed: the
// document's AOV objects are the user's and stay.
TEST_F(Messages, ConvertButtonsReplaceTheNodeByOneOfItsSuccessor) {
  // The value is stored under the id in from on the old node and expected under the id in to on
  // its successor. The ids are listed separately because names need not match: the displacement
  // shader receives its value under normal_displacement.input.
  struct Case {
    const char* entry;
    Int32 button;
    Int32 from;
    GeData value;
    const char* successor;
    Int32 to;
  };
  const Case cases[] = {
      {"standard_surface", 112455460, Id("standard_surface.base_color"), GeData(Vector(0.1, 0.2, 0.3)), "openpbr_surface",
       Id("openpbr_surface.base_color")},
      {"standard", 663955035, Id("standard.Kd_color"), GeData(Vector(0.4, 0.5, 0.6)), "standard_surface",
       Id("standard_surface.base_color")},
      {"normal_displacement", 751292853, Id("normal_displacement.displacement"), GeData(0.4), "displacement",
       Id("normal_displacement.input")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    GvNode* old = Node(c.entry, "old");
    Data(old).SetData(c.from, c.value);
    // The counter is read before the press because it keeps running from case to case; only an
    // increase matters.
    const Int32 events = hosttest::EventAddCount();
    Press(old, c.button);
    std::vector<GvNode*> nodes;
    OstrelShaderNetwork::CollectGvNodes(master, nodes);
    // A single node means that the old one was removed and one replacement was made. The assertion
    // stops the test before nodes[0] could be read from an empty list.
    ASSERT_EQ(nodes.size(), 1u) << "the old node is gone";
    GvNode* made = nodes[0];
    EXPECT_EQ(made->GetName().GetUtf8(), "old_converted");
    EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(made), Id(c.successor));
    EXPECT_EQ(Data(made).GetData(c.to), c.value);
    EXPECT_GT(hosttest::EventAddCount(), events) << "the host is asked to refresh";
    // The replacement is removed by hand, otherwise the next case would find two nodes in the
    // network and fail its count.
    OstrelShaderNetwork::RemoveGvNode(made);
  }
}

TEST_F(Messages, FreeingAnAovWriteNodeLeavesTheAovObjects) {
  // The driver and AOV object types have to be registered before Alloc can create objects of them.
  HostTestRegisterForProcess([] { return RegisterDriver() && RegisterAovObject(); });
  BaseObject* driver = BaseObject::Alloc(kOstrelDriverObjectId);
  ASSERT_NE(driver, nullptr);
  doc->InsertObject(driver, nullptr, nullptr);
  BaseObject* aov = BaseObject::Alloc(kOstrelAovObjectId);
  ASSERT_NE(aov, nullptr);
  aov->SetName(String("mask"));
  aov->InsertUnder(driver);
  GvNode* writer = Node("aov_write_rgb");
  Data(writer).SetString(Id("aov_write_rgb.aov_name"), String("mask"));
  // The name is stored in both places the node keeps it, and it equals the AOV object's name, so a
  // cleanup that looked for objects by name would find this one.
  Data(writer).SetString(9998, String("mask"));
  GvPortDescription pd;
  writer->GetPortDescription(GV_PORT_OUTPUT, 0, &pd);
  master->FreeNode(writer);
  ASSERT_NE(driver->GetDown(), nullptr);
  EXPECT_EQ(driver->GetDown()->GetName(), String("mask"));
}

}  // namespace

namespace {

// The host collecting a document's files: an image with timing names the frames of its
// range, one without names its own file.
TEST_F(Messages, AnImageWithTimingNamesTheFramesOfItsRange) {
  // Adding 1000 and dropping the first digit pads the frame to three places: 9 becomes 1009 and
  // then "009". Frames 9 and 13 lie just outside the range 10 to 12, so a range that reaches one
  // too far is noticed.
  for (int frame = 9; frame <= 13; ++frame) folders.AddFile("seq/tex." + std::to_string(1000 + frame).substr(1) + ".png", "x");
  GvNode* image = Node("image");
  Data(image).SetFilename(Id("image.filename"), Filename(folders.Path("seq/tex.010.png").c_str()));
  struct Case {
    bool timing;
    Int32 from, to;
    std::vector<std::string> files;
  };
  // The first two cases share the same range and differ only in the timing switch, which shows
  // that the stored range is ignored while timing is off.
  const Case cases[] = {
      {true, 10, 12, {"tex.010.png", "tex.011.png", "tex.012.png"}},
      {false, 10, 12, {"tex.010.png"}},
      // An inverted range gives no frames: the whole sequence is named.
      {true, 12, 10, {"tex.009.png", "tex.010.png", "tex.011.png", "tex.012.png", "tex.013.png"}},
  };
  for (const Case& c : cases) {
    Data(image).SetBool(Id("image.timing_enable"), c.timing);
    Data(image).SetInt32(Id("image.timing_from"), c.from);
    Data(image).SetInt32(Id("image.timing_to"), c.to);
    // A new request is used for every case, because the entries of an earlier one would otherwise
    // be counted again.
    FileListRequest request;
    request.document = doc;
    image->Message(MSG_COLLECT_FILES, &request);
    // The files come in the folder listing's order.
    std::multiset<std::string> names;
    for (const FileListEntry& entry : request.entries) names.insert(entry.file.GetFileString().GetUtf8());
    // Comparing multisets ignores the order but still counts repeats, so a frame that is named
    // twice fails. Only the file part of each path is compared, not its folder.
    EXPECT_EQ(names, std::multiset<std::string>(c.files.begin(), c.files.end())) << c.timing << " " << c.from << ".." << c.to;
  }
}

}  // namespace

}  // namespace shader_node_messages_test
