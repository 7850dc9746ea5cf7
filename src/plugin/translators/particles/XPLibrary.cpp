/*
 * Calls X-Particles through the function table it registers with the host, and takes its version
 * text apart. Every call fetches the table anew and tests the entry, so without the plug-in the
 * answer is an empty string, 0 or null.
 */
#include "plugin/translators/particles/XPLibrary.h"

#include <charconv>
#include <string>
#include <tuple>

// The table is shared as plain memory, so an entry added or removed in the declaration would shift
// those after it and call the wrong function. These checks stop the build instead.
static_assert(offsetof(XPLibraryTable, GetVersionString) == 16);
static_assert(offsetof(XPLibraryTable, GetTrailPointCount) == 1096);
static_assert(offsetof(XPLibraryTable, GetTrailPoints) == 1120);
static_assert(offsetof(XPLibraryTable, GetGridChannel) == 1696);

namespace {

// The table when it is installed and reaches the end of the entry at that offset.
const XPLibraryTable* Table(std::size_t offset) {
  // The size asked for ends just behind the wanted entry, so a shorter table still serves the
  // entries it does have.
  return reinterpret_cast<const XPLibraryTable*>(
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
  // Read into a copy, so the caller's shape stays as it was when no data comes back.
  XPGridShape read = shape;
  const Float32* data = table->GetGridChannel(explosia, channel, &read.voxelSize, &read.origin[0], &read.origin[1],
                                              &read.origin[2], &read.size[0], &read.size[1], &read.size[2]);
  if (data) shape = read;
  return data;
}

// "4.0.641" gives 4, a text without a dot is parsed whole, and one that is no number gives 0.
Int32 XPLibrary::MajorVersionOf(const String& text) {
  Int dot = -1;
  const String field = text.FindFirst(String("."), &dot) ? text.GetLeft(dot) : text;
  Bool error = false;
  const Int32 major = field.ParseToInt32(&error);
  return error ? 0 : major;
}

XPVersion XPLibrary::ParseVersion(const String& text) {
  const std::string& utf8 = text.GetUtf8();
  Int32 fields[3] = {0, 0, 0};
  std::size_t start = 0;
  for (Int32& field : fields) {
    if (start > utf8.size()) break;
    std::size_t end = utf8.find('.', start);
    if (end == std::string::npos) end = utf8.size();
    Int32 value = 0;
    const auto [stop, failure] = std::from_chars(utf8.data() + start, utf8.data() + end, value);
    // A field counts only when all of it is digits: "4.1b.2" gives 4, 0, 2, and "4" gives 4, 0, 0.
    if (failure == std::errc() && stop == utf8.data() + end) field = value;
    start = end + 1;
  }
  return XPVersion{fields[0], fields[1], fields[2]};
}

bool XPLibrary::IsLegacyColorVersion(const XPVersion& version) {
  // Fields are compared in order, so 4.0.641 and 3.9.900 are legacy, while 4.0.642 and 4.1.0 are
  // not.
  return std::tie(version.major, version.minor, version.build) <= std::make_tuple(4, 0, 641);
}
