#pragma once
// Times the named passes of each frame: wall time on the calling thread and,
// where the driver has timer queries, GPU time from a pair of GL_TIMESTAMP
// queries per pass. Timestamps (not GL_TIME_ELAPSED) let passes nest and leave
// GL_TIME_ELAPSED free for a query around the whole frame.
//
// The queries of a frame live in a ring of ringFrames slots and are read when
// their slot comes round again, ringFrames - 1 frames later, only if the
// driver says they are ready: a frame never waits for the GPU. A frame whose
// queries were not ready keeps its CPU times only.
//
// One process-wide timer, off until start(); while off, a PassScope costs one
// test of a flag. With debug groups on (-debug-context), each pass is also a
// debug group of its name, so capture tools show the passes; that works with
// the timing on or off. Needs the window's GL context on the calling thread.

#include "framework/PassTimes.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

class PassTimer
{
  public:
    static constexpr int ringFrames = 4;
    static constexpr int maxPassesPerFrame = 32;

    static PassTimer& instance();

    // Switches timing on; GPU times when the driver has timer queries.
    void start();
    // Switches timing off and deletes the queries.
    void stop();
    bool active() const { return on; }
    // Passes are marked when they are timed or wrapped in debug groups.
    bool marksPasses() const { return on || groups; }
    // Wraps each pass in glPushDebugGroup / glPopDebugGroup with its name (GL_KHR_debug needed).
    void setDebugGroups(bool wrap) { groups = wrap; }
    bool debugGroups() const { return groups; }
    bool gpuTimes() const { return gpu; }
    // The interactive run shows the pass times on the HUD and logs them once a second.
    bool showOnHUD = false;
    // Why there are no GPU times (empty when there are).
    const std::string& gpuUnavailableReason() const { return noGpuReason; }

    // A pass begins or ends; passes may nest (an inner pass is left out of the
    // outer one's time). The name must outlive the frame (a string literal).
    void beginPass(const char* name);
    void endPass();

    // After the frame's swap: the frame's slot is closed and the oldest ready one read.
    void frameEnded();
    // Waits for the frames still in the ring and reads them (end of a measured run).
    void finishPending();
    // Frames read since the last call, oldest first.
    std::vector<PassFrame> takeFrames();
    // Forgets the frames in the ring and those read.
    void discard();

  private:
    struct PassRecord
    {
        const char* name = nullptr;
        int parent = -1;
        int64_t cpuStart = 0;
        double cpuChildrenMs = 0.0;
        double cpuMs = 0.0;
    };
    struct Slot
    {
        std::vector<PassRecord> passes;
        GLuint queries[2 * maxPassesPerFrame] = {};
        bool pending = false;
    };

    void readSlot(Slot& slot, bool gpuReady);

    bool on = false;
    bool groups = false;
    bool gpu = false;
    std::string noGpuReason;
    Slot slots[ringFrames];
    int current = 0;
    int open = -1;   // the innermost pass not yet ended, in the current slot
    int skipped = 0; // passes begun past maxPassesPerFrame, not timed
    std::vector<PassFrame> ready;
};

// Marks the pass (timing, debug group) for the life of the object when either is on.
class PassScope
{
  public:
    explicit PassScope(const char* name) : timed(PassTimer::instance().marksPasses())
    {
        if (timed)
            PassTimer::instance().beginPass(name);
    }
    ~PassScope()
    {
        if (timed)
            PassTimer::instance().endPass();
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

  private:
    bool timed;
};
