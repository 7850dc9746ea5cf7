// The stand-in's font list: a few families with their styles.
#include "ox/fonts.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ox/array.h"
#include "ox_testing_fonts.h"

namespace {

using FamilyList = std::vector<std::pair<std::string, std::vector<std::string>>>;

FamilyList BuiltinFamilies() {
  return {{"Sans", {"Regular", "Bold", "Italic", "Bold Italic"}},
          {"Serif", {"Regular", "Bold", "Italic"}},
          {"Mono", {"Regular", "Bold"}}};
}

struct ArrayDeleter {
  void operator()(OtArray* array) const { OxArrayDestroy(array); }
};
using ArrayPtr = std::unique_ptr<OtArray, ArrayDeleter>;

ArrayPtr MakeStringArray(const std::vector<std::string>& texts) {
  // Elements are filled by index, so the allocated count must equal the list's size. The single
  // key holds the whole list, and the deleter destroys the array if the owner goes away.
  ArrayPtr array(OxArrayAllocate(static_cast<uint32_t>(texts.size()), 1, OX_TYPE_STRING));
  for (size_t i = 0; i < texts.size(); ++i) OxArraySetStr(array.get(), static_cast<uint32_t>(i), OtString(texts[i]));
  return array;
}

// The arrays handed out stay valid until the list is replaced.
struct FontTable {
  // Guards the list and both caches, since the lookups also write when they fill a cache.
  std::mutex mutex;
  FamilyList families = BuiltinFamilies();
  ArrayPtr familyArray;
  std::map<std::string, ArrayPtr> styleArrays;

  // Drops the cached arrays under the same lock as the list changes, so no lookup pairs new
  // families with old arrays. Pointers handed out earlier dangle from here on.
  void Replace(FamilyList list) {
    std::lock_guard lock(mutex);
    families = std::move(list);
    familyArray.reset();
    styleArrays.clear();
  }
};

FontTable& Table() {
  // Built on first use, so it does not depend on the order in which other globals are set up.
  static FontTable table;
  return table;
}

}  // namespace

const OtArray* OxFontGetFamilies() {
  FontTable& table = Table();
  std::lock_guard lock(table.mutex);
  // An empty list answers null, not an array without elements.
  if (table.families.empty()) return nullptr;
  if (!table.familyArray) {
    std::vector<std::string> names;
    for (const auto& family : table.families) names.push_back(family.first);
    table.familyArray = MakeStringArray(names);
  }
  return table.familyArray.get();
}

const OtArray* OxFontGetStyles(OtString family) {
  FontTable& table = Table();
  std::lock_guard lock(table.mutex);
  const std::string name = family.c_str();
  for (const auto& [familyName, styles] : table.families) {
    if (familyName != name) continue;
    // Reached only for a listed family, so unknown names leave no empty slots in the cache. The
    // reference lets the next line fill the slot in place.
    ArrayPtr& array = table.styleArrays[name];
    if (!array) array = MakeStringArray(styles);
    return array.get();
  }
  return nullptr;
}

void OxTestingSetFonts(const FamilyList& families) { Table().Replace(families); }

void OxTestingResetFonts() { Table().Replace(BuiltinFamilies()); }
