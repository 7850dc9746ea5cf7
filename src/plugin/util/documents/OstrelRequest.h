// The private request protocol between the plug-in's own elements (materials, graph-view
// operator nodes, objects, the scene hook). A sender fills a container with a request code
// and arguments and sends it as element message MSG_OSTREL_REQUEST; the receiver writes its
// answers into the same container before the call returns. A receiver that does not know
// the code, or an element of another plug-in, leaves the container alone, so every sender
// reads the getters' defaults as "nobody answered".
#pragma once
#include "c4d.h"

inline constexpr Int32 MSG_OSTREL_REQUEST = 9;

// Entries of a request container.
enum : Int32 {
  OSTREL_REQUEST_CODE = 1000,
  OSTREL_REQUEST_ARG1 = 2001,
  OSTREL_REQUEST_ARG2 = 2002,
  OSTREL_REQUEST_ARG3 = 2003,
  OSTREL_REQUEST_ARG4 = 2004,
  OSTREL_REQUEST_ANSWER1 = 2011,
  OSTREL_REQUEST_ANSWER2 = 2012,
  OSTREL_REQUEST_ANSWER3 = 2013,
  OSTREL_REQUEST_ANSWER4 = 2014,
};

// Request codes sent by the shader network layer.
enum : Int32 {
  OSTREL_REQUEST_REBUILD_SHADER_NODE = 1003,  // renderer shader node: rebuild for the type in its Int32 200
  OSTREL_REQUEST_NODE_CHANGED = 1013,         // material: a node of its network changed
  OSTREL_REQUEST_NODE_MASTER = 1014,          // material, operator object: Link answer = node master
  OSTREL_REQUEST_RESOLVE_NODE = 1015,         // GV node: Link answer = the element it stands for
  OSTREL_REQUEST_COPY_NODE = 1021,            // new GV node: copy from the node in void argument 1
  OSTREL_REQUEST_NODE_OBJECT = 1027,          // GV node: Link answer = the object behind it
  OSTREL_REQUEST_CREATE_IMAGE_NODE = 1038,    // GV node: Int32 input port, Filename; Link answer = node
  OSTREL_REQUEST_INPUT_MENU = 1039,           // GV node: Bool with title, Int32 value type; container answer
  OSTREL_REQUEST_DISPLACEMENT_NODE = 1049,    // material: Link answer = resolved displacement source
  OSTREL_REQUEST_SHADER_TYPE = 1070,          // GV node: Int32 answer = type id, String answer 2 = type name
  OSTREL_REQUEST_MATERIAL_INSERTED = 1072,    // from the scene hook to a new material's nodes, no arguments
  OSTREL_REQUEST_SETUP_NODE = 1074,           // new GV node: Int32 type id, Bool, void context
};

// Argument 1 of OSTREL_REQUEST_NODE_CHANGED: the host dirty flags the material marks itself
// with, whose bits also tell it what changed.
enum : Int32 {
  OSTREL_NODE_CHANGED_ROOT = 8,        // the root's inputs: the preview scene follows the surface shader
  OSTREL_NODE_CHANGED_NETWORK = 0x20,  // a node, its values or the connections
};

// Request codes answered by the renderer's object tag (tag/OstrelTagDescription.cpp).
enum : Int32 {
  OSTREL_REQUEST_REFERENCE_GEOMETRY = 1050,   // void answer = the tag's recorded ReferenceGeometry
};

// Request codes answered by the scatter object (scatter/OstrelScatter.h) and the procedural
// object (procedural/OstrelProcedural.h).
enum : Int32 {
  OSTREL_REQUEST_DISPLAY_DATA = 1096,    // void ViewportDisplayList argument 1, Bool argument 2 fill
  OSTREL_REQUEST_SCATTER_POINTS = 1901,  // scatter: void answer = a new ScatterPointData
};

// Request codes answered by the render settings' video post.
enum : Int32 {
  OSTREL_REQUEST_COLOR_MANAGER = 1082,        // void answer = the video post's colour manager
};

// Request codes the document's scene hook answers (scenehook/OstrelSceneHook.h).
enum : Int32 {
  kHookRequestTrackChangesTest = 1009,
  kHookRequestIprUpdate = 1010,  // Bool argument 1: restart only when changes are queued
  kHookRequestConvertColor = 1035,
  kHookRequestBeginSession = 1036,
  kHookRequestVersion = 1040,
  kHookRequestNodePortQuery = 1093,
  kHookRequestNodePortUpdate = 1094,
};

// A request on its way: the container the sender fills, sends and reads the answers from.
class OstrelRequest {
public:
  explicit OstrelRequest(Int32 code);
  BaseContainer& Data() { return _data; }
  const BaseContainer& Data() const { return _data; }
  // Sends the request to the receiver (nothing for null); answers the receiver's result.
  Bool Send(C4DAtom* receiver);

private:
  BaseContainer _data;
};
