#include "plugin/translators/scene/ColorManagerTranslator.h"

#include <cstdlib>

#include "ox/ox.h"
#include "plugin/colour/ColorSpaceKeywords.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/registry/C4DOxColorManagers.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/display/RenderContext.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The container of the element's settings, or null.
const BaseContainer* SettingsOf(BaseList2D* element) { return element ? element->GetDataInstance() : nullptr; }

// Null for an empty name, so the renderer falls back to the configuration's own role.
OtString NameOrNull(const String& name) { return name.IsEmpty() ? OtString() : C4DStringToOtString(name); }

}  // namespace

ColorManagerTranslator::ColorManagerTranslator(BaseList2D* element, RenderContext* context)
    : AbstractTranslator("ColorManagerTranslator", element, context), _kindSnapshot(EntryIds::kColorManagerDefault),
      _settingsSnapshot(-1) {}

Int32 ColorManagerTranslator::ReadKind(Int32 missing) const {
  const BaseContainer* settings = SettingsOf(GetElement());
  return settings ? settings->GetInt32(kColorManagerKindId, missing) : missing;
}

const char* ColorManagerTranslator::GetNodeEntryName() {
  _entryName.clear();
  if (!GetElement()) return _entryName.c_str();
  const Int32 kind = ReadKind(0);
  if (IsDefaultColorManagerKind(kind)) return _entryName.c_str();
  if (IsBuiltinColorManagerKind(kind)) return _entryName.assign(EntryNames::kColorManagerOcio).c_str();
  if (IsHostColorManagerKind(kind)) {
    const BaseDocument* doc = GetRenderContext() ? GetRenderContext()->GetDocument() : GetElement()->GetDocument();
    if (doc) return _entryName.assign(EntryNames::kColorManagerOcio).c_str();
  }
  _entryName = StringToStdString(C4DOxColorManagers::GetInstance(true)->GetEntryName(kind));
  return _entryName.c_str();
}

void ColorManagerTranslator::PrepareMotionKeys(Int32 keyCount) {
  // The node's array parameters sized for the key count.
  if (OtNode* node = GetNode()) GetTranslatorUtil()->ExportHostParameters(node, GetElement(), static_cast<uint8_t>(keyCount));
}

void ColorManagerTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  if (!node || !GetElement() || step != 0) return;
  const uint64_t started = OxProfileCounter();
  const Int32 kind = ReadKind(EntryIds::kColorManagerDefault);
  if (IsBuiltinColorManagerKind(kind))
    ExportShippedConfiguration(node);
  else if (IsHostColorManagerKind(kind))
    ExportFromDocument(node);
  else if (!IsDefaultColorManagerKind(kind))
    ExportRegisteredEntry(node);
  OxProfileUpdate(started, OxProfileCounter(), "virtual void ColorManagerTranslator::Export(int)", node);
}

void ColorManagerTranslator::ExportShippedConfiguration(OtNode* node) {
  // The shipped configuration lies beside the renderer's "bin" folder, not inside it: the
  // colour managers and the preferences read the same file, and the build puts it there.
  OxNodeSetStr(node, ParamNames::kConfig, FilenameToOtString(GetBuiltinOcioConfigFile()));
  OxNodeSetStr(node, ParamNames::kColorSpaceNarrow, "sRGB");
  OxNodeSetStr(node, ParamNames::kColorSpaceLinear, kSceneLinearRec709);
  OxNodeSetBool(node, "ignore_environment_variable", true);
}

void ColorManagerTranslator::ExportFromDocument(OtNode* node) {
  BaseDocument* doc = GetRenderContext() ? GetRenderContext()->GetDocument() : nullptr;
  if (!doc) return;
  if (GetDocumentColorMode(doc) != DOCUMENT_COLOR_MANAGEMENT_OCIO) {
    ExportShippedConfiguration(node);
    return;
  }
  String renderingSpace, display, view, thumbnailView;
  GetDocumentColorSpaceNames(doc, renderingSpace, display, view, thumbnailView);
  OxNodeSetStr(node, ParamNames::kConfig, FilenameToOtString(GetDocumentOcioConfigFile(doc)));
  OxNodeSetStr(node, ParamNames::kColorSpaceNarrow, NameOrNull(display));
  OxNodeSetStr(node, ParamNames::kColorSpaceLinear, NameOrNull(renderingSpace));
  OxNodeSetBool(node, "ignore_environment_variable", true);
}

void ColorManagerTranslator::ExportRegisteredEntry(OtNode* node) {
  ExportAllParameters(node, GetElement(), 0);
  if (!OxNodeIs(node, EntryNames::kColorManagerOcio)) return;
  // "auto" leaves the choice to the configuration's roles.
  for (const char* param : {"color_space_narrow", "color_space_linear"})
    if (OxNodeGetStr(node, param).str() == kColorSpaceAuto) OxNodeSetStr(node, param, OtString());
  // "$OCIO" names the environment's configuration: its value, or the shipped one when the
  // variable is unset (an empty "config" with the environment ignored), the same file the
  // colour manager keys its queries by. Resolved as a file name it would be no file at all.
  const BaseContainer* settings = SettingsOf(GetElement());
  if (settings && StringToStdString(settings->GetFilename(kOcioConfigId).GetString()) == "$OCIO") {
    const char* environment = std::getenv("OCIO");
    OxNodeSetStr(node, ParamNames::kConfig, environment ? environment : "");
  }
  OxNodeSetBool(node, "ignore_environment_variable", true);
}

void ColorManagerTranslator::StoreDirtySnapshot() {
  AbstractTranslator::StoreDirtySnapshot();
  _kindSnapshot = ReadKind(EntryIds::kColorManagerDefault);
  _settingsSnapshot.FlushAll();
  if (IsPlainColorManagerKind(_kindSnapshot)) return;
  const BaseContainer* settings = SettingsOf(GetElement());
  TranslatorUtil* util = SharedTranslatorUtil();
  const C4DOxParamSet* params = settings ? util->GetEntryParameters(GetNodeEntryName()) : nullptr;
  if (!params) return;
  for (const C4DOxParam* param : params->GetParams())
    if (param && util->IsParameterShown(param)) _settingsSnapshot.SetData(param->hostId, settings->GetData(param->hostId));
}

void ColorManagerTranslator::ComputeDirtyFlags() {
  AbstractTranslator::ComputeDirtyFlags();
  // Only a change of the settings is looked at more closely, the data bit among them: an edit
  // of any other render setting sets it alone, and kept it would mark the colour manager
  // changed, which restarts the interactive render after every edit of the render settings.
  if (!(GetDirtyFlags() & (kDirtyData | kDirtyMatrix))) return;
  Int32 flags = 0;
  const Int32 kind = ReadKind(EntryIds::kColorManagerDefault);
  if (kind != _kindSnapshot) {
    flags = kDirtyMatrix;
  } else if (!IsPlainColorManagerKind(kind)) {
    // Changes of the document's colour settings never make a plain kind dirty.
    const BaseContainer* settings = SettingsOf(GetElement());
    TranslatorUtil* util = SharedTranslatorUtil();
    const C4DOxParamSet* params = settings ? util->GetEntryParameters(GetNodeEntryName()) : nullptr;
    if (params)
      for (const C4DOxParam* param : params->GetParams())
        if (param && util->IsParameterShown(param) &&
            !(settings->GetData(param->hostId) == _settingsSnapshot.GetData(param->hostId))) {
          flags = kDirtyMatrix;
          break;
        }
  }
  SetDirtyFlags(flags);
}

OtNode* MakeColorManagerNode(BaseVideoPost* settings, BaseDocument* doc, OtUniverse* universe) {
  RenderContext context;
  context.SetDocument(doc);
  context.SetUniverse(universe);
  context.FinishSetup();
  ColorManagerTranslator translator(settings, &context);
  translator.CreateNode();
  OtNode* node = translator.GetNode();
  if (node) {
    translator.PrepareMotionKeys(1);
    translator.Export(0);
  }
  return node;
}
