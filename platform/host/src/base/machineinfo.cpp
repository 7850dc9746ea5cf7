#include "c4d_machineinfo.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// The login name of the process's user: the account's entry, else $USER.
std::string UserName() {
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name) return entry->pw_name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

}  // namespace

BaseContainer GetMachineFeatures(Int32 kind) {
  BaseContainer info;
  if (kind != MACHINEINFO_LOCAL) return info;
  info.SetString(MACHINEINFO_USERNAME, String(UserName()));
  return info;
}
