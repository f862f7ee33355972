/*
 * Routes the driver's debug messages into a summary that is handed over and reset on each take().
 * start() checks for debug output, mutes the push-group and pop-group messages, installs
 * onDriverMessage and enables synchronous output. Each message then reaches the singleton's add(),
 * which counts it under the readable type and severity names below. stop() disables the output and
 * removes the callback.
 */
#include "framework/DriverMessages.h"

namespace
{
void GLAPIENTRY onDriverMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei length,
                                const GLchar* message, const void*)
{
    // A negative length is read as a null-terminated message; otherwise exactly length characters
    // are copied, so the text need not end in a null.
    const std::string text =
        length >= 0 ? std::string(message, static_cast<size_t>(length)) : std::string(message);
    DriverMessages::instance().add(type, severity, text);
}
} // namespace

DriverMessages& DriverMessages::instance()
{
    static DriverMessages messages;
    return messages;
}

bool DriverMessages::start()
{
    // A second start() while listening keeps the summary gathered so far instead of clearing it.
    if (on)
        return true;
    if (!GLEW_KHR_debug && !GLEW_VERSION_4_3)
    {
        noMessagesReason = "the driver has no debug output (GL 4.3 or GL_KHR_debug)";
        return false;
    }
    on = true;
    noMessagesReason.clear();
    // A new listening period starts from an empty summary, dropping anything left from an earlier
    // one.
    summary = DriverMessageSummary();
    // The pass names' own groups are markers for capture tools, not driver messages.
    glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_PUSH_GROUP, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_POP_GROUP, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    glDebugMessageCallback(onDriverMessage, nullptr);
    // Synchronous: each message arrives on this thread, within the call that caused it.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glEnable(GL_DEBUG_OUTPUT);
    return true;
}

void DriverMessages::stop()
{
    if (!on)
        return;
    glDisable(GL_DEBUG_OUTPUT);
    glDisable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(nullptr, nullptr);
    on = false;
}

DriverMessageSummary DriverMessages::take()
{
    DriverMessageSummary taken = summary;
    summary = DriverMessageSummary();
    return taken;
}

void DriverMessages::add(GLenum type, GLenum severity, const std::string& text)
{
    // Counts are kept by name, so every unknown type is counted as "other" and every unknown
    // severity as "notification".
    countDriverMessage(summary, debugMessageTypeName(type), debugMessageSeverityName(severity), text);
}

const char* debugMessageTypeName(GLenum type)
{
    switch (type)
    {
    case GL_DEBUG_TYPE_ERROR:
        return "error";
    case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR:
        return "deprecated";
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR:
        return "undefined";
    case GL_DEBUG_TYPE_PORTABILITY:
        return "portability";
    case GL_DEBUG_TYPE_PERFORMANCE:
        return "performance";
    case GL_DEBUG_TYPE_MARKER:
        return "marker";
    case GL_DEBUG_TYPE_PUSH_GROUP:
        return "push-group";
    case GL_DEBUG_TYPE_POP_GROUP:
        return "pop-group";
    default:
        return "other";
    }
}

const char* debugMessageSeverityName(GLenum severity)
{
    switch (severity)
    {
    case GL_DEBUG_SEVERITY_HIGH:
        return "high";
    case GL_DEBUG_SEVERITY_MEDIUM:
        return "medium";
    case GL_DEBUG_SEVERITY_LOW:
        return "low";
    default:
        return "notification";
    }
}

bool debugContextGranted()
{
    GLint flags = 0;
    // GL_CONTEXT_FLAGS is only queried on GL 3.0 or later; otherwise flags stays 0 and the context
    // counts as not a debug context.
    if (GLEW_VERSION_3_0)
        glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    return (flags & GL_CONTEXT_FLAG_DEBUG_BIT) != 0;
}
