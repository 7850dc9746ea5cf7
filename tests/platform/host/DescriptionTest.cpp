// Element descriptions, scene-hook branches, the script list, file requests and the
// resolution of asset URLs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <unistd.h>

#include "c4d.h"
#include "host_testing.h"

namespace description_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

constexpr Int32 kPlainObject = 1990101;      // description named at registration
constexpr Int32 kRegisteredObject = 1990102; // description registered by id, plug-in adds one
constexpr Int32 kSelfBuiltObject = 1990103;  // plug-in builds the whole description
constexpr Int32 kGeneratorObject = 1990104;  // a generator: the host adds its "Enabled" switch
constexpr Int32 kSwatchType = 1990105;       // a data type with a resource symbol of its own
constexpr Int32 kNamesGui = 1990106;         // a custom GUI with a symbol, showing texts
constexpr Int32 kSwatchGui = 1990107;        // the swatch type's own GUI

// A data type whose parameters start as the type says: not animated, shown in its own GUI.
struct SwatchType : CustomDataTypeClass {
  Int32 GetId() override { return kSwatchType; }
  CustomDataType* AllocData() override { return nullptr; }
  void FreeData(CustomDataType*) override {}
  Bool CopyData(const CustomDataType*, CustomDataType*, AliasTrans*) override { return true; }
  Int32 Compare(const CustomDataType*, const CustomDataType*) override { return 0; }
  Bool WriteData(const CustomDataType*, HyperFile*) override { return true; }
  Bool ReadData(CustomDataType*, HyperFile*, Int32) override { return true; }
  const Char* GetResourceSym() override { return "TEST_SWATCH"; }
  void GetDefaultProperties(BaseContainer& settings) override {
    settings.SetInt32(10, 0);
    settings.SetInt32(DESC_CUSTOMGUI, kSwatchGui);
  }
};

// A GUI of its own symbol that shows texts and takes one flag word.
struct NamesGui : CustomGuiData {
  Int32 GetId() override { return kNamesGui; }
  BaseCustomGui* Alloc(const BaseContainer&, GeDialog*, Int32) override { return nullptr; }
  void Free(BaseCustomGui*) override {}
  const Char* GetResourceSym() override { return "TEST_NAMES"; }
  CustomProperty* GetProperties() override { return properties; }
  Int32 GetResourceDataType(const Int32*& table) override {
    static const Int32 types[] = {DTYPE_STRING};
    table = types;
    return 1;
  }
  CustomProperty properties[2] = {{CUSTOMTYPE_FLAG, 2000, "SHOW_NONE"}, {CUSTOMTYPE_END, 0, nullptr}};
};

struct InertObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<InertObject>(); }
};

// Adds a parameter after the host loaded nothing yet (the host appends its own afterwards).
struct AddingObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<AddingObject>(); }
  Bool GetDDescription(const GeListNode*, Description* description, DESCFLAGS_DESC&) const override {
    BaseContainer settings;
    settings.SetString(DESC_NAME, String("Added"));
    return description->SetParameter(DescID(DescLevel(3000, DTYPE_REAL, 0)), settings, DescID());
  }
};

// Loads its resource itself, then adds a vector in metres, and says it is done.
struct BuildingObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<BuildingObject>(); }
  Bool GetDDescription(const GeListNode*, Description* description, DESCFLAGS_DESC& flags) const override {
    if (!description->LoadDescription(String("plain_object"))) return false;
    BaseContainer settings;
    settings.SetInt32(DESC_UNIT, DESC_UNIT_METER);
    description->SetParameter(DescID(DescLevel(3001, DTYPE_VECTOR, 0)), settings, DescID());
    flags = flags | DESCFLAGS_DESC_LOADED;
    return true;
  }
};

// Counts the host's word that its "Enabled" switch changed.
struct SwitchedGenerator : ObjectData {
  static NodeData* Alloc() { return NewObjClear<SwitchedGenerator>(); }
  Bool Message(GeListNode*, Int32 type, void*) override {
    if (type == MSG_ENABLED_SWITCH_CHANGED) ++switched;
    return true;
  }
  int switched = 0;
};

std::vector<Int32> BrowseIds(Description& description) {
  std::vector<Int32> ids;
  void* handle = description.BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID id, group;
  while (description.GetNext(handle, &settings, id, group)) ids.push_back(id[0].id);
  description.BrowseFree(handle);
  EXPECT_EQ(handle, nullptr);
  return ids;
}

class Descriptions : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("description_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "res" / "description");
    std::ofstream(root_ / "res/description/plain_object.res")
        << "DESCRIPTION plain_object\nINCLUDE Obase\nINCLUDE plain_object\nGROUP 1000 \"Main\" {\n"
           "  BOOL 1001 \"On\" DEFAULT 1\n"
           "  LONG 1002 \"Mode\" DEFAULT 1 MIN 0 MAX 3 CYCLE 0 \"A\" 1 \"B\"\n"
           "  SEPARATOR\n"
           "  VECTOR 1003 \"Offset\" DEFAULT \"1 2 3\" UNIT METER\n"
           "  VECTOR 1004 \"Angles\" UNIT DEGREE\n"
           "  REAL 1005 \"Amount\" DEFAULT lots UNIT PERCENT\n"
           "}\nFILENAME 1006 \"File\"\n";
    ASSERT_TRUE(resource_.Init(Filename(String(root_.string()))));
    if (!FindPlugin(kPlainObject)) {
      ASSERT_TRUE(RegisterObjectPlugin(kPlainObject, String("Plain"), 0, &InertObject::Alloc, String("plain_object"), nullptr, 0));
      ASSERT_TRUE(RegisterObjectPlugin(kRegisteredObject, String("Registered"), 0, &AddingObject::Alloc, String(), nullptr, 0));
      ASSERT_TRUE(RegisterDescription(kRegisteredObject, String("plain_object")));
      ASSERT_TRUE(RegisterObjectPlugin(kSelfBuiltObject, String("Self"), 0, &BuildingObject::Alloc, String(), nullptr, 0));
      ASSERT_TRUE(RegisterObjectPlugin(kGeneratorObject, String("Generator"), OBJECT_GENERATOR, &SwitchedGenerator::Alloc,
                                       String("plain_object"), nullptr, 0));
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  GeResource resource_;
};

TEST_F(Descriptions, ResourceParametersFollowTheIncludedBaseInOrder) {
  BaseObject* op = BaseObject::Alloc(kPlainObject);
  ASSERT_NE(op, nullptr);
  hosttest::ClearConsole();
  Description description;
  ASSERT_TRUE(op->GetDescription(&description, DESCFLAGS_DESC_NONE));
  // The object base first; the resource including itself adds nothing twice.
  EXPECT_EQ(BrowseIds(description), (std::vector<Int32>{900, 901, 902, 903, 904, 905, 1000, 1001, 1002, 1003, 1004, 1005, 1006}));

  const BaseContainer* mode = description.GetParameterI(DescID(1002));
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->GetString(DESC_NAME), String("Mode"));
  EXPECT_EQ(mode->GetInt32(DESC_DEFAULT), 1);
  EXPECT_EQ(mode->GetInt32(DESC_MAX), 3);
  ASSERT_NE(mode->GetContainerInstance(DESC_CYCLE), nullptr);
  EXPECT_EQ(mode->GetContainerInstance(DESC_CYCLE)->GetString(1), String("B"));
  EXPECT_EQ(description.GetParameterI(DescID(1003))->GetVector(DESC_DEFAULT), Vector(1, 2, 3));
  EXPECT_EQ(description.GetParameterI(DescID(1003))->GetInt32(DESC_UNIT), 0x666D6574);
  EXPECT_EQ(description.GetParameterI(DescID(903))->GetInt32(DESC_UNIT), DESC_UNIT_METER);
  EXPECT_EQ(description.GetParameterI(DescID(1004))->GetInt32(DESC_UNIT), DESC_UNIT_DEGREE);
  // A default that does not fit the type is left out and reported.
  EXPECT_EQ(description.GetParameterI(DescID(1005))->GetType(DESC_DEFAULT), DA_NIL);
  EXPECT_EQ(hosttest::ConsoleLines().size(), 1u);

  // Ids carry their data type; grouped parameters their group.
  void* handle = description.BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID id, group;
  std::map<Int32, std::pair<Int32, Int32>> types;  // id -> data type, group
  while (description.GetNext(handle, &settings, id, group)) types[id[0].id] = {id[0].dtype, group.GetDepth() ? group[0].id : 0};
  description.BrowseFree(handle);
  EXPECT_EQ(types[1000], std::make_pair(Int32(DTYPE_GROUP), 0));
  EXPECT_EQ(types[1001], std::make_pair(Int32(DTYPE_BOOL), 1000));
  EXPECT_EQ(types[1002], std::make_pair(Int32(DTYPE_LONG), 1000));
  EXPECT_EQ(types[1003], std::make_pair(Int32(DTYPE_VECTOR), 1000));
  EXPECT_EQ(types[1006], std::make_pair(Int32(DTYPE_FILENAME), 0));
  EXPECT_EQ(types[900], std::make_pair(Int32(DTYPE_STRING), 0));
  BaseObject::Free(op);
}

// A generator shows the host's "Enabled" switch after its own parameters, and hears of each
// change of it (not of a value it already has), whoever sets it.
TEST_F(Descriptions, AGeneratorShowsItsEnabledSwitchAndHearsWhenItChanges) {
  BaseObject* plain = BaseObject::Alloc(kPlainObject);
  BaseObject* op = BaseObject::Alloc(kGeneratorObject);
  ASSERT_NE(op, nullptr);
  Description description;
  ASSERT_TRUE(op->GetDescription(&description, DESCFLAGS_DESC_NONE));
  EXPECT_EQ(BrowseIds(description).back(), ID_BASEOBJECT_GENERATOR_FLAG);
  const BaseContainer* enabled = description.GetParameterI(DescID(DescLevel(ID_BASEOBJECT_GENERATOR_FLAG, DTYPE_BOOL, 0)));
  ASSERT_NE(enabled, nullptr);
  EXPECT_EQ(enabled->GetString(DESC_NAME), String("Enabled"));
  EXPECT_TRUE(enabled->GetBool(DESC_DEFAULT));
  Description plainDescription;
  ASSERT_TRUE(plain->GetDescription(&plainDescription, DESCFLAGS_DESC_NONE));
  EXPECT_EQ(plainDescription.GetParameterI(DescID(ID_BASEOBJECT_GENERATOR_FLAG)), nullptr) << "no generator, no switch";

  auto* generator = static_cast<SwitchedGenerator*>(op->GetNodeData());
  const DescID id(ID_BASEOBJECT_GENERATOR_FLAG);
  ASSERT_TRUE(op->SetParameter(id, GeData(true), DESCFLAGS_SET_USERINTERACTION));
  EXPECT_EQ(generator->switched, 0) << "on already";
  ASSERT_TRUE(op->SetParameter(id, GeData(false), DESCFLAGS_SET_USERINTERACTION));
  EXPECT_EQ(generator->switched, 1);
  op->SetDeformMode(false);
  EXPECT_EQ(generator->switched, 1);
  op->SetDeformMode(true);
  EXPECT_EQ(generator->switched, 2);
  BaseObject::Free(op);
  BaseObject::Free(plain);
}

// A registered data type's or custom GUI's resource symbol is an item word: the parameter
// takes the type (the first one the GUI shows) and starts from the type's default
// properties; a GUI's word makes the parameter use that GUI and takes its property words.
TEST_F(Descriptions, RegisteredResourceSymbolsTypeTheirParameters) {
  if (!FindPlugin(kSwatchType, PLUGINTYPE_CUSTOMDATATYPE)) {
    ASSERT_TRUE(RegisterCustomDataTypePlugin(String("Swatch"), 0, new SwatchType(), 0));
    ASSERT_TRUE(RegisterCustomGuiPlugin(String("Names"), 0, new NamesGui()));
  }
  std::ofstream(root_ / "res/description/symbol_words.res")
      << "DESCRIPTION symbol_words\nTEST_SWATCH 2001 \"Swatch\"\nTEST_NAMES 2002 \"Names\" SHOW_NONE\n"
         "TEST_UNKNOWN 2003 \"Other\"\n";
  Description description;
  ASSERT_TRUE(description.LoadDescription(String("symbol_words")));
  std::map<Int32, Int32> types;
  void* handle = description.BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID id, group;
  while (description.GetNext(handle, &settings, id, group)) types[id[0].id] = id[0].dtype;
  description.BrowseFree(handle);
  EXPECT_EQ(types[2001], kSwatchType);
  EXPECT_EQ(types[2002], Int32(DTYPE_STRING));
  EXPECT_EQ(types[2003], Int32(DTYPE_NONE)) << "a word nothing registered";
  const BaseContainer* swatch = description.GetParameterI(DescID(DescLevel(2001, kSwatchType, 0)));
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(swatch->GetString(DESC_NAME), String("Swatch"));
  EXPECT_EQ(swatch->GetType(10), DA_LONG);
  EXPECT_EQ(swatch->GetInt32(10, -1), 0) << "not animated, as the type's defaults say";
  EXPECT_EQ(swatch->GetInt32(DESC_CUSTOMGUI), kSwatchGui);
  const BaseContainer* names = description.GetParameterI(DescID(DescLevel(2002, DTYPE_STRING, 0)));
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->GetInt32(DESC_CUSTOMGUI), kNamesGui);
  EXPECT_TRUE(names->GetBool(2000)) << "the GUI's flag word";
}

// A resource file rewritten during the session is read again: what a description was built
// from before is not kept past a change of its file.
TEST_F(Descriptions, AResourceRewrittenIsReadAgain) {
  const fs::path file = root_ / "res/description/rewritten.res";
  std::ofstream(file) << "DESCRIPTION rewritten\nLONG 3001 \"One\"\n";
  Description first;
  ASSERT_TRUE(first.LoadDescription(String("rewritten")));
  EXPECT_EQ(BrowseIds(first), (std::vector<Int32>{3001}));
  Description again;
  ASSERT_TRUE(again.LoadDescription(String("rewritten")));
  EXPECT_EQ(BrowseIds(again), (std::vector<Int32>{3001}));
  std::ofstream(file) << "DESCRIPTION rewritten\nLONG 3001 \"One\"\nREAL 3002 \"Two\" DEFAULT 2\n";
  Description changed;
  ASSERT_TRUE(changed.LoadDescription(String("rewritten")));
  EXPECT_EQ(BrowseIds(changed), (std::vector<Int32>{3001, 3002}));
}

TEST_F(Descriptions, WholeNumbersBeyondTheInt32RangeAreLeftOutAndReported) {
  std::ofstream(root_ / "res/description/wide_numbers.res")
      << "LONG 1 \"Count\" DEFAULT 5e41 MIN -1e300 MAX 3000000000 STEP 2.5 CUSTOMGUI 1e20\n"
         "BOOL 2 \"On\" DEFAULT nan\n"
         "REAL 3 \"Size\" MAX 1e300\n";
  hosttest::ClearConsole();
  Description description;
  ASSERT_TRUE(description.LoadDescription(String("wide_numbers")));
  const BaseContainer* count = description.GetParameterI(DescID(1));
  ASSERT_NE(count, nullptr);
  for (const Int32 setting : {DESC_DEFAULT, DESC_MIN, DESC_MAX, DESC_CUSTOMGUI})
    EXPECT_EQ(count->GetType(setting), DA_NIL) << setting;
  EXPECT_EQ(count->GetInt32(DESC_STEP), 2);  // a whole-number parameter drops the fraction
  EXPECT_EQ(description.GetParameterI(DescID(2))->GetType(DESC_DEFAULT), DA_NIL);
  EXPECT_EQ(description.GetParameterI(DescID(3))->GetFloat(DESC_MAX), 1e300);
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "host: description wide_numbers: parameter 1: bad DEFAULT \"5e41\"");
}

TEST_F(Descriptions, PluginsAddToOrBuildTheirDescriptions) {
  BaseObject* adding = BaseObject::Alloc(kRegisteredObject);
  BaseObject* building = BaseObject::Alloc(kSelfBuiltObject);
  ASSERT_NE(adding, nullptr);
  ASSERT_NE(building, nullptr);
  Description description;
  ASSERT_TRUE(adding->GetDescription(&description, DESCFLAGS_DESC_NONE));
  std::vector<Int32> ids = BrowseIds(description);
  ASSERT_EQ(ids.size(), 14u);
  EXPECT_EQ(ids.front(), 3000);  // the plug-in's addition, then the registered description
  EXPECT_EQ(ids[1], 900);

  // A second fill starts afresh; a plug-in that loaded the description gets nothing more.
  ASSERT_TRUE(building->GetDescription(&description, DESCFLAGS_DESC_NONE));
  ids = BrowseIds(description);
  ASSERT_EQ(ids.size(), 14u);
  EXPECT_EQ(ids.back(), 3001);

  // Host types without a resource get the base of their class.
  BaseObject* camera = BaseObject::Alloc(Ocamera);
  ASSERT_TRUE(camera->GetDescription(&description, DESCFLAGS_DESC_NONE));
  EXPECT_EQ(BrowseIds(description), (std::vector<Int32>{900, 901, 902, 903, 904, 905}));
  EXPECT_FALSE(camera->GetDescription(nullptr, DESCFLAGS_DESC_NONE));
  BaseObject::Free(camera);
  BaseObject::Free(adding);
  BaseObject::Free(building);
}

// Settings are shared between a description and its copies, and between the descriptions of
// elements of one base kind, until one side changes them: a change stays where it is made,
// and what was read before the change still reads as it was.
TEST_F(Descriptions, AChangedSettingStaysInTheDescriptionThatChangesIt) {
  BaseObject* first = BaseObject::Alloc(Ocamera);
  BaseObject* second = BaseObject::Alloc(Ocamera);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  Description one, two, copy;
  ASSERT_TRUE(first->GetDescription(&one, DESCFLAGS_DESC_NONE));
  ASSERT_TRUE(second->GetDescription(&two, DESCFLAGS_DESC_NONE));
  ASSERT_TRUE(one.CopyTo(&copy));
  const DescID id(903);
  const String name = static_cast<const Description&>(one).GetParameterI(id)->GetString(DESC_NAME);
  ASSERT_TRUE(name.IsPopulated());
  const BaseContainer* before = static_cast<const Description&>(two).GetParameterI(id);

  one.GetParameterI(id)->SetString(DESC_NAME, String("Changed"));
  copy.GetParameterI(id)->SetBool(DESC_HIDE, true);
  EXPECT_EQ(one.GetParameterI(id)->GetString(DESC_NAME), String("Changed"));
  EXPECT_FALSE(one.GetParameterI(id)->GetBool(DESC_HIDE));
  EXPECT_EQ(copy.GetParameterI(id)->GetString(DESC_NAME), name);
  EXPECT_TRUE(copy.GetParameterI(id)->GetBool(DESC_HIDE));
  EXPECT_EQ(before->GetString(DESC_NAME), name);
  EXPECT_FALSE(before->GetBool(DESC_HIDE));
  Description again;
  ASSERT_TRUE(first->GetDescription(&again, DESCFLAGS_DESC_NONE));
  EXPECT_EQ(again.GetParameterI(id)->GetString(DESC_NAME), name) << "the kind's own settings are unchanged";

  // Parameters added to or cleared from a copy leave its source's as they were.
  const Int32 count = one.GetCount();
  const DescID added(DescLevel(4242, DTYPE_BOOL, 0));
  ASSERT_TRUE(copy.SetParameter(added, BaseContainer(DTYPE_BOOL), DescID()));
  EXPECT_EQ(copy.GetCount(), count + 1);
  EXPECT_EQ(one.GetCount(), count);
  EXPECT_EQ(static_cast<const Description&>(one).GetParameterI(added), nullptr);
  one.Clear();
  EXPECT_EQ(one.GetCount(), 0);
  EXPECT_NE(static_cast<const Description&>(copy).GetParameterI(added), nullptr);
  EXPECT_TRUE(copy.GetParameterI(id)->GetBool(DESC_HIDE));
  BaseObject::Free(first);
  BaseObject::Free(second);
}

TEST_F(Descriptions, BrowsesAreIndependentAndEndWithTheirHandles) {
  Description description;
  ASSERT_TRUE(description.LoadDescription(String("Tbase")));
  BaseContainer settings;
  ASSERT_TRUE(description.SetParameter(DescID(DescLevel(7, DTYPE_LONG, 0)), settings, DescID()));
  // Setting an existing id keeps its place.
  settings.SetString(DESC_NAME, String("Seven"));
  ASSERT_TRUE(description.SetParameter(DescID(DescLevel(7, DTYPE_LONG, 0)), settings, DescID()));
  EXPECT_FALSE(description.SetParameter(DescID(), settings, DescID()));
  EXPECT_EQ(description.GetCount(), 2);

  void* first = description.BrowseInit();
  void* second = description.BrowseInit();
  const BaseContainer* found = nullptr;
  DescID id, group;
  ASSERT_TRUE(description.GetNext(first, &found, id, group));
  ASSERT_TRUE(description.GetNext(first, &found, id, group));
  EXPECT_EQ(found->GetString(DESC_NAME), String("Seven"));
  EXPECT_FALSE(description.GetNext(first, &found, id, group));
  ASSERT_TRUE(description.GetNext(second, &found, id, group));
  EXPECT_EQ(id[0].id, 900);
  void* stale = first;
  description.BrowseFree(first);
  EXPECT_FALSE(description.GetNext(stale, &found, id, group));
  EXPECT_FALSE(description.GetNext(nullptr, &found, id, group));
  description.BrowseFree(second);

  hosttest::ClearConsole();
  EXPECT_FALSE(description.LoadDescription(String("no_such_description")));
  EXPECT_EQ(hosttest::ConsoleLines().size(), 1u);
}

// A plug-in's description of hundreds of parameters: each is found by its levels' ids (not
// their data types), one set again keeps its place and takes the new settings, a parameter of
// two levels is another than the one of its first level, a copy finds what the original finds,
// and a cleared description finds none until parameters are added again.
TEST(DescriptionParameters, ManyAreFoundByIdAndKeepTheirPlaces) {
  constexpr Int32 kCount = 600;
  const auto idOf = [](Int32 i) { return 5000 + 7 * i; };
  Description description;
  for (Int32 i = 0; i < kCount; ++i) {
    BaseContainer settings(DTYPE_REAL);
    settings.SetInt32(DESC_MIN, i);
    ASSERT_TRUE(description.SetParameter(DescID(DescLevel(idOf(i), DTYPE_REAL, 0)), settings, DescID()));
  }
  const DescID nested(DescLevel(idOf(0), DTYPE_SUBCONTAINER, 0), DescLevel(1, DTYPE_LONG, 0));
  BaseContainer nestedSettings(DTYPE_LONG);
  nestedSettings.SetInt32(DESC_MIN, -1);
  ASSERT_TRUE(description.SetParameter(nested, nestedSettings, DescID()));
  BaseContainer again(DTYPE_LONG);
  again.SetInt32(DESC_MIN, -7);
  ASSERT_TRUE(description.SetParameter(DescID(DescLevel(idOf(300), DTYPE_LONG, 0)), std::move(again), DescID(DescLevel(4))));
  ASSERT_EQ(description.GetCount(), kCount + 1);

  const auto minOf = [](const Description& d, const DescID& id) {
    const BaseContainer* settings = d.GetParameterI(id);
    return settings ? settings->GetInt32(DESC_MIN, -100) : -100;
  };
  Description copy;
  ASSERT_TRUE(description.CopyTo(&copy));
  for (const Description* d : {static_cast<const Description*>(&description), static_cast<const Description*>(&copy)}) {
    for (Int32 i = 0; i < kCount; ++i) EXPECT_EQ(minOf(*d, DescID(idOf(i))), i == 300 ? -7 : i) << i;
    EXPECT_EQ(minOf(*d, nested), -1);
    EXPECT_EQ(d->GetParameterI(DescID(idOf(0) + 1)), nullptr);
    EXPECT_EQ(d->GetParameterI(DescID(DescLevel(idOf(1)), DescLevel(1))), nullptr);
  }
  // In the order they were added: the one set again in its place with its new group.
  void* handle = description.BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID id, group;
  for (Int32 i = 0; i <= kCount; ++i) {
    ASSERT_TRUE(description.GetNext(handle, &settings, id, group));
    if (i == kCount) {
      EXPECT_EQ(id, nested);
    } else {
      EXPECT_EQ(id[0].id, idOf(i));
    }
    if (i == 300) {
      EXPECT_EQ(group, DescID(4));
    }
  }
  description.BrowseFree(handle);

  description.Clear();
  EXPECT_EQ(description.GetParameterI(DescID(idOf(5))), nullptr);
  ASSERT_TRUE(description.SetParameter(DescID(idOf(5)), BaseContainer(DTYPE_REAL), DescID()));
  EXPECT_NE(description.GetParameterI(DescID(idOf(5))), nullptr);
  EXPECT_EQ(description.GetCount(), 1);
  EXPECT_EQ(minOf(copy, DescID(idOf(5))), 5);
}

TEST(SceneHookBranches, SimulationWorldsLiveInTheirBranchAndAreCloned) {
  BaseDocument* doc = BaseDocument::Alloc();
  BaseSceneHook* hook = doc->FindSceneHook(ID_SIMULATION_SCENEHOOK);
  ASSERT_NE(hook, nullptr);
  maxon::BaseArray<BranchInfo> branches;
  ASSERT_TRUE(hook->GetBranchInfo(branches));
  ASSERT_EQ(branches.GetCount(), 1);
  EXPECT_EQ(branches[0].name, String("Simulation World"));
  EXPECT_EQ(branches[0].id, Osimulationworld);
  ASSERT_NE(branches[0].head, nullptr);
  EXPECT_EQ(hook->AddBranch(Osimulationworld, String("other")), branches[0].head);
  maxon::BaseArray<BranchInfo> filled;
  ASSERT_TRUE(hook->GetBranchInfo(filled, GETBRANCHINFO_ONLYWITHCHILDREN));
  EXPECT_EQ(filled.GetCount(), 0);  // the branch is still empty

  BaseList2D* world = BaseList2D::Alloc(Osimulationworld);
  ASSERT_NE(world, nullptr);
  world->SetName(String("World"));
  branches[0].head->InsertLast(world);
  EXPECT_EQ(world->GetDocument(), doc);
  ASSERT_TRUE(hook->GetBranchInfo(filled, GETBRANCHINFO_ONLYWITHCHILDREN));
  EXPECT_EQ(filled.GetCount(), 1);

  BaseDocument* copy = static_cast<BaseDocument*>(doc->GetClone(COPYFLAGS_DOCUMENT));
  ASSERT_NE(copy, nullptr);
  maxon::BaseArray<BranchInfo> copied;
  ASSERT_TRUE(copy->FindSceneHook(ID_SIMULATION_SCENEHOOK)->GetBranchInfo(copied));
  ASSERT_EQ(copied.GetCount(), 1);
  ASSERT_NE(copied[0].head->GetFirst(), nullptr);
  EXPECT_NE(copied[0].head->GetFirst(), world);
  EXPECT_EQ(static_cast<BaseList2D*>(copied[0].head->GetFirst())->GetName(), String("World"));
  EXPECT_EQ(copied[0].head->GetFirst()->GetNext(), nullptr);

  EXPECT_TRUE(hook->RemoveBranch(Osimulationworld));
  EXPECT_FALSE(hook->RemoveBranch(Osimulationworld));
  branches.Flush();
  ASSERT_TRUE(hook->GetBranchInfo(branches));
  EXPECT_EQ(branches.GetCount(), 0);
  BaseDocument::Free(copy);
  BaseDocument::Free(doc);
}

TEST(ScriptList, KeepsScriptsInOrderUntilCleared) {
  hosttest::ClearScripts();
  GeListHead* scripts = GetScriptHead();
  ASSERT_NE(scripts, nullptr);
  EXPECT_EQ(scripts->GetFirst(), nullptr);
  BaseList2D* a = hosttest::AddScript(SCRIPTTYPE_SCRIPT, String("Setup"));
  BaseList2D* b = hosttest::AddScript(7, String("Other"));
  EXPECT_EQ(scripts->GetFirst(), a);
  EXPECT_EQ(a->GetNext(), b);
  EXPECT_EQ(b->GetType(), 7);
  EXPECT_EQ(a->GetName(), String("Setup"));
  hosttest::ClearScripts();
  EXPECT_EQ(scripts->GetFirst(), nullptr);
}

TEST(FileRequests, EntriesAreStoredAsNamed) {
  FileListRequest request;
  BaseContainer data;
  EXPECT_TRUE(AddFilenameParameter(&request, Filename(String("/a.png")), &data, 12, true, -1));
  EXPECT_TRUE(AddFilenameParameter(&request, Filename(), nullptr, -1, false, 3));
  EXPECT_FALSE(AddFilenameParameter(nullptr, Filename(String("/b.png")), &data, 12, true, -1));
  ASSERT_EQ(request.entries.size(), 2u);
  EXPECT_EQ(request.entries[0].file, Filename(String("/a.png")));
  EXPECT_EQ(request.entries[0].container, &data);
  EXPECT_EQ(request.entries[0].id, 12);
  EXPECT_TRUE(request.entries[0].flag);
  EXPECT_EQ(request.entries[1].channel, 3);
}

TEST(AssetUrls, ResolveModeGivesRegisteredLocalFiles) {
  hosttest::ClearAssetUrls();
  hosttest::RegisterAssetUrl("asset:///wood", "/lib/wood.png");
  const maxon::Url url(maxon::String("asset:///wood"));
  for (Int32 mode : {URLRESOLVE_LOCALFILE, URLRESOLVE_LOCAL}) {
    const maxon::Result<maxon::String> resolved = ResolveUrl(url, mode);
    ASSERT_TRUE(resolved) << mode;
    EXPECT_EQ(resolved.GetValue(), maxon::String("/lib/wood.png"));
  }
  EXPECT_FALSE(ResolveUrl(url, 0));
  EXPECT_FALSE(ResolveUrl(maxon::Url(maxon::String("ramdisk://x/unknown")), URLRESOLVE_LOCALFILE));
  hosttest::ClearAssetUrls();
}

}  // namespace

}  // namespace description_test
