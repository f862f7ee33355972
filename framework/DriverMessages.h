#pragma once
// Counts the driver's debug messages (GL_KHR_debug) by type and severity, for
// -debug-context. Off until start(); while off, nothing is asked of the driver.
// The messages of the debug groups that name the passes are not counted.
// Needs the window's GL context on the calling thread.

#include "benchmark/BenchmarkResults.h"

#include <GL/glew.h>

#include <string>

class DriverMessages
{
  public:
    static DriverMessages& instance();

    // Listens to the driver's messages where it has GL_KHR_debug (or GL 4.3); false, with the
    // reason, otherwise.
    bool start();
    void stop();
    bool listening() const { return on; }
    const std::string& unavailableReason() const { return noMessagesReason; }

    // The messages since the last call (or start()).
    DriverMessageSummary take();

    // Called by the driver for each message.
    void add(GLenum type, GLenum severity, const std::string& text);

  private:
    bool on = false;
    std::string noMessagesReason;
    DriverMessageSummary summary;
};

// "error", "deprecated", "undefined", "portability", "performance", "marker", "push-group",
// "pop-group" or "other".
const char* debugMessageTypeName(GLenum type);
// "high", "medium", "low" or "notification".
const char* debugMessageSeverityName(GLenum severity);
// Whether the current context was made with the debug flag.
bool debugContextGranted();
