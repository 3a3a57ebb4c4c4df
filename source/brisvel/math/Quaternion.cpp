#include "brisvel/math/Quaternion.h"

#include <cmath>

namespace brisvel {

namespace {

// Divides by the length when it is 0.0001 or more, else multiplies by 10000.
void NormalizeBlend(Quaternion* q) {
    f32 len = std::sqrt(Quaternion_Dot(*q, *q));
    f32 k = len >= 0.0001f ? 1.0f / len : 10000.0f;
    q->x *= k;
    q->y *= k;
    q->z *= k;
    q->w *= k;
}

}  // namespace

void Quaternion::build(const Vector3& axis, f32 angle) {
    f32 s = std::sin(angle * 0.5f);
    x = axis.x * s;
    y = axis.y * s;
    z = axis.z * s;
    w = std::cos(angle * 0.5f);
}

void Quaternion::getMatrix(Matrix* out) const {
    f32* m = out->m;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y + z * w);
    m[2] = 2.0f * (x * z - y * w);
    m[3] = 0.0f;
    m[4] = 2.0f * (x * y - z * w);
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * (y * z + x * w);
    m[7] = 0.0f;
    m[8] = 2.0f * (x * z + y * w);
    m[9] = 2.0f * (y * z - x * w);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

void Quaternion::build(const Matrix& mat) {
    const f32* m = mat.m;
    f32 cw = m[0] + m[5] + m[10] + m[15];
    f32 cx = m[0] - m[5] - m[10] + m[15];
    f32 cy = m[5] - m[0] - m[10] + m[15];
    f32 cz = m[10] - m[0] - m[5] + m[15];
    // The largest of x, y, z, ties going to z before y before x; w only when strictly greater.
    int pick = 2;
    f32 best = cz;
    if (cy > best) { pick = 1; best = cy; }
    if (cx > best) { pick = 0; best = cx; }
    if (cw > best) { pick = 3; best = cw; }
    if (!(best > 0.0f)) {
        // Not a rotation (a zero or broken matrix): the identity rather than NaNs.
        set(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    f32 s = 0.5f * std::sqrt(best);
    f32 q = 0.25f / s;
    switch (pick) {
        case 3:
            x = (m[6] - m[9]) * q;
            y = (m[8] - m[2]) * q;
            z = (m[1] - m[4]) * q;
            w = s;
            break;
        case 0:
            x = s;
            y = (m[1] + m[4]) * q;
            z = (m[8] + m[2]) * q;
            w = (m[6] - m[9]) * q;
            break;
        case 1:
            x = (m[1] + m[4]) * q;
            y = s;
            z = (m[6] + m[9]) * q;
            w = (m[8] - m[2]) * q;
            break;
        default:
            x = (m[8] + m[2]) * q;
            y = (m[6] + m[9]) * q;
            z = s;
            w = (m[1] - m[4]) * q;
            break;
    }
}

void Quaternion_Mul(Quaternion* out, const Quaternion& a, const Quaternion& b) {
    Quaternion r(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                 a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                 a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                 a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    *out = r;
}

void Quaternion_Interpolate(Quaternion* out, const Quaternion& a, const Quaternion& b, f32 t) {
    Quaternion r;
    if (Quaternion_Dot(a, b) < 0.0f) {
        r.set(-a.x + (b.x + a.x) * t, -a.y + (b.y + a.y) * t, -a.z + (b.z + a.z) * t, -a.w + (b.w + a.w) * t);
    } else {
        r.set(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t);
    }
    NormalizeBlend(&r);
    *out = r;
}

void Quaternion_Slerp(Quaternion* out, const Quaternion& a, const Quaternion& bIn, f32 t) {
    // q and -q are the same rotation: turn b to a's side so that the blend takes the
    // short way (and stays away from the antipodal singularity at d = -1).
    Quaternion b = bIn;
    f32 d = Quaternion_Dot(a, b);
    if (d < 0.0f) {
        b.set(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }
    Quaternion r;
    if (d > 0.9995f) {
        r.set(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t);
        NormalizeBlend(&r);
        *out = r;
        return;
    }
    if (d > 1.0f) d = 1.0f;
    f32 theta = std::acos(d);
    Quaternion v(b.x - a.x * d, b.y - a.y * d, b.z - a.z * d, b.w - a.w * d);
    NormalizeBlend(&v);
    f32 c = std::cos(theta * t), s = std::sin(theta * t);
    out->set(a.x * c + v.x * s, a.y * c + v.y * s, a.z * c + v.z * s, a.w * c + v.w * s);
}

}  // namespace brisvel
