// The attributes one row of the light manager edits, and where each kind of light keeps
// them: host lights (own parameters, renderer parameters on their OstrelTag), renderer
// lights (parameters named after their node entry), the sky (the skydome entry's
// parameters) and mesh lights (on their mesh-light tag). Renderer parameter ids are the
// hashes of "<entry>.<name>".
//
// A colour that may come from a texture or a shader network keeps, beside its plain value,
// a shader-link record (GetObjectSubContainer, util/documents/ShaderLinkIds.h). Main thread only.
#pragma once
#include "c4d.h"
#include "plugin/util/documents/ShaderLinkIds.h"

enum class LightKind { None, Host, Renderer, Sky, Mesh };

enum LightColorSource : Int32 {
  kColorConstant = SHADERLINK_MODE_CONSTANT,
  kColorTexture = SHADERLINK_MODE_TEXTURE,
  kColorNetwork = SHADERLINK_MODE_MATERIAL,
  kColorTemperature = 4,
};

struct LightAttributes {
  bool enabled = true;
  Int32 type = -1;
  Int32 colorSource = kColorConstant;
  Vector color{1, 1, 1};
  BaseShader* texture = nullptr;
  BaseList2D* network = nullptr;
  Int32 temperature = 6500;
  Float intensity = 1;
  Float exposure = 0;
  Int32 samples = 1;
  bool castShadows = true;
  Float shadowDensity = 1;
  Vector shadowColor{0, 0, 0};
  Float diffuse = 1, specular = 1, sss = 1, indirect = 1, volume = 1;

  // Exact comparison; texture and network by identity.
  friend bool operator==(const LightAttributes&, const LightAttributes&) = default;
};

// Host light, renderer light, sky, then any object with a mesh-light tag.
LightKind GetLightKind(const BaseObject* light);
// The renderer entry of a host light by its type (and area shape); -1 when none.
Int32 GetHostLightEntry(BaseObject* light);
// Renderer quad, skydome and mesh lights, every sky and every mesh light.
bool IsColorSourceLight(BaseObject* light);
// The renderer entry a light's attributes are named after: the host light's entry, the
// renderer light's own, "skydome_light", "mesh_light"; -1 when none.
Int32 GetLightAttributeEntry(BaseObject* light);

// Fills the record from the light; fields the light's kind lacks keep their values.
void ReadLightAttributes(BaseObject* light, LightAttributes& attributes);
// Writes the record back by the light's kind; doc (may be null) takes the undo entries of
// a replaced texture shader.
void WriteLightAttributes(BaseObject* light, const LightAttributes& attributes, BaseDocument* doc);

// The colour record of a parameter: source, constant colour and links (left unchanged when
// the parameter has no record).
void ReadColorSource(BaseObject* light, BaseContainer* settings, Int32 paramId, LightAttributes& attributes);
// Sources 1 to 3: stores the source and its value; a replaced texture shader is recorded
// as deleted (the undo step owns it; freed at once without a document).
void WriteColorSource(const LightAttributes& attributes, BaseObject* light, BaseContainer* settings, Int32 paramId,
                      BaseDocument* doc);
