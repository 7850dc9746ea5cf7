/*
 * Dispatches on the request code, reads the arguments from the container and writes the answers
 * back into the same container. The summary reads the whole network into a temporary
 * OstrelGvShaderNetwork; the edits go straight to OstrelShaderNetwork's static functions. The
 * return value says whether the code was recognised, while the outcome of a connection stands in
 * the first answer. The rules alter just two things: how a new node's plug-in and type are chosen,
 * and which root inputs the summary lists.
 */
#include "plugin/shader/GvNetworkRequests.h"

#include <cstdlib>

#include "c4d_graphview.h"
#include "plugin/shader/OstrelGvShaderNetwork.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"

namespace {

// A connection counts as made when both nodes are set and neither port id is -1; one missing end
// makes the answer false.
Bool IsComplete(const OstrelGvConnection& connection) {
  return connection.source && connection.destination && connection.sourcePortId != -1 &&
         connection.destinationPortId != -1;
}

// The entry must link a graph-view node, since the static cast does no type check of its own.
GvNode* LinkedNode(const BaseContainer& request, Int32 id, const BaseDocument* doc) {
  return static_cast<GvNode*>(request.GetLink(id, doc));
}

// Writes counts first and then numbered entries, so a reader knows how far to go: with three nodes
// and two connections, the nodes stand at 10000 to 10002 and the connections at 20000 and 20001.
void AnswerSummary(GvNodeMaster* master, const GvNetworkRequestRules& rules, BaseContainer& request) {
  OstrelGvShaderNetwork network;
  network.Read(master);
  request.SetInt32(OSTREL_REQUEST_ANSWER1, static_cast<Int32>(network.nodes.size()));
  for (size_t k = 0; k < network.nodes.size(); ++k)
    request.SetLink(GV_NETWORK_SUMMARY_NODES + static_cast<Int32>(k), network.nodes[k]);
  Int32 count = 0;
  for (const OstrelGvConnection& connection : network.connections) {
    // Each connection is a sub-container of its own: source node and port at 0 and 1, destination
    // node and port at 2 and 3.
    BaseContainer record;
    record.SetLink(0, connection.source);
    record.SetInt32(1, connection.sourcePortId);
    record.SetLink(2, connection.destination);
    record.SetInt32(3, connection.destinationPortId);
    request.SetContainer(GV_NETWORK_SUMMARY_CONNECTIONS + count++, record);
  }
  request.SetInt32(OSTREL_REQUEST_ANSWER2, count);
  Int32 answer = OSTREL_REQUEST_ANSWER3;
  // The answer id advances for every listed port, whatever its input is, so a reader can match
  // answers to ports by position.
  for (Int32 port : rules.summaryRootPorts) request.SetLink(answer++, network.GetRootInput(port));
}

// The type of a new node from 2002: a String names a renderer entry (its hash), anything
// else is read as an Int32 (a link as 0).
Int32 RequestedType(const BaseContainer& request) {
  const GeData& type = request.GetData(OSTREL_REQUEST_ARG2);
  // Hashing the name gives the same kind of id as the shader table's type ids, so a caller may
  // send either the name or the number.
  if (type.GetType() == DA_STRING)
    return static_cast<Int32>(HashName(StringToStdString(type.GetString()).c_str()));
  return type.GetType() == DA_LONG ? type.GetInt32() : 0;
}

GvNode* CreateNode(GvNodeMaster* master, const BaseDocument* doc, const GvNetworkRequestRules& rules,
                   const BaseContainer& request) {
  const Int32 x = request.GetInt32(OSTREL_REQUEST_ARG3);
  const Int32 y = request.GetInt32(OSTREL_REQUEST_ARG4);
  // With a fixed plug-in the type is read as a plain Int32; names and linked elements are handled
  // just in the branch below.
  if (rules.nodePluginId)
    return OstrelShaderNetwork::CreateGvShaderNode(master, rules.nodePluginId, request.GetInt32(OSTREL_REQUEST_ARG2),
                                                   x, y, nullptr);
  // The second argument has two uses here. A link supplies the element, and RequestedType then
  // gives 0; a name or number supplies the type, and the element stays null.
  BaseList2D* element = request.GetData(OSTREL_REQUEST_ARG2).GetType() == DA_ALIASLINK
                            ? request.GetLink(OSTREL_REQUEST_ARG2, doc)
                            : nullptr;
  // A request that names no plug-in passes -1, leaving the choice to be made from the type.
  return OstrelShaderNetwork::CreateGvShaderNode(master, request.GetInt32(OSTREL_REQUEST_ARG1, -1),
                                                 RequestedType(request), x, y, element);
}

}  // namespace

Bool AnswerGvNetworkRequest(GvNodeMaster* master, const BaseDocument* doc, const GvNetworkRequestRules& rules,
                            BaseContainer& request) {
  switch (request.GetInt32(OSTREL_REQUEST_CODE)) {
    case GV_NETWORK_REQUEST_MASTER: request.SetLink(OSTREL_REQUEST_ANSWER1, master); return true;
    case GV_NETWORK_REQUEST_SUMMARY: AnswerSummary(master, rules, request); return true;
    case GV_NETWORK_REQUEST_CREATE_NODE:
      request.SetLink(OSTREL_REQUEST_ANSWER1, CreateNode(master, doc, rules, request));
      return true;
    case GV_NETWORK_REQUEST_REMOVE_NODE:
      OstrelShaderNetwork::RemoveGvNode(LinkedNode(request, OSTREL_REQUEST_ARG1, doc));
      // Set unconditionally, unlike the answers to the connect requests, which depend on the
      // connection that came back.
      request.SetBool(OSTREL_REQUEST_ANSWER1, true);
      return true;
    case GV_NETWORK_REQUEST_CONNECT:
      request.SetBool(OSTREL_REQUEST_ANSWER1,
                      IsComplete(OstrelShaderNetwork::ConnectGvNodes(
                          LinkedNode(request, OSTREL_REQUEST_ARG1, doc), request.GetInt32(OSTREL_REQUEST_ARG2),
                          LinkedNode(request, OSTREL_REQUEST_ARG3, doc), request.GetInt32(OSTREL_REQUEST_ARG4))));
      return true;
    case GV_NETWORK_REQUEST_REMOVE_INPUT:
      OstrelShaderNetwork::RemoveGvInputPortById(LinkedNode(request, OSTREL_REQUEST_ARG1, doc),
                                                 request.GetInt32(OSTREL_REQUEST_ARG2));
      request.SetBool(OSTREL_REQUEST_ANSWER1, true);
      return true;
    case GV_NETWORK_REQUEST_CONNECT_ROOT:
      // The network is reached through the linked node here, whereas removing a root input takes
      // the master.
      request.SetBool(OSTREL_REQUEST_ANSWER1,
                      IsComplete(OstrelShaderNetwork::ConnectToGvRoot(LinkedNode(request, OSTREL_REQUEST_ARG1, doc),
                                                                      request.GetInt32(OSTREL_REQUEST_ARG2),
                                                                      request.GetInt32(OSTREL_REQUEST_ARG3))));
      return true;
    case GV_NETWORK_REQUEST_REMOVE_ROOT_INPUT:
      OstrelShaderNetwork::RemoveGvRootConnection(master, request.GetInt32(OSTREL_REQUEST_ARG1));
      request.SetBool(OSTREL_REQUEST_ANSWER1, true);
      return true;
    default: return false;
  }
}
