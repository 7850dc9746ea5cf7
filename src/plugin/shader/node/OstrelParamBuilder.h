// OstrelParamBuilder describes the ports of one node being instantiated: it takes the same
// calls as OstrelNodeBuilder, but a finished port entry goes onto the port itself (its
// "data" and "gui" dictionaries, an order index counting up from 0) instead of into a
// node's sections. A port entry finds its port in the node's input or output list, or adds
// it; a port that existed keeps its value. Groups, separators and commands made through it
// touch no port and take no order index. Lives on the stack of one instantiation.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "maxon/graph.h"
#include "plugin/shader/node/OstrelDescriptionDatabase.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"

class OstrelParamBuilder : public OstrelNodeBuilder {
public:
  // root: the node being instantiated; its port lists are taken (an empty list makes every
  // later lookup in it fail).
  explicit OstrelParamBuilder(const maxon::GraphNode& root);
  ~OstrelParamBuilder() override;

  maxon::Result<void> AddPort(maxon::Int kind, const maxon::Id& portId, const maxon::String& name,
                              const maxon::Id& dataTypeId, bool connectable) override;
  maxon::Result<void> Finalize() override;
  maxon::Result<void> DescribeParameter(const maxon::Id& portId, const maxon::String& name, const maxon::Id& dataTypeId,
                                        const maxon::Id& guiTypeId, const maxon::Id& parentGroupId,
                                        const maxon::Id& parentFolderId, bool showInNodeGraph,
                                        const maxon::CString& enableCondition, const maxon::CString& showCondition,
                                        const maxon::Data& defaultValue, bool connectable,
                                        bool isConverterPort) override;

  // The port the current entry describes (a caller that found an output itself sets it).
  void SetCurrentPort(const maxon::GraphNode& port) { currentPort = port; }
  const maxon::GraphNode& GetCurrentPort() const { return currentPort; }

  // Order index of the next finalized port; negative switches order indices off.
  Int32 nextOrderIndex = 0;

private:
  OstrelDescriptionDatabase embeddedDatabase;  // never registered, never filled
  maxon::GraphNode inputPorts;
  maxon::GraphNode outputPorts;
  maxon::GraphNode currentPort;
  bool currentPortCreated = false;
};

// Marks an input whose value is an argument of its node's instantiation, constant once the
// node is made.
maxon::Result<void> MarkTemplateParameter(const maxon::GraphNode& port);
// The channels of a Substance node's "available_channels" text: name;index;name;index...,
// a missing or unreadable index counting as 0.
std::vector<std::pair<std::string, Int64>> ParseSubstanceChannels(const std::string& text);
// The Substance node's channel choice from the channels given for "available_channels"
// (name;index;name;index...), else the single "<select Substance Asset>" (0); nothing when
// the node lacks either port.
maxon::Result<void> DescribeSubstanceChannelPorts(const maxon::GraphNode& root, const maxon::DataDictionary& values);
// countPortId_0 ... countPortId_<n-1>: link inputs named "Input <i>" in the group
// countPortId + "_group", accepting acceptedTypes, n being the value given for the count
// port (negative counts as 0; more than 1024 is cut to 1024 with a warning). Ports beyond n
// stay; nothing when the node has no count port.
maxon::Result<void> AddVariadicInputPorts(const maxon::GraphNode& root, const maxon::DataDictionary& values,
                                          const maxon::Id& countPortId, const std::vector<maxon::Id>& acceptedTypes);
