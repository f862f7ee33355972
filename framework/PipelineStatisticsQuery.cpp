#include "framework/PipelineStatisticsQuery.h"

namespace
{
struct Counter
{
    GLenum target;
    const char* name;
};

const Counter pipelineCounters[] = {
    {GL_VERTICES_SUBMITTED_ARB, "verticesSubmitted"},
    {GL_PRIMITIVES_SUBMITTED_ARB, "primitivesSubmitted"},
    {GL_VERTEX_SHADER_INVOCATIONS_ARB, "vertexShaderInvocations"},
    {GL_TESS_CONTROL_SHADER_PATCHES_ARB, "tessControlPatches"},
    {GL_TESS_EVALUATION_SHADER_INVOCATIONS_ARB, "tessEvaluationInvocations"},
    {GL_GEOMETRY_SHADER_INVOCATIONS, "geometryShaderInvocations"},
    {GL_GEOMETRY_SHADER_PRIMITIVES_EMITTED_ARB, "geometryPrimitivesEmitted"},
    {GL_FRAGMENT_SHADER_INVOCATIONS_ARB, "fragmentShaderInvocations"},
    {GL_CLIPPING_INPUT_PRIMITIVES_ARB, "clippingInputPrimitives"},
    {GL_CLIPPING_OUTPUT_PRIMITIVES_ARB, "clippingOutputPrimitives"},
};
} // namespace

void PipelineStatisticsQuery::create()
{
    destroy();
    if (GLEW_ARB_pipeline_statistics_query)
    {
        sourceText = "GL_ARB_pipeline_statistics_query";
        for (const Counter& counter : pipelineCounters)
        {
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
        glGetQueryObjectui64v(queries[i], GL_QUERY_RESULT, &value);
        counts[i] = static_cast<uint64_t>(value);
    }
    return counts;
}
