#pragma once

#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    friend bool operator==(const Vector2&, const Vector2&) = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    friend bool operator==(const Vector3&, const Vector3&) = default;
};

inline float distance(const Vector3& a, const Vector3& b) {
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

/// Red, green, blue, alpha in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

/// A world-space axis-aligned box.
struct Bounds {
    Vector3 min, max;
    Vector3 center() const { return (min + max) * 0.5f; }
};

/// Row-major 3x3 matrix; enough for the rotations and scales of a 2D scene graph.
struct Matrix3 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    Vector3 operator*(const Vector3& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Matrix3 operator*(const Matrix3& o) const;
};

/// Rotation from Euler degrees, applied about z, then x, then y.
Matrix3 rotationFromEuler(const Vector3& degrees);
/// The Euler degrees (z, x, y order) of a pure rotation matrix.
Vector3 eulerFromRotation(const Matrix3& r);

/// A position, rotation and scale, composed as T * R * S.
struct Affine {
    Matrix3 linear;
    Vector3 translation;

    Vector3 apply(const Vector3& p) const { return linear * p + translation; }
    Affine operator*(const Affine& o) const { return {linear * o.linear, linear * o.translation + translation}; }
    /// Inverse; a zero scale axis maps to zero instead of infinity.
    Affine inverse() const;
};

}  // namespace engine
