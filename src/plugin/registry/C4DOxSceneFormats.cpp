/*
 * Lists the renderer core's scene formats inside a renderer session and keeps one record per
 * hashed format name. GetInstance(true) builds the registry on first use and again after Clear;
 * the lookups then search the records under the mutex. Returned pointers belong to the registry
 * and are valid only until Clear.
 */
#include "plugin/registry/C4DOxSceneFormats.h"

#include <algorithm>

#include "ox/ox.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/NodeEntryRegistries.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/text/StringUtils.h"

bool SceneFormatInfo::MatchesExtension(const char* extension) const {
  if (!extension || !*extension) return false;
  // The stored extensions start with a dot, so "abc" is compared as ".abc"; the comparison is
  // case-sensitive.
  const std::string dotted = extension[0] == '.' ? std::string(extension) : "." + std::string(extension);
  return std::find(extensions.begin(), extensions.end(), dotted) != extensions.end();
}

C4DOxSceneFormats* C4DOxSceneFormats::GetInstance(bool build) {
  static C4DOxSceneFormats instance;
  if (build) {
    // Build locks the same mutex again on this thread, which is why it has to be recursive.
    std::lock_guard lock(instance._mutex);
    if (!instance._built) {
      instance.Build();
      instance._built = true;
      SetRendererRegistryReset(&ResetNodeEntryRegistries);
    }
  }
  return &instance;
}

C4DOxSceneFormats::~C4DOxSceneFormats() { Clear(); }

void C4DOxSceneFormats::Build() {
  std::lock_guard lock(_mutex);
  BeginRendererSession(0, true, true, nullptr);
  OtSceneFormatIterator* formats = OxSceneFormatIterator();
  while (!OxSceneFormatIteratorFinished(formats)) {
    const OtSceneFormatData* format = OxSceneFormatIteratorGetNext(formats);
    if (!format) continue;
    const char* name = OxSceneFormatGetName(format);
    if (!name || !*name) continue;
    auto info = std::make_unique<SceneFormatInfo>();
    info->id = ParamIdHash(name);
    info->name = name;
    info->canRead = OxSceneFormatSupportsReading(format);
    info->canWrite = OxSceneFormatSupportsWriting(format);
    OtStringIterator* extensions = OxSceneFormatGetExtensionIterator(format);
    while (!OxStringIteratorFinished(extensions)) {
      const char* extension = OxStringIteratorGetNext(extensions);
      if (extension && *extension) info->extensions.emplace_back(extension);
    }
    OxStringIteratorDestroy(extensions);
    std::unique_ptr<SceneFormatInfo>& slot = _formats[info->id];
    // The old record is set aside rather than deleted, so pointers to it survive the replacement.
    if (slot) _replaced.push_back(std::move(slot));
    slot = std::move(info);
  }
  // The iterator is released while the session that it was opened in is still active.
  OxSceneFormatIteratorDestroy(formats);
  EndRendererSession();
}

SceneFormatInfo* C4DOxSceneFormats::Get(Int32 id) {
  std::lock_guard lock(_mutex);
  // operator[] adds an empty slot for an unknown id and the result is null, so the loops over
  // _formats must test each record.
  return _formats[id].get();
}

SceneFormatInfo* C4DOxSceneFormats::FindByExtension(const char* extension) const {
  std::lock_guard lock(_mutex);
  // When several formats share an extension, the one with the lowest id wins.
  for (const auto& [id, info] : _formats)
    if (info && info->MatchesExtension(extension)) return info.get();
  return nullptr;
}

SceneFormatInfo* C4DOxSceneFormats::FindByUpperCaseName(const char* text) const {
  if (!text || !*text) return nullptr;
  std::lock_guard lock(_mutex);
  for (const auto& [id, info] : _formats) {
    if (!info || info->name.empty()) continue;
    // Only a copy of the format name is upper-cased; the caller's text must already be in upper
    // case to match.
    std::string upper = info->name;
    ToUpperCString(upper.data());
    if (upper == text) return info.get();
  }
  return nullptr;
}

std::vector<SceneFormatInfo> C4DOxSceneFormats::List() const {
  std::lock_guard lock(_mutex);
  // Copies stay usable after the lock is released, even if Clear runs meanwhile.
  std::vector<SceneFormatInfo> formats;
  for (const auto& [id, info] : _formats)
    if (info) formats.push_back(*info);
  return formats;
}

bool C4DOxSceneFormats::IsBuilt() const {
  std::lock_guard lock(_mutex);
  return _built;
}

void C4DOxSceneFormats::Clear() {
  std::lock_guard lock(_mutex);
  _formats.clear();
  // Lets the next GetInstance(true) build the list again.
  _built = false;
}
