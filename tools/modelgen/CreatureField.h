#pragma once

// Signed distance field of a four-legged, horned, spiky-backed creature (negative inside), built from
// ellipsoids and round cones joined with smooth unions, with a scaly surface detail of gradient noise.
// Units: about 6.8 long (x, head towards +x), 3.2 high (y up), 1.8 wide (z); it stands on y = -1.15.

#include "GradientNoise.h"
#include "SurfaceNets.h"
#include "Vec3.h"

#include <vector>

class CreatureField : public BlockDistanceField
{
  public:
    // Every primitive distance, and so their smooth union, changes by at most the distance moved; the
    // small margin covers rounding.
    static constexpr float LIPSCHITZ_BOUND = 1.02f;

    CreatureField();

    Vec3 boundsMin() const override { return shapeMin; }
    Vec3 boundsMax() const override { return shapeMax; }
    float lipschitzBound() const override { return LIPSCHITZ_BOUND; }
    float detailBound() const override;

    float coarseDistance(const Vec3& p) const override;
    void selectNear(const Vec3& centre, float radius, std::vector<int>& selection) const override;
    float distance(const Vec3& p, const std::vector<int>& selection) const override;

  private:
    struct Primitive
    {
        bool isEllipsoid = false;
        Vec3 a;          // ellipsoid centre, or round cone start
        Vec3 b;          // round cone end
        Vec3 radii;      // ellipsoid radii
        float ra = 0;    // round cone radius at a
        float rb = 0;    // round cone radius at b
        float blend = 0; // smooth-union width with what came before
        // Round cone terms that do not depend on the sample point.
        Vec3 ba;
        float l2 = 0;
        float rr = 0;
        float a2 = 0;
        float il2 = 0;
    };

    void addEllipsoid(const Vec3& centre, const Vec3& radii, float blend);
    void addRoundCone(const Vec3& a, const Vec3& b, float ra, float rb, float blend);
    // A tube along a cubic Bezier curve, as segments whose radius goes from r0 to r1; ribbing > 0 swells
    // every other joint to give a segmented look.
    void addTube(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float r0, float r1,
                 int segments, float blend, float ribbing);
    void addLeg(const Vec3& shoulder, const Vec3& knee, const Vec3& ankle, float r0, float r1, float r2,
                float side);
    void addSpikesAlong(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float r0, float r1,
                        int count, float height0, float height1);

    float primitiveDistance(const Primitive& primitive, const Vec3& p) const;
    float surfaceDetail(const Vec3& p) const;

    std::vector<Primitive> primitives;
    GradientNoise noise;
    Vec3 shapeMin;
    Vec3 shapeMax;
};
