/*
 * Holds all sections in one flat list that StoreSection fills and the queries search from the
 * front. A query first turns its category and language into a section id through SectionOf, then
 * compares that id, the node and, except when listing, the variant. The host's editing calls
 * return an error and leave the list as it is.
 */
#include "plugin/shader/node/OstrelDescriptionDatabase.h"

#include <algorithm>

#include "plugin/shader/node/NodeDescriptionKeys.h"

maxon::Result<void> OstrelDescriptionDatabase::StoreSection(const maxon::Id& sectionId, const maxon::Id& nodeId,
                                                            const maxon::Id& variantId,
                                                            const maxon::DataDescriptionDefinition& definition) {
  // The language is always looked up under DescriptionKeys::STRINGS, whatever the section id is,
  // and recorded once. A failed lookup is no error: the section is still stored, just without
  // recording a language.
  if (!(sectionId == maxon::DATADESCRIPTION_CATEGORY_DATA) && !(sectionId == maxon::DATADESCRIPTION_CATEGORY_GUI)) {
    if (maxon::Result<maxon::LanguageRef> language = maxon::FindLanguage(DescriptionKeys::STRINGS)) {
      if (std::find(_languages.begin(), _languages.end(), language.GetValue()) == _languages.end())
        _languages.push_back(language.GetValue());
    }
  }
  // Replacing in place keeps the triple unique and its position unchanged: storing the same
  // section, node and variant twice leaves one entry with the second definition.
  for (Section& stored : _sections) {
    if (stored.sectionId == sectionId && stored.nodeId == nodeId && stored.variantId == variantId) {
      stored.definition = definition;
      return maxon::OK;
    }
  }
  _sections.push_back(Section{sectionId, nodeId, variantId, definition});
  return maxon::OK;
}

// "data" and "gui" come back unchanged, while "string" with a language becomes that language's
// identifier. There is no falling back when that language has no section: a query for it simply
// finds nothing.
maxon::Id OstrelDescriptionDatabase::SectionOf(const maxon::Id& category, const maxon::LanguageRef& language) {
  if (!(category == maxon::DATADESCRIPTION_CATEGORY_STRING)) return category;
  if (language.identifier.IsPopulated()) return language.identifier;
  maxon::Result<maxon::LanguageRef> fallback = maxon::FindLanguage(DescriptionKeys::STRINGS);
  // A failed lookup gives the empty id, which the queries then compare like any other section id.
  return fallback ? fallback.GetValue().identifier : maxon::Id();
}

// The pointer leads into the vector, so it must not be kept across a StoreSection call, which may
// move the elements.
const OstrelDescriptionDatabase::Section* OstrelDescriptionDatabase::Find(const maxon::Id& sectionId,
                                                                          const maxon::Id& nodeId,
                                                                          const maxon::Id& variantId) const {
  for (const Section& section : _sections)
    if (section.sectionId == sectionId && section.nodeId == nodeId && section.variantId == variantId) return &section;
  return nullptr;
}

maxon::Result<maxon::DataDescriptionDefinition> OstrelDescriptionDatabase::LoadDescription(
    const maxon::Id& category, const maxon::LanguageRef& language, const maxon::Id& nodeId, const maxon::Id& variantId,
    maxon::Id* foundDatabaseId) const {
  const maxon::Id sectionId = SectionOf(category, language);
  if (const Section* section = Find(sectionId, nodeId, variantId)) {
    // Written only on a match; after an error the caller's variable is unchanged.
    if (foundDatabaseId) *foundDatabaseId = _databaseId;
    return section->definition;
  }
  return maxon::Error(maxon::String("No description ") + sectionId.ToString() + maxon::String(" of ") +
                      nodeId.ToString() + maxon::String(" in ") + _databaseId.ToString() +
                      maxon::String(" (OstrelDescriptionDatabase::LoadDescription)"));
}

// Uses the same translation and search as LoadDescription, so it is true exactly when that call
// would find a section.
bool OstrelDescriptionDatabase::Contains(const maxon::Id& category, const maxon::Id& nodeId, const maxon::Id& variantId,
                                         const maxon::LanguageRef& language) const {
  return Find(SectionOf(category, language), nodeId, variantId) != nullptr;
}

maxon::Result<std::vector<maxon::IdAndVersion>> OstrelDescriptionDatabase::GetRegisteredDescriptions(
    const maxon::Id& category, const maxon::LanguageRef& language) const {
  const maxon::Id sectionId = SectionOf(category, language);
  std::vector<maxon::IdAndVersion> found;
  // The variant id is returned in the version place of each pair. A category without sections
  // gives an empty list, not an error.
  for (const Section& section : _sections)
    if (section.sectionId == sectionId) found.push_back(maxon::IdAndVersion{section.nodeId, section.variantId});
  return found;
}

// This and the refusals below return an error naming the method, so a caller learns which request
// was turned down instead of taking it as done.
maxon::Result<void> OstrelDescriptionDatabase::StoreDescription(const maxon::Id&, const maxon::LanguageRef&,
                                                                const maxon::Id&,
                                                                const maxon::DataDescriptionDefinition&) const {
  return maxon::UnsupportedOperationError("OstrelDescriptionDatabase::StoreDescription");
}

maxon::Result<void> OstrelDescriptionDatabase::DeleteDescription(const maxon::Id&, const maxon::LanguageRef&,
                                                                 const maxon::Id&) const {
  return maxon::UnsupportedOperationError("OstrelDescriptionDatabase::DeleteDescription");
}

maxon::Result<void> OstrelDescriptionDatabase::RenameId(const maxon::Id&, const maxon::Id&, const maxon::Id&) const {
  return maxon::UnsupportedOperationError("OstrelDescriptionDatabase::RenameId");
}

maxon::Result<void> OstrelDescriptionDatabase::RenameAttribute(const maxon::Id&, const maxon::Id&,
                                                               const maxon::Id&) const {
  return maxon::UnsupportedOperationError("OstrelDescriptionDatabase::RenameAttribute");
}

maxon::Result<void> OstrelDescriptionDatabase::Write(const maxon::Id&, const maxon::LanguageRef&,
                                                     const maxon::Id&) const {
  return maxon::UnsupportedOperationError("OstrelDescriptionDatabase::Write");
}

maxon::Result<std::vector<maxon::LanguageRef>> OstrelDescriptionDatabase::GetRegisteredLanguages(
    const maxon::Id&) const {
  // The category is ignored. The list stays empty until a section other than "data" and "gui" is
  // stored and its language is found.
  return _languages;
}

maxon::Result<bool> OstrelDescriptionDatabase::UpdateDescriptions(const maxon::Id& category, const maxon::Id& nodeId,
                                                                  const maxon::LanguageRef& language) const {
  // Only the section with an empty variant id is considered; a node stored solely under a named
  // variant gives false.
  const Section* section = Find(SectionOf(category, language), nodeId, maxon::Id());
  if (!section) return false;
  // The host gets the category and language as they came in, not the section id they were
  // translated to for the search.
  return maxon::DataDescriptionDefinitionDatabaseInterface::UpdateDescription(_databaseId, category, language, nodeId,
                                                                              section->definition, 0);
}
