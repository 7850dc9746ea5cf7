/*
 * Checks the matrix, vector, refraction and sorting helpers by their mathematical properties where
 * possible: an inverse undoes its matrix, a product equals two steps, a conversion returns to its
 * start. Matrices take the offset first and then three axis vectors, and a product applies its
 * right-hand side first. Much of the rest pins down the fallbacks for degenerate input, which are
 * ordinary values such as the identity or a zero vector, so a caller gets no separate error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "c4d_customdata.h"

#include "plugin/util/maths/MathUtils.h"

namespace math_utils_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

void ExpectNear(const Vector& a, const Vector& b, double tolerance = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// A quarter turn about z with axis lengths 2, 1 and 0.5 plus an offset. The unequal lengths
// matter: merely transposing the axes would not invert this matrix.
const Matrix kSample(Vector(1, 2, 3), Vector(0, 2, 0), Vector(-1, 0, 0), Vector(0, 0, 0.5));

}  // namespace

TEST(MathMatrices, InverseMapsPointsBackAndSingularFallsBack) {
  const Matrix inverse = InvertMatrix(kSample);
  const Vector p(0.3, -4, 7);
  // The sample takes p to (5, 2.6, 6.5), and the inverse has to bring it back.
  ExpectNear(inverse * (kSample * p), p);
  EXPECT_TRUE(MatrixEqual(InvertMatrixOrCopy(kSample), inverse));

  // Two equal axes make the determinant zero. InvertMatrix then answers with the identity,
  // InvertMatrixOrCopy with its unchanged input.
  const Matrix singular(Vector(5, 6, 7), Vector(1, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1));
  EXPECT_EQ(InvertMatrix(singular), Matrix());
  EXPECT_EQ(InvertMatrixOrCopy(singular), singular);
}

TEST(MathMatrices, IdentityRotationAndTolerantEquality) {
  Matrix m;
  // The offset plays no part in the rotation check, but a NaN in an axis makes it fail.
  m.off = Vector(9, 9, 9);
  EXPECT_TRUE(IsIdentityRotation(m));
  m.v2.y = NAN;
  EXPECT_FALSE(IsIdentityRotation(m));

  Matrix a = kSample, b = kSample;
  b.v3.z += 1e-6;
  EXPECT_TRUE(MatrixEqual(a, b));
  // The difference is now 2.1e-5 and too large, while 1e-6 still passed.
  b.v3.z += 2e-5;
  EXPECT_FALSE(MatrixEqual(a, b));
  b = kSample;
  b.off.x = NAN;
  EXPECT_TRUE(MatrixEqual(a, b));  // a NaN difference never exceeds the tolerance
}

TEST(MathMatrices, AnglesToRotation) {
  Matrix untouched = kSample;
  // Zero angles leave the target exactly as it was, scale and offset included, so a caller who
  // wants the identity has to pass one in.
  AnglesToRotationMatrix(Vector(0, 0, 0), untouched);
  EXPECT_EQ(untouched, kSample);

  Matrix m;
  AnglesToRotationMatrix(Vector(M_PI / 2, 0, 0), m);
  ExpectNear(m.v1, Vector(1, 0, 0));
  ExpectNear(m.v2, Vector(0, 0, -1));
  ExpectNear(m.v3, Vector(0, 1, 0));
  ExpectNear(m.off, Vector());

  // Rz applies first, then Ry, then Rx.
  const Vector angles(0.3, -0.7, 1.1);
  // The matrix still holds the quarter turn from above; the comparison below holds only because
  // the call overwrites it rather than adding to it.
  AnglesToRotationMatrix(angles, m);
  Matrix rx, ry, rz;
  AnglesToRotationMatrix(Vector(angles.x, 0, 0), rx);
  AnglesToRotationMatrix(Vector(0, angles.y, 0), ry);
  AnglesToRotationMatrix(Vector(0, 0, angles.z), rz);
  const Vector p(1, 2, 3);
  ExpectNear(m * p, rx * (ry * (rz * p)));
}

TEST(MathMatrices, RotationBetweenVectors) {
  // Opposite directions have no single rotation axis, and the answer is the identity, so the first
  // vector is not turned onto the second. Equal directions give the identity as well.
  EXPECT_EQ(RotationBetweenVectors(Vector(0, 0, 1), Vector(0, 0, -1)), Matrix());
  EXPECT_EQ(RotationBetweenVectors(Vector(0, 1, 0), Vector(0, 1, 0)), Matrix());

  // Both vectors have length 1: (1, 2, 2) has length 3 before the division, and 0.36 + 0.64 = 1.
  const Vector a = Vector(1, 2, 2) / 3.0;
  const Vector b = Vector(0, -0.6, 0.8);
  const Matrix r = RotationBetweenVectors(a, b);
  ExpectNear(r * a, b);
  const Vector axis = Cross(a, b);
  // The axis perpendicular to both vectors must stay put; a rotation with an additional twist
  // could also take a to b.
  ExpectNear(r * axis, axis);
  ExpectNear(r.off, Vector());
  // A rotation keeps lengths and has determinant 1.
  EXPECT_NEAR(Dot(r.v1, Cross(r.v2, r.v3)), 1.0, 1e-9);
  EXPECT_NEAR(r.v1.GetLength(), 1.0, 1e-9);
}

TEST(MathMatrices, TextRoundTripAndBadText) {
  EXPECT_EQ(MatrixToString(Matrix()),
            "1.000000;0.000000;0.000000;0.000000;1.000000;0.000000;0.000000;0.000000;1.000000;0.000000;0.000000;"
            "0.000000");
  // The text lists the three axes and then the offset, and one closing semicolon is allowed.
  const Matrix parsed = ParseMatrix("1;0;0;0;1;0;0;0;1;5;6;7;");
  EXPECT_EQ(parsed.off, Vector(5, 6, 7));
  EXPECT_TRUE(IsIdentityRotation(parsed));
  EXPECT_TRUE(MatrixEqual(ParseMatrix(MatrixToString(kSample)), kSample));
  EXPECT_EQ(ParseMatrix(" 2x;0;0;0;1;0;0;0;1;0;0;0").v1, Vector(2, 0, 0));  // trailing characters ignored

  // Eleven numbers, thirteen, none, a word, an empty field and a value beyond the range of a
  // double. All give the identity, which a caller cannot tell from a valid identity text.
  const char* bad[] = {"1;0;0;0;1;0;0;0;1;5;6",     "1;0;0;0;1;0;0;0;1;5;6;7;8", "",
                       "1;0;0;0;1;0;0;0;1;5;six;7", "1;0;0;0;1;0;0;0;1;5;;7",    "1;0;0;0;1;0;0;0;1;5;1e999;7"};
  for (const char* text : bad) EXPECT_EQ(ParseMatrix(text), Matrix()) << text;
}

TEST(MathVectors, TrianglesAndSmallHelpers) {
  const Vector a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
  EXPECT_DOUBLE_EQ(TriangleArea(a, b, c), 2.0);
  EXPECT_EQ(TriangleNormal(a, b, c), Vector(0, 0, 1));
  // Two equal corners span no area, so the normal is the zero vector instead of a division by
  // zero.
  EXPECT_EQ(TriangleNormal(a, a, c), Vector());
  ExpectNear(TriangleCentroid(a, b, c), Vector(2.0 / 3, 2.0 / 3, 0), 1e-12);
  EXPECT_EQ(QuadCentroid(a, b, c, Vector(2, 2, 0)), Vector(1, 1, 0));
  EXPECT_FLOAT_EQ(PointDistance(Vector(1, 1, 1), Vector(4, 5, 1)), 5.0f);
  EXPECT_TRUE(IsNearZeroVector(Vector(9e-5, -9e-5, 0)));
  // The limit itself no longer counts as near zero: 9e-5 passes and 1e-4 does not.
  EXPECT_FALSE(IsNearZeroVector(Vector(0, 1e-4, 0)));
  Vector v(2, -4, 0);
  // Works in place and does not guard against zero, so the z component becomes infinite.
  InvertVectorComponents(v);
  EXPECT_EQ(v.x, 0.5);
  EXPECT_EQ(v.y, -0.25);
  EXPECT_TRUE(std::isinf(v.z));
  EXPECT_EQ(SafeRatio(BaseTime(3.0, 2.0)), 1.5);
}

TEST(MathVectors, Barycentric) {
  const Vector a(0, 0, 0), b(3, 0, 0), c(0, 3, 0);
  ExpectNear(BarycentricCoordinates(TriangleCentroid(a, b, c), a, b, c), Vector(1.0 / 3, 1.0 / 3, 1.0 / 3), 1e-12);
  // The weights come in corner order, so the corner b itself gives 0, 1, 0.
  ExpectNear(BarycentricCoordinates(b, a, b, c), Vector(0, 1, 0));
  // The three corners lie on one line. The zero vector that comes back is no valid set of weights,
  // since those add up to 1.
  EXPECT_EQ(BarycentricCoordinates(Vector(1, 1, 1), a, Vector(1, 1, 1), Vector(2, 2, 2)), Vector());
}

TEST(MathIor, RoundTripPerChannel) {
  const Vector r(0.9, 0.5, 0.2), g(0.1, 0.5, 0.9);
  Vector n, k, r2, g2;
  ReflectivityToComplexIor(r, g, n, k);
  ComplexIorToReflectivity(n, k, r2, g2);
  ExpectNear(r2, r, 1e-9);
  ExpectNear(g2, g, 1e-9);
  Float ns, ks;
  // The scalar form takes its outputs first. The inputs 0.5 and 0.5 are the y channel from above,
  // so the results must match n.y and k.y.
  ReflectivityToComplexIorScalar(ns, ks, 0.5, 0.5);
  EXPECT_DOUBLE_EQ(ns, n.y);
  EXPECT_DOUBLE_EQ(ks, k.y);
}

TEST(MathPrimitives, MatrixProduct) {
  Matrix out;
  EXPECT_EQ(MultiplyMatrices(out, Matrix(), kSample), kSample);
  EXPECT_EQ(MultiplyMatrices(out, kSample, Matrix()), kSample);
  const Matrix move(Vector(1, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
  const Matrix rotate(Vector(), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, 0, 1));
  // The rotation applies first: (1, 0, 0) turns to (0, 1, 0) and moves to (1, 1, 0). The other
  // order would give (0, 2, 0).
  MultiplyMatrices(out, move, rotate);
  EXPECT_EQ(out * Vector(1, 0, 0), Vector(1, 1, 0));
  const Vector p(2, -1, 4);
  ExpectNear(MultiplyMatrices(out, kSample, rotate) * p, kSample * (rotate * p));
}

TEST(MathSorting, KnotsAscend) {
  std::vector<CustomSplineKnot> knots(3);
  knots[0].position.x = 0.7;
  knots[1].position.x = 0.1;
  knots[2].position.x = 0.4;
  std::sort(knots.begin(), knots.end(), CompareSplineKnotX);
  EXPECT_EQ(knots[0].position.x, 0.1);
  EXPECT_EQ(knots[2].position.x, 0.7);
  std::vector<GradientKnot> gradient(2);
  gradient[0].pos = 1.0;
  gradient[1].pos = 0.5;
  std::sort(gradient.begin(), gradient.end(), CompareGradientKnotPosition);
  EXPECT_EQ(gradient[0].pos, 0.5);
  // The comparison is strict, which std::sort requires; equal positions must not count as less.
  EXPECT_FALSE(CompareGradientKnotPosition(gradient[0], gradient[0]));
}

}  // namespace math_utils_test
