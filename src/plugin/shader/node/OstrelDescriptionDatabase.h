// The node space's in-memory description database: the sections ("data", "gui", "en-US")
// of every node the builders describe, by (section, node, variant), and the languages of its
// string sections. Filled on the main thread while nodes are registered; afterwards the host
// only reads it: which descriptions and languages it holds, and each description.
//
// Every query takes a category: "data", "gui", or "string", which stands for the section of
// the given language (the host's default language when none is given).
#pragma once
#include <vector>

#include "maxon/datadescriptiondatabase.h"
#include "maxon/datadescriptiondefinition.h"

class OstrelDescriptionDatabase : public maxon::DataDescriptionDatabaseImpl {
public:
  OstrelDescriptionDatabase() = default;
  explicit OstrelDescriptionDatabase(const maxon::Id& databaseId) : _databaseId(databaseId) {}

  const maxon::Id& GetDatabaseId() const { return _databaseId; }

  // Stores (or replaces) a node's section; a section other than "data" and "gui" also
  // records the language "en-US", the only language the space describes.
  maxon::Result<void> StoreSection(const maxon::Id& sectionId, const maxon::Id& nodeId, const maxon::Id& variantId,
                                   const maxon::DataDescriptionDefinition& definition);
  // The stored section; category "string" stands for the given language's section. The
  // database's own id goes to foundDatabaseId (when given) on success.
  maxon::Result<maxon::DataDescriptionDefinition> LoadDescription(const maxon::Id& category,
                                                                  const maxon::LanguageRef& language,
                                                                  const maxon::Id& nodeId, const maxon::Id& variantId,
                                                                  maxon::Id* foundDatabaseId) const override;
  bool Contains(const maxon::Id& category, const maxon::Id& nodeId, const maxon::Id& variantId,
                const maxon::LanguageRef& language) const override;
  // The stored descriptions of the category, in the order they were first stored.
  maxon::Result<std::vector<maxon::IdAndVersion>> GetRegisteredDescriptions(
      const maxon::Id& category, const maxon::LanguageRef& language) const override;
  maxon::Result<std::vector<maxon::LanguageRef>> GetRegisteredLanguages(const maxon::Id& category) const override;
  // Hands a stored description to the host's UpdateDescription; false (the host not asked)
  // when the database does not hold it.
  maxon::Result<bool> UpdateDescriptions(const maxon::Id& category, const maxon::Id& nodeId,
                                         const maxon::LanguageRef& language) const override;

  // The host's database is read-only: the node builders fill it through StoreSection alone.
  // Storing, deleting, renaming and writing descriptions are refused as unsupported; the
  // two write requests succeed and do nothing; no change is ever counted.
  maxon::Result<void> StoreDescription(const maxon::Id& category, const maxon::LanguageRef& language,
                                       const maxon::Id& nodeId,
                                       const maxon::DataDescriptionDefinition& definition) const override;
  maxon::Result<void> DeleteDescription(const maxon::Id& category, const maxon::LanguageRef& language,
                                        const maxon::Id& nodeId) const override;
  maxon::Result<void> WriteDataBases() const override { return maxon::OK; }
  maxon::Result<void> RenameId(const maxon::Id& category, const maxon::Id& oldId, const maxon::Id& newId) const override;
  maxon::Result<void> RenameAttribute(const maxon::Id& nodeId, const maxon::Id& oldAttribute,
                                      const maxon::Id& newAttribute) const override;
  bool CheckUniqueAttributeName(const maxon::Id&, const maxon::Id&) const override { return true; }
  bool IsWritableDatabase() const override { return false; }
  maxon::Int GetChangeCounts() const override { return 0; }
  maxon::Int GetUserChangeCount() const override { return 0; }
  maxon::Result<void> Write(const maxon::Id& category, const maxon::LanguageRef& language,
                            const maxon::Id& nodeId) const override;
  maxon::Result<void> WriteUserChangedDataBases() const override { return maxon::OK; }

  const std::vector<maxon::LanguageRef>& GetLanguages() const { return _languages; }
  maxon::Int GetSectionCount() const { return static_cast<maxon::Int>(_sections.size()); }

private:
  struct Section {
    maxon::Id sectionId, nodeId, variantId;
    maxon::DataDescriptionDefinition definition;
  };
  // The section id a category stands for.
  static maxon::Id SectionOf(const maxon::Id& category, const maxon::LanguageRef& language);
  const Section* Find(const maxon::Id& sectionId, const maxon::Id& nodeId, const maxon::Id& variantId) const;

  maxon::Id _databaseId;
  std::vector<Section> _sections;
  std::vector<maxon::LanguageRef> _languages;
};
