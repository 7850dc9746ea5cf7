// Fills the colour knots of a colour ramp with the textures of a folder: knot i gets an
// image shader reading the i-th texture (in byte order of the paths; repeating when there
// are more knots than textures), reusing an image or host bitmap shader already connected
// to it. With more textures than knots the user may let the gradient grow to one knot per
// texture (kMaxRampKnotPorts at most, the knots that have ports). Works on legacy and
// node-material ramps alike.
#pragma once

class OstrelShaderNode;

void LoadTexturesIntoRamp(OstrelShaderNode* node);
