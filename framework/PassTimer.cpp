/*
 * Records per-frame pass times in a ring of slots. beginPass and endPass add a PassRecord and a
 * pair of GL_TIMESTAMP queries to the current slot, and track nesting through open and each
 * record's parent index. frameEnded closes any pass still open, marks the slot pending, moves
 * current on, and reads the slot it lands on if that slot still holds passes. GPU times are taken
 * only when the driver reports that slot's last query ready. readSlot turns the records into
 * exclusive CPU and GPU times, merges them into a PassFrame and appends it to ready, which
 * takeFrames hands over.
 */
#include "framework/PassTimer.h"

#include "platform/Platform.h"

#include <algorithm>

namespace
{
double ticksToMs(int64_t ticks)
{
    // Converts platform ticks to milliseconds. For example, 3,000,000 ticks at 10,000,000 ticks
    // per second give 300 ms.
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(platformTickFrequency());
}
} // namespace

PassTimer& PassTimer::instance()
{
    static PassTimer timer;
    return timer;
}

void PassTimer::start()
{
    if (on)
        return;
    on = true;
    // GL_TIMESTAMP counters need GL 3.3 or GL_ARB_timer_query; without either, only CPU times are
    // kept.
    gpu = GLEW_VERSION_3_3 || GLEW_ARB_timer_query;
    noGpuReason = gpu ? "" : "the driver has no timer queries (GL 3.3 or GL_ARB_timer_query)";
    // Each slot holds two queries for every possible pass, so the pass at index i uses query 2i
    // for its begin and query 2i+1 for its end.
    if (gpu)
        for (Slot& slot : slots)
            glGenQueries(2 * maxPassesPerFrame, slot.queries);
    // Clears any records, open pass or finished frames left from an earlier run.
    discard();
}

void PassTimer::stop()
{
    if (!on)
        return;
    if (gpu)
        for (Slot& slot : slots)
            glDeleteQueries(2 * maxPassesPerFrame, slot.queries);
    discard();
    on = false;
    gpu = false;
}

void PassTimer::beginPass(const char* name)
{
    // The group is pushed before the on test, so debug groups work with timing off. endPass pops
    // under the same flag, so groups must not change between a begin and its end.
    if (groups)
        glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, -1, name);
    if (!on)
        return;
    Slot& slot = slots[current];
    const int index = static_cast<int>(slot.passes.size());
    // Once a frame holds maxPassesPerFrame passes, this pass and every pass begun inside it only
    // raise skipped. The matching endPass calls lower it again without touching any record.
    if (index >= maxPassesPerFrame || skipped > 0)
    {
        ++skipped;
        return;
    }
    PassRecord record;
    record.name = name;
    // parent is the index of the enclosing pass, or -1 for a top-level pass.
    record.parent = open;
    if (gpu)
        glQueryCounter(slot.queries[2 * index], GL_TIMESTAMP);
    record.cpuStart = platformTickCount();
    slot.passes.push_back(record);
    open = index;
}

void PassTimer::endPass()
{
    if (groups)
        glPopDebugGroup();
    if (!on)
        return;
    if (skipped > 0)
    {
        --skipped;
        return;
    }
    // An end with no open pass does nothing.
    if (open < 0)
        return;
    Slot& slot = slots[current];
    PassRecord& record = slot.passes[static_cast<size_t>(open)];
    const double span = ticksToMs(platformTickCount() - record.cpuStart);
    if (gpu)
        glQueryCounter(slot.queries[2 * open + 1], GL_TIMESTAMP);
    // Exclusive CPU time is the inclusive span less the children already ended. A 5 ms pass
    // holding a 2 ms child gets 3 ms, and its parent in turn is charged the full 5 ms.
    record.cpuMs = span - record.cpuChildrenMs;
    if (record.parent >= 0)
        slot.passes[static_cast<size_t>(record.parent)].cpuChildrenMs += span;
    open = record.parent;
}

void PassTimer::readSlot(Slot& slot, bool gpuReady)
{
    const size_t count = slot.passes.size();
    // -1 means no GPU time for that pass.
    std::vector<double> gpuSpan(count, -1.0);
    if (gpuReady)
        for (size_t i = 0; i < count; ++i)
        {
            GLuint64 begin = 0;
            GLuint64 end = 0;
            glGetQueryObjectui64v(slot.queries[2 * i], GL_QUERY_RESULT, &begin);
            glGetQueryObjectui64v(slot.queries[2 * i + 1], GL_QUERY_RESULT, &end);
            // Timestamps are in nanoseconds, so dividing by 1e6 gives ms. A pair whose end comes
            // before its begin gives 0.
            gpuSpan[i] = end >= begin ? static_cast<double>(end - begin) / 1.0e6 : 0.0;
        }
    // Exclusive GPU time: the span less the spans of the passes directly inside it.
    std::vector<double> gpuExclusive = gpuSpan;
    for (size_t i = 0; i < count; ++i)
    {
        const int parent = slot.passes[i].parent;
        // Only direct children are subtracted, because a grandchild's span already lies inside its
        // parent's span.
        if (gpuReady && parent >= 0)
            gpuExclusive[static_cast<size_t>(parent)] -= gpuSpan[i];
    }
    PassFrame frame;
    for (size_t i = 0; i < count; ++i)
    {
        PassSample sample;
        sample.name = slot.passes[i].name;
        sample.cpuMs = slot.passes[i].cpuMs;
        sample.gpuMs = gpuReady ? std::max(0.0, gpuExclusive[i]) : -1.0;
        // addPassSample merges passes that ran more than once under the same name.
        addPassSample(frame, sample);
    }
    ready.push_back(frame);
    slot.passes.clear();
    slot.pending = false;
}

void PassTimer::frameEnded()
{
    if (!on)
        return;
    // A pass left open (a frame cut short) ends with the frame.
    skipped = 0;
    while (open >= 0)
        endPass();
    // Only a slot with passes waits to be read later.
    slots[current].pending = !slots[current].passes.empty();
    // The slot now current was filled ringFrames - 1 frames ago. It becomes this frame's write
    // slot, so its old contents are read or cleared first.
    current = (current + 1) % ringFrames;
    Slot& oldest = slots[current];
    if (!oldest.pending)
    {
        oldest.passes.clear();
        return;
    }
    bool gpuReady = false;
    if (gpu)
    {
        // The end timestamp of the last pass stands in for the whole slot. If it is not ready, the
        // frame is read with CPU times only rather than waiting.
        const GLuint last = oldest.queries[2 * oldest.passes.size() - 1];
        GLint available = 0;
        glGetQueryObjectiv(last, GL_QUERY_RESULT_AVAILABLE, &available);
        gpuReady = available != 0;
    }
    readSlot(oldest, gpuReady);
}

void PassTimer::finishPending()
{
    if (!on)
        return;
    // k runs from 1 to ringFrames, so slots are visited oldest first and current comes last. With
    // gpu set, GL_QUERY_RESULT waits for each result.
    for (int k = 1; k <= ringFrames; ++k)
    {
        Slot& slot = slots[(current + k) % ringFrames];
        if (slot.pending)
            readSlot(slot, gpu);
    }
}

std::vector<PassFrame> PassTimer::takeFrames()
{
    std::vector<PassFrame> frames;
    // The swap leaves ready empty for the next frames.
    frames.swap(ready);
    return frames;
}

void PassTimer::discard()
{
    for (Slot& slot : slots)
    {
        slot.passes.clear();
        slot.pending = false;
    }
    open = -1;
    skipped = 0;
    ready.clear();
}
