// The node space's in-memory description database: the sections ("data", "gui", "en-US")
// of every node the builders describe, by (section, node, variant), and the languages of its
// string sections. Filled on the main thread while nodes are registered; afterwards the host
// only reads it.
#pragma once
#include <vector>

#include "maxon/datadescriptiondefinition.h"

class OstrelDescriptionDatabase {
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
                                                                  maxon::Id* foundDatabaseId) const;

  const std::vector<maxon::LanguageRef>& GetLanguages() const { return _languages; }
  maxon::Int GetSectionCount() const { return static_cast<maxon::Int>(_sections.size()); }

private:
  struct Section {
    maxon::Id sectionId, nodeId, variantId;
    maxon::DataDescriptionDefinition definition;
  };
  maxon::Id _databaseId;
  std::vector<Section> _sections;
  std::vector<maxon::LanguageRef> _languages;
};
