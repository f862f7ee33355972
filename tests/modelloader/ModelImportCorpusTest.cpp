// Every file of Assimp's test model collection (Debian package assimp-testmodels, several hundred files
// of some forty formats, including broken and empty ones, textures and notes) goes through the real
// import: each either imports ("initialized ok.") or fails with the failure lines, and none crashes or
// hangs. The imports run in worker processes (modelimport_probe), two at a time, with a time limit per
// file; a worker that dies or overruns is replaced and the file is named as crashed or hung.
//
// The workers run with an address-space limit: invalid/OutOfMemory.off declares billions of vertices,
// and without a limit the importer reserves and fills about 15 GB before the system ends it; with the
// limit the allocation fails, the importer reports it and the import fails cleanly.
//
// The files are imported through a mirror of the collection made of symbolic links in a temporary
// folder, because each import writes its log file beside the model.

#include "SanitizerSkip.h"
#include "ModelImportFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{

constexpr int WORKERS = 2;
constexpr std::size_t FILES_PER_WORKER = 40;
constexpr auto TIME_PER_FILE = std::chrono::seconds(60);
constexpr rlim_t WORKER_ADDRESS_SPACE = rlim_t(2) << 30;

enum class Outcome
{
    IMPORTED,
    FAILED_CLEANLY,
    BAD_OUTPUT, // neither or both of the success and failure lines
    CRASHED,
    HUNG,
};

const char* outcomeName(Outcome outcome)
{
    switch (outcome)
    {
    case Outcome::IMPORTED:
        return "imported";
    case Outcome::FAILED_CLEANLY:
        return "failed cleanly";
    case Outcome::BAD_OUTPUT:
        return "bad output";
    case Outcome::CRASHED:
        return "crashed";
    case Outcome::HUNG:
        return "hung";
    }
    return "?";
}

struct Result
{
    Outcome outcome;
    std::string detail;
};

struct Worker
{
    pid_t pid = -1;
    int output = -1;
    std::deque<std::string> files; // not yet finished, in order
    std::string pending;           // bytes read but not yet a whole line
    bool inFile = false;
    std::string fileOutput;
    Clock::time_point deadline;
};

// Judges one file's output (between its start and finished lines).
Result judge(const std::string& path, const std::string& output)
{
    const bool imported = output.find("\nloadModel('" + path + "') initialized ok.\n\n") != std::string::npos;
    const bool failed = output.find("Error occurred with loadModel().\nNow aborting loading model '" + path +
                                    "'.\n") != std::string::npos;
    if (imported == failed)
    {
        return {Outcome::BAD_OUTPUT, output};
    }
    return {imported ? Outcome::IMPORTED : Outcome::FAILED_CLEANLY, ""};
}

Worker startWorker(const std::string& probe, std::deque<std::string> files)
{
    Worker worker;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
    {
        return worker;
    }
    std::vector<std::string> arguments = {probe};
    arguments.insert(arguments.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
    {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0)
    {
        const rlimit limit = {WORKER_ADDRESS_SPACE, WORKER_ADDRESS_SPACE};
        setrlimit(RLIMIT_AS, &limit);
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    worker.pid = pid;
    worker.output = pipeEnds[0];
    worker.files = std::move(files);
    worker.deadline = Clock::now() + TIME_PER_FILE;
    return worker;
}

// Handles the complete lines the worker has written so far.
void consumeLines(Worker& worker, std::map<std::string, Result>& results)
{
    const std::string start = "probe start: ";
    const std::string finished = "probe finished: ";
    std::size_t end;
    while ((end = worker.pending.find('\n')) != std::string::npos)
    {
        const std::string line = worker.pending.substr(0, end + 1);
        worker.pending.erase(0, end + 1);
        if (!worker.files.empty() && line == start + worker.files.front() + "\n")
        {
            worker.inFile = true;
            worker.fileOutput.clear();
            worker.deadline = Clock::now() + TIME_PER_FILE;
        }
        else if (worker.inFile && line.compare(0, finished.size() + worker.files.front().size() + 1,
                                               finished + worker.files.front() + " ") == 0)
        {
            results[worker.files.front()] = judge(worker.files.front(), worker.fileOutput);
            worker.files.pop_front();
            worker.inFile = false;
        }
        else if (worker.inFile)
        {
            worker.fileOutput += line;
        }
    }
}

// Records how a worker ended; files it never reached go back to the queue.
void finishWorker(Worker& worker, bool killedForTime, std::map<std::string, Result>& results,
                  std::deque<std::deque<std::string>>& queue)
{
    int status = 0;
    waitpid(worker.pid, &status, 0);
    close(worker.output);
    if (!worker.files.empty())
    {
        const std::string file = worker.files.front();
        if (killedForTime)
        {
            results[file] = {Outcome::HUNG, worker.fileOutput};
        }
        else if (WIFSIGNALED(status))
        {
            results[file] = {Outcome::CRASHED,
                             "signal " + std::to_string(WTERMSIG(status)) + "\n" + worker.fileOutput};
        }
        else
        {
            results[file] = {Outcome::CRASHED,
                             "exit status " + std::to_string(WEXITSTATUS(status)) + "\n" + worker.fileOutput};
        }
        worker.files.pop_front();
        if (!worker.files.empty())
        {
            queue.push_front(worker.files);
        }
    }
    worker.pid = -1;
}

// Runs every file through the probe, at most WORKERS processes at a time.
std::map<std::string, Result> importAll(const std::string& probe, const std::vector<std::string>& files)
{
    std::deque<std::deque<std::string>> queue;
    for (std::size_t i = 0; i < files.size(); i += FILES_PER_WORKER)
    {
        queue.emplace_back(files.begin() + std::ptrdiff_t(i),
                           files.begin() + std::ptrdiff_t(std::min(files.size(), i + FILES_PER_WORKER)));
    }
    std::map<std::string, Result> results;
    std::vector<Worker> running;
    while (!queue.empty() || !running.empty())
    {
        while (running.size() < WORKERS && !queue.empty())
        {
            running.push_back(startWorker(probe, queue.front()));
            queue.pop_front();
            if (running.back().pid < 0)
            {
                ADD_FAILURE() << "could not start " << probe << ": " << std::strerror(errno);
                return results;
            }
        }
        std::vector<pollfd> polls;
        Clock::time_point nearest = Clock::time_point::max();
        for (const Worker& worker : running)
        {
            polls.push_back({worker.output, POLLIN, 0});
            nearest = std::min(nearest, worker.deadline);
        }
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now()).count();
        poll(polls.data(), polls.size(), int(std::max<long long>(wait, 0) + 1));

        for (std::size_t w = running.size(); w-- > 0;)
        {
            Worker& worker = running[w];
            bool ended = false;
            bool overran = false;
            if ((polls[w].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            {
                char buffer[65536];
                const ssize_t count = read(worker.output, buffer, sizeof(buffer));
                if (count > 0)
                {
                    worker.pending.append(buffer, std::size_t(count));
                    consumeLines(worker, results);
                }
                else
                {
                    ended = true;
                }
            }
            if (!ended && Clock::now() > worker.deadline)
            {
                kill(worker.pid, SIGKILL);
                ended = true;
                overran = true;
            }
            if (ended)
            {
                finishWorker(worker, overran, results, queue);
                running.erase(running.begin() + std::ptrdiff_t(w));
            }
        }
    }
    return results;
}

// Mirrors every folder of source under target and links every file; returns the links, sorted.
std::vector<std::string> mirrorWithLinks(const fs::path& source, const fs::path& target)
{
    std::vector<std::string> links;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source))
    {
        const fs::path mirrored = target / entry.path().lexically_relative(source);
        if (entry.is_directory())
        {
            fs::create_directories(mirrored);
        }
        else if (entry.is_regular_file())
        {
            fs::create_symlink(entry.path(), mirrored);
            links.push_back(mirrored.string());
        }
    }
    std::sort(links.begin(), links.end());
    return links;
}

} // namespace

TEST(ModelImportCorpus, EveryFileImportsOrFailsCleanlyWithoutCrashOrHang)
{
    TL_SKIP_UNDER_SANITIZER();
    const fs::path corpus = TL_ASSIMP_CORPUS_DIR;
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus << " is missing: install the package assimp-testmodels "
                                          << "(scripts/install-deps.sh)";
    TemporaryFolder folder;
    const fs::path mirror = fs::path(folder.path()) / "models";
    const std::vector<std::string> files = mirrorWithLinks(corpus, mirror);
    ASSERT_GT(files.size(), 100u);

    const auto started = Clock::now();
    const std::map<std::string, Result> results = importAll(TL_MODELIMPORT_PROBE, files);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    std::map<Outcome, int> counts;
    for (const std::string& file : files)
    {
        const auto result = results.find(file);
        if (result == results.end())
        {
            ADD_FAILURE() << "no result for " << file;
            continue;
        }
        ++counts[result->second.outcome];
        const std::string name = fs::path(file).lexically_relative(mirror).string();
        switch (result->second.outcome)
        {
        case Outcome::IMPORTED:
        case Outcome::FAILED_CLEANLY:
            EXPECT_TRUE(fs::exists(file + "_log.txt")) << "no log file for " << name;
            break;
        case Outcome::BAD_OUTPUT:
            ADD_FAILURE() << name << ": neither (or both) of the success and failure lines:\n"
                          << result->second.detail;
            break;
        case Outcome::CRASHED:
            ADD_FAILURE() << name << " crashed the import: " << result->second.detail;
            break;
        case Outcome::HUNG:
            ADD_FAILURE() << name << " did not finish within the time limit:\n" << result->second.detail;
            break;
        }
    }
    std::cout << files.size() << " files in " << seconds << " s: " << counts[Outcome::IMPORTED]
              << " imported, " << counts[Outcome::FAILED_CLEANLY] << " failed cleanly" << std::endl;

    // Plain models of the collection import; empty files and the oversized one fail.
    auto outcomeOf = [&](const std::string& name) -> std::string
    {
        const auto result = results.find((mirror / name).string());
        return result == results.end() ? "no result" : outcomeName(result->second.outcome);
    };
    for (const char* name : {"PLY/cube.ply", "OBJ/box.obj", "STL/Spider_ascii.stl", "OFF/Cube.off"})
    {
        EXPECT_EQ(outcomeOf(name), "imported") << name;
    }
    for (const char* name :
         {"invalid/empty.ply", "invalid/empty.obj", "invalid/empty.3ds", "invalid/OutOfMemory.off"})
    {
        EXPECT_EQ(outcomeOf(name), "failed cleanly") << name;
    }
}
