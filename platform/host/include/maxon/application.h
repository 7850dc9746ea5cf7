// The host application's answers to its modules: the places it keeps for a module.
#pragma once
#pragma GCC visibility push(default)
#include "maxon/id.h"
#include "maxon/result.h"
#include "maxon/url.h"

namespace maxon {

// Kinds of URL the application keeps for a module.
enum : int {
  APPLICATION_URL_MODULE_RESOURCES = 14,  // the module's resource folder ("res" in its plug-in folder)
};

class Application {
public:
  // The URL of the kind for the module of that id (its MAXON_MODULE_ID). An error for a module
  // the host has not initialised and for a kind it keeps no URL of.
  static Result<Url> PrivateGetUrl(int kind, const Id& moduleId);
};

}  // namespace maxon

// Called by a module's entry when its plug-in folder is set (at its system initialisation):
// the modules declared since the last call, and those that were at previous, are at folder
// from then on. Application::PrivateGetUrl answers from it.
void NoteModuleFolder(const char* previous, const char* folder);
#pragma GCC visibility pop
