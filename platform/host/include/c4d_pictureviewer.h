// The picture viewer (library 430000795): a window of image sequences that the host keeps
// its own copies of. Headless, the viewer records what it was given.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_basecontainer.h"
#include "c4d_string.h"

class BaseBitmap;

constexpr Int32 LIBRARY_PICTUREVIEWER = 430000795;
// Opens a new viewer entry.
constexpr Int32 PICTUREVIEWER_NEW_ENTRY = -2;

class PictureViewer {
public:
  // A viewer for the entry (PICTUREVIEWER_NEW_ENTRY: a new one); null when no viewer opens.
  static PictureViewer* Open(Int32 entry);
  void BeginUpdate();
  // A sequence of frames first..last shown at fps; answers its id.
  Int32 AddSequence(const String& name, Int32 first, Int32 last, const BaseContainer& settings, Float fps);
  // A frame of a sequence; the viewer keeps a copy of the bitmap.
  Bool AddFrame(Int32 sequence, const BaseBitmap* bitmap, const String& name, Float start, Float end, Int32 index,
                const Filename& file, Int32 a, const Filename& path, Int32 b, Int32 c);
  Bool UpdateFrame(Int32 sequence, Int32 index, Int32 a, Int32 b, Int32 c, Int32 d);
  // Ends the update and releases the viewer object (not what it shows).
  static void Close(PictureViewer*& viewer, Int32 sequence);

private:
  PictureViewer() = default;
  Int32 _entry = 0;
  const BaseBitmap* _lastBitmap = nullptr;
};
#pragma GCC visibility pop
