// One registration of a host-created plug-in class, as every registration routine makes it:
// the icon from the plug-in's "res/icons" folder, the displayed name (the string resource of
// the registered id unless a literal is given), the description resource name, the disk
// level kTamrikDataLevel and the graph-view constants. Host results are not examined: a refused
// registration leaves that one plug-in missing.
// Allocators: see HostAllocation.h.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "c4d.h"
#include "plugin/util/host/HostAllocation.h"
#include "plugin/util/ids/PluginIds.h"

// Graph-view nodes: the class "Ostrel" registered at start, the host's general group
// ID_GV_OPGROUP_TYPE_GENERAL (the plug-in's own group 1034174 is registered but named by no
// node) and the render video post as owner.
inline constexpr Int32 kGvOstrelOperatorClass = 1034173;
inline constexpr Int32 kGvOstrelOperatorGroup = 1034174;

// The plug-in's own icon of "res/icons", which registrations without an icon of their own show.
inline constexpr const char* kOstrelIconFile = "ostrel.png";

// The icon images of "res/icons" that one routine's registrations use: each file is loaded
// once, into one bitmap that serves every registration naming it, and every bitmap is
// freed when the routine returns (the host keeps its own copy). A file that does not load
// leaves an empty bitmap, which is passed all the same.
class RegistrationIcons {
public:
  RegistrationIcons() = default;
  ~RegistrationIcons();
  RegistrationIcons(const RegistrationIcons&) = delete;
  RegistrationIcons& operator=(const RegistrationIcons&) = delete;
  // The bitmap of a file (null for a null file name).
  BaseBitmap* Get(const char* file);
  // Whether the file loaded.
  bool Loaded(const char* file);

private:
  struct Icon {
    std::string file;
    BaseBitmap* bitmap;
    bool loaded;
  };
  Icon* Find(const char* file);
  std::vector<Icon> _icons;
};

// The path of an icon file: plug-in folder + "res" + "icons" + file.
Filename RegistrationIconFile(const char* file);

// A displayed name: the literal when given, else the string resource of the id.
String RegistrationName(const char* literal, Int32 resourceId);

// Rows of the registration tables. A null name is the string resource of the id (or of
// nameId when that is set).
struct ObjectRow {
  Int32 id;
  const char* description;
  Int32 info;
  const char* iconFile;
  DataAllocator* allocator;
};

struct TagRow {
  Int32 id;
  const char* description;
  Int32 info;
  const char* iconFile;
  DataAllocator* allocator;
};

struct MaterialRow {
  Int32 id;
  const char* description;
  Int32 info;
  DataAllocator* allocator;
};

struct ShaderRow {
  Int32 id;
  const char* description;
  Int32 info;
  DataAllocator* allocator;
  Int32 nameId = 0;
};

struct VideoPostRow {
  Int32 id;
  const char* description;
  Int32 info;
  DataAllocator* allocator;
  Int32 priority = 0;
  Int32 nameId = 0;
};

struct GvNodeRow {
  Int32 id;
  const char* name;
  const char* description;
  DataAllocator* allocator;
};

// A command (its info flags: PLUGINFLAG_HIDEPLUGINMENU for every command of the plug-in); a
// null name is the string resource of the id, a null help text is empty.
struct CommandRow {
  Int32 id;
  Int32 info;
  const char* iconFile;
  const char* name = nullptr;
  const char* help = nullptr;
};

void RegisterCommandRow(const CommandRow& row, BaseBitmap* icon, CommandData* command);
void RegisterObjectRow(const ObjectRow& row, BaseBitmap* icon);
void RegisterTagRow(const TagRow& row, BaseBitmap* icon);
void RegisterMaterialRow(const MaterialRow& row);
void RegisterShaderRow(const ShaderRow& row);
void RegisterVideoPostRow(const VideoPostRow& row);
// With info 0, the Ostrel class, the host group and the render video post as owner.
void RegisterGvNodeRow(const GvNodeRow& row, BaseBitmap* icon);
// The graph-view operator class "Ostrel" and group "Ostrel Group"; before the first node.
void RegisterGvOperatorClassAndGroup();
