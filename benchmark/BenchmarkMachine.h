#pragma once
// What a results file says about the machine and the process: CPU model,
// kernel, date, and the peak resident memory of a scenario. The text parsing is
// pure; the readers look at /proc and uname.

#include <string>
#include <utility>
#include <vector>

// The first "model name" of /proc/cpuinfo text (x86), else its "Hardware" or
// "Processor" line, else "unknown".
std::string cpuModelFromCpuinfo(const std::string& cpuinfo);
// VmHWM of /proc/<pid>/status text in kilobytes, -1 when absent.
long long peakResidentKbFromStatus(const std::string& status);

std::string readCpuModel();
// "Linux 6.1.0-18-amd64" (system name and release).
std::string readKernel();
// Now, as "2026-12-16T14:30:33Z".
std::string utcDateNow();

// Starts a new peak-resident-memory interval for this process where the kernel
// allows it (Linux /proc/self/clear_refs); otherwise the peak is the process's.
void resetPeakResident();
// Peak resident memory in kilobytes since the last reset (or process start).
long long readPeakResidentKb();

// The variables of an environment ("NAME=value" entries) that choose or tune the
// GL driver: GALLIUM_DRIVER, vblank_mode, MESA_* and LIBGL_*, sorted by name.
std::vector<std::pair<std::string, std::string>> driverEnvironment(const std::vector<std::string>& entries);
// driverEnvironment of this process.
std::vector<std::pair<std::string, std::string>> readDriverEnvironment();

// The 1, 5 and 15 minute load averages of /proc/loadavg text; empty when unreadable.
std::vector<double> loadAverageFromText(const std::string& loadavg);
std::vector<double> readLoadAverage();
// The first CPU's frequency governor ("performance", "schedutil", ...); empty where
// the system does not show it (virtual machines, containers).
std::string readCpuGovernor();
