/*
 * Provides the matrix, quaternion and scalar math for transforms, with translation in row 3 and
 * the projective terms in column 3. A matrix can be split into translation, rotation, scale, skew
 * and perspective, two such splits blended by a weight t, and the result multiplied back together.
 * Simpler blends work on the matrix entries directly. Further helpers separate a combined view and
 * projection, read near, far and field of view from a projection, and approximate trigonometry. No
 * state is kept between calls; randomFloat advances one that the caller owns.
 */
#include "dlr/display_lists/transform_math.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace DLR {

// The tolerance is absolute, whatever the size of the inputs, and a NaN on either side gives
// false.
bool nearlyEqual(float a, float b) {
    return std::fabs(a - b) < Epsilon;
}

namespace {

// The 2x2 minors of rows 0-1 (s) and rows 2-3 (c) that the determinant and
// the inverse are built from.
struct Minors {
    // Numbered by column pair, for s and c alike: 01, 02, 03, 12, 13, 23.
    float s0, s1, s2, s3, s4, s5;
    float c0, c1, c2, c3, c4, c5;

    explicit Minors(const float4x4 &m)
        : s0(m[0][0] * m[1][1] - m[1][0] * m[0][1]), s1(m[0][0] * m[1][2] - m[1][0] * m[0][2]),
          s2(m[0][0] * m[1][3] - m[1][0] * m[0][3]), s3(m[0][1] * m[1][2] - m[1][1] * m[0][2]),
          s4(m[0][1] * m[1][3] - m[1][1] * m[0][3]), s5(m[0][2] * m[1][3] - m[1][2] * m[0][3]),
          c0(m[2][0] * m[3][1] - m[3][0] * m[2][1]), c1(m[2][0] * m[3][2] - m[3][0] * m[2][2]),
          c2(m[2][0] * m[3][3] - m[3][0] * m[2][3]), c3(m[2][1] * m[3][2] - m[3][1] * m[2][2]),
          c4(m[2][1] * m[3][3] - m[3][1] * m[2][3]), c5(m[2][2] * m[3][3] - m[3][2] * m[2][3]) {}

    // Each s meets the c of the two columns it does not use: s0 (01) with c5 (23), s1 (02) with c4
    // (13).
    float determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

}  // namespace

float determinant4x4(const float4x4 &m) {
    return Minors(m).determinant();
}

// Builds the adjugate from the shared minors and multiplies it by the reciprocal determinant,
// which must not be 0; decomposeMatrix tests for that first.
float4x4 inverse4x4(const float4x4 &m) {
    const Minors k(m);
    const float s0 = k.s0, s1 = k.s1, s2 = k.s2, s3 = k.s3, s4 = k.s4, s5 = k.s5;
    const float c0 = k.c0, c1 = k.c1, c2 = k.c2, c3 = k.c3, c4 = k.c4, c5 = k.c5;
    const float inv = 1.0f / k.determinant();
    float4x4 r;
    r[0][0] = (m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) * inv;
    r[0][1] = (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) * inv;
    r[0][2] = (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) * inv;
    r[0][3] = (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) * inv;
    r[1][0] = (-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) * inv;
    r[1][1] = (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) * inv;
    r[1][2] = (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) * inv;
    r[1][3] = (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) * inv;
    r[2][0] = (m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) * inv;
    r[2][1] = (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) * inv;
    r[2][2] = (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) * inv;
    r[2][3] = (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) * inv;
    r[3][0] = (-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) * inv;
    r[3][1] = (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) * inv;
    r[3][2] = (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) * inv;
    r[3][3] = (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) * inv;
    return r;
}

// Splits m into parts that recomposeMatrix can multiply back, apart from the overall factor
// m[3][3]. Both early returns skip the line that sets valid, so check it before using the parts.
MatrixDecomposition decomposeMatrix(const float4x4 &m) {
    MatrixDecomposition d;
    if (nearlyEqual(m[3][3], 0.0f)) {
        return d;
    }
    float4x4 n;
    // Dividing by w brings the corner to 1: with w = 2, a translation of 10 becomes 5.
    const float w = m[3][3];
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            n[i][j] = m[i][j] / w;
        }
    }
    float4x4 p = n;
    p[0][3] = p[1][3] = p[2][3] = 0.0f;
    p[3][3] = 1.0f;
    // The scales below are divisors, so a flattened matrix has to stop here. The test sees the
    // product of the scales: a uniform scale of 0.01 has a determinant of 0.000001.
    if (nearlyEqual(determinant4x4(p), 0.0f)) {
        return d;
    }

    if (nearlyEqual(n[0][3], 0.0f) && nearlyEqual(n[1][3], 0.0f) && nearlyEqual(n[2][3], 0.0f)) {
        d.perspective = float4(0, 0, 0, 1);
    } else {
        const float4 r(n[0][3], n[1][3], n[2][3], n[3][3]);
        // The projective column solved against the affine part (P^-1 r), so
        // that P x Pp gives the column back when the parts are recomposed.
        const float4x4 pi = inverse4x4(p);
        for (int j = 0; j < 4; j++) {
            d.perspective[j] = pi[j][0] * r[0] + pi[j][1] * r[1] + pi[j][2] * r[2] + pi[j][3] * r[3];
        }
        n[0][3] = n[1][3] = n[2][3] = 0.0f;
        n[3][3] = 1.0f;
    }

    d.translation = float4(n[3][0], n[3][1], n[3][2], 1.0f);

    float3 r0 = xyz(n[0]), r1 = xyz(n[1]), r2 = xyz(n[2]);
    // Gram-Schmidt over the rows: a row loses its parts along the earlier rows, and those parts
    // become the skew. Rows (2,0,0), (3,4,0) and (0,0,5) give scales 2, 4 and 5 and a skew.z of 3
    // / 4 = 0.75.
    d.scale.x = length3(r0);
    r0 = r0 / d.scale.x;
    d.skew.z = dot3(r0, r1);
    r1 = r1 - r0 * d.skew.z;
    d.scale.y = length3(r1);
    r1 = r1 / d.scale.y;
    d.skew.z /= d.scale.y;
    d.skew.y = dot3(r0, r2);
    r2 = r2 - r0 * d.skew.y;
    d.skew.x = dot3(r1, r2);
    r2 = r2 - r1 * d.skew.x;
    d.scale.z = length3(r2);
    r2 = r2 / d.scale.z;
    d.skew.y /= d.scale.z;
    d.skew.x /= d.scale.z;

    // A mirrored basis is no rotation and has no quaternion. Negating three rows flips the
    // handedness, and negating the scales with them keeps the product unchanged. A mirror in x
    // becomes scale (-1,-1,-1) with a half turn about x.
    if (dot3(r0, cross3(r1, r2)) < 0.0f) {
        d.negativeDeterminant = true;
        d.scale = float4(-d.scale.x, -d.scale.y, -d.scale.z, d.scale.w);
        r0 = -r0;
        r1 = -r1;
        r2 = -r2;
    }

    const float3 rows[3] = {r0, r1, r2};
    auto R = [&](int i, int j) { return rows[i][j]; };
    const float trace = R(0, 0) + R(1, 1) + R(2, 2);
    quaternion &q = d.rotation;
    // trace + 1 equals 4w², so a positive trace keeps w well away from 0 as a divisor.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f);
        q.w = 0.5f * s;
        s = 0.5f / s;
        q.x = s * (R(1, 2) - R(2, 1));
        q.y = s * (R(2, 0) - R(0, 2));
        q.z = s * (R(0, 1) - R(1, 0));
    } else {
        // Otherwise the largest diagonal entry picks the component to solve first, which keeps the
        // divisor large. A half turn about x has the diagonal (1,-1,-1), so i is 0, s is 2 and q.x
        // is 1.
        int i = R(0, 0) < R(1, 1) ? 1 : 0;
        if (R(2, 2) > R(i, i)) {
            i = 2;
        }
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;
        float s = std::sqrt(R(i, i) - R(j, j) - R(k, k) + 1.0f);
        q[i] = 0.5f * s;
        s = 0.5f / s;
        q[j] = s * (R(i, j) + R(j, i));
        q[k] = s * (R(i, k) + R(k, i));
        q.w = s * (R(j, k) - R(k, j));
    }
    d.valid = true;
    return d;
}

// Multiplies from the left, so the product reads scale, skew, rotation, translation, perspective,
// the reverse of the order in which decomposeMatrix removes them.
float4x4 recomposeMatrix(const MatrixDecomposition &d) {
    float4x4 result = float4x4::identity();
    for (int i = 0; i < 4; i++) {
        result[i][3] = d.perspective[i];
    }
    result = matrixTranslation(xyz(d.translation)) * result;
    result = quaternionToMatrix(d.rotation) * result;
    // The order x, y, z matters: row 2 must take its share of row 1 before skew.z changes row 1.
    if (std::fabs(d.skew.x) > 0.0f) {
        float4x4 k = float4x4::identity();
        k[2] = float4(0, d.skew.x, 1, 0);
        result = k * result;
    }
    if (std::fabs(d.skew.y) > 0.0f) {
        float4x4 k = float4x4::identity();
        k[2] = float4(d.skew.y, 0, 1, 0);
        result = k * result;
    }
    if (std::fabs(d.skew.z) > 0.0f) {
        float4x4 k = float4x4::identity();
        k[1] = float4(d.skew.z, 1, 0, 0);
        result = k * result;
    }
    return matrixScale(xyz(d.scale)) * result;
}

namespace {

// Blends x, y, z; the fourth lane keeps prev's value.
float4 blend3(const float4 &prev, const float4 &cur, float t) {
    return {prev.x + (cur.x - prev.x) * t, prev.y + (cur.y - prev.y) * t, prev.z + (cur.z - prev.z) * t, prev.w};
}

}  // namespace

// A part that is switched off comes from cur. valid is set whatever the inputs hold, so both
// decompositions must be checked before the call.
MatrixDecomposition interpolateDecomposition(const MatrixDecomposition &prev, const MatrixDecomposition &cur, float t,
                                             bool translation, bool rotation, bool scale, bool skew, bool perspective,
                                             bool slerp) {
    MatrixDecomposition r;
    r.translation = translation ? blend3(prev.translation, cur.translation, t) : cur.translation;
    if (rotation) {
        float d = dot4(prev.rotation, cur.rotation);
        quaternion target = cur.rotation;
        // q and -q are the same rotation, so cur is negated when the dot product is not positive,
        // to take the shorter way: -0.8 becomes 0.8.
        if (!(d > 0.0f)) {
            target = -cur.rotation;
            d = dot4(prev.rotation, target);
        }
        float s = t;
        if (slerp) {
            // Rounding can push the dot product of unit quaternions just past 1, where approxAcos
            // returns NaN.
            const float theta = approxAcos(std::clamp(d, -1.0f, 1.0f));
            const float sinTheta = approxSin(theta);
            if (sinTheta != 0.0f) {
                s = approxSin(t * theta) / sinTheta;
            }
        }
        r.rotation = normalize4(prev.rotation + (target - prev.rotation) * s);
    } else {
        r.rotation = cur.rotation;
    }
    r.scale = scale ? blend3(prev.scale, cur.scale, t) : cur.scale;
    r.skew = skew ? blend3(prev.skew, cur.skew, t) : cur.skew;
    r.perspective = perspective ? prev.perspective + (cur.perspective - prev.perspective) * t : cur.perspective;
    r.valid = true;
    // The sign of a mirrored matrix is already in the scale, and recomposeMatrix does not read
    // this flag.
    r.negativeDeterminant = false;
    return r;
}

// Rows 0 to 2 follow rotationScale, row 3 follows translation, and column 3 follows perspective in
// all four rows. Entries not chosen keep cur's values.
float4x4 interpolateMatrixParts(const float4x4 &prev, const float4x4 &cur, float t, bool translation, bool rotationScale,
                                bool perspective) {
    float4x4 r = cur;
    auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    for (int i = 0; i < 4; i++) {
        const bool blendRow = i < 3 ? rotationScale : translation;
        if (blendRow) {
            for (int j = 0; j < 3; j++) {
                r[i][j] = lerp(prev[i][j], cur[i][j]);
            }
        }
        if (perspective) {
            r[i][3] = lerp(prev[i][3], cur[i][3]);
        }
    }
    return r;
}

// Entries are blended one by one, so rotations lose length on the way: halfway through a half turn
// about z, the x and y rows cancel to 0.
float4x4 lerpMatrix(const float4x4 &prev, const float4x4 &cur, float t) {
    float4x4 r;
    for (int i = 0; i < 4; i++) {
        r[i] = prev[i] + (cur[i] - prev[i]) * t;
    }
    return r;
}

// Expects a unit quaternion. The layout matches the quaternion extraction in decomposeMatrix,
// where R(1, 2) - R(2, 1) gives 4xw; changing the signs in one place requires the other.
float4x4 quaternionToMatrix(const quaternion &q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    float4x4 m;
    m[0] = float4(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0);
    m[1] = float4(2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0);
    m[2] = float4(2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0);
    m[3] = float4(0, 0, 0, 1);
    return m;
}

// The product turns by r first and then by q. As matrices from quaternionToMatrix, this is r's
// matrix times q's.
quaternion quaternionMultiply(const quaternion &q, const quaternion &r) {
    const float3 qv = xyz(q), rv = xyz(r);
    const float3 v = rv * q.w + qv * r.w + cross3(qv, rv);
    return {v.x, v.y, v.z, q.w * r.w - dot3(qv, rv)};
}

// The axis must have unit length and the angle is in radians; the half angle turns pi about z into
// (0, 0, 1, 0), up to rounding.
quaternion quaternionFromAxisAngle(const float3 &axis, float angle) {
    const float s = std::sin(angle * 0.5f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

float3x3 makeFloat3x3(const float4x4 &m) {
    float3x3 r;
    for (int i = 0; i < 3; i++) {
        r[i] = float4(m[i].x, m[i].y, m[i].z, 0);
    }
    return r;
}

// Rows must not be zero, as the division by their length would give NaN.
float3x3 normalizeRows3x3(const float3x3 &a) {
    float3x3 r;
    for (int i = 0; i < 3; i++) {
        const float len = length3(xyz(a[i]));
        r[i] = float4(a[i].x / len, a[i].y / len, a[i].z / len, 0);
    }
    return r;
}

// Needs linearly independent rows, since det is a divisor.
float3x3 inverse3x3(const float3x3 &a) {
    const float3 r0 = xyz(a[0]), r1 = xyz(a[1]), r2 = xyz(a[2]);
    const float3 c0 = cross3(r1, r2), c1 = cross3(r2, r0), c2 = cross3(r0, r1);
    const float det = dot3(r0, c0);
    // The inverse's columns are the cross products over the determinant.
    float3x3 r;
    r[0] = float4(c0.x / det, c1.x / det, c2.x / det, 0);
    r[1] = float4(c0.y / det, c1.y / det, c2.y / det, 0);
    r[2] = float4(c0.z / det, c1.z / det, c2.z / det, 0);
    return r;
}

float trace3x3(const float3x3 &a) {
    return a[0][0] + a[1][1] + a[2][2];
}

float4x4 matrixTranslation(const float3 &t) {
    float4x4 m = float4x4::identity();
    m[3] = float4(t.x, t.y, t.z, 1);
    return m;
}

float4x4 matrixScale(const float3 &s) {
    float4x4 m = float4x4::identity();
    m[0][0] = s.x;
    m[1][1] = s.y;
    m[2][2] = s.z;
    return m;
}

float4x4 matrixUniformScale(float s) {
    return matrixScale(float3(s, s, s));
}

// The three rotation builders give the transpose of quaternionToMatrix for the same axis and
// angle: entry [0][1] about z is -sin(a) here and +sin(a) there.
float3x3 matrixRotationX(float a) {
    float3x3 m = float3x3::identity();
    m[1][1] = std::cos(a);
    m[1][2] = -std::sin(a);
    m[2][1] = std::sin(a);
    m[2][2] = std::cos(a);
    return m;
}

float3x3 matrixRotationY(float a) {
    float3x3 m = float3x3::identity();
    m[0][0] = std::cos(a);
    m[0][2] = std::sin(a);
    m[2][0] = -std::sin(a);
    m[2][2] = std::cos(a);
    return m;
}

float3x3 matrixRotationZ(float a) {
    float3x3 m = float3x3::identity();
    m[0][0] = std::cos(a);
    m[0][1] = -std::sin(a);
    m[1][0] = std::sin(a);
    m[1][1] = std::cos(a);
    return m;
}

// A NaN entry makes the sum NaN, and a test of it against a limit is then false.
float matrixDifference(const float4x4 &a, const float4x4 &b) {
    float sum = 0.0f;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            sum += std::fabs(a[i][j] - b[i][j]);
        }
    }
    return sum;
}

bool matrixHasNaN(const float4x4 &m) {
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            if (std::isnan(m[i][j])) {
                return true;
            }
        }
    }
    return false;
}

// Compared exactly, without tolerance, so even a uniformly scaled affine matrix with a corner of 2
// fails.
bool isAffineMatrix(const float4x4 &m) {
    return m[0][3] == 0.0f && m[1][3] == 0.0f && m[2][3] == 0.0f && m[3][3] == 1.0f;
}

bool isIdentityMatrix(const float4x4 &m) {
    return m == float4x4::identity();
}

// The corner is 0 in a plain perspective projection and 1 in an affine matrix. A view 100 units
// back combined with a perspective projection gives 100, which is neither.
bool isCombinedViewProjection(const float4x4 &m) {
    return std::fabs(m[3][3]) >= 1e-6f && std::fabs(1.0f - m[3][3]) >= 1e-6f;
}

// Finds view and projection with view x projection = m, assuming a perspective projection with -1
// in [2][3]. That entry makes column 3 of m the negated column 2 of the view.
void splitViewProjection(const float4x4 &m, float4x4 &view, float4x4 &projection) {
    view = float4x4::identity();
    projection = float4x4::identity();
    projection[2][3] = -1.0f;
    projection[3][3] = 0.0f;
    for (int i = 0; i < 4; i++) {
        view[i][2] = -m[i][3];
    }
    // Solved from row 0, where the view's last entry is 0; row 3, where it is 1, then gives the
    // offset.
    projection[2][2] = m[0][2] / view[0][2];
    projection[3][2] = m[3][2] - projection[2][2] * view[3][2];
    // A view's rotation columns have unit length, so the length of m's column is the projection's
    // scale.
    const float sx = std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0]);
    const float sy = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1] + m[2][1] * m[2][1]);
    projection[0][0] = sx;
    projection[1][1] = sy;
    for (int i = 0; i < 4; i++) {
        view[i][0] = m[i][0] / sx;
        view[i][1] = m[i][1] / sy;
    }
    // When row 0 has no depth part, projection[2][2] is 0 / 0. The fallback still multiplies back
    // to m.
    if (matrixHasNaN(view) || matrixHasNaN(projection)) {
        view = float4x4::identity();
        projection = m;
    }
}

namespace {

// A plain comparison, so a NaN passes through.
float atLeast(float v, float floor) {
    return v < floor ? floor : v;
}

}  // namespace

// Solves for the depth at clip z = -w; projectionFarPlane does the same for z = w. With near 1 and
// far 3, [2][2] is -2 and [3][2] is -3, giving -3 / -3 = 1 and -3 / -1 = 3.
float projectionNearPlane(const float4x4 &p) {
    return atLeast((p[3][2] + p[3][3]) / (p[2][2] + p[2][3]), 1e-5f);
}

float projectionFarPlane(const float4x4 &p) {
    return atLeast((p[3][2] - p[3][3]) / (p[2][2] - p[2][3]), 1e-4f);
}

// Vertical angle in radians: a [1][1] of 1 with -1 in [2][3] gives 2 * atan(1), or 90 degrees.
float projectionFieldOfView(const float4x4 &p) {
    return atLeast(2.0f * std::atan(-p[2][3] / p[1][1]), 0.01f);
}

// Returns the weights of b and c; a's is 1 minus both. For a (0,0), b (4,0), c (0,4) and p (1,2),
// d is 16 and the weights are 0.25 and 0.5. d is twice the signed area, so the corners must not
// lie on one line.
float2 barycentricWeights2D(const float2 &p, const float2 &a, const float2 &b, const float2 &c) {
    const float d = b.x * c.y - c.x * b.y + a.x * (b.y - c.y) + a.y * (c.x - b.x);
    const float wb = (c.x * a.y - a.x * c.y + (c.y - a.y) * p.x + (a.x - c.x) * p.y) / d;
    const float wc = (a.x * b.y - b.x * a.y + (a.y - b.y) * p.x + (b.x - a.x) * p.y) / d;
    return {wb, wc};
}

// The state wraps modulo 2^32, and its low 24 bits, which a float holds exactly, give a value from
// 0 up to but not including 1.
float randomFloat(uint32_t &state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state & 0xFFFFFF) * (1.0f / 16777216.0f);
}

// The polynomial covers 0 to 1, and negative inputs are mirrored through acos(-x) = pi - acos(x).
// Inputs beyond 1 in size give NaN.
float approxAcos(float x) {
    const float a = std::fabs(x);
    if (a > 1.0f) {
        return std::nanf("");
    }
    float poly = -0.0043601324f;
    poly = poly * a + 0.019467467f;
    poly = poly * a - 0.04513027f;
    poly = poly * a + 0.08797309f;
    poly = poly * a - 0.21453293f;
    poly = poly * a + 1.5707964f;
    const float t = std::sqrt(1.0f - a) * poly;
    return x >= 0.0f ? t : Pi - t;
}

float approxSin(float x) {
    const float turns = x / TwoPi;
    const float whole = std::trunc(turns);
    // Rounds to the nearest whole turn, leaving r between about -pi and pi. For x = 5, turns is
    // 0.796, n is 1 and r is -1.283.
    const float n = whole + std::trunc((turns - whole) * 1.9999999f);
    float r = x - n * TwoPi;
    // The polynomial is meant for a quarter turn either way, so r is reflected by sin(pi - r) =
    // sin(r): 3 becomes 0.1416.
    if (r > HalfPi) {
        r = Pi - r;
    }
    if (r < -HalfPi) {
        r = -Pi - r;
    }
    const float r2 = r * r;
    return r * (1.0f + r2 * (-0.16665578f + r2 * (0.008310938f - 0.00018447748f * r2)));
}

float approxCos(float x) {
    return approxSin(HalfPi - x);
}

void float3ToJson(nlohmann::json &j, const float3 &v) {
    j = nlohmann::json::array({v.x, v.y, v.z});
}

void float4ToJson(nlohmann::json &j, const float4 &v) {
    j = nlohmann::json::array({v.x, v.y, v.z, v.w});
}

// Throws when j is not an array, has too few elements or holds a non-number; extra elements are
// ignored.
float3 float3FromJson(const nlohmann::json &j) {
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}

float4 float4FromJson(const nlohmann::json &j) {
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.at(3).get<float>()};
}

}  // namespace DLR
