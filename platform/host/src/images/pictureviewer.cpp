/*
 * Stands in for the picture viewer by recording what it is told to show. Viewers are light handles
 * with an entry number, while sequences, frames and bitmap copies sit in one shared state behind a
 * mutex. A frame needs a sequence added before it, and UpdateFrame later marks the recorded frame.
 * The host_testing functions read, switch off and reset that state.
 */
#include "c4d_pictureviewer.h"

#include <memory>
#include <mutex>
#include <vector>

#include "c4d_bitmap.h"
#include "c4d_gedata.h"
#include "c4d_general.h"
#include "host_testing_pictureviewer.h"

namespace {

struct Sequence {
  std::string name;
  Float fps = 0.0;
};

struct ViewerState {
  std::mutex mutex;
  bool available = true;
  Int32 nextEntry = 1;
  Int32 closed = 0;
  std::vector<Sequence> sequences;
  std::vector<host_testing::ShownFrame> frames;
  std::vector<std::unique_ptr<BaseBitmap, void (*)(BaseBitmap*)>> copies;
};

ViewerState& State() {
  static ViewerState state;
  return state;
}

void FreeCopy(BaseBitmap* bitmap) { BaseBitmap::Free(bitmap); }

}  // namespace

// Returns null while the viewer is set as unavailable. Otherwise the caller owns the result and
// ends it with Close.
PictureViewer* PictureViewer::Open(Int32 entry) {
  ViewerState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.available) return nullptr;
  auto* viewer = new PictureViewer();
  // Only a request for a new entry uses up a number; any other value is taken as it is, so several
  // viewers can share an entry.
  viewer->_entry = entry == PICTUREVIEWER_NEW_ENTRY ? state.nextEntry++ : entry;
  return viewer;
}

void PictureViewer::BeginUpdate() {}

Int32 PictureViewer::AddSequence(const String& name, Int32, Int32, const BaseContainer&, Float fps) {
  ViewerState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.sequences.push_back({name.GetUtf8(), fps});
  // The index of the new sequence, which AddFrame expects: the first one after a reset is 0.
  return static_cast<Int32>(state.sequences.size() - 1);
}

Bool PictureViewer::AddFrame(Int32 sequence, const BaseBitmap* bitmap, const String& name, Float, Float, Int32 index,
                             const Filename&, Int32, const Filename&, Int32, Int32) {
  ViewerState& state = State();
  std::unique_lock<std::mutex> lock(state.mutex);
  if (sequence < 0 || sequence >= static_cast<Int32>(state.sequences.size())) return false;
  host_testing::ShownFrame frame;
  frame.entry = _entry;
  frame.sequenceName = state.sequences[sequence].name;
  frame.fps = state.sequences[sequence].fps;
  frame.name = name.GetUtf8();
  frame.index = index;
  if (bitmap) {
    frame.width = bitmap->GetBw();
    frame.height = bitmap->GetBh();
    state.copies.emplace_back(bitmap->GetClone(), &FreeCopy);
  }
  state.frames.push_back(frame);
  // The bitmap's data is read when the frame is updated; keep the bitmap for that.
  _lastBitmap = bitmap;
  // Released before the output, since the mutex is not recursive and must not be held while other
  // host code runs.
  lock.unlock();
  // The viewer's window is where the user sees it; the console says what it shows.
  ApplicationOutput("host: the picture viewer shows \"@\" (@ x @)", frame.name, frame.width, frame.height);
  return true;
}

Bool PictureViewer::UpdateFrame(Int32, Int32 index, Int32, Int32, Int32, Int32) {
  ViewerState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Searches from the newest frame, so when an index was added twice for this entry, the later one
  // is updated.
  for (auto it = state.frames.rbegin(); it != state.frames.rend(); ++it) {
    if (it->entry != _entry || it->index != index) continue;
    it->updated = true;
    // Reads through the pointer AddFrame kept, not through the clone, so the caller's bitmap must
    // still exist at this point.
    if (_lastBitmap) it->bitmapData1015 = _lastBitmap->GetData(1015, GeData(Int32(0))).GetInt32();
    return true;
  }
  return false;
}

// Counts the close, deletes the viewer and clears the caller's pointer, so a repeated call does
// nothing and is not counted.
void PictureViewer::Close(PictureViewer*& viewer, Int32) {
  if (!viewer) return;
  ViewerState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    ++state.closed;
  }
  delete viewer;
  viewer = nullptr;
}

namespace host_testing {

void SetPictureViewerAvailable(bool available) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().available = available;
}

std::vector<ShownFrame> GetShownFrames() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().frames;
}

Int32 GetClosedPictureViewerCount() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().closed;
}

// The entry counter keeps running, so new entries do not reuse numbers from before the reset.
// Sequence indices do start again at 0, which makes earlier ones invalid.
void ResetPictureViewer() {
  ViewerState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.available = true;
  state.closed = 0;
  state.sequences.clear();
  state.frames.clear();
  state.copies.clear();
}

}  // namespace host_testing
