// Chromium alone: the yardstick of the built-in engine's benchmark. The
// same Chromium the engine runs, started by the engine's own launch code
// with the same switches and driven over the same pipe client, with
// nothing in between: no window, no decoding on the way, every frame
// acknowledged the moment it arrives. Frames are told apart by the colour
// in their middle, decoded on a thread of their own after their arrival
// time is taken.
//
//   devtools_chromium_alone.exe [rounds=N] [clicks=N] [tab_rounds=N] [tabs=N]
//                               [view=WxH] [click_size=WxH] [fps_rounds=N] [fps_sizes=WxH,WxH] [smoke=1]
//   devtools_chromium_alone.exe launch_once=ADDRESS [view=WxH]
//   devtools_chromium_alone.exe only=clicks [clicks=N] [view=WxH] [click_size=WxH]
//   devtools_chromium_alone.exe only=launches [rounds=N] [view=WxH]
//
// Prints "result <name> <min> <median> <max> <mean> <rounds>" lines (ms,
// or frames a second): launch to Chromium's first answer, launch to the
// first frame of a page, the same from the start of a client program of
// its own (this program with launch_once, as a user starts a browser, so
// that the client pays its own process start as the browser does),
// navigate to first frame, a click to the next
// changed frame, new target to first frame at tab 1 and at the last tab,
// and frames received a second at each size. Pages are laid out at view
// (the browser's page size; 1200x700 unless told), the click page at
// click_size (the engine's bench view, 1200x700). smoke=1 only starts
// Chromium, loads one page, sees its frame and ends. only=clicks starts
// Chromium, measures its clicks alone and prints each as a "sample
// click-changed-frame <ms>" line too, so that a script can take clicks in
// turn with the browser's; only=launches does the same with the launches,
// from a client already running and from a client program's start.
#include "tests/engine/support/page_server.h"   // winsock2.h before windows.h
#include "bench/bench_process.h"
#include "bench/devtools/bench_pages.h"
#include "bench/devtools/figures.h"
#include "bench/devtools/frame_colour.h"
#include "engines/devtools/chromium_process.h"
#include "engines/devtools/devtools_client.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using nlohmann::json;

namespace {

constexpr DWORD kCallDeadlineMs = 10000;
constexpr DWORD kFrameDeadlineMs = 20000;
constexpr DWORD kGoneDeadlineMs = 10000;
constexpr int kScreencastQuality = 80;   // the engine's

struct Size {
    int width;
    int height;
};

Size ParseSize(const std::string& text, Size fallback)
{
    int width = 0, height = 0;
    if (std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
        return {width, height};
    return fallback;
}

// What a frame is waited for: the first, arriving no sooner than since,
// whose middle looks like a colour, or whose brightness differs from one.
struct Watch {
    std::string session;
    double since = 0;
    bool byBrightness = false;
    COLORREF wanted = 0;
    bool wantBright = false;
    double seenAt = -1;
};

struct Frame {
    double at;
    std::string session;
    std::string data;
};

class Chromium {
public:
    ~Chromium() { Stop(); }

    // Launched and connected; readyMs is the time from the launch to its
    // first answer. False when it did not start.
    bool Start(double& readyMs);
    // Ends Chromium; true once its run folder has gone with it.
    bool Stop();

    // A page of its own at size, casting frames as the engine asks for them.
    bool NewPage(Size size, std::string& target, std::string& session);
    void CastAt(const std::string& session, Size size);
    void StopCasting(const std::string& session) { client_.Post("Page.stopScreencast", json::object(), session); }
    void Close(const std::string& target)
    {
        client_.Call("Target.closeTarget", {{"targetId", target}}, std::string(), kCallDeadlineMs);
    }

    // Arms the watch, runs act, and waits for the frame; the frame's
    // arrival time, or a negative one when none came in time.
    template <typename Act>
    double FrameAfter(Watch watch, Act act);
    double Navigated(const std::string& session, const std::string& address, COLORREF colour, double since);
    void Navigate(const std::string& session, const std::string& address)
    {
        client_.Post("Page.navigate", {{"url", address}}, session);
    }

    void Click(const std::string& session, Size size);
    long FramesOf(const std::string& session)
    {
        std::lock_guard<std::mutex> hold(lock_);
        return frames_[session];
    }

private:
    void Receive(const json& message);
    static DWORD WINAPI DecoderMain(void* self);
    void Decode();

    std::unique_ptr<devtools::ChromiumProcess> process_;
    std::string runFolder_;
    devtools::DevToolsClient client_;
    std::atomic<bool> lost_{false};
    std::mutex lock_;
    std::condition_variable seen_;
    bool watching_ = false;
    Watch watch_;
    std::deque<Frame> waiting_;
    std::map<std::string, long> frames_;
    HANDLE decoder_ = nullptr;
    bool stopping_ = false;
};

bool Chromium::Start(double& readyMs)
{
    const double start = NowMs();
    process_ = devtools::MakeShellChromium();
    if (!process_->Launch())
        return false;
    // The run's folder, to see Chromium gone with it after Stop.
    const devtools::RunFolder marker = process_->PrivateFolder("bench");
    if (!marker.forUs.empty())
        runFolder_ = marker.forUs.substr(0, marker.forUs.rfind('\\'));
    if (!process_->WaitUntilConnected(nullptr))
        return false;
    const devtools::PipeEnds ends = process_->TakePipeEnds();
    if (!client_.Open(ends.commands, ends.answers))
        return false;
    stopping_ = false;
    decoder_ = CreateThread(nullptr, 0, DecoderMain, this, 0, nullptr);
    client_.Start([this](const json& message) { Receive(message); }, [this] {
        lost_ = true;
        seen_.notify_all();
    });
    const json answer = client_.Call("Target.setDiscoverTargets", {{"discover", true}}, std::string(),
                                     devtools::kStartDeadlineMs);
    readyMs = NowMs() - start;
    return !answer.is_null();
}

bool Chromium::Stop()
{
    bool gone = true;
    client_.Stop();
    if (process_)
        process_->Stop();
    process_.reset();
    if (decoder_ != nullptr) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        seen_.notify_all();
        WaitForSingleObject(decoder_, 5000);
        CloseHandle(decoder_);
        decoder_ = nullptr;
    }
    // Chromium's script removes the folder once Chromium has ended.
    if (!runFolder_.empty()) {
        const double deadline = NowMs() + kGoneDeadlineMs;
        while (GetFileAttributesA(runFolder_.c_str()) != INVALID_FILE_ATTRIBUTES && NowMs() < deadline)
            Sleep(20);
        gone = GetFileAttributesA(runFolder_.c_str()) == INVALID_FILE_ATTRIBUTES;
        if (!gone)
            std::printf("Chromium's run folder %s is still there\n", runFolder_.c_str());
        runFolder_.clear();
    }
    waiting_.clear();
    frames_.clear();
    watching_ = false;
    lost_ = false;
    return gone;
}

bool Chromium::NewPage(Size size, std::string& target, std::string& session)
{
    const json made = client_.Call("Target.createTarget", {{"url", "about:blank"}}, std::string(), kCallDeadlineMs);
    if (!made.is_object() || !made.contains("targetId") || !made["targetId"].is_string())
        return false;
    target = made["targetId"].get<std::string>();
    const json attached = client_.Call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}},
                                       std::string(), kCallDeadlineMs);
    if (!attached.is_object() || !attached.contains("sessionId") || !attached["sessionId"].is_string())
        return false;
    session = attached["sessionId"].get<std::string>();
    client_.Post("Page.enable", json::object(), session);
    CastAt(session, size);
    return true;
}

void Chromium::CastAt(const std::string& session, Size size)
{
    client_.Post("Emulation.setDeviceMetricsOverride",
                 {{"width", size.width}, {"height", size.height}, {"deviceScaleFactor", 1}, {"mobile", false}},
                 session);
    client_.Post("Page.startScreencast",
                 {{"format", "jpeg"}, {"quality", kScreencastQuality}, {"maxWidth", size.width},
                  {"maxHeight", size.height}, {"everyNthFrame", 1}},
                 session);
}

template <typename Act>
double Chromium::FrameAfter(Watch watch, Act act)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        watch_ = watch;
        watching_ = true;
    }
    act();
    std::unique_lock<std::mutex> hold(lock_);
    seen_.wait_for(hold, std::chrono::milliseconds(kFrameDeadlineMs), [this] { return watch_.seenAt >= 0 || lost_; });
    watching_ = false;
    return watch_.seenAt;
}

double Chromium::Navigated(const std::string& session, const std::string& address, COLORREF colour, double since)
{
    Watch watch;
    watch.session = session;
    watch.since = since;
    watch.wanted = colour;
    return FrameAfter(watch, [&] { client_.Post("Page.navigate", {{"url", address}}, session); });
}

void Chromium::Click(const std::string& session, Size size)
{
    for (const char* type : {"mousePressed", "mouseReleased"})
        client_.Post("Input.dispatchMouseEvent",
                     {{"type", type}, {"x", size.width / 2}, {"y", size.height / 2}, {"button", "left"},
                      {"buttons", std::string(type) == "mousePressed" ? 1 : 0}, {"clickCount", 1}},
                     session);
}

// On the reader thread: acknowledged at once, counted, and handed to the
// decoder while a frame is waited for.
void Chromium::Receive(const json& message)
{
    auto method = message.find("method");
    if (method == message.end() || *method != "Page.screencastFrame")
        return;
    const double at = NowMs();
    auto params = message.find("params");
    auto session = message.find("sessionId");
    if (params == message.end() || !params->is_object() || session == message.end() || !session->is_string())
        return;
    auto number = params->find("sessionId");
    if (number != params->end())
        client_.Post("Page.screencastFrameAck", {{"sessionId", *number}}, session->get<std::string>());
    auto data = params->find("data");
    const std::string name = session->get<std::string>();
    std::lock_guard<std::mutex> hold(lock_);
    ++frames_[name];
    if (watching_ && watch_.seenAt < 0 && watch_.session == name && at >= watch_.since && data != params->end() &&
        data->is_string()) {
        waiting_.push_back({at, name, data->get<std::string>()});
        seen_.notify_all();
    }
}

DWORD WINAPI Chromium::DecoderMain(void* self)
{
    static_cast<Chromium*>(self)->Decode();
    return 0;
}

void Chromium::Decode()
{
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        seen_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_)
            return;
        Frame frame = std::move(waiting_.front());
        waiting_.pop_front();
        hold.unlock();
        COLORREF colour = CLR_INVALID;
        const bool decoded = FrameCentreColour(frame.data, colour);
        hold.lock();
        if (!decoded || !watching_ || watch_.seenAt >= 0 || watch_.session != frame.session)
            continue;
        const bool matches = watch_.byBrightness ? Bright(colour) == watch_.wantBright : LooksLike(colour, watch_.wanted);
        if (matches) {
            watch_.seenAt = frame.at;
            seen_.notify_all();
        }
    }
}

struct Settings {
    int rounds;
    int clicks;
    int warmUpClicks = 0;   // clicks before those measured, not counted
    int tabRounds;
    int tabs;
    int fpsRounds;
    Size view;
    Size clickSize;
    std::vector<Size> fpsSizes;
};

// Launch to first answer and to a page's first frame, Chromium started anew each round.
void MeasureLaunches(const Settings& settings, PageServer& server, Figures& ready, Figures& firstFrame)
{
    for (int round = 0; round <= settings.rounds; ++round) {
        Chromium chromium;
        const double start = NowMs();
        double readyMs = 0;
        std::string target, session;
        if (!chromium.Start(readyMs) || !chromium.NewPage(settings.view, target, session)) {
            std::printf("launch round %d: Chromium did not start\n", round);
            continue;
        }
        const double seen = chromium.Navigated(session, server.Address("/a"), kColourA, start);
        // The first round only brings Chromium's files into the cache.
        if (round == 0 || seen < 0) {
            if (seen < 0)
                std::printf("launch round %d: no frame of the page\n", round);
            continue;
        }
        ready.Add(readyMs);
        firstFrame.Add(seen - start);
        std::printf("launch round %d: ready %.1f ms, first frame %.1f ms\n", round, readyMs, seen - start);
        std::fflush(stdout);
    }
}

// The client launched with an address, as a user starts a browser with
// one: Chromium started, a page made and the address loaded at once. Prints
// the arrival time of that page's first frame on the clock every process
// shares, then ends Chromium.
int LaunchOnce(const Settings& settings, const std::string& address)
{
    Chromium chromium;
    double readyMs = 0;
    std::string target, session;
    if (!chromium.Start(readyMs) || !chromium.NewPage(settings.view, target, session))
        return 1;
    const double seen = chromium.Navigated(session, address, kColourA, NowMs());
    if (seen < 0)
        return 1;
    std::printf("first-frame-at %.3f\n", seen);
    std::fflush(stdout);
    return chromium.Stop() ? 0 : 1;
}

// This program started again with launch_once; its output once it ended.
std::string RunLaunchOnce(const Settings& settings, const std::string& address)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE reading = nullptr, writing = nullptr;
    if (!CreatePipe(&reading, &writing, &inherit, 0))
        return std::string();
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string command = "\"" + std::string(program) + "\" launch_once=" + address + " view=" +
                          std::to_string(settings.view.width) + "x" + std::to_string(settings.view.height);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writing;
    startup.hStdError = writing;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                        &process);
    CloseHandle(writing);
    std::string output;
    if (started) {
        char chunk[256];
        DWORD count = 0;
        while (ReadFile(reading, chunk, sizeof chunk, &count, nullptr) && count > 0)
            output.append(chunk, count);
        WaitForSingleObject(process.hProcess, kGoneDeadlineMs);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(reading);
    return output;
}

// Launch of a client program of its own to its page's first frame.
void MeasureClientLaunches(const Settings& settings, PageServer& server, Figures& firstFrame)
{
    // The first round only brings the files into the cache.
    for (int round = 0; round <= settings.rounds; ++round) {
        const double start = NowMs();
        const std::string output = RunLaunchOnce(settings, server.Address("/a"));
        double seen = -1;
        const std::size_t at = output.find("first-frame-at ");
        if (at != std::string::npos)
            seen = std::atof(output.c_str() + at + 15);
        if (seen < start) {
            std::printf("client launch round %d: no frame of the page\n", round);
            continue;
        }
        if (round > 0)
            firstFrame.Add(seen - start);
        std::printf("client launch round %d: first frame %.1f ms\n", round, seen - start);
        std::fflush(stdout);
    }
}

void MeasureNavigations(const Settings& settings, PageServer& server, Chromium& chromium, const std::string& session,
                        Figures& navigate)
{
    for (int round = 0; round <= settings.rounds; ++round) {
        const bool a = round % 2 == 0;
        const double start = NowMs();
        const double seen = chromium.Navigated(session, server.Address(a ? "/a" : "/b"), a ? kColourA : kColourB,
                                               start);
        if (seen < 0)
            std::printf("navigate round %d: no frame\n", round);
        else if (round > 0)
            navigate.Add(seen - start);
    }
}

void MeasureClicks(const Settings& settings, PageServer& server, Chromium& chromium, const std::string& session,
                   Figures& clicks)
{
    chromium.StopCasting(session);
    chromium.CastAt(session, settings.clickSize);
    if (chromium.Navigated(session, server.Address("/click"), RGB(0, 0, 0), NowMs()) < 0) {
        std::printf("click page: no frame\n");
        return;
    }
    bool bright = false;
    for (int click = 0; click < settings.warmUpClicks + settings.clicks; ++click) {
        Watch watch;
        watch.session = session;
        watch.byBrightness = true;
        watch.wantBright = !bright;
        double start = 0;
        watch.since = NowMs();
        const double seen = chromium.FrameAfter(watch, [&] {
            start = NowMs();
            chromium.Click(session, settings.clickSize);
        });
        if (seen < 0) {
            std::printf("click %d: no changed frame\n", click);
            continue;
        }
        bright = !bright;
        if (click >= settings.warmUpClicks)
            clicks.Add(seen - start);
        Sleep(PauseAfterClick(click));
    }
}

// Frames received a second on the animated page, counted over windows of two seconds.
void MeasureFrameRate(const Settings& settings, PageServer& server, Chromium& chromium, const std::string& session,
                      Size size, Figures& fps)
{
    chromium.StopCasting(session);
    chromium.CastAt(session, size);
    chromium.Navigate(session, server.Address("/anim"));
    Sleep(1500);
    for (int round = 0; round < settings.fpsRounds; ++round) {
        const long before = chromium.FramesOf(session);
        const double start = NowMs();
        Sleep(2000);
        fps.Add((chromium.FramesOf(session) - before) * 1000.0 / (NowMs() - start));
    }
}

// New target to first frame at every tab up to the last, the ones before
// it kept open and no longer cast, as a browser's hidden tabs are.
void MeasureTabs(const Settings& settings, PageServer& server, Chromium& chromium, Figures& first, Figures& last)
{
    for (int round = 0; round < settings.tabRounds; ++round) {
        std::vector<std::pair<std::string, std::string>> pages;
        for (int tab = 1; tab <= settings.tabs; ++tab) {
            const double start = NowMs();
            std::string target, session;
            if (!chromium.NewPage(settings.view, target, session)) {
                std::printf("tab round %d: tab %d not made\n", round, tab);
                break;
            }
            const double seen = chromium.Navigated(session, server.Address(TabPath(tab)), TabColour(tab), start);
            if (!pages.empty())
                chromium.StopCasting(pages.back().second);
            pages.emplace_back(target, session);
            if (seen < 0) {
                std::printf("tab round %d: no frame at tab %d\n", round, tab);
                break;
            }
            if (tab == 1)
                first.Add(seen - start);
            if (tab == settings.tabs)
                last.Add(seen - start);
        }
        for (const auto& page : pages)
            chromium.Close(page.first);
    }
}

// The launches alone, each figure's samples printed.
int MeasureLaunchesAlone(const Settings& settings, PageServer& server)
{
    Figures ready, firstFrame, clientFirstFrame;
    MeasureLaunches(settings, server, ready, firstFrame);
    MeasureClientLaunches(settings, server, clientFirstFrame);
    PrintSamples("launch-first-frame", firstFrame);
    PrintSamples("client-launch-first-frame", clientFirstFrame);
    return clientFirstFrame.Empty() ? 1 : 0;
}

// Chromium started with a page at view; false, and said, when it is not.
bool StartedWithPage(Chromium& chromium, Size view, double& readyMs, std::string& target, std::string& session)
{
    if (chromium.Start(readyMs) && chromium.NewPage(view, target, session))
        return true;
    std::printf("Chromium did not start\n");
    return false;
}

// One Chromium, a page of its own, and its clicks.
int MeasureClicksAlone(const Settings& settings, PageServer& server)
{
    Chromium chromium;
    double readyMs = 0;
    std::string target, session;
    if (!StartedWithPage(chromium, settings.view, readyMs, target, session))
        return 1;
    Figures clicks;
    // The first click after a start takes 5-13 ms longer, in the browser
    // and in Chromium alone: a run of a few clicks leaves it out.
    Settings warmed = settings;
    warmed.warmUpClicks = 1;
    MeasureClicks(warmed, server, chromium, session, clicks);
    PrintSamples("click-changed-frame", clicks);
    PrintResult("click-changed-frame", clicks);
    chromium.Stop();
    return clicks.Empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Settings settings;
    settings.rounds = NumberArgument(argc, argv, "rounds", 10);
    settings.clicks = NumberArgument(argc, argv, "clicks", 10);
    settings.tabRounds = NumberArgument(argc, argv, "tab_rounds", 3);
    settings.tabs = NumberArgument(argc, argv, "tabs", 20);
    settings.fpsRounds = NumberArgument(argc, argv, "fps_rounds", 3);
    settings.view = ParseSize(Argument(argc, argv, "view", ""), Size{devtools::kChromiumWindowWidth,
                                                                      devtools::kChromiumWindowHeight});
    settings.clickSize = ParseSize(Argument(argc, argv, "click_size", ""), Size{1200, 700});
    const std::string sizes = Argument(argc, argv, "fps_sizes", "1200x700,1920x1080");
    for (std::size_t at = 0; at < sizes.size();) {
        std::size_t comma = sizes.find(',', at);
        if (comma == std::string::npos)
            comma = sizes.size();
        const Size size = ParseSize(sizes.substr(at, comma - at), Size{0, 0});
        if (size.width > 0)
            settings.fpsSizes.push_back(size);
        at = comma + 1;
    }
    const bool smoke = Argument(argc, argv, "smoke", "") == "1";
    const std::string launchOnce = Argument(argc, argv, "launch_once", "");
    if (!launchOnce.empty())
        return LaunchOnce(settings, launchOnce);

    PageServer server;
    AddBenchPages(server, settings.tabs);
    if (!server.Start()) {
        std::printf("no page server\n");
        return 1;
    }
    const std::string only = Argument(argc, argv, "only", "");
    if (only == "clicks")
        return MeasureClicksAlone(settings, server);
    if (only == "launches")
        return MeasureLaunchesAlone(settings, server);
    if (smoke) {
        Chromium chromium;
        double readyMs = 0;
        std::string target, session;
        if (!StartedWithPage(chromium, settings.view, readyMs, target, session))
            return 1;
        const double start = NowMs();
        const double seen = chromium.Navigated(session, server.Address("/a"), kColourA, start);
        if (seen < 0) {
            std::printf("no frame of the page\n");
            return 1;
        }
        std::printf("ready %.1f ms, first frame %.1f ms after navigate\n", readyMs, seen - start);
        return chromium.Stop() ? 0 : 1;
    }

    std::printf("view %dx%d\n", settings.view.width, settings.view.height);
    Figures ready, firstFrame, navigate, clicks, tabFirst, tabLast;
    MeasureLaunches(settings, server, ready, firstFrame);
    PrintResult("ready", ready);
    PrintResult("launch-first-frame", firstFrame);
    Figures clientFirstFrame;
    MeasureClientLaunches(settings, server, clientFirstFrame);
    PrintResult("client-launch-first-frame", clientFirstFrame);

    Chromium chromium;
    double readyMs = 0;
    std::string target, session;
    if (!StartedWithPage(chromium, settings.view, readyMs, target, session))
        return 1;
    MeasureNavigations(settings, server, chromium, session, navigate);
    PrintResult("navigate-first-frame", navigate);
    MeasureClicks(settings, server, chromium, session, clicks);
    PrintResult("click-changed-frame", clicks);
    for (const Size& size : settings.fpsSizes) {
        Figures fps;
        MeasureFrameRate(settings, server, chromium, session, size, fps);
        PrintResult("fps-" + std::to_string(size.width) + "x" + std::to_string(size.height), fps);
    }
    chromium.StopCasting(session);
    chromium.Close(target);
    MeasureTabs(settings, server, chromium, tabFirst, tabLast);
    PrintResult("tab-1-first-frame", tabFirst);
    PrintResult("tab-" + std::to_string(settings.tabs) + "-first-frame", tabLast);
    chromium.Stop();
    return ready.Empty() || navigate.Empty() || clicks.Empty() || tabLast.Empty() ? 1 : 0;
}
