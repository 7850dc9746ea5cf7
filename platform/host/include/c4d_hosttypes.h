// Ids of the host's own element types and their parameters.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_types.h"

// Objects.
enum : Int32 {
  Opolygon = 5100,
  Ospline = 5101,
  Olight = 5102,
  Ocamera = 5103,
  Ofloor = 5104,
  Osky = 5105,
  Oparticle = 5109,
  Obackground = 5122,
  Oinstance = 5126,
  Oline = 5137,
  Onull = 5140,
  Oselection = 5190,
  Opoint = 5156,
  Ocube = 5159,
  Osphere = 5160,
  Oplatonic = 5161,
  Ocone = 5162,
  Otorus = 5163,
  Odisc = 5164,
  Otube = 5165,
  Ofigure = 5166,
  Opyramid = 5167,
  Oplane = 5168,
  Ofractal = 5170,
  Ocylinder = 5171,
  Ocapsule = 5172,
  Osds = 1007455,
  Ohair = 1017305,
  Opython = 1023866,
  Oalembicgenerator = 1028083,
  Olod = 431000174,
  Ocloner = 1018544,
  Omatrix = 1018545,
};

// Tags.
enum : Int32 {
  Tpoint = 5600,
  Tparticle = 5630,
  Tpolygon = 5604,
  Tphong = 5612,
  Tdisplay = 5613,
  Ttexture = 5616,
  Tpolling = 1001001,  // makes the scene hook re-check its object on every pass
  Tcompositing = 5637,
  Tuserdata = 1041349,  // carries nothing but user data
  Tuvw = 5671,
  Tpolygonselection = 5673,
  Tpointselection = 5674,
  Tvertexmap = 5682,
  Tedgeselection = 5701,
  Tnormal = 5711,
  Tsegment = 5672,
  Tvertexcolor = 431000045,
  Tsdsweight = 1007579,  // subdivision crease weights of points and edges
  Tsticktexture = 5690,  // points recorded at a rest state that textures keep to
};

// Materials, shaders, render elements.
enum : Int32 {
  Mmaterial = 5703,
  Xbitmap = 5833,
  Xnoise = 1011116,
  Xvertexmap = 1011137,
  // Stands in for another element (a shader or a tag): WRAPPER_WRAPPEDTYPE names the type of
  // the element, which is found by the wrapper's name.
  Xwrapper = 1036433,
  Zmultipass = 300001048,
  VPstereo = 450000225,  // the host's stereoscopic video post
};

// Noise shader (1011116).
enum : Int32 {
  SLA_NOISE_GLOBAL_SCALE = 1002,  // Float, default 1
  SLA_NOISE_OCTAVES = 1007,       // Float, default 5
  SLA_NOISE_COLOR1 = 1009,        // Vector, default (1, 1, 1)
  SLA_NOISE_COLOR2 = 1010,        // Vector, default (0, 0, 0)
  SLA_NOISE_NOISE = 1001,         // Int32: noise type, numbered from SLA_NOISE_NOISE_FIRST
  SLA_NOISE_RELATIVE_SCALE = 1003,  // Vector, default (1, 1, 1)
  SLA_NOISE_ANIMATION_SPEED = 1005,
  SLA_NOISE_ABSOLUTE = 1011,      // Bool
  SLA_NOISE_CYCLES = 1012,
  SLA_NOISE_LOW_CLIP = 1013,
  SLA_NOISE_HIGH_CLIP = 1014,     // Float, default 1
  SLA_NOISE_BRIGHTNESS = 1015,
  SLA_NOISE_CONTRAST = 1016,
  SLA_NOISE_MOVEMENT = 1019,      // Vector
  SLA_NOISE_SPEED = 1020,
  SLA_NOISE_SPACE = 1022,         // Int32: space, numbered from SLA_NOISE_SPACE_FIRST
  SLA_NOISE_LOOP_PERIOD = 1023,
  SLA_NOISE_SEED = 1024,          // Int32, default 665
  SLA_NOISE_COMPATIBILITY = 3000, // Bool
  SLA_NOISE_NOISE_FIRST = 2001,
  SLA_NOISE_SPACE_FIRST = 2099,
};

// Cube (5159).
enum : Int32 {
  PRIM_CUBE_LEN = 1100,     // Vector, default (200, 200, 200)
  PRIM_CUBE_SUBX = 1102,    // Int32, default 1
  PRIM_CUBE_SUBY = 1103,
  PRIM_CUBE_SUBZ = 1104,
};
// Sphere (5160).
enum : Int32 {
  PRIM_SPHERE_RAD = 1110,   // Float, default 100
  PRIM_SPHERE_SUB = 1111,   // Int32 segments, default 24
  PRIM_SPHERE_TYPE = 1112,  // Int32
  PRIM_SPHERE_PERFECT = 1113,  // Int32
};
// Disc (5164).
enum : Int32 {
  PRIM_DISC_IRAD = 1160,    // Float inner radius
  PRIM_DISC_ORAD = 1161,    // Float outer radius
  PRIM_DISC_SUB = 1162,     // rotation segments
  PRIM_DISC_CSUB = 1163,    // Int32 ring segments
};
// Plane (5168).
enum : Int32 {
  PRIM_PLANE_WIDTH = 1230,  // Float, default 400
  PRIM_PLANE_HEIGHT = 1231, // Float, default 400
  PRIM_PLANE_SUBW = 1232,   // Int32, default 20
  PRIM_PLANE_SUBH = 1233,   // Int32, default 20
};

// Camera (5103).
enum : Int32 {
  CAMERA_PROJECTION = 1001,  // Int32: 0 perspective, 1 parallel, ...
  CAMERA_FOCUS = 1003,       // Float focal length in mm, default 36
  CAMERAOBJECT_TARGETDISTANCE = 1010,  // Float focus distance, default 2000
  CAMERAOBJECT_APERTURE = 1006,        // Float sensor width in mm, default 36
  CAMERAOBJECT_FILM_OFFSET_X = 1118,
  CAMERAOBJECT_FILM_OFFSET_Y = 1119,
  CAMERA_ZOOM = 1002,                  // Float zoom of parallel projections, default 1
  CAMERAOBJECT_STEREO_MODE = 1400,     // Int32 CAMERA_STEREO_ mode, default mono
  CAMERAOBJECT_STEREO_EYESEPARATION = 1401,  // Float distance between the eyes, default 6.5
  CAMERAOBJECT_STEREO_ZEROPARALLAX = 1402,   // Float distance at which the eyes converge, default 500
  CAMERAOBJECT_NEAR_CLIPPING = 1122,          // Float near clipping distance
  CAMERAOBJECT_NEAR_CLIPPING_ENABLE = 1123,   // Bool
  CAMERAOBJECT_FAR_CLIPPING = 1128,           // Float far clipping distance
  CAMERAOBJECT_FAR_CLIPPING_ENABLE = 1129,    // Bool
  CAMERAOBJECT_TARGETOBJECT = 1130,           // link: the focus object
  CAMERAOBJECT_APERTURE_MODE = 1191,          // Int32 aperture mode of depth of field (0, 1, 2)
  CAMERAOBJECT_FNUMBER = 1192,                // Float f-number of aperture mode 1
  CAMERAOBJECT_FNUMBER_PHYSICAL = 1201,       // Float f-number of aperture mode 2
};
enum : Int32 { Pperspective = 0, Pparallel = 1 };
// Stereoscopic modes of a camera: mono renders one view, the others a left and a right eye.
enum : Int32 { CAMERA_STEREO_MONO = 0, CAMERA_STEREO_PARALLEL = 1, CAMERA_STEREO_OFFAXIS = 2, CAMERA_STEREO_ONAXIS = 3 };

// Selection object (5190).
enum : Int32 { SELECTIONOBJECT_LIST = 1000 };  // in/exclude list of the selected elements

// Light (5102).
enum : Int32 {
  LIGHT_COLOR = 90000,        // Vector, default (1, 1, 1)
  LIGHT_BRIGHTNESS = 90001,   // Float, default 1
  LIGHT_TYPE = 90002,         // Int32, default 0 (omni)
  LIGHT_SHADOWTYPE = 90003,   // Int32, default 0 (none)
  LIGHT_DETAILS_INNERANGLE = 90010,  // Float radians
  LIGHT_DETAILS_OUTERANGLE = 90011,  // Float radians
  LIGHT_AREADETAILS_RADIUS = 90013,  // Float, disc and cylinder radius
  LIGHT_DETAILS_INNERCONE = 90018,   // Bool: use the inner angle
  LIGHT_DETAILS_ASPECTRATIO = 90022, // Float, default 1
  LIGHT_PHOTOMETRIC_FILE = 90036,    // Filename
  LIGHT_PHOTOMETRIC_UNITS = 90037,   // Int32: 0 candela, 1 lumen; setting it converts 90043
  LIGHT_PHOTOMETRIC_DATA = 90042,    // Bool: photometric data on
  LIGHT_PHOTOMETRIC_INTENSITY = 90043,  // Float, in the unit of 90037
  LIGHT_PHOTOMETRIC_USEINTENSITY = 90046,  // Bool
  LIGHT_SHADOW_COLOR = 50013,        // Vector
  LIGHT_SHADOW_DENSITY = 50001,      // Float, default 1
  LIGHT_AREADETAILS_SIZEX = 100010,
  LIGHT_AREADETAILS_SIZEY = 100011,
  LIGHT_AREADETAILS_SIZEZ = 100012,
  LIGHT_AREADETAILS_OBJECT = 100014,  // link: object of an object-shaped area
  LIGHT_AREADETAILS_SHAPE = 100015,   // Int32 area shape
  LIGHT_EXCLUSION_LIST = 100000,      // in/exclude list
  LIGHT_EXCLUSION_MODE = 100001,      // Int32
};
enum : Int32 {
  LIGHT_TYPE_OMNI = 0,
  LIGHT_TYPE_SPOT = 1,
  LIGHT_TYPE_SQUARE_SPOT = 2,
  LIGHT_TYPE_DISTANT = 3,
  LIGHT_TYPE_PARALLEL = 4,
  LIGHT_TYPE_PARALLEL_SPOT = 5,
  LIGHT_TYPE_SQUARE_PARALLEL_SPOT = 6,
  LIGHT_TYPE_AREA = 8,
  LIGHT_TYPE_PHOTOMETRIC = 9,
};
enum : Int32 { WRAPPER_WRAPPEDTYPE = 1000 };  // Int32 of an Xwrapper

// Area shapes (LIGHT_AREADETAILS_SHAPE) that have a renderer light; the others have none.
enum : Int32 {
  LIGHT_AREADETAILS_SHAPE_DISC = 0,
  LIGHT_AREADETAILS_SHAPE_RECTANGLE = 1,
  LIGHT_AREADETAILS_SHAPE_CYLINDER = 3,                // its axis along the light's Z
  LIGHT_AREADETAILS_SHAPE_OBJECT = 6,                  // the linked object's mesh
  LIGHT_AREADETAILS_SHAPE_CYLINDER_PERPENDICULAR = 8,  // its axis along the light's X
};

// Standard material (5703).
enum : Int32 {
  MATERIAL_USE_COLOR = 2000,     // Bool: channel 0 enabled, default true
  MATERIAL_COLOR_COLOR = 2100,   // Vector, default (0.8, 0.8, 0.8)
  MATERIAL_COLOR_BRIGHTNESS = 2101,
  MATERIAL_COLOR_SHADER = 8000,  // link to a shader of the material
  MATERIAL_COLOR_TEXTUREMIXING = 2103,   // Int32: 0 normal, 1 add, 2 subtract, 3 multiply
  MATERIAL_COLOR_TEXTURESTRENGTH = 2102, // Float
  MATERIAL_COLOR_DIFFUSEMODEL = 2110,    // Int32: 1 rough diffuse
  MATERIAL_COLOR_DIFFUSEROUGHNESS = 1135,
  MATERIAL_LUMINANCE_COLOR = 2300,
  MATERIAL_LUMINANCE_BRIGHTNESS = 2301,
  MATERIAL_LUMINANCE_SHADER = 8002,
  MATERIAL_LUMINANCE_TEXTUREMIXING = 2303,
  MATERIAL_LUMINANCE_TEXTURESTRENGTH = 2302,
  MATERIAL_TRANSPARENCY_COLOR = 2400,
  MATERIAL_TRANSPARENCY_BRIGHTNESS = 2401,
  MATERIAL_TRANSPARENCY_SHADER = 8003,
  MATERIAL_TRANSPARENCY_TEXTUREMIXING = 2403,
  MATERIAL_TRANSPARENCY_TEXTURESTRENGTH = 2402,
  MATERIAL_TRANSPARENCY_REFRACTION = 1005,  // Float: index of refraction
  MATERIAL_TRANSPARENCY_ROUGHNESS = 8020,
  MATERIAL_ALPHA_SHADER = 8007,
  MATERIAL_ALPHA_IMAGEALPHA = 1013,  // Bool: the bitmap's own alpha channel
  MATERIAL_ALPHA_INVERT = 1014,      // Bool
  MATERIAL_NORMAL_SHADER = 8012,
  MATERIAL_NORMAL_STRENGTH = 3300,
  MATERIAL_NORMAL_REVERSEX = 3302,
  MATERIAL_NORMAL_REVERSEY = 3303,
  MATERIAL_NORMAL_REVERSEZ = 3304,
  MATERIAL_NORMAL_SPACE = 3305,  // Int32: 0 tangent space
  MATERIAL_NORMAL_SWAP = 3306,   // Bool: swap Y and Z
  MATERIAL_BUMP_SHADER = 8006,
  MATERIAL_BUMP_STRENGTH = 1009,
  MATERIAL_DISPLACEMENT_SHADER = 8009,
  MATERIAL_DISPLACEMENT_TYPE = 3210,  // Int32: 0 intensity, 1 centred, 3 to 5 vector kinds
  MATERIAL_DISPLACEMENT_HEIGHT = 1025,
};

// Settings of a reflectance layer, relative to its data id base (ReflectionLayer::GetDataID).
enum : Int32 {
  REFLECTION_LAYER_TYPE = 16,             // Int32: the layer's distribution model
  REFLECTION_LAYER_ROUGHNESS = 32,
  REFLECTION_LAYER_COAT_STRENGTH = 36,
  REFLECTION_LAYER_SPECULAR_STRENGTH = 37,
  REFLECTION_LAYER_COLOR_COLOR = 65,
  REFLECTION_LAYER_COLOR_BRIGHTNESS = 66,
  REFLECTION_LAYER_COLOR_TEXTURE = 67,
  REFLECTION_LAYER_COLOR_MIX_MODE = 68,
  REFLECTION_LAYER_COLOR_MIX_STRENGTH = 69,
  REFLECTION_LAYER_MASK_COLOR = 81,
  REFLECTION_LAYER_MASK_BRIGHTNESS = 82,
  REFLECTION_LAYER_MASK_TEXTURE = 83,
  REFLECTION_LAYER_MASK_MIX_MODE = 84,
  REFLECTION_LAYER_MASK_MIX_STRENGTH = 85,
  REFLECTION_LAYER_ANISOTROPY = 106,
  REFLECTION_LAYER_ORIENTATION = 107,
  REFLECTION_LAYER_FRESNEL_MODE = 145,    // Int32: 0 none
  REFLECTION_LAYER_IOR = 154,
};

// Bitmap shader (5833).
enum : Int32 {
  BITMAPSHADER_FILENAME = 1000,
  BITMAPSHADER_ALPHA = 1005,        // custom data 200000044: which channel gives the alpha
  BITMAPSHADER_TIMING_FROM = 2000,  // Int32: first frame number of a sequence
  BITMAPSHADER_TIMING_TO = 2001,    // Int32: last frame number
  BITMAPSHADER_TIMING_FPS = 2002,   // Float: a movie's frame rate
  BITMAPSHADER_TIMING_LOOPS = 2003,
  BITMAPSHADER_TIMING_TIMING = 2004,  // Int32: the timing kind
  BITMAPSHADER_TIMING_MODE = 2005,    // Int32: the loop mode
  BITMAPSHADER_TIMING_RANGEFROM = 2006,  // BaseTime
  BITMAPSHADER_TIMING_RANGETO = 2007,    // BaseTime
  BITMAPSHADER_COLORPROFILE = 2017, // Int32: BITMAPSHADER_COLORPROFILE_*
  BITMAPSHADER_OCIO_COLORSPACE = 2019,  // Int32: a space of DOCUMENT_OCIO_INPUT_COLORSPACE's numbering
};
// The colour profile a bitmap shader reads its image in: the file's own, linear, sRGB.
enum : Int32 {
  BITMAPSHADER_COLORPROFILE_EMBEDDED = 0,
  BITMAPSHADER_COLORPROFILE_LINEAR = 1,
  BITMAPSHADER_COLORPROFILE_SRGB = 2,
};

// Texture tag (5616).
enum : Int32 {
  TEXTURETAG_OFFSETX = 1000,      // Float, default 0
  TEXTURETAG_OFFSETY = 1001,      // Float, default 0
  TEXTURETAG_LENGTHX = 1002,      // Float, default 1
  TEXTURETAG_LENGTHY = 1003,      // Float, default 1
  TEXTURETAG_PROJECTION = 1004,   // Int32, default 6 (UVW)
  TEXTURETAG_SIDE = 1005,         // Int32: 0 both, 1 front, 2 back; default 0
  TEXTURETAG_RESTRICTION = 1006,  // String: name of a polygon selection
  TEXTURETAG_TILE = 1007,         // Bool, default true
  TEXTURETAG_MATERIAL = 1010,     // link to the material
  TEXTURETAG_TILESX = 1201,       // Float repetitions, default 1
  TEXTURETAG_TILESY = 1202,       // Float repetitions, default 1
};
enum : Int32 {
  TEXTURETAG_PROJECTION_SPHERICAL = 0,
  TEXTURETAG_PROJECTION_CYLINDRICAL = 1,
  TEXTURETAG_PROJECTION_FLAT = 2,
  TEXTURETAG_PROJECTION_CUBIC = 3,
  TEXTURETAG_PROJECTION_UVW = 6,
};

// Stick Texture tag (5690).
enum : Int32 {
  STICKTEXTURETAG_ACTIVE = 1000,  // Bool, default true
};

// Phong tag (5612).
enum : Int32 {
  PHONGTAG_PHONG_ANGLELIMIT = 1001,  // Bool, default true
  PHONGTAG_PHONG_ANGLE = 1002,       // Float radians, default 80 degrees
};

// Level-of-detail object (431000174).
enum : Int32 {
  LODOBJECT_MODE = 1000,            // Int32: 0 children, 1 manual groups, 2 simplify
  LODOBJECT_HIDE_IN_CACHE = 1011,   // Bool
  LODOBJECT_RENDER_FIRST = 1013,    // Bool: render the first level
  LODOBJECT_BLEND = 1014,           // Float
  LODOBJECT_MANUAL_LEVEL = 1020,    // Int32: the level shown
  LODOBJECT_GROUP_COUNT = 1021,     // Int32: levels of modes 1 and 2
  LODOBJECT_SHOW_FIRST = 1100,      // Bool per level: 1100 + level
  LODOBJECT_LIST_FIRST = 1200,      // in/exclude list per level: 1200 + level
};

// Subdivision surface (1007455).
enum : Int32 {
  SDSOBJECT_SUBEDITOR = 1000,  // Int32 editor subdivision, default 2
  SDSOBJECT_SUBRAY = 1001,     // Int32 render subdivision, default 2
  SDSOBJECT_SUBDIVIDE_UV = 1002,  // Int32 UV smoothing: 2001 standard, 2002 boundary, 2003 edge; default 2001
  SDSOBJECT_TYPE = 1003,          // Int32 scheme: 2100 Catmull-Clark, 2109 bilinear; default 2100
};
enum : Int32 {
  SDSOBJECT_SUBDIVIDE_UV_STANDARD = 2001,
  SDSOBJECT_SUBDIVIDE_UV_BOUNDARY = 2002,
  SDSOBJECT_SUBDIVIDE_UV_EDGE = 2003,
  SDSOBJECT_TYPE_CATMULLCLARK = 2100,
  SDSOBJECT_TYPE_BILINEAR = 2109,
};

// Subdivision weight tag (1007579): its own render subdivision replaces the surface's when
// the switch is on.
enum : Int32 {
  SDSWEIGHT_ITERATIONS = 1101,           // Int32
  SDSWEIGHT_OVERRIDE_ITERATIONS = 1102,  // Bool
};

// Spline (5101) and line object (5137).
enum : Int32 {
  SPLINEOBJECT_TYPE = 1000,    // Int32 interpolation
  SPLINEOBJECT_CLOSED = 1002,  // Bool
};
enum : Int32 {
  SPLINEOBJECT_TYPE_LINEAR = 0,
  SPLINEOBJECT_TYPE_CUBIC = 1,
  SPLINEOBJECT_TYPE_AKIMA = 2,
  SPLINEOBJECT_TYPE_BSPLINE = 3,
  SPLINEOBJECT_TYPE_BEZIER = 4,
};

// Instance object (5126).
enum : Int32 {
  INSTANCEOBJECT_LINK = 1001,  // link: the referenced object
  INSTANCEOBJECT_MODE = 1002,  // Int32: 0 instance, 1 render instance, 2 multi-instance
};

// Alembic object (1028083).
enum : Int32 {
  ALEMBICOBJECT_PRIVATE_COPY = 1002,           // Bool: the interactive render uses an evaluated copy
  ALEMBICOBJECT_SOURCE = 1100,                 // link: the geometry the object reads
  ALEMBICOBJECT_MSG_PREPARE_COPY = 1001071,    // message: prepare a copy for rendering
};
#pragma GCC visibility pop
