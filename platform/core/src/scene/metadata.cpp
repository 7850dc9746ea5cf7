// Metadata of entries and parameters (built-in and loaded from .mtd files), and the
// metadata stores of scene files.
#include <fstream>
#include <map>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

#include "base/core_internal.h"
#include "base/core_state.h"
#include "ox_testing_metadata.h"
#include "metadata_store.h"
#include "base/text_format.h"

namespace ox {
namespace {

// An item's key: its entry, parameter and key names in one text, apart by a character no name
// holds. The entries' records read many items as they build: a lookup hashes a text joined in
// a buffer of the thread and copies no name.
struct KeyHash {
  using is_transparent = void;
  // std::hash yields the same value for a string and a string_view of the same characters, which
  // finding stored strings by a view depends on.
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using Items = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

// The result is a view of text, so it is good until text changes. The separators keep the pairs
// "ab", "c" and "a", "bc" apart, and an empty parameter still leaves both separators in place.
std::string_view JoinKey(std::string_view entry, std::string_view param, std::string_view key, std::string& text) {
  text.assign(entry).append(1, '\x1f').append(param).append(1, '\x1f').append(key);
  return text;
}

struct EntryMetadata {
  std::shared_mutex mutex;
  Items items;
};

// Allocated once and not destroyed, so lookups still work while other static objects are being
// torn down.
EntryMetadata& Store() {
  static auto* store = new EntryMetadata;
  return *store;
}

const Value* Find(const OtNodeEntry* entry, OtString param, OtString key) {
  if (!entry || key.empty()) return nullptr;
  EntryMetadata& s = Store();
  // Reusing one buffer per thread avoids an allocation once it has grown large enough. It is
  // filled before the lock is taken, which keeps the locked part to the search itself.
  thread_local std::string text;
  const std::string_view joined = JoinKey(entry->name.c_str(), param.c_str(), key.c_str(), text);
  std::shared_lock lock(s.mutex);
  auto it = s.items.find(joined);
  return it == s.items.end() ? nullptr : &it->second;  // items are erased only by a test's reset
}

// Reads a metadata value: "TYPE VALUE".
bool ReadItemValue(TokenReader& in, Value& value, std::string& error) {
  const Token* type_token = in.Next();
  if (!type_token) return error = "missing type", false;
  const std::string& type = type_token->text;
  uint8_t t;
  if (type == "STRING") t = OX_TYPE_STRING;
  else if (type == "INT") t = OX_TYPE_INT;
  else if (type == "BOOL" || type == "BOOLEAN") t = OX_TYPE_BOOLEAN;
  else if (type == "FLOAT" || type == "FLT") t = OX_TYPE_FLOAT;
  else return error = "unknown metadata type '" + type + "'", false;
  if (!ReadScalar(in, t, nullptr, value, error)) return false;
  // One value is allowed per item: "INT 3 4" is refused because the 4 is left over.
  if (!in.AtEnd()) return error = "extra text after the value", false;
  return true;
}

}  // namespace

// Stores under names alone, so the entry need not be registered yet. An item with the same three
// names is overwritten.
void PutEntryMetadata(OtString entry, OtString param, OtString key, Value value) {
  EntryMetadata& s = Store();
  std::unique_lock lock(s.mutex);
  std::string text;
  JoinKey(entry.c_str(), param.c_str(), key.c_str(), text);
  s.items[std::move(text)] = std::move(value);
}

// start skips the words in front of the key: 1 for a table's meta line, 2 for pmeta, which also
// names the parameter, and 0 for a line of a metadata file.
bool ParseMetadataItem(const std::vector<Token>& tokens, size_t start, OtString& key, Value& value, std::string& error) {
  TokenReader in(tokens, start);
  const Token* k = in.Next();
  if (!k) return error = "missing key", false;
  key = OtString(k->text);
  return ReadItemValue(in, value, error);
}

}  // namespace ox

// Items of the entry itself are stored with an empty parameter name, so this is the same removal
// with "".
void OxTestingForgetEntryMetadata(const char* entry, const char* key) { OxTestingForgetParamMetadata(entry, "", key); }

void OxTestingForgetParamMetadata(const char* entry, const char* param, const char* key) {
  if (!entry || !param || !key) return;
  ox::EntryMetadata& s = ox::Store();
  std::unique_lock lock(s.mutex);
  std::string text;
  const auto it = s.items.find(ox::JoinKey(entry, param, key, text));
  if (it != s.items.end()) s.items.erase(it);
}

// The stored type has to match, otherwise the result is false and out is left alone. A null out
// turns the call into a test for presence; the other getters follow the same pattern.
bool OxMetaDataGetStr(const OtNodeEntry* e, OtString p, OtString k, OtString* out) {
  const ox::Value* v = ox::Find(e, p, k);
  if (!v || v->type != OX_TYPE_STRING) return false;
  if (out) *out = v->str;
  return true;
}
bool OxMetaDataGetInt(const OtNodeEntry* e, OtString p, OtString k, int* out) {
  const ox::Value* v = ox::Find(e, p, k);
  if (!v || v->type != OX_TYPE_INT) return false;
  if (out) *out = v->As<int>();
  return true;
}
bool OxMetaDataGetBool(const OtNodeEntry* e, OtString p, OtString k, bool* out) {
  const ox::Value* v = ox::Find(e, p, k);
  if (!v || v->type != OX_TYPE_BOOLEAN) return false;
  if (out) *out = v->As<bool>();
  return true;
}
bool OxMetaDataGetFlt(const OtNodeEntry* e, OtString p, OtString k, float* out) {
  const ox::Value* v = ox::Find(e, p, k);
  // An integer is accepted as well, so an item written as INT 3 reads as 3.0. The reverse does not
  // hold: OxMetaDataGetInt refuses a FLOAT item.
  if (!v || (v->type != OX_TYPE_FLOAT && v->type != OX_TYPE_INT)) return false;
  if (out) *out = v->type == OX_TYPE_FLOAT ? v->As<float>() : float(v->As<int>());
  return true;
}

bool OxMetaDataLoadFile(const char* path) {
  {
    ox::CoreState& core = ox::Core();
    std::lock_guard lock(core.mutex);
    // A countdown that makes the coming loads fail: set to 2, the next two calls fail and the
    // third reads its file. The inner block releases the core's lock before any file is opened.
    if (core.fail_metadata_loads > 0) {
      --core.fail_metadata_loads;
      OxMsgError("metadata file %s could not be loaded", path ? path : "(null)");
      return false;
    }
  }
  // The stream can't be built from a null pointer, so an empty name stands in and the null path is
  // caught by the test below.
  std::ifstream in(path ? path : "");
  if (!path || !in) {
    OxMsgError("cannot read metadata file %s", path ? path : "(null)");
    return false;
  }
  bool ok = true;
  // entry and param carry over from line to line and say what the items belong to. A node line
  // clears param, so the items right after it describe the entry itself.
  std::string line, entry, param;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    std::vector<ox::Token> tokens;
    std::string error;
    bool good = ox::Tokenize(line, tokens, error);
    if (good && !tokens.empty()) {
      const std::string& word = tokens[0].text;
      // Quoting the first word makes it a plain key, so an item can be called "node" or "param".
      if (!tokens[0].quoted && (word == "node" || word == "param")) {
        if (tokens.size() != 2) good = false, error = word + " needs exactly one name";
        else if (word == "node") entry = tokens[1].text, param.clear();
        else if (entry.empty()) good = false, error = "param outside a node";
        else param = tokens[1].text;
      } else if (entry.empty()) {
        good = false, error = "metadata outside a node";
      } else {
        OtString key;
        ox::Value value;
        good = ox::ParseMetadataItem(tokens, 0, key, value, error);
        // Stored as soon as the line is read; a bad line later in the file does not take it back.
        if (good) ox::PutEntryMetadata(OtString(entry), OtString(param), key, std::move(value));
      }
    }
    if (!good) {
      ok = false;
      OxMsgError("metadata file %s, line %d: %s", path, line_no, error.c_str());
    }
  }
  // False means at least one line was refused, yet the good lines before and after it are in
  // effect.
  return ok;
}

// Unlike the entry metadata, a store has no lock of its own. Its map is ordered, so going through
// the items yields them sorted by key.
struct OtMetadataStore {
  std::map<std::string, ox::Value> items;
};

namespace ox {
// Refers to the store's live map, so the reference ends with the store and shows later changes.
const std::map<std::string, Value>& MetadataStoreItems(const OtMetadataStore* store) { return store->items; }
void MetadataStorePut(OtMetadataStore* store, const std::string& key, Value value) {
  store->items[key] = std::move(value);
}
}  // namespace ox

namespace {
template <class T>
void StorePut(OtMetadataStore* s, OtString key, uint8_t type, const T& v) {
  // Creates the item or overwrites it, type included: setting a key as INT and then as FLOAT
  // leaves a FLOAT. A null store or an empty key is ignored.
  if (s && !key.empty()) s->items[key.str()].Put<T>(type, v);
}
const ox::Value* StoreFind(const OtMetadataStore* s, OtString key) {
  if (!s) return nullptr;
  auto it = s->items.find(key.str());
  return it == s->items.end() ? nullptr : &it->second;
}
}  // namespace

OtMetadataStore* OxMetadataStore() { return new OtMetadataStore; }
void OxMetadataStoreDestroy(OtMetadataStore* s) { delete s; }
void OxMetadataStoreSetStr(OtMetadataStore* s, OtString k, OtString v) {
  // A null string is stored as "", so the item exists and reads back as a string.
  if (s && !k.empty()) s->items[k.str()].PutStr(v.IsNull() ? OtString("") : v);
}
void OxMetadataStoreSetInt(OtMetadataStore* s, OtString k, int v) { StorePut(s, k, OX_TYPE_INT, v); }
void OxMetadataStoreSetFlt(OtMetadataStore* s, OtString k, float v) { StorePut(s, k, OX_TYPE_FLOAT, v); }
void OxMetadataStoreSetBool(OtMetadataStore* s, OtString k, bool v) { StorePut(s, k, OX_TYPE_BOOLEAN, v); }
bool OxMetadataStoreGetStr(const OtMetadataStore* s, OtString k, OtString* out) {
  const ox::Value* v = StoreFind(s, k);
  if (!v || v->type != OX_TYPE_STRING) return false;
  if (out) *out = v->str;
  return true;
}
bool OxMetadataStoreGetInt(const OtMetadataStore* s, OtString k, int* out) {
  const ox::Value* v = StoreFind(s, k);
  if (!v || v->type != OX_TYPE_INT) return false;
  if (out) *out = v->As<int>();
  return true;
}
bool OxMetadataStoreGetFlt(const OtMetadataStore* s, OtString k, float* out) {
  const ox::Value* v = StoreFind(s, k);
  // Accepts an integer item too and converts it, the same rule as for entry metadata.
  if (!v || (v->type != OX_TYPE_FLOAT && v->type != OX_TYPE_INT)) return false;
  if (out) *out = v->type == OX_TYPE_FLOAT ? v->As<float>() : float(v->As<int>());
  return true;
}
bool OxMetadataStoreGetBool(const OtMetadataStore* s, OtString k, bool* out) {
  const ox::Value* v = StoreFind(s, k);
  if (!v || v->type != OX_TYPE_BOOLEAN) return false;
  if (out) *out = v->As<bool>();
  return true;
}
