// Views of a document: the camera they look through, whether they are open, their settings
// and display filter, and the drawing calls that objects and scene hooks make into them.
// Headless, a document has one view, which is both its active view and its render view.
// Nothing is rasterised: every drawing call is recorded with the drawing matrix and pen in
// force (host_testing_views.h reads the record).
#pragma once
#pragma GCC visibility push(default)
#include <memory>

#include "c4d_basecontainer.h"
#include "c4d_baselist.h"
#include "c4d_math.h"

class BaseBitmap;
class BaseDocument;
class BaseObject;

// Line flags: draw on top of everything (no depth test) and without clipping by depth.
enum : Int32 { NOCLIP_D = 2048, NOCLIP_Z = 4096 };
// Display filter bits of a view: which element kinds it shows.
enum : UInt32 {
  DISPLAYFILTER_NULL = 0x1,
  DISPLAYFILTER_POLYGON = 0x2,
  DISPLAYFILTER_CAMERA = 0x40,
  DISPLAYFILTER_LIGHT = 0x100,
  DISPLAYFILTER_GENERATOR = 0x1000,
  DISPLAYFILTER_ALL = 0xFFFFFFFF,
};
// Handle styles.
enum DRAWHANDLE : Int32 { DRAWHANDLE_MINI = 0, DRAWHANDLE_SMALL = 1, DRAWHANDLE_MIDDLE = 2, DRAWHANDLE_BIG = 3 };
// Alpha treatment of textured polygons.
enum DRAW_ALPHA : Int32 { DRAW_ALPHA_NONE = 10, DRAW_ALPHA_INVERTED = 11, DRAW_ALPHA_NORMAL = 12, DRAW_ALPHA_FROM_IMAGE = 13 };
// Texture flags: COLORPROFILE converts the bitmap from its own colour profile; TEMPORARY draws
// it once, the view keeping no texture of it for later frames.
enum : Int32 { DRAW_TEXTUREFLAGS_NONE = 0, DRAW_TEXTUREFLAGS_COLORPROFILE = 16, DRAW_TEXTUREFLAGS_TEMPORARY = 256 };
// View settings (Bool parameters of a view).
enum : Int32 {
  BASEDRAW_DATA_SHOWBACKGROUND = 1000,  // default true
  BASEDRAW_DATA_NOLIGHTPREVIEW = 8013,  // default false
};
// View colours (GetViewColor).
enum : Int32 { VIEWCOLOR_HANDLES = 12, VIEWCOLOR_ACTIVEBOX = 19, VIEWCOLOR_ACTIVEHANDLE = 47 };

// The fixed RGB colour of a view colour id (white for ids the stand-in does not know).
Vector GetViewColor(Int32 id);

struct ViewDrawRecord;

class BaseDraw {
public:
  BaseDraw();
  ~BaseDraw();
  BaseDraw(const BaseDraw&) = delete;
  BaseDraw& operator=(const BaseDraw&) = delete;

  // The scene camera the view looks through (when it lives in doc), or null for the editor camera.
  BaseObject* GetSceneCamera(const BaseDocument* doc) const;
  void SetSceneCamera(BaseObject* camera);
  // The view's own camera (made on first use).
  BaseObject* GetEditorCamera() const;
  Bool IsViewOpen(const BaseDocument* doc) const;
  void SetViewOpen(Bool open) { _open = open; }
  // The view's frame rectangle in pixels (right and bottom exclusive); empty until the host's
  // layout (or a test) gives the view a size.
  void GetFrame(Int32* left, Int32* top, Int32* right, Int32* bottom) const {
    if (left) *left = _frameLeft;
    if (top) *top = _frameTop;
    if (right) *right = _frameRight;
    if (bottom) *bottom = _frameBottom;
  }
  void SetFrame(Int32 left, Int32 top, Int32 right, Int32 bottom) {
    _frameLeft = left;
    _frameTop = top;
    _frameRight = right;
    _frameBottom = bottom;
  }

  // Settings of the view (one-level ids).
  Bool GetParameter(const DescID& id, GeData& data, DESCFLAGS_GET flags = DESCFLAGS_GET_NONE) const;
  Bool SetParameter(const DescID& id, const GeData& data, DESCFLAGS_SET flags = DESCFLAGS_SET_NONE);
  // Element kinds the view shows (DISPLAYFILTER_ bits); every kind by default.
  UInt32 GetDisplayFilter() const { return _displayFilter; }
  void SetDisplayFilter(UInt32 filter) { _displayFilter = filter; }

  // Drawing. Points are given in the frame of the drawing matrix.
  void SetMatrix_Matrix(BaseObject* op, const Matrix& mg);
  // The following drawing is in the view's pixels (the drawing matrix becomes the identity).
  void SetMatrix_Screen();
  // A line in the view's pixels (x, y of the points).
  void DrawLine2D(const Vector& p1, const Vector& p2);
  const Matrix& GetMatrix() const { return _matrix; }
  void SetPen(const Vector& color, Int32 flags = 0);
  const Vector& GetPen() const { return _pen; }
  void DrawLine(const Vector& p1, const Vector& p2, Int32 flags);
  // An ellipse about m.off with the radius vectors m.v1 and m.v2.
  void DrawCircle(const Matrix& m);
  void DrawHandle(const Vector& p, DRAWHANDLE style, Int32 flags);
  // A polygon of 3 or 4 corners with per-corner colours, normals and texture coordinates
  // (each array holds four entries).
  void DrawTexture(const BaseBitmap* bitmap, const Vector* points, const Vector* colors, const Vector* normals,
                   const Vector* uvws, Int32 pointCount, DRAW_ALPHA alphaMode, Int32 flags);
  // A flat polygon of four corners (a triangle repeats its third) with per-corner colours.
  void DrawPolygon(const Vector* points, const Vector* colors, Bool isQuad);
  // A shaded polygon of pointCount (3 or 4) corners with per-corner colours and normals.
  void DrawPoly(const Vector* points, const Vector* colors, const Vector* normals, Int32 pointCount, Int32 flags);
  // count points given as float triples; colours (colorCount float triples, 0: the pen) and
  // normals may be null.
  void DrawPointArray(Int32 count, const Float32* points, const Float32* colors, Int32 colorCount,
                      const Float32* normals);
  // Ends a run of DrawPolygon / DrawPoly calls.
  void EndPolygons();
  // The shading state of the following polygons: 0 smooth shading on, -1 back to the view's own.
  void SetShadingState(Int32 state);

private:
  friend struct ViewDrawAccess;
  BaseLink _sceneCamera;
  mutable BaseObject* _editorCamera = nullptr;
  Bool _open = false;
  Int32 _frameLeft = 0, _frameTop = 0, _frameRight = 0, _frameBottom = 0;
  BaseContainer _settings;
  UInt32 _displayFilter = DISPLAYFILTER_ALL;
  Matrix _matrix;
  Vector _pen{1, 1, 1};
  std::unique_ptr<ViewDrawRecord> _record;
};

// The object the host picks under a point of a view (within radius pixels); null when none.
BaseObject* PickObjectInView(BaseDraw* bd, BaseDocument* doc, Int32 x, Int32 y, Int32 radius);

// What the host hands to an object's drawing besides the view.
class BaseDrawHelp {
public:
  BaseDrawHelp(BaseDraw* bd, BaseDocument* doc) : _bd(bd), _doc(doc) {}
  BaseDraw* GetBd() const { return _bd; }
  BaseDocument* GetDocument() const { return _doc; }
  // Whether the object being drawn is highlighted (under the mouse in the object manager).
  Bool IsHighlighted() const { return _highlighted; }
  void SetHighlighted(Bool value) { _highlighted = value; }

private:
  BaseDraw* _bd;
  BaseDocument* _doc;
  Bool _highlighted = false;
};
#pragma GCC visibility pop
