// Times one step for the core's profiler: the counter is read when the scope opens and
// again when it closes; the interval is reported under the step's signature text only when
// the counter moved.
#pragma once
#include <cstdint>

#include "ox/ox.h"

class ProfileScope {
public:
  // name: the full signature text of the timed function; node: the renderer node the step is
  // about, or null.
  explicit ProfileScope(const char* name, const OtNode* node = nullptr)
      : _start(OxProfileCounter()), _name(name), _node(node) {}
  ~ProfileScope() {
    const uint64_t end = OxProfileCounter();
    if (end != _start) OxProfileUpdate(_start, end, _name, _node);
  }
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

private:
  uint64_t _start;
  const char* _name;
  const OtNode* _node;
};
