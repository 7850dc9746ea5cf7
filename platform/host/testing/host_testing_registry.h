// Test-only controls of the plug-in registry and the documents.
#pragma once
#pragma GCC visibility push(default)
#include <functional>
#include <utility>
#include <vector>
#include "c4d_registry.h"

// One Register… call as the host received it (recorded even when refused).
struct HostRegistrationRecord {
  Int32 id;
  PLUGINTYPE type;
  String name;
  Int32 info;
  String description;
  Int32 level;
  Int32 priority;
};

// Makes registrations of an id (or of a kind) fail from now on.
void HostTestRefuseRegistration(Int32 id, Bool refuse = true);
void HostTestRefuseRegistrationKind(PLUGINTYPE type, Bool refuse = true);
// Makes RegisterDescription refuse a resource name.
void HostTestRefuseDescription(const String& name, Bool refuse = true);
std::vector<HostRegistrationRecord> HostTestRegistrationLog();
// Sets the library file a registered plug-in reports as loaded from.
void HostTestSetPluginModuleFile(Int32 id, PLUGINTYPE type, const char* file);
// Runs registrations the way a static initialiser of the process would make them: the
// plug-ins they register stay through HostTestResetRegistry, as they would be in a freshly
// started host. Answers what registrations answered.
Bool HostTestRegisterForProcess(const std::function<Bool()>& registrations);
// Every CallCommand since the last reset or clear, as (id, sub-id), oldest first.
std::vector<std::pair<Int32, Int32>> HostTestCommandCalls();
void HostTestClearCommandCalls();
// Leaves the registry as a freshly started host has it: removes every plug-in registration
// but the host's own types and those made through HostTestRegisterForProcess, and forgets
// descriptions, icons, refusals, the log, the command calls and a command handler set by a test (the host's
// own runner runs commands again).
void HostTestResetRegistry();
// Frees every document of the application; the next GetActiveDocument makes a new one.
void HostTestResetDocuments();

class BaseDocument;
class BaseList2D;
namespace hosttest {
// Sends the document's scene hooks the document information message of that kind, as the
// host does for the kinds it has no call of its own for (writing, undo, ...).
void SendDocumentInfo(BaseDocument* doc, Int32 kind, BaseList2D* element = nullptr, const Filename& file = Filename());
// Gives the document's layout count views (at least one).
void SetViewCount(BaseDocument* doc, Int32 count);
}  // namespace hosttest
#pragma GCC visibility pop
