/*
 * Reads the words of an output line and turns finished pixels into the bytes that output asks for.
 * The line's type word becomes a pixel type code and its AOV word an Aov, with a light group's
 * index where the name ends in one. StorePixel takes these, lays the AOV out as four floats and
 * narrows them to the pixel type. The functions keep no state between calls.
 */
#include "render_outputs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <utility>

#include "ox/types.h"

namespace ox::render {
namespace {

// Float to integer without undefined behaviour for infinite, huge or NaN values.
double ClampToRange(float value, double lo, double hi) {
  // std::clamp would hand NaN back unchanged, so it is caught first. The range is in double
  // because a float cannot hold 2147483647 and would round it up to 2147483648, one past the
  // largest int.
  if (std::isnan(value)) return 0.0;
  return std::clamp(static_cast<double>(value), lo, hi);
}

}  // namespace

// The words have fixed places, shifted by one when a camera leads. "cam RGBA RGB f d" gives camera
// "cam", AOV "RGBA", type "RGB", filter "f" and driver "d" if `is_camera` accepts "cam"; otherwise
// "cam" is read as the AOV. Words after the driver are dropped.
std::optional<OutputLine> ParseOutputLine(std::string_view line,
                                          bool (*is_camera)(std::string_view, void*), void* data) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) words.push_back(word);
  if (words.size() < 4) return std::nullopt;
  std::size_t first = 0;
  OutputLine out;
  // Five words are needed here because a leading camera moves the driver to words[4]; with four,
  // the first word is the AOV even if a camera has that name.
  if (words.size() >= 5 && is_camera && is_camera(words[0], data)) {
    out.camera = words[0];
    first = 1;
  }
  out.aov = words[first];
  out.type = words[first + 1];
  out.filter = words[first + 2];
  out.driver = words[first + 3];
  return out;
}

namespace {

// The pixel types an output line may name: the type's name, its code and one value's size.
struct PixelType {
  std::string_view name;
  int code;
  int size;
};
// Sizes are in bytes, 4 for each component. None may exceed 16, since StorePixel copies that many
// bytes out of an array of four floats.
constexpr PixelType kPixelTypes[] = {
    {"RGBA", OX_TYPE_RGBA, 16},   {"RGB", OX_TYPE_RGB, 12}, {"FLOAT", OX_TYPE_FLOAT, 4},
    {"VECTOR", OX_TYPE_VECTOR, 12}, {"VECTOR2", OX_TYPE_VECTOR2, 8}, {"INT", OX_TYPE_INT, 4},
    {"UINT", OX_TYPE_UINT, 4},
};

}  // namespace

int PixelTypeOfName(std::string_view name) {
  for (const PixelType& type : kPixelTypes)
    if (type.name == name) return type.code;
  return -1;
}

int PixelTypeSize(int pixel_type) {
  for (const PixelType& type : kPixelTypes)
    if (type.code == pixel_type) return type.size;
  return 0;
}

// Names match exactly, case included, and several may share one Aov, as "Z" and "ZBack" do. Custom
// does not come from this table: a name that shaders write answers Unknown here, and the caller
// has to tell the two apart.
Aov AovOfName(std::string_view name) {
  static constexpr std::pair<std::string_view, Aov> kNames[] = {
      {"RGBA", Aov::RGBA}, {"RGB", Aov::RGB}, {"A", Aov::A}, {"Z", Aov::Z}, {"ZBack", Aov::Z}, {"N", Aov::N},
      {"P", Aov::P}, {"Pref", Aov::Pref}, {"ID", Aov::ID}, {"RGBA_denoise", Aov::RGBA},
      {"direct", Aov::Direct}, {"diffuse", Aov::Diffuse}, {"diffuse_direct", Aov::Diffuse},
      {"emission", Aov::Emission}, {"albedo", Aov::Albedo}, {"diffuse_albedo", Aov::Albedo},
      {"denoise_albedo", Aov::Albedo}, {"background", Aov::Background}, {"opacity", Aov::Opacity},
      {"indirect", Aov::Black}, {"diffuse_indirect", Aov::Black}, {"specular", Aov::Black},
      {"specular_direct", Aov::Black}, {"specular_indirect", Aov::Black}, {"specular_albedo", Aov::Black},
      {"coat", Aov::Black}, {"coat_direct", Aov::Black}, {"coat_indirect", Aov::Black}, {"coat_albedo", Aov::Black},
      {"sheen", Aov::Black}, {"sheen_direct", Aov::Black}, {"sheen_indirect", Aov::Black}, {"sheen_albedo", Aov::Black},
      {"sss", Aov::Black}, {"sss_direct", Aov::Black}, {"sss_indirect", Aov::Black}, {"sss_albedo", Aov::Black},
      {"transmission", Aov::Black}, {"transmission_direct", Aov::Black}, {"transmission_indirect", Aov::Black},
      {"transmission_albedo", Aov::Black}, {"volume", Aov::Black}, {"volume_direct", Aov::Black},
      {"volume_indirect", Aov::Black}, {"volume_albedo", Aov::Black}, {"volume_opacity", Aov::Black},
      {"volume_Z", Aov::Black}, {"shadow_matte", Aov::Black}, {"motionvector", Aov::Black},
      {"AA_offset", Aov::Black}, {"cputime", Aov::Black}};
  for (const auto& [text, aov] : kNames)
    if (text == name) return aov;
  return Aov::Unknown;
}

Aov AovOfName(std::string_view name, const std::vector<std::string>& groups, int& group) {
  group = -1;
  // Plain names win over groups: "diffuse_albedo" stays the albedo even if a light group is called
  // "albedo".
  if (const Aov plain = AovOfName(name); plain != Aov::Unknown) return plain;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::string_view suffix = groups[g];
    // The length test comes first because it keeps the unsigned subtractions after it from
    // wrapping round. For "diffuse_key" and group "key", 11 is more than 4, the last three letters
    // match and name[7] is the underscore, which leaves "diffuse".
    if (name.size() <= suffix.size() + 1 || name.substr(name.size() - suffix.size()) != suffix ||
        name[name.size() - suffix.size() - 1] != '_')
      continue;
    const Aov base = AovOfName(name.substr(0, name.size() - suffix.size() - 1));
    // Any other base goes on to the next group. With groups "key" and "rim_key", "RGBA_rim_key"
    // first leaves "RGBA_rim", which is unknown, and then matches the second group as RGBA.
    if (base == Aov::RGBA || base == Aov::RGB || base == Aov::Direct || base == Aov::Diffuse || base == Aov::Emission) {
      group = static_cast<int>(g);
      return base;
    }
  }
  return Aov::Unknown;
}

// `dst` needs room for PixelTypeSize(pixel_type) bytes but no alignment, as the values are written
// with memcpy.
void StorePixel(Aov aov, const PixelSample& pixel, int pixel_type, void* dst, int custom_slot, int group) {
  // Ids are whole numbers: integer types take them exactly.
  if (aov == Aov::ID && (pixel_type == OX_TYPE_INT || pixel_type == OX_TYPE_UINT)) {
    std::memcpy(dst, &pixel.id, sizeof pixel.id);
    return;
  }
  // The AOV's natural value as up to four floats; narrower types keep the leading ones.
  std::array<float, 4> v{0, 0, 0, 0};
  const auto rgb = [](raycast::Vec3 c, float a) { return std::array<float, 4>{c.x, c.y, c.z, a}; };
  const raycast::Contributions& parts = pixel.parts;
  if (group >= 0 && static_cast<std::size_t>(group) < raycast::kMaxLightGroups) {
    const raycast::Vec3 diffuse = parts.group_diffuse[static_cast<std::size_t>(group)];
    const raycast::Vec3 emission = parts.group_emission[static_cast<std::size_t>(group)];
    switch (aov) {
      case Aov::RGBA: v = rgb(diffuse + emission, pixel.alpha); break;
      case Aov::RGB: v = rgb(diffuse + emission, 1); break;
      case Aov::Emission: v = rgb(emission, 1); break;
      // Direct and Diffuse both end here, as they share one value in the ungrouped case below too.
      default: v = rgb(diffuse, 1); break;
    }
    // Unknown makes the next switch leave `v` alone, so the group's share is not overwritten by
    // the whole pixel's value.
    aov = Aov::Unknown;  // written
  }
  switch (aov) {
    case Aov::RGBA: v = {pixel.color.x, pixel.color.y, pixel.color.z, pixel.alpha}; break;
    case Aov::RGB: v = {pixel.color.x, pixel.color.y, pixel.color.z, 1}; break;
    // Alpha is repeated in each component, so a FLOAT output, which takes the first, gets it as
    // well as an RGBA one.
    case Aov::A: v = {pixel.alpha, pixel.alpha, pixel.alpha, pixel.alpha}; break;
    case Aov::Z: v = {pixel.depth, pixel.depth, pixel.depth, 1}; break;
    case Aov::N: v = {pixel.normal.x, pixel.normal.y, pixel.normal.z, 0}; break;
    case Aov::P: v = {pixel.position.x, pixel.position.y, pixel.position.z, 0}; break;
    // A float holds whole numbers exactly up to 16777216, so larger ids may be rounded here; the
    // integer types have already returned above.
    case Aov::ID: v = {static_cast<float>(pixel.id), static_cast<float>(pixel.id), static_cast<float>(pixel.id), 0}; break;
    case Aov::Pref: v = rgb(pixel.object_position, 0); break;
    case Aov::Direct:
    case Aov::Diffuse: v = rgb(parts.diffuse, 1); break;
    case Aov::Emission: v = rgb(parts.emission, 1); break;
    case Aov::Albedo: v = rgb(parts.albedo, 1); break;
    case Aov::Background: v = rgb(parts.background, 1); break;
    case Aov::Opacity: v = rgb(parts.opacity, 1); break;
    case Aov::Black: break;
    case Aov::Custom:
      // Without a valid slot the value stays at four zeros.
      if (custom_slot >= 0 && static_cast<std::size_t>(custom_slot) < pixel.aovs.size()) {
        const shading::Value& value = pixel.aovs[static_cast<std::size_t>(custom_slot)];
        v = {value.r, value.g, value.b, value.a};
      }
      break;
    case Aov::Unknown: break;
  }
  switch (pixel_type) {
    case OX_TYPE_INT: {
      // Integer types take the first component and cut off its fraction: 2.7 becomes 2, and
      // infinity becomes 2147483647.
      const std::int32_t i = static_cast<std::int32_t>(ClampToRange(v[0], -2147483648.0, 2147483647.0));
      std::memcpy(dst, &i, sizeof i);
      break;
    }
    case OX_TYPE_UINT: {
      // Negative values become 0 here, not a large number by wrapping round.
      const std::uint32_t u = static_cast<std::uint32_t>(ClampToRange(v[0], 0.0, 4294967295.0));
      std::memcpy(dst, &u, sizeof u);
      break;
    }
    // A FLOAT output of RGBA therefore holds red alone. An unknown pixel type has size 0, so
    // nothing is written.
    default:
      // Float types keep the leading components their size holds.
      std::memcpy(dst, v.data(), static_cast<std::size_t>(PixelTypeSize(pixel_type)));
      break;
  }
}

}  // namespace ox::render
