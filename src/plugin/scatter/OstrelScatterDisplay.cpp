// The scatter object in the viewport: the cache of display points shared by Draw and
// request 1096, the per-shape display records, and the display lists of request 1096.
#include <algorithm>
#include <memory>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_bitmap.h"
#include "plugin/scatter/OstrelScatter.h"
#include "plugin/scatter/ScatterParameters.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/viewport/OstrelViewportDisplay.h"

namespace {

// IsShapeMode compares these values as a range and DescribeDisplayList uses them as indices into
// kListModes. A new mode therefore has to keep the three shape modes next to each other and needs
// its own entry in that table.
enum : Int32 {
  kDisplayOff = 0,
  kDisplayPoints = 1,
  kDisplayAxes = 2,
  kDisplayBoxes = 3,
  kDisplayWires = 4,
  kDisplayShaded = 5
};
// Parameter asked of each shape in BuildShapeDisplays; a shape that does not have it counts as
// enabled.
constexpr Int32 kShapeEnabled = 906;
// Fallback colour in the shaded mode; the other modes fall back to black.
const Vector kShadedColor(0.35, 0.38, 0.4);

// Modes 3 to 5 draw copies of the shapes and need _shapeCaches; points and axes need only the
// point matrices and colours.
bool IsShapeMode(Int32 displayMode) { return displayMode >= kDisplayBoxes && displayMode <= kDisplayShaded; }

// RefreshDrawCache and BuildShapeDisplays both gather the shapes through this function, so the
// dirty stamps and the display records follow the same list in the same order. A point's shape
// index is looked up by position in those records.
void CollectShapes(BaseObject* op, BaseDocument* doc, std::vector<BaseObject*>& shapes) {
  const BaseContainer* data = op->GetDataInstance();
  CollectCustomShapes(op, doc, data->GetInt32(POINT_SHAPE, -1), data, false, shapes);
}

Vector32 ToFloat(const Vector& v) {
  return Vector32(static_cast<Float32>(v.x), static_cast<Float32>(v.y), static_cast<Float32>(v.z));
}

// The object's own display colour when it uses one, else the fallback.
Vector ObjectColor(const BaseObject* op, const Vector& fallback) {
  ObjectColorProperties properties;
  op->GetColorProperties(&properties);
  return properties.usecolor != ID_BASEOBJECT_USECOLOR_OFF ? properties.color : fallback;
}

// Colours from the document's working profile into the default linear profile; unchanged
// when the document manages colour otherwise or no converter can be prepared.
class DisplayColorConverter {
public:
  explicit DisplayColorConverter(const BaseDocument* doc) {
    const ColorProfile* working = GetDocumentWorkingProfile(doc);
    const ColorProfile* linear = ColorProfile::GetDefaultLinearRGB();
    // Leaving here keeps _converter null, and operator() then hands each colour back as it came.
    // Equal profiles need no transform at all.
    if (GetDocumentColorMode(doc) != DOCUMENT_COLOR_MANAGEMENT_BASIC || !working || working == linear) return;
    _converter.reset(ColorProfileConvert::Alloc());
    // A converter whose transform could not be prepared is dropped at once, so a non-null
    // _converter means that it is ready for use.
    if (_converter && !_converter->PrepareTransform(COLORMODE_RGBf, working, COLORMODE_RGBf, linear)) _converter.reset();
  }
  Vector operator()(const Vector& color) const { return _converter ? ConvertColor(color, _converter.get()) : color; }

private:
  // The converter comes from the host's Alloc and has to go back through its Free, which a plain
  // delete would bypass.
  struct Deleter {
    void operator()(ColorProfileConvert* converter) const { ColorProfileConvert::Free(converter); }
  };
  std::unique_ptr<ColorProfileConvert, Deleter> _converter;
};

// The drawing matrix of the shape's pieces: its global rotation and scale, placed by a point.
Matrix ShapeFrame(const BaseObject* shape) {
  Matrix m = shape->GetMg();
  // Without this, a shape standing at (100, 0, 0) would be drawn 100 units away from each of its
  // points.
  m.off = Vector();
  return m;
}

// Corners P0 ... P7 of a box: the low face, then the high face, corner k + 4 opposite k.
void BoxCorners(const ScatterShapeBox& box, Vector corners[8]) {
  const Vector& a = box.minimum;
  const Vector& b = box.maximum;
  corners[0] = Vector(a.x, a.y, a.z);
  corners[1] = Vector(b.x, a.y, a.z);
  corners[2] = Vector(b.x, b.y, a.z);
  corners[3] = Vector(a.x, b.y, a.z);
  // The high face repeats x and y of the low face at the maximum z. The last four lines of
  // kBoxLines depend on this pairing of k with k + 4.
  for (int k = 0; k < 4; ++k) corners[k + 4] = Vector(corners[k].x, corners[k].y, b.z);
}

// Twelve lines as pairs of corner numbers: four around the low face, four around the high face,
// and four joining corner k to corner k + 4.
constexpr Int32 kBoxLines[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};

// The arrays returned by the ViewportMeshData getters belong to the caller and are host memory, so
// HostArray releases them with DeleteMem.
struct MemDeleter {
  template <typename T>
  void operator()(T* block) const {
    DeleteMem(block);
  }
};
template <typename T>
using HostArray = std::unique_ptr<T, MemDeleter>;

// The display colour of shape index, converted; black for an index past the shapes, which
// inside (when given) tells.
struct ShapeColors {
  // Both members are references: the points and the converter have to outlive this object, as they
  // do in FillDisplayData.
  const ScatterPointData& points;
  const DisplayColorConverter& convert;
  Vector operator()(Int32 index, bool* inside = nullptr) const {
    // The sign is tested before the cast, because an index of -1 would otherwise turn into a huge
    // size_t.
    const bool ok = index >= 0 && static_cast<size_t>(index) < points.shapeColors.size();
    if (inside) *inside = ok;
    return ok ? convert(points.shapeColors[static_cast<size_t>(index)].color) : Vector();
  }
};

// One record of the points, coloured by their shape (colour mode 1) or their own colour (2).
std::unique_ptr<ViewportDisplayData> PointsDisplayData(const ScatterPointData& points, Int32 colorMode,
                                                       const DisplayColorConverter& convert,
                                                       const ShapeColors& shapeColor) {
  auto data = std::make_unique<ViewportDisplayData>(0);
  // The count is set before Allocate, which is given only the choice of normals and colours and no
  // size.
  data->vertexCount = static_cast<Int32>(points.count);
  // In colour mode 0 the record gets no colour array, and the single displayColor set by
  // DescribeDisplayList applies instead.
  const bool colored = colorMode == 1 || colorMode == 2;
  data->Allocate(false, colored);
  for (UInt32 i = 0; i < points.count; ++i) {
    data->positions[i] = ToFloat(points.matrices[i].off);
    if (colorMode == 1) data->colors[i] = ToFloat(shapeColor(points.shapeIndices[i]));
    if (colorMode == 2) data->colors[i] = ToFloat(convert(points.colors[i]));
  }
  return data;
}

// One record of lines: each point's three axes, of the given length, in red, green and blue.
std::unique_ptr<ViewportDisplayData> AxesDisplayData(const ScatterPointData& points, Float s) {
  auto data = std::make_unique<ViewportDisplayData>(1);
  // Each point needs three lines of two vertices, hence six vertices per point and no index array.
  data->vertexCount = static_cast<Int32>(6 * points.count);
  data->Allocate(false, true);
  const Vector32 axisColors[3] = {Vector32(1, 0, 0), Vector32(0, 1, 0), Vector32(0, 0, 1)};
  for (UInt32 i = 0; i < points.count; ++i) {
    const Matrix& m = points.matrices[i];
    const Vector axes[3] = {m.v1, m.v2, m.v3};
    for (int k = 0; k < 3; ++k) {
      // Point i starts at vertex 6 * i and axis k at 2 * k after that. For point 2 and its second
      // axis (k = 1) the line runs from vertex 14 to vertex 15.
      data->positions[6 * i + 2 * k] = ToFloat(m.off);
      // The axis vectors are used as they are, so a point matrix with a scale of 2 draws its axes
      // twice as long as s.
      data->positions[6 * i + 2 * k + 1] = ToFloat(m.off + axes[k] * s);
      data->colors[6 * i + 2 * k] = data->colors[6 * i + 2 * k + 1] = axisColors[k];
    }
  }
  return data;
}

// A shape's pieces in its frame: box wires, else its polygon objects' edges, or their
// triangles and point normals when shaded. Empty for a hidden shape.
struct ShapeGeometry {
  std::vector<Vector32> positions, normals;
  std::vector<UInt32> indices;
};

// Merges all pieces of one shape into a single vertex and index list, already moved into the
// shape's frame. Each instance then needs only the point matrix, which gives the same product of
// point, frame and piece as PieceMatrix in the direct drawing.
ShapeGeometry GatherShapeGeometry(const ScatterShapeDisplay& display, Int32 displayMode) {
  ShapeGeometry geometry;
  std::vector<Vector32>& positions = geometry.positions;
  std::vector<Vector32>& normals = geometry.normals;
  std::vector<UInt32>& indices = geometry.indices;
  const Matrix frame = ShapeFrame(display.shape);
  if (display.visible && displayMode == kDisplayBoxes) {
    for (size_t j = 0; j < display.boxes.size(); ++j) {
      // Boxes and matrices are filled side by side in BuildShapeDisplays, so entry j of one
      // belongs to entry j of the other.
      const Matrix m = frame * display.matrices[j];
      // Indices of a piece count from its own first vertex and are shifted by what is already in
      // the list. The second box starts at base 8, so its first line (0, 1) becomes (8, 9).
      const UInt32 base = static_cast<UInt32>(positions.size());
      Vector corners[8];
      BoxCorners(display.boxes[j], corners);
      for (const Vector& corner : corners) positions.push_back(ToFloat(m * corner));
      for (Int32 k : kBoxLines) indices.push_back(base + static_cast<UInt32>(k));
    }
  } else if (display.visible) {
    for (size_t j = 0; j < display.polygonObjects.size(); ++j) {
      PolygonObject* object = display.polygonObjects[j];
      if (!object) continue;
      const Matrix m = frame * display.matrices[j];
      const UInt32 base = static_cast<UInt32>(positions.size());
      // The second argument is true only for the shaded mode, the one mode that reads triangles
      // and point normals from the mesh below.
      const ViewportMeshData mesh(object, displayMode == kDisplayShaded);
      const Int32 pointCount = mesh.GetPointCount();
      HostArray<Vector32> meshPoints(mesh.GetPoints());
      // A null array from the host ends the loop before its first step, so it is never read.
      for (Int32 p = 0; meshPoints && p < pointCount; ++p) {
        const Vector32& q = meshPoints.get()[p];
        positions.push_back(ToFloat(m * Vector(q.x, q.y, q.z)));
      }
      // The count and the array have to be chosen by the same test: triangle corners when shaded,
      // edge ends for wires.
      const Int32 indexCount = displayMode == kDisplayShaded ? mesh.GetFaceVertexCount() : mesh.GetEdgeVertexCount();
      HostArray<Int32> meshIndices(displayMode == kDisplayShaded ? mesh.GetTriangleIndices() : mesh.GetEdgeIndices());
      for (Int32 k = 0; meshIndices && k < indexCount; ++k)
        indices.push_back(base + static_cast<UInt32>(meshIndices.get()[k]));
      if (displayMode == kDisplayShaded) {
        HostArray<Vector32> pointNormals(mesh.GetPointNormals());
        for (Int32 p = 0; p < pointCount; ++p) {
          // When the host gives no normals, zero vectors are stored so that the list keeps one
          // normal for each mesh point.
          const Vector32 n = pointNormals ? pointNormals.get()[p] : Vector32();
          // Directions go through TransformVector, which leaves out the matrix offset; a normal
          // must not move with the piece.
          normals.push_back(ToFloat(m.TransformVector(Vector(n.x, n.y, n.z))));
        }
      }
    }
  }
  return geometry;
}

// An instance of the record at each point of the shape, with the point's colour in colour
// mode 2.
void AddShapeInstances(ViewportDisplayData& data, const ScatterPointData& points, Int32 shapeIndex, Int32 colorMode,
                       const DisplayColorConverter& convert) {
  // Walks over all points for each shape, so filling a list costs the number of shapes times the
  // number of points.
  for (UInt32 i = 0; i < points.count; ++i) {
    if (points.shapeIndices[i] != shapeIndex) continue;
    ViewportDisplayInstance instance;
    const Matrix& m = points.matrices[i];
    // The transform is written as four columns of three floats, offset first and then the axes.
    // The y part of v2 (k = 2) therefore lands in transform[7].
    const Vector parts[4] = {m.off, m.v1, m.v2, m.v3};
    for (int k = 0; k < 4; ++k) {
      instance.transform[3 * k] = static_cast<Float32>(parts[k].x);
      instance.transform[3 * k + 1] = static_cast<Float32>(parts[k].y);
      instance.transform[3 * k + 2] = static_cast<Float32>(parts[k].z);
    }
    if (colorMode == 2) {
      const Vector32 color = ToFloat(convert(points.colors[i]));
      instance.color[0] = color.x;
      instance.color[1] = color.y;
      instance.color[2] = color.z;
    }
    data.instances.push_back(instance);
  }
}

// One record of a shape: its geometry, its constant colour in colour mode 1, and its
// instances when it has any geometry.
std::unique_ptr<ViewportDisplayData> ShapeDisplayData(const ScatterShapeDisplay& display, Int32 shapeIndex,
                                                      Int32 displayMode, Int32 colorMode,
                                                      const ScatterPointData& points,
                                                      const DisplayColorConverter& convert,
                                                      const ShapeColors& shapeColor) {
  auto data = std::make_unique<ViewportDisplayData>(displayMode == kDisplayShaded ? 2 : 1);
  const ShapeGeometry geometry = GatherShapeGeometry(display, displayMode);
  data->vertexCount = static_cast<Int32>(geometry.positions.size());
  data->indexCount = static_cast<Int32>(geometry.indices.size());
  // Boxes and wires never ask for normals. The null test on data->normals below relies on this
  // choice.
  data->Allocate(displayMode == kDisplayShaded && !geometry.normals.empty(), false);
  std::copy(geometry.positions.begin(), geometry.positions.end(), data->positions);
  std::copy(geometry.indices.begin(), geometry.indices.end(), data->indices);
  if (data->normals) std::copy(geometry.normals.begin(), geometry.normals.end(), data->normals);
  if (colorMode == 1) {
    // ShapeColors returns black both for a black shape and for an index outside the list. The flag
    // tells them apart, so that a shaded shape outside the list gets kShadedColor.
    bool inside = false;
    const Vector color = shapeColor(shapeIndex, &inside);
    data->useConstantColor = true;
    data->constantColor = ToFloat(inside ? color : displayMode == kDisplayShaded ? kShadedColor : Vector());
  }
  // A hidden or empty shape still yields a record, but one without instances, so nothing is placed
  // for it.
  if (data->vertexCount > 0) AddShapeInstances(*data, points, shapeIndex, colorMode, convert);
  return data;
}

}  // namespace

bool OstrelScatter::IsShown(BaseObject* op) {
  // Shared by Draw and FillDisplayData, so both ways of showing the object obey the same rules of
  // visibility.
  if (op->GetEditorMode() == MODE_OFF || !IsObjectRenderable(op)) return false;
  if (op->GetDataInstance()->GetInt32(SCATTER_DISPLAY_MODE, kDisplayPoints) == kDisplayOff) return false;
  // A generator that takes input objects uses up its children to build its own result. The scatter
  // object then stays hidden, however far up the hierarchy that generator stands.
  for (const BaseObject* up = op->GetUp(); up; up = up->GetUp())
    if ((up->GetInfo() & OBJECT_GENERATOR) && (up->GetInfo() & OBJECT_INPUT)) return false;
  return true;
}

bool OstrelScatter::DrawStateMatches(const DrawKey& a, const DrawKey& b) {
  // The fraction is compared exactly: it is read back from the container, so an unchanged setting
  // gives the identical value.
  return !a.state.Differs(b.state) && a.fraction == b.fraction;
}

bool OstrelScatter::ShapeStampsMatch(const DrawKey& a, const DrawKey& b) {
  // The mode is part of the test because a record holds boxes or polygon objects, not both. Going
  // from boxes to wires has to rebuild the records even if no shape was touched. The size test
  // also guards the loop, which indexes both lists.
  if (a.mode != b.mode || a.shapeStamps.size() != b.shapeStamps.size()) return false;
  for (size_t i = 0; i < a.shapeStamps.size(); ++i)
    if (a.shapeStamps[i].Differs(b.shapeStamps[i])) return false;
  return true;
}

// Builds a key of everything the cached points and shape records depend on, compares it with
// _drawKey and regenerates on a difference. Returns true when this call generated the points anew,
// and sets defaultColor in either case.
bool OstrelScatter::RefreshDrawCache(BaseObject* op, BaseDocument* doc, Vector& defaultColor) {
  const BaseContainer* bc = op->GetDataInstance();
  DrawKey current;
  current.state.Capture(op, doc);
  current.fraction = bc->GetFloat(SCATTER_DISPLAY_FRACTION, 1.0);
  current.mode = bc->GetInt32(SCATTER_DISPLAY_MODE, kDisplayPoints);
  defaultColor = current.mode == kDisplayShaded ? kShadedColor : Vector();

  std::vector<BaseObject*> shapes;
  CollectShapes(op, doc, shapes);
  for (BaseObject* shape : shapes) {
    ObjectArray hierarchy;
    // The whole hierarchy is stamped, not only its top object, so an edit to a child of a shape
    // also counts as a change.
    CollectObjectHierarchy(shape, hierarchy, true);
    for (BaseObject* object : hierarchy) {
      ObjectDirtyStamp stamp;
      stamp.Set(object);
      current.shapeStamps.push_back(stamp);
    }
  }
  const bool shapesChanged = !ShapeStampsMatch(current, _drawKey);
  // Changed shapes also regenerate the points, while a change of the scatter object alone leaves
  // the shape records as they are.
  const bool regenerate = !DrawStateMatches(current, _drawKey) || shapesChanged;
  if (regenerate) {
    GeneratePoints(op, _drawPoints, defaultColor, current.fraction);
    // Points and axes skip this work. Records left over from an earlier shape mode do no harm,
    // because coming back changes the mode in the key and forces a rebuild.
    if (IsShapeMode(current.mode) && shapesChanged) BuildShapeDisplays(op, doc, current.mode);
  }
  // Stored last, since both comparisons above still need the previous key and GeneratePoints reads
  // current.fraction.
  _drawKey = std::move(current);
  return regenerate;
}

void OstrelScatter::BuildShapeDisplays(BaseObject* op, BaseDocument* doc, Int32 displayMode) {
  ClearShapeDisplays();
  std::vector<BaseObject*> shapes;
  CollectShapes(op, doc, shapes);
  for (BaseObject* shape : shapes) {
    auto display = std::make_unique<ScatterShapeDisplay>(shape);
    GeData enabled;
    // A shape counts as switched off only if the parameter can be read, holds a value and that
    // value is false. A hidden shape keeps its record, because leaving it out would shift the
    // shape indices of all later ones.
    display->visible = shape->GetEditorMode() != MODE_OFF &&
                       !(shape->GetParameter(DescID(kShapeEnabled), enabled, DESCFLAGS_GET_NONE) &&
                         enabled.GetType() != DA_NIL && !enabled.GetBool());
    // Pieces are stored relative to the shape. With an unrotated shape at (100, 0, 0) and a child
    // at (130, 0, 0), the piece matrix has the offset (30, 0, 0), and a point at (5, 0, 0) then
    // shows the child at (35, 0, 0).
    Matrix inverse = ~shape->GetMg();
    // An all-zero inverse would collapse every piece into one spot, so the pieces then keep their
    // global matrices.
    if (inverse == Matrix(Vector(), Vector(), Vector(), Vector())) inverse = Matrix();
    if (displayMode == kDisplayBoxes) {
      ObjectArray hierarchy;
      CollectObjectHierarchy(shape, hierarchy, false);
      for (BaseObject* object : hierarchy) {
        // Centre and half size are in the object's own space; the matrix pushed beside the box
        // carries it to the shape.
        const Vector centre = object->GetMp(), half = object->GetRad();
        display->boxes.push_back({centre - half, centre + half});
        display->matrices.push_back(inverse * object->GetMg());
      }
    } else if (displayMode == kDisplayWires || displayMode == kDisplayShaded) {
      ObjectArray geometry, created;
      CollectRenderGeometry(shape, geometry, created, false);
      // The record takes over the objects created while collecting, since polygonObjects holds
      // plain pointers that may lead to them.
      display->temporaries.assign(created.begin(), created.end());
      for (BaseObject* object : geometry)
        if (object->IsInstanceOf(Opolygon)) {
          display->polygonObjects.push_back(static_cast<PolygonObject*>(object));
          display->matrices.push_back(inverse * object->GetMg());
        }
      // Comes after the loop because the normals are matched to polygonObjects by position.
      if (displayMode == kDisplayShaded) display->BuildNormals();
    }
    _shapeCaches.push_back(std::move(display));
  }
}

DRAWRESULT OstrelScatter::Draw(BaseObject* op, DRAWPASS drawpass, BaseDraw* bd, BaseDrawHelp* bh) {
  if (drawpass != DRAWPASS_OBJECT || !bd) return DRAWRESULT_SKIP;
  if (!IsShown(op)) return DRAWRESULT_SKIP;
  BaseDocument* doc = bh && bh->GetDocument() ? bh->GetDocument() : op->GetDocument();
  ApplyPendingNotice(op);
  // The points are drawn in global coordinates, so the view starts from the identity matrix. The
  // shape drawing methods replace it piece by piece.
  bd->SetMatrix_Matrix(op, Matrix());
  bd->SetPen(Vector());
  BaseContainer* bc = op->GetDataInstance();
  if (!GetScatterSurface(op)) {
    SetScatterNotice(op, false, String());
    return DRAWRESULT_SKIP;
  }
  Vector c;
  // Has to run before anything reads _drawPoints or _shapeCaches, and it also sets c, the fallback
  // colour of the mode.
  RefreshDrawCache(op, doc, c);
  ApplyPendingNotice(op);
  const Int32 colorMode = bc->GetInt32(SCATTER_DISPLAY_COLOR_MODE, 2);
  Vector color = c;
  if (colorMode == 0) {
    color = ObjectColor(op, c);
  } else if (colorMode == 1) {
    // PointColor reads only entry.color and knows nothing of the flag, so the fallback is written
    // into the cached entries themselves.
    for (ScatterShapeColor& entry : _drawPoints.shapeColors)
      if (entry.useFlag == ID_BASEOBJECT_USECOLOR_OFF) entry.color = c;
  }
  const bool hasPoints = _drawPoints.count > 0;
  switch (bc->GetInt32(SCATTER_DISPLAY_MODE, kDisplayPoints)) {
    case kDisplayPoints:
      if (hasPoints) DrawPoints(bd, colorMode, color);
      break;
    case kDisplayAxes: DrawAxes(bd, op, bc->GetFloat(SCATTER_DISPLAY_AXIS_SIZE, 10.0)); break;
    case kDisplayBoxes:
      if (hasPoints) DrawShapeBoxes(bd, op, colorMode, color);
      break;
    case kDisplayWires:
      if (hasPoints) DrawShapeWires(bd, op, colorMode, color);
      break;
    case kDisplayShaded:
      bd->SetShadingState(0);
      if (hasPoints) DrawShapesShaded(bd, op, colorMode, color);
      break;
    default: break;
  }
  // Each mode comes through here, so the state 0 set for shaded drawing does not stay on the view.
  bd->SetShadingState(-1);
  return DRAWRESULT_OK;
}

// Works in two calls: with fill false it refreshes the cache and describes the list, with fill
// true it appends the records. The second call reads the cache as it stands, so the describing
// call has to come first.
void OstrelScatter::FillDisplayData(BaseObject* op, ViewportDisplayList* list, Bool fill) {
  if (!list) return;
  if (!IsShown(op)) {
    list->drawMode = 0;
    return;
  }
  if (!GetScatterSurface(op)) {
    list->drawMode = 0;
    SetScatterNotice(op, false, String());
    return;
  }
  if (!fill) {
    DescribeDisplayList(op, list);
    return;
  }

  const BaseContainer* bc = op->GetDataInstance();
  const Int32 displayMode = bc->GetInt32(SCATTER_DISPLAY_MODE, kDisplayPoints);
  const Int32 colorMode = bc->GetInt32(SCATTER_DISPLAY_COLOR_MODE, 2);
  const ScatterPointData& points = _drawPoints;
  if (points.count == 0 || !points.matrices) return;
  const DisplayColorConverter convert(op->GetDocument());
  // Declared after convert, to which it keeps a reference.
  const ShapeColors shapeColor{points, convert};
  if (displayMode == kDisplayPoints) {
    list->displayData.push_back(PointsDisplayData(points, colorMode, convert, shapeColor));
  } else if (displayMode == kDisplayAxes) {
    list->displayData.push_back(AxesDisplayData(points, bc->GetFloat(SCATTER_DISPLAY_AXIS_SIZE, 10.0)));
  } else if (IsShapeMode(displayMode)) {
    // One record per shape, in cache order, so that shapeIndex matches the indices stored with the
    // points.
    for (size_t shapeIndex = 0; shapeIndex < _shapeCaches.size(); ++shapeIndex)
      list->displayData.push_back(ShapeDisplayData(*_shapeCaches[shapeIndex], static_cast<Int32>(shapeIndex),
                                                   displayMode, colorMode, points, convert, shapeColor));
  }
}

void OstrelScatter::DescribeDisplayList(BaseObject* op, ViewportDisplayList* list) {
  BaseDocument* doc = op->GetDocument();
  const BaseContainer* bc = op->GetDataInstance();
  const Int32 displayMode = bc->GetInt32(SCATTER_DISPLAY_MODE, kDisplayPoints);
  const Int32 colorMode = bc->GetInt32(SCATTER_DISPLAY_COLOR_MODE, 2);
  // Indexed by display mode: points (1) give 2, axes (2) give 3. A mode outside 0 to 5 gives 0,
  // the value also used for a hidden object.
  constexpr Int32 kListModes[] = {0, 2, 3, 1, 3, 5};
  list->drawMode = displayMode >= 0 && displayMode <= kDisplayShaded ? kListModes[displayMode] : 0;
  Vector c;
  if (RefreshDrawCache(op, doc, c)) list->MarkChanged();
  ApplyPendingNotice(op);
  list->transform = Matrix();
  list->unitScale = 1.0;
  list->displayState = 1;
  list->reservedShort = 0;
  Vector color = c;
  if (colorMode == 0) {
    ObjectColorProperties properties;
    op->GetColorProperties(&properties);
    // Only the object's own colour is converted and the fallback c is kept as it is, which is why
    // ObjectColor is not used here.
    if (properties.usecolor != ID_BASEOBJECT_USECOLOR_OFF) color = DisplayColorConverter(doc)(properties.color);
  } else if (colorMode == 1) {
    for (ScatterShapeColor& entry : _drawPoints.shapeColors)
      if (entry.useFlag == ID_BASEOBJECT_USECOLOR_OFF) entry.color = c;
  }
  // Axes carry a colour on each vertex, so they need no common display colour.
  if (displayMode != kDisplayAxes) {
    list->displayColor = ToFloat(color);
    list->filled = colorMode == 0;
  } else {
    list->filled = false;
  }
}
