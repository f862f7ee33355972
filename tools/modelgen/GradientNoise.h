#pragma once

// Deterministic 3D gradient noise (Perlin's improved noise) with a permutation table shuffled from a seed,
// so that the generated data is the same on every build. Values lie roughly in [-1, 1].

#include "Vec3.h"

#include <array>
#include <cstdint>

class GradientNoise
{
  public:
    explicit GradientNoise(std::uint32_t seed);

    float sample(const Vec3& p) const;

  private:
    std::array<std::uint8_t, 512> permutation;
};
