/*
 * Finds out which driver output files a render wrote by comparing write times. Take notes each
 * distinct path with its state before the render; Written reads the disk again and leaves the
 * record unchanged.
 */
#include "plugin/render/DriverFileRecord.h"

#include <set>
#include <system_error>

namespace {

// False for a missing path, for anything but a regular file and on a read error; the error code
// overloads keep file system errors from throwing.
bool LastWriteTime(const std::string& path, std::filesystem::file_time_type& time) {
  std::error_code error;
  const std::filesystem::path file(path);
  if (!std::filesystem::is_regular_file(file, error)) return false;
  time = std::filesystem::last_write_time(file, error);
  return !error;
}

}  // namespace

void DriverFileRecord::Take(const OtUniverse* universe) {
  _entries.clear();
  if (!universe) return;
  static const OtString kFilename("filename");
  std::set<std::string> seen;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_DRIVER);
  while (!OxNodeIteratorFinished(it)) {
    const OtNode* driver = OxNodeIteratorGetNext(it);
    // Drivers without a filename parameter are skipped before it is read.
    if (!driver || !OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(driver), kFilename)) continue;
    const std::string path = OxNodeGetStr(driver, kFilename).str();
    // Two drivers sharing a path give one entry.
    if (path.empty() || !seen.insert(path).second) continue;
    Entry entry;
    entry.path = path;
    entry.existed = LastWriteTime(path, entry.time);
    _entries.push_back(entry);
  }
  OxNodeIteratorDestroy(it);
}

std::vector<std::string> DriverFileRecord::Written() const {
  std::vector<std::string> written;
  for (const Entry& entry : _entries) {
    std::filesystem::file_time_type time;
    // A file deleted since Take is not listed.
    if (LastWriteTime(entry.path, time) && (!entry.existed || time != entry.time)) written.push_back(entry.path);
  }
  return written;
}
