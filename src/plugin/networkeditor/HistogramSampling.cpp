/*
 * Samples a graph node's colours for a histogram. The source clones the node's material and sets
 * up a viewport shader on the clone, so sampling works on a private copy rather than on the
 * network being edited. The render thread then divides the picture among sample threads, joins
 * them and passes the picture on for counting. The shader must be prepared before the threads
 * start and stay prepared until they have ended.
 */
#include "plugin/networkeditor/HistogramSampling.h"

#include <algorithm>
#include <vector>

#include "c4d_graphview.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/PluginIds.h"
#include "plugin/viewport/HostShaderSampling.h"
#include "plugin/viewport/OstrelViewportShader.h"

namespace {

constexpr Int32 kColorChannel = 0;

}  // namespace

// ---- source

void HistogramSource::Prepare(GvNode* node) {
  // Frees an earlier copy and shader first, so Prepare can be called repeatedly; a node without a
  // material simply leaves the source empty.
  Release();
  GvNodeMaster* master = node ? node->GetNodeMaster() : nullptr;
  BaseList2D* material = master ? master->GetOwner() : nullptr;
  if (!material) return;
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::CollectGvNodes(master, nodes);
  // The clone has its own node objects, so the node is found again by its position. This relies on
  // the clone listing its nodes in the same order as the original.
  const auto found = std::find(nodes.begin(), nodes.end(), node);
  if (found == nodes.end()) return;

  _copy = static_cast<BaseList2D*>(material->GetClone(COPYFLAGS_NONE, nullptr));
  GvNode* copiedNode =
      _copy ? OstrelShaderNetwork::GetGvNodeByIndex(OstrelShaderNetwork::GetNodeMaster(_copy),
                                                    static_cast<Int32>(found - nodes.begin()))
            : nullptr;
  _shader = copiedNode ? BaseShader::Alloc(kOstrelViewportShaderId) : nullptr;
  if (!_shader) {
    Release();
    return;
  }
  // The graph shows the node's colours whether or not the user previews the material in the
  // viewport: the copy always previews.
  _copy->GetDataInstance()->SetBool(kMaterialViewportPreviewOption, true);
  BaseContainer* settings = _shader->GetDataInstance();
  settings->SetInt32(VIEWPORT_SHADER_CHANNEL, kColorChannel);
  settings->SetLink(VIEWPORT_SHADER_MATERIAL, _copy);
  settings->SetLink(VIEWPORT_SHADER_NODE, copiedNode);
  // Prepared here, on the main thread, in the document of the sampled network: the threads
  // only evaluate.
  InitRenderStruct irs;
  // The document is taken from the original material, since the clone was never inserted into one.
  irs.doc = material->GetDocument();
  _shader->InitRender(irs);
}

// The shader goes before the copy because its settings link to the copied material and node.
// Prepare also calls this after a failure, when there may be a copy but no shader.
void HistogramSource::Release() {
  if (_shader) {
    _shader->FreeRender();
    BaseShader::Free(_shader);
  }
  _shader = nullptr;
  BaseList2D::Free(_copy);
}

// ---- sample threads

void HistogramSampleThread::SetBand(BaseShader* shader, BaseBitmap* pixels, Int32 width, Int32 height, Int32 first,
                                    Int32 last, C4DThread* owner) {
  // Main reads these fields without a lock, so they may change only while the thread is not
  // running.
  _shader = shader;
  _pixels = pixels;
  _width = width;
  _height = height;
  _first = first;
  _last = last;
  _owner = owner;
}

void HistogramSampleThread::Main() {
  if (!_shader || !_pixels || _width < 2 || _height < 2) return;
  std::vector<Float32> row(static_cast<size_t>(_width) * 3);
  for (Int32 r = _first; r < _last; ++r) {
    if (TestBreak()) return;
    // The row counts from the top of the picture, not of the band: with a height of 5, row 1 gives
    // 0.25 in whichever band it falls.
    const Float v = static_cast<Float>(r) / (_height - 1);
    for (Int32 c = 0; c < _width; ++c) {
      const Vector color = SampleHostShader(_shader, static_cast<Float>(c) / (_width - 1), v);
      Float32* pixel = &row[static_cast<size_t>(c) * 3];
      pixel[0] = static_cast<Float32>(color.x);
      pixel[1] = static_cast<Float32>(color.y);
      pixel[2] = static_cast<Float32>(color.z);
    }
    _pixels->SetPixelCnt(0, r, _width, row.data(), COLORMODE_RGBf);
  }
}

// ---- render thread

void HistogramRenderThread::SetJob(OstrelHistogram* histogram, BaseShader* shader, Int32 width, Int32 height) {
  _histogram = histogram;
  _shader = shader;
  _width = std::clamp(width, HistogramSettings::kMinSize, HistogramSettings::kMaxSize);
  _height = std::clamp(height, HistogramSettings::kMinSize, HistogramSettings::kMaxSize);
}

HistogramBitmap HistogramRenderThread::Sample() {
  // A null picture still travels through Main to the histogram, so a job without a shader replaces
  // the old image too.
  if (!_shader) return nullptr;
  HistogramBitmap pixels(BaseBitmap::Alloc());
  if (!pixels || pixels->Init(_width, _height, 96) != IMAGERESULT_OK) return nullptr;
  const Float band = _height * 0.125;
  for (Int32 i = 0; i < kSampleThreads; ++i) {
    const Int32 first = static_cast<Int32>(i * band);
    // The last band ends at the height itself, so rounding can never drop the bottom rows.
    const Int32 last = i == kSampleThreads - 1 ? _height : static_cast<Int32>((i + 1) * band);
    _samplers[static_cast<size_t>(i)].SetBand(_shader, pixels.get(), _width, _height, first, last, this);
    _samplers[static_cast<size_t>(i)].Start();
  }
  // Every sampler is joined before the picture is read or freed.
  for (HistogramSampleThread& sampler : _samplers) {
    // Wait lets the sampler finish its band; calling End first would ask it to stop early.
    sampler.Wait();
    sampler.End(true);
  }
  return pixels;
}

void HistogramRenderThread::Main() {
  OstrelHistogram* histogram = _histogram;
  if (!histogram) return;
  // Set before sampling starts, so the histogram is marked busy for the whole run.
  histogram->SetBusy(true);
  const HistogramBitmap pixels = Sample();
  // A run told to stop still hands over what it sampled.
  histogram->SetImage(pixels.get());
  histogram->Recompute();
  SpecialEventAdd(HISTOGRAM_EVENT, HISTOGRAM_EVENT_COUNTED);
}
