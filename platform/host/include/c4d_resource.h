// Resources of a plug-in module: its string table (`GeLoadString`) and its description
// resources (`res/description/<name>.res`). The formats are documented in the host's
// README.
#pragma once
#pragma GCC visibility push(default)
#include <map>
#include <string>
#include <vector>

#include "c4d_string.h"
#include "c4d_types.h"

// A module's resources, read from "<plug-in folder>/res".
class GeResource {
 public:
  // Reads the resources of the calling module's folder. False when it has no "res" folder
  // or its string table is malformed.
  Bool Init();
  Bool Init(const Filename& pluginFolder);
  void Free();
  Bool IsInitialized() const { return initialized_; }
  // The string of an id; empty when there is none.
  String LoadString(Int32 id) const;
  const Filename& GetResourceFolder() const { return folder_; }

 private:
  Bool initialized_ = false;
  Filename folder_;
  std::map<Int32, std::string> strings_;
};

// The calling module's resources (each module has its own).
extern GeResource g_resource;

// The string of an id from the calling module's string table; "#" in it is replaced by
// p1, then p2, ... Empty when there is none.
String GeLoadString(Int32 id);
String GeLoadString(Int32 id, const String& p1, const String& p2 = String(), const String& p3 = String(),
                    const String& p4 = String());

// One item of a description resource.
struct DescriptionResourceItem {
  std::string type;      // BOOL, LONG, REAL, VECTOR, COLOR, STRING, FILENAME, LINK, GROUP, SEPARATOR, ...
  Int32 id = 0;          // the parameter id (0 for separators)
  std::string name;      // displayed name
  Int32 parent = 0;      // id of the enclosing group; 0 at top level
  std::string defaultValue;                       // as written; empty when none
  std::vector<std::pair<Int32, std::string>> cycle;  // choices of a LONG with CYCLE
  std::map<std::string, std::string> settings;    // further KEY value pairs (MIN, MAX, STEP, UNIT, HIDDEN, ...)
};

// A description resource as read from its file.
struct DescriptionResource {
  std::string name;                    // the resource name (file name without ".res")
  std::vector<std::string> includes;   // descriptions it builds on
  std::vector<DescriptionResourceItem> items;  // in file order
  const DescriptionResourceItem* Find(Int32 id) const;
};

// Parses the text of a description resource. False, with the reason and line in error,
// when the text is malformed.
Bool ParseDescriptionResource(const std::string& text, DescriptionResource& out, std::string* error);
// Reads "<res>/description/<name>.res" from the resource folders of the loaded modules.
// False (with a console error line) when there is no such file or it is malformed.
Bool LoadDescriptionResource(const String& name, DescriptionResource& out);
// Makes a module's resource folder known to the host (done by GeResource::Init).
void RegisterResourceFolder(const Filename& resourceFolder);
#pragma GCC visibility pop
