// Plug-in help callbacks.
#include <mutex>
#include <utility>
#include <vector>

#include "c4d_baselist.h"
#include "c4d_help.h"
#include "c4d_registry.h"
#include "host_testing_app.h"

namespace {

struct HelpDelegates {
  std::mutex mutex;
  std::vector<std::pair<Int32, PluginHelpDelegate>> list;
};

// Built on first call, so registering during static initialisation of another source file works
// too.
HelpDelegates& TheHelpDelegates() {
  static HelpDelegates delegates;
  return delegates;
}

}  // namespace

Bool RegisterPluginHelpDelegate(Int32 id, PluginHelpDelegate delegate) {
  if (!delegate) return false;
  HelpDelegates& delegates = TheHelpDelegates();
  // Held over both search and insertion, so two threads can't add the same id; the first delegate
  // registered keeps it.
  const std::lock_guard lock(delegates.mutex);
  for (const auto& [known, callback] : delegates.list)
    if (known == id) return false;
  delegates.list.emplace_back(id, delegate);
  return true;
}

Bool OpenHelpFor(const String& opType, const String& baseType, const String& group, const String& property) {
  std::vector<std::pair<Int32, PluginHelpDelegate>> list;
  {
    HelpDelegates& delegates = TheHelpDelegates();
    const std::lock_guard lock(delegates.mutex);
    // Callbacks run on a copy with the mutex released, since a callback that registers a delegate
    // would otherwise lock it twice.
    list = delegates.list;
  }
  // Asked in registration order; the first to return true ends the search.
  for (const auto& [id, callback] : list)
    if (callback(opType, baseType, group, property)) return true;
  return false;
}

Bool OpenElementHelp(BaseList2D* element) {
  if (!element) return false;
  std::string base = GetRegisteredDescription(element->GetType()).GetUtf8();
  // Only ASCII letters change, so "obase" becomes "OBASE" and multi-byte UTF-8 characters stay
  // intact.
  for (char& c : base)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return OpenHelpFor(element->GetTypeName(), String(base), String(), String());
}

namespace hosttest {
void ResetHelpDelegates() {
  HelpDelegates& delegates = TheHelpDelegates();
  const std::lock_guard lock(delegates.mutex);
  delegates.list.clear();
}
}  // namespace hosttest
