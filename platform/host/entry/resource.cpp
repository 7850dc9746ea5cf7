// The module-local parts of resources and folders: every module has its own plug-in folder,
// resource object and string table.
#include "c4d_general.h"
#include "c4d_resource.h"
#include "module_state.h"

GeResource g_resource;

Bool GeResource::Init() { return Init(GeGetPluginPath()); }

Filename GeGetPluginPath() { return Filename(String(module_state::Folder())); }

String GeLoadString(Int32 id) { return g_resource.LoadString(id); }

String GeLoadString(Int32 id, const String& p1, const String& p2, const String& p3, const String& p4) {
  const std::string text = g_resource.LoadString(id).GetUtf8();
  const String* values[] = {&p1, &p2, &p3, &p4};
  std::string out;
  std::size_t next = 0;
  for (const char c : text) {
    if (c == '#' && next < 4)
      out += values[next++]->GetUtf8();
    else
      out += c;
  }
  return String(out);
}
