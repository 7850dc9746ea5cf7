#include "maxon/datadescriptiondefinition.h"

namespace maxon {

DataDescriptionDefinition::Contents& DataDescriptionDefinition::Writable() {
  if (!_contents) _contents = std::make_shared<Contents>();
  else if (_contents.use_count() > 1) _contents = std::make_shared<Contents>(*_contents);
  return *_contents;
}

Result<void> DataDescriptionDefinition::SetInfo(const DataDictionary& info) {
  Writable().info = info;
  return OK;
}

const DataDictionary& DataDescriptionDefinition::GetInfo() const {
  static const DataDictionary empty;
  return _contents ? _contents->info : empty;
}

Result<void> DataDescriptionDefinition::AddEntry(const DataDictionary& entry) {
  Writable().entries.push_back(entry);
  return OK;
}

Int DataDescriptionDefinition::GetEntryCount() const {
  return _contents ? static_cast<Int>(_contents->entries.size()) : 0;
}

const DataDictionary& DataDescriptionDefinition::GetEntry(Int index) const {
  static const DataDictionary empty;
  if (index < 0 || index >= GetEntryCount()) return empty;
  return _contents->entries[static_cast<std::size_t>(index)];
}

Result<LanguageRef> FindLanguage(const Id& identifier) {
  if (identifier == Id("en-US")) return LanguageRef{identifier};
  return Error(String("No language is registered under ") + identifier.ToString());
}

}  // namespace maxon
