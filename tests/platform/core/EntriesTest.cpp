/*
 * Checks the table of node entries that the core offers: which entries exist, and the types, order
 * and defaults of their parameters. Most tests look an entry up by name and then query it or its
 * parameters; one walks the table through an iterator filtered by node type. The last test goes
 * further and creates a node from each entry in a long list, so a name missing from the table
 * fails here and not in a render. Iterators are created by the core and have to be destroyed by
 * the caller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CoreFixture.h"

using CoreEntries = CoreTest;

TEST_F(CoreEntries, TableIsCleanAndKnowsTheRenderEntries) {
  // Covers the table as a whole, while the list below only samples single parameters.
  EXPECT_EQ(OxTestingEntryTableErrors(), 0);
  // One row ties an entry to its node type and one of its parameters to a parameter type. An entry
  // with several parameters worth checking gets several rows.
  struct Expect {
    const char* entry;
    int type;
    const char* param;
    uint8_t param_type;
  };
  const Expect expected[] = {
      {"options", OX_NODE_OPTIONS, "outputs", OX_TYPE_ARRAY},
      {"options", OX_NODE_OPTIONS, "bucket_scanning", OX_TYPE_ENUM},
      {"persp_camera", OX_NODE_CAMERA, "fov", OX_TYPE_FLOAT},
      {"polymesh", OX_NODE_SHAPE, "vidxs", OX_TYPE_ARRAY},
      {"sphere", OX_NODE_SHAPE, "radius", OX_TYPE_FLOAT},
      {"standard_surface", OX_NODE_SHADER, "base_color", OX_TYPE_RGB},
      {"lambert", OX_NODE_SHADER, "Kd_color", OX_TYPE_RGB},
      {"point_light", OX_NODE_LIGHT, "position", OX_TYPE_VECTOR},
      {"distant_light", OX_NODE_LIGHT, "direction", OX_TYPE_VECTOR},
      {"gaussian_filter", OX_NODE_FILTER, "width", OX_TYPE_FLOAT},
      {"driver_exr", OX_NODE_DRIVER, "filename", OX_TYPE_STRING},
      {"imager_tonemap", OX_NODE_IMAGER, "input", OX_TYPE_NODE},
      {"color_manager_ocio", OX_NODE_COLOR_MANAGER, "config", OX_TYPE_STRING},
      {"set_parameter", OX_NODE_OPERATOR, "inputs", OX_TYPE_ARRAY},
      // The host shaders that node materials offer as nodes.
      {"c4d_noise", OX_NODE_SHADER, "octaves", OX_TYPE_FLOAT},
      {"c4d_vertex_map", OX_NODE_SHADER, "object", OX_TYPE_NODE},
      {"c4d_vertex_map", OX_NODE_SHADER, "invert", OX_TYPE_BOOLEAN},
      {"c4d_substance_shader", OX_NODE_SHADER, "asset", OX_TYPE_NODE},
      {"c4d_substance_shader", OX_NODE_SHADER, "channel", OX_TYPE_INT},
  };
  for (const Expect& e : expected) {
    const OtNodeEntry* entry = OxNodeEntryLookUp(e.entry);
    // Asserts rather than expects, because the following calls use the pointer. The streamed name
    // tells which row failed.
    ASSERT_NE(entry, nullptr) << e.entry;
    EXPECT_EQ(OxNodeEntryGetType(entry), e.type) << e.entry;
    const OtParamEntry* p = OxNodeEntryLookUpParameter(entry, e.param);
    ASSERT_NE(p, nullptr) << e.entry << "." << e.param;
    EXPECT_EQ(OxParamGetType(p), e.param_type) << e.entry << "." << e.param;
  }
  // An unknown name gives null, which is what the assertions above rely on to detect a missing
  // entry.
  EXPECT_EQ(OxNodeEntryLookUp("no_such_entry"), nullptr);
}

TEST_F(CoreEntries, ParametersInDeclarationOrderWithDefaults) {
  const OtNodeEntry* entry = OxNodeEntryLookUp("options");
  std::vector<std::string> names;
  // The iterator belongs to the caller and is destroyed after the loop, once the names have been
  // copied into strings.
  OtParamIterator* it = OxNodeEntryGetParamIterator(entry);
  while (!OxParamIteratorFinished(it)) names.push_back(OxParamGetName(OxParamIteratorGetNext(it)).c_str());
  OxParamIteratorDestroy(it);
  // Guards the three indexed reads below, which would run past the end of a shorter list.
  ASSERT_GE(names.size(), 3u);
  // The common "name" parameter comes before the entry's own ones, so "xres" is second.
  EXPECT_EQ(names[0], "name");
  EXPECT_EQ(names[1], "xres");
  EXPECT_EQ(names[2], "yres");

  const OtParamEntry* scanning = OxNodeEntryLookUpParameter(entry, "bucket_scanning");
  // The index is the value's position in the enum's declared list, so inserting a value before
  // "list" would shift it and fail here.
  EXPECT_EQ(OxParamGetEnumIndex(scanning, "list"), 8);
  // An enum's default is stored as an index in INT and has to be turned back into its text, here
  // "top".
  EXPECT_STREQ(OxParamGetEnumValue(scanning, OxParamGetDefault(scanning)->INT).c_str(), "top");
  const OtParamEntry* outputs = OxNodeEntryLookUpParameter(entry, "outputs");
  // The parameter's own type is only ARRAY; the element type is asked for separately and has to
  // agree with that of the default array, checked next.
  EXPECT_EQ(OxParamGetArrayType(outputs), OX_TYPE_STRING);
  EXPECT_EQ(OxArrayGetType(OxParamGetDefault(outputs)->ARRAY), OX_TYPE_STRING);
  EXPECT_EQ(OxParamGetDefault(OxNodeEntryLookUpParameter(entry, "xres"))->INT, 320);
}

TEST_F(CoreEntries, IteratesEntriesByTypeMask) {
  int drivers = 0, others = 0;
  // The argument is a mask of node types, and with a single bit set the iterator must return
  // drivers only. Entries of other types are counted too, so a filter that lets them through shows
  // up as a non-zero count.
  OtNodeEntryIterator* it = OxUniverseGetNodeEntryIterator(OX_NODE_DRIVER);
  while (!OxNodeEntryIteratorFinished(it)) {
    const OtNodeEntry* e = OxNodeEntryIteratorGetNext(it);
    (OxNodeEntryGetType(e) == OX_NODE_DRIVER ? drivers : others)++;
  }
  OxNodeEntryIteratorDestroy(it);
  // A lower bound, so adding another driver does not break the test.
  EXPECT_GE(drivers, 4);
  EXPECT_EQ(others, 0);
}

TEST_F(CoreEntries, TypeNamesAndSizes) {
  // The printed name is the short "BOOL", while the lookup by name further down takes "BOOLEAN";
  // the two spellings are not interchangeable in these checks.
  EXPECT_STREQ(OxParamGetTypeName(OX_TYPE_BOOLEAN), "BOOL");
  EXPECT_STREQ(OxParamGetTypeName(OX_TYPE_RGBA), "RGBA");
  // A number that is no parameter type still gives a printable name.
  EXPECT_STREQ(OxParamGetTypeName(200), "UNKNOWN");
  // Sizes are in bytes: three 4-byte floats make 12, and two make 8.
  EXPECT_EQ(OxParamGetTypeSize(OX_TYPE_RGB), 12u);
  EXPECT_EQ(OxParamGetTypeSize(OX_TYPE_VECTOR2), 8u);
  EXPECT_EQ(OxParamGetNamedType("BOOLEAN"), OX_TYPE_BOOLEAN);
  EXPECT_EQ(OxParamGetNamedType("VECTOR2"), OX_TYPE_VECTOR2);
}

TEST_F(CoreEntries, KnowsTheEntriesTheTranslatorsWrite) {
  const char* names[] = {
      "options", "persp_camera", "ortho_camera", "fisheye_camera", "cyl_camera", "spherical_camera", "vr_camera",
      "point_light", "spot_light", "distant_light", "quad_light", "cylinder_light", "disk_light", "skydome_light",
      "photometric_light", "mesh_light", "polymesh", "sphere", "box", "plane", "curves", "ginstance", "instancer",
      "volume", "volume_implicit", "procedural", "lambert", "standard_surface", "standard_volume", "standard_hair",
      "image", "multiply", "color_correct", "physical_sky", "uv_transform", "background_uvcoords", "state_float",
      "state_vector", "state_int", "compare", "aov_write_float", "aov_write_int", "aov_write_rgb", "aov_write_rgba",
      "layer_shader", "layer_rgba", "two_sided", "ramp_rgb", "ramp_float", "curvature", "c4d_texture_tag",
      "c4d_texture_tag_rgba", "clip_geo", "gaussian_filter", "box_filter", "closest_filter", "variance_filter",
      "denoise_optix_filter", "driver_exr", "driver_deepexr", "driver_png", "driver_jpeg", "driver_tiff",
      "imager_denoiser_oidn", "imager_denoiser_optix", "imager_denoiser_vexel", "imager_overlay", "imager_light_mixer",
      "imager_color_curves", "imager_tonemap", "color_manager_builtin", "color_manager_default", "color_manager_ocio",
      "color_manager_c4d"};
  for (const char* name : names) {
    // The options node already belongs to the universe, so it is fetched rather than created.
    // Every other node takes its entry's name as its own, which keeps the names distinct.
    OtNode* node = OxNodeEntryGetType(OxNodeEntryLookUp(name)) == OX_NODE_OPTIONS ? OxUniverseGetOptions(universe_)
                                                                                 : OxNode(universe_, name, name);
    EXPECT_NE(node, nullptr) << name;
  }
  // The derived type is finer than the node type: volumes and procedurals are both shapes but are
  // told apart here.
  EXPECT_EQ(OxNodeEntryGetDerivedType(OxNodeEntryLookUp("volume")), OX_NODE_SHAPE_VOLUME);
  EXPECT_EQ(OxNodeEntryGetDerivedType(OxNodeEntryLookUp("procedural")), OX_NODE_SHAPE_PROCEDURAL);
  // Surface shaders output a closure, while a texture such as "image" outputs a plain colour with
  // alpha.
  EXPECT_EQ(OxNodeEntryGetOutputType(OxNodeEntryLookUp("standard_surface")), OX_TYPE_CLOSURE);
  EXPECT_EQ(OxNodeEntryGetOutputType(OxNodeEntryLookUp("image")), OX_TYPE_RGBA);
  // Creating all those nodes must not log an error either; a non-null pointer alone would not show
  // that.
  EXPECT_EQ(Errors(), 0);
}
