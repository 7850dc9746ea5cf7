// Message plug-ins: receive the core messages that `SpecialEventAdd` posts, on the host's
// main thread.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_string.h"
#include "c4d_types.h"

class BaseContainer;

// Entries of the core message container: the two values given to `SpecialEventAdd`.
constexpr Int32 BFM_CORE_PAR1 = HostFourCC("Mci1");  // an integer
constexpr Int32 BFM_CORE_PAR2 = HostFourCC("Mci2");  // a pointer

class MessageData {
 public:
  virtual ~MessageData() = default;
  // Interval in milliseconds at which the host would send timer messages (0: none).
  virtual Int32 GetTimer() { return 0; }
  virtual Bool CoreMessage(Int32 id, const BaseContainer& bc) = 0;
};

// Registers a message plug-in; the host owns the object from then on and deletes it when
// it ends.
Bool RegisterMessagePlugin(Int32 id, const String& name, Int32 info, MessageData* data);
#pragma GCC visibility pop
