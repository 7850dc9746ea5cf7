// The host program's installation: the library files it ships, laid into the installation's
// library folder.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "c4d_general.h"
#include "c4d_string.h"
#include "hostapp/host.h"

namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns false so that callers can report and leave in a single statement.
bool Fail(const fs::path& file, const std::string& why) {
  ApplicationOutput("host: cannot install \"@\": @", file.string(), why);
  return false;
}

bool InstallFile(const fs::path& source, const fs::path& target) {
  const std::string contents = Contents(source);
  std::error_code error;
  // A target that already holds the same bytes is left untouched, so repeated starts rewrite
  // nothing.
  if (fs::is_regular_file(target, error) && Contents(target) == contents) return true;
  fs::create_directories(target.parent_path(), error);
  if (error) return Fail(target, error.message());
  // The part file lies in the target's own folder because a rename cannot cross file systems. The
  // process id in its name keeps two hosts that install at once from writing into the same part
  // file.
  const fs::path part = target.string() + ".part" + std::to_string(::getpid());
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << contents;
    // The stream buffers, so a full disk may show only at the flush; without it a truncated file
    // could be renamed over the target.
    if (!out.flush()) {
      fs::remove(part, error);
      return Fail(target, "the file cannot be written");
    }
  }
  fs::rename(part, target, error);
  if (error) {
    // Removing the part file gets its own error code, since it would otherwise overwrite the
    // rename's reason before that is reported.
    std::error_code ignored;
    fs::remove(part, ignored);
    return Fail(target, error.message());
  }
  return true;
}

}  // namespace

namespace hostapp {

bool InstallShippedLibrary() {
  const fs::path source = TAMRIK_HOST_LIBRARY_DIR;
  const fs::path target = GeGetC4DPath(C4D_PATH_LIBRARY).GetString().GetUtf8();
  std::error_code error;
  // InstallFile stands before "&& ok" in the loop, so one file that fails does not keep the later
  // ones from being installed; the result is true only if none failed.
  bool ok = true;
  for (fs::recursive_directory_iterator it(source, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error)) ok = InstallFile(it->path(), target / fs::relative(it->path(), source, error)) && ok;
  if (error) return Fail(source, error.message());
  return ok;
}

}  // namespace hostapp
