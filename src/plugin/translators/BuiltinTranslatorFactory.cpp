/*
 * Chooses the translator class for a host element and creates it. BuiltinTranslatorFactory sorts
 * the element by its host base type and passes it to one Create function, which looks up the exact
 * type, or for graph-view nodes the operator id, in a constant table. A row creates a translator,
 * picks one after a closer look at the element, or declines the type. Objects and shader nodes
 * have a further fallback for types without a row. Nothing is stored here between calls, and a
 * translator that comes back belongs to the caller.
 */
#include "plugin/translators/BuiltinTranslatorFactory.h"

#include <memory>

#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_graphview.h"
#include "c4d_substance.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/translators/TranslatorHostIds.h"
#include "plugin/translators/AlembicTranslator.h"
#include "plugin/translators/BackgroundTranslator.h"
#include "plugin/translators/BitmapShaderTranslator.h"
#include "plugin/translators/C4DLightTranslator.h"
#include "plugin/translators/C4DMaterialTranslator.h"
#include "plugin/translators/C4DMultiGroupTranslator.h"
#include "plugin/translators/C4DParticleGroupTranslator.h"
#include "plugin/translators/CameraTranslator.h"
#include "plugin/translators/DefaultInstancerTranslator.h"
#include "plugin/translators/DisplacementShaderTranslator.h"
#include "plugin/translators/EmitterTranslator.h"
#include "plugin/translators/FloorTranslator.h"
#include "plugin/translators/GeometryTranslator.h"
#include "plugin/translators/HairTranslator.h"
#include "plugin/translators/InstanceTranslator.h"
#include "plugin/translators/LODTranslator.h"
#include "plugin/translators/LineTranslator.h"
#include "plugin/translators/MeshLightTagTranslator.h"
#include "plugin/translators/NoiseShaderTranslator.h"
#include "plugin/translators/ObjectGeneratorTranslator.h"
#include "plugin/translators/ObjectShaderTranslator.h"
#include "plugin/translators/OptionsTranslator.h"
#include "plugin/translators/OstrelGvOperatorTranslator.h"
#include "plugin/translators/OstrelLightBlockerTranslator.h"
#include "plugin/translators/OstrelNodeMaterialTranslator.h"
#include "plugin/translators/OstrelOslTranslator.h"
#include "plugin/translators/OstrelProceduralTranslator.h"
#include "plugin/translators/OstrelRampFloatShaderTranslator.h"
#include "plugin/translators/OstrelRampRgbShaderTranslator.h"
#include "plugin/translators/OstrelScatterTranslator.h"
#include "plugin/translators/OstrelShaderNetworkMaterialTranslator.h"
#include "plugin/translators/OstrelShaderTranslator.h"
#include "plugin/translators/OstrelSkyTranslator.h"
#include "plugin/translators/OstrelVolumeTranslator.h"
#include "plugin/translators/OxDriverTranslator.h"
#include "plugin/translators/OxLightTranslator.h"
#include "plugin/translators/OxOperatorTranslator.h"
#include "plugin/translators/PyroTranslator.h"
#include "plugin/translators/PythonGeneratorTranslator.h"
#include "plugin/translators/SplineTranslator.h"
#include "plugin/translators/SubdivisionSurfaceTranslator.h"
#include "plugin/translators/SubstanceShaderTranslator.h"
#include "plugin/translators/TFDTranslator.h"
#include "plugin/translators/TPParticleGeometryTranslator.h"
#include "plugin/translators/TPTranslator.h"
#include "plugin/translators/TextureTagTranslator.h"
#include "plugin/translators/ValueShaderTranslator.h"
#include "plugin/translators/VertexMapShaderTranslator.h"
#include "plugin/translators/VolumeLoaderTranslator.h"
#include "plugin/translators/VolumeObjectTranslator.h"
#include "plugin/translators/VolumeSetTranslator.h"
#include "plugin/translators/XPExplosiaFxTranslator.h"
#include "plugin/translators/XPGaseousTranslator.h"
#include "plugin/translators/XPGeneratorTranslator.h"
#include "plugin/translators/XPGroupTranslator.h"
#include "plugin/translators/XPTrailLineTranslator.h"
#include "plugin/translators/XPTrailTranslator.h"
#include "plugin/translators/XPTranslator.h"
#include "plugin/translators/XparticlesShaderTranslator.h"
#include "plugin/util/Logging.h"
#include "plugin/util/MaterialQueries.h"

namespace {

using Creator = AbstractTranslator* (*)(BaseList2D* element, RenderContext* context);

// Gives the translator classes the one function signature that a Row can hold, so T needs a
// constructor taking the element and the context. The object is released from its smart pointer,
// which leaves the caller as its owner.
template <class T>
AbstractTranslator* Make(BaseList2D* element, RenderContext* context) {
  return std::make_unique<T>(element, context).release();
}

// One host type: its translator class, or none (with the info message the user sees, if
// any).
struct Row {
  // Compared for equality, so a type derived from a listed one does not match its row.
  Int32 type;
  // Null marks a type that is known but gets no translator; FromTable still reports it as found.
  Creator create;
  // Stays null in rows that give only two values.
  const char* declined = nullptr;
};

// Runs the creator of the first row with this type. A declined type and an unlisted one both give
// null, so found carries the difference: Osky gives null with found true, a type without a row
// gives null with found false. N is deduced from the array, so a table can grow without a count to
// maintain.
template <size_t N>
AbstractTranslator* FromTable(const Row (&rows)[N], Int32 type, BaseList2D* element, RenderContext* context,
                              bool& found) {
  for (const Row& row : rows) {
    if (row.type != type) continue;
    found = true;
    // Passing the text through %s means that a percent sign in it would be printed as it stands.
    // The message is logged again each time such an element is asked for.
    if (row.declined) RendererLogInfo("%s", row.declined);
    return row.create ? row.create(element, context) : nullptr;
  }
  found = false;
  return nullptr;
}

// Line objects carrying the X-Particles trail tag are trails.
AbstractTranslator* MakeLine(BaseList2D* element, RenderContext* context) {
  // The cast needs an object, which holds because this creator is used only by kObjectRows.
  if (static_cast<BaseObject*>(element)->GetTag(kXpTrailTagId)) return Make<XPTrailLineTranslator>(element, context);
  return Make<LineTranslator>(element, context);
}

// Uses the same class as Ocube and the generator fallback, but sets documentPassFlag before the
// translator is handed out. The smart pointer keeps the concrete type until then, since the flag
// is set through it.
AbstractTranslator* MakeFlaggedGenerator(BaseList2D* element, RenderContext* context) {
  auto translator = std::make_unique<ObjectGeneratorTranslator>(element, context);
  translator->documentPassFlag = true;
  return translator.release();
}

// The order of rows matters only for duplicate types, where the first one wins. A null creator
// also keeps a type away from the generator fallback in CreateObjectTranslator: with a text the
// user is told, as for Osky, and without one the type is skipped silently, as for
// kOstrelAovObjectId.
const Row kObjectRows[] = {
    {Opolygon, Make<GeometryTranslator>},
    {Osphere, Make<GeometryTranslator>},
    {Oplatonic, Make<GeometryTranslator>},
    {Ocone, Make<GeometryTranslator>},
    {Otorus, Make<GeometryTranslator>},
    {Odisc, Make<GeometryTranslator>},
    {Otube, Make<GeometryTranslator>},
    {Opyramid, Make<GeometryTranslator>},
    {Oplane, Make<GeometryTranslator>},
    {Ofractal, Make<GeometryTranslator>},
    {Ocylinder, Make<GeometryTranslator>},
    {Ocapsule, Make<GeometryTranslator>},
    {Ospline, Make<SplineTranslator>},
    {Olight, Make<C4DLightTranslator>},
    {Ofloor, Make<FloorTranslator>},
    {Osky, nullptr, "Sky object is not supported. Please use Ostrel Sky instead."},
    {Oparticle, Make<EmitterTranslator>},
    {Obackground, Make<BackgroundTranslator>},
    {Oinstance, Make<InstanceTranslator>},
    {Oline, MakeLine},
    {Ocube, Make<ObjectGeneratorTranslator>},
    {kThinkingParticlesGeometryId, Make<TPParticleGeometryTranslator>},
    {Osds, Make<SubdivisionSurfaceTranslator>},
    {kPhysicalSkyObjectId, nullptr, "Physical Sky object is not supported. Please use Ostrel Sky instead."},
    {Ohair, Make<HairTranslator>},
    {kTurbulenceFdContainerId, Make<TFDTranslator>},
    {Opython, Make<PythonGeneratorTranslator>},
    {kXpSystemId, Make<XPTranslator>},
    {kXpIgnoredObjectId, nullptr},
    {kOstrelAovObjectId, nullptr},
    {kOstrelImagerShaderId, nullptr},
    {kXpTrailId, Make<XPTrailTranslator>},
    {kXpGeneratorId, Make<XPGeneratorTranslator>},
    {Oalembicgenerator, Make<AlembicTranslator>},
    {kXpGroupId, Make<XPGroupTranslator>},
    {kOstrelDriverObjectId, Make<OxDriverTranslator>},
    {kThinkingParticlesGroupId, Make<TPTranslator>},
    {kOstrelLightObjectId, Make<OxLightTranslator>},
    {kOstrelProceduralObjectId, Make<OstrelProceduralTranslator>},
    {kOstrelVolumeObjectId, Make<OstrelVolumeTranslator>},
    {kOstrelSkyObjectId, Make<OstrelSkyTranslator>},
    {kXpExplosiaFxId, Make<XPExplosiaFxTranslator>},
    {kVolumeObjectId, Make<VolumeObjectTranslator>},
    {kVolumeLoaderId, Make<VolumeLoaderTranslator>},
    {kVolumeSetId, Make<VolumeSetTranslator>},
    {kOstrelOperatorObjectId, Make<OxOperatorTranslator>},
    {kOstrelScatterObjectId, Make<OstrelScatterTranslator>},
    {kPyroOutputId, Make<PyroTranslator>},
    {kParticleGroupId, Make<C4DParticleGroupTranslator>},
    {kParticleMultiGroupId, Make<C4DMultiGroupTranslator>},
    {kFlaggedGeneratorId, MakeFlaggedGenerator},
    {Olod, Make<LODTranslator>},
};

// A shader type outside this table gets no translator, since CreateShaderTranslator has no
// fallback.
const Row kShaderRows[] = {
    {Xbitmap, Make<BitmapShaderTranslator>},
    {Xnoise, Make<NoiseShaderTranslator>},
    {Xvertexmap, Make<VertexMapShaderTranslator>},
    {Xsubstance, Make<SubstanceShaderTranslator>},
};

// Standard materials are node materials or classic ones by their mode.
AbstractTranslator* MakeStandardMaterial(BaseList2D* element, RenderContext* context) {
  // Both kinds share the type Mmaterial, so the table cannot separate them and the material itself
  // is asked.
  if (IsNodeMaterial(static_cast<BaseMaterial*>(element))) return Make<OstrelNodeMaterialTranslator>(element, context);
  return Make<C4DMaterialTranslator>(element, context);
}

const Row kMaterialRows[] = {
    {kOstrelShaderNetworkMaterialId, Make<OstrelShaderNetworkMaterialTranslator>},
    {kXpGaseousMaterialId, Make<XPGaseousTranslator>},
    {Mmaterial, MakeStandardMaterial},
};

// Other tag types give null without a message.
const Row kTagRows[] = {
    {Ttexture, Make<TextureTagTranslator>},
    {kMeshLightTagId, Make<MeshLightTagTranslator>},
};

// Keyed by operator id and not by element type, because graph-view nodes arrive here with the one
// type ID_GV_NODE.
const Row kShaderNodeRows[] = {
    {kOstrelShaderNodeId, Make<OstrelShaderTranslator>},
    {kOstrelRampFloatNodeId, Make<OstrelRampFloatShaderTranslator>},
    {kOstrelRampRgbNodeId, Make<OstrelRampRgbShaderTranslator>},
    {kOstrelLightBlockerNodeId, Make<OstrelLightBlockerTranslator>},
    {kOstrelOperatorNodeId, Make<OstrelGvOperatorTranslator>},
    {kOstrelOslNodeId, Make<OstrelOslTranslator>},
    {kXpShaderNodeId, Make<XparticlesShaderTranslator>},
    {kOstrelDisplacementNodeId, Make<DisplacementShaderTranslator>},
    {kOstrelValueNodeId, Make<ValueShaderTranslator>},
    {kOstrelObjectNodeId, Make<ObjectShaderTranslator>},
};

}  // namespace

// Tries three sources in order: the instancer marker in the object's settings, the table by exact
// type, then the generator flag. Null comes back for a null element, a declined type, or an
// unlisted object that is no generator.
AbstractTranslator* CreateObjectTranslator(BaseList2D* element, RenderContext* context) {
  if (!element) return nullptr;
  // Tested before the table, so a marked object becomes an instancer even when its type has a row
  // of its own.
  if (element->GetDataInstance()->GetInt32(kInstancerMarkerId) == kInstancerMarkerValue)
    return Make<DefaultInstancerTranslator>(element, context);
  bool found = false;
  AbstractTranslator* translator = FromTable(kObjectRows, element->GetType(), element, context, found);
  // Has to test found and not the pointer. A declined type such as kXpIgnoredObjectId gives null
  // here; with a pointer test it would go on to the generator check and could get a translator
  // after all.
  if (found) return translator;
  // Any other generator is rendered through its cache.
  if (static_cast<BaseObject*>(element)->GetInfo() & OBJECT_GENERATOR)
    return Make<ObjectGeneratorTranslator>(element, context);
  return nullptr;
}

AbstractTranslator* CreateShaderTranslator(BaseList2D* element, RenderContext* context) {
  if (!element) return nullptr;
  // Needed by the signature of FromTable but not read afterwards: declined and unlisted types end
  // the same way here.
  bool found = false;
  return FromTable(kShaderRows, element->GetType(), element, context, found);
}

AbstractTranslator* CreateMaterialTranslator(BaseList2D* element, RenderContext* context) {
  if (!element) return nullptr;
  bool found = false;
  return FromTable(kMaterialRows, element->GetType(), element, context, found);
}

AbstractTranslator* CreateTagTranslator(BaseList2D* element, RenderContext* context) {
  if (!element) return nullptr;
  bool found = false;
  return FromTable(kTagRows, element->GetType(), element, context, found);
}

AbstractTranslator* CreateShaderNodeTranslator(BaseList2D* node, RenderContext* context) {
  if (!node) return nullptr;
  // The cast needs a graph-view node; BuiltinTranslatorFactory ensures that by comparing the type
  // with ID_GV_NODE before it calls.
  const Int32 operatorId = static_cast<GvNode*>(node)->GetOperatorID();
  bool found = false;
  AbstractTranslator* translator = FromTable(kShaderNodeRows, operatorId, node, context, found);
  // An id with a row never reaches the registry lookup, so the specialised translator wins when an
  // id is in both.
  if (found) return translator;
  // Every renderer shader is a graph-view node keyed by its host plug-in id.
  if (C4DOxShaders::GetInstance(true)->FindByKey(operatorId)) return Make<OstrelShaderTranslator>(node, context);
  return nullptr;
}

// The first test that matches decides, with no way back: an object that CreateObjectTranslator
// refuses is not tried as anything else.
AbstractTranslator* BuiltinTranslatorFactory(BaseList2D* element, RenderContext* context, void*) {
  if (!element) return nullptr;
  // Cameras are objects in the host as well, so this test has to stand before the one for Obase.
  // After it they would be looked up in kObjectRows, which has no Ocamera row.
  if (element->IsInstanceOf(Ocamera)) return Make<CameraTranslator>(element, context);
  if (element->IsInstanceOf(Obase)) return CreateObjectTranslator(element, context);
  if (element->IsInstanceOf(Xbase)) return CreateShaderTranslator(element, context);
  if (element->IsInstanceOf(Mbase)) return CreateMaterialTranslator(element, context);
  if (element->IsInstanceOf(Tbase)) return CreateTagTranslator(element, context);
  // Unlike the base type tests above, this and the next one compare the exact type, so derived
  // types do not match.
  if (element->GetType() == ID_GV_NODE) return CreateShaderNodeTranslator(element, context);
  if (element->GetType() == kRendererVideoPostId) return Make<OptionsTranslator>(element, context);
  return nullptr;
}
