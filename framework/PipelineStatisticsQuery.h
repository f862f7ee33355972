#pragma once
// The driver's own counters of the work a stretch of GL commands made: with
// GL_ARB_pipeline_statistics_query, vertices and primitives submitted, the
// invocations of each shader stage, tessellation patches, geometry primitives
// emitted and primitives in and out of clipping; with only GL 3.0, the
// primitives generated (GL_PRIMITIVES_GENERATED); else nothing, with the reason.
//
// One query object per counter, all active between begin() and end(); each
// counter's target may have one active query at a time, so stretches do not nest.
// Needs the window's GL context on the calling thread.

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

class PipelineStatisticsQuery
{
  public:
    PipelineStatisticsQuery() = default;
    PipelineStatisticsQuery(const PipelineStatisticsQuery&) = delete;
    PipelineStatisticsQuery& operator=(const PipelineStatisticsQuery&) = delete;

    // Chooses the counters the driver has and creates their queries.
    void create();
    void destroy();

    bool available() const { return !targets.empty(); }
    // The extension or GL feature the counters come from, or why there are none.
    const std::string& source() const { return sourceText; }
    const std::string& unavailableReason() const { return reason; }
    // The counters' names, in the order read() returns them.
    const std::vector<std::string>& counterNames() const { return names; }

    void begin();
    void end();
    // The counts of the last stretch; waits for the driver when they are not ready.
    std::vector<uint64_t> read() const;

  private:
    std::vector<GLenum> targets;
    std::vector<GLuint> queries;
    std::vector<std::string> names;
    std::string sourceText;
    std::string reason;
};
