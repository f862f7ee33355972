#pragma once
// Large arrays (std::vector) in huge pages where the kernel grants them, and given back to the system at
// once when they are dropped, on top of the page advice of Platform.h.
//
// Supports: any element type and any size (the advice covers only the whole 2 MB pages inside a block, so
// a small array is left as it was).
// Does not: allocate through an allocator of its own, touch any page itself, or fail: the advice is
// advice, and a kernel that refuses it leaves the memory as it was.

#include "platform/Platform.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// A fresh array of count copies of value with room for capacity elements (at least count), in huge pages
// where the kernel grants them.
template <typename T> std::vector<T> largeArray(std::size_t count, const T& value, std::size_t capacity = 0)
{
    std::vector<T> array;
    array.reserve(std::max(count, capacity));
    platformAdviseHugePages(array.data(), array.data() + array.capacity());
    array.assign(count, value);
    return array;
}

// Advises the room an array has beyond its elements (what it will grow into without reallocating) to
// huge pages: filling tens of megabytes page by page costs more in page faults than the writing itself.
template <typename T> void adviseHugePagesForGrowth(std::vector<T>& array)
{
    platformAdviseHugePages(array.data() + array.size(), array.data() + array.capacity());
}

// Empties an array and gives its pages back at once, for a temporary array: a heap that keeps freed
// blocks for reuse would otherwise keep its pages resident.
template <typename T> void freeLargeArray(std::vector<T>& array)
{
    platformReleasePages(array.data(), array.data() + array.capacity());
    array = std::vector<T>();
}
