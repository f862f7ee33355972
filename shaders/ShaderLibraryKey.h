#pragma once
// The key that scrambles the packed shader library. The packer and the unpacker
// share this one constant; byte i of a compressed line is XORed with
// shaderLibraryKey[i & (shaderLibraryKeyLength - 1)], so the length must stay a
// power of two.

#include <cstddef>

namespace Tessaloom
{
constexpr char shaderLibraryKey[] = "Tl7q#Vx2Gm9pWk4z";
constexpr std::size_t shaderLibraryKeyLength = sizeof(shaderLibraryKey) - 1;

static_assert(shaderLibraryKeyLength == 16, "the library key has 16 characters");
static_assert((shaderLibraryKeyLength & (shaderLibraryKeyLength - 1)) == 0,
              "the library key length must be a power of two");
} // namespace Tessaloom
