/*
 * Builds rotation matrices from Euler degrees, turns them back into angles, and inverts a scaled
 * rotation with a translation. The two conversions must agree on the product ry * rx * rz, because
 * eulerFromRotation reads its angles from fixed cells of that product.
 */
#include "platform/engine/math.h"

#include <algorithm>
#include <numbers>

namespace engine {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
}

Matrix3 Matrix3::operator*(const Matrix3& o) const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    return r;
}

Matrix3 rotationFromEuler(const Vector3& d) {
    const float cx = std::cos(d.x * kDegToRad), sx = std::sin(d.x * kDegToRad);
    const float cy = std::cos(d.y * kDegToRad), sy = std::sin(d.y * kDegToRad);
    const float cz = std::cos(d.z * kDegToRad), sz = std::sin(d.z * kDegToRad);
    Matrix3 rx, ry, rz;
    rx.m[1][1] = cx, rx.m[1][2] = -sx, rx.m[2][1] = sx, rx.m[2][2] = cx;
    ry.m[0][0] = cy, ry.m[0][2] = sy, ry.m[2][0] = -sy, ry.m[2][2] = cy;
    rz.m[0][0] = cz, rz.m[0][1] = -sz, rz.m[1][0] = sz, rz.m[1][1] = cz;
    return ry * rx * rz;
}

Vector3 eulerFromRotation(const Matrix3& r) {
    // In that product m[1][2] is -sin x. The clamp keeps a rounded value such as 1.0000001 from
    // making asin return NaN.
    const float sx = std::clamp(-r.m[1][2], -1.0f, 1.0f);
    Vector3 e;
    e.x = std::asin(sx) / kDegToRad;
    if (std::abs(sx) < 0.9999f) {
        e.y = std::atan2(r.m[0][2], r.m[2][2]) / kDegToRad;
        e.z = std::atan2(r.m[1][0], r.m[1][1]) / kDegToRad;
    } else {
        // Gimbal lock: fold the whole turn about the vertical axis into y.
        e.y = std::atan2(-r.m[2][0], r.m[0][0]) / kDegToRad;
        // At x = 90 only the difference y - z can be recovered, so (90, 30, 10) comes back as (90,
        // 20, 0).
        e.z = 0;
    }
    return e;
}

Affine Affine::inverse() const {
    // linear = R * S with S diagonal: the inverse is S^-1 * R^T. Recover S from the column lengths.
    Affine inv;
    float scale[3];
    for (int j = 0; j < 3; ++j) {
        const float len2 =
            linear.m[0][j] * linear.m[0][j] + linear.m[1][j] * linear.m[1][j] + linear.m[2][j] * linear.m[2][j];
        // The transposed column still carries its scale, so dividing by the squared length leaves
        // the reciprocal: for scale 2, 2 / 4 = 0.5. This relies on the columns being
        // perpendicular.
        scale[j] = len2 > 0 ? 1.0f / len2 : 0.0f;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) inv.linear.m[i][j] = linear.m[j][i] * scale[i];
    const Vector3 t = inv.linear * translation;
    inv.translation = {-t.x, -t.y, -t.z};
    return inv;
}

}  // namespace engine
