/*
 * Provides plain value types for vectors and matrices, with inline arithmetic that returns new
 * values and leaves its operands unchanged. Matrix rows are float4, so the matrix product works
 * through the indexed lanes of both operands. The shorter vectors compare only their named lanes,
 * whereas float4 and both matrices compare every lane they store.
 */
#pragma once
// Small vector and matrix types. Every vector is held in four lanes; the
// spare lanes of the shorter ones are 0 or ignored. Matrices are row-major
// and used with row vectors (p' = p x M, translation in row 3).
#include <cmath>
#include <cstdint>

namespace DLR {

struct float4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    constexpr float4() = default;
    constexpr float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // Lanes are reached by offset from x, so the four members must stay adjacent and in this
    // order. The index is unchecked and must be 0 to 3.
    float &operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    friend bool operator==(const float4 &, const float4 &) = default;
};

struct float3 {
    float x = 0.0f, y = 0.0f, z = 0.0f, spare = 0.0f;

    constexpr float3() = default;
    constexpr float3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Index 3 reaches the spare lane, which equality ignores.
    float &operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    // Written out rather than defaulted so that spare takes no part in the result.
    friend bool operator==(const float3 &a, const float3 &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

struct float2 {
    // Two spare floats bring the size to that of float4.
    float x = 0.0f, y = 0.0f, spare[2] = {};

    constexpr float2() = default;
    constexpr float2(float x_, float y_) : x(x_), y(y_) {}
    friend bool operator==(const float2 &a, const float2 &b) { return a.x == b.x && a.y == b.y; }
};

struct uint2 {
    uint32_t x = 0, y = 0, spare[2] = {};

    constexpr uint2() = default;
    constexpr uint2(uint32_t x_, uint32_t y_) : x(x_), y(y_) {}
    friend bool operator==(const uint2 &a, const uint2 &b) { return a.x == b.x && a.y == b.y; }
};

struct int2 {
    int32_t x = 0, y = 0, spare[2] = {};

    constexpr int2() = default;
    constexpr int2(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    friend bool operator==(const int2 &a, const int2 &b) { return a.x == b.x && a.y == b.y; }
};

// (x, y, z, w) with w the real part.
using quaternion = float4;

// Three rows whose fourth lane is 0.
struct float3x3 {
    float4 rows[3];

    float4 &operator[](int r) { return rows[r]; }
    const float4 &operator[](int r) const { return rows[r]; }
    // Fourth lanes are compared too, so a stray value there makes two otherwise equal matrices
    // differ.
    friend bool operator==(const float3x3 &, const float3x3 &) = default;

    static constexpr float3x3 identity() {
        return {{float4(1, 0, 0, 0), float4(0, 1, 0, 0), float4(0, 0, 1, 0)}};
    }
};

// M[r][c] is lane c of row r; row 0 first.
struct float4x4 {
    float4 rows[4];

    float4 &operator[](int r) { return rows[r]; }
    const float4 &operator[](int r) const { return rows[r]; }
    friend bool operator==(const float4x4 &, const float4x4 &) = default;

    static constexpr float4x4 identity() {
        return {{float4(1, 0, 0, 0), float4(0, 1, 0, 0), float4(0, 0, 1, 0), float4(0, 0, 0, 1)}};
    }
};

// Lane-wise arithmetic on four lanes.
inline float4 operator+(const float4 &a, const float4 &b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline float4 operator-(const float4 &a, const float4 &b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline float4 operator-(const float4 &a) { return {-a.x, -a.y, -a.z, -a.w}; }
inline float4 operator*(const float4 &a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float dot4(const float4 &a, const float4 &b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Needs a non-zero length: four zero lanes give an infinite factor and NaN results. (0, 0, 3, 4)
// has length 5 and becomes (0, 0, 0.6, 0.8).
inline float4 normalize4(const float4 &a) { return a * (1.0f / std::sqrt(dot4(a, a))); }

// Three-lane arithmetic; the spare lane stays 0.
inline float3 operator+(const float3 &a, const float3 &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline float3 operator-(const float3 &a, const float3 &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline float3 operator-(const float3 &a) { return {-a.x, -a.y, -a.z}; }
inline float3 operator*(const float3 &a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float3 operator/(const float3 &a, float s) { return {a.x / s, a.y / s, a.z / s}; }
inline float dot3(const float3 &a, const float3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float length3(const float3 &a) { return std::sqrt(dot3(a, a)); }
// Operand order matters, as swapping them negates the result: (1, 0, 0) with (0, 1, 0) gives (0,
// 0, 1).
inline float3 cross3(const float3 &a, const float3 &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Drops w without dividing by it.
inline float3 xyz(const float4 &a) { return {a.x, a.y, a.z}; }

// A x B: A applies first.
inline float4x4 operator*(const float4x4 &a, const float4x4 &b) {
    float4x4 r;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            // Row i of A is carried through B as a row vector. With A scaling x by 2 and B moving
            // x by 5, r[0][0] is 2 and r[3][0] is 5, so x = 1 becomes 7.
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
        }
    }
    return r;
}

}  // namespace DLR
