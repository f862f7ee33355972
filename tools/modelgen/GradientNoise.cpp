/*
 * Builds a seeded permutation of 0..255 and uses it to hash lattice points for improved gradient
 * noise. The constructor shuffles once, and sample() reads the doubled 512-entry table so that
 * index sums up to 511 need no wrapping. It then fades the fractional offsets and blends the eight
 * corner gradients trilinearly.
 */
#include "GradientNoise.h"

#include <cmath>
#include <numeric>

namespace
{

float fade(float t)
{
    // Quintic 6t^5 - 15t^4 + 10t^3: its first and second derivatives are zero at t = 0 and t = 1,
    // and fade(0.5) = 0.5.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float gradient(std::uint8_t hash, float x, float y, float z)
{
    // The low four bits choose two of x, y, z and their signs; for example h = 5 gives u = x, v =
    // z and the result -x + z.
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

float mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

} // namespace

GradientNoise::GradientNoise(std::uint32_t seed)
{
    std::array<std::uint8_t, 256> table;
    std::iota(table.begin(), table.end(), 0);
    // Fisher-Yates with a 32-bit linear congruential generator: same table on every platform.
    std::uint32_t state = seed;
    for (int i = 255; i > 0; --i)
    {
        // Unsigned arithmetic wraps the state modulo 2^32; the shift below drops the low bits,
        // which have the shortest periods.
        state = state * 1664525u + 1013904223u;
        const int j = static_cast<int>((state >> 8) % static_cast<std::uint32_t>(i + 1));
        std::swap(table[i], table[j]);
    }
    for (int i = 0; i < 512; ++i)
    {
        permutation[i] = table[i & 255];
    }
}

float GradientNoise::sample(const Vec3& p) const
{
    const float fx = std::floor(p.x);
    const float fy = std::floor(p.y);
    const float fz = std::floor(p.z);
    // Masking to 0..255 wraps the lattice, so the noise repeats every 256 units; for a cell at -1,
    // X is 255.
    const int X = static_cast<int>(fx) & 255;
    const int Y = static_cast<int>(fy) & 255;
    const int Z = static_cast<int>(fz) & 255;
    const float x = p.x - fx;
    const float y = p.y - fy;
    const float z = p.z - fz;
    const float u = fade(x);
    const float v = fade(y);
    const float w = fade(z);

    const auto& P = permutation;
    // A and B are at most 255 + 255 = 510, and AA + 1 is at most 511, so every index stays inside
    // the 512-entry table.
    const int A = P[X] + Y;
    const int AA = P[A] + Z;
    const int AB = P[A + 1] + Z;
    const int B = P[X + 1] + Y;
    const int BA = P[B] + Z;
    const int BB = P[B + 1] + Z;

    return mix(mix(mix(gradient(P[AA], x, y, z), gradient(P[BA], x - 1, y, z), u),
                   mix(gradient(P[AB], x, y - 1, z), gradient(P[BB], x - 1, y - 1, z), u), v),
               mix(mix(gradient(P[AA + 1], x, y, z - 1), gradient(P[BA + 1], x - 1, y, z - 1), u),
                   mix(gradient(P[AB + 1], x, y - 1, z - 1), gradient(P[BB + 1], x - 1, y - 1, z - 1), u), v),
               w);
}
