#include "render_imagers.h"

#include <OpenColorIO/OpenColorIO.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>
#include <string_view>

#include "base/core_internal.h"
#include "ox/array.h"
#include "ox/node.h"
#include "ox/node_entry.h"
#include "ox/universe.h"
#include "colour/render_colour_maths.h"
#include "shading/render_node_values.h"
#include "shading/render_shading_compiler.h"
#include "render_overlay_text.h"

namespace ox::render {
namespace {

namespace OCIO = OCIO_NAMESPACE;
using raycast::Vec3;
using Rgba = std::array<float, 4>;

// '*' any run of characters, '?' one character.
bool GlobMatch(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern[0] == '*')
    return GlobMatch(pattern.substr(1), text) || (!text.empty() && GlobMatch(pattern, text.substr(1)));
  return !text.empty() && (pattern[0] == '?' || pattern[0] == text[0]) && GlobMatch(pattern.substr(1), text.substr(1));
}

std::string Str(const OtNode* node, const char* param) {
  return HasParam(node, param) ? OxNodeGetStr(node, param).str() : std::string();
}

std::string EnumName(const OtNode* node, const char* param) {
  const OtParamEntry* entry = node->entry ? node->entry->FindParam(param) : nullptr;
  if (!entry) return {};
  const int index = OxNodeGetInt(node, param);
  return index >= 0 && index < static_cast<int>(entry->enum_values.size()) ? entry->enum_values[index].str() : std::string();
}

Vec3 Rgb(const Rgba& v) { return {v[0], v[1], v[2]}; }
void SetRgb(Rgba& v, Vec3 c) { v[0] = c.x, v[1] = c.y, v[2] = c.z; }

class Exposure final : public Imager {
 public:
  explicit Exposure(const OtNode* node) : scale_(std::exp2(FltParam(node, "exposure", 0.0f))) {}
  void Apply(Rgba& v, const PixelSample&, int, int) const override { SetRgb(v, Rgb(v) * scale_); }

 private:
  float scale_;
};

// A tone curve on every channel: filmic, Reinhard, a neutral curve, or a LUT file through
// the colour library.
class ToneMap final : public Imager {
 public:
  ToneMap(const OtNode* node, ShadingContext& context) {
    const std::string mode = EnumName(node, "mode");
    mode_ = mode == "reinhard" ? Mode::Reinhard : mode == "lut" ? Mode::Lut : mode == "neutral" ? Mode::Neutral : Mode::Filmic;
    white_ = std::max(FltParam(node, "filmic_white_point", 11.2f), 1e-3f);
    toe_strength_ = FltParam(node, "filmic_toe_strength", 0.5f);
    toe_length_ = FltParam(node, "filmic_toe_length", 0.5f);
    shoulder_strength_ = FltParam(node, "filmic_shoulder_strength", 2.0f);
    shoulder_length_ = FltParam(node, "filmic_shoulder_length", 0.5f);
    shadows_ = FltParam(node, "reinhard_shadows", 1.0f);
    highlights_ = std::max(FltParam(node, "reinhard_highlights", 1.0f), 1e-3f);
    if (mode_ == Mode::Lut) {
      const std::string path = Str(node, "lut_filename");
      try {
        OCIO::FileTransformRcPtr file = OCIO::FileTransform::Create();
        file->setSrc(path.c_str());
        file->setInterpolation(OCIO::INTERP_BEST);
        lut_ = OCIO::Config::CreateRaw()->getProcessor(file)->getDefaultCPUProcessor();
      } catch (const std::exception& error) {
        context.WarnOnce("lut:" + path, "[render] imager " + OxNodeGetName(node).str() + ": cannot read the LUT \"" + path +
                                            "\" (" + error.what() + "); the picture passes unchanged");
      }
    }
  }

  void Apply(Rgba& v, const PixelSample&, int, int) const override {
    switch (mode_) {
      case Mode::Lut:
        if (lut_) lut_->applyRGB(v.data());
        return;
      case Mode::Neutral: SetRgb(v, Neutral(Rgb(v))); return;
      default:
        for (int c = 0; c < 3; ++c) v[c] = mode_ == Mode::Reinhard ? Reinhard(v[c]) : Filmic(v[c]);
        return;
    }
  }

 private:
  enum class Mode { Filmic, Reinhard, Lut, Neutral };

  // A rational filmic curve: the toe lifts and lengthens the shadows, the shoulder rolls the
  // highlights off, scaled so that the white point maps to 1.
  float Curve(float x) const {
    const float a = 0.15f * shoulder_strength_, b = 0.5f * shoulder_length_ + 0.25f, c = 0.1f;
    const float d = 0.4f * toe_strength_, e = 0.02f * toe_length_ + 0.01f, f = 0.3f;
    return ((x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f)) - e / f;
  }
  float Filmic(float x) const { return x <= 0.0f ? 0.0f : std::max(Curve(2.0f * x) / Curve(white_), 0.0f); }
  float Reinhard(float x) const {
    if (x <= 0.0f) return 0.0f;
    const float lifted = x * shadows_;
    return lifted / (1.0f + lifted / highlights_);
  }
  // Keeps colours below 0.76 as they are (less a small black offset) and compresses the
  // peak above it towards 1, desaturating what it compresses.
  static Vec3 Neutral(Vec3 c) {
    constexpr float kStart = 0.8f - 0.04f, kDesaturation = 0.15f;
    const float x = std::min({c.x, c.y, c.z});
    const float offset = x < 0.08f ? x - 6.25f * x * x : 0.04f;
    c = c - Vec3{offset, offset, offset};
    const float peak = std::max({c.x, c.y, c.z});
    if (peak < kStart) return c;
    const float d = 1.0f - kStart;
    const float new_peak = 1.0f - d * d / (peak + d - kStart);
    c = c * (new_peak / peak);
    const float g = 1.0f - 1.0f / (kDesaturation * (peak - new_peak) + 1.0f);
    return c * (1.0f - g) + Vec3{new_peak, new_peak, new_peak} * g;
  }

  Mode mode_;
  float white_, toe_strength_, toe_length_, shoulder_strength_, shoulder_length_, shadows_, highlights_;
  OCIO::ConstCPUProcessorRcPtr lut_;
};

// Divides by the white of the chosen light, so that its white shows as white.
class WhiteBalance final : public Imager {
 public:
  explicit WhiteBalance(const OtNode* node) {
    const std::string mode = EnumName(node, "mode");
    Vec3 white{1, 1, 1};
    if (mode == "custom") {
      white = ToVec3(OxNodeGetRGB(node, "custom"));
    } else {
      float kelvin = FltParam(node, "temperature", 6500.0f);
      if (mode == "illuminant") {
        static const std::pair<std::string_view, float> kIlluminants[] = {
            {"a", 2856}, {"d50", 5003}, {"d55", 5503}, {"d65", 6504}, {"d75", 7504},
            {"e", 5454}, {"f2", 4230},  {"f7", 6500},  {"f11", 4000}};
        const std::string name = EnumName(node, "illuminant");
        for (const auto& [illuminant, temperature] : kIlluminants)
          if (illuminant == name) kelvin = temperature;
      }
      // Relative to D65, the working space's white.
      const Vec3 light = colour::Blackbody(kelvin), d65 = colour::Blackbody(6504.0f);
      white = {light.x / d65.x, light.y / d65.y, light.z / d65.z};
    }
    const float luma = raycast::Luminance(white);
    const auto gain = [luma](float w) { return w > 0.0f ? luma / w : 1.0f; };
    gain_ = {gain(white.x), gain(white.y), gain(white.z)};
  }
  void Apply(Rgba& v, const PixelSample&, int, int) const override { SetRgb(v, Rgb(v) * gain_); }

 private:
  Vec3 gain_;
};

// Curves of every channel and then of each: a knot list each, identity without knots.
class ColorCurves final : public Imager {
 public:
  explicit ColorCurves(const OtNode* node) {
    for (int i = 0; i < 4; ++i) {
      static const char* const kPrefixes[] = {"RGB", "R", "G", "B"};
      const std::string prefix = kPrefixes[i];
      const OtArray* positions = OxNodeGetArray(node, (prefix + "_position").c_str());
      const OtArray* values = OxNodeGetArray(node, (prefix + "_value").c_str());
      const OtArray* modes = OxNodeGetArray(node, (prefix + "_interpolation").c_str());
      const uint32_t count = positions && values ? std::min(OxArrayGetNumElements(positions), OxArrayGetNumElements(values)) : 0;
      std::vector<uint32_t> order(count);
      for (uint32_t k = 0; k < count; ++k) order[k] = k;
      std::stable_sort(order.begin(), order.end(),
                       [&](uint32_t a, uint32_t b) { return OxArrayGetFlt(positions, a) < OxArrayGetFlt(positions, b); });
      for (const uint32_t k : order) {
        curves_[i].positions.push_back(OxArrayGetFlt(positions, k));
        const float value = OxArrayGetFlt(values, k);
        curves_[i].colors.push_back({value, value, value});
        curves_[i].interpolations.push_back(modes && k < OxArrayGetNumElements(modes) ? OxArrayGetInt(modes, k) : raycast::Ramp::kLinear);
      }
    }
  }
  void Apply(Rgba& v, const PixelSample&, int, int) const override {
    for (int c = 0; c < 3; ++c) {
      if (!curves_[0].positions.empty()) v[c] = raycast::EvaluateRampAt(curves_[0], v[c]).x;
      if (!curves_[1 + c].positions.empty()) v[c] = raycast::EvaluateRampAt(curves_[1 + c], v[c]).x;
    }
  }

 private:
  std::array<raycast::Ramp, 4> curves_;
};

// Exposure, gamma, saturation and contrast (about mid grey).
class ColorCorrect final : public Imager {
 public:
  explicit ColorCorrect(const OtNode* node)
      : scale_(std::exp2(FltParam(node, "exposure", 0.0f))),
        gamma_(FltParam(node, "gamma", 1.0f)),
        saturation_(FltParam(node, "saturation", 1.0f)),
        contrast_(FltParam(node, "contrast", 1.0f)) {}
  void Apply(Rgba& v, const PixelSample&, int, int) const override {
    Vec3 c = Rgb(v) * scale_;
    if (gamma_ > 0.0f && gamma_ != 1.0f)
      for (float* x : {&c.x, &c.y, &c.z}) *x = *x > 0.0f ? std::pow(*x, 1.0f / gamma_) : *x;
    const float luma = raycast::Luminance(c);
    c = Vec3{luma, luma, luma} + (c - Vec3{luma, luma, luma}) * saturation_;
    constexpr float kPivot = 0.18f;
    for (float* x : {&c.x, &c.y, &c.z}) *x = (*x - kPivot) * contrast_ + kPivot;
    SetRgb(v, c);
  }

 private:
  float scale_, gamma_, saturation_, contrast_;
};

// The light mixer: the picture made again from the light groups' beauty layers, each
// layer ("RGBA_<group>", or "<residual_lights>" for the groups no layer names) times its
// intensity, 2^exposure and tint; muted layers drop out; solo layers, when any, are all
// that stays. It works on its output AOV ("output_name", the beauty when empty), on the
// picture as the imagers before it left it.
class LightMixer final : public Imager {
 public:
  LightMixer(const OtNode* node, const raycast::Scene& scene) {
    const std::string output = Str(node, "output_name");
    selection_ = {output.empty() ? "RGBA" : output};
    const OtArray* names = OxNodeGetArray(node, "layer_name");
    const uint32_t count = names ? OxArrayGetNumElements(names) : 0;
    const auto flag = [&](const char* param, uint32_t i, bool fallback) {
      const OtArray* a = OxNodeGetArray(node, param);
      return a && i < OxArrayGetNumElements(a) ? OxArrayGetBool(a, i) : fallback;
    };
    const auto number = [&](const char* param, uint32_t i, float fallback) {
      const OtArray* a = OxNodeGetArray(node, param);
      return a && i < OxArrayGetNumElements(a) ? OxArrayGetFlt(a, i) : fallback;
    };
    bool any_solo = false;
    for (uint32_t i = 0; i < count; ++i) any_solo |= flag("layer_solo", i, false);
    std::vector<bool> named(scene.light_groups.size(), false);
    std::vector<Vec3> layer_gains;
    std::vector<int> layer_groups;  // -1: the residual lights
    for (uint32_t i = 0; i < count; ++i) {
      const std::string name = OxArrayGetStr(names, i).str();
      int group = -2;
      if (name == "<residual_lights>") group = -1;
      for (std::size_t g = 0; g < scene.light_groups.size(); ++g)
        if (name == "RGBA_" + scene.light_groups[g] || name == scene.light_groups[g]) group = static_cast<int>(g);
      if (group == -2) continue;  // a group no light of this render has
      if (group >= 0) named[static_cast<std::size_t>(group)] = true;
      const bool on = flag("layer_enable", i, true) && (!any_solo || flag("layer_solo", i, false));
      Vec3 tint{1, 1, 1};
      if (const OtArray* tints = OxNodeGetArray(node, "layer_tint"); tints && i < OxArrayGetNumElements(tints))
        tint = ToVec3(OxArrayGetRGB(tints, i));
      layer_gains.push_back(on ? tint * (number("layer_intensity", i, 1.0f) * std::exp2(number("layer_exposure", i, 0.0f)))
                               : Vec3{});
      layer_groups.push_back(group);
    }
    // Groups no layer names keep their light, unless the residual layer says otherwise or a
    // layer is solo.
    gains_.assign(raycast::kMaxLightGroups, any_solo ? Vec3{} : Vec3{1, 1, 1});
    for (std::size_t l = 0; l < layer_groups.size(); ++l) {
      if (layer_groups[l] >= 0) {
        gains_[static_cast<std::size_t>(layer_groups[l])] = layer_gains[l];
        continue;
      }
      for (std::size_t g = 0; g < named.size(); ++g)
        if (!named[g]) gains_[g] = layer_gains[l];
    }
  }
  // The mix scales what the imagers before it made of the picture by how much the mixed
  // light differs from the light as rendered, channel by channel, so that an exposure or a
  // colour correction ahead of the mixer stays in the picture. Where no group brought light
  // the picture stays as it is.
  void Apply(Rgba& v, const PixelSample& pixel, int, int) const override {
    Vec3 mixed, rendered;
    for (std::size_t g = 0; g < raycast::kMaxLightGroups; ++g) {
      const Vec3 light = pixel.parts.group_diffuse[g] + pixel.parts.group_emission[g];
      rendered += light;
      mixed += light * gains_[g];
    }
    constexpr float kNoLight = 1e-12f;
    const float from[3] = {rendered.x, rendered.y, rendered.z}, to[3] = {mixed.x, mixed.y, mixed.z};
    for (int c = 0; c < 3; ++c)
      if (from[c] > kNoLight) v[c] *= to[c] / from[c];
  }

 private:
  std::vector<Vec3> gains_;
};

// A small bitmap font: ASCII 32 to 95 (lower case is drawn as upper case), seven rows of
// five pixels per glyph, the leftmost pixel in bit 4.
constexpr std::array<std::array<uint8_t, 7>, 64> kGlyphs = {{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04},  // space !
    {0x0A, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00}, {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A},  // " #
    {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04}, {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03},  // $ %
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}, {0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00},  // & '
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}, {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08},  // ( )
    {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}, {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},  // * +
    {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}, {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},  // , -
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}, {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00},  // . /
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 0 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 2 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 4 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 6 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 8 9
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}, {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08},  // : ;
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}, {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00},  // < =
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}, {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // > ?
    {0x0E, 0x11, 0x01, 0x0D, 0x15, 0x15, 0x0E}, {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // @ A
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}, {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},  // B C
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // D E
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},  // F G
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},  // H I
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}, {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},  // J K
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},  // L M
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}, {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // N O
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},  // P Q
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},  // R S
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // T U
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},  // V W
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}, {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04},  // X Y
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}, {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E},  // Z [
    {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00}, {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E},  // \ ]
    {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F},  // ^ _
}};

// Text over a box of the background colour, placed by the alignments and margins; a cell
// of 6 x 8 font pixels per character, each font pixel font_size / 8 image pixels wide. The
// text tells of the finished pass (its render time, the memory in use), so it is laid out
// and drawn at the end of each pass; the buckets before show the picture without it.
class Overlay final : public Imager {
 public:
  Overlay(const OtNode* node, const Window& display) : display_(display), text_(Str(node, "text")) {
    if (text_.find('<') != std::string::npos) tokens_ = ReadOverlayTokens(OxNodeGetUniverse(node));
    font_scale_ = std::max(1, static_cast<int>(HasParam(node, "font_size") ? OxNodeGetInt(node, "font_size") : 16) / 8);
    font_ = ToVec3(OxNodeGetRGB(node, "font_color"));
    background_ = ToVec3(OxNodeGetRGB(node, "background_color"));
    opacity_ = std::clamp(FltParam(node, "background_opacity", 0.5f), 0.0f, 1.0f);
    valign_ = OxNodeGetInt(node, "valign");
    halign_ = OxNodeGetInt(node, "halign");
    left_ = OxNodeGetInt(node, "margin_left");
    right_ = OxNodeGetInt(node, "margin_right");
    top_ = OxNodeGetInt(node, "margin_top");
    bottom_ = OxNodeGetInt(node, "margin_bottom");
  }
  std::vector<Window> FinishPass(double seconds) override {
    const Window before = Box();
    Layout(ExpandOverlayTokens(text_, tokens_, seconds));
    return {before, Box()};
  }
  void Apply(Rgba& v, const PixelSample&, int x, int y) const override {
    if (lines_.empty() || x < x0_ || y < y0_ || x >= x0_ + width_ || y >= y0_ + height_) return;
    // Font pixels from the box's corner, past a margin of one font pixel.
    const int fx = (x - x0_) / scale_ - 1, fy = (y - y0_) / scale_ - 1;
    bool ink = false;
    if (fx >= 0 && fy >= 0) {
      const std::size_t line = static_cast<std::size_t>(fy / 8), column = static_cast<std::size_t>(fx / 6);
      const int gx = fx % 6, gy = fy % 8;
      if (line < lines_.size() && column < lines_[line].size() && gx < 5 && gy < 7) {
        int c = static_cast<unsigned char>(lines_[line][column]);
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        if (c < 32 || c > 95) c = '?';
        ink = (kGlyphs[static_cast<std::size_t>(c - 32)][static_cast<std::size_t>(gy)] >> (4 - gx)) & 1;
      }
    }
    if (ink) {
      SetRgb(v, font_);
      v[3] = 1.0f;
      return;
    }
    SetRgb(v, Rgb(v) * (1.0f - opacity_) + background_ * opacity_);
    v[3] = v[3] * (1.0f - opacity_) + opacity_;
  }

 private:
  Window Box() const { return lines_.empty() ? Window{} : Window{x0_, y0_, x0_ + width_ - 1, y0_ + height_ - 1}; }

  void Layout(const std::string& expanded) {
    const Window& display = display_;
    lines_.clear();
    std::istringstream text(expanded);
    for (std::string line; std::getline(text, line);) lines_.push_back(line);
    scale_ = font_scale_;
    // The text stays inside the picture: a smaller font first, then lines broken at blanks.
    const int room = std::max(display.Width() - std::max(0, left_) - std::max(0, right_), 7);
    std::size_t columns = 0;
    for (const std::string& line : lines_) columns = std::max(columns, line.size());
    while (scale_ > 1 && static_cast<int>(columns) * 6 * scale_ + scale_ > room) --scale_;
    if (static_cast<int>(columns) * 6 * scale_ + scale_ > room) {
      lines_ = WrapOverlayLines(lines_, static_cast<std::size_t>((room - scale_) / (6 * scale_)));
      columns = 0;
      for (const std::string& line : lines_) columns = std::max(columns, line.size());
    }
    width_ = static_cast<int>(columns) * 6 * scale_ + scale_;
    height_ = static_cast<int>(lines_.size()) * 8 * scale_ + scale_;
    x0_ = halign_ == 1 ? display.min_x + (display.Width() - width_) / 2
          : halign_ == 2 ? display.max_x + 1 - right_ - width_ : display.min_x + left_;
    y0_ = valign_ == 0 ? display.min_y + top_
          : valign_ == 1 ? display.min_y + (display.Height() - height_) / 2 : display.max_y + 1 - bottom_ - height_;
  }

  // Read from the node as the render begins: the universe may change once it has ended.
  Window display_;
  std::string text_;
  OverlayTokens tokens_;
  int font_scale_ = 2, valign_ = 0, halign_ = 0, left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
  // Laid out at the end of each pass; no lines (nothing drawn) before the first.
  std::vector<std::string> lines_;
  int scale_ = 2, width_ = 0, height_ = 0, x0_ = 0, y0_ = 0;
  Vec3 font_, background_;
  float opacity_ = 0.5f;
};

std::vector<std::string> SelectionTerms(const OtNode* node) {
  std::istringstream text(Str(node, "layer_selection"));
  std::vector<std::string> terms;
  for (std::string term; text >> term;) terms.push_back(term);
  if (terms.empty()) terms.push_back("RGBA");
  return terms;
}

}  // namespace

bool Imager::Selects(const std::string& aov) const {
  return std::any_of(selection_.begin(), selection_.end(), [&](const std::string& term) { return GlobMatch(term, aov); });
}

ImagerChain::ImagerChain(const OtNode* driver, const raycast::Scene& scene, const Window& display, ShadingContext& context) {
  // From the driver back to the first imager; the first runs first. "input" may be a plain
  // pointer: only imager nodes of the driver's universe count, and a loop ends the chain.
  std::set<const OtNode*> imagers;
  OtNodeIterator* it = OxUniverseGetNodeIterator(OxNodeGetUniverse(driver), OX_NODE_IMAGER);
  while (!OxNodeIteratorFinished(it))
    if (const OtNode* node = OxNodeIteratorGetNext(it)) imagers.insert(node);
  OxNodeIteratorDestroy(it);
  std::vector<const OtNode*> nodes;
  std::set<const OtNode*> seen;
  for (const OtNode* node = NodeParam(driver, "input"); node && imagers.count(node) && seen.insert(node).second;
       node = NodeParam(node, "input"))
    nodes.push_back(node);
  std::reverse(nodes.begin(), nodes.end());
  for (const OtNode* node : nodes) {
    if (HasParam(node, "enable") && !OxNodeGetBool(node, "enable")) continue;
    const std::string entry = node->entry->name.str();
    std::unique_ptr<Imager> imager;
    if (entry == "imager_exposure") imager = std::make_unique<Exposure>(node);
    else if (entry == "imager_tonemap") imager = std::make_unique<ToneMap>(node, context);
    else if (entry == "imager_white_balance") imager = std::make_unique<WhiteBalance>(node);
    else if (entry == "imager_color_curves") imager = std::make_unique<ColorCurves>(node);
    else if (entry == "imager_color_correct") imager = std::make_unique<ColorCorrect>(node);
    else if (entry == "imager_light_mixer") imager = std::make_unique<LightMixer>(node, scene);
    else if (entry == "imager_overlay") imager = std::make_unique<Overlay>(node, display);
    else if (entry.rfind("imager_denoiser", 0) == 0)
      context.InfoOnce("denoiser:" + entry, "[render] " + entry + ": no denoiser in this renderer; the picture passes unchanged");
    else
      context.NoRule(node);
    if (!imager) continue;
    imager->Select(SelectionTerms(node));
    imagers_.push_back(std::move(imager));
  }
}

ImagerChain::~ImagerChain() = default;

std::vector<Window> ImagerChain::FinishPass(double seconds) {
  std::vector<Window> changed;
  for (const auto& imager : imagers_)
    for (const Window& window : imager->FinishPass(seconds))
      if (!window.Empty()) changed.push_back(window);
  return changed;
}

std::vector<const Imager*> ImagerChain::For(const std::string& aov) const {
  std::vector<const Imager*> chosen;
  for (const auto& imager : imagers_)
    if (imager->Selects(aov)) chosen.push_back(imager.get());
  return chosen;
}

void StoreImagedPixel(const std::vector<const Imager*>& imagers, Aov aov, const PixelSample& pixel, int pixel_type,
                      void* dst, int custom_slot, int group, int x, int y) {
  constexpr int kRgb = 5, kRgba = 6;
  if (imagers.empty() || (pixel_type != kRgb && pixel_type != kRgba)) {
    StorePixel(aov, pixel, pixel_type, dst, custom_slot, group);
    return;
  }
  Rgba value{0, 0, 0, 1};
  StorePixel(aov, pixel, pixel_type, value.data(), custom_slot, group);
  for (const Imager* imager : imagers) imager->Apply(value, pixel, x, y);
  std::memcpy(dst, value.data(), sizeof(float) * (pixel_type == kRgba ? 4 : 3));
}

}  // namespace ox::render
