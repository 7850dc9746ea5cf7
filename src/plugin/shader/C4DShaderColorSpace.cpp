/*
 * Finds a texture's colour-space name by locating the settings container, choosing a mode from it
 * and the document, then reading the name from the source that mode stands for. An override
 * switched on in the container is tested first, so it wins under either kind of colour management.
 * An empty string means that no name was settled.
 */
#include "plugin/shader/C4DShaderColorSpace.h"

#include "c4d_basedocument.h"
#include "c4d_colorspace.h"
#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"
#include "plugin/util/ids/PluginSharedIds.h"

namespace {

// A shader outside any document is judged by the active document's colour management.
BaseDocument* JudgingDocument(BaseList2D* shader) {
  BaseDocument* doc = shader->GetDocument();
  return doc ? doc : GetActiveDocument();
}

}  // namespace

BaseContainer* GetC4DShaderNodeContainer(BaseList2D* shader) {
  if (!shader) return nullptr;
  BaseList2D* owner = shader->GetMain();
  // Falls through to the shader's own settings when the owner is no graph-view node or yields no
  // container.
  if (owner && owner->IsInstanceOf(ID_GV_NODE)) {
    if (BaseContainer* container = GetNodeDataContainer(owner)) return container;
  }
  return shader->GetDataInstance();
}

Int32 GetShaderColorSpaceMode(BaseList2D* shader) {
  if (!shader) return kShaderColorSpaceProfile;
  const BaseContainer* holder = GetC4DShaderNodeContainer(shader);
  if (holder && holder->GetBool(C4D_SHADER_NODE_COLOR_SPACE_ON)) return kShaderColorSpaceOverride;
  return GetDocumentColorMode(JudgingDocument(shader)) == DOCUMENT_COLOR_MANAGEMENT_OCIO ? kShaderColorSpaceOcio : kShaderColorSpaceProfile;
}

String GetC4DShaderColorSpace(BaseList2D* shader) {
  // Null has to leave here: its mode would be the profile one, whose branch dereferences the
  // shader.
  if (!shader) return String();
  switch (GetShaderColorSpaceMode(shader)) {
    case kShaderColorSpaceOverride: {
      const BaseContainer* holder = GetC4DShaderNodeContainer(shader);
      return holder ? holder->GetString(C4D_SHADER_NODE_COLOR_SPACE) : String();
    }
    case kShaderColorSpaceProfile:
      switch (shader->GetDataInstance()->GetInt32(BITMAPSHADER_COLORPROFILE)) {
        case BITMAPSHADER_COLORPROFILE_EMBEDDED: return String(kColorSpaceAuto);
        case BITMAPSHADER_COLORPROFILE_LINEAR: return String(kColorSpaceLinearSrgb);
        case BITMAPSHADER_COLORPROFILE_SRGB: return String(kColorSpaceSrgb);
        default: return String();
      }
    case kShaderColorSpaceOcio: {
      const Int32 number = shader->GetDataInstance()->GetInt32(BITMAPSHADER_OCIO_COLORSPACE);
      // Tested before the name lookup, because automatic becomes the renderer's "auto" keyword and
      // not the name of a listed space.
      if (number == OCIO_COLORSPACE_AUTOMATIC) return String(kColorSpaceAuto);
      const std::string name = GetDocumentOcioColorSpaceName(JudgingDocument(shader), DOCUMENT_OCIO_INPUT_COLORSPACE, number);
      return name.empty() ? String() : String(name.c_str());
    }
    default: return String();
  }
}
