// A Team Render server for tests: a node of the host's network-render stand-in that answers
// per message id through a script, and records every request byte for byte. The default
// script hands out the buckets of a grid row by row, a few at a time as asked, and says the
// frame is finished once every bucket's pixels arrived.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "c4d.h"
#include "c4d_netrender.h"
#include "plugin/render/TeamRenderMessages.h"

namespace testsupport {

class ScriptedTeamRenderServer {
public:
  struct Request {
    Int32 id = 0;
    C4DUuid sender;
    std::vector<UChar> bytes;
  };
  // A reply's bytes for a request; empty: no reply.
  using Script = std::function<std::vector<UChar>(const Request&)>;

  // Serves as node with the default script over the layout.
  ScriptedTeamRenderServer(const C4DUuid& node, const TeamRenderLayout& layout);
  ~ScriptedTeamRenderServer();
  ScriptedTeamRenderServer(const ScriptedTeamRenderServer&) = delete;
  ScriptedTeamRenderServer& operator=(const ScriptedTeamRenderServer&) = delete;

  // Replaces the script of one message id.
  void Answer(Int32 messageId, Script script);
  std::vector<Request> Requests() const;
  std::vector<Request> RequestsOf(Int32 messageId) const;
  // Bucket ids whose pixels arrived.
  std::set<Int32> Delivered() const;

  // Helpers for scripts.
  static std::vector<UChar> Ints(std::initializer_list<Int32> values);
  static std::vector<UChar> Assignment(bool finished, const std::vector<Int32>& ids);
  static Int32 IntAt(const std::vector<UChar>& bytes, size_t offset);

private:
  void Handle(const NetRenderMessage& request, NetRenderMessage& reply);
  std::vector<UChar> DefaultAnswer(const Request& request);

  C4DUuid node_;
  TeamRenderLayout layout_;
  mutable std::mutex mutex_;
  std::map<Int32, Script> scripts_;
  std::vector<Request> requests_;
  std::deque<Int32> pending_;
  std::set<Int32> delivered_;
};

}  // namespace testsupport
