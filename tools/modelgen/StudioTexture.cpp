#include "StudioTexture.h"

#include "Vec3.h"

#include <cmath>

namespace
{

// Radiance seen in direction d (unit vector, y up, the viewer looks along -z).
Vec3 studio(const Vec3& d)
{
    const float up = d.y;
    const Vec3 zenith(0.5f, 0.53f, 0.6f);
    const Vec3 horizon(0.2f, 0.22f, 0.27f);
    const Vec3 floorNear(0.16f, 0.1f, 0.06f);
    const Vec3 floorFar(0.45f, 0.3f, 0.18f);

    Vec3 colour;
    if (up >= 0.0f)
    {
        colour = lerp(horizon, zenith, smoothstep(0.0f, 0.9f, up));
        // Side walls: warm orange on the left, teal on the right, fading towards the ceiling.
        const float wall = 1.0f - smoothstep(0.1f, 0.7f, up);
        const float left = smoothstep(0.2f, 0.9f, -d.x) * wall;
        const float right = smoothstep(0.2f, 0.9f, d.x) * wall;
        colour = lerp(colour, Vec3(1.0f, 0.42f, 0.1f), 0.85f * left);
        colour = lerp(colour, Vec3(0.08f, 0.55f, 0.68f), 0.85f * right);
    }
    else
    {
        // Floor of soft tiles, seen in perspective from one unit above it.
        const float depth = 1.0f / std::max(-up, 0.05f);
        const float fx = d.x * depth * 1.5f;
        const float fz = d.z * depth * 1.5f;
        const float tile = std::sin(fx * 3.14159265f) * std::sin(fz * 3.14159265f);
        const float tileShade = 0.5f + 0.5f * std::tanh(tile * 6.0f);
        const float distanceFade = smoothstep(0.0f, 0.5f, -up);
        colour = lerp(floorFar, floorNear, distanceFade);
        colour = colour * (0.8f + 0.35f * tileShade * distanceFade);
        colour = lerp(horizon * 0.8f, colour, smoothstep(0.0f, 0.12f, -up));
    }

    // Soft boxes: brightness falls off with the angle to the light's direction.
    struct Light
    {
        Vec3 direction;
        Vec3 colour;
        float width; // cosine at which the light has faded to about a third
    };
    const Light lights[] = {
        {normalize(Vec3(-0.55f, 0.55f, 0.65f)), Vec3(1.6f, 1.45f, 1.2f), 0.93f},
        {normalize(Vec3(0.75f, 0.35f, -0.55f)), Vec3(0.7f, 1.1f, 1.5f), 0.95f},
        {normalize(Vec3(0.1f, 0.95f, -0.3f)), Vec3(1.3f, 1.3f, 1.3f), 0.985f},
    };
    for (const Light& light : lights)
    {
        const float c = dot(d, light.direction);
        const float falloff = (c - 1.0f) / (1.0f - light.width);
        colour += light.colour * std::exp(-falloff * falloff);
    }
    return colour;
}

std::uint8_t toByte(float linear)
{
    // Soft shoulder for the bright lights, then display gamma.
    const float mapped = 1.0f - std::exp(-1.3f * linear);
    const float encoded = std::pow(std::max(mapped, 0.0f), 1.0f / 2.2f);
    return static_cast<std::uint8_t>(std::lround(std::clamp(encoded, 0.0f, 1.0f) * 255.0f));
}

} // namespace

std::vector<std::uint8_t> makeStudioSphereMap(int width, int height)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
        {
            float u = 2.0f * (float(column) + 0.5f) / float(width) - 1.0f;
            float v = 1.0f - 2.0f * (float(row) + 0.5f) / float(height);
            const float r2 = u * u + v * v;
            if (r2 > 0.999f)
            {
                const float s = std::sqrt(0.999f / r2);
                u *= s;
                v *= s;
            }
            // Sphere normal at this texel and the direction it reflects a view along -z into.
            const float nz = std::sqrt(std::max(0.0f, 1.0f - u * u - v * v));
            const Vec3 reflected(2.0f * nz * u, 2.0f * nz * v, 2.0f * nz * nz - 1.0f);
            const Vec3 c = studio(normalize(reflected));
            std::uint8_t* texel = &rgb[(std::size_t(row) * std::size_t(width) + std::size_t(column)) * 3];
            texel[0] = toByte(c.x);
            texel[1] = toByte(c.y);
            texel[2] = toByte(c.z);
        }
    }
    return rgb;
}
