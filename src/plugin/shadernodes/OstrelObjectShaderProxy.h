// Runs the object node's parameter logic for node-material code: a stand-alone legacy
// network (no owner, never in a document) holding one object graph node, filled with the
// values of a node-material object node. The caller changes a value or opens the popup,
// then reads the three values of the choice back. An empty proxy (the network or node could
// not be made) answers 0, 0 and an empty name and ignores changes.
#pragma once
#include <memory>

#include "c4d.h"

class GvNode;
class GvNodeMaster;
class OstrelShaderNode;

class OstrelObjectShaderProxy {
public:
  explicit OstrelObjectShaderProxy(const OstrelShaderNode& source);
  ~OstrelObjectShaderProxy();
  OstrelObjectShaderProxy(const OstrelObjectShaderProxy&) = delete;
  OstrelObjectShaderProxy& operator=(const OstrelObjectShaderProxy&) = delete;

  Int32 GetParam() const;
  Int32 GetParamDataType() const;
  String GetParamName() const;
  // Sets a parameter of the graph node as the user would; the node updates the others.
  void SetParameter(Int32 id, const GeData& value);
  // Shows the node's popup of the linked element's parameters and stores the choice.
  void OpenParamPopup();

private:
  struct MasterDeleter {
    void operator()(GvNodeMaster* master) const;
  };
  std::unique_ptr<GvNodeMaster, MasterDeleter> master;
  GvNode* node = nullptr;  // owned by the master
};
