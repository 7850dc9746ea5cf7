/*
 * Ties the light blocker node to a separate scene object that shows its shape. Switching on
 * "use_geometry" sends a message that leads to CreateLightBlockerGeometry, which inserts the
 * object, records the undo and finally sets the link; the same flag decides in GetDEnabling which
 * parameters can be edited. The geometry object takes its defaults and description from the
 * renderer's light blocker entry, and Draw turns its stored type into lines and circles. Node and
 * object share MoveRampAxis when older files are read.
 */
#include "plugin/shadernodes/OstrelLightBlockerShader.h"

#include <memory>

#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_description.h"
#include "c4d_memory.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Keys of the node-space constant table: host id and node-space port name.
const OstrelShaderParam kUseGeometry(LIGHT_BLOCKER_USE_GEOMETRY, "use_geometry");
const OstrelShaderParam kGeometry(LIGHT_BLOCKER_GEOMETRY, "geometry");

// Parameter ids: name hashes of "light_blocker.<parameter>".
enum : Int32 {
  LIGHT_BLOCKER_RAMP_AXIS = 1634669168,  // the axis as files up to level 1000007 store it
};
constexpr Int32 kLevelRampAxis = 1000007;

// Half the size of every shape, and the cylinder's lines at 45 degrees (50 / sqrt(2)).
constexpr Float kHalf = 50.0;
constexpr Float kDiagonal = 35.35533905029297;
enum : Int32 { kBox = 0, kSphere = 1, kPlane = 2, kCylinder = 3 };

// Copies the axis from its old id to the current one. The limit is inclusive, and a file without
// the old id ends up with axis 0, since a missing container entry reads as 0.
void MoveRampAxis(BaseContainer& data, Int32 level) {
  if (level <= kLevelRampAxis) data.SetInt32(ParamIds::kLightBlockerAxis, data.GetInt32(LIGHT_BLOCKER_RAMP_AXIS));
}

// The first two axes span the circle, and their length is its radius, so callers pass vectors of
// length 50.
Matrix Circle(const Vector& offset, const Vector& v1, const Vector& v2) { return Matrix(offset, v1, v2, Vector(0, 0, 1)); }

// Coordinates are relative to the matrix set by Draw, so the shape follows the object's position,
// rotation and scale.
void DrawShape(BaseDraw* bd, Int32 type) {
  const Int32 flags = NOCLIP_D;
  switch (type) {
    case kBox: {
      const Float h = kHalf;
      // Two square outlines at z = -50 and z = 50 give eight edges; the nested loops below add the
      // four that join them, for twelve in total.
      for (Float z : {-h, h}) {
        bd->DrawLine(Vector(-h, -h, z), Vector(h, -h, z), flags);
        bd->DrawLine(Vector(h, -h, z), Vector(h, h, z), flags);
        bd->DrawLine(Vector(h, h, z), Vector(-h, h, z), flags);
        bd->DrawLine(Vector(-h, h, z), Vector(-h, -h, z), flags);
      }
      for (Float x : {-h, h})
        for (Float y : {-h, h}) bd->DrawLine(Vector(x, y, -h), Vector(x, y, h), flags);
      break;
    }
    case kSphere:
      // Three circles about the origin, in the xy, yz and xz planes, stand for the sphere.
      bd->DrawCircle(Circle(Vector(), Vector(kHalf, 0, 0), Vector(0, kHalf, 0)));
      bd->DrawCircle(Circle(Vector(), Vector(0, kHalf, 0), Vector(0, 0, kHalf)));
      bd->DrawCircle(Circle(Vector(), Vector(kHalf, 0, 0), Vector(0, 0, kHalf)));
      break;
    case kPlane: {
      const Vector corners[] = {{-kHalf, -kHalf, 0}, {kHalf, -kHalf, 0}, {kHalf, kHalf, 0}, {-kHalf, kHalf, 0}};
      // The modulo closes the outline: for i = 3 the line runs from corner 3 back to corner 0.
      for (int i = 0; i < 4; ++i) bd->DrawLine(corners[i], corners[(i + 1) % 4], flags);
      break;
    }
    case kCylinder: {
      bd->DrawCircle(Circle(Vector(0, kHalf, 0), Vector(kHalf, 0, 0), Vector(0, 0, kHalf)));
      bd->DrawCircle(Circle(Vector(0, -kHalf, 0), Vector(kHalf, 0, 0), Vector(0, 0, kHalf)));
      const Float a = kDiagonal;
      // Eight x/z positions on the circle, 45 degrees apart. The diagonal ones lie on it as well,
      // since 35.355 squared twice gives 2500, the square of 50.
      const Float around[][2] = {{kHalf, 0}, {-kHalf, 0}, {0, kHalf}, {0, -kHalf}, {a, a}, {a, -a}, {-a, -a}, {-a, a}};
      for (const auto& xz : around) bd->DrawLine(Vector(xz[0], -kHalf, xz[1]), Vector(xz[0], kHalf, xz[1]), flags);
      break;
    }
    // An unknown type draws nothing, though Draw still reports success.
    default: break;
  }
}

}  // namespace

void CreateLightBlockerGeometry(OstrelShaderNode* node) {
  if (!node || !node->IsValid()) return;
  BaseDocument* doc = node->GetDocument();
  // Makes repeated calls harmless: once an object is linked, or while the flag is off, nothing is
  // created.
  if (!doc || node->GetLink(kGeometry) || !node->GetBool(kUseGeometry)) return;
  BaseObject* geometry = BaseObject::Alloc(kOstrelLightBlockerGeoId);
  if (!geometry) return;
  geometry->SetName(node->GetName() + String("_geo"));
  // Insertion comes before the undo entry because UNDOTYPE_NEWOBJ is recorded for an object
  // already in the document.
  doc->InsertObject(geometry, nullptr, nullptr, false);
  // The new object belongs to the step of the change that asked for it (or to one of its own).
  if (!doc->AddUndo(UNDOTYPE_NEWOBJ, geometry)) {
    doc->StartUndo();
    doc->AddUndo(UNDOTYPE_NEWOBJ, geometry);
    doc->EndUndo();
  }
  node->SetLink(kGeometry, geometry);
}

// ---- node

NodeData* OstrelLightBlockerShader::Alloc() { return NewObjClear<OstrelLightBlockerShader>(); }
String OstrelLightBlockerShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kLightBlocker); }

// New nodes start without a geometry object, so the shape is described by the node's own
// parameters.
void OstrelLightBlockerShader::InitDefaults(GvNode* node) {
  if (node) {
    BaseContainer& data = *node->GetOpContainerInstance();
    data.SetBool(LIGHT_BLOCKER_USE_GEOMETRY, false);
    data.SetLink(LIGHT_BLOCKER_GEOMETRY, nullptr);
  }
  OstrelShaderGvOperatorData::InitDefaults(node);
}

Bool OstrelLightBlockerShader::Read(GeListNode* element, HyperFile* hf, Int32 level) {
  if (auto* node = static_cast<GvNode*>(element)) MoveRampAxis(*node->GetOpContainerInstance(), level);
  return OstrelShaderGvOperatorData::Read(element, hf, level);
}

Bool OstrelLightBlockerShader::GetDEnabling(const GeListNode* element, const DescID& id, const GeData& value,
                                            DESCFLAGS_ENABLE flags, const BaseContainer* itemdesc) const {
  if (element && id.GetDepth() > 0) {
    // The link and the node's own shape parameters exclude each other: with the flag on, the link
    // is editable and the listed shape, shader and edge parameters are greyed out; with it off,
    // the reverse holds.
    const bool use = static_cast<const GvNode*>(element)->GetOpContainerInstance()->GetBool(LIGHT_BLOCKER_USE_GEOMETRY);
    switch (id[0].id) {
      case LIGHT_BLOCKER_GEOMETRY: return use;
      case ParamIds::kLightBlockerGeometryType:
      case ParamIds::kLightBlockerGeometryMatrix:
      case ParamIds::kLightBlockerShader:
      case ParamIds::kLightBlockerRamp:
      case ParamIds::kLightBlockerAxis:
      case ParamIds::kLightBlockerHeightEdge:
      case ParamIds::kLightBlockerWidthEdge:
      case ParamIds::kLightBlockerRoundness: return !use;
      default: break;
    }
  }
  return OstrelShaderGvOperatorData::GetDEnabling(element, id, value, flags, itemdesc);
}

Bool OstrelLightBlockerShader::Message(GeListNode* element, Int32 type, void* data) {
  if (element && type == MSG_DESCRIPTION_POSTSETPARAMETER && data) {
    const auto* post = static_cast<const DescriptionPostSetValue*>(data);
    if (post->descid && post->descid->GetDepth() > 0 && (*post->descid)[0].id == LIGHT_BLOCKER_USE_GEOMETRY) {
      OstrelGvShaderNode node(static_cast<GvNode*>(element));
      // Called for switching off as well as on; when the flag is now false the function returns
      // without touching an existing link or object.
      CreateLightBlockerGeometry(&node);
    }
  }
  return OstrelShaderGvOperatorData::Message(element, type, data);
}

// ---- geometry object

NodeData* OstrelLightBlockerGeo::Alloc() { return NewObjClear<OstrelLightBlockerGeo>(); }

Bool OstrelLightBlockerGeo::Init(GeListNode* node, Bool isCloneInit) {
  // Runs for clones too, since isCloneInit is not looked at before the defaults are set.
  if (auto* object = static_cast<BaseList2D*>(node)) SharedTranslatorUtil()->SetObjectDefaults(object, EntryNames::kLightBlocker);
  return ObjectData::Init(node, isCloneInit);
}

Bool OstrelLightBlockerGeo::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  if (auto* object = static_cast<BaseList2D*>(node)) MoveRampAxis(*object->GetDataInstance(), level);
  return ObjectData::Read(node, hf, level);
}

Bool OstrelLightBlockerGeo::GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const {
  const auto* object = static_cast<const BaseList2D*>(node);
  if (!object || !description) return false;
  // The custom deleter is needed because a Description must be released through Description::Free;
  // this way it is freed on return, whichever path is taken.
  std::unique_ptr<Description, void (*)(Description*)> scratch(Description::Alloc(),
                                                                [](Description* d) { Description::Free(d); });
  if (scratch) {
    scratch->LoadDescription(object->GetType());
    // The cast drops const because the translator takes a non-const object. If the scratch
    // description could not be allocated, this step is left out and the base still runs.
    SharedTranslatorUtil()->BuildEntryDescription(const_cast<BaseList2D*>(object), scratch.get(), description, EntryNames::kLightBlocker);
  }
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return ObjectData::GetDDescription(node, description, flags);
}

DRAWRESULT OstrelLightBlockerGeo::Draw(BaseObject* op, DRAWPASS drawpass, BaseDraw* bd, BaseDrawHelp*) {
  // Restricting the work to the object pass keeps the wireframe from being drawn again in the
  // other passes.
  if (!op || !bd || drawpass != DRAWPASS_OBJECT || op->GetEditorMode() == MODE_OFF) return DRAWRESULT_SKIP;
  bd->SetMatrix_Matrix(op, op->GetMg());
  ObjectColorProperties color;
  op->GetColorProperties(&color);
  // Uses the object's display colour unless that is switched off, in which case the lines are
  // white.
  bd->SetPen(color.usecolor != ID_BASEOBJECT_USECOLOR_OFF ? color.color : Vector(1.0));
  DrawShape(bd, op->GetDataInstance()->GetInt32(ParamIds::kLightBlockerGeometryType));
  return DRAWRESULT_OK;
}
