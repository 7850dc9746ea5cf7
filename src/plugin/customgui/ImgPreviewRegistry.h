// The process-wide cache of image-preview thumbnails, keyed by resolved path and pixel
// size, shared by the image-preview and shader-link gadgets and the texture manager.
//
// Entries are shared and never change once made: a caller keeps the entry it was given for
// as long as it needs it, whatever Insert, Remove or Clear do to the cache meanwhile. A miss
// asked for asynchronously answers the placeholder and loads the file on a loader thread of
// its own; one key is loaded by one loader at a time. The registry owns its loaders until it
// has joined them: a finished one at the next use of the cache, any other at the release, so
// none outlives the plug-in, whether or not the host still delivers its events.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "c4d.h"

class OstrelImgPreviewThread;

struct ImgPreviewBitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

// One thumbnail with what the tooltip says about its file.
struct ImgPreviewEntry {
  std::unique_ptr<BaseBitmap, ImgPreviewBitmapDeleter> bitmap;  // pixel size square, 24 bits
  String info;         // "Resolution ..." filled in, a failure text, the placeholder's text or empty
  Int32 width = 0;     // the file's size; 0 when it was not read
  Int32 height = 0;
  Int32 colorMode = 0;  // the host colour mode of the file; 0 when it was not read
  String profileName;   // the file's colour profile; empty when it was not read
  Bool failed = false;  // the file was not read: the thumbnail is the framed black square
};

using ImgPreviewEntryRef = std::shared_ptr<const ImgPreviewEntry>;

// Reads the file and builds its thumbnail at pixel size by pixel size. Any thread; touches
// no shared state.
ImgPreviewEntryRef MakeImgPreviewEntry(const Filename& file, Int32 pixelSize);
// The tooltip text of a file the host's loader refused with that image result; empty for
// a result without one.
String ImgPreviewFailureText(Int32 imageResult);

class ImgPreviewRegistry {
public:
  ImgPreviewRegistry() = default;
  ImgPreviewRegistry(const ImgPreviewRegistry&) = delete;
  ImgPreviewRegistry& operator=(const ImgPreviewRegistry&) = delete;
  // Joins every loader it started; what they still read is dropped.
  ~ImgPreviewRegistry();

  // The entry to show for a resolved file at a pixel size; null for an empty path. A miss
  // answers the placeholder and starts a load when async is set (none when that key is
  // loading already), else loads the file now and keeps it.
  ImgPreviewEntryRef GetPreview(const Filename& file, Int32 pixelSize, Bool async);
  // Stores the entry under the key, replacing one stored before.
  void Insert(const Filename& file, Int32 pixelSize, ImgPreviewEntryRef entry);
  // Forgets the key's entry, so that it is loaded again.
  void Remove(const Filename& file, Int32 pixelSize);
  // Forgets every entry; the placeholder stays.
  void Clear();
  // Whether the key's thumbnail is cached.
  Bool Contains(const Filename& file, Int32 pixelSize);
  // The placeholder shown while a file loads, made on first call.
  ImgPreviewEntryRef GetLoadingEntry();
  // Loads the file now and keeps it: GetPreview's synchronous miss without the lookup.
  ImgPreviewEntryRef AddLoadedPreview(const Filename& file, Int32 pixelSize);

  // A loader's end, on its own thread: keeps its entry and tells the previews, unless the
  // registry is being released. The loader is joined later, never by itself.
  void FinishLoad(OstrelImgPreviewThread* loader, const Filename& file, Int32 pixelSize, ImgPreviewEntryRef entry);
  // Stops taking results and joins and deletes every loader it started, finished or not.
  void JoinLoaders();
  // Loaders started and not yet joined.
  Int32 LoaderCount();

private:
  using Key = std::pair<std::string, Int32>;
  using Loader = std::unique_ptr<OstrelImgPreviewThread>;

  // Joins and deletes the loaders that have finished; never on a loader's own thread.
  void JoinFinishedLoaders();

  std::mutex mutex;
  std::map<Key, ImgPreviewEntryRef> previews;
  ImgPreviewEntryRef loadingEntry;
  std::set<Key> loading;                           // keys a loader is reading
  std::map<OstrelImgPreviewThread*, Loader> loaders;  // every loader started and not yet joined
  std::vector<OstrelImgPreviewThread*> finished;    // those of them past their last use of the registry
  bool released = false;
};

// The registry, made on the first call (again after a release).
ImgPreviewRegistry& GetImgPreviewRegistry();
// Joins every loader, frees every entry and the placeholder and forgets the registry. At
// the plug-in's end.
void ReleaseImgPreviewRegistry();
