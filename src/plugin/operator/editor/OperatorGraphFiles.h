// Operator graphs in OSC scene files: the export writes only the graph of one operators
// object (its operators and their shaders, with the options naming the target operator);
// the import reads a file's operators into a new or an empty operators object. Both run on
// the main thread; they answer 0 on success, else a result code (below and the scene
// export's).
#pragma once
#include "c4d.h"
#include "plugin/export/SceneExporter.h"

class GvNodeMaster;

enum : Int32 {
  OPERATOR_GRAPH_FAILED = 9,          // no active document, or the file could not be read
  OPERATOR_GRAPH_NO_OBJECT = 101,     // export without an object
  OPERATOR_GRAPH_NOT_OPERATORS = 102  // export of an object that is not an operators object
};

// Writes the operator graph of one operators object, for frame 0, without motion blur or
// scene metadata; the translators also store each node's editor settings.
class OstrelOperatorExporter : public SceneExporter {
public:
  OstrelOperatorExporter(const Filename& file, BaseObject* object);

  bool IsMotionBlurEnabled() override { return false; }
  void BeginSession() override;
  void exportScene() override;
  void Start(OtMetadataStore*) override {}

private:
  BaseObject* _object;
  GvNodeMaster* _master;
};

Int32 ExportOperatorGraph(const Filename& file, BaseObject* object);
// Reads the file's operators into target (null: a new operators object at the top of the
// active document), which is named after the file. The target is made or renamed only
// after the file was read.
Int32 ImportOperatorGraph(const Filename& file, BaseObject* target);
