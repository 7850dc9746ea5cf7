/*
 * Turns one network node into the record that viewport sampling reads. BuildSamplerRecord finds
 * the entry name for the node type, wraps the node in a NodeParameters reader and switches to the
 * builder for that type. Each builder allocates its record and fills it by parameter name: an
 * input that may be connected keeps either its source node or the parameter's value, while a plain
 * setting is read from the node's container alone. The reader lives only for that call, but the
 * ramp records keep pointers into the node's container, so they depend on the node's data staying
 * in place.
 */
#include "plugin/viewport/ViewportSamplerBuilders.h"

#include <array>
#include <cmath>
#include <string>

#include "c4d_graphview.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"
#include "plugin/viewport/OstrelViewportShader.h"
#include "plugin/viewport/ViewportTextureCache.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Reads the parameters of one node of one renderer entry ("<entry>.<name>" is both the port
// id and the container id).
class NodeParameters {
public:
  // The node must not be null, since its container is dereferenced here; BuildSamplerRecord tests
  // it before constructing the reader. The container is held by reference and not copied, so the
  // reader must not outlive the node.
  NodeParameters(const OstrelViewportShader& shader, GvNode* node, const char* entry)
      : shader_(shader), node_(node), data_(*node->GetOpContainerInstance()), entry_(entry) {}

  // The hash covers the full "<entry>.<name>" text, so the same short name, such as "input", gives
  // a separate id per entry. A misspelt name still compiles and simply hashes to some other id.
  Int32 Id(const std::string& name) const { return ParamIdHash(entry_ + "." + name); }
  GvNode* Link(const std::string& name) const { return shader_.FindInputLink(node_, Id(name)); }
  bool Connected(const std::string& name) const { return Link(name) != nullptr; }

  // A connected input leaves the value black, so a user of the record has to test link before
  // trusting value. vertexColor is handed on to ReadColorParameter and matters only when nothing
  // is connected.
  ColorInput Color(const std::string& name, bool vertexColor = false) const {
    ColorInput input{Link(name), Vector()};
    if (!input.link) input.value = shader_.ReadColorParameter(node_, Id(name), true, vertexColor);
    return input;
  }
  // Reads through Color so that link and vertex colour handling stay the same, then narrows each
  // component from 64 to 32 bits.
  Color32Input Color32(const std::string& name, bool vertexColor = false) const {
    const ColorInput wide = Color(name, vertexColor);
    return Color32Input{wide.link, Vector32(static_cast<Float32>(wide.value.x), static_cast<Float32>(wide.value.y),
                                            static_cast<Float32>(wide.value.z))};
  }
  // The factor scales the parameter's own value only. A connected input keeps value 0 and its
  // source is not scaled here.
  FloatInput Float(const std::string& name, Float32 factor = 1.0f) const {
    FloatInput input{Link(name), 0.0f};
    if (!input.link) input.value = static_cast<Float32>(data_.GetFloat(Id(name))) * factor;
    return input;
  }
  // Converts the parameter from degrees to radians, so 180 is stored as about 3.14159. Nothing is
  // converted for a connected input, whose source yields its value later, during sampling.
  FloatInput Angle(const std::string& name) const {
    FloatInput input{Link(name), 0.0f};
    if (!input.link) input.value = static_cast<Float32>(DegToRad(data_.GetFloat(Id(name))));
    return input;
  }
  // The pair is stored in the container as a three-component vector, of which z is dropped.
  Float2Input Float2(const std::string& name) const {
    Float2Input input{Link(name), 0.0f, 0.0f};
    if (!input.link) {
      const Vector value = data_.GetVector(Id(name));
      input.x = static_cast<Float32>(value.x);
      input.y = static_cast<Float32>(value.y);
    }
    return input;
  }
  IntInput Int(const std::string& name) const {
    IntInput input{Link(name), 0};
    if (!input.link) input.value = data_.GetInt32(Id(name));
    return input;
  }
  LinkInput LinkOnly(const std::string& name) const { return LinkInput{Link(name)}; }

  // The Plain readers ignore the port: they return the container's value even when something is
  // connected. Builders that care about a connection have to ask Connected themselves, as
  // BuildLayerRgba does.
  Int32 PlainInt(const std::string& name) const { return data_.GetInt32(Id(name)); }
  bool PlainBool(const std::string& name) const { return data_.GetBool(Id(name)); }
  // The parameter holds a plain colour (a vector), not a vertex colour's data.
  bool PlainColour(const std::string& name) const { return data_.GetData(Id(name)).GetType() == DA_VECTOR; }
  Float32 PlainFloat(const std::string& name) const { return static_cast<Float32>(data_.GetFloat(Id(name))); }
  std::string PlainString(const std::string& name) const { return StringToStdString(data_.GetString(Id(name))); }
  std::string PlainFilename(const std::string& name) const {
    return StringToStdString(data_.GetFilename(Id(name)).GetString());
  }

  GvNode* Node() const { return node_; }
  const BaseContainer& Data() const { return data_; }

private:
  const OstrelViewportShader& shader_;
  GvNode* node_;
  // Borrowed from the node, like shader_, so every read sees the container as it is at that
  // moment.
  const BaseContainer& data_;
  std::string entry_;
};

// Builds the port names of numbered inputs: ("mix", 3) gives "mix3" and ("layer", 3, "blend")
// gives "layer3blend".
std::string Numbered(const char* name, int n, const char* suffix = "") {
  return name + std::to_string(n) + suffix;
}

// Can itself return null when the bitmap cannot be allocated or initialised, so an image record
// may end up without any bitmap.
OwnedBitmap RedFallback() {
  OwnedBitmap bitmap(BaseBitmap::Alloc());
  if (!bitmap || bitmap->Init(128, 128, 24) != IMAGERESULT_OK) return nullptr;
  bitmap->Clear(255, 0, 0);
  return bitmap;
}

// The record's own 24-bit copy of the cached texture. The cache hands out shared bitmaps, so
// a clear on another thread cannot free the one being copied.
OwnedBitmap TextureCopy(const std::string& path) {
  const ViewportTextureCache::Bitmap cached = GetViewportTextureCache().GetBitmap(path);
  if (!cached) return nullptr;
  OwnedBitmap copy(BaseBitmap::Alloc());
  // The target needs its size and depth before CopyTo can fill it, hence Init first in the
  // condition. On any failure the unique_ptr frees the half-made copy and the caller falls back to
  // red.
  if (!copy || copy->Init(cached->GetBw(), cached->GetBh(), 24) != IMAGERESULT_OK || !cached->CopyTo(copy.get()))
    return nullptr;
  return copy;
}

// Only the automatic setting looks at the bitmap; a missing bitmap or profile then counts as not
// linear. The fixed keywords are decided by name, and any other name is linear only if it equals
// the linear space of the colour manager, or never when there is no manager.
bool IsLinearColorSpace(const std::string& name, const BaseBitmap* bitmap) {
  if (name == kColorSpaceAuto) {
    // Profiles are told apart by their description text.
    const ColorProfile* profile = bitmap ? bitmap->GetColorProfile() : nullptr;
    if (!profile) return false;
    const std::string description = profile->GetName();
    return description == ColorProfile::GetDefaultLinearRGB()->GetName() ||
           description == ColorProfile::GetDefaultLinearGray()->GetName();
  }
  if (name == kColorSpaceRaw || name == kColorSpaceLinear || name == kColorSpaceLinearSrgb) return true;
  if (name == kColorSpaceSrgb) return false;
  OstrelColorManager* manager = GetDocumentColorManager(nullptr);
  return manager && name == manager->GetLinearSpace();
}

std::unique_ptr<ViewportSampler> BuildImage(const NodeParameters& p) {
  auto record = std::make_unique<ImageSampler>();
  BaseDocument* doc = p.Node()->GetDocument();
  const std::string path = ActivePathResolver::Get(doc)->Resolve(p.PlainFilename("filename"),
                                                                 PathResolveOptions::TexturePreview());
  // The order of the next steps matters: the automatic colour space inspects the bitmap, so the
  // bitmap or its fallback must be in place first, and the level table in turn depends on the
  // linear flag.
  record->bitmap = TextureCopy(path);
  // A file that cannot be loaded shows red; nothing is reported.
  if (!record->bitmap) record->bitmap = RedFallback();
  record->linear = IsLinearColorSpace(p.PlainString("color_space"), record->bitmap.get());
  for (size_t level = 0; level < record->levels.size(); ++level) {
    const Float32 value = static_cast<Float32>(level) / 255.0f;
    // The exponent 1 / 0.45454544 is about 2.2. Level 128 is 0.502, stored as is for a linear
    // texture and as about 0.22 otherwise; levels 0 and 255 stay 0 and 1 either way.
    record->levels[level] = record->linear ? value : std::pow(value, 1.0f / 0.45454544f);
  }
  record->singleChannel = p.PlainBool("single_channel");
  record->startChannel = p.PlainInt("start_channel");
  record->swrap = p.PlainInt("swrap");
  record->twrap = p.PlainInt("twrap");
  record->sscale = p.PlainFloat("sscale");
  record->tscale = p.PlainFloat("tscale");
  record->sflip = p.PlainBool("sflip");
  record->tflip = p.PlainBool("tflip");
  record->soffset = p.PlainFloat("soffset");
  record->toffset = p.PlainFloat("toffset");
  record->swapSt = p.PlainBool("swap_st") ? 1 : 0;
  record->multiply = p.Color("multiply");
  record->offset = p.Color("offset");
  return record;
}

std::unique_ptr<ViewportSampler> BuildUvTransform(const NodeParameters& p) {
  auto record = std::make_unique<UvTransformSampler>();
  // The factor that takes an angle in the chosen unit to radians: a quarter turn is 90 x 0.0174533
  // in degrees or 0.25 x 6.2831855 in turns, both about 1.5708. An unknown unit gives 0, which
  // cancels whatever is multiplied by it.
  switch (p.PlainInt("unit")) {
    case 0: record->unitFactor = 1.0f; break;
    case 1: record->unitFactor = static_cast<Float32>(DegToRad(1.0)); break;
    case 2: record->unitFactor = 6.2831855f; break;
    default: record->unitFactor = 0.0f; break;
  }
  record->wrapFrameU = p.PlainInt("wrap_frame_u");
  record->wrapFrameV = p.PlainInt("wrap_frame_v");
  record->mirrorU = p.PlainBool("mirror_u");
  record->mirrorV = p.PlainBool("mirror_v");
  record->flipU = p.PlainBool("flip_u");
  record->flipV = p.PlainBool("flip_v");
  record->swapUv = p.PlainBool("swap_uv");
  record->stagger = p.PlainBool("stagger");
  record->scaleFrame = p.Float2("scale_frame");
  record->translateFrame = p.Float2("translate_frame");
  // Angle reads the parameter as degrees whatever the unit setting says, so an unconnected
  // rotation is already in radians and must not be multiplied by unitFactor again.
  record->rotateFrame = p.Angle("rotate_frame");
  record->pivotFrame = p.Float2("pivot_frame");
  record->repeat = p.Float2("repeat");
  record->offset = p.Float2("offset");
  record->rotate = p.Angle("rotate");
  record->pivot = p.Float2("pivot");
  record->wrapFrameColor = p.Color("wrap_frame_color");
  record->passthrough = p.Color("passthrough");
  return record;
}

std::unique_ptr<ViewportSampler> BuildLayerRgba(const NodeParameters& p) {
  auto record = std::make_unique<LayerRgbaSampler>();
  // Port names count from 1 and the arrays from 0, so "input1" lands in slot 0 and "input8" in
  // slot 7.
  for (int n = 1; n <= kViewportLayers; ++n) {
    const int i = n - 1;
    record->input[i] = p.Color32(Numbered("input", n));
    record->mix[i] = p.Float(Numbered("mix", n));
    const std::string operation = Numbered("operation", n), alphaOperation = Numbered("alpha_operation", n);
    // A connected operation is not followed: the layer falls back to operation 0, because the
    // record has room only for a fixed number here. The alpha operation is treated the same way.
    record->operation[i] = p.Connected(operation) ? 0 : p.PlainInt(operation);
    record->alphaOperation[i] = p.Connected(alphaOperation) ? 0 : p.PlainInt(alphaOperation);
    const Color32Input& input = record->input[i];
    // Finds layers that hold plain black with nothing connected. The link test is needed because a
    // connected input also carries a black value; without it every connected layer would be
    // switched off. The comparison is exact, so (0.001, 0, 0) still counts as a colour.
    const bool black = !input.link && input.value.x == 0.0f && input.value.y == 0.0f && input.value.z == 0.0f;
    const std::string enable = Numbered("enable", n);
    // A layer is dropped if its enable port is connected, even when the checkbox is set, since the
    // flag is fixed at build time.
    record->enable[i] = !black && !p.Connected(enable) && p.PlainBool(enable);
  }
  return record;
}

std::unique_ptr<ViewportSampler> BuildLayerShader(const NodeParameters& p) {
  auto record = std::make_unique<LayerShaderSampler>();
  for (int n = 1; n <= kViewportLayers; ++n) {
    const int i = n - 1;
    record->input[i] = p.Color32(Numbered("input", n));
    record->mix[i] = p.Float(Numbered("mix", n));
    const std::string enable = Numbered("enable", n);
    // Shader layers have no use for a constant, so a layer without a connected input is off
    // whatever its enable checkbox says. As with the colour layers, a connected enable port turns
    // it off too.
    record->enable[i] = record->input[i].link && !p.Connected(enable) && p.PlainBool(enable);
  }
  return record;
}

std::unique_ptr<ViewportSampler> BuildMixRgba(const NodeParameters& p) {
  auto record = std::make_unique<MixRgbaSampler>();
  record->mix = p.Float("mix");
  // Its inputs take vertex colours, but as colours with alpha the node itself holds plain
  // colours, which the renderer shows: those are read as colours, not as black.
  record->input1 = p.Color("input1", !p.PlainColour("input1"));
  record->input2 = p.Color("input2", !p.PlainColour("input2"));
  return record;
}

std::unique_ptr<ViewportSampler> BuildMixShader(const NodeParameters& p) {
  auto record = std::make_unique<MixShaderSampler>();
  record->mix = p.Float("mix");
  // The shaders to mix can only come from connections; an unconnected one stays a null link with
  // no value to fall back on.
  record->shader1 = p.LinkOnly("shader1");
  record->shader2 = p.LinkOnly("shader2");
  record->mode = p.PlainInt("mode");
  return record;
}

std::unique_ptr<ViewportSampler> BuildRampRgb(const NodeParameters& p, const InitRenderStruct& irs) {
  auto record = std::make_unique<RampRgbSampler>();
  // The gradient is fetched under the fixed id 1100 rather than a name hash, and may be null. It
  // remains the property of the node, so the record is usable only while the node keeps this data.
  record->gradient = static_cast<const Gradient*>(p.Data().GetCustomDataType(1100, CUSTOMDATATYPE_GRADIENT));
  // The prepared data belongs to the record and is released by GradientDataDeleter. It stays null
  // when there is no gradient, so a null test must come before its use.
  if (record->gradient) record->renderData.reset(record->gradient->PrepareRenderData(irs));
  record->type = p.PlainInt("type");
  record->input = p.Float("input");
  return record;
}

std::unique_ptr<ViewportSampler> BuildRampFloat(const NodeParameters& p) {
  auto record = std::make_unique<RampFloatSampler>();
  // Borrowed from the container like the gradient of the RGB ramp, and null if the node holds no
  // spline; no render data is prepared for it.
  record->spline = static_cast<const SplineData*>(p.Data().GetCustomDataType(1100, CUSTOMDATATYPE_SPLINE));
  record->type = p.PlainInt("type");
  record->input = p.Float("input");
  return record;
}

std::unique_ptr<ViewportSampler> BuildColorCorrect(const NodeParameters& p) {
  auto record = std::make_unique<ColorCorrectSampler>();
  record->input = p.Color32("input");
  record->mask = p.Float("mask");
  record->hueShift = p.Float("hue_shift");
  record->saturation = p.Float("saturation");
  record->add = p.Color32("add", true);
  record->contrast = p.Float("contrast");
  record->exposure = p.Float("exposure");
  // Must follow the reading of exposure. An exposure of 1.5 gives about 2.828 and -1 gives 0.5. A
  // connected exposure has value 0, so the scale becomes a neutral 1 and has to be worked out from
  // the source while sampling.
  record->exposureScale = std::pow(2.0f, record->exposure.value);
  record->multiply = p.Color32("multiply", true);
  record->gamma = p.Float("gamma");
  record->contrastPivot = p.Float("contrast_pivot");
  return record;
}

// One row per surface shader, giving the names under which it keeps the same three colour and
// weight pairs. This lets a single builder and a single record serve shaders whose parameters are
// named differently.
struct SurfaceNames {
  Int32 type;
  const char* diffuseColor;
  const char* diffuseWeight;
  const char* specularColor;
  const char* specularWeight;
  const char* emissionColor;
  const char* emissionWeight;
};
constexpr std::array<SurfaceNames, 4> kSurfaceNames = {{
    {EntryIds::kStandard, "Kd_color", "Kd", "Ks_color", "Ks", "emission_color", "emission"},
    {EntryIds::kStandardSurface, "base_color", "base", "specular_color", "specular", "emission_color", "emission"},
    {EntryIds::kOpenPbrSurface, "base_color", "base_weight", "specular_color", "specular_weight", "emission_color",
     "emission_luminance"},
    {EntryIds::kAlSurface, "diffuseColor", "diffuseStrength", "specular1Color", "specular1Strength", "emissionColor",
     "emissionStrength"},
}};

// Copies the row whose type matches. The types are distinct, so at most one row applies and no
// break is needed; a type without a row would leave the record at its defaults, with no links,
// black colours and zero weights. A new surface shader therefore needs a row here as well as its
// entry and case in BuildSamplerRecord.
std::unique_ptr<ViewportSampler> BuildSurface(const NodeParameters& p, Int32 type) {
  auto record = std::make_unique<SurfaceSampler>();
  for (const SurfaceNames& names : kSurfaceNames) {
    if (names.type != type) continue;
    record->diffuseColor = p.Color(names.diffuseColor);
    record->diffuseWeight = p.Float(names.diffuseWeight);
    record->specularColor = p.Color(names.specularColor);
    record->specularWeight = p.Float(names.specularWeight);
    record->emissionColor = p.Color(names.emissionColor);
    record->emissionWeight = p.Float(names.emissionWeight);
  }
  return record;
}

// Shared by node types whose record is a single colour; only the parameter name and the vertex
// colour flag differ between them.
std::unique_ptr<ViewportSampler> BuildColor(const NodeParameters& p, const char* name, bool vertexColor) {
  auto record = std::make_unique<ColorSampler>();
  record->color = p.Color(name, vertexColor);
  return record;
}

std::unique_ptr<ViewportSampler> BuildRange(const NodeParameters& p) {
  auto record = std::make_unique<RangeSampler>();
  record->smoothstep = p.PlainBool("smoothstep");
  record->input = p.Color32("input");
  record->inputMin = p.Float("input_min");
  record->inputMax = p.Float("input_max");
  record->outputMin = p.Float("output_min");
  record->outputMax = p.Float("output_max");
  return record;
}

std::unique_ptr<ViewportSampler> BuildClamp(const NodeParameters& p) {
  auto record = std::make_unique<ClampSampler>();
  record->input = p.Color32("input");
  record->min = p.Float("min");
  record->max = p.Float("max");
  return record;
}

std::unique_ptr<ViewportSampler> BuildFloat(const NodeParameters& p) {
  auto record = std::make_unique<FloatSampler>();
  // The parameter is called "default", but the port of that name is checked as well, so a
  // connection takes precedence over it.
  record->value = p.Float("default");
  return record;
}

std::unique_ptr<ViewportSampler> BuildInt(const NodeParameters& p) {
  auto record = std::make_unique<IntSampler>();
  record->value = p.Int("default");
  return record;
}

std::unique_ptr<ViewportSampler> BuildUtility(const NodeParameters& p) {
  auto record = std::make_unique<UtilitySampler>();
  record->shadeMode = p.PlainInt("shade_mode");
  record->colorMode = p.PlainInt("color_mode");
  record->color = p.Color("color");
  return record;
}

std::unique_ptr<ViewportSampler> BuildBinary(const NodeParameters& p) {
  auto record = std::make_unique<BinaryColorSampler>();
  // Both inputs are always read as vertex colours, unlike those of BuildMixRgba, which first looks
  // at the type of data held.
  record->input1 = p.Color("input1", true);
  record->input2 = p.Color("input2", true);
  return record;
}

// Serves both switches. With linkOnly set, an unconnected input becomes a null link with a black
// value and the container is not read; otherwise the parameter's colour is kept.
std::unique_ptr<ViewportSampler> BuildSwitch(const NodeParameters& p, bool linkOnly) {
  auto record = std::make_unique<SwitchSampler>();
  record->index = p.Int("index");
  for (int i = 0; i < kViewportSwitchInputs; ++i) {
    // Switch inputs count from 0, unlike the layers, so slot and port number agree: "input0" to
    // "input19".
    const std::string name = Numbered("input", i);
    record->input[i] = linkOnly ? ColorInput{p.Link(name), Vector()} : p.Color(name);
  }
  return record;
}

std::unique_ptr<ViewportSampler> BuildColorConvert(const NodeParameters& p) {
  auto record = std::make_unique<ColorConvertSampler>();
  record->from = p.PlainInt("from");
  record->to = p.PlainInt("to");
  record->input = p.Color32("input");
  return record;
}

std::unique_ptr<ViewportSampler> BuildCheckerboard(const NodeParameters& p) {
  auto record = std::make_unique<CheckerboardSampler>();
  record->color1 = p.Color32("color1");
  record->color2 = p.Color32("color2");
  record->uFrequency = p.Float("u_frequency");
  record->vFrequency = p.Float("v_frequency");
  record->uOffset = p.Float("u_offset");
  record->vOffset = p.Float("v_offset");
  record->contrast = p.Float("contrast");
  return record;
}

std::unique_ptr<ViewportSampler> BuildMatte(const NodeParameters& p) {
  auto record = std::make_unique<MatteSampler>();
  record->color = p.Color("color");
  // Only a connection counts for passthrough, so any colour stored in the parameter itself is
  // ignored.
  record->passthrough = p.LinkOnly("passthrough");
  return record;
}

std::unique_ptr<ViewportSampler> BuildRandom(const NodeParameters& p) {
  auto record = std::make_unique<RandomSampler>();
  const Int32 inputType = p.PlainInt("input_type");
  // Packs two settings into one number from 0 to 5: input type 1 with grayscale gives 2 x 1 + 1 =
  // 3, and type 2 without it gives 4. A type outside 0 to 2 yields 0, the same as type 0 in
  // colour, with the grayscale setting ignored.
  record->mode = inputType >= 0 && inputType <= 2 ? 2 * inputType + (p.PlainBool("grayscale") ? 1 : 0) : 0;
  record->seed = p.Int("seed");
  // All three kinds of input are read whatever the input type, so the record is complete and the
  // mode alone says which one applies.
  record->inputInt = p.Int("input_int");
  record->inputFloat = p.Float("input_float");
  record->inputColor = p.Color32("input_color");
  return record;
}

std::unique_ptr<ViewportSampler> BuildAlLayer(const NodeParameters& p) {
  auto record = std::make_unique<AlLayerSampler>();
  record->mix = p.Float("mix");
  record->layer1 = p.Color32("layer1", true);
  record->layer2 = p.Color32("layer2", true);
  return record;
}

std::unique_ptr<ViewportSampler> BuildAlLayerColor(const NodeParameters& p) {
  auto record = std::make_unique<AlLayerColorSampler>();
  // Layer 3 takes its colour from "layer3", its alpha from "layer3a" and its blend mode from
  // "layer3blend". The blend mode is kept as an input, so here a connection is preserved, unlike
  // the operations in BuildLayerRgba.
  for (int n = 1; n <= kViewportLayers; ++n) {
    record->layer[n - 1] = p.Color32(Numbered("layer", n));
    record->alpha[n - 1] = p.Float(Numbered("layer", n, "a"));
    record->blend[n - 1] = p.Int(Numbered("layer", n, "blend"));
  }
  return record;
}

std::unique_ptr<ViewportSampler> BuildComplexIor(const NodeParameters& p) {
  auto record = std::make_unique<ComplexIorSampler>();
  const Int32 material = p.PlainInt("material");
  // The result is a fixed colour: no port is looked up, so a connected reflectivity has no effect
  // and the container's vector is used.
  record->color = material == 0 ? p.Data().GetVector(p.Id("reflectivity")) : ComplexIorPresetColor(material);
  return record;
}

}  // namespace

Vector ComplexIorPresetColor(Int32 material) {
  static constexpr std::array<std::array<double, 3>, 11> kPresets = {{
      {0.912466, 0.913849, 0.919731},
      {0.925952, 0.720887, 0.504154},
      {0.944198, 0.775706, 0.373499},
      {0.531229, 0.512357, 0.495829},
      {0.632484, 0.625937, 0.641479},
      {0.954527, 0.953493, 0.950535},
      {0.781428, 0.779393, 0.778665},
      {0.649151, 0.610303, 0.54089},
      {0.67884, 0.642401, 0.58841},
      {0.961998, 0.949468, 0.922121},
      {0.980509, 0.967204, 0.92694},
  }};
  // The range test guards the index below, which is one less than the material: material 2 reads
  // row 1, (0.925952, 0.720887, 0.504154). Zero and negative numbers get white as well.
  if (material < 1 || material > static_cast<Int32>(kPresets.size())) return Vector(1.0, 1.0, 1.0);
  const auto& c = kPresets[material - 1];
  return Vector(c[0], c[1], c[2]);
}

// The caller owns the record. A null node or a type missing from the table gives null, and irs may
// be null too, as only the RGB ramp uses it. The shader is needed just for this call, to follow
// links and read colours.
std::unique_ptr<ViewportSampler> BuildSamplerRecord(const OstrelViewportShader& shader, GvNode* node, Int32 nodeType,
                                                    const InitRenderStruct* irs) {
  struct Row {
    Int32 type;
    const char* entry;
  };
  // This table and the switch below must list the same types: a type only in the switch returns
  // null before reaching it, and one only in the table ends in the default case. The array size
  // has to be raised with each new row.
  static constexpr std::array<Row, 35> kEntries = {{
      {EntryIds::kImage, EntryNames::kImage},
      {EntryIds::kUvTransform, EntryNames::kUvTransform},
      {EntryIds::kLayerRgba, EntryNames::kLayerRgba},
      {EntryIds::kLayerShader, EntryNames::kLayerShader},
      {EntryIds::kMixRgba, EntryNames::kMixRgba},
      {EntryIds::kMixShader, EntryNames::kMixShader},
      {EntryIds::kRampRgb, EntryNames::kRampRgb},
      {EntryIds::kRampFloat, EntryNames::kRampFloat},
      {EntryIds::kColorCorrect, EntryNames::kColorCorrect},
      {EntryIds::kStandard, EntryNames::kStandard},
      {EntryIds::kStandardSurface, EntryNames::kStandardSurface},
      {EntryIds::kOpenPbrSurface, EntryNames::kOpenPbrSurface},
      {EntryIds::kAlSurface, EntryNames::kAlSurface},
      {EntryIds::kFlat, EntryNames::kFlat},
      {EntryIds::kComplement, EntryNames::kComplement},
      {EntryIds::kNegate, EntryNames::kNegate},
      {EntryIds::kUserDataRgb, EntryNames::kUserDataRgb},
      {EntryIds::kUserDataRgba, EntryNames::kUserDataRgba},
      {EntryIds::kRange, EntryNames::kRange},
      {EntryIds::kClamp, EntryNames::kClamp},
      {EntryIds::kUserDataFloat, EntryNames::kUserDataFloat},
      {EntryIds::kUserDataInt, EntryNames::kUserDataInt},
      {EntryIds::kUtility, EntryNames::kUtility},
      {EntryIds::kAdd, EntryNames::kAdd},
      {EntryIds::kMultiply, EntryNames::kMultiply},
      {EntryIds::kSubtract, EntryNames::kSubtract},
      {EntryIds::kSwitchRgba, EntryNames::kSwitchRgba},
      {EntryIds::kSwitchShader, EntryNames::kSwitchShader},
      {EntryIds::kColorConvert, EntryNames::kColorConvert},
      {EntryIds::kCheckerboard, EntryNames::kCheckerboard},
      {EntryIds::kMatte, EntryNames::kMatte},
      {EntryIds::kRandom, EntryNames::kRandom},
      {EntryIds::kAlLayer, EntryNames::kAlLayer},
      {EntryIds::kAlLayerColor, EntryNames::kAlLayerColor},
      {EntryIds::kComplexIor, EntryNames::kComplexIor},
  }};
  const char* entry = nullptr;
  // Runs through the whole table without stopping, which is harmless because no type occurs twice;
  // the case labels below would not compile otherwise.
  for (const Row& row : kEntries)
    if (row.type == nodeType) entry = row.entry;
  if (!entry || !node) return nullptr;
  const NodeParameters p(shader, node, entry);
  switch (nodeType) {
    case EntryIds::kImage: return BuildImage(p);
    case EntryIds::kUvTransform: return BuildUvTransform(p);
    case EntryIds::kLayerRgba: return BuildLayerRgba(p);
    case EntryIds::kLayerShader: return BuildLayerShader(p);
    case EntryIds::kMixRgba: return BuildMixRgba(p);
    case EntryIds::kMixShader: return BuildMixShader(p);
    case EntryIds::kRampRgb: {
      // Stands in when the caller has no render settings. It has to live until BuildRampRgb
      // returns, since it is passed by reference.
      const InitRenderStruct defaults;
      return BuildRampRgb(p, irs ? *irs : defaults);
    }
    case EntryIds::kRampFloat: return BuildRampFloat(p);
    case EntryIds::kColorCorrect: return BuildColorCorrect(p);
    case EntryIds::kStandard:
    case EntryIds::kStandardSurface:
    case EntryIds::kOpenPbrSurface:
    case EntryIds::kAlSurface: return BuildSurface(p, nodeType);
    case EntryIds::kFlat: return BuildColor(p, "color", false);
    case EntryIds::kComplement: return BuildColor(p, "input", false);
    // Negate reads its input as a vertex colour while complement, with the same port name, does
    // not.
    case EntryIds::kNegate: return BuildColor(p, "input", true);
    case EntryIds::kUserDataRgb:
    case EntryIds::kUserDataRgba: return BuildColor(p, "default", false);
    case EntryIds::kRange: return BuildRange(p);
    case EntryIds::kClamp: return BuildClamp(p);
    case EntryIds::kUserDataFloat: return BuildFloat(p);
    case EntryIds::kUserDataInt: return BuildInt(p);
    case EntryIds::kUtility: return BuildUtility(p);
    // These three types share one record layout, so the record itself does not tell them apart;
    // the formula chosen for the node has to.
    case EntryIds::kAdd:
    case EntryIds::kMultiply:
    case EntryIds::kSubtract: return BuildBinary(p);
    case EntryIds::kSwitchRgba: return BuildSwitch(p, false);
    case EntryIds::kSwitchShader: return BuildSwitch(p, true);
    case EntryIds::kColorConvert: return BuildColorConvert(p);
    case EntryIds::kCheckerboard: return BuildCheckerboard(p);
    case EntryIds::kMatte: return BuildMatte(p);
    case EntryIds::kRandom: return BuildRandom(p);
    case EntryIds::kAlLayer: return BuildAlLayer(p);
    case EntryIds::kAlLayerColor: return BuildAlLayerColor(p);
    case EntryIds::kComplexIor: return BuildComplexIor(p);
    default: return nullptr;
  }
}
