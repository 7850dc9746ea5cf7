/*
 * Loads texture thumbnails for tooltips and keeps them by path and pixel size. GetPreview answers
 * from the cache, loads on the caller's thread, or starts a loader thread and returns a shared
 * placeholder. The loader builds its entry without the lock and hands it to FinishLoad, which
 * stores it and asks for a redraw; a later registry call joins the ended thread. One mutex guards
 * the maps, and threads are joined outside it, because FinishLoad needs it to return.
 */
#include "plugin/customgui/ImgPreviewRegistry.h"

#include <vector>

#include "plugin/datatypes/OstrelImgPreviewData.h"
#include "plugin/customgui/OstrelImgPreviewThread.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/util/text/StringUtils.h"

namespace {

const Vector kFailedFrameColor(250, 10, 0);

// Half of the cache key; the pixel size is the other half, so one file at 64 and at 120 pixels
// gives two entries.
std::string KeyPath(const Filename& file) { return file.GetString().GetUtf8(); }

void ClearBlack(BaseBitmap* bitmap) {
  if (bitmap) bitmap->Clear(0, 0, 0);
}

// The stand-in for each fixed C buffer of the tooltip: cut on whole characters.
std::string Cut(const String& text, size_t bufferBytes) { return TruncateUtf8(text.GetUtf8(), bufferBytes - 1); }

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unique_ptr<ImgPreviewRegistry>& RegistrySlot() {
  static std::unique_ptr<ImgPreviewRegistry> registry;
  return registry;
}

}  // namespace

String ImgPreviewFailureText(Int32 imageResult) {
  switch (imageResult) {
    case IMAGERESULT_NOTEXISTING: return String("File does not exist");
    case IMAGERESULT_OUTOFMEMORY: return String("Out of memory error");
    case IMAGERESULT_FILEERROR: return String("File error");
    // Other results have no text of their own, so the entry's info stays empty.
    default: return String();
  }
}

ImgPreviewEntryRef MakeImgPreviewEntry(const Filename& file, Int32 pixelSize) {
  auto entry = std::make_shared<ImgPreviewEntry>();
  entry->bitmap.reset(BaseBitmap::Alloc());
  BaseBitmap* thumbnail = entry->bitmap.get();
  if (thumbnail) thumbnail->Init(pixelSize, pixelSize, 24);
  if (KeyPath(file).empty()) {
    ClearBlack(thumbnail);
    return entry;
  }
  std::unique_ptr<BaseBitmap, ImgPreviewBitmapDeleter> loaded(BaseBitmap::Alloc());
  // A bitmap that could not be allocated takes the same failure path as a file that cannot be
  // read.
  const IMAGERESULT result = loaded ? loaded->InitFromFile(file, -1) : IMAGERESULT_OUTOFMEMORY;
  if (result == IMAGERESULT_OK) {
    entry->width = loaded->GetBw();
    entry->height = loaded->GetBh();
    entry->colorMode = static_cast<Int32>(loaded->GetColorMode());
    const ColorProfile* profile = loaded->GetColorProfile(0);
    entry->profileName = String(profile ? profile->GetName() : "");
    // Cut leaves one byte for a C buffer's terminator, so these are at most 31 and 63 bytes. At
    // 4096 x 2048 the whole line is at most 24 + 31 + 2 + 63 = 120 bytes, under the limit of 255
    // below.
    const std::string mode = Cut(GetColorModeName(entry->colorMode), 32);
    const std::string profileText = Cut(entry->profileName, 64);
    const std::string info = "Resolution " + std::to_string(entry->width) + " x " + std::to_string(entry->height) +
                             ", " + mode + ", " + profileText;
    entry->info = String(TruncateUtf8(info, 255).c_str());
    if (thumbnail) loaded->ScaleIt(thumbnail, 256, true, false);
  } else {
    entry->info = ImgPreviewFailureText(result);
    ClearBlack(thumbnail);
    DrawBitmapBorder(thumbnail, kFailedFrameColor);
    entry->failed = true;
  }
  return entry;
}

// Loaders hold a reference to this registry, so they must end before its members go.
ImgPreviewRegistry::~ImgPreviewRegistry() { JoinLoaders(); }

ImgPreviewEntryRef ImgPreviewRegistry::GetPreview(const Filename& file, Int32 pixelSize, Bool async) {
  // Ended threads are collected on ordinary calls like this one, as FinishLoad cannot join the
  // thread it runs on.
  JoinFinishedLoaders();
  const Key key{KeyPath(file), pixelSize};
  if (key.first.empty()) return nullptr;
  {
    const std::lock_guard lock(mutex);
    if (const auto found = previews.find(key); found != previews.end()) return found->second;
  }
  if (!async) return AddLoadedPreview(file, pixelSize);
  // Fetched before locking, since GetLoadingEntry takes the same mutex.
  ImgPreviewEntryRef placeholder = GetLoadingEntry();
  const std::lock_guard lock(mutex);
  // A load may have ended since the lookup above.
  if (const auto found = previews.find(key); found != previews.end()) return found->second;
  // One loader a key: one a miss would read the whole file again on each tooltip request while it loads, unbounded.
  if (released || loading.count(key)) return placeholder;
  auto loader = std::make_unique<OstrelImgPreviewThread>(*this, file, pixelSize);
  // The loader reports under this mutex, so it cannot finish before the registry holds it.
  if (!loader->Start(THREADMODE::ASYNC, THREADPRIORITY::NORMAL)) return placeholder;
  // Marked once the thread has started, so a failed start can be tried again on the next request.
  loading.insert(key);
  OstrelImgPreviewThread* started = loader.get();
  loaders.emplace(started, std::move(loader));
  return placeholder;
}

void ImgPreviewRegistry::Insert(const Filename& file, Int32 pixelSize, ImgPreviewEntryRef entry) {
  const Key key{KeyPath(file), pixelSize};
  ImgPreviewEntryRef replaced;  // let go after the unlock
  const std::lock_guard lock(mutex);
  ImgPreviewEntryRef& slot = previews[key];
  replaced = std::move(slot);
  slot = std::move(entry);
}

void ImgPreviewRegistry::Remove(const Filename& file, Int32 pixelSize) {
  JoinFinishedLoaders();
  const std::lock_guard lock(mutex);
  // Callers still holding the entry keep it alive through their shared pointer. A running load of
  // this key is not stopped and stores its result when it ends.
  previews.erase({KeyPath(file), pixelSize});
}

void ImgPreviewRegistry::Clear() {
  JoinFinishedLoaders();
  const std::lock_guard lock(mutex);
  previews.clear();
}

Bool ImgPreviewRegistry::Contains(const Filename& file, Int32 pixelSize) {
  const std::lock_guard lock(mutex);
  return previews.count({KeyPath(file), pixelSize}) != 0;
}

ImgPreviewEntryRef ImgPreviewRegistry::GetLoadingEntry() {
  {
    const std::lock_guard lock(mutex);
    if (loadingEntry) return loadingEntry;
  }
  // Read outside the lock; two first calls at once make it twice and keep one.
  const Filename icon = RegistrationIconFile("tex_loading.png");
  ImgPreviewEntryRef made = MakeImgPreviewEntry(icon, 120);
  auto placeholder = std::make_shared<ImgPreviewEntry>();
  placeholder->bitmap.reset(made->bitmap ? made->bitmap->GetClone() : nullptr);
  placeholder->width = made->width;
  placeholder->height = made->height;
  placeholder->colorMode = made->colorMode;
  placeholder->profileName = made->profileName;
  placeholder->failed = made->failed;
  placeholder->info = String("Loading the texture...");
  const std::lock_guard lock(mutex);
  if (!loadingEntry) loadingEntry = std::move(placeholder);
  return loadingEntry;
}

ImgPreviewEntryRef ImgPreviewRegistry::AddLoadedPreview(const Filename& file, Int32 pixelSize) {
  ImgPreviewEntryRef entry = MakeImgPreviewEntry(file, pixelSize);
  Insert(file, pixelSize, entry);
  return entry;
}

void ImgPreviewRegistry::FinishLoad(OstrelImgPreviewThread* loader, const Filename& file, Int32 pixelSize,
                                    ImgPreviewEntryRef entry) {
  const Key key{KeyPath(file), pixelSize};
  // Declared before the lock, so it is destroyed after the unlock and an old entry's bitmap is not
  // freed under the mutex.
  ImgPreviewEntryRef replaced;
  const std::lock_guard lock(mutex);
  // After release the result is dropped; JoinLoaders already owns this thread and waits for it.
  if (released) return;
  ImgPreviewEntryRef& slot = previews[key];
  replaced = std::move(slot);
  slot = std::move(entry);
  // Done under the same lock as the store, so GetPreview finds the key either loading or stored
  // and starts no second load.
  loading.erase(key);
  // The loader stays the registry's: an end event that hands it to the message handler
  // could be dropped by a host that is closing, leaving the thread unjoined.
  finished.push_back(loader);
  SpecialEventAdd(kOstrelImgPreviewCustomGui, kImgPreviewRedrawMessage, 0);
}

void ImgPreviewRegistry::JoinFinishedLoaders() {
  std::vector<Loader> done;
  {
    const std::lock_guard lock(mutex);
    // Ownership moves to the local list, so a second caller at the same time cannot join the same
    // thread.
    for (OstrelImgPreviewThread* loader : finished) {
      const auto found = loaders.find(loader);
      if (found == loaders.end()) continue;
      done.push_back(std::move(found->second));
      loaders.erase(found);
    }
    finished.clear();
  }
  // Joined outside the lock: a finished loader may still be leaving FinishLoad.
  for (Loader& loader : done) loader->End(true);
}

void ImgPreviewRegistry::JoinLoaders() {
  std::map<OstrelImgPreviewThread*, Loader> all;
  {
    const std::lock_guard lock(mutex);
    // Set under the lock that takes the loaders: from here on GetPreview starts no thread and
    // FinishLoad stores nothing.
    released = true;
    all.swap(loaders);
    finished.clear();
    loading.clear();
  }
  // Waits for running reads to end as well; holding the mutex here would deadlock with a loader
  // entering FinishLoad.
  for (auto& [pointer, loader] : all) loader->End(true);
}

// Counts loaders that have ended but are not joined yet, besides the running ones.
Int32 ImgPreviewRegistry::LoaderCount() {
  const std::lock_guard lock(mutex);
  return static_cast<Int32>(loaders.size());
}

void OstrelImgPreviewThread::Main() {
  ImgPreviewEntryRef entry = MakeImgPreviewEntry(file, size);
  registry.FinishLoad(this, file, size, std::move(entry));
}

ImgPreviewRegistry& GetImgPreviewRegistry() {
  // Guards creation, so two first calls share one registry. The returned reference is valid until
  // ReleaseImgPreviewRegistry.
  const std::lock_guard lock(RegistryMutex());
  std::unique_ptr<ImgPreviewRegistry>& registry = RegistrySlot();
  if (!registry) registry = std::make_unique<ImgPreviewRegistry>();
  return *registry;
}

void ReleaseImgPreviewRegistry() {
  std::unique_ptr<ImgPreviewRegistry> registry;
  {
    const std::lock_guard lock(RegistryMutex());
    // Empties the slot under the lock but leaves destruction for later, so waiting for loaders
    // does not hold RegistryMutex. A later GetImgPreviewRegistry call makes a new registry.
    registry.swap(RegistrySlot());
  }
  // The destructor joins the loaders before the entries go.
  registry.reset();
}
