// The answers-file steps a script takes rather than a user (hostapp/dialog_answers.h): a
// plug-in message sent to every plug-in, and a message with a container sent to a scene hook
// of the active document, with what came back printed on the console.
#include <string>

#include "answers_steps_internal.h"
#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_general.h"
#include "c4d_scenehook.h"
#include "hostapp/document_json.h"

std::string host_gui::SendPluginMessageStep(const hostapp::AnswerStep& step) {
  using Kind = hostapp::AnswerValue::Kind;
  // The data points to a value of the step's kind, as the sender of such a message passes it.
  Int32 int32 = 0;
  Bool flag = false;
  void* data = nullptr;
  if (step.messageData && step.messageData->kind == Kind::Number) {
    int32 = static_cast<Int32>(step.messageData->number);
    data = &int32;
  } else if (step.messageData) {
    flag = step.messageData->flag;
    data = &flag;
  }
  const Bool answered = GePluginMessage(step.message, data);
  std::string line = "host: plug-in message " + std::to_string(step.message) + " answered " + (answered ? "true" : "false");
  if (step.messageData && step.messageData->kind == Kind::Number) line += "; its Int32 is " + std::to_string(int32);
  else if (step.messageData) line += std::string("; its Bool is ") + (flag ? "true" : "false");
  ApplicationOutput("@", line);
  return "";
}

std::string host_gui::SendSceneHookMessageStep(const hostapp::AnswerStep& step) {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return "no document is open";
  BaseSceneHook* hook = doc->FindSceneHook(step.sceneHook);
  if (!hook) return "the document has no scene hook " + std::to_string(step.sceneHook);
  BaseContainer container;
  std::string error;
  if (!hostapp::FillContainerJson(doc, container, step.container, step.where + ".container", &error)) return error;
  const Bool answered = hook->Message(step.message, &container);
  ApplicationOutput("host: the scene hook @ answered message @ @; its container is @", std::to_string(step.sceneHook),
                    std::to_string(step.message), answered ? "true" : "false",
                    hostapp::WriteContainerJson(doc, container));
  return "";
}
