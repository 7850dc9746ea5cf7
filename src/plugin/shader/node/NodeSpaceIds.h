// Host Ids of the renderer's node space: the space, its material end node, the node-graph
// knot values and the port names the node-material readers and writers use.
#pragma once
#include "maxon/id.h"

namespace NodeSpaceIds {

inline const maxon::Id NODESPACE("com.quandrel.ostrel.nodespace");
inline const maxon::Id MATERIAL("com.quandrel.ostrel.material");
// Gradient knot interpolations.
inline const maxon::Id SMOOTHKNOT("smoothknot");
inline const maxon::Id CUBICKNOT("cubicknot");
inline const maxon::Id LINEARKNOT("linearknot");
inline const maxon::Id NONE("none");
inline const maxon::Id BLEND("blend");
inline const maxon::Id CUBICBIAS("cubicbias");
inline const maxon::Id REROUTE("net.maxon.node.reroute");
// Port lists and ports.
inline const maxon::Id INPUTS("<");
inline const maxon::Id OUTPUTS(">");
inline const maxon::Id OUTPUT("output");
// Curve ports.
inline const maxon::Id POINTS("points");
inline const maxon::Id POSITIONX("positionx");
inline const maxon::Id POSITIONY("positiony");
inline const maxon::Id TANGENTLEFT("tangentleft");
inline const maxon::Id TANGENTRIGHT("tangentright");
inline const maxon::Id INTERPOLATION("interpolation");
inline const maxon::Id POSITION("position");
inline const maxon::Id COLOR("color");
inline const maxon::Id BIAS("bias");
// Spline knot interpolations.
inline const maxon::Id BEZIER("bezier");
inline const maxon::Id LINEAR("linear");
inline const maxon::Id CUBIC("cubic");

}  // namespace NodeSpaceIds
