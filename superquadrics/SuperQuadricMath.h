#pragma once
// Small math pieces of super quadric evaluation: the single-precision pi that
// the solids are parameterised with, the signed power, and the per-thread
// random numbers of the explosion jitter.

#include <cmath>

// pi as a float widened to double (3.1415927410125732), and its half. Using the
// float value matters: cos(+-superQuadricHalfPi) is slightly negative, which
// closes the end rings of solids with a zero u exponent.
constexpr double superQuadricPi = static_cast<double>(3.14159265358979323846f);
constexpr double superQuadricHalfPi = superQuadricPi * 0.5;

// S(x, e) = sgn(x) * |x|^e, with sgn(x) = 0 for 0 and NaN. So S(0, e) is 0 even
// for e = 0, and a zero base with a negative exponent gives 0 * inf = NaN.
inline double signedPower(double x, double e)
{
    const double sign = x < 0.0 ? -1.0 : (x > 0.0 ? 1.0 : 0.0);
    return sign * std::pow(std::fabs(x), e);
}

// Largest value of superQuadricRandom().
constexpr int superQuadricRandomMax = 32767;

// Next pseudo-random integer in 0 ... 32767 from the calling thread's own
// generator. Every thread starts from the same unseeded state; no lock is taken
// and nothing is allocated.
int superQuadricRandom();
