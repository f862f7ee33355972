#pragma once
// A standard allocator whose construction without a value leaves the element
// uninitialised: `resize` of a vector of doubles then reserves the memory
// without writing it. The pages of a large array stay untouched until their
// first real write, so a huge request fails (or succeeds) at allocation time
// instead of in a zero-fill, and the first touch happens where the data is made.

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <typename T> class UninitialisedAllocator : public std::allocator<T>
{
  public:
    template <typename U> struct rebind
    {
        using other = UninitialisedAllocator<U>;
    };

    UninitialisedAllocator() noexcept = default;
    template <typename U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Arguments> void construct(U* place, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

template <typename T, typename U>
bool operator==(const UninitialisedAllocator<T>&, const UninitialisedAllocator<U>&) noexcept
{
    return true;
}
template <typename T, typename U>
bool operator!=(const UninitialisedAllocator<T>&, const UninitialisedAllocator<U>&) noexcept
{
    return false;
}
