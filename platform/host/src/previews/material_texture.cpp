// The viewport's request for a material's texture.
#include "hostapp/material_texture.h"

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_bitmap.h"
#include "c4d_nodedata.h"
#include "c4d_thread.h"

namespace {

// Fills a bitmap with the texture a material's plug-in draws for the viewport, or with flat grey
// if it draws none. RequestMaterialTexture sizes and greys the bitmap, reads the colour mode and
// linear workflow from the document's settings and hands everything to the plug-in's InitGLImage.
// True means the plug-in's drawing stands.
constexpr Int32 kColorModeId = 50050;
constexpr Int32 kDefaultTextureGrey = 128;

// Work of the viewport that nobody stops.
class UnstoppedWork : public BaseThread {
public:
  Bool TestBreak() override { return false; }
};

// A missing document, settings container or colour container each give mode 0.
Int32 ColorMode(BaseDocument* doc) {
  const BaseContainer* settings = doc ? doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT) : nullptr;
  const BaseContainer* colour = settings ? settings->GetContainerInstance(DOCUMENT_COLORMANAGEMENT) : nullptr;
  return colour ? colour->GetInt32(kColorModeId) : 0;
}

// Mode 1 counts as linear whatever the document's own linear-workflow setting says.
bool IsLinearWorkflow(BaseDocument* doc, Int32 colorMode) {
  const BaseContainer* settings = doc ? doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT) : nullptr;
  return colorMode == 1 || (settings && settings->GetInt32(DOCUMENT_LINEARWORKFLOW) == 1);
}

}  // namespace

bool hostapp::RequestMaterialTexture(BaseMaterial* material, BaseDocument* doc, Int32 width, Int32 height,
                                     BaseThread* thread, BaseBitmap* texture) {
  if (!texture || width <= 0 || height <= 0 || texture->Init(width, height, 24) != IMAGERESULT_OK) return false;
  texture->Clear(kDefaultTextureGrey, kDefaultTextureGrey, kDefaultTextureGrey);
  auto* plugin = material ? dynamic_cast<MaterialData*>(material->GetNodeData()) : nullptr;
  if (!plugin) return false;
  // Stands in when the caller passes no thread, so the plug-in is given one it can ask for a
  // break.
  UnstoppedWork unstopped;
  const Int32 colorMode = ColorMode(doc);
  if (plugin->InitGLImage(material, doc, thread ? thread : &unstopped, texture, colorMode,
                          IsLinearWorkflow(doc, colorMode)))
    return true;
  // What the plug-in left behind is not shown.
  if (texture->GetBw() != width || texture->GetBh() != height) texture->Init(width, height, 24);
  texture->Clear(kDefaultTextureGrey, kDefaultTextureGrey, kDefaultTextureGrey);
  return false;
}
