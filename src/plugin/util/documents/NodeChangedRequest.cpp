/*
 * Builds a node-changed request carrying the node pointer and sends it to the owner of the node's
 * master, doing nothing when node, master or owner is null.
 */
#include "plugin/util/documents/NodeChangedRequest.h"

#include "c4d_graphview.h"
#include "plugin/util/documents/OstrelRequest.h"

void SendNodeChanged(GvNode* node) {
  GvNodeMaster* master = node ? node->GetNodeMaster() : nullptr;
  BaseList2D* owner = master ? master->GetOwner() : nullptr;
  if (!owner) return;
  OstrelRequest changed(OSTREL_REQUEST_NODE_CHANGED);
  changed.Data().SetInt32(OSTREL_REQUEST_ARG1, OSTREL_NODE_CHANGED_NETWORK);
  changed.Data().SetBool(OSTREL_REQUEST_ARG2, true);
  changed.Data().SetVoid(OSTREL_REQUEST_ARG3, node);
  changed.Send(owner);
}
