// The stand-in's network-render service: the job folder of a render client and the client
// list of a render job.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "c4d_netrender.h"

// Messages that a node of a job sends from now on reach no one (NETRENDER_SEND_NOTARGET): the
// machine dropped off the network. With `failedSends` above 0 its link comes back once that many
// sends have failed, as after a short network outage. RestoreNetRenderSenders lets every node
// send again.
void CutNetRenderSender(const C4DUuid& node, Int32 failedSends = 0);
void RestoreNetRenderSenders();

class NetRenderService {
public:
  explicit NetRenderService(std::string folder = {}) : jobFolder(std::move(folder)) {}

  // Appends a client and links it behind the last one.
  void AddClient(Bool enabled, Int32 state, const C4DUuid& id) {
    clients.push_back(std::unique_ptr<NetRenderClient>(new NetRenderClient(enabled, state, id)));
    if (clients.size() > 1) clients[clients.size() - 2]->_next = clients.back().get();
  }
  NetRenderClient* FirstClient() const { return clients.empty() ? nullptr : clients.front().get(); }
  // The client of that id and its place in the list; null (-1) when there is none.
  NetRenderClient* FindClient(const C4DUuid& id, Int32* index = nullptr) const {
    for (size_t i = 0; i < clients.size(); ++i)
      if (clients[i]->_id.Content() && clients[i]->_id == id) {
        if (index) *index = static_cast<Int32>(i);
        return clients[i].get();
      }
    if (index) *index = -1;
    return nullptr;
  }
  void SetClientState(NetRenderClient* client, Int32 state) { client->_state = state; }

  const std::string jobFolder;

private:
  std::vector<std::unique_ptr<NetRenderClient>> clients;
};
