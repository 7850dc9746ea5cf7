// The record of the dialogs that open, for a whole test run: one line per opening, appended
// in one write, so that the programs of a parallel run can share the file.
#include <cxxabi.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "dialog_internal.h"

namespace host_gui {

namespace {

std::string ClassName(const GeDialog& dialog) {
  const char* mangled = typeid(dialog).name();
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                           &std::free);
  return status == 0 && plain ? plain.get() : mangled;
}

}  // namespace

void LogDialogOpened(const GeDialog& dialog, Int32 pluginId, const std::string& title) {
  const char* path = std::getenv("TAMRIK_HOST_DIALOG_LOG");
  if (!path || !*path) return;
  const std::string line =
      std::to_string(pluginId) + "\t" + title + "\t" + ClassName(dialog) + "\t" + program_invocation_short_name + "\n";
  const int file = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (file < 0) return;  // a record the run cannot keep changes nothing the user sees
  [[maybe_unused]] const ssize_t written = ::write(file, line.data(), line.size());
  ::close(file);
}

}  // namespace host_gui
