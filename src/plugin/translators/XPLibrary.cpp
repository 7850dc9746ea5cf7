/*
 * Calls functions of another plug-in through its library table. Each wrapper fetches the table
 * anew, checks that it reaches the wanted entry and that the entry is filled, and otherwise
 * returns an empty value, so callers work without the library installed.
 */
#include "plugin/translators/XPLibrary.h"

// The table is shared in binary form, so entries are found by offset alone. A member added or
// moved in the struct would call the wrong function; these checks stop the build instead.
static_assert(offsetof(XPLibraryTable, GetVersionString) == 16);
static_assert(offsetof(XPLibraryTable, GetTrailPointCount) == 1096);
static_assert(offsetof(XPLibraryTable, GetTrailPoints) == 1120);
static_assert(offsetof(XPLibraryTable, GetGridChannel) == 1696);

namespace {

// The table when it is installed and reaches the end of the entry at that offset.
const XPLibraryTable* Table(std::size_t offset) {
  // The requested size includes the entry itself: with 8-byte pointers, the entry at offset 16
  // needs a table of 24 bytes.
  return static_cast<const XPLibraryTable*>(
      CheckLib(XPLibrary::kLibraryId, static_cast<Int>(offset + sizeof(void*)), nullptr));
}

}  // namespace

String XPLibrary::GetVersionString() {
  const XPLibraryTable* table = Table(offsetof(XPLibraryTable, GetVersionString));
  return table && table->GetVersionString ? table->GetVersionString() : String();
}

Int32 XPLibrary::GetTrailPointCount(BaseTag* trailData) {
  const XPLibraryTable* table = Table(offsetof(XPLibraryTable, GetTrailPointCount));
  return table && table->GetTrailPointCount ? table->GetTrailPointCount(trailData) : 0;
}

const void* XPLibrary::GetTrailPoints(BaseTag* trailData) {
  const XPLibraryTable* table = Table(offsetof(XPLibraryTable, GetTrailPoints));
  return table && table->GetTrailPoints ? table->GetTrailPoints(trailData) : nullptr;
}

const Float32* XPLibrary::GetGridChannel(BaseObject* explosia, Int32 channel, XPGridShape& shape) {
  const XPLibraryTable* table = Table(offsetof(XPLibraryTable, GetGridChannel));
  if (!table || !table->GetGridChannel) return nullptr;
  // The library writes into a copy, so the caller's shape stays as it was when no channel data
  // comes back.
  XPGridShape read = shape;
  const Float32* data = table->GetGridChannel(explosia, channel, &read.voxelSize, &read.origin[0], &read.origin[1],
                                              &read.origin[2], &read.size[0], &read.size[1], &read.size[2]);
  if (data) shape = read;
  return data;
}
