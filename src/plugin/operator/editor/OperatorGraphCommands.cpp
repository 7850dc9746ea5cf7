#include "plugin/operator/editor/OperatorGraphCommands.h"

#include "plugin/operator/editor/OperatorGraphFiles.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// Takes the command's request out of the document, runs the operation on it and stores it
// back with the result. A command run without a request runs on an empty one, so that its
// caller still finds why it failed (an export without an object stores 101).
template <typename Operation>
Bool RunRequest(BaseDocument* doc, Int32 commandId, Operation operation) {
  if (!doc) return false;
  BaseContainer* settings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  if (!settings) return false;
  BaseContainer request = settings->GetContainer(commandId);
  settings->RemoveData(commandId);
  const Int32 code = operation(request.GetFilename(OPERATOR_REQUEST_FILE),
                               request.GetLink(OPERATOR_REQUEST_OBJECT, doc));
  request.SetInt32(OPERATOR_REQUEST_RESULT, code);
  settings->SetContainer(commandId, request);
  return code == 0;
}

}  // namespace

Bool OstrelOperatorExportCommand::Execute(BaseDocument* doc, GeDialog*) {
  return RunRequest(doc, OPERATOR_EXPORT_COMMAND, [](const Filename& file, BaseList2D* object) {
    return ExportOperatorGraph(file, object && object->IsInstanceOf(Obase) ? static_cast<BaseObject*>(object) : nullptr);
  });
}

Bool OstrelOperatorImportCommand::Execute(BaseDocument* doc, GeDialog*) {
  return RunRequest(doc, OPERATOR_IMPORT_COMMAND, [](const Filename& file, BaseList2D* object) {
    BaseObject* target = object && object->IsInstanceOf(Obase) ? static_cast<BaseObject*>(object) : nullptr;
    if (object && (!target || target->GetType() != kOstrelOperatorObjectId)) {
      LogWarning("The specified object is not an operator graph: %s. A new graph is created.",
                 object->GetName().GetUtf8().c_str());
      target = nullptr;
    }
    return ImportOperatorGraph(file, target);
  });
}

Int32 RunOperatorGraphCommand(BaseDocument* doc, Int32 commandId, const Filename& file, BaseList2D* object) {
  BaseContainer* settings = doc ? doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT) : nullptr;
  // Without a document the command cannot run: that is a failure, never a success.
  if (!settings) return OPERATOR_GRAPH_FAILED;
  BaseContainer request;
  request.SetFilename(OPERATOR_REQUEST_FILE, file);
  request.SetLink(OPERATOR_REQUEST_OBJECT, object);
  settings->SetContainer(commandId, request);
  CallCommand(commandId, 0);
  const BaseContainer answer = settings->GetContainer(commandId);
  settings->RemoveData(commandId);
  return answer.GetInt32(OPERATOR_REQUEST_RESULT, 0);
}
