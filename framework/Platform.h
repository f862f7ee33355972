#pragma once
// The small platform layer: a monotonic tick counter, the number of logical
// processors, and the window system's swap-interval (VSync) request.

#include <cstdint>

// Monotonic high-resolution tick counter and its ticks per second.
int64_t platformTickCount();
int64_t platformTickFrequency();

// Logical processors available to this process (at least 1).
int platformLogicalProcessorCount();

// Which swap-control extension the current GLX context offers.
enum class SwapControl
{
    NONE,
    EXT,  // GLX_EXT_swap_control: glXSwapIntervalEXT(display, drawable, interval)
    MESA, // GLX_MESA_swap_control: glXSwapIntervalMESA(interval)
};

// Looks up the extension through GLEW's GLX entry points (needs a current
// context). The SGI variant is never used: it cannot switch VSync off and ends
// the process with an X error on some servers.
SwapControl platformSwapControl();

// Requests the swap interval for the current drawable; does nothing without a
// swap-control extension. Returns whether a request was made.
bool platformRequestSwapInterval(int interval);
