#include "plugin/shader/C4DShaderColorSpace.h"

#include "c4d_basedocument.h"
#include "c4d_colorspace.h"
#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/ids/PluginSharedIds.h"

namespace {

enum : Int32 {
  kOcioColorSpace = 2019,
  kOcioAutomatic = 10000,
  kDocumentOcioInputSpace = 50031,  // the document's colour-space parameter whose numbering shaders use
};

BaseDocument* JudgingDocument(BaseList2D* shader) {
  BaseDocument* doc = shader->GetDocument();
  return doc ? doc : GetActiveDocument();
}

}  // namespace

BaseContainer* GetC4DShaderNodeContainer(BaseList2D* shader) {
  if (!shader) return nullptr;
  BaseList2D* owner = shader->GetMain();
  if (owner && owner->IsInstanceOf(ID_GV_NODE)) {
    if (BaseContainer* container = GetNodeDataContainer(owner)) return container;
  }
  return shader->GetDataInstance();
}

Int32 GetShaderColorSpaceMode(BaseList2D* shader) {
  if (!shader) return kShaderColorSpaceProfile;
  const BaseContainer* holder = GetC4DShaderNodeContainer(shader);
  if (holder && holder->GetBool(C4D_SHADER_NODE_COLOR_SPACE_ON)) return kShaderColorSpaceOverride;
  return GetDocumentColorMode(JudgingDocument(shader)) == 1 ? kShaderColorSpaceOcio : kShaderColorSpaceProfile;
}

String GetC4DShaderColorSpace(BaseList2D* shader) {
  if (!shader) return String();
  switch (GetShaderColorSpaceMode(shader)) {
    case kShaderColorSpaceOverride: {
      const BaseContainer* holder = GetC4DShaderNodeContainer(shader);
      return holder ? holder->GetString(C4D_SHADER_NODE_COLOR_SPACE) : String();
    }
    case kShaderColorSpaceProfile:
      switch (shader->GetDataInstance()->GetInt32(BITMAPSHADER_COLORPROFILE)) {
        case 0: return String("auto");
        case 1: return String("linear sRGB");
        case 2: return String("sRGB");
        default: return String();
      }
    case kShaderColorSpaceOcio: {
      const Int32 number = shader->GetDataInstance()->GetInt32(kOcioColorSpace);
      if (number == kOcioAutomatic) return String("auto");
      const std::string name = GetDocumentOcioColorSpaceName(JudgingDocument(shader), kDocumentOcioInputSpace, number);
      return name.empty() ? String() : String(name.c_str());
    }
    default: return String();
  }
}
