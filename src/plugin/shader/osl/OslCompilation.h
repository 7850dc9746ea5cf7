// Compiling a piece of OSL source into what the plug-in shows and exports of an OSL node:
// the shader's input and output parameters ("param_" parameters of the compiled renderer
// node, as C4DOxParam descriptors), the compiled node's output type and the compiler's error
// lines. Each compile runs in a renderer session and a private universe of its own, both
// ended before CompileOslShader returns; the code is set on a core thread while the caller
// waits. Also: where a result is stored on the OSL node of a node material, and reading the
// stored error lines of either node kind.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "maxon/graph.h"
#include "plugin/parameters/TranslatorUtil.h"

class OstrelShaderNode;

// Status texts and title colours of a compile result.
inline constexpr const char* kOslCompiledStatus = "Successfully compiled";
inline constexpr const char* kOslErrorsStatus = "Compiled with errors";
inline constexpr const char* kOslFailedStatus = "Compilation failed";
inline const Vector kOslErrorTitleColor(0.95, 0.2, 0.1);
inline const Vector kOslDefaultTitleColor(206.0 / 255.0, 185.0 / 255.0, 205.0 / 255.0);
// The request by which a legacy OSL node hands out its compiled parameters.
enum : Int32 { OSTREL_REQUEST_OSL_PARAMETERS = 1092 };
// Joins the error lines of a node-material OSL node.
inline constexpr const char* kOslErrorSeparator = "|||";

struct OslCompileState {
  OslCompileState() = default;
  // Copies all but the error lines (the parameters deeply).
  OslCompileState(const OslCompileState& other);
  OslCompileState& operator=(const OslCompileState& other);

  // Not compiled, no parameters, no errors; the source and the output type stay.
  void Reset();

  // The other fields reflect the source; CompileOslShader does nothing while it is set.
  bool compiled = false;
  // The renderer node could not be made for this source: nothing was compiled. Kept (with
  // compiled set) until the source changes or Reset, so that a failing compile is not tried
  // again on every query.
  bool failed = false;
  String source;
  TranslatorUtilEntry parameters;
  Int32 outputType = 255;
  std::vector<std::string> errors;
};

// Compiles the source when the state is not compiled. The include path comes from the
// document's render settings ("options.osl_includepath") when it is set there.
void CompileOslShader(OslCompileState& state, const String& source, BaseDocument* doc);

// The status text of a compile of that source.
String OslCompileStatus(const OslCompileState& state, const String& source);

// The stored error lines of an OSL node of either kind, appended.
void ReadOslCompileErrors(const OstrelShaderNode* node, std::vector<std::string>& lines);
// The error lines as one text for a node-material node ("|||" between lines; a separator
// inside a line is spaced out, "| | |", so the read-back gives the same number of lines).
std::string JoinOslCompileErrors(const std::vector<std::string>& lines);
// Stores a compile result on the OSL node of a node material (its root): errors, status,
// title colour; the first error of the host's port accesses is returned.
maxon::Result<void> WriteOslCompileResult(const maxon::GraphNode& root, const OslCompileState& state);

// The node the OSL editor shows next, handed over by an OSL node's "Open editor" command of
// either kind just before the editor hears event kOslEditorId with kOslEditorTakeNodeMessage;
// one the editor never takes is freed by the next hand-over. The editor takes it on the main
// thread.
inline constexpr Int32 kOslEditorTakeNodeMessage = 1079;
void HandOslEditorNode(std::unique_ptr<OstrelShaderNode> node);
std::unique_ptr<OstrelShaderNode> TakeOslEditorNode();

// The compiled parameters of a legacy OSL node (request 1092), owned by the node and valid
// until its next compile; null for any other element.
const TranslatorUtilEntry* GetOslNodeEntry(BaseList2D* element);
