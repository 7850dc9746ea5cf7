// maxon::RegistrationHandle: what a registry's Register hands back. Releasing it (Release,
// or destroying the handle) undoes the registration once; a moved-from or empty handle
// releases nothing.
#pragma once
#pragma GCC visibility push(default)
#include <functional>
#include <utility>

namespace maxon {

class RegistrationHandle {
public:
  RegistrationHandle() = default;
  explicit RegistrationHandle(std::function<void()> release) : _release(std::move(release)) {}
  RegistrationHandle(RegistrationHandle&& other) noexcept : _release(std::exchange(other._release, nullptr)) {}
  RegistrationHandle& operator=(RegistrationHandle&& other) noexcept {
    if (this != &other) {
      Release();
      _release = std::exchange(other._release, nullptr);
    }
    return *this;
  }
  RegistrationHandle(const RegistrationHandle&) = delete;
  RegistrationHandle& operator=(const RegistrationHandle&) = delete;
  ~RegistrationHandle() { Release(); }

  bool IsRegistered() const { return static_cast<bool>(_release); }
  void Release() {
    if (auto release = std::exchange(_release, nullptr)) release();
  }

private:
  std::function<void()> _release;
};

}  // namespace maxon
#pragma GCC visibility pop
