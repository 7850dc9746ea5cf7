/*
 * Turns rows of registration tables into host registration calls and fills in what the rows leave
 * out: names from string resources, empty texts and the shared data level. RegistrationIcons loads
 * icons on first request and owns the bitmaps, so it must outlive the calls that use them. The
 * graph-view class and group come from static records and must be registered before the first node
 * row.
 */
#include "plugin/util/documents/PluginRegistration.h"

#include "plugin/util/ids/PluginVersion.h"

Filename RegistrationIconFile(const char* file) {
  return GeGetPluginPath() + Filename("res") + Filename("icons") + Filename(file);
}

RegistrationIcons::~RegistrationIcons() {
  for (Icon& icon : _icons) BaseBitmap::Free(icon.bitmap);
}

// Compares file names by text and loads a file on its first request only. A failed load is stored
// too, so it is not tried again and Loaded can report it.
RegistrationIcons::Icon* RegistrationIcons::Find(const char* file) {
  if (!file) return nullptr;
  for (Icon& icon : _icons)
    if (icon.file == file) return &icon;
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  const bool loaded = bitmap && bitmap->InitFromFile(RegistrationIconFile(file), -1) == IMAGERESULT_OK;
  _icons.push_back(Icon{file, bitmap, loaded});
  // The pointer holds only until the next new file, since push_back may move the elements; Get and
  // Loaded read from it at once.
  return &_icons.back();
}

BaseBitmap* RegistrationIcons::Get(const char* file) {
  Icon* icon = Find(file);
  return icon ? icon->bitmap : nullptr;
}

bool RegistrationIcons::Loaded(const char* file) {
  Icon* icon = Find(file);
  return icon && icon->loaded;
}

String RegistrationName(const char* literal, Int32 resourceId) {
  return literal ? String(literal) : GeLoadString(resourceId);
}

void RegisterCommandRow(const CommandRow& row, BaseBitmap* icon, CommandData* command) {
  RegisterCommandPlugin(row.id, RegistrationName(row.name, row.id), row.info, icon, String(row.help ? row.help : ""),
                        command);
}

void RegisterObjectRow(const ObjectRow& row, BaseBitmap* icon) {
  RegisterObjectPlugin(row.id, GeLoadString(row.id), row.info, row.allocator, String(row.description), icon,
                       kTamrikDataLevel);
}

void RegisterTagRow(const TagRow& row, BaseBitmap* icon) {
  RegisterTagPlugin(row.id, GeLoadString(row.id), row.info, row.allocator, String(row.description), icon,
                    kTamrikDataLevel);
}

void RegisterMaterialRow(const MaterialRow& row) {
  RegisterMaterialPlugin(row.id, GeLoadString(row.id), row.info, row.allocator, String(row.description),
                         kTamrikDataLevel);
}

// A nameId of 0 means the name comes from the string resource of id.
void RegisterShaderRow(const ShaderRow& row) {
  RegisterShaderPlugin(row.id, GeLoadString(row.nameId ? row.nameId : row.id), row.info, row.allocator,
                       String(row.description ? row.description : ""), kTamrikDataLevel);
}

void RegisterVideoPostRow(const VideoPostRow& row) {
  RegisterVideoPostPlugin(row.id, GeLoadString(row.nameId ? row.nameId : row.id), row.info, row.allocator,
                          String(row.description), kTamrikDataLevel, row.priority);
}

namespace {
const String* GvClassName() {
  static const String name("Ostrel");
  return &name;
}
const String* GvGroupName() {
  static const String name("Ostrel Group");
  return &name;
}
// The class and group records live as long as the library; so does their icon.
BaseBitmap* GvIcon() {
  static RegistrationIcons icons;
  return icons.Get(kOstrelIconFile);
}
}  // namespace

// Static records keep the addresses given to the host valid after this returns. They hold the name
// and icon functions, not their results, so those functions return pointers to static or
// statically owned data.
void RegisterGvOperatorClassAndGroup() {
  static GV_OPCLASS_HANDLER ostrelClass{kGvOstrelOperatorClass, GvClassName, GvIcon};
  static GV_OPGROUP_HANDLER ostrelGroup{kGvOstrelOperatorGroup, GvGroupName, GvIcon};
  GvRegisterOpClassType(&ostrelClass, sizeof ostrelClass);
  GvRegisterOpGroupType(&ostrelGroup, sizeof ostrelGroup);
}

void RegisterGvNodeRow(const GvNodeRow& row, BaseBitmap* icon) {
  GvRegisterOperatorPlugin(row.id, RegistrationName(row.name, row.id), 0, row.allocator,
                           String(row.description ? row.description : ""), kTamrikDataLevel, kGvOstrelOperatorClass,
                           ID_GV_OPGROUP_TYPE_GENERAL, kRendererVideoPostId, icon);
}
