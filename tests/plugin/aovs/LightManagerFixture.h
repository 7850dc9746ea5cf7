// The light manager opened through its command in the started plug-in, over an active
// document that the tests fill with lights of every kind.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "host_testing.h"
#include "host_testing_dialogs.h"
#include "hostapp/host.h"
#include "plugin/aovs/OstrelLightManagerDialog.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/LightGroupTable.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/StartedPluginFixture.h"

class LightManagerTest : public StartedPluginTest {
 protected:
  static constexpr Int32 kGroupParam = 9011;

  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
  }
  void TearDown() override {
    if (dialog) dialog->Close();
    // Hands the posted payloads to the plug-in's message handler, which frees them.
    hostapp::DeliverSpecialEvents();
    StartedPluginTest::TearDown();
  }

  BaseObject* Insert(BaseObject* op, const char* name) {
    op->SetName(String(name));
    BaseObject* last = doc->GetFirstObject();
    while (last && last->GetNext()) last = last->GetNext();
    doc->InsertObject(op, nullptr, last);
    return op;
  }
  BaseObject* HostLight(const char* name, const char* group = "", Int32 type = LIGHT_TYPE_OMNI) {
    BaseObject* light = Insert(BaseObject::Alloc(Olight), name);
    light->SetParameter(DescID(LIGHT_TYPE), GeData(type));
    if (*group) light->MakeTag(kOstrelObjectTagId)->GetDataInstance()->SetString(kGroupParam, String(group));
    return light;
  }
  BaseObject* RendererLight(const char* name, const char* group = "", const char* entry = "point_light") {
    BaseObject* light = Insert(BaseObject::Alloc(kOstrelLightObjectId), name);
    light->GetDataInstance()->SetInt32(101, ParamIdHash(entry));
    light->GetDataInstance()->SetString(kGroupParam, String(group));
    return light;
  }
  BaseObject* Sky(const char* name) { return Insert(BaseObject::Alloc(kOstrelSkyObjectId), name); }
  BaseObject* MeshLight(const char* name, const char* group = "") {
    BaseObject* mesh = Insert(BaseObject::Alloc(Ocube), name);
    mesh->MakeTag(kMeshLightTagId)->GetDataInstance()->SetString(kGroupParam, String(group));
    return mesh;
  }
  // A light's group as stored.
  static std::string GroupOf(BaseObject* light) { return GetLightGroupOfLight(light); }

  OstrelLightManagerDialog& Open() {
    EXPECT_TRUE(CallCommand(kLightManagerId));
    dialog = static_cast<OstrelLightManagerDialog*>(hosttest::FindOpenDialog(kLightManagerId));
    EXPECT_NE(dialog, nullptr);
    return *dialog;
  }
  TreeViewCustomGui& Tree() { return *dialog->GetTreeView(); }
  LightManagerModel& Model() { return dialog->GetModel(); }
  // The shown rows, indented by depth.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (const hosttest::TreeRow& row : hosttest::TreeViewRows(Tree()))
      rows.push_back(std::string(row.depth * 2, ' ') + row.name);
    return rows;
  }
  Int32 RowOf(const char* name) {
    const std::vector<hosttest::TreeRow> rows = hosttest::TreeViewRows(Tree());
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].name == name) return static_cast<Int32>(i);
    ADD_FAILURE() << "no row " << name;
    return -1;
  }
  LightManagerItem* Item(const char* name) { return Model().FindVisibleRow(RowOf(name)); }
  // The codes of the light manager's core messages posted so far.
  static std::vector<UInt64> PostedCodes() {
    std::vector<UInt64> codes;
    for (const auto& event : hosttest::PostedSpecialEvents())
      if (event.id == kLightManagerId) codes.push_back(event.p1);
    return codes;
  }
  // The next text-input dialog gets this answer (nothing: Cancel) and reports what it proposed.
  static void AnswerNameDialog(std::optional<std::string> answer, std::string* proposed = nullptr) {
    hosttest::ScriptModalSession([answer, proposed](GeDialog& input) {
      String text;
      input.GetString(201, text);
      if (proposed) *proposed = text.GetUtf8();
      if (!answer) return;
      hosttest::EditText(input, 201, String(answer->c_str()));
      hosttest::PressButton(input, 300);
    });
  }
  // The group records stored in the document, "name mute solo" sorted by name.
  std::vector<std::string> StoredGroups() {
    LightGroupTable table(doc);
    std::vector<std::string> groups;
    for (LightGroupName* group : table.GetSortedGroups())
      groups.push_back(group->name + (group->mute ? " M" : "") + (group->solo ? " S" : ""));
    return groups;
  }

  OstrelLightManagerDialog* dialog = nullptr;
};
