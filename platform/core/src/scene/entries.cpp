// Node entries: the built-in table (entries/) read once, plus types installed at run time.
#include <algorithm>
#include <cstring>
#include <map>
#include <shared_mutex>
#include <sstream>

#include "base/core_internal.h"
#include "entry_table_registry.h"
#include "metadata_store.h"
#include "base/text_format.h"
#include "base/type_components.h"

namespace ox {
namespace {

// Turns text tables into node entry descriptions, keeps them in one process-wide registry and
// answers the entry and parameter queries of the Ox functions at the end. Reg() builds the
// registry on first use by running a TableParser over the built-in tables; later tables and single
// entries are added under the exclusive lock, while lookups share it. Registered entries are not
// freed, as uninstalling one just moves it to another list, so pointers handed out stay valid
// after the lock is released. An entry added by itself goes through InstallEntry first and
// FinishInstall once its parameters are in place.
struct TypeName {
  const char* name;
  int type;
};
// Read in both directions: the parser maps a word to its type, and OxNodeEntryGetTypeName maps the
// type back to the word. The entry iterator tests types against a mask with &, so the constants
// have to work as bit flags.
constexpr TypeName kNodeTypes[] = {{"options", OX_NODE_OPTIONS}, {"camera", OX_NODE_CAMERA},
                                   {"light", OX_NODE_LIGHT},     {"shape", OX_NODE_SHAPE},
                                   {"shader", OX_NODE_SHADER},   {"override", OX_NODE_OVERRIDE},
                                   {"driver", OX_NODE_DRIVER},   {"filter", OX_NODE_FILTER},
                                   {"color_manager", OX_NODE_COLOR_MANAGER},
                                   {"operator", OX_NODE_OPERATOR}, {"imager", OX_NODE_IMAGER}};
constexpr TypeName kDerivedTypes[] = {{"procedural", OX_NODE_SHAPE_PROCEDURAL},
                                      {"volume", OX_NODE_SHAPE_VOLUME},
                                      {"implicit", OX_NODE_SHAPE_IMPLICIT}};

struct Template {
  std::vector<std::string> lines;
};

// Names are unique across builtin and installed, and by_name holds exactly the entries of those
// two lists. A retired entry is in neither, so its name is free to be installed again.
struct Registry {
  std::shared_mutex mutex;
  std::map<std::string, Template> templates;  // shared by all tables (read in name order)
  // The lists hold pointers to entries and not the entries themselves, so a growing vector leaves
  // the addresses in by_name and in callers' hands unchanged.
  std::vector<std::unique_ptr<OtNodeEntry>> builtin;
  std::vector<std::unique_ptr<OtNodeEntry>> installed;   // current installed types
  std::vector<std::unique_ptr<OtNodeEntry>> retired;     // uninstalled; kept for live nodes
  std::map<std::string, const OtNodeEntry*> by_name;
  // Grows over the life of the registry and is not reset; the functions that add a table report
  // the difference before and after parsing.
  int table_errors = 0;
};

std::unique_ptr<OtParamEntry> MakeParam(OtString name, uint8_t type) {
  auto p = std::make_unique<OtParamEntry>();
  p->name = name;
  p->type = type;
  return p;
}

// Gives an entry the STRING parameter "name" that no table has to declare. The parser calls it
// before reading any param line, so there it starts out as the first parameter.
void AddNameParam(OtNodeEntry& e) {
  auto p = MakeParam("name", OX_TYPE_STRING);
  p->default_value.PutStr(OtString(""));
  e.params.push_back(std::move(p));
}

// Default value of a fresh parameter of `type`.
void ZeroDefault(OtParamEntry& p) {
  // Needs type, and for arrays also array_type, to be set already, since the empty array is
  // allocated for that element type. A matrix starts as identity because all zeros would not be a
  // neutral transform.
  if (p.type == OX_TYPE_MATRIX) p.default_value.Put<OtMatrix>(p.type, OxM4Identity());
  else if (p.type == OX_TYPE_STRING) p.default_value.PutStr(OtString(""));
  else if (p.type == OX_TYPE_ARRAY) p.default_value.PutArray(OxArrayAllocate(0, 1, p.array_type));
  else p.default_value.Put<int>(p.type, 0);
}

// Works line by line as a small state machine: template_ is set while template lines are being
// collected, entry_ while an entry is being filled, and never both at once. The caller holds the
// registry's exclusive lock, except in Reg(), where no other thread can reach the registry yet.
class TableParser {
 public:
  // With a library, the entries come from that plug-in library: they carry its path as
  // their file and leave again with the installed types at the end of the core.
  TableParser(Registry& reg, const char* table, std::string library = {})
      : reg_(reg), table_(table), library_(std::move(library)) {}

  void Parse(const char* text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      ++line_no_;
      std::vector<Token> tokens;
      std::string error;
      // A line without tokens is skipped here, so Statement may read t[0] unchecked. A bad line is
      // reported and parsing goes on with the next one.
      if (!Tokenize(line, tokens, error) || (!tokens.empty() && !Statement(tokens, line, error))) Fail(error);
    }
    // An entry is registered when the next entry or template starts; the last one of the table has
    // no follower and needs this call.
    Finish();
  }

 private:
  void Fail(const std::string& error) {
    ++reg_.table_errors;
    OxMsgError("node entry table %s, line %d: %s", table_, line_no_, error.c_str());
  }

  bool Statement(const std::vector<Token>& t, const std::string& raw, std::string& error) {
    const std::string& word = t[0].text;
    // While a template is open, lines are stored raw and not interpreted. Just "template" or
    // "entry" closes it, and the word is then handled below as usual. A wrong statement in a
    // template therefore shows up only when an entry includes it.
    if (template_) {
      if (word == "template" || word == "entry") template_ = nullptr;
      else return template_->lines.push_back(raw), true;
    }
    if (word == "template") {
      if (t.size() != 2) return error = "template needs a name", false;
      Finish();
      // References to map elements stay valid as other templates are added, so the pointer can be
      // kept across lines. Clearing the lines makes a second template of the same name replace the
      // first.
      template_ = &reg_.templates[t[1].text];
      template_->lines.clear();
      return true;
    }
    if (word == "entry") return Entry(t, error);
    if (!entry_) return error = "'" + word + "' outside an entry", false;
    if (word == "include") {
      if (t.size() != 2) return error = "include needs a template name", false;
      auto it = reg_.templates.find(t[1].text);
      if (it == reg_.templates.end()) return error = "unknown template " + t[1].text, false;
      // Replays the stored lines as if they stood in the entry, so a template may itself include
      // another. The lines can't start with "template" or "entry", as those words end the
      // collecting; entry_ thus stays the same throughout. Errors carry the line number of the
      // include in the table, not that of the template line.
      for (const std::string& l : it->second.lines) {
        std::vector<Token> tt;
        std::string e;
        if (!Tokenize(l, tt, e) || (!tt.empty() && !Statement(tt, l, e))) Fail("in template " + t[1].text + ": " + e);
      }
      // Failures inside the template were already counted by Fail, so the include itself succeeds
      // and they are not counted twice.
      return true;
    }
    if (word == "param" || word == "output") return Param(t, word == "output", error);
    if (word == "meta") return Meta(t, 1, OtString(""), error);
    if (word == "pmeta") {
      if (t.size() < 2) return error = "pmeta needs a parameter", false;
      // The parameter has to be declared or included before its pmeta line. "name" is there from
      // the start.
      if (!entry_->FindParam(OtString(t[1].text))) return error = "pmeta of unknown parameter " + t[1].text, false;
      return Meta(t, 2, OtString(t[1].text), error);
    }
    return error = "unknown statement '" + word + "'", false;
  }

  bool Entry(const std::vector<Token>& t, std::string& error) {
    // Registers the previous entry first, so that the duplicate check below also sees it.
    Finish();
    if (t.size() < 4 || t.size() > 5) return error = "entry NAME TYPE OUTPUT [DERIVED]", false;
    auto e = std::make_unique<OtNodeEntry>();
    e->name = OtString(t[1].text);
    // The type stays 0 when no name matches, and 0 is what the test below takes as unknown. The
    // derived type works the same way.
    for (const TypeName& n : kNodeTypes)
      if (t[2].text == n.name) e->type = n.type;
    if (!e->type) return error = "unknown node type " + t[2].text, false;
    const uint8_t out = OxParamGetNamedType(t[3].text.c_str());
    if (out == OX_TYPE_UNDEFINED) return error = "unknown output type " + t[3].text, false;
    e->output_type = out;
    if (t.size() == 5) {
      for (const TypeName& n : kDerivedTypes)
        if (t[4].text == n.name) e->derived_type = n.type;
      if (!e->derived_type) return error = "unknown derived type " + t[4].text, false;
    }
    if (reg_.by_name.count(t[1].text)) return error = "entry " + t[1].text + " declared twice", false;
    AddNameParam(*e);
    // Reached after all checks have passed. A rejected entry leaves entry_ empty, so the param and
    // meta lines that follow it are each reported as outside an entry.
    entry_ = std::move(e);
    return true;
  }

  bool Param(const std::vector<Token>& t, bool output, std::string& error) {
    if (t.size() < 3) return error = "param NAME TYPE ...", false;
    const OtString name(t[1].text);
    const uint8_t type = OxParamGetNamedType(t[2].text.c_str());
    if (type == OX_TYPE_UNDEFINED) return error = "unknown type " + t[2].text, false;
    auto p = MakeParam(name, type);
    if (output) {
      if (t.size() != 3) return error = "output NAME TYPE", false;
      // Outputs are numbered apart from the parameters, in their own list, and take no default
      // value.
      p->index = int(entry_->outputs.size());
      entry_->outputs.push_back(std::move(p));
      return true;
    }
    if (entry_->FindParam(name)) {
      // An entry may redeclare a parameter of an included template with another default.
      auto it = std::find_if(entry_->params.begin(), entry_->params.end(), [&](auto& q) { return q->name == name; });
      entry_->params.erase(it);
      // Removing a parameter shifts those behind it, so all indices are set anew to match the
      // positions; the new declaration is then appended last. With name 0, a 1, b 2, redeclaring a
      // gives name 0, b 1, a 2.
      for (size_t i = 0; i < entry_->params.size(); ++i) entry_->params[i]->index = int(i);
    }
    TokenReader in(t, 3);
    if (type == OX_TYPE_ARRAY) {
      const Token* et = in.Next();
      if (!et) return error = "array parameter needs an element type", false;
      p->array_type = OxParamGetNamedType(et->text.c_str());
      if (p->array_type == OX_TYPE_UNDEFINED) return error = "unknown element type " + et->text, false;
      // Node and pointer elements have no text form, so such an array starts empty. Values written
      // after the type are left unread and rejected by the check for extra values.
      if (in.AtEnd() || p->array_type == OX_TYPE_NODE || p->array_type == OX_TYPE_POINTER) {
        ZeroDefault(*p);
      } else {
        // A matrix element is written as 16 numbers or as the word identity.
        const bool identity_matrix = p->array_type == OX_TYPE_MATRIX && in.Remaining() == 1;
        // Tokens left divided by numbers per element: six tokens for a three-component type give 2
        // elements. The word identity is one token, and 1 / 16 would round down to no element,
        // hence the separate case. The max keeps the divisor from being zero.
        const uint32_t n = identity_matrix ? 1u : uint32_t(in.Remaining()) / uint32_t(std::max<size_t>(1, ValuesPer(p->array_type)));
        if (!ReadArrayValues(in, p->array_type, n, 1, p->default_value, error)) return false;
      }
    } else if (type == OX_TYPE_ENUM) {
      if (t.size() != 5) return error = "param NAME ENUM DEFAULT A,B,C", false;
      std::stringstream names(t[4].text);
      std::string v;
      while (std::getline(names, v, ',')) p->enum_values.push_back(OtString(v));
      // The position in the list is what gets stored: "param mode ENUM b a,b,c" has the values a,
      // b, c and the default 1. The list must be filled before this lookup.
      const int index = OxParamGetEnumIndex(p.get(), OtString(t[3].text));
      if (index < 0) return error = "enum default " + t[3].text + " is not among its values", false;
      p->default_value.Put<int>(OX_TYPE_ENUM, index);
    } else if (in.AtEnd() || type == OX_TYPE_NODE || type == OX_TYPE_POINTER) {
      ZeroDefault(*p);
    } else {
      if (!ReadScalar(in, type, nullptr, p->default_value, error)) return false;
    }
    // The enum branch reads t directly and does not advance the reader, so its two tokens still
    // look unread here; its own size check has already fixed the count at five.
    if (!in.AtEnd() && type != OX_TYPE_ENUM) return error = "extra values after the default", false;
    p->index = int(entry_->params.size());
    entry_->params.push_back(std::move(p));
    return true;
  }

  static size_t ValuesPer(uint8_t type) { return size_t(ValueComponents(type)); }

  bool Meta(const std::vector<Token>& t, size_t start, OtString param, std::string& error) {
    OtString key;
    Value v;
    // The item is stored at once under the entry's name, before the entry itself is registered by
    // Finish.
    if (!ParseMetadataItem(t, start, key, v, error)) return false;
    PutEntryMetadata(entry_->name, param, key, std::move(v));
    return true;
  }

  void Finish() {
    if (!entry_) return;
    // The bare pointer is taken before the move below hands over ownership; the move also leaves
    // entry_ empty, which makes a second call do nothing.
    reg_.by_name[entry_->name.str()] = entry_.get();
    if (library_.empty()) {
      reg_.builtin.push_back(std::move(entry_));
    } else {
      entry_->filename = library_;
      reg_.installed.push_back(std::move(entry_));
    }
  }

  Registry& reg_;
  const char* table_;
  std::string library_;
  int line_no_ = 0;
  std::unique_ptr<OtNodeEntry> entry_;
  Template* template_ = nullptr;
};

Registry& Reg() {
  // Initialising a static local runs once even when several threads arrive together, so the
  // built-in tables are parsed without the lock. The parser works on the registry it was given,
  // because calling Reg() from in here would re-enter the initialisation.
  static Registry* reg = [] {
    auto* r = new Registry;  // kept for the process: entries outlive every node
    auto tables = EntryTables();
    // Templates are shared between tables, so a table can include those of tables whose names sort
    // before its own. Sorting makes that order independent of how EntryTables() lists them.
    std::stable_sort(tables.begin(), tables.end(), [](auto& a, auto& b) { return std::strcmp(a.first, b.first) < 0; });
    for (auto& [name, text] : tables) TableParser(*r, name).Parse(text);
    return r;
  }();
  return *reg;
}

}  // namespace

int EntryTableErrors() { return Reg().table_errors; }

int AddEntryTable(const char* name, const char* text) {
  Registry& reg = Reg();
  std::unique_lock lock(reg.mutex);
  const int errors = reg.table_errors;
  TableParser(reg, name).Parse(text);
  // Returns the number of errors this table added: with 2 before and 5 after, the result is 3.
  // Entries that were accepted stay registered even when other lines failed.
  return reg.table_errors - errors;
}

int AddPluginEntryTable(const std::string& library, const std::string& table_path, const char* text) {
  Registry& reg = Reg();
  std::unique_lock lock(reg.mutex);
  const int errors = reg.table_errors;
  TableParser(reg, table_path.c_str(), library).Parse(text);
  return reg.table_errors - errors;
}

const OtNodeEntry* FindEntry(OtString name) {
  Registry& reg = Reg();
  std::shared_lock lock(reg.mutex);
  auto it = reg.by_name.find(name.c_str());
  return it == reg.by_name.end() ? nullptr : it->second;
}

std::vector<const OtNodeEntry*> AllEntries() {
  Registry& reg = Reg();
  std::shared_lock lock(reg.mutex);
  std::vector<const OtNodeEntry*> all;
  for (auto& e : reg.builtin) all.push_back(e.get());
  for (auto& e : reg.installed) all.push_back(e.get());
  return all;
}

// Returns null when the name is taken by a built-in or installed entry, and the passed entry is
// then destroyed. Otherwise the registry owns it and the returned pointer is for filling it in.
OtNodeEntry* InstallEntry(std::unique_ptr<OtNodeEntry> entry) {
  Registry& reg = Reg();
  std::unique_lock lock(reg.mutex);
  if (reg.by_name.count(entry->name.str())) return nullptr;
  AddNameParam(*entry);
  OtNodeEntry* e = entry.get();
  reg.by_name[e->name.str()] = e;
  reg.installed.push_back(std::move(entry));
  return e;
}

// Makes each parameter's index equal its position, so it belongs after the last change to the
// parameter list.
void FinishInstall(OtNodeEntry* entry) {
  for (size_t i = 0; i < entry->params.size(); ++i) entry->params[i]->index = int(i);
}

bool UninstallEntry(const char* name) {
  Registry& reg = Reg();
  std::unique_lock lock(reg.mutex);
  auto it = std::find_if(reg.installed.begin(), reg.installed.end(), [&](auto& e) { return e->name.str() == name; });
  if (it == reg.installed.end()) return false;
  // The name is read through the entry, so this has to come before the move, which leaves *it
  // null. Built-in entries are not searched, so asking for one returns false.
  reg.by_name.erase((*it)->name.str());
  reg.retired.push_back(std::move(*it));
  reg.installed.erase(it);
  return true;
}

std::vector<std::string> InstalledEntryNames() {
  Registry& reg = Reg();
  std::shared_lock lock(reg.mutex);
  std::vector<std::string> names;
  for (auto& e : reg.installed) names.push_back(e->name.str());
  return names;
}

}  // namespace ox

const OtNodeEntry* OxNodeEntryLookUp(OtString name) { return ox::FindEntry(name); }
OtString OxNodeEntryGetName(const OtNodeEntry* e) { return e ? e->name : OtString(); }
int OxNodeEntryGetType(const OtNodeEntry* e) { return e ? e->type : 0; }
int OxNodeEntryGetDerivedType(const OtNodeEntry* e) { return e ? e->derived_type : 0; }
int OxNodeEntryGetOutputType(const OtNodeEntry* e) { return e ? e->output_type : OX_TYPE_NONE; }
const char* OxNodeEntryGetTypeName(const OtNodeEntry* e) {
  if (!e) return "";
  for (const ox::TypeName& n : ox::kNodeTypes)
    if (n.type == e->type) return n.name;
  return "unknown";
}
const char* OxNodeEntryGetFilename(const OtNodeEntry* e) {
  return e && !e->filename.empty() ? e->filename.c_str() : nullptr;
}
const char* OxNodeEntryGetVersion(const OtNodeEntry* e) {
  if (!e) return nullptr;
  // Table entries get no version from the parser and so report that of the core.
  return e->version.empty() ? OxGetVersion() : e->version.c_str();
}
int OxNodeEntryGetNumOutputs(const OtNodeEntry* e) { return e ? int(e->outputs.size()) : 0; }
const OtParamEntry* OxNodeEntryGetOutput(const OtNodeEntry* e, int i) {
  return e && i >= 0 && i < int(e->outputs.size()) ? e->outputs[i].get() : nullptr;
}
int OxNodeEntryGetNumParams(const OtNodeEntry* e) { return e ? int(e->params.size()) : 0; }
const OtParamEntry* OxNodeEntryGetParameter(const OtNodeEntry* e, int i) {
  return e && i >= 0 && i < int(e->params.size()) ? e->params[i].get() : nullptr;
}
const OtParamEntry* OxNodeEntryLookUpParameter(const OtNodeEntry* e, OtString name) {
  return e ? e->FindParam(name) : nullptr;
}

// Holds a snapshot of the matching entries taken at creation; types installed or uninstalled later
// do not change a running iteration.
struct OtNodeEntryIterator {
  std::vector<const OtNodeEntry*> entries;
  size_t next = 0;
};

OtNodeEntryIterator* OxUniverseGetNodeEntryIterator(int node_mask) {
  auto* it = new OtNodeEntryIterator;
  for (const OtNodeEntry* e : ox::AllEntries())
    if (e->type & node_mask) it->entries.push_back(e);
  return it;
}
const OtNodeEntry* OxNodeEntryIteratorGetNext(OtNodeEntryIterator* it) {
  return it && it->next < it->entries.size() ? it->entries[it->next++] : nullptr;
}
bool OxNodeEntryIteratorFinished(const OtNodeEntryIterator* it) { return !it || it->next >= it->entries.size(); }
void OxNodeEntryIteratorDestroy(OtNodeEntryIterator* it) { delete it; }

// Walks the entry's own parameter list and not a copy. A null entry gives an iterator that is
// finished from the start.
struct OtParamIterator {
  const OtNodeEntry* entry = nullptr;
  size_t next = 0;
};
OtParamIterator* OxNodeEntryGetParamIterator(const OtNodeEntry* e) {
  auto* it = new OtParamIterator;
  it->entry = e;
  return it;
}
const OtParamEntry* OxParamIteratorGetNext(OtParamIterator* it) {
  if (!it || !it->entry || it->next >= it->entry->params.size()) return nullptr;
  return it->entry->params[it->next++].get();
}
bool OxParamIteratorFinished(const OtParamIterator* it) {
  return !it || !it->entry || it->next >= it->entry->params.size();
}
void OxParamIteratorDestroy(OtParamIterator* it) { delete it; }

OtString OxParamGetName(const OtParamEntry* p) { return p ? p->name : OtString(); }
uint8_t OxParamGetType(const OtParamEntry* p) { return p ? p->type : OX_TYPE_NONE; }
uint8_t OxParamGetArrayType(const OtParamEntry* p) { return p ? p->array_type : OX_TYPE_NONE; }
const OtParamValue* OxParamGetDefault(const OtParamEntry* p) {
  if (!p) return nullptr;
  // The public form is filled on the first request, once even with several threads asking, and the
  // same address is returned from then on. A later change of default_value would not show in it.
  std::call_once(p->public_default_once, [p] {
    OtParamValue& v = p->public_default;
    const ox::Value& d = p->default_value;
    switch (p->type) {
      case OX_TYPE_BYTE: v.BYTE = d.As<uint8_t>(); break;
      case OX_TYPE_INT:
      case OX_TYPE_ENUM: v.INT = d.As<int>(); break;
      case OX_TYPE_UINT: v.UINT = d.As<unsigned>(); break;
      case OX_TYPE_BOOLEAN: v.BOOL = d.As<bool>(); break;
      case OX_TYPE_FLOAT: v.FLT = d.As<float>(); break;
      case OX_TYPE_RGB: v.RGB = d.As<OtRGB>(); break;
      case OX_TYPE_RGBA: v.RGBA = d.As<OtRGBA>(); break;
      case OX_TYPE_VECTOR: v.VEC = d.As<OtVector>(); break;
      case OX_TYPE_VECTOR2: v.VEC2 = d.As<OtVector2>(); break;
      case OX_TYPE_STRING: v.STR = d.str; break;
      case OX_TYPE_POINTER:
      case OX_TYPE_NODE: v.PTR = d.As<void*>(); break;
      case OX_TYPE_MATRIX: v.MTX = d.As<OtMatrix>(); break;
      // Borrowed pointer: the array still belongs to default_value.
      case OX_TYPE_ARRAY: v.ARRAY = d.array.get(); break;
      default: break;
    }
  });
  return &p->public_default;
}
int OxParamGetNumEnumValues(const OtParamEntry* p) { return p ? int(p->enum_values.size()) : 0; }
OtString OxParamGetEnumValue(const OtParamEntry* p, int i) {
  return p && i >= 0 && i < int(p->enum_values.size()) ? p->enum_values[i] : OtString();
}
// Returns -1 both for a null parameter and for a value not in the list; the parser relies on this
// to reject a bad enum default.
int OxParamGetEnumIndex(const OtParamEntry* p, OtString value) {
  if (!p) return -1;
  for (size_t i = 0; i < p->enum_values.size(); ++i)
    if (p->enum_values[i] == value) return int(i);
  return -1;
}
