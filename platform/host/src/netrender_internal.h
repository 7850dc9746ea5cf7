// The stand-in's network-render service: the job folder of a render client and the client
// list of a render job.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "c4d_netrender.h"

class NetRenderService {
public:
  explicit NetRenderService(std::string folder = {}) : jobFolder(std::move(folder)) {}

  // Appends a client and links it behind the last one.
  void AddClient(Bool enabled, Int32 state, const C4DUuid& id) {
    clients.push_back(std::unique_ptr<NetRenderClient>(new NetRenderClient(enabled, state, id)));
    if (clients.size() > 1) clients[clients.size() - 2]->_next = clients.back().get();
  }
  NetRenderClient* FirstClient() const { return clients.empty() ? nullptr : clients.front().get(); }

  const std::string jobFolder;

private:
  std::vector<std::unique_ptr<NetRenderClient>> clients;
};
