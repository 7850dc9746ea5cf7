#include "plugin/shader/node/OstrelDescriptionDatabase.h"

#include <algorithm>

#include "plugin/shader/node/NodeDescriptionKeys.h"

maxon::Result<void> OstrelDescriptionDatabase::StoreSection(const maxon::Id& sectionId, const maxon::Id& nodeId,
                                                            const maxon::Id& variantId,
                                                            const maxon::DataDescriptionDefinition& definition) {
  if (!(sectionId == DescriptionKeys::DATA) && !(sectionId == DescriptionKeys::GUI)) {
    if (maxon::Result<maxon::LanguageRef> language = maxon::FindLanguage(DescriptionKeys::STRINGS)) {
      if (std::find(_languages.begin(), _languages.end(), language.GetValue()) == _languages.end())
        _languages.push_back(language.GetValue());
    }
  }
  for (Section& section : _sections) {
    if (section.sectionId == sectionId && section.nodeId == nodeId && section.variantId == variantId) {
      section.definition = definition;
      return maxon::OK;
    }
  }
  _sections.push_back(Section{sectionId, nodeId, variantId, definition});
  return maxon::OK;
}

maxon::Result<maxon::DataDescriptionDefinition> OstrelDescriptionDatabase::LoadDescription(
    const maxon::Id& category, const maxon::LanguageRef& language, const maxon::Id& nodeId, const maxon::Id& variantId,
    maxon::Id* foundDatabaseId) const {
  const maxon::Id& sectionId = category == maxon::Id("string") ? language.identifier : category;
  for (const Section& section : _sections) {
    if (section.sectionId == sectionId && section.nodeId == nodeId && section.variantId == variantId) {
      if (foundDatabaseId) *foundDatabaseId = _databaseId;
      return section.definition;
    }
  }
  return maxon::Error(maxon::String("No description ") + sectionId.ToString() + maxon::String(" of ") +
                      nodeId.ToString() + maxon::String(" in ") + _databaseId.ToString() +
                      maxon::String(" (OstrelDescriptionDatabase::LoadDescription)"));
}
