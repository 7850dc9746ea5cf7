// Numeric helpers on host vectors, matrices and times.
#pragma once
#include <string>
#include <string_view>
#include "c4d_basetime.h"
#include "c4d_math.h"
#include "ox/types.h"

struct CustomSplineKnot;
struct GradientKnot;

// ---- Matrices ---------------------------------------------------------------------------

// Writes a × b (b applied first) into out and returns it; out must not be a or b.
Matrix& MultiplyMatrices(Matrix& out, const Matrix& a, const Matrix& b);
// The inverse of m; the identity when its axes are singular (determinant exactly 0).
Matrix InvertMatrix(const Matrix& m);
// The inverse of m; m itself when its axes are singular.
Matrix InvertMatrixOrCopy(const Matrix& m);
// True when the axes are exactly the unit axes (the offset is not looked at).
bool IsIdentityRotation(const Matrix& m);
// True when no component of a differs from b's by more than 1e-5.
bool MatrixEqual(const Matrix& a, const Matrix& b);
// Writes Rx·Ry·Rz for the angles (radians) into out; leaves out alone when all are 0.
void AnglesToRotationMatrix(const Vector& angles, Matrix& out);
// The rotation (no offset) that turns unit vector a into unit vector b about a × b.
Matrix RotationBetweenVectors(const Vector& a, const Vector& b);
// Reads twelve ';'-separated numbers (X, Y, Z axes, then offset). Text that is not exactly
// twelve numbers gives the identity.
Matrix ParseMatrix(std::string_view text);
// The twelve numbers of ParseMatrix, each written with "%f".
std::string MatrixToString(const Matrix& m);

// ---- Vectors and triangles ----------------------------------------------------------------

Float32 PointDistance(const Vector& p, const Vector& q);
Float TriangleArea(const Vector& a, const Vector& b, const Vector& c);
Float32 TriangleArea32(const OtVector& a, const OtVector& b, const OtVector& c);
// Unit normal of the triangle; the zero vector for a degenerate one.
Vector TriangleNormal(const Vector& a, const Vector& b, const Vector& c);
Vector TriangleCentroid(const Vector& a, const Vector& b, const Vector& c);
Vector QuadCentroid(const Vector& a, const Vector& b, const Vector& c, const Vector& d);
// True when every component is below 1e-4 in magnitude.
bool IsNearZeroVector(const Vector& v);
// Replaces each component by its reciprocal.
void InvertVectorComponents(Vector& v);
// Weights of the corners a, b, c for point p, as ratios of unsigned areas; (0, 0, 0) with a
// console warning for a degenerate triangle.
Vector BarycentricCoordinates(const Vector& p, const Vector& a, const Vector& b, const Vector& c);
// The time in seconds; 0 when the denominator is 0.
Float SafeRatio(const BaseTime& time);

// ---- Sort predicates ----------------------------------------------------------------------

// Spline knots ascending by x, gradient knots ascending by position.
bool CompareSplineKnotX(const CustomSplineKnot& a, const CustomSplineKnot& b);
bool CompareGradientKnotPosition(const GradientKnot& a, const GradientKnot& b);

// ---- Complex refractive index (per channel x, y, z) -----------------------------------------

void ReflectivityToComplexIor(const Vector& r, const Vector& g, Vector& n, Vector& k);
void ComplexIorToReflectivity(const Vector& n, const Vector& k, Vector& r, Vector& g);
void ReflectivityToComplexIorScalar(Float& n, Float& k, Float r, Float g);
void ComplexIorToReflectivityScalar(Float& r, Float& g, Float n, Float k);
