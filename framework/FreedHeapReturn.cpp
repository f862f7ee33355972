#include "framework/FreedHeapReturn.h"

#include "framework/Platform.h"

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
    if (!haveLowest || residentBytes < lowestResidentBytes)
    {
        haveLowest = true;
        lowestResidentBytes = residentBytes;
        return false;
    }
    return residentBytes - lowestResidentBytes >= RETURN_GROWTH_BYTES;
}

void FreedHeapReturn::returned(std::size_t residentBytes)
{
    haveLowest = true;
    lowestResidentBytes = residentBytes;
    freedSinceReturn = false;
}

void FreedHeapReturn::heapFreed()
{
    freedSinceReturn = true;
}

bool FreedHeapReturn::frameEnded(double nowSeconds)
{
    if (!checkDue(nowSeconds))
        return false;
    const std::size_t resident = platformResidentBytes();
    const bool grown = resident != 0 && returnDue(resident);
    if (!grown && !freedSinceReturn)
        return false;
    platformReturnFreedHeap();
    returned(platformResidentBytes());
    return true;
}
