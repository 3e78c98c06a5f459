// Small vector arithmetic in (ac, bc, J) coordinates shared by the boundary code.
#pragma once

#include <cmath>
#include <optional>

#include "colour/gamut_boundary.h"

namespace vz {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;  // ac, bc, J
    friend Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(double s, const Vec3& a) { return {s * a.x, s * a.y, s * a.z}; }
};

inline constexpr Vec3 kCentre{0.0, 0.0, 50.0};

inline Vec3 toVec(const GamutPoint& p) { return {p.ac, p.bc, p.j}; }
inline GamutPoint fromVec(const Vec3& v) { return {v.z, v.x, v.y}; }
inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const Vec3& a) { return std::sqrt(dot(a, a)); }

// Limits v to [low, high] the way the system does: first from below, then from
// above, and a value that is not a number stays as it is.
inline double limited(double v, double low, double high) {
    if (v < low) v = low;
    if (v > high) v = high;
    return v;
}

// Where the line through a and b meets the plane {x : n . (x - origin) = 0};
// nullopt when the line runs parallel to the plane.
inline std::optional<Vec3> planeCrossing(const Vec3& a, const Vec3& b, const Vec3& n, const Vec3& origin) {
    double da = dot(n, a - origin), db = dot(n, b - origin);
    double denominator = da - db;
    if (!(std::abs(denominator) > 1e-12)) return std::nullopt;
    return a + (da / denominator) * (b - a);
}

}  // namespace vz
