/*
 * Gives graph-view shader descriptions one process-wide entry table and a per-instance set of
 * connected input ports.
 */
#include "plugin/parameters/GVShaderTranslatorUtil.h"

#include "c4d_graphview.h"

namespace {

// Table and mutex live together, so each instance locks the same mutex for the same table.
struct SharedTable {
  TranslatorUtilEntryTable table;
  std::mutex mutex;
};

SharedTable& Shared() {
  static SharedTable shared;
  return shared;
}

}  // namespace

GVShaderTranslatorUtil::~GVShaderTranslatorUtil() { connectedPorts.clear(); }

TranslatorUtilEntryTable& GVShaderTranslatorUtil::GetEntryTable() { return Shared().table; }

std::mutex& GVShaderTranslatorUtil::GetEntryMutex() { return Shared().mutex; }

bool GVShaderTranslatorUtil::IsConnectedPortId(Int32 hostId) const { return connectedPorts.count(hostId) > 0; }

void GVShaderTranslatorUtil::CollectConnectedPorts(GvNode* node) {
  // Clearing comes before the null check, so a null node leaves an empty set instead of the
  // previous node's ports.
  connectedPorts.clear();
  if (!node) return;
  for (Int32 index = 0; index < node->GetInPortCount(); ++index) {
    const GvPort* port = node->GetInPort(index);
    if (port && port->IsIncomingConnected()) connectedPorts.insert(port->GetMainID());
  }
}

GVShaderTranslatorUtil* SharedGVShaderTranslatorUtil() {
  static GVShaderTranslatorUtil util;
  return &util;
}
