// Test-only controls of the plug-in registry and the documents.
#pragma once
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
// Removes every plug-in registration (the host's own types stay), descriptions, icons,
// refusals, the log and the command handler.
void HostTestResetRegistry();
// Frees every document of the application; the next GetActiveDocument makes a new one.
void HostTestResetDocuments();
