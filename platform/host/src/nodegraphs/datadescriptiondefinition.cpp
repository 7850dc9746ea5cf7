/*
 * Stores a description's info and entries in contents that are shared until written, and keeps one
 * current language for the whole process. Setters go through Writable, which separates shared
 * contents first, while getters read in place and fall back to empty values. The language is read
 * and changed under a mutex, and only identifiers from the fixed list are accepted.
 */
#include "maxon/datadescriptiondefinition.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>

#include "hostapp/host.h"

namespace maxon {

// Creates the contents on first use and clones them while another owner shares them, so a write
// through one definition does not show in the others. A sole owner is changed in place.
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
  // With two entries, the indexes -1 and 2 both give the shared empty dictionary. This test also
  // covers missing contents, whose count is 0.
  if (index < 0 || index >= GetEntryCount()) return empty;
  return _contents->entries[static_cast<std::size_t>(index)];
}

namespace {

constexpr const char* kShippedLanguages[] = {"en-US", "de-DE", "fr-FR", "ja-JP"};

bool IsShipped(const std::string& identifier) {
  return std::find(std::begin(kShippedLanguages), std::end(kShippedLanguages), identifier) != std::end(kShippedLanguages);
}

struct LanguageSetting {
  std::mutex mutex;
  std::string identifier = "en-US";
};

LanguageSetting& TheLanguageSetting() {
  static LanguageSetting setting;
  return setting;
}

}  // namespace

Result<LanguageRef> FindLanguage(const Id& identifier) {
  if (IsShipped(identifier.ToString().GetUtf8())) return LanguageRef{identifier};
  return Error(String("No language is registered under ") + identifier.ToString());
}

LanguageRef GetCurrentLanguage() {
  LanguageSetting& setting = TheLanguageSetting();
  std::lock_guard lock(setting.mutex);
  return LanguageRef{Id(String(setting.identifier))};
}

}  // namespace maxon

namespace hostapp {

bool SetCurrentLanguage(const std::string& identifier) {
  // An identifier outside the list leaves the current language unchanged. The match is exact, so
  // "en-us" is rejected.
  if (!maxon::IsShipped(identifier)) return false;
  maxon::LanguageSetting& setting = maxon::TheLanguageSetting();
  std::lock_guard lock(setting.mutex);
  setting.identifier = identifier;
  return true;
}

}  // namespace hostapp
