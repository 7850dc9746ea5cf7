// The user of the host program's windows (hostapp/host_user.h).
#include "hostapp/host_user.h"

#include <atomic>

namespace {

std::atomic<hostapp::HostUser*>& TheUser() {
  static std::atomic<hostapp::HostUser*> user{nullptr};
  return user;
}

}  // namespace

namespace hostapp {

void SetHostUser(HostUser* user) { TheUser().store(user); }
HostUser* CurrentHostUser() { return TheUser().load(); }

}  // namespace hostapp
