// The requests through which editors read and change a graph-view network that a plug-in
// element owns (the shader-network material's, the operator object's): the node master
// (1014), the network summary (1028) and the edits 1029 to 1034. The owners differ only in
// which root ports the summary names and how a new node's plug-in and type are chosen.
#pragma once
#include <vector>

#include "c4d.h"

class GvNodeMaster;

enum : Int32 {
  GV_NETWORK_REQUEST_MASTER = 1014,
  GV_NETWORK_REQUEST_SUMMARY = 1028,
  GV_NETWORK_REQUEST_CREATE_NODE = 1029,
  GV_NETWORK_REQUEST_REMOVE_NODE = 1030,
  GV_NETWORK_REQUEST_CONNECT = 1031,
  GV_NETWORK_REQUEST_REMOVE_INPUT = 1032,
  GV_NETWORK_REQUEST_CONNECT_ROOT = 1033,
  GV_NETWORK_REQUEST_REMOVE_ROOT_INPUT = 1034,
};

// Summary entries: node k at 10000 + k, connection j at 20000 + j.
enum : Int32 { GV_NETWORK_SUMMARY_NODES = 10000, GV_NETWORK_SUMMARY_CONNECTIONS = 20000 };

struct GvNetworkRequestRules {
  // The plug-in of new nodes; 0: the request's 2001 (default -1, chosen from the type), the
  // type from 2002 as a name, a type id or a linked element.
  Int32 nodePluginId = 0;
  // The root ports whose sources the summary answers at 2013, 2014, ...
  std::vector<Int32> summaryRootPorts;
};

// Answers a request of the codes above for the network (read against doc); false for any
// other code, leaving the container alone.
Bool AnswerGvNetworkRequest(GvNodeMaster* master, const BaseDocument* doc, const GvNetworkRequestRules& rules,
                            BaseContainer& request);
