/*
 * Starts real copies of the program through RunProgram and checks how they start and end. Each
 * test fills a ProgramRun with the engines to lay out and a drive function that closes the window,
 * then compares the ProgramResult: exit code, engine log and, in two of the tests, the trace
 * output. The deadline check comes first and is an ASSERT, because a run that had to be killed has
 * no exit code or complete log worth comparing.
 */
#include <gtest/gtest.h>

#include "tests/program/support/program_runner.h"

namespace {

const std::string kNoEngineLine = "LoadWKE-->engine library node not found, browsing is off\r\n";
// Closing the window disposes of the tab set, with no tab open.
const std::string kDisposeLine = "clsWKE.Dispose()" + std::string(12, ' ') + " 0\r\n";

// A bound engine is initialised exactly once, stays loaded while the window
// lives and is released once when the window goes.
const std::vector<std::string> kBoundEngineLog = {"attach", "wkeInit", "detach free"};

// The three engine fields name probe builds for the program folder, the current folder and a
// folder on PATH; an empty name puts no library there. The output is compared byte for byte, line
// ends included.
struct EngineCase {
    const char* name;
    std::string engine;
    std::string planted;
    std::string onPath;
    std::string output;
    std::vector<std::string> engineLog;
};

TEST(StartUp, FindsTheEngineInTheProgramFolderOnly)
{
    const EngineCase cases[] = {
        {"plain exports", "probe", "", "", kDisposeLine, kBoundEngineLog},
        {"decorated exports only", "probe_decorated", "", "", kDisposeLine, kBoundEngineLog},
        {"no engine library", "", "", "", kNoEngineLine + kDisposeLine, {}},
        {"a library planted in the current folder", "", "probe", "", kNoEngineLine + kDisposeLine, {}},
        {"a library in a folder on PATH", "", "", "probe", kNoEngineLine + kDisposeLine, {}},
        {"the program folder wins over a planted one", "probe", "probe_decorated", "probe_decorated", kDisposeLine,
         kBoundEngineLog},
    };
    // RunProgram empties the run folder at every call, so no library or log of one case can reach
    // the next.
    for (const EngineCase& engine : cases) {
        ProgramRun run;
        run.engine = engine.engine;
        run.plantedEngine = engine.planted;
        run.pathEngine = engine.onPath;
        run.drive = CloseByWindowMessage;
        ProgramResult result = RunProgram(run);
        ASSERT_TRUE(result.ended) << engine.name << ": still running at the deadline";
        EXPECT_EQ(result.exitCode, 0u) << engine.name;
        EXPECT_EQ(result.output, engine.output) << engine.name;
        EXPECT_EQ(LogLines(result.engineLog), engine.engineLog) << engine.name;
        // These two flags catch a library that was loaded from the wrong folder even if the
        // program's output looks right.
        EXPECT_FALSE(result.plantedEngineLoaded) << engine.name;
        EXPECT_FALSE(result.pathEngineLoaded) << engine.name;
    }
}

TEST(StartUp, EveryWayOfClosingEndsWithStatusZero)
{
    // The closing functions return void because they use ASSERT, which gtest allows only in
    // functions without a return value.
    const struct {
        const char* name;
        void (*close)(RunningProgram&);
    } ways[] = {
        {"close box (WM_CLOSE)", CloseByWindowMessage},
        {"Alt+F4 or the system menu (SC_CLOSE)", CloseBySystemCommand},
    };
    for (const auto& way : ways) {
        ProgramRun run;
        run.engine = "probe";
        run.drive = way.close;
        ProgramResult result = RunProgram(run);
        ASSERT_TRUE(result.ended) << way.name;
        EXPECT_EQ(result.exitCode, 0u) << way.name;
        EXPECT_EQ(LogLines(result.engineLog), kBoundEngineLog) << way.name;
    }
}

TEST(StartUp, IgnoresTheCommandLine)
{
    ProgramRun run;
    run.engine = "probe";
    // An address, an option and a help switch together must leave exit code, trace and engine log
    // as in a run without arguments.
    run.commandLineTail = "http://127.0.0.1/ --engine=C:\\elsewhere\\node.dll /?";
    run.drive = CloseByWindowMessage;
    ProgramResult result = RunProgram(run);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.output, kDisposeLine);
    EXPECT_EQ(LogLines(result.engineLog), kBoundEngineLog);
}

// Without standard output the trace lines are lost and nothing else
// changes: the engine is bound and released as always, or found missing,
// and the program ends with 0.
TEST(StartUp, RunsWithoutStandardOutput)
{
    const struct {
        const char* name;
        const char* engine;
        std::vector<std::string> engineLog;
    } cases[] = {
        {"with the engine", "probe", kBoundEngineLog},
        {"without an engine library", "", {}},
    };
    for (const auto& engine : cases) {
        ProgramRun run;
        run.engine = engine.engine;
        // The output is not compared here, as the program gets no handle to the pipe and nothing
        // can arrive.
        run.withStandardOutput = false;
        run.drive = CloseByWindowMessage;
        ProgramResult result = RunProgram(run);
        ASSERT_TRUE(result.ended) << engine.name << ": still running at the deadline";
        EXPECT_EQ(result.exitCode, 0u) << engine.name;
        EXPECT_EQ(LogLines(result.engineLog), engine.engineLog) << engine.name;
    }
}

}  // namespace
