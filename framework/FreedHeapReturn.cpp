/*
 * Decides at frame ends when to ask the heap to give freed pages back. frameEnded() passes only
 * due checks, turns a settled settings change into a request, reads the resident size and lets
 * returnDue() compare it with the lowest reading.
 */
#include "framework/FreedHeapReturn.h"

#include "platform/Platform.h"

bool FreedHeapReturn::checkDue(double nowSeconds)
{
    if (checked && nowSeconds - lastCheckSeconds < CHECK_INTERVAL_SECONDS)
        return false;
    checked = true;
    lastCheckSeconds = nowSeconds;
    return true;
}

bool FreedHeapReturn::returnDue(std::size_t residentBytes)
{
    // Growth is measured before the lowest reading is updated. For example, a lowest reading of
    // 100 MB and a new reading of 120 MB is 20 MB of growth, enough for a return.
    const bool grown = haveLowest && residentBytes >= lowestResidentBytes &&
                       residentBytes - lowestResidentBytes >= RETURN_GROWTH_BYTES;
    if (!haveLowest || residentBytes < lowestResidentBytes)
    {
        haveLowest = true;
        lowestResidentBytes = residentBytes;
    }
    if (!grown && !freedSinceReturn)
        return false;
    // The reading that leads to a return becomes the lowest, even when it is above the previous
    // lowest.
    lowestResidentBytes = residentBytes;
    freedSinceReturn = false;
    return true;
}

void FreedHeapReturn::heapFreed()
{
    freedSinceReturn = true;
}

void FreedHeapReturn::settingsChanged(double nowSeconds)
{
    settingsChangePending = true;
    lastSettingsChangeSeconds = nowSeconds;
}

bool FreedHeapReturn::frameEnded(double nowSeconds)
{
    if (!checkDue(nowSeconds))
        return false;
    if (settingsChangePending && nowSeconds - lastSettingsChangeSeconds >= SETTLE_SECONDS)
    {
        settingsChangePending = false;
        freedSinceReturn = true;
    }
    const std::size_t resident = platformResidentBytes();
    if (resident == 0)
    {
        // No reading (no /proc): only a request returns, or an unread size would look like growth.
        if (!freedSinceReturn)
            return false;
        freedSinceReturn = false;
    }
    else if (!returnDue(resident))
        return false;
    platformReturnFreedHeap();
    return true;
}
