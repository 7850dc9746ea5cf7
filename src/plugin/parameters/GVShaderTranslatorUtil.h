// The utility of graph-view shader nodes: one entry table (and one mutex) shared by every
// instance, and the set of the described node's connected input ports, whose parameters
// the description hides. Callers hold GetPortsMutex() around CollectConnectedPorts and the
// description build that reads the set.
#pragma once
#include <set>

#include "plugin/parameters/TranslatorUtil.h"

class GVShaderTranslatorUtil : public TranslatorUtil {
public:
  ~GVShaderTranslatorUtil() override;

  TranslatorUtilEntryTable& GetEntryTable() override;
  std::mutex& GetEntryMutex() override;
  bool IsConnectedPortId(Int32 hostId) const override;

  const std::set<Int32>& GetConnectedPortIds() const { return connectedPorts; }
  // Refills the set with the main ids of the node's connected input ports.
  void CollectConnectedPorts(GvNode* node);
  void SetApplyDefaults(bool value) { applyDefaults = value; }
  bool GetApplyDefaults() const { return applyDefaults; }
  std::mutex& GetPortsMutex() { return portsMutex; }

private:
  std::set<Int32> connectedPorts;
  bool applyDefaults = true;
  std::mutex portsMutex;
};

GVShaderTranslatorUtil* SharedGVShaderTranslatorUtil();
