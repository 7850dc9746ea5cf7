// The stand-in opens nothing: it records what it was asked to open or show.
#include "c4d_filebrowser.h"

#include <mutex>

#include "c4d_file.h"
#include "host_testing_app.h"

namespace {

struct FileBrowserRecord {
  std::mutex mutex;
  std::vector<std::pair<std::string, bool>> requests;
};

FileBrowserRecord& Record() {
  static FileBrowserRecord record;
  return record;
}

}  // namespace

Bool ShowInFileBrowser(const Filename& file, Bool open) {
  if (!GeFExist(file)) return false;
  std::lock_guard lock(Record().mutex);
  Record().requests.emplace_back(file.GetString().GetUtf8(), open);
  return true;
}

namespace hosttest {

std::vector<std::pair<std::string, bool>> FileBrowserRequests() {
  std::lock_guard lock(Record().mutex);
  return Record().requests;
}

void ClearFileBrowserRequests() {
  std::lock_guard lock(Record().mutex);
  Record().requests.clear();
}

}  // namespace hosttest
