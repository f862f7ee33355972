/*
 * create picks the counters this driver can report, filling targets and names in step and
 * generating one query per target. begin and end open and close all those queries together, and
 * read fetches each result in the same order. destroy empties every list, so available() is false
 * until create runs again. create calls destroy first, so calling it twice replaces the old
 * queries.
 */
#include "framework/PipelineStatisticsQuery.h"

namespace
{
// The stage a counter needs: the driver refuses the target of a stage it does not have.
enum class Stage
{
    ANY,
    TESSELLATION,
    GEOMETRY,
};

struct Counter
{
    GLenum target;
    const char* name;
    Stage stage;
};

bool driverHas(Stage stage)
{
    switch (stage)
    {
    case Stage::TESSELLATION:
        // Tessellation counters need GL 4.0 or GL_ARB_tessellation_shader; geometry counters need
        // GL 3.2.
        return GLEW_VERSION_4_0 || GLEW_ARB_tessellation_shader;
    case Stage::GEOMETRY:
        return GLEW_VERSION_3_2;
    default:
        return true;
    }
}

const Counter pipelineCounters[] = {
    {GL_VERTICES_SUBMITTED_ARB, "verticesSubmitted", Stage::ANY},
    {GL_PRIMITIVES_SUBMITTED_ARB, "primitivesSubmitted", Stage::ANY},
    {GL_VERTEX_SHADER_INVOCATIONS_ARB, "vertexShaderInvocations", Stage::ANY},
    {GL_TESS_CONTROL_SHADER_PATCHES_ARB, "tessControlPatches", Stage::TESSELLATION},
    {GL_TESS_EVALUATION_SHADER_INVOCATIONS_ARB, "tessEvaluationInvocations", Stage::TESSELLATION},
    {GL_GEOMETRY_SHADER_INVOCATIONS, "geometryShaderInvocations", Stage::GEOMETRY},
    {GL_GEOMETRY_SHADER_PRIMITIVES_EMITTED_ARB, "geometryPrimitivesEmitted", Stage::GEOMETRY},
    {GL_FRAGMENT_SHADER_INVOCATIONS_ARB, "fragmentShaderInvocations", Stage::ANY},
    {GL_CLIPPING_INPUT_PRIMITIVES_ARB, "clippingInputPrimitives", Stage::ANY},
    {GL_CLIPPING_OUTPUT_PRIMITIVES_ARB, "clippingOutputPrimitives", Stage::ANY},
};
} // namespace

void PipelineStatisticsQuery::create()
{
    destroy();
    // The full statistics extension is preferred. The primitive count is the fallback.
    if (GLEW_ARB_pipeline_statistics_query)
    {
        sourceText = "GL_ARB_pipeline_statistics_query";
        for (const Counter& counter : pipelineCounters)
        {
            if (!driverHas(counter.stage))
                continue;
            // targets and names grow together, so names stay aligned index by index with read().
            targets.push_back(counter.target);
            names.push_back(counter.name);
        }
    }
    else if (GLEW_VERSION_3_0)
    {
        sourceText = "GL_PRIMITIVES_GENERATED";
        targets.push_back(GL_PRIMITIVES_GENERATED);
        names.push_back("primitivesGenerated");
    }
    else
        reason = "the driver has neither GL_ARB_pipeline_statistics_query nor GL 3.0 primitive queries";
    // queries matches targets index for index. begin pairs targets[i] with queries[i].
    queries.resize(targets.size());
    if (!queries.empty())
        glGenQueries(static_cast<GLsizei>(queries.size()), queries.data());
}

void PipelineStatisticsQuery::destroy()
{
    if (!queries.empty())
        glDeleteQueries(static_cast<GLsizei>(queries.size()), queries.data());
    queries.clear();
    targets.clear();
    names.clear();
    sourceText.clear();
    reason.clear();
}

void PipelineStatisticsQuery::begin()
{
    for (size_t i = 0; i < targets.size(); ++i)
        glBeginQuery(targets[i], queries[i]);
}

void PipelineStatisticsQuery::end()
{
    for (size_t i = 0; i < targets.size(); ++i)
        glEndQuery(targets[i]);
}

std::vector<uint64_t> PipelineStatisticsQuery::read() const
{
    std::vector<uint64_t> counts(queries.size(), 0);
    for (size_t i = 0; i < queries.size(); ++i)
    {
        GLuint64 value = 0;
        // GL_QUERY_RESULT blocks until the driver has the count.
        glGetQueryObjectui64v(queries[i], GL_QUERY_RESULT, &value);
        counts[i] = static_cast<uint64_t>(value);
    }
    return counts;
}
