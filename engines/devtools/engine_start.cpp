#include "engines/devtools/engine_start.h"

#include "engines/devtools/downloads.h"
#include "engines/devtools/event_routing.h"

using nlohmann::json;

namespace devtools {

namespace {

constexpr DWORD kStarterEndMs = 3000;

void CloseEvent(HANDLE& event)
{
    if (event != nullptr)
        CloseHandle(event);
    event = nullptr;
}

// Chromium opens a blank page of its own at start. A view that asked for a
// page before Chromium was ready takes it (Engine::startPage); any other
// page not ours, and that one when no view waits for it, is closed: its
// renderer would hold some 40 MB for the browser's whole run.
void CloseStartPage(Engine& engine)
{
    engine.client.Send("Target.getTargets", json::object(), std::string(), [](const json& answer) {
        const json* infos = nullptr;
        auto result = answer.find("result");
        if (result != answer.end() && result->is_object()) {
            auto found = result->find("targetInfos");
            if (found != result->end() && found->is_array())
                infos = &*found;
        }
        Engine& engine = TheEngine();
        std::lock_guard<std::mutex> hold(engine.lock);
        for (std::size_t index = 0; infos != nullptr && index < infos->size(); ++index) {
            const json& target = (*infos)[index];
            if (!target.is_object() || !target.contains("type") || target["type"] != "page" ||
                !target.contains("targetId") || !target["targetId"].is_string())
                continue;
            const std::string id = target["targetId"].get<std::string>();
            // Views made meanwhile have pages of their own by now.
            if (!IsOurTargetLocked(id) && id != engine.startPage)
                engine.client.Post("Target.closeTarget", {{"targetId", id}}, std::string());
        }
        CloseUnwantedStartPageLocked();
    });
}

// Chromium's first answer shows it is there to drive; one that holds its
// pipes and never answers is given up on.
bool WaitForFirstAnswer(Engine& engine)
{
    ResetEvent(engine.firstAnswer);
    HANDLE answered = engine.firstAnswer;
    engine.client.Send("Target.setDiscoverTargets", {{"discover", true}}, std::string(),
                       [answered](const json& answer) {
                           if (answer.contains("result"))
                               SetEvent(answered);
                       });
    HANDLE waits[2] = {engine.firstAnswer, engine.abandon};
    return WaitForMultipleObjects(2, waits, FALSE, kStartDeadlineMs) == WAIT_OBJECT_0;
}

// On the reader's (or writer's) thread: Chromium has ended under us.
void ChromiumGone()
{
    Engine& engine = TheEngine();
    std::lock_guard<std::mutex> hold(engine.lock);
    if (engine.state != EngineState::kReady)
        return;
    engine.state = EngineState::kGone;
    PostToViewsLocked(kEngineChanged);
}

bool Abandoned(Engine& engine)
{
    return WaitForSingleObject(engine.abandon, 0) != WAIT_TIMEOUT;
}

bool StartAndConnect(Engine& engine)
{
    if (engine.retired) {
        engine.retired->Stop();
        engine.retired.reset();
    }
    if (!engine.chromium->WaitUntilConnected(engine.abandon))
        return false;
    const PipeEnds ends = engine.chromium->TakePipeEnds();
    if (!engine.client.Open(ends.commands, ends.answers))
        return false;
    engine.client.Start(ReceiveEvent, ChromiumGone);
    return WaitForFirstAnswer(engine);
}

DWORD WINAPI StarterMain(void*)
{
    Engine& engine = TheEngine();
    bool ready = StartAndConnect(engine);
    if (ready) {
        CloseStartPage(engine);
        PrepareDownloads(engine);
    } else if (!Abandoned(engine)) {
        engine.client.Stop();
        engine.chromium->Stop();
    }
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        if (!Abandoned(engine)) {
            // Lost already, if Chromium ended between its answer and here.
            if (!ready || !engine.client.Connected())
                engine.state = ready ? EngineState::kGone : EngineState::kUnavailable;
            else
                engine.state = EngineState::kReady;
            PostToViewsLocked(kEngineChanged);
        }
    }
    // The library may be on its way out: park inside the system, never to
    // return into our code.
    SignalObjectAndWait(engine.starterDone, engine.starterPark, INFINITE, FALSE);
    return 0;
}

// A starter that has finished is parked and holds nothing.
void EndStarter(Engine& engine)
{
    if (engine.starter == nullptr)
        return;
    WaitForSingleObject(engine.starterDone, kStarterEndMs);
    TerminateThread(engine.starter, 0);
    WaitForSingleObject(engine.starter, 1000);
    CloseHandle(engine.starter);
    engine.starter = nullptr;
}

}  // namespace

bool ChromiumReadyLocked()
{
    return TheEngine().state == EngineState::kReady;
}

void StartChromium()
{
    Engine& engine = TheEngine();
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        if (engine.state == EngineState::kStarting || engine.state == EngineState::kReady)
            return;
        engine.state = EngineState::kStarting;
        engine.startPage.clear();
    }
    if (engine.abandon == nullptr) {
        engine.abandon = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        engine.firstAnswer = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        engine.starterDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        engine.starterPark = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    // What is left of the Chromium before: its threads are parked by now,
    // its process is stopped by the new start, off this thread.
    EndStarter(engine);
    engine.client.Stop();
    if (engine.chromium)
        engine.retired = std::move(engine.chromium);
    // Chosen and launched here, so a trace line saying there is none, or
    // that it cannot be started, comes from wkeInit; a system without one
    // has none on the next try either.
    if (!engine.noBrowser)
        engine.chromium = MakeChromium();
    engine.noBrowser = !engine.chromium || !engine.chromium->Launch();
    if (engine.noBrowser) {
        std::lock_guard<std::mutex> hold(engine.lock);
        engine.state = EngineState::kUnavailable;
        PostToViewsLocked(kEngineChanged);
        return;
    }
    ResetEvent(engine.starterDone);
    engine.starter = CreateThread(nullptr, 0, StarterMain, nullptr, 0, nullptr);
    if (engine.starter == nullptr) {
        std::lock_guard<std::mutex> hold(engine.lock);
        engine.state = EngineState::kUnavailable;
        PostToViewsLocked(kEngineChanged);
    }
}

void EndChromium(bool processExit)
{
    Engine& engine = TheEngine();
    // At process exit a thread that held the lock is gone with it.
    if (!processExit) {
        {
            std::lock_guard<std::mutex> hold(engine.lock);
            engine.state = EngineState::kIdle;
        }
        if (engine.abandon != nullptr)
            SetEvent(engine.abandon);
        EndStarter(engine);
        engine.client.Stop();
    }
    for (std::unique_ptr<ChromiumProcess>* chromium : {&engine.retired, &engine.chromium}) {
        if (*chromium)
            (*chromium)->Stop();
    }
    if (!processExit) {
        for (HANDLE* event : {&engine.abandon, &engine.firstAnswer, &engine.starterDone, &engine.starterPark})
            CloseEvent(*event);
    }
}

}  // namespace devtools
