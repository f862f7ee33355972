#include "CreatureField.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Polynomial smooth minimum: a union whose seam is rounded over a width of k.
float smoothUnion(float a, float b, float k)
{
    if (k <= 0.0f)
    {
        return std::min(a, b);
    }
    const float h = std::max(k - std::fabs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

Vec3 bezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t)
{
    const float s = 1.0f - t;
    return p0 * (s * s * s) + p1 * (3.0f * s * s * t) + p2 * (3.0f * s * t * t) + p3 * (t * t * t);
}

Vec3 bezierTangent(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t)
{
    const float s = 1.0f - t;
    return (p1 - p0) * (3.0f * s * s) + (p2 - p1) * (6.0f * s * t) + (p3 - p2) * (3.0f * t * t);
}

Vec3 mirrorZ(const Vec3& p, float side)
{
    return {p.x, p.y, p.z * side};
}

constexpr float SCALE_AMPLITUDE = 0.009f;
constexpr float CREASE_AMPLITUDE = 0.004f;

} // namespace

CreatureField::CreatureField() : noise(0x7e55a100u)
{
    // Torso: chest, belly and hips blended into one body.
    addEllipsoid({0.0f, 0.0f, 0.0f}, {1.1f, 0.6f, 0.56f}, 0.0f);
    addEllipsoid({0.7f, 0.08f, 0.0f}, {0.55f, 0.52f, 0.5f}, 0.25f);
    addEllipsoid({-0.72f, 0.02f, 0.0f}, {0.58f, 0.5f, 0.56f}, 0.25f);
    addEllipsoid({0.05f, -0.2f, 0.0f}, {0.85f, 0.42f, 0.5f}, 0.2f);

    // Neck rising to the head.
    const Vec3 neck0(0.85f, 0.25f, 0.0f), neck1(1.3f, 0.55f, 0.0f), neck2(1.5f, 1.05f, 0.02f),
        neck3(1.8f, 1.36f, 0.05f);
    addTube(neck0, neck1, neck2, neck3, 0.42f, 0.19f, 10, 0.12f, 0.012f);

    // Head: skull, snout, lower jaw, brows, eyes, horns.
    addEllipsoid({1.95f, 1.42f, 0.05f}, {0.34f, 0.24f, 0.23f}, 0.1f);
    addRoundCone({2.05f, 1.4f, 0.05f}, {2.52f, 1.27f, 0.05f}, 0.19f, 0.105f, 0.08f);
    addRoundCone({1.85f, 1.24f, 0.05f}, {2.42f, 1.13f, 0.05f}, 0.13f, 0.07f, 0.06f);
    for (const float side : {-1.0f, 1.0f})
    {
        addEllipsoid({2.06f, 1.55f, 0.05f + 0.13f * side}, {0.13f, 0.05f, 0.06f}, 0.05f);
        addEllipsoid({2.13f, 1.5f, 0.05f + 0.16f * side}, {0.055f, 0.055f, 0.055f}, 0.015f);
        addRoundCone({1.92f, 1.56f, 0.05f + 0.11f * side}, {1.6f, 1.86f, 0.05f + 0.26f * side}, 0.075f,
                     0.045f, 0.04f);
        addRoundCone({1.6f, 1.86f, 0.05f + 0.26f * side}, {1.3f, 1.92f, 0.05f + 0.36f * side}, 0.045f, 0.014f,
                     0.02f);
        addRoundCone({2.3f, 1.35f, 0.05f + 0.1f * side}, {2.24f, 1.47f, 0.05f + 0.14f * side}, 0.035f, 0.012f,
                     0.02f);
    }

    // Tail sweeping back in an S, ribbed like vertebrae.
    const Vec3 tail0(-1.0f, 0.05f, 0.0f), tail1(-2.1f, -0.25f, 0.55f), tail2(-3.0f, -0.35f, -0.55f),
        tail3(-4.0f, 0.05f, 0.1f);
    addTube(tail0, tail1, tail2, tail3, 0.42f, 0.035f, 28, 0.08f, 0.02f);

    // Legs: hind legs at the hips, fore legs at the chest.
    for (const float side : {-1.0f, 1.0f})
    {
        addLeg({-0.78f, -0.02f, 0.42f}, {-0.52f, -0.55f, 0.64f}, {-0.78f, -0.98f, 0.62f}, 0.3f, 0.16f, 0.1f,
               side);
        addLeg({0.78f, -0.02f, 0.36f}, {0.9f, -0.55f, 0.56f}, {0.72f, -0.98f, 0.56f}, 0.23f, 0.13f, 0.085f,
               side);
    }

    // Dorsal spikes along the neck, the back and the tail.
    addSpikesAlong(neck3, neck2, neck1, neck0, 0.19f, 0.42f, 7, 0.12f, 0.2f);
    addSpikesAlong({0.75f, 0.62f, 0.0f}, {0.2f, 0.64f, 0.0f}, {-0.4f, 0.62f, 0.0f}, {-0.9f, 0.5f, 0.0f}, 0.0f,
                   0.0f, 6, 0.24f, 0.22f);
    addSpikesAlong(tail0, tail1, tail2, tail3, 0.42f, 0.035f, 16, 0.2f, 0.04f);

    shapeMin = Vec3(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max());
    shapeMax = shapeMin * -1.0f;
    for (const Primitive& primitive : primitives)
    {
        Vec3 lo, hi;
        if (primitive.isEllipsoid)
        {
            lo = primitive.a - primitive.radii;
            hi = primitive.a + primitive.radii;
        }
        else
        {
            const float r = std::max(primitive.ra, primitive.rb);
            lo = Vec3(std::min(primitive.a.x, primitive.b.x) - r, std::min(primitive.a.y, primitive.b.y) - r,
                      std::min(primitive.a.z, primitive.b.z) - r);
            hi = Vec3(std::max(primitive.a.x, primitive.b.x) + r, std::max(primitive.a.y, primitive.b.y) + r,
                      std::max(primitive.a.z, primitive.b.z) + r);
        }
        shapeMin = Vec3(std::min(shapeMin.x, lo.x), std::min(shapeMin.y, lo.y), std::min(shapeMin.z, lo.z));
        shapeMax = Vec3(std::max(shapeMax.x, hi.x), std::max(shapeMax.y, hi.y), std::max(shapeMax.z, hi.z));
    }
    const float pad = detailBound();
    shapeMin = shapeMin - Vec3(pad, pad, pad);
    shapeMax = shapeMax + Vec3(pad, pad, pad);
}

void CreatureField::addEllipsoid(const Vec3& centre, const Vec3& radii, float blend)
{
    Primitive primitive;
    primitive.isEllipsoid = true;
    primitive.a = centre;
    primitive.radii = radii;
    primitive.blend = blend;
    primitives.push_back(primitive);
}

void CreatureField::addRoundCone(const Vec3& a, const Vec3& b, float ra, float rb, float blend)
{
    Primitive primitive;
    primitive.a = a;
    primitive.b = b;
    primitive.ra = ra;
    primitive.rb = rb;
    primitive.blend = blend;
    primitive.ba = b - a;
    primitive.l2 = dot(primitive.ba, primitive.ba);
    primitive.rr = ra - rb;
    primitive.a2 = primitive.l2 - primitive.rr * primitive.rr;
    primitive.il2 = 1.0f / primitive.l2;
    primitives.push_back(primitive);
}

void CreatureField::addTube(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float r0,
                            float r1, int segments, float blend, float ribbing)
{
    for (int s = 0; s < segments; ++s)
    {
        const float t0 = float(s) / float(segments);
        const float t1 = float(s + 1) / float(segments);
        const float swell0 = (s % 2 == 0) ? ribbing : 0.0f;
        const float swell1 = (s % 2 == 0) ? 0.0f : ribbing;
        const float ra = r0 + (r1 - r0) * t0;
        const float rb = r0 + (r1 - r0) * t1;
        addRoundCone(bezier(p0, p1, p2, p3, t0), bezier(p0, p1, p2, p3, t1), ra * (1.0f + swell0),
                     rb * (1.0f + swell1), s == 0 ? blend : 0.03f);
    }
}

void CreatureField::addLeg(const Vec3& shoulder, const Vec3& knee, const Vec3& ankle, float r0, float r1,
                           float r2, float side)
{
    const Vec3 s = mirrorZ(shoulder, side);
    const Vec3 k = mirrorZ(knee, side);
    const Vec3 a = mirrorZ(ankle, side);
    addRoundCone(s, k, r0, r1, 0.15f);
    addRoundCone(k, a, r1, r2, 0.05f);
    // Foot with three toes reaching forward, each ending in a claw.
    const Vec3 heel(a.x + 0.08f, -1.08f, a.z);
    addEllipsoid(heel, {0.2f, 0.07f, 0.12f}, 0.06f);
    for (int toe = -1; toe <= 1; ++toe)
    {
        const Vec3 toeTip(heel.x + 0.3f - 0.04f * float(toe * toe), -1.1f, heel.z + 0.1f * float(toe));
        addRoundCone(heel + Vec3(0.08f, 0.0f, 0.05f * float(toe)), toeTip, 0.055f, 0.035f, 0.03f);
        addRoundCone(toeTip, toeTip + Vec3(0.09f, -0.04f, 0.0f), 0.03f, 0.008f, 0.01f);
    }
}

void CreatureField::addSpikesAlong(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float r0,
                                   float r1, int count, float height0, float height1)
{
    for (int s = 0; s < count; ++s)
    {
        const float t = (float(s) + 0.5f) / float(count);
        const Vec3 spine = bezier(p0, p1, p2, p3, t);
        const float radius = r0 + (r1 - r0) * t;
        const float height = height0 + (height1 - height0) * t;
        // The spike stands on the tube's side facing up and back (the path runs away from the head, in
        // the x-y plane) and leans along the path.
        const Vec3 along = normalize(bezierTangent(p0, p1, p2, p3, t));
        const Vec3 dorsal = normalize(cross(along, Vec3(0.0f, 0.0f, 1.0f)));
        const Vec3 base = spine + dorsal * (radius * 0.85f);
        const Vec3 tip = base + dorsal * height + along * (0.45f * height);
        const float baseRadius = std::max(0.035f, 0.22f * height);
        addRoundCone(base, tip, baseRadius, 0.01f, 0.04f);
    }
}

float CreatureField::primitiveDistance(const Primitive& primitive, const Vec3& p) const
{
    if (primitive.isEllipsoid)
    {
        // Distance in the ellipsoid's unit-sphere space, scaled by the smallest radius: exact on the
        // surface and never faster than the true distance, so the distance bounds below hold.
        const float smallest = std::min(primitive.radii.x, std::min(primitive.radii.y, primitive.radii.z));
        return (length((p - primitive.a) / primitive.radii) - 1.0f) * smallest;
    }

    // Exact distance to a round cone (two spheres joined by their tangent cone).
    const Vec3 pa = p - primitive.a;
    const float y = dot(pa, primitive.ba);
    const float z = y - primitive.l2;
    const Vec3 w = pa * primitive.l2 - primitive.ba * y;
    const float x2 = dot(w, w);
    const float y2 = y * y * primitive.l2;
    const float z2 = z * z * primitive.l2;
    const float k = (primitive.rr >= 0.0f ? 1.0f : -1.0f) * primitive.rr * primitive.rr * x2;
    if ((z >= 0.0f ? 1.0f : -1.0f) * primitive.a2 * z2 > k)
    {
        return std::sqrt(x2 + z2) * primitive.il2 - primitive.rb;
    }
    if ((y >= 0.0f ? 1.0f : -1.0f) * primitive.a2 * y2 < k)
    {
        return std::sqrt(x2 + y2) * primitive.il2 - primitive.ra;
    }
    return (std::sqrt(x2 * primitive.a2 * primitive.il2) + y * primitive.rr) * primitive.il2 - primitive.ra;
}

float CreatureField::detailBound() const
{
    return 1.1f * (SCALE_AMPLITUDE + CREASE_AMPLITUDE);
}

float CreatureField::surfaceDetail(const Vec3& p) const
{
    // Rounded scales from one octave of noise, thin creases from the ridges of a finer one.
    const float scales = noise.sample(p * 17.0f + Vec3(3.1f, 7.7f, 1.3f));
    const float creases = 1.0f - 2.0f * std::fabs(noise.sample(p * 43.0f + Vec3(11.0f, 5.0f, 9.0f)));
    return SCALE_AMPLITUDE * std::clamp(scales, -1.0f, 1.0f) +
           CREASE_AMPLITUDE * std::clamp(creases, -1.0f, 1.0f);
}

float CreatureField::coarseDistance(const Vec3& p) const
{
    float d = std::numeric_limits<float>::max();
    for (const Primitive& primitive : primitives)
    {
        d = smoothUnion(d, primitiveDistance(primitive, p), primitive.blend);
    }
    return d;
}

void CreatureField::selectNear(const Vec3& centre, float radius, std::vector<int>& selection) const
{
    // The union is a chain of smooth unions in a fixed order, and a primitive leaves the chain unchanged
    // (bit for bit) when it is at least its blend width beyond the chain so far. Within the sphere each
    // distance moves by at most lipschitzBound() * radius, and the chain is never above any earlier
    // primitive, so a primitive whose lowest value there clears the lowest upper bound of those before it
    // by its blend width can be left out.
    const float reach = lipschitzBound() * radius;
    float earlierUpper = std::numeric_limits<float>::max();
    selection.clear();
    for (std::size_t i = 0; i < primitives.size(); ++i)
    {
        const float d = primitiveDistance(primitives[i], centre);
        if (i == 0 || d - reach < earlierUpper + primitives[i].blend)
        {
            selection.push_back(static_cast<int>(i));
        }
        earlierUpper = std::min(earlierUpper, d + reach);
    }
}

float CreatureField::distance(const Vec3& p, const std::vector<int>& selection) const
{
    float d = std::numeric_limits<float>::max();
    for (const int i : selection)
    {
        d = smoothUnion(d, primitiveDistance(primitives[std::size_t(i)], p),
                        primitives[std::size_t(i)].blend);
    }
    // The detail moves the surface by at most detailBound(): farther out only the sign matters.
    if (std::fabs(d) > 2.0f * detailBound())
    {
        return d;
    }
    return d + surfaceDetail(p);
}
