// Writing and reading the shader-network material, and the upgrade of older networks.
#include <gtest/gtest.h>

#include <vector>

#include "plugin/datatypes/OstrelMatPreviewData.h"
#include "plugin/material/ShaderNetworkUpgrade.h"
#include "plugin/shader/GvNodeIds.h"
#include "NetworkMaterialFixture.h"

namespace network_load_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kCurrentLevel = 1000167;

class NetworkLoad : public NetworkMaterialTest {
protected:
  std::vector<unsigned char> Written(BaseMaterial* m) {
    HyperFile file;
    EXPECT_TRUE(m->Write(&file));
    return file.GetBytes();
  }
  // A new material read from the bytes at a level; null when Read failed.
  BaseMaterial* ReadBack(std::vector<unsigned char> bytes, Int32 level) {
    BaseMaterial* m = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
    HyperFile file(std::move(bytes));
    if (!m->Read(&file, level)) {
      BaseMaterial::Free(m);
      return nullptr;
    }
    doc->InsertMaterial(m);
    return m;
  }
  static SwatchCache& Swatch(BaseMaterial* m) {
    return static_cast<OstrelShaderNetworkMaterial*>(m->GetNodeData())->GetSwatchCache();
  }
  void GiveSwatch(Int32 w, Int32 h) {
    SwatchCache& swatch = Swatch(material);
    swatch.bitmap = BaseBitmap::Alloc();
    ASSERT_EQ(swatch.bitmap->Init(w, h, 24), IMAGERESULT_OK);
    for (Int32 y = 0; y < h; ++y)
      for (Int32 x = 0; x < w; ++x) swatch.bitmap->SetPixel(x, y, x * 40, y * 60, 255 - x);
  }
  static GvNodeMaster* Master(BaseMaterial* m) { return OstrelShaderNetwork::GetNodeMaster(m); }
  static GvNode* NodeNamed(BaseMaterial* m, const char* name) {
    std::vector<GvNode*> nodes;
    OstrelShaderNetwork::CollectGvNodes(Master(m), nodes);
    for (GvNode* node : nodes)
      if (Name(node) == name) return node;
    return nullptr;
  }
};

TEST_F(NetworkLoad, AWrittenMaterialKeepsItsNetworkSwatchAndNodeIds) {
  GvNode* image = Add("image", nullptr, "Wood");
  GvNode* lambert = Add("lambert", nullptr, "Base");
  OstrelShaderNetwork::ConnectGvNodes(image, 0, lambert, Id("lambert.Kd_color"));
  OstrelShaderNetwork::ConnectToGvRoot(lambert, 0, OSTREL_ROOT_PORT_SHADER);
  ASSERT_EQ(OstrelShaderNetwork::GetGvShaderRootNode(master), lambert);
  AssignGvNodeIds({image, lambert});
  const Int32 imageId = GetGvNodeId(image);
  GiveSwatch(3, 2);
  Swatch(material).rendered = false;

  BaseMaterial* read = ReadBack(Written(material), kCurrentLevel);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Name(OstrelShaderNetwork::GetGvShaderRootNode(Master(read))), "Base");
  EXPECT_EQ(Name(Source(NodeNamed(read, "Base"), Id("lambert.Kd_color"))), "Wood");
  EXPECT_EQ(GetGvNodeId(NodeNamed(read, "Wood")), imageId);
  const SwatchCache& swatch = Swatch(read);
  ASSERT_NE(swatch.bitmap, nullptr);
  ASSERT_EQ(swatch.bitmap->GetBw(), 3);
  ASSERT_EQ(swatch.bitmap->GetBh(), 2);
  for (Int32 y = 0; y < 2; ++y)
    for (Int32 x = 0; x < 3; ++x) {
      std::uint16_t r = 0, g = 0, b = 0;
      swatch.bitmap->GetPixel(x, y, &r, &g, &b);
      EXPECT_EQ(r, x * 40);
      EXPECT_EQ(g, y * 60);
      EXPECT_EQ(b, 255 - x);
    }
  EXPECT_FALSE(swatch.rendered);
  EXPECT_TRUE(read->GetDataInstance()->GetBool(203)) << "203 says no swatch was rendered";
  EXPECT_EQ(GetMatPreviewData(read)->material, read) << "the preview record points at the read material";
}

TEST_F(NetworkLoad, WithoutASwatchNoImageIsStoredOrRead) {
  const std::vector<unsigned char> bytes = Written(material);
  BaseMaterial* read = ReadBack(bytes, kCurrentLevel);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Swatch(read).bitmap, nullptr);
  EXPECT_TRUE(Swatch(read).rendered);
  EXPECT_FALSE(read->GetDataInstance()->GetBool(203, true));
  GiveSwatch(2, 2);
  EXPECT_GT(Written(material).size(), bytes.size());
}

TEST_F(NetworkLoad, ACutFileFailsWithOneErrorLineWhereverItEnds) {
  Add("image", nullptr, "Wood");
  GiveSwatch(2, 2);
  const std::vector<unsigned char> whole = Written(material);
  // Anywhere after the network's start; an empty file holds no network at all (a document
  // stored as JSON at a level) and loads.
  for (size_t n : {size_t{8}, whole.size() / 4, whole.size() / 2, whole.size() - 40, whole.size() - 1}) {
    SCOPED_TRACE(n);
    hosttest::ClearConsole();
    EXPECT_EQ(ReadBack(std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<long>(n)), kCurrentLevel),
              nullptr);
    EXPECT_LE(ErrorLinesWith("Net"), 1);
  }
  EXPECT_NE(ReadBack(whole, kCurrentLevel), nullptr);
}

TEST_F(NetworkLoad, SwatchCacheIsReadAsItsLevelStoresIt) {
  // Level 1000016 always stored an image, whatever its first Bool says.
  HyperFile old;
  ASSERT_TRUE(material->Write(&old));
  GiveSwatch(2, 1);
  HyperFile withImage;
  ASSERT_TRUE(material->Write(&withImage));
  std::vector<unsigned char> bytes = withImage.GetBytes();
  // The Bool before the image is the first Bool after the network: find it as the byte
  // where the two files first differ, one value before the image block.
  const std::vector<unsigned char>& plain = old.GetBytes();
  size_t differ = 0;
  while (differ < plain.size() && plain[differ] == bytes[differ]) ++differ;
  ASSERT_LT(differ, plain.size());
  bytes[differ] = plain[differ];  // the Bool now says "no image"
  BaseMaterial* at16 = ReadBack(bytes, 1000016);
  ASSERT_NE(at16, nullptr);
  ASSERT_NE(Swatch(at16).bitmap, nullptr);
  EXPECT_EQ(Swatch(at16).bitmap->GetBw(), 2);
  EXPECT_EQ(ReadBack(bytes, 1000017), nullptr) << "later levels take the Bool at its word";
}

// Stages A and B of old networks: moved and removed ports.
TEST_F(NetworkLoad, OldPortsMoveToTheirNewNames) {
  struct Case {
    const char* type;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"mix_rgba", "mix.input1", "mix_rgba.input1"},
      {"mix_rgba", "mix.mix", "mix_rgba.mix"},
      {"ray_switch_shader", "ray_switch.refraction", "ray_switch_shader.specular_transmission"},
      {"ray_switch_shader", "ray_switch.glossy", "ray_switch_shader.specular_reflection"},
      {"image", "image.missing_tile_color", "image.missing_texture_color"},
      {"normal_map", "normal_map.normal_map", "normal_map.input"},
      // A stored "switch" reaches these stages as the "switch_rgba" its own read made it.
      {"switch_rgba", "switch.index", "switch_rgba.index"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.from);
    BaseMaterial* m = AddMaterial("Old");
    GvNode* node = Add(c.type, Master(m), "node");
    GvNode* source = Add("lambert", Master(m), "source");
    ConnectAsStored(source, node, Id(c.from));
    node->AddPort(GV_PORT_INPUT, Id("mix.input2"), false);
    BaseMaterial* read = ReadBack(Written(m), 1000100);
    ASSERT_NE(read, nullptr);
    GvNode* upgraded = NodeNamed(read, "node");
    EXPECT_EQ(Name(Source(upgraded, Id(c.to))), "source");
    EXPECT_EQ(upgraded->GetInPortFirstMainID(Id(c.from)), nullptr);
    EXPECT_NE(upgraded->GetInPortFirstMainID(Id("mix.input2")), nullptr) << "unconnected ports stay";
    // A current file is left alone.
    BaseMaterial* current = ReadBack(Written(m), kCurrentLevel);
    EXPECT_EQ(Name(Source(NodeNamed(current, "node"), Id(c.from))), "source");
  }
}

// A host that hands the material its level with a file that holds nothing of it (a
// document whose settings the host read itself), or with no file at all, still gets an
// upgraded network and a true answer, without an error line.
TEST_F(NetworkLoad, AFileWithoutANetworkStillUpgradesTheOneTheMaterialHolds) {
  for (const bool withFile : {true, false}) {
    SCOPED_TRACE(withFile);
    BaseMaterial* m = AddMaterial("Old");
    GvNode* node = Add("mix_rgba", Master(m), "mix");
    GvNode* source = Add("lambert", Master(m), "source");
    ConnectAsStored(source, node, Id("mix.input1"));
    Swatch(m).rendered = false;
    hosttest::ClearConsole();
    HyperFile nothingStored;
    EXPECT_TRUE(m->GetNodeData()->Read(m, withFile ? &nothingStored : nullptr, 1000100));
    EXPECT_EQ(Name(Source(node, Id("mix_rgba.input1"))), "source");
    EXPECT_EQ(node->GetInPortFirstMainID(Id("mix.input1")), nullptr);
    EXPECT_TRUE(m->GetDataInstance()->GetBool(203));
    EXPECT_EQ(ErrorLinesWith("Old"), 0);
  }
}

TEST_F(NetworkLoad, SwitchNodesKeepAllTwentySources) {
  // A stored "switch" reaches the stages as the "switch_rgba" its own read made it, with
  // its old ports still connected.
  GvNode* node = Add("switch_rgba", nullptr, "switch");
  for (int i = 1; i <= 21; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "switch.input%d", i);
    GvNode* source = Add("lambert", nullptr, name);
    ConnectAsStored(source, node, Id(name));
  }
  BaseMaterial* read = ReadBack(Written(material), 1000101);
  ASSERT_NE(read, nullptr);
  GvNode* upgraded = NodeNamed(read, "switch");
  for (int i = 1; i <= 19; ++i) {
    char from[32], to[32];
    std::snprintf(from, sizeof from, "switch.input%d", i);
    std::snprintf(to, sizeof to, "switch_rgba.input%d", i);
    EXPECT_EQ(Name(Source(upgraded, Id(to))), from);
  }
  // The renderer's switch has inputs 0 to 19: input 20 finds no port to move to and keeps
  // its source where it was rather than losing it.
  EXPECT_EQ(Name(Source(upgraded, Id("switch.input20"))), "switch.input20");
  EXPECT_EQ(Name(Source(upgraded, Id("switch.input21"))), "switch.input21") << "input 21 is never looked at";
}

TEST_F(NetworkLoad, BumpNodesHandTheirSurfaceToTheirConsumers) {
  GvNode* standard = Add("standard", nullptr, "surface");
  // The renderer no longer knows "standard": its normal input is the one the file stored.
  standard->AddPort(GV_PORT_INPUT, Id("standard.normal"), false);
  GvNode* bump = Add("bump2d", nullptr, "bump");
  ConnectAsStored(standard, bump, Id("bump2d.shader"));
  OstrelShaderNetwork::ConnectToGvRoot(bump, 0, OSTREL_ROOT_PORT_SHADER);
  BaseMaterial* read = ReadBack(Written(material), 1000101);
  ASSERT_NE(read, nullptr);
  GvNode* surface = NodeNamed(read, "surface");
  GvNode* upgraded = NodeNamed(read, "bump");
  EXPECT_EQ(OstrelShaderNetwork::GetGvShaderRootNode(Master(read)), surface);
  EXPECT_EQ(Source(surface, Id("standard.normal")), upgraded);
  EXPECT_EQ(upgraded->GetInPortFirstMainID(Id("bump2d.shader")), nullptr);
}

TEST_F(NetworkLoad, NormalMapsWithLinearImagesMarkThem) {
  GvNode* image = Add("image", nullptr, "img");
  image->GetOpContainerInstance()->SetString(Id("image.color_space"), String("sRGB"));
  GvNode* normal = Add("normal_map", nullptr, "nm");
  normal->GetOpContainerInstance()->SetBool(4507183, true);
  ConnectAsStored(image, normal, Id("normal_map.normal_map"));
  BaseMaterial* read = ReadBack(Written(material), 1000050);
  ASSERT_NE(read, nullptr);
  // Marked "linear", the image then reads the normal map's data input raw, as every linear
  // image of an old network does; an unmarked "sRGB" image would have kept its colour space.
  EXPECT_EQ(StringToStdString(NodeNamed(read, "img")->GetOpContainerInstance()->GetString(Id("image.color_space"))),
            "raw");
  EXPECT_EQ(Name(Source(NodeNamed(read, "nm"), Id("normal_map.input"))), "img");
}

TEST_F(NetworkLoad, AlphaModeComesFromTheOldLinksBeforeLevel1000123) {
  BaseMaterial* alphaMaterial = AddMaterial("Alpha");
  struct Case {
    bool shader;
    bool material;
    Int32 level;
    Int32 mode;
    bool useImageAlpha;
  };
  const Case cases[] = {
      {false, false, 1000122, 0, false},
      {true, false, 1000122, 1, false},
      {true, true, 1000122, 3, false},
      {true, true, 1000123, 2, true},  // the stored mode stays from this level on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    BaseContainer* data = material->GetDataInstance();
    data->SetInt32(211, 2);
    data->SetBool(212, true);
    data->SetLink(206, c.shader ? static_cast<BaseList2D*>(alphaMaterial) : nullptr);
    data->SetLink(209, c.material ? static_cast<BaseList2D*>(alphaMaterial) : nullptr);
    // Links do not survive this host's files, so the stage runs on the material in place.
    UpgradeShaderNetwork(material, master, c.level);
    BaseMaterial* m = material;
    EXPECT_EQ(m->GetDataInstance()->GetInt32(211), c.mode);
    EXPECT_EQ(m->GetDataInstance()->GetBool(212), c.useImageAlpha);
  }
}

// Stage D: images stored as linear take the colour space of the input they feed.
TEST_F(NetworkLoad, LinearImagesOfOldNetworksTakeTheColorSpaceOfWhatTheyFeed) {
  struct Case {
    const char* stored;
    const char* consumer;  // null: the root's displacement port
    const char* input;
    Int32 level;
    const char* expected;
  };
  const Case cases[] = {
      {"linear", "bump2d", "bump2d.bump_map", 1000150, "raw"},
      {"linear sRGB", "bump3d", "bump3d.bump_map", 1000123, "raw"},
      {"", nullptr, nullptr, 1000150, "raw"},
      {"linear", "normal_map", "normal_map.input", 1000100, "raw"},  // entered from stage A
      {"sRGB", "bump2d", "bump2d.bump_map", 1000150, "sRGB"},       // the user's choice stays
      {"linear", "standard_surface", "standard_surface.base_color", 1000150, "linear"},  // a colour input keeps it
      {"linear", "standard_surface", "standard_surface.specular_roughness", 1000150, "raw"},
      {"Linear", "bump2d", "bump2d.bump_map", 1000150, "Linear"},   // compared exactly
      {"linear", "bump2d", "bump2d.bump_map", 1000151, "linear"},   // current enough: untouched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " -> " + (c.consumer ? c.consumer : "root") + " @" + std::to_string(c.level));
    BaseMaterial* m = AddMaterial("Old");
    GvNode* image = Add("image", Master(m), "img");
    image->GetOpContainerInstance()->SetString(Id("image.color_space"), String(c.stored));
    if (c.consumer) {
      GvNode* consumer = Add(c.consumer, Master(m), "consumer");
      OstrelShaderNetwork::ConnectGvNodes(image, 0, consumer, Id(c.input));
    } else {
      OstrelShaderNetwork::ConnectToGvRoot(image, 0, OSTREL_ROOT_PORT_DISPLACEMENT);
    }
    BaseMaterial* read = ReadBack(Written(m), c.level);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(StringToStdString(NodeNamed(read, "img")->GetOpContainerInstance()->GetString(Id("image.color_space"))),
              c.expected);
  }
}

}  // namespace

}  // namespace network_load_test
