// The swatch provider's iterations: scene preparation, render passes, the default and error
// pictures, the decoding to linear, and the output.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_basetag.h"
#include "c4d_bitmap.h"
#include "c4d_general.h"
#include "c4d_renderdata.h"
#include "c4d_substance.h"
#include "ox/ox.h"
#include "plugin/material/OstrelMaterialPreviewScene.h"
#include "plugin/render/Renderer.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/shader/preview/OstrelShaderPreviewProvider.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/core/RenderAndWait.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/Units.h"
#include "plugin/viewport/ViewportTextureCache.h"

namespace {

// The sRGB encoding undone, channel by channel, in 32-bit floats.
Float32 DecodeSrgb(Float32 c) {
  // Zero and negative values pass through unchanged, which also keeps a negative base away from
  // the power below.
  if (c <= 0.0f) return c;
  // The straight part of the curve near black, where the factor is 1/12.92: 0.04 becomes about
  // 0.0031.
  if (c <= 0.04045f) return c * 0.07739938f;
  // The factor here is 1/1.055. An encoded 0.5 gives 0.555 * 0.9478673 = 0.526, and to the power
  // 2.4 about 0.214.
  return std::pow((c + 0.055f) * 0.9478673f, 2.4f);
}

// An empty job reference counts as not cancelled, so a caller without a job runs to the end.
bool IsCancelled(const JobRef& job) { return job && job.IsCancelled(); }

// A progressive preview renders a quick first pass before the full one.
Int64 PassCount(bool progressive) { return progressive ? 2 : 1; }

}  // namespace

// Each call makes one picture. The counter moves first, so that below it is the index of the pass
// in hand, compared with PassCount - 1 to find the last one. The scene is prepared once and kept
// through _sceneReady, so a progressive preview renders its second pass in the session of the
// first.
maxon::Result<void> OstrelShaderPreviewProvider::ComputeIteration(const JobRef& job) {
  ++_iteration;
  if (IsCancelled(job)) {
    // A render begun by an earlier iteration ends here, not when the record dies: the render and
    // its private preview document were otherwise held until the provider was destroyed.
    if (_sceneReady || _previewDocument) FinishRender();
    ReleaseAndUnregister();
    return maxon::OK;
  }
  // A new buffer for each iteration, because TakeOutput moves the former one out to the host.
  _pixels = std::make_shared<maxon::PreviewPixelBuffer>();
  const Int64 width = _imageSize.x, height = _imageSize.y;
  // A negative size would turn into a huge count in the cast to size_t below. Zero passes and
  // gives an empty buffer.
  if (width < 0 || height < 0) {
    const maxon::Error error(maxon::String("OutOfMemoryError: no pixel buffer of that size. "));
    LogErrorResult(error, "OstrelShaderPreviewProvider::ComputeIteration failed: %s", ToStdString(_nodePath).c_str());
    return error;
  }
  // Transparent black is what stays wherever nothing is drawn, for instance after an interrupted
  // render or when the default picture cannot be loaded.
  _pixels->pixels.assign(static_cast<size_t>(width * height), {0.0f, 0.0f, 0.0f, 0.0f});
  if (!_previewMaterial) {
    FillDefaultImage();
  } else {
    Int32 result = OX_SUCCESS;
    if (!_sceneReady) {
      result = PrepareScene(job);
      // An interrupt is no failure, so it does not paint the error colour.
      if (result != OX_SUCCESS && result != OX_INTERRUPT) FillErrorColor();
    }
    if (result == OX_SUCCESS) {
      result = RenderPass(job, _iteration);
      if (!IsCancelled(job) && result != OX_SUCCESS && result != OX_INTERRUPT) FillErrorColor();
    }
    const Int64 last = PassCount(_progressive) - 1;
    // Before the last pass the session stays open for the next iteration. With two passes, pass 0
    // leaves it alone and pass 1 closes it; a cancelled job closes it at once.
    if (_iteration >= last || IsCancelled(job)) FinishRender();
    // Only the three colour channels are decoded, alpha stays as it is. The error colour goes
    // through here too, so its red of 250/255 reaches the host as about 0.956.
    for (auto& pixel : _pixels->pixels)
      for (int c = 0; c < 3; ++c) pixel[c] = DecodeSrgb(pixel[c]);
  }
  // Without a buffer TakeOutput reports progress but delivers no image.
  if (IsCancelled(job)) _pixels.reset();
  return maxon::OK;
}

// Builds the private preview document and starts the render session on it. Whatever the return
// code, the document and session made so far stay in the members, and FinishRender takes them
// down.
Int32 OstrelShaderPreviewProvider::PrepareScene(const JobRef& job) {
  if (!_previewMaterial) return OX_ERROR;
  Int32 code = 0;
  _previewDocument = OstrelNodeSpace::GetInstance()->LoadPreviewSceneFile(_sceneName, true, &code);
  if (!_previewDocument) {
    if (IsCancelled(job)) return OX_INTERRUPT;
    if (code == kPreviewSceneCloneFailed) LogError("Failed to clone material preview scene: %s", _sceneName.GetUtf8().c_str());
    LogError("%s (Node Material) preview scene not loaded: %s (error code: %d)", _previewMaterial->GetName().GetUtf8().c_str(),
             _sceneName.GetUtf8().c_str(), code);
    return OX_ERROR;
  }
  // The document holds the material only for the render; FinishRender takes it out again before
  // freeing the document.
  _previewDocument->InsertMaterial(_previewMaterial, nullptr, false);
  // The exchange empties the member list first, so no later call can insert or free the same
  // objects again. Each object ends up either in the document or freed.
  for (BaseList2D* extra : std::exchange(_extraObjects, {})) {
    if (extra->IsInstanceOf(Mbase)) {
      _previewDocument->InsertMaterial(static_cast<BaseMaterial*>(extra), nullptr, false);
    } else if (extra->GetType() == ID_SUBSTANCE_ASSET && InsertLastSubstance(_previewDocument, extra)) {
    } else {
      BaseList2D::Free(extra);  // nothing in the preview holds it
    }
  }
  _previewDocument->GetDataInstance()->SetString(RenderContext::kPreviewMaterialNameId, _previewMaterial->GetName());
  if (IsCancelled(job)) return OX_INTERRUPT;
  // The setup may return another material to show. When it returns null, the tag below gets the
  // preview material itself.
  BaseMaterial* shown = SetupPreviewScene(_previewMaterial, _classification, _previewDocument, _previewScale);
  if (IsCancelled(job)) return OX_INTERRUPT;
  if (BaseObject* object = GetPreviewObject(_previewDocument))
    if (auto* tag = static_cast<TextureTag*>(object->MakeTag(Ttexture))) tag->SetMaterial(shown ? shown : _previewMaterial);

  RenderData* active = _previewDocument->GetActiveRenderData();
  // The size and engine are set on a copy, so the render settings stored in the preview document
  // keep their own values.
  BaseContainer renderData = active ? *active->GetDataInstance() : BaseContainer();
  renderData.SetFloat(RDATA_XRES, static_cast<Float>(_imageSize.x));
  renderData.SetFloat(RDATA_YRES, static_cast<Float>(_imageSize.y));
  renderData.SetInt32(RDATA_RENDERENGINE, kRendererVideoPostId);

  RenderContext* context = _renderer.GetContext();
  context->SetRenderKind(RenderContext::kNodeMaterialPreview);
  context->SetStopped(false);
  context->SetRenderCall(nullptr);
  context->SetRenderThread(nullptr);
  context->SetDocument(_previewDocument);
  context->UpdateVideoPost();
  context->SetOwnRenderData(renderData);
  context->SetBorders(static_cast<Int32>(_imageSize.x), static_cast<Int32>(_imageSize.y));
  context->FinishSetup();
  context->SetPreviewJob(job);
  context->SetTranslationGraph(&_renderer.GetGraph());
  context->SetRenderTime(_previewDocument->GetTime());
  context->SetUnitScale(GetUnitScaleFactor(_previewDocument, context->GetVideoPostSettings(), RS_SCENE_SCALE));

  if (context->IsInterrupted()) return OX_INTERRUPT;
  _renderer.CreateTranslators();
  if (context->IsInterrupted()) return OX_INTERRUPT;
  _renderer.BeginSession();
  // Set as soon as the session has begun and before the export: if the job is interrupted in
  // between, FinishRender still knows that there is a session to clean up.
  _sceneReady = true;
  if (context->IsInterrupted()) return OX_INTERRUPT;
  _renderer.exportScene();
  return OX_SUCCESS;
}

// Renders one pass into the current pixel buffer. The buffer, job and size are handed to the
// display driver data anew each time, since ComputeIteration replaces the buffer for every pass.
Int32 OstrelShaderPreviewProvider::RenderPass(const JobRef& job, Int64 pass) {
  RenderContext* context = _renderer.GetContext();
  DisplayDriverData* display = context->GetOwnDisplayData();
  display->previewPixels = _pixels;
  display->previewJob = job;
  display->previewWidth = static_cast<Int32>(_imageSize.x);
  display->previewHeight = static_cast<Int32>(_imageSize.y);
  display->keepAlpha = _keepAlpha;
  display->bucketMarks = false;
  context->SetPreviewJob(job);
  if (context->IsInterrupted()) return OX_INTERRUPT;
  OtNode* options = OxUniverseGetOptions(context->GetUniverse());
  const int samples = options ? OxNodeGetInt(options, ParamNames::kAASamples) : 0;
  // Only the first pass of a progressive preview changes the sample count. With a setting of 3,
  // pass 0 renders with -1 and pass 1 with 3.
  if (options) OxNodeSetInt(options, ParamNames::kAASamples, _progressive && pass == 0 ? -1 : samples);
  SetRenderContextHint(context);
  const Int32 result = RenderAndWait(context->GetRenderSession(), OX_RENDER_MODE_CAMERA);
  // The setting is put back after the render because the next pass reads it again: left at -1, it
  // would make the full pass as coarse as the first.
  if (options) OxNodeSetInt(options, ParamNames::kAASamples, samples);
  // The buffer goes to the host after this pass: the driver gets no further hold on it.
  display->previewPixels.reset();
  return result;
}

// Takes down whatever PrepareScene got done, so it copes with a missing document or a session that
// never began. The driver's buffer and job are let go first, then the session and the translators,
// and the document comes last.
void OstrelShaderPreviewProvider::FinishRender() {
  if (RenderContext* context = _renderer.GetContext()) {
    DisplayDriverData* display = context->GetOwnDisplayData();
    display->previewPixels.reset();
    display->previewJob = JobRef();
    context->SetPreviewJob(JobRef());
  }
  if (_sceneReady) {
    _renderer.Cleanup();
    _sceneReady = false;
  }
  _renderer.ClearTranslators();
  if (_previewDocument) {
    // Freeing a document also frees the materials in it. Taken out first, the preview material
    // lives on until ReleasePreviewMaterial.
    if (_previewMaterial) _previewMaterial->Remove();
    BaseDocument::Free(_previewDocument);
    _previewDocument = nullptr;
  }
}

// The colour is written in encoded form, since ComputeIteration decodes the whole buffer
// afterwards.
void OstrelShaderPreviewProvider::FillErrorColor() {
  const std::array<Float32, 4> error{static_cast<Float32>(250.0 / 255.0), static_cast<Float32>(10.0 / 255.0), 0.0f, 1.0f};
  std::fill(_pixels->pixels.begin(), _pixels->pixels.end(), error);
}

void OstrelShaderPreviewProvider::FillDefaultImage() {
  const Int32 width = static_cast<Int32>(_imageSize.x), height = static_cast<Int32>(_imageSize.y);
  if (width <= 0 || height <= 0) return;
  const Filename path = RegistrationIconFile("ostrel_shader_default_preview.png");
  const ViewportTextureCache::Bitmap cached =
      GetViewportTextureCache().GetScaledBitmap(path.GetString().GetUtf8(), width, height, true, false);
  // With no picture to show, the buffer keeps its transparent black and the iteration still
  // succeeds.
  if (!cached) return;
  // The cache scales the picture to the wanted size.
  const BaseBitmap* bitmap = cached.get();
  for (Int32 r = 0; r < height; ++r) {
    for (Int32 x = 0; x < width; ++x) {
      std::uint16_t red = 0, green = 0, blue = 0;
      bitmap->GetPixel(x, height - 1 - r, &red, &green, &blue);
      // Bitmap channels run from 0 to 255 and are scaled to 0 to 1, so 128 becomes about 0.502.
      // The picture is made fully opaque.
      _pixels->pixels[static_cast<size_t>(r) * width + x] = {red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
    }
  }
}

maxon::Result<maxon::PreviewImageProviderOutput> OstrelShaderPreviewProvider::TakeOutput() {
  const Int64 count = PassCount(_progressive);
  const Int64 last = count - 1;
  maxon::PreviewImageProviderOutput output;
  // Further iterations do not push the progress past the last index: with two passes it reads 0,
  // then 1, and stays there.
  output.done = std::min(_iteration, last);
  output.count = count;
  output.flag = true;
  if (_pixels) {
    const Int64 width = _imageSize.x, height = _imageSize.y;
    // Rows are swapped in pairs from the outside in. At height 5, rows 0 and 4 and rows 1 and 3
    // change places, and row 2 stays.
    if (_flipRows)
      for (Int64 r = 0; r < height / 2; ++r)
        std::swap_ranges(_pixels->pixels.begin() + r * width, _pixels->pixels.begin() + (r + 1) * width,
                         _pixels->pixels.begin() + (height - 1 - r) * width);
    // The buffer moves to the host without a copy, so a second call before the next iteration
    // finds none and returns no image. The last field marks the picture of the final pass.
    output.images[maxon::Id()] = maxon::PreviewImageProviderOutputImage{width, height, std::move(_pixels), _iteration >= last};
    _pixels.reset();
  }
  // Earlier passes must keep the material, because ComputeIteration falls back to the default
  // picture without one.
  if (_iteration >= last) ReleasePreviewMaterial();
  return output;
}
