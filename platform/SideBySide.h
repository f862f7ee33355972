#pragma once
// Two jobs run side by side: one offered to a helper thread, the other on the calling thread.
//
// Supports: any two callables; work too small to pay for a thread, or a system that gives no thread,
// runs both on the calling thread; a helper that has not started by the time the calling thread is done
// leaves its job to the calling thread instead of being waited for.
// Does not: keep a pool (each call starts at most one thread), pass results or exceptions between the
// jobs, or guard what they share: the two must share nothing they write.

#include <atomic>
#include <system_error>
#include <thread>

// Runs first and second side by side, first offered to a thread of its own and second on the calling
// thread, and returns when both are done. first runs on whichever thread gets to it first: when second is
// done and the helper has not yet started (a busy machine), first runs here instead of being waited for.
// When the work is too small to pay for a thread, or no thread can be started, both run here.
template <typename First, typename Second>
void runSideBySide(bool worthAThread, const First& first, const Second& second)
{
    std::atomic<bool> firstClaimed{false};
    const auto claimFirst = [&first, &firstClaimed]
    {
        if (!firstClaimed.exchange(true))
        {
            first();
        }
    };
    std::thread helper;
    if (worthAThread)
    {
        try
        {
            helper = std::thread(claimFirst);
        }
        catch (const std::system_error&)
        {
            // no thread to be had: first runs here below
        }
    }
    second();
    claimFirst();
    if (helper.joinable())
    {
        helper.join();
    }
}
