/*
 * Plays the server side of a bucket render by installing a handler for one network node. Each
 * incoming message is copied and recorded, then answered by the script set for its id or, without
 * one, by built-in replies that move bucket ids from a waiting queue to the worker and note which
 * come back. One mutex guards the scripts, the record and the bucket state.
 */
#include "support/ScriptedTeamRenderServer.h"

#include <cstring>

#include "c4d_memory.h"
#include "host_testing_netrender.h"

namespace testsupport {

ScriptedTeamRenderServer::ScriptedTeamRenderServer(const C4DUuid& node, const TeamRenderLayout& layout)
    : node_(node), layout_(layout) {
  for (Int32 id = 0; id < layout.columns * layout.rows; ++id) pending_.push_back(id);
  hosttest::SetNetRenderNode(node_, [this](const NetRenderMessage& request, NetRenderMessage& reply) {
    Handle(request, reply);
  });
}

// The installed handler captures this object, so it must be removed before the members go.
ScriptedTeamRenderServer::~ScriptedTeamRenderServer() { hosttest::SetNetRenderNode(node_, nullptr); }

// An empty function brings the default answer back. A script for the pixels message bypasses the
// delivery bookkeeping, so Delivered() then stays as it was.
void ScriptedTeamRenderServer::Answer(Int32 messageId, Script script) {
  std::lock_guard lock(mutex_);
  scripts_[messageId] = std::move(script);
}

std::vector<ScriptedTeamRenderServer::Request> ScriptedTeamRenderServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<ScriptedTeamRenderServer::Request> ScriptedTeamRenderServer::RequestsOf(Int32 messageId) const {
  std::vector<Request> found;
  // Requests() takes the lock itself and returns a copy; locking here too would deadlock.
  for (const Request& request : Requests())
    if (request.id == messageId) found.push_back(request);
  return found;
}

std::set<Int32> ScriptedTeamRenderServer::Delivered() const {
  std::lock_guard lock(mutex_);
  return delivered_;
}

std::vector<UChar> ScriptedTeamRenderServer::Ints(std::initializer_list<Int32> values) {
  std::vector<UChar> bytes(values.size() * 4);
  if (!bytes.empty()) std::memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

std::vector<UChar> ScriptedTeamRenderServer::Assignment(bool finished, const std::vector<Int32>& ids) {
  std::vector<UChar> bytes = Ints({0, 0, static_cast<Int32>(ids.size()), 0, 0, 0});
  // The flag is the single byte at offset 4, the count sits at 8 and the ids start at 24: one id
  // gives 28 bytes.
  bytes[4] = finished ? 1 : 0;
  for (const Int32 id : ids) {
    const std::vector<UChar> one = Ints({id});
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

Int32 ScriptedTeamRenderServer::IntAt(const std::vector<UChar>& bytes, size_t offset) {
  Int32 value = 0;
  if (offset + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

void ScriptedTeamRenderServer::Handle(const NetRenderMessage& message, NetRenderMessage& reply) {
  Request request{message.id, message.sender, {}};
  if (message.data && message.size > 0) {
    const auto* bytes = static_cast<const UChar*>(message.data);
    request.bytes.assign(bytes, bytes + message.size);
  }
  Script script;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    const auto found = scripts_.find(request.id);
    if (found != scripts_.end()) script = found->second;
  }
  // Runs unlocked, because DefaultAnswer locks the mutex again and a script may call Requests() or
  // Answer().
  const std::vector<UChar> answer = script ? script(request) : DefaultAnswer(request);
  if (answer.empty()) return;
  reply.size = static_cast<Int32>(answer.size());
  reply.data = HostAllocClear(reply.size);
  std::memcpy(reply.data, answer.data(), answer.size());
}

std::vector<UChar> ScriptedTeamRenderServer::DefaultAnswer(const Request& request) {
  std::lock_guard lock(mutex_);
  switch (request.id) {
    case kTeamRenderLayoutMessage:
      return Ints({layout_.bucketWidth, layout_.bucketHeight, layout_.columns, layout_.rows});
    case kTeamRenderBucketRequestMessage: {
      const Int32 wanted = IntAt(request.bytes, 0);
      std::vector<Int32> ids;
      while (!pending_.empty() && static_cast<Int32>(ids.size()) < wanted) {
        ids.push_back(pending_.front());
        pending_.pop_front();
      }
      // Finished depends on pixels received, not on an empty queue: while handed-out buckets are
      // outstanding, a worker gets no ids and finished false.
      return Assignment(static_cast<Int32>(delivered_.size()) == layout_.columns * layout_.rows, ids);
    }
    case kTeamRenderBucketPixelsMessage: {
      const Int32 count = IntAt(request.bytes, 0);
      // Records start at byte 32 and are 24 apart, so the third id is read at 80. A bucket
      // delivered twice counts once.
      for (Int32 i = 0; i < count; ++i) delivered_.insert(IntAt(request.bytes, 32 + 24 * static_cast<size_t>(i)));
      return {};
    }
    default: return {};
  }
}

}  // namespace testsupport
