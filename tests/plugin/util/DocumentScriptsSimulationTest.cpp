// Scripts looked up by name and the document's simulation world.
#include <gtest/gtest.h>

#include "support/DocFixture.h"
#include "c4d_scenehook.h"
#include "c4d_scripts.h"
#include "host_testing.h"
#include "plugin/util/documents/DocumentServices.h"

namespace document_scripts_simulation_test {  // this file's helpers and tests, apart from its neighbours'

using namespace doc_fixture;

TEST(Scripts, OnlyScriptsOfTheScriptTypeAreFoundByExactName) {
  hosttest::ClearScripts();
  EXPECT_EQ(FindScriptByName(String("Setup")), nullptr);
  hosttest::AddScript(7, String("Setup"));
  BaseList2D* first = hosttest::AddScript(4, String("Setup"));
  BaseList2D* second = hosttest::AddScript(4, String("Setup"));
  hosttest::AddScript(4, String("Other"));
  EXPECT_EQ(FindScriptByName(String("Setup")), first);
  EXPECT_NE(first, second);
  EXPECT_EQ(FindScriptByName(String("setup")), nullptr);
  EXPECT_EQ(FindScriptByName(String()), nullptr);
  hosttest::ClearScripts();
}

class SimulationWorld : public DocTest {
protected:
  GeListHead* Branch() {
    BaseSceneHook* hook = doc->FindSceneHook(1057220);
    return hook ? hook->AddBranch(1057221, String("Simulation World")) : nullptr;
  }
};

TEST_F(SimulationWorld, FirstWorldOfItsBranch) {
  EXPECT_EQ(FindSimulationWorld(nullptr), nullptr);
  GeListHead* branch = Branch();
  ASSERT_NE(branch, nullptr);
  EXPECT_EQ(FindSimulationWorld(doc), nullptr);  // empty branch

  // Elements of other types in the branch are passed over.
  branch->InsertLast(BaseObject::Alloc(Onull));
  EXPECT_EQ(FindSimulationWorld(doc), nullptr);
  BaseList2D* world = BaseList2D::Alloc(1057221);
  ASSERT_NE(world, nullptr);
  branch->InsertLast(world);
  branch->InsertLast(BaseList2D::Alloc(1057221));
  EXPECT_EQ(FindSimulationWorld(doc), world);

  // Only the branch of that name counts.
  BaseSceneHook* hook = doc->FindSceneHook(1057220);
  ASSERT_TRUE(hook->RemoveBranch(1057221));
  hook->AddBranch(42, String("Other"))->InsertLast(BaseList2D::Alloc(1057221));
  EXPECT_EQ(FindSimulationWorld(doc), nullptr);
}

}  // namespace document_scripts_simulation_test
