/*
 * Chooses the translator class for a scene element. BuiltinTranslatorFactory() sorts elements by
 * base type into objects, shaders, materials, tags and shader nodes, and the function for each
 * kind looks the exact type up in its table. Objects and shader nodes have a fallback for types
 * without a row. Null means that the element gets no translator, and any translator returned
 * belongs to the caller. Scene nodes and background mask tags have creators of their own outside
 * this dispatch.
 */
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"

#include <memory>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_scenehook.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_graphview.h"
#include "c4d_substance.h"
#include "c4d_volume.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/translators/geometry/AlembicTranslator.h"
#include "plugin/translators/scene/BackgroundTranslator.h"
#include "plugin/translators/shaders/BitmapShaderTranslator.h"
#include "plugin/translators/lights/C4DLightTranslator.h"
#include "plugin/translators/materials/C4DMaterialTranslator.h"
#include "plugin/translators/particles/C4DMultiGroupTranslator.h"
#include "plugin/translators/particles/C4DParticleGroupTranslator.h"
#include "plugin/translators/scene/CameraTranslator.h"
#include "plugin/translators/instances/DefaultInstancerTranslator.h"
#include "plugin/translators/shaders/DisplacementShaderTranslator.h"
#include "plugin/translators/particles/EmitterTranslator.h"
#include "plugin/translators/geometry/FloorTranslator.h"
#include "plugin/translators/geometry/GeometryTranslator.h"
#include "plugin/translators/geometry/HairTranslator.h"
#include "plugin/translators/instances/InstanceTranslator.h"
#include "plugin/translators/geometry/LODTranslator.h"
#include "plugin/translators/geometry/LineTranslator.h"
#include "plugin/translators/lights/MeshLightTagTranslator.h"
#include "plugin/translators/shaders/NoiseShaderTranslator.h"
#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"
#include "plugin/translators/shaders/ObjectShaderTranslator.h"
#include "plugin/translators/scene/OptionsTranslator.h"
#include "plugin/translators/scene/SceneNodeTranslator.h"
#include "plugin/translators/scene/OstrelGvOperatorTranslator.h"
#include "plugin/translators/shaders/OstrelLightBlockerTranslator.h"
#include "plugin/translators/materials/OstrelNodeMaterialTranslator.h"
#include "plugin/translators/shaders/OstrelOslTranslator.h"
#include "plugin/translators/instances/OstrelProceduralTranslator.h"
#include "plugin/translators/shaders/OstrelRampFloatShaderTranslator.h"
#include "plugin/translators/shaders/OstrelRampRgbShaderTranslator.h"
#include "plugin/translators/particles/OstrelScatterTranslator.h"
#include "plugin/translators/materials/OstrelShaderNetworkMaterialTranslator.h"
#include "plugin/translators/shaders/OstrelShaderTranslator.h"
#include "plugin/translators/scene/OstrelSkyTranslator.h"
#include "plugin/translators/tags/OstrelBkgObjectMaskTagTranslator.h"
#include "plugin/translators/volumes/OstrelVolumeTranslator.h"
#include "plugin/translators/scene/OxDriverTranslator.h"
#include "plugin/translators/lights/OxLightTranslator.h"
#include "plugin/translators/scene/OxOperatorTranslator.h"
#include "plugin/translators/volumes/PyroTranslator.h"
#include "plugin/translators/geometry/PythonGeneratorTranslator.h"
#include "plugin/translators/geometry/SplineTranslator.h"
#include "plugin/translators/geometry/SubdivisionSurfaceTranslator.h"
#include "plugin/translators/shaders/SubstanceShaderTranslator.h"
#include "plugin/translators/volumes/TFDTranslator.h"
#include "plugin/translators/particles/TPParticleGeometryTranslator.h"
#include "plugin/translators/particles/TPTranslator.h"
#include "plugin/translators/tags/TextureTagTranslator.h"
#include "plugin/translators/shaders/ValueShaderTranslator.h"
#include "plugin/translators/shaders/VertexMapShaderTranslator.h"
#include "plugin/translators/volumes/VolumeLoaderTranslator.h"
#include "plugin/translators/volumes/VolumeObjectTranslator.h"
#include "plugin/translators/volumes/VolumeSetTranslator.h"
#include "plugin/translators/volumes/XPExplosiaFxTranslator.h"
#include "plugin/translators/volumes/XPGaseousTranslator.h"
#include "plugin/translators/particles/XPGeneratorTranslator.h"
#include "plugin/translators/particles/XPGroupTranslator.h"
#include "plugin/translators/particles/XPTrailLineTranslator.h"
#include "plugin/translators/particles/XPTrailTranslator.h"
#include "plugin/translators/particles/XPTranslator.h"
#include "plugin/translators/shaders/XparticlesShaderTranslator.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"

namespace {

using Creator = AbstractTranslator* (*)(BaseList2D* element, RenderContext* context);

// One instance per class gives a plain function of the Creator type, which is what lets a table
// row hold a class as a value. T must convert to AbstractTranslator.
template <class T>
AbstractTranslator* Make(BaseList2D* element, RenderContext* context) {
  return std::make_unique<T>(element, context).release();
}

// One host type: its translator class, or none (with the info message the user sees, if
// any).
struct Row {
  // The exact host type, or the operator id for shader nodes; derived types do not match.
  Int32 type;
  Creator create;
  // Needs no entry in rows that create a translator or that are skipped silently.
  const char* declined = nullptr;
};

// Looks a type up in one table. The result alone is ambiguous, since null comes back both for a
// type without a row and for a row that declines, so found tells the two apart.
template <size_t N>
AbstractTranslator* FromTable(const Row (&rows)[N], Int32 type, BaseList2D* element, RenderContext* context,
                              bool& found) {
  // The first row of a type wins; a second row for the same type would never be reached.
  for (const Row& row : rows) {
    if (row.type != type) continue;
    found = true;
    // Logged on each attempt to translate such an element, not once per session.
    if (row.declined) RendererLogInfo("%s", row.declined);
    // A row without a creator ends the search with null while found stays true.
    return row.create ? row.create(element, context) : nullptr;
  }
  found = false;
  return nullptr;
}

// Line objects carrying the X-Particles trail tag are trails.
AbstractTranslator* MakeLine(BaseList2D* element, RenderContext* context) {
  // The cast holds because this creator is reached through the Oline row, and lines are objects.
  if (static_cast<BaseObject*>(element)->GetTag(kXpTrailTagId)) return Make<XPTrailLineTranslator>(element, context);
  return Make<LineTranslator>(element, context);
}

// Make cannot be used here: the flag is a member of the concrete class and has to be set before
// the pointer becomes an AbstractTranslator.
AbstractTranslator* MakeFlaggedGenerator(BaseList2D* element, RenderContext* context) {
  auto translator = std::make_unique<ObjectGeneratorTranslator>(element, context);
  translator->documentPassFlag = true;
  return translator.release();
}

// Rows with a null creator block their types on purpose. A listed type never reaches the generator
// fallback of CreateObjectTranslator, so removing such a row could let the object be rendered
// through its cache. Among the primitives, the cube goes through the generator translator while
// the sphere, cone and others use the geometry one.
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
    {Otpgeometry, Make<TPParticleGeometryTranslator>},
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
    {kOstrelTPObjectId, Make<TPTranslator>},
    {kOstrelLightObjectId, Make<OxLightTranslator>},
    {kOstrelProceduralObjectId, Make<OstrelProceduralTranslator>},
    {kOstrelVolumeObjectId, Make<OstrelVolumeTranslator>},
    {kOstrelSkyObjectId, Make<OstrelSkyTranslator>},
    {kXpExplosiaFxId, Make<XPExplosiaFxTranslator>},
    {Ovolume, Make<VolumeObjectTranslator>},
    {Ovolumeloader, Make<VolumeLoaderTranslator>},
    {Ovolumeset, Make<VolumeSetTranslator>},
    {kOstrelOperatorObjectId, Make<OxOperatorTranslator>},
    {kOstrelScatterObjectId, Make<OstrelScatterTranslator>},
    {Opyrooutput, Make<PyroTranslator>},
    {Oparticlegroup, Make<C4DParticleGroupTranslator>},
    {Oparticlemultigroup, Make<C4DMultiGroupTranslator>},
    {kFlaggedGeneratorId, MakeFlaggedGenerator},
    {Olod, Make<LODTranslator>},
};

// Shader types outside this list get no translator, as CreateShaderTranslator has no fallback.
const Row kShaderRows[] = {
    {Xbitmap, Make<BitmapShaderTranslator>},
    {Xnoise, Make<NoiseShaderTranslator>},
    {Xvertexmap, Make<VertexMapShaderTranslator>},
    {Xsubstance, Make<SubstanceShaderTranslator>},
};

// Standard materials are node materials or classic ones by their mode.
AbstractTranslator* MakeStandardMaterial(BaseList2D* element, RenderContext* context) {
  // The host type is Mmaterial in both cases, so the table cannot tell them apart and the material
  // itself has to be asked.
  if (IsNodeMaterial(static_cast<BaseMaterial*>(element))) return Make<OstrelNodeMaterialTranslator>(element, context);
  return Make<C4DMaterialTranslator>(element, context);
}

// Network and gaseous materials have types of their own; only the standard type needs a second
// decision.
const Row kMaterialRows[] = {
    {kOstrelShaderNetworkMaterialId, Make<OstrelShaderNetworkMaterialTranslator>},
    {kXpGaseousMaterialId, Make<XPGaseousTranslator>},
    {Mmaterial, MakeStandardMaterial},
};

// A tag type without a row gives null, which is the normal result for tags that do not concern the
// renderer.
const Row kTagRows[] = {
    {Ttexture, Make<TextureTagTranslator>},
    {kMeshLightTagId, Make<MeshLightTagTranslator>},
};

// Keyed by operator id, because all these nodes share the host type ID_GV_NODE. The rows come
// before the registry lookup, so a node with special handling, such as a ramp, gets its own class
// and not the general shader translator.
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

// Tries three sources in turn: the instancer marker, the table, then the generator flag. The order
// matters, as each step overrides those after it.
AbstractTranslator* CreateObjectTranslator(BaseList2D* element, RenderContext* context) {
  if (!element) return nullptr;
  // The marker is data stored on the object, not a type, so it is tested first: a marked object
  // becomes an instancer even if its type has a row. An object without the entry reads as 0.
  if (element->GetDataInstance()->GetInt32(kInstancerMarkerId) == kInstancerMarkerValue)
    return Make<DefaultInstancerTranslator>(element, context);
  bool found = false;
  AbstractTranslator* translator = FromTable(kObjectRows, element->GetType(), element, context, found);
  // Tests found and not the pointer. For a sky object the translator is null but found is true, so
  // it stops here and does not fall through to the generator check.
  if (found) return translator;
  // Any other generator is rendered through its cache.
  if (static_cast<BaseObject*>(element)->GetInfo() & OBJECT_GENERATOR)
    return Make<ObjectGeneratorTranslator>(element, context);
  // Objects that are neither listed nor generators end here and get no translator.
  return nullptr;
}

AbstractTranslator* CreateShaderTranslator(BaseList2D* element, RenderContext* context) {
  if (!element) return nullptr;
  bool found = false;
  // The found flag is not needed without a fallback: declined and unlisted types both give null.
  return FromTable(kShaderRows, element->GetType(), element, context, found);
}

AbstractTranslator* CreateMaterialTranslator(BaseList2D* element, RenderContext* context) {
  if (!element) return nullptr;
  bool found = false;
  // Unlisted material types give null, including those of other renderers.
  return FromTable(kMaterialRows, element->GetType(), element, context, found);
}

AbstractTranslator* CreateTagTranslator(BaseList2D* element, RenderContext* context) {
  if (!element) return nullptr;
  bool found = false;
  // The background mask tag has no row, so it gives null here; CreateBackgroundMaskTranslator
  // handles it.
  return FromTable(kTagRows, element->GetType(), element, context, found);
}

// The caller must pass a graph-view node, since the cast below is unchecked.
// BuiltinTranslatorFactory ensures this by comparing the type with ID_GV_NODE first.
AbstractTranslator* CreateShaderNodeTranslator(BaseList2D* node, RenderContext* context) {
  if (!node) return nullptr;
  // GetType() would return the same value for every node, so the operator id is what identifies
  // the shader.
  const Int32 operatorId = static_cast<GvNode*>(node)->GetOperatorID();
  bool found = false;
  AbstractTranslator* translator = FromTable(kShaderNodeRows, operatorId, node, context, found);
  // Only ids missing from the table are looked up in the shader registry. An id unknown there too,
  // such as that of an ordinary math node, gives null.
  if (found) return translator;
  // Every renderer shader is a graph-view node keyed by its host plug-in id.
  if (C4DOxShaders::GetInstance(true)->FindByKey(operatorId)) return Make<OstrelShaderTranslator>(node, context);
  return nullptr;
}

// Matches the factory signature that the module expects; the last argument is unused. The tests
// run from base classes to single types, and the first match decides, even when the function it
// calls returns null.
AbstractTranslator* BuiltinTranslatorFactory(BaseList2D* element, RenderContext* context, void*) {
  if (!element) return nullptr;
  // A camera is also an Obase object, so it has to be caught before the next line. The object
  // table has no camera row, and a camera would otherwise end up without its translator.
  if (element->IsInstanceOf(Ocamera)) return Make<CameraTranslator>(element, context);
  // IsInstanceOf() accepts derived types, so objects of other plug-ins arrive here as well and can
  // reach the generator fallback.
  if (element->IsInstanceOf(Obase)) return CreateObjectTranslator(element, context);
  if (element->IsInstanceOf(Xbase)) return CreateShaderTranslator(element, context);
  if (element->IsInstanceOf(Mbase)) return CreateMaterialTranslator(element, context);
  if (element->IsInstanceOf(Tbase)) return CreateTagTranslator(element, context);
  // Nodes are compared by exact type, which makes the cast to GvNode in the called function valid.
  if (element->GetType() == ID_GV_NODE) return CreateShaderNodeTranslator(element, context);
  // Only the renderer's own video post carries the render options; other video posts fall through
  // to null.
  if (element->GetType() == kRendererVideoPostId) return Make<OptionsTranslator>(element, context);
  return nullptr;
}

// Starts from the document because the element to translate, the scene-nodes hook, has to be found
// first. A null document or a document without the hook gives null; otherwise the hook becomes the
// translator's element and the caller owns the result.
AbstractTranslator* CreateSceneNodeTranslator(BaseDocument* document, RenderContext* context) {
  BaseSceneHook* hook = document ? document->FindSceneHook(kSceneNodesHookId) : nullptr;
  return hook ? new SceneNodeTranslator(hook, context) : nullptr;
}

// Kept apart from CreateTagTranslator, so a mask tag is translated only when a caller asks for it
// explicitly. The caller owns the translator.
AbstractTranslator* CreateBackgroundMaskTranslator(BaseList2D* tag, RenderContext* context) {
  // Every other tag type is refused, so a caller can pass any tag without checking its type.
  if (!tag || tag->GetType() != kOstrelObjectMaskTagId) return nullptr;
  return new OstrelBkgObjectMaskTagTranslator(tag, context);
}
