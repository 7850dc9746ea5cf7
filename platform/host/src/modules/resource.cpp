// Resources: string tables and description resources of plug-in modules.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "c4d_general.h"
#include "c4d_datatypeplugin.h"
#include "c4d_resource.h"
#include "host_testing_resources.h"
#include "elements/registry_internal.h"

namespace fs = std::filesystem;

namespace {

// Splits a line into words and quoted texts ("a \"b\"" with \" \\ \n escapes). Text after
// a '#' outside quotes is a comment. False when a quote is not closed.
bool Tokenise(const std::string& line, std::vector<std::string>& tokens, std::vector<bool>& quoted) {
  // Both vectors grow together: quoted[i] tells whether tokens[i] stood in quotes, so "" is kept
  // as an empty token that counts as quoted.
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string text;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        // A backslash takes the next character as it stands, except that n becomes a newline. A
        // backslash that ends the line is kept as text, and the quote then counts as unclosed.
        if (d == '\\' && i < line.size()) {
          d = line[i++];
          if (d == 'n') d = '\n';
        }
        text += d;
      }
      if (!closed) return false;
      tokens.push_back(text);
      quoted.push_back(true);
    } else {
      // A word ends at white space or a quote but not at '#'. So 5"x" gives the two tokens 5 and
      // x, while a#b stays one word; a comment starts only where a new token could.
      std::string word;
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '"') word += line[i++];
      tokens.push_back(word);
      quoted.push_back(false);
    }
  }
  return true;
}

// Takes the text only if all of it is a decimal number in the Int32 range: "12x" stops after 2 of
// 3 characters and is refused. value is written on success only.
bool ParseInt32(const std::string& text, Int32& value) {
  if (text.empty()) return false;
  std::size_t used = 0;
  try {
    // The wider type lets 3000000000 parse and then fail the range check instead of wrapping. Text
    // without a number, or too large even for long long, makes stoll throw, which the catch turns
    // into false.
    const long long v = std::stoll(text, &used, 10);
    if (used != text.size() || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<Int32>(v);
    return true;
  } catch (...) {
    return false;
  }
}

// Reads the bytes unchanged, so lines may still end in '\r'; Tokenise skips that as white space.
// An empty file succeeds with empty text.
bool ReadFile(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// The folders in order of registration, which is also the order LoadDescriptionResource searches
// them. mutex guards the list.
struct ResourceFolders {
  std::mutex mutex;
  std::vector<std::string> folders;
};

ResourceFolders& TheResourceFolders() {
  static ResourceFolders folders;
  return folders;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// String tables: "<res>/strings.str", one "<id> "text"" per line.

Bool GeResource::Init(const Filename& pluginFolder) {
  // Clears an earlier load first, so any false return below leaves initialized_ false.
  Free();
  const fs::path res = fs::path(pluginFolder.GetString().GetUtf8()) / "res";
  std::error_code error;
  if (pluginFolder.IsEmpty() || !fs::is_directory(res, error)) return false;
  folder_ = Filename(String(res.string()));
  // Registered before the string table is read, so description resources in this folder are found
  // whether or not there is a table.
  RegisterResourceFolder(folder_);
  std::string text;
  const fs::path table = res / "strings.str";
  // The table is optional: without strings.str Init succeeds and LoadString returns empty strings.
  if (fs::exists(table, error)) {
    if (!ReadFile(table, text)) return false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      ++number;
      std::vector<std::string> tokens;
      std::vector<bool> quoted;
      Int32 id = 0;
      if (!Tokenise(line, tokens, quoted)) {
        ApplicationOutput("host: @:@: unclosed quote", table.string(), number);
        return false;
      }
      if (tokens.empty()) continue;
      // Exactly an unquoted number and a quoted text, such as 1000 "Hello". Blank and comment
      // lines were skipped above.
      if (tokens.size() != 2 || quoted[0] || !quoted[1] || !ParseInt32(tokens[0], id)) {
        ApplicationOutput("host: @:@: expected <id> \"text\"", table.string(), number);
        return false;
      }
      // A later line with the same id replaces the earlier text.
      strings_[id] = tokens[1];
    }
  }
  initialized_ = true;
  return true;
}

void GeResource::Free() {
  initialized_ = false;
  folder_ = Filename();
  strings_.clear();
}

String GeResource::LoadString(Int32 id) const {
  const auto it = strings_.find(id);
  return it == strings_.end() ? String() : String(it->second);
}

// ------------------------------------------------------------------------------------------
// Description resources

const DescriptionResourceItem* DescriptionResource::Find(Int32 id) const {
  // Separators are passed over, so their ids are not found here. The pointer goes into items and
  // holds only until that list changes.
  for (const auto& item : items)
    if (item.id == id && item.type != "SEPARATOR") return &item;
  return nullptr;
}

// Works line by line: each line with tokens is a closing '}', a DESCRIPTION or INCLUDE, or one
// item. out is reset first, and after a failure it holds what was read before the bad line, so
// callers must not use it then.
Bool ParseDescriptionResource(const std::string& text, DescriptionResource& out, std::string* error) {
  out = DescriptionResource();
  std::vector<Int32> groups;  // open groups, innermost last
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Returns false so that callers can return its result directly. It captures number by reference
  // and thus reports the current line.
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    std::vector<std::string> tokens;
    std::vector<bool> quoted;
    if (!Tokenise(line, tokens, quoted)) return fail("unclosed quote");
    if (tokens.empty()) continue;
    const std::string& keyword = tokens[0];
    if (keyword == "}") {
      // The brace must stand alone on its line and close the innermost open group.
      if (groups.empty() || tokens.size() != 1) return fail("unexpected '}'");
      groups.pop_back();
      continue;
    }
    // Every INCLUDE adds an entry, while a second DESCRIPTION replaces the first name.
    if (keyword == "DESCRIPTION" || keyword == "INCLUDE") {
      if (tokens.size() != 2) return fail(keyword + " needs one name");
      (keyword == "DESCRIPTION" ? out.name : out.includes.emplace_back()) = tokens[1];
      continue;
    }
    if (quoted[0] || keyword.empty() || !std::isupper(static_cast<unsigned char>(keyword[0])))
      return fail("expected an item type, found '" + keyword + "'");
    DescriptionResourceItem item;
    item.type = keyword;
    // The nesting is kept as ids only: an item read after "GROUP 100 {" and before its '}' gets
    // parent 100, and a top-level item gets 0.
    item.parent = groups.empty() ? 0 : groups.back();
    std::size_t next = 1;
    // Only a SEPARATOR may leave out its id, by ending there or going on with a quoted name. An
    // unquoted word after it is read as the id and must be a number.
    if (keyword != "SEPARATOR" || (tokens.size() > 1 && !quoted[1])) {
      if (next >= tokens.size() || quoted[next] || !ParseInt32(tokens[next], item.id))
        return fail(keyword + " needs a numeric id");
      ++next;
    }
    if (next < tokens.size() && quoted[next]) item.name = tokens[next++];
    bool opensGroup = false;
    // Items of a registered resource data type, data type or custom GUI take its property
    // words; flags stand alone.
    const CustomProperty* properties = host_registry::FindResourceSymbol(keyword).properties;
    // next is moved past the key at once, so in this loop quoted[next - 1] belongs to the key and
    // tokens[next] is its possible value.
    while (next < tokens.size()) {
      const std::string& key = tokens[next++];
      const CustomProperty* property = nullptr;
      // The property table ends with a CUSTOMTYPE_END entry. A quoted key matches no property.
      for (const CustomProperty* p = properties; p && p->type != CUSTOMTYPE_END; ++p)
        if (!quoted[next - 1] && p->ident && key == p->ident) property = p;
      if (property && property->type == CUSTOMTYPE_FLAG) {
        item.settings[key] = "1";
      } else if (key == "{" && next == tokens.size() && keyword == "GROUP") {
        opensGroup = true;
      } else if (key == "CYCLE") {
        // Takes pairs while an unquoted token is followed by a quoted one. In CYCLE 0 "Off" 1 "On"
        // DEFAULT 1 it stops at DEFAULT, because the 1 after it is unquoted. A setting with a
        // quoted value directly after the pairs would be read as a pair and fail as a number, so
        // it has to come before CYCLE.
        while (next + 1 < tokens.size() && !quoted[next] && quoted[next + 1]) {
          Int32 value = 0;
          if (!ParseInt32(tokens[next], value)) return fail("CYCLE needs <number> \"text\" pairs");
          item.cycle.emplace_back(value, tokens[next + 1]);
          next += 2;
        }
        if (item.cycle.empty()) return fail("CYCLE needs <number> \"text\" pairs");
      } else if (!quoted[next - 1] && next < tokens.size()) {
        (key == "DEFAULT" ? item.defaultValue : item.settings[key]) = tokens[next++];
      } else {
        return fail("'" + key + "' needs a value");
      }
    }
    if (keyword == "GROUP" && !opensGroup) return fail("GROUP must end with '{'");
    // Id 0 may repeat. Since Find skips separators, an id used only by an earlier separator is
    // still free.
    if (item.id != 0 && out.Find(item.id)) return fail("id " + std::to_string(item.id) + " used twice");
    out.items.push_back(item);
    if (opensGroup) groups.push_back(item.id);
  }
  if (!groups.empty()) {
    ++number;
    return fail("group " + std::to_string(groups.back()) + " is not closed");
  }
  return true;
}

// Folders are compared as text; registering one again keeps its first place in the search order.
void RegisterResourceFolder(const Filename& resourceFolder) {
  ResourceFolders& folders = TheResourceFolders();
  const std::lock_guard lock(folders.mutex);
  const std::string folder = resourceFolder.GetString().GetUtf8();
  for (const auto& known : folders.folders)
    if (known == folder) return;
  folders.folders.push_back(folder);
}

namespace hosttest {

void ForgetResourceFolder(const Filename& resourceFolder) {
  ResourceFolders& folders = TheResourceFolders();
  const std::lock_guard lock(folders.mutex);
  const std::string folder = resourceFolder.GetString().GetUtf8();
  folders.folders.erase(std::remove(folders.folders.begin(), folders.folders.end(), folder), folders.folders.end());
}

}  // namespace hosttest

namespace {

// Description resources as read, by file: every element's description reads its resource
// again. A file read is used again while its time and size and the plug-ins whose symbols it
// names stay the same.
struct ReadResources {
  struct Read {
    fs::file_time_type time;
    std::uintmax_t size = 0;
    // Parsing asks the registry which property words are flags, so the same file can parse
    // differently once the plug-in list changes.
    std::uint64_t pluginChanges = 0;
    DescriptionResource resource;
  };
  std::mutex mutex;
  std::map<std::string, Read> files;
};

ReadResources& TheReadResources() {
  static auto* read = new ReadResources;  // lives as long as the process, as the folders
  return *read;
}

}  // namespace

// The first registered folder that has the file decides: if that file cannot be read or parsed,
// the call fails and later folders are not tried.
Bool LoadDescriptionResource(const String& name, DescriptionResource& out) {
  std::vector<std::string> folders;
  {
    ResourceFolders& known = TheResourceFolders();
    const std::lock_guard lock(known.mutex);
    // Working on a copy keeps the folder lock away from file access and parsing, and the two
    // mutexes are never held together.
    folders = known.folders;
  }
  std::error_code error;
  for (const auto& folder : folders) {
    const fs::path file = fs::path(folder) / "description" / (name.GetUtf8() + ".res");
    if (!fs::is_regular_file(file, error)) continue;
    // Time, size and plug-in count are taken before the file is read. If one changes meanwhile,
    // the stored entry carries the old value and the next call reads the file again.
    const fs::file_time_type time = fs::last_write_time(file, error);
    const std::uintmax_t size = error ? 0 : fs::file_size(file, error);
    const std::uint64_t pluginChanges = host_registry::PluginListChanges();
    ReadResources& read = TheReadResources();
    // When time or size is unknown, the stored reads are neither consulted here nor updated below.
    if (!error) {
      const std::lock_guard lock(read.mutex);
      const auto known = read.files.find(file.string());
      if (known != read.files.end() && known->second.time == time && known->second.size == size &&
          known->second.pluginChanges == pluginChanges) {
        out = known->second.resource;
        if (out.name.empty()) out.name = name.GetUtf8();
        return true;
      }
    }
    std::string text, why;
    if (!ReadFile(file, text)) {
      ApplicationOutput("host: cannot read description resource @", file.string());
      return false;
    }
    if (!ParseDescriptionResource(text, out, &why)) {
      ApplicationOutput("host: description resource @: @", file.string(), why);
      return false;
    }
    if (!error) {
      const std::lock_guard lock(read.mutex);
      // The lock was released during parsing, so two threads may parse the same file; the later
      // one replaces the entry.
      read.files[file.string()] = ReadResources::Read{time, size, pluginChanges, out};
    }
    // Filled in after storing, so the entry keeps the name as the file gave it and both return
    // paths apply the same fallback.
    if (out.name.empty()) out.name = name.GetUtf8();
    return true;
  }
  ApplicationOutput("host: description resource \"@\" not found", name);
  return false;
}
