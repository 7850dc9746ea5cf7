#pragma once
// Matrix and vector helpers (row vectors: p' = p × M, translation in row 3).
#pragma GCC visibility push(default)
#include "ox/types.h"

OtMatrix OxM4Identity();
// Rotations by an angle in degrees about the X, Y or Z axis.
OtMatrix OxM4RotationX(float degrees);
OtMatrix OxM4RotationY(float degrees);
OtMatrix OxM4RotationZ(float degrees);
OtMatrix OxM4Translation(const OtVector& t);
OtMatrix OxM4Scaling(const OtVector& s);
// a × b: first a, then b.
OtMatrix OxM4Mult(const OtMatrix& a, const OtMatrix& b);
// The inverse; false (and the identity) when the matrix is singular.
bool OxM4Invert(const OtMatrix& m, OtMatrix& inverse);
OtVector OxM4PointByMatrixMult(const OtMatrix& m, const OtVector& p);
// Directions: no translation.
OtVector OxM4VectorByMatrixMult(const OtMatrix& m, const OtVector& v);
bool OxIsFinite(float f);
bool OxV3IsFinite(const OtVector& v);

// Environment mappings of a unit direction (z towards the viewer of the probe) to texture
// coordinates in [0, 1]: with r = acos(z) / (pi * sqrt(x^2 + y^2)) for the angular map and
// r = sin(acos(z) / 2) / sqrt(x^2 + y^2) for the mirrored ball, u = (1 + x r) / 2 and
// v = (1 + y r) / 2; the straight direction (x = y = 0) maps to the centre, (0.5, 0.5).
void OxMappingAngularMap(const OtVector& direction, float& u, float& v);
void OxMappingMirroredBall(const OtVector& direction, float& u, float& v);
#pragma GCC visibility pop
