// maxon::DataDescriptionDefinition: one section ("data", "gui" or a language such as
// "en-US") of a node's description as the node editor reads it: an info dictionary and the
// entries (one dictionary per port, group or command) in the order they were added. Copies
// share their contents until one of them is written.
// maxon::FindLanguage, maxon::GetCurrentLanguage: the host's languages by identifier.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include <vector>

#include "maxon/data.h"
#include "maxon/result.h"

namespace maxon {

// The categories of a node's description: its data, its GUI and its strings (the strings are
// kept per language).
inline const Id DATADESCRIPTION_CATEGORY_DATA("data");
inline const Id DATADESCRIPTION_CATEGORY_GUI("gui");
inline const Id DATADESCRIPTION_CATEGORY_STRING("string");

class DataDescriptionDefinition {
public:
  Result<void> SetInfo(const DataDictionary& info);
  const DataDictionary& GetInfo() const;
  Result<void> AddEntry(const DataDictionary& entry);
  Int GetEntryCount() const;
  // The entry at index; an empty dictionary outside the entries.
  const DataDictionary& GetEntry(Int index) const;
  // Number of definitions sharing these contents (0 for a definition never written).
  Int GetReferenceCount() const { return static_cast<Int>(_contents.use_count()); }

private:
  struct Contents {
    DataDictionary info;
    std::vector<DataDictionary> entries;
  };
  Contents& Writable();
  std::shared_ptr<Contents> _contents;
};

// A language of the host's resources, known by its identifier ("en-US").
struct LanguageRef {
  Id identifier;
  friend bool operator==(const LanguageRef&, const LanguageRef&) = default;
};
// The language of that identifier; an error for a language the host does not ship. The
// host ships "en-US", "de-DE", "fr-FR" and "ja-JP".
Result<LanguageRef> FindLanguage(const Id& identifier);
// The language the host runs in, its language setting ("en-US" unless the host was started in
// another).
LanguageRef GetCurrentLanguage();

}  // namespace maxon
#pragma GCC visibility pop
