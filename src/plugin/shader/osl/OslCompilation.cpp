/*
 * Compiles OSL source in a temporary renderer universe and carries the result to the nodes that
 * show it. CompileOslShader fills an OslCompileState and then leaves it alone until its compiled
 * flag is cleared. WriteOslCompileResult puts that state on a graph node as error text, status and
 * title colour, and ReadOslCompileErrors reads the error lines back. Joining and splitting rely on
 * the same separator, so they must change together. Apart from this, a mutex-guarded slot passes
 * one node at a time to the OSL editor.
 */
#include "plugin/shader/osl/OslCompilation.h"

#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/shader/osl/OSLTranslatorUtil.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/OxThreadJobs.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The render settings' include path of OSL shaders ("options.osl_includepath").
constexpr int kCodeThreadPriority = 2;
// Operator-container id of the legacy node's error lines ("osl.compile_errors"): Int32
// 1000 the count, String 1001 and on the lines.
constexpr Int32 kLegacyErrors = 456058982;
// Doubles as the base of the line ids: line i is at 1000 + i, counting from 1, so a count of 2
// means ids 1001 and 1002.
constexpr Int32 kLegacyErrorCount = 1000;

// Ports of the node-material OSL node.
const OstrelShaderParam kCodePort(NodeSpaceIds::CODE);
const OstrelShaderParam kErrorsPort("compile_errors");
const OstrelShaderParam kResultPort("compile_result");
// Remembers the title colour from before an error, so that a later good compile can restore it.
const OstrelShaderParam kLastTitleColorPort("last_title_color");

// Leaves the universe's own include path in place when there is no document, no renderer settings
// or an empty path.
void SetIncludePath(OtUniverse* universe, BaseDocument* doc) {
  const BaseContainer* settings = doc ? GetVideoPostContainer(kRendererVideoPostId, doc, false) : nullptr;
  if (!settings) return;
  const std::string path = StringToStdString(settings->GetString(ParamIds::kOptionsOslIncludepath));
  if (!path.empty()) OxNodeSetStr(OxUniverseGetOptions(universe), OtString(ParamNames::kOslIncludepath), OtString(path));
}

// Appends copies of the lines, so they outlive the node. A node without the parameter has no
// errors to report, and empty lines are skipped.
void ReadErrors(const OtNode* node, std::vector<std::string>& errors) {
  static const OtString kErrors("compilation_errors");
  if (!OxNodeLookUpUserParameter(node, kErrors)) return;
  const OtArray* array = OxNodeGetArray(node, kErrors);
  if (!array) return;
  const uint32_t count = OxArrayGetNumElements(array);
  for (uint32_t i = 0; i < count; ++i) {
    const OtString line = OxArrayGetStr(array, i);
    if (OxOtStringLength(line) > 0) errors.push_back(line.str());
  }
}

// Returns one line more than there are separators: "a|||b" is cut at 1, the search resumes at 4,
// and the rest, "b", is added after the loop. An empty text therefore gives one empty line, which
// the caller has to rule out beforehand.
std::vector<std::string> SplitErrors(const std::string& text) {
  std::vector<std::string> lines;
  const std::string separator(kOslErrorSeparator);
  std::size_t start = 0;
  for (std::size_t found = text.find(separator); found != std::string::npos; found = text.find(separator, start)) {
    lines.push_back(text.substr(start, found - start));
    start = found + separator.size();
  }
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

// The members get their default initialisers first, so the assignment works on a valid object.
OslCompileState::OslCompileState(const OslCompileState& other) { *this = other; }

OslCompileState& OslCompileState::operator=(const OslCompileState& other) {
  if (this == &other) return *this;
  compiled = other.compiled;
  failed = other.failed;
  source = other.source;
  // Assign copies from the object it is called on into its argument, so the direction is the
  // reverse of the lines around it.
  other.parameters.Assign(parameters);
  parameters.built = other.parameters.built;
  outputType = other.outputType;
  errors.clear();
  return *this;
}

void OslCompileState::Reset() {
  compiled = false;
  failed = false;
  parameters.Clear();
  errors.clear();
}

void CompileOslShader(OslCompileState& state, const String& source, BaseDocument* doc) {
  // The source is not compared with state.source here: a caller whose code has changed must Reset
  // the state first, or the old result stays.
  if (state.compiled) return;
  state.parameters.Clear();
  state.errors.clear();
  state.failed = false;
  // Empty code counts as compiled, without parameters or errors, and spares the renderer session.
  if (source.IsEmpty()) {
    state.compiled = true;
    return;
  }
  // From here on, a return must destroy the universe and then end the session, in that order, as
  // both exits below do.
  BeginRendererSession(1, false, false, nullptr);
  OtUniverse* universe = OxUniverse();
  // Has to precede the job, since setting the code is what compiles it and resolves its includes.
  SetIncludePath(universe, doc);
  OtNode* node = OxNode(universe, OtString(EntryNames::kOsl), OtString("osl_tmp"));
  if (!node) {
    OxUniverseDestroy(universe);
    EndRendererSession();
    // Recorded, so that the node shows the failure and the next query does not try again;
    // a change of the source (or Reset) does.
    LogError("Failed to compile the OSL shader: the renderer could not create an osl node");
    state.failed = true;
    state.source = source;
    state.compiled = true;
    return;
  }
  // The job lives on this stack frame and is lent to the thread by address, so the wait below must
  // finish before the function can return.
  OslCodeJob job;
  job.node = node;
  job.code = StringToStdString(source);
  if (OtThread* thread = OxThreadCreate(OslCodeThreadProc, &job, kCodeThreadPriority)) {
    OxThreadWait(thread);
    OxThreadClose(thread);
  }
  // Errors, parameters and output type are all taken before the universe is destroyed, because the
  // node goes with it.
  ReadErrors(node, state.errors);
  GetOslParameterList(node, state.parameters);
  state.outputType = OxNodeEntryGetOutputType(OxNodeGetNodeEntry(node));
  OxUniverseDestroy(universe);
  EndRendererSession();
  state.source = source;
  state.compiled = true;
}

// Failure is tested before the errors: a failed state has an empty error list and would otherwise
// read as a success. Empty source has no status at all.
String OslCompileStatus(const OslCompileState& state, const String& source) {
  if (source.IsEmpty()) return String();
  if (state.failed) return String(kOslFailedStatus);
  return String(state.errors.empty() ? kOslCompiledStatus : kOslErrorsStatus);
}

void ReadOslCompileErrors(const OstrelShaderNode* node, std::vector<std::string>& lines) {
  if (!node || !node->IsValid()) return;
  if (node->GetKind() == OSTREL_NODE_KIND_GV) {
    const BaseContainer* data = static_cast<const OstrelGvShaderNode*>(node)->GetDataInstance();
    const BaseContainer* stored = data ? data->GetContainerInstance(kLegacyErrors) : nullptr;
    if (!stored) return;
    const Int32 count = stored->GetInt32(kLegacyErrorCount);
    for (Int32 i = 1; i <= count; ++i) {
      const std::string line = StringToStdString(stored->GetString(kLegacyErrorCount + i));
      if (!line.empty()) lines.push_back(line);
    }
  } else if (node->GetKind() == OSTREL_NODE_KIND_GRAPH) {
    const maxon::Result<maxon::Data> read =
        GetPortValue(static_cast<const OstrelGraphShaderNode*>(node)->GetGraphNode(), kErrorsPort.name);
    if (!read) {
      LogErrorResult(read.GetError(), "Failed to read osl shader compile errors");
      return;
    }
    // An empty value means that no result has been stored yet, which is not worth a log entry.
    if (read.GetValue().IsEmpty()) return;
    const maxon::Result<maxon::String> value = read.GetValue().Get<maxon::String>();
    if (!value) {
      LogErrorResult(value.GetError(), "Failed to read osl shader compile errors");
      return;
    }
    const std::string text = value.GetValue().GetUtf8();
    if (text.empty()) return;
    for (const std::string& line : SplitErrors(text)) lines.push_back(line);
  }
}

// After a replacement the search resumes at the same position, because the last bar of "| | |" can
// form a new separator with the bars behind it: "|||||" becomes "| | |||" and then "| | | | |".
std::string JoinOslCompileErrors(const std::vector<std::string>& lines) {
  const std::string separator(kOslErrorSeparator);
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    // A separator inside a message (quoted source can hold one) would split it in two when read back.
    for (std::size_t at = line.find(separator); at != std::string::npos; at = line.find(separator, at))
      line.replace(at, separator.size(), "| | |");
    if (i > 0) text += separator;
    text += line;
  }
  return text;
}

// The ports are written one after another, so an error part way leaves the earlier ones already
// changed.
maxon::Result<void> WriteOslCompileResult(const maxon::GraphNode& root, const OslCompileState& state) {
  const maxon::Data errors(maxon::String(JoinOslCompileErrors(state.errors)));
  if (maxon::Result<void> set = SetGraphPortValue(root, kErrorsPort.name, errors); !set) return set;
  const maxon::Result<maxon::Data> code = GetPortEffectiveValue(root, kCodePort.name);
  if (!code) return code.GetError();
  // A code port that holds no string is treated as empty source, which gives an empty status.
  const auto* source = code.GetValue().GetTypedPtr<maxon::String>();
  const String status = OslCompileStatus(state, String(source ? source->GetUtf8().c_str() : ""));
  if (maxon::Result<void> set = SetGraphPortValue(root, kResultPort.name, maxon::Data(maxon::String(status.GetUtf8())));
      !set)
    return set;
  auto color = [](const Vector& v) { return maxon::Data(maxon::Color{v.x, v.y, v.z}); };
  // A good compile puts back the remembered title colour, or the default one when none was
  // remembered.
  if (state.errors.empty() && !state.failed) {
    const maxon::Result<maxon::Data> last = GetPortEffectiveValue(root, kLastTitleColorPort.name);
    if (!last) return last.GetError();
    const auto* stored = last.GetValue().GetTypedPtr<maxon::Color>();
    return SetGraphPortValue(root, NodeSpaceIds::HOST_NODE_COLOR, stored ? last.GetValue() : color(kOslDefaultTitleColor));
  }
  const maxon::Result<maxon::Data> current = GetPortValue(root, NodeSpaceIds::HOST_NODE_COLOR);
  if (!current) return current.GetError();
  const auto* shown = current.GetValue().GetTypedPtr<maxon::Color>();
  // The shown colour is remembered only if it is not already the error colour. Otherwise a second
  // bad compile in a row would store red as the colour to restore: grey, error, error, success has
  // to end in grey.
  if (shown && !(*shown == maxon::Color{kOslErrorTitleColor.x, kOslErrorTitleColor.y, kOslErrorTitleColor.z}))
    if (maxon::Result<void> set = SetGraphPortValue(root, kLastTitleColorPort.name, current.GetValue()); !set) return set;
  return SetGraphPortValue(root, NodeSpaceIds::HOST_NODE_COLOR, color(kOslErrorTitleColor));
}

const TranslatorUtilEntry* GetOslNodeEntry(BaseList2D* element) {
  if (!element) return nullptr;
  OstrelRequest request(OSTREL_REQUEST_OSL_PARAMETERS);
  request.Send(element);
  // The answer travels as a bare pointer, so the answering node must store exactly a
  // TranslatorUtilEntry pointer.
  return static_cast<const TranslatorUtilEntry*>(request.Data().GetVoid(OSTREL_REQUEST_ANSWER1));
}

namespace {

struct OslEditorNodeSlot {
  std::mutex mutex;
  std::unique_ptr<OstrelShaderNode> node;
};
OslEditorNodeSlot& TheOslEditorNodeSlot() {
  static OslEditorNodeSlot slot;
  return slot;
}

}  // namespace

// Held here, not as the event's value: a wrapper in an event the editor never takes would leak.
void HandOslEditorNode(std::unique_ptr<OstrelShaderNode> node) {
  OslEditorNodeSlot& slot = TheOslEditorNodeSlot();
  std::lock_guard lock(slot.mutex);
  // The previous node, if still there, is destroyed under the lock; its destructor must not call
  // back into this slot, as the mutex is not recursive.
  slot.node = std::move(node);
}

std::unique_ptr<OstrelShaderNode> TakeOslEditorNode() {
  OslEditorNodeSlot& slot = TheOslEditorNodeSlot();
  std::lock_guard lock(slot.mutex);
  // Moving out empties the slot, so a second take without a new hand-over returns null.
  return std::move(slot.node);
}
