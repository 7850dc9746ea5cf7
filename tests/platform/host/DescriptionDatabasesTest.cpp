// The host's description databases: a folder of description files is a read-only database,
// and the host asks every registered database to write what changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hostapp/host.h"
#include "maxon/datadescriptiondatabase.h"
#include "maxon/datadescriptiondefinition.h"
#include "support/TempFolderTree.h"

namespace description_databases_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace db = maxon::DataDescriptionDefinitionDatabaseInterface;

const maxon::Id kData("data");

// Answers the two write requests with the given result and counts them; everything else
// is a read-only database holding nothing.
class WriteRecordingDatabase : public maxon::DataDescriptionDatabaseImpl {
public:
  explicit WriteRecordingDatabase(maxon::Result<void> answer) : _answer(answer) {}
  // Mutable because the write requests are const in the interface, yet have to be counted.
  mutable int writes = 0;
  mutable int userWrites = 0;

  bool Contains(const maxon::Id&, const maxon::Id&, const maxon::Id&, const maxon::LanguageRef&) const override {
    return false;
  }
  maxon::Result<maxon::DataDescriptionDefinition> LoadDescription(const maxon::Id&, const maxon::LanguageRef&,
                                                                  const maxon::Id&, const maxon::Id&,
                                                                  maxon::Id*) const override {
    return maxon::Error(maxon::String("none"));
  }
  maxon::Result<void> StoreDescription(const maxon::Id&, const maxon::LanguageRef&, const maxon::Id&,
                                       const maxon::DataDescriptionDefinition&) const override {
    return maxon::UnsupportedOperationError("test");
  }
  maxon::Result<void> DeleteDescription(const maxon::Id&, const maxon::LanguageRef&, const maxon::Id&) const override {
    return maxon::UnsupportedOperationError("test");
  }
  maxon::Result<std::vector<maxon::IdAndVersion>> GetRegisteredDescriptions(const maxon::Id&,
                                                                            const maxon::LanguageRef&) const override {
    // Holding nothing is a success with an empty list, not an error; only loading a description
    // fails.
    return std::vector<maxon::IdAndVersion>();
  }
  maxon::Result<std::vector<maxon::LanguageRef>> GetRegisteredLanguages(const maxon::Id&) const override {
    return std::vector<maxon::LanguageRef>();
  }
  maxon::Result<void> WriteDataBases() const override {
    // Counted before answering, so a database that refuses still shows that it was asked.
    ++writes;
    return _answer;
  }
  maxon::Result<void> RenameId(const maxon::Id&, const maxon::Id&, const maxon::Id&) const override {
    return maxon::UnsupportedOperationError("test");
  }
  maxon::Result<void> RenameAttribute(const maxon::Id&, const maxon::Id&, const maxon::Id&) const override {
    return maxon::UnsupportedOperationError("test");
  }
  bool CheckUniqueAttributeName(const maxon::Id&, const maxon::Id&) const override { return true; }
  maxon::Result<bool> UpdateDescriptions(const maxon::Id&, const maxon::Id&, const maxon::LanguageRef&) const override {
    return false;
  }
  bool IsWritableDatabase() const override { return false; }
  maxon::Int GetChangeCounts() const override { return 0; }
  maxon::Int GetUserChangeCount() const override { return 0; }
  maxon::Result<void> Write(const maxon::Id&, const maxon::LanguageRef&, const maxon::Id&) const override {
    return maxon::UnsupportedOperationError("test");
  }
  maxon::Result<void> WriteUserChangedDataBases() const override {
    // Counted apart from WriteDataBases, so a test can tell which of the two requests arrived.
    ++userWrites;
    return _answer;
  }

private:
  maxon::Result<void> _answer;
};

// The host ships four languages; its language setting takes only those, and is English
// unless set.
TEST(DescriptionDatabases, TheCurrentLanguageIsOneTheHostShips) {
  for (const char* shipped : {"en-US", "de-DE", "fr-FR", "ja-JP"}) EXPECT_TRUE(maxon::FindLanguage(maxon::Id(shipped)).IsOk()) << shipped;
  EXPECT_FALSE(maxon::FindLanguage(maxon::Id("xx-XX")).IsOk());
  // The default can only be seen while nothing has set a language yet, so this check has to come
  // before the first SetCurrentLanguage.
  EXPECT_EQ(maxon::GetCurrentLanguage().identifier, maxon::Id("en-US"));
  EXPECT_TRUE(hostapp::SetCurrentLanguage("de-DE"));
  EXPECT_FALSE(hostapp::SetCurrentLanguage("xx-XX"));
  EXPECT_EQ(maxon::GetCurrentLanguage().identifier, maxon::Id("de-DE")) << "a refused language keeps the setting";
  // The setting outlives the test, so English is put back for whatever runs next in this process.
  EXPECT_TRUE(hostapp::SetCurrentLanguage("en-US"));
}

TEST(DescriptionDatabases, EveryDatabaseIsAskedToWriteAndTheFirstRefusalIsAnswered) {
  // The refusing database comes first both in order of registration and by id. A loop that stopped
  // at the first error would leave the willing one's counters at 0.
  auto refusing = std::make_shared<WriteRecordingDatabase>(maxon::Error(maxon::String("disk full")));
  auto willing = std::make_shared<WriteRecordingDatabase>(maxon::OK);
  ASSERT_TRUE(db::RegisterDatabase(maxon::Id("test.refusing"), refusing));
  ASSERT_TRUE(db::RegisterDatabase(maxon::Id("test.willing"), willing));

  // Each request is made once and both results are kept before any check, so every counter below
  // must be exactly 1.
  const maxon::Result<void> user = db::WriteUserChangedDataBases();
  const maxon::Result<void> all = db::WriteDataBases();

  EXPECT_FALSE(user);
  // The database's own error comes back, not a general one made by the host.
  EXPECT_EQ(user.GetError().GetMessage().GetUtf8(), "disk full");
  EXPECT_FALSE(all);
  // The refusal of the first stops nobody: the second is asked as well.
  EXPECT_EQ(willing->userWrites, 1);
  EXPECT_EQ(willing->writes, 1);
  EXPECT_EQ(refusing->userWrites, 1);
  EXPECT_EQ(db::FindDatabase(maxon::Id("test.willing")), willing);
  // With the refusing database gone, the next request must succeed. It raises the willing one's
  // userWrites to 2, which is why the counters are checked before this point.
  EXPECT_TRUE(db::UnregisterDatabase(maxon::Id("test.refusing")));
  EXPECT_TRUE(db::WriteUserChangedDataBases());
  // The registry is shared by the whole process, so a database left in it would be asked to write
  // in later tests too.
  EXPECT_TRUE(db::UnregisterDatabase(maxon::Id("test.willing")));
  EXPECT_EQ(db::FindDatabase(maxon::Id("test.willing")), nullptr);
}

TEST(DescriptionDatabases, AFolderOfDescriptionFilesIsReadOnly) {
  TempFolderTree tree;
  const std::filesystem::path folder = tree.Path("description_folder");
  // An output stream does not create missing folders, so the folder has to exist before the file
  // is written.
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the folder is registered.
  std::ofstream(folder / "test.node.json") << "{}";
  const maxon::Url url(maxon::URLSCHEME_FILESYSTEM, maxon::String(folder.string().c_str()));
  const maxon::Id id("test.folder");
  ASSERT_TRUE(db::RegisterDatabaseWithUrl(id, url, maxon::String()));
  const std::shared_ptr<const maxon::DataDescriptionDatabaseImpl> folderDb = db::FindDatabase(id);
  ASSERT_NE(folderDb, nullptr);
  const maxon::LanguageRef english;
  const maxon::Id node("test.node");

  const maxon::Result<std::vector<maxon::IdAndVersion>> listed = folderDb->GetRegisteredDescriptions(kData, english);
  ASSERT_TRUE(listed);
  // The id is the file name without its last extension: test.node.json gives test.node. The
  // version stays empty.
  EXPECT_EQ(listed.GetValue(), (std::vector<maxon::IdAndVersion>{{node, maxon::Id()}}));
  EXPECT_FALSE(folderDb->IsWritableDatabase());
  EXPECT_TRUE(folderDb->CheckUniqueAttributeName(node, maxon::Id("any")));
  EXPECT_EQ(folderDb->GetChangeCounts(), 0);
  EXPECT_EQ(folderDb->GetUserChangeCount(), 0);
  // The two general write requests succeed because there is nothing to write. A refusal here would
  // become the answer of the host's request to all databases, as the test above shows.
  EXPECT_TRUE(folderDb->WriteDataBases());
  EXPECT_TRUE(folderDb->WriteUserChangedDataBases());
  // Operations that would change a description, or write a single one, are refused, unlike the
  // general requests. All five calls run while the array is built, before the first result is
  // checked.
  const maxon::Result<void> refusals[] = {
      folderDb->StoreDescription(kData, english, node, maxon::DataDescriptionDefinition()),
      folderDb->DeleteDescription(kData, english, node),
      folderDb->RenameId(kData, node, maxon::Id("test.other")),
      folderDb->RenameAttribute(node, maxon::Id("a"), maxon::Id("b")),
      folderDb->Write(kData, english, node),
  };
  for (const maxon::Result<void>& refused : refusals) {
    // An ASSERT, because the next line reads the error, which a successful result does not have.
    ASSERT_FALSE(refused);
    // Searching backwards from position 0 can only match at the start, so this is a test for a
    // prefix; the rest of the message may vary.
    EXPECT_EQ(refused.GetError().GetMessage().GetUtf8().rfind("net.maxon.error.unsupportedoperation", 0), 0u)
        << refused.GetError().GetMessage().GetUtf8();
  }
  // Takes the database out of the registry by its id; folderDb still shares ownership, so the
  // object itself lives until the test ends.
  EXPECT_TRUE(db::UnregisterDatabase(id));
}

}  // namespace

}  // namespace description_databases_test
