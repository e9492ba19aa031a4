// A frame's bands: each done once, whoever takes it, before the call
// returns; shared with the helper threads where the machine has more than
// one processor; and done alone by a second caller that comes meanwhile.
// A lead given with them is done by the caller, beside the helpers' bands
// once it starts them, before every band where there are no helpers or it
// does not start them.
#include "engines/devtools/frame_bands.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

namespace devtools {
namespace {

struct Counted {
    std::vector<std::atomic<int>> runs;
    DWORD caller = GetCurrentThreadId();
    bool slowHelpers = false;   // a band a helper takes takes 20 ms
    explicit Counted(int bands) : runs(bands) {}
};

void CountBand(void* context, int band)
{
    Counted& counted = *static_cast<Counted*>(context);
    if (counted.slowHelpers && GetCurrentThreadId() != counted.caller)
        Sleep(20);
    ++counted.runs[band];
}

TEST(FrameBands, EveryBandIsDoneOnceBeforeTheCallReturns)
{
    struct Case {
        int bands;
        int frames;
        bool slowHelpers;
    } const cases[] = {{0, 50, false}, {1, 50, false}, {2, 50, false}, {3, 50, false}, {8, 50, false},
                       {17, 50, false}, {2, 5, true}, {8, 5, true}};
    for (const Case& test : cases) {
        for (int frame = 0; frame < test.frames; ++frame) {
            Counted counted(test.bands);
            counted.slowHelpers = test.slowHelpers;
            RunInBands(CountBand, &counted, test.bands);
            for (int band = 0; band < test.bands; ++band)
                ASSERT_EQ(1, counted.runs[band].load()) << test.bands << " bands" << (test.slowHelpers ? ", slow" : "")
                                                        << ", frame " << frame << ", band " << band;
        }
    }
}

// Band 0 waits until another band has run on another thread: with helpers,
// one of them takes a band while the first is still at work.
struct Shared {
    std::atomic<DWORD> firstThread{0};
    std::atomic<bool> otherThreadSeen{false};
    std::atomic<int> bandsDone{0};
};

void WaitForAnotherThread(void* context, int band)
{
    Shared& shared = *static_cast<Shared*>(context);
    const DWORD self = GetCurrentThreadId();
    if (band == 0) {
        shared.firstThread = self;
        const DWORD deadline = GetTickCount() + 10000;
        while (!shared.otherThreadSeen && GetTickCount() < deadline)
            Sleep(1);
    } else {
        DWORD first = shared.firstThread;
        while (first == 0) {
            Sleep(0);
            first = shared.firstThread;
        }
        if (first != self)
            shared.otherThreadSeen = true;
    }
    ++shared.bandsDone;
}

TEST(FrameBands, BandsAreSharedWithHelpersWhereThereAreProcessors)
{
    if (BandThreads() < 2)
        GTEST_SKIP() << "one processor: the caller does every band";
    Shared shared;
    RunInBands(WaitForAnotherThread, &shared, 4);
    EXPECT_TRUE(shared.otherThreadSeen);
    EXPECT_EQ(4, shared.bandsDone.load());
}

// A caller that comes while another frame's bands are under way does its
// own bands itself: the first frame's band 0 starts it and waits for it to
// end.
DWORD WINAPI SecondCaller(void*)
{
    Counted counted(6);
    RunInBands(CountBand, &counted, 6);
    for (int band = 0; band < 6; ++band) {
        if (counted.runs[band] != 1)
            return 1;
    }
    return 0;
}

struct FirstFrame {
    LPTHREAD_START_ROUTINE secondCaller = nullptr;
    std::atomic<int> runs{0};
    DWORD secondEnded = WAIT_FAILED;
    DWORD secondCode = 2;
};

void StartSecondCaller(void* context, int band)
{
    FirstFrame& first = *static_cast<FirstFrame*>(context);
    if (band == 0) {
        HANDLE second = CreateThread(nullptr, 0, first.secondCaller, nullptr, 0, nullptr);
        if (second != nullptr) {
            first.secondEnded = WaitForSingleObject(second, 10000);
            GetExitCodeThread(second, &first.secondCode);
            CloseHandle(second);
        }
    }
    ++first.runs;
}


// The lead starts the bands, then runs until a band has seen it running,
// and a band waits for the lead to start (a scan and the rows waiting for
// it, in small): helpers take bands while the caller is still at its lead.
struct Led {
    DWORD caller = GetCurrentThreadId();
    std::atomic<int> leads{0};
    std::atomic<bool> leadRunning{false};
    std::atomic<bool> bandSawLead{false};
    std::atomic<int> bandsDone{0};
    std::atomic<int> bandsBeforeLeadEnded{-1};
    std::atomic<bool> bandOnCaller{false};
    std::atomic<int> helpers{-1};
    std::vector<std::atomic<int>> runs;
    explicit Led(int bands) : runs(bands) {}
};

constexpr DWORD kLeadWaitMs = 5000;

void LeadUntilABandSeesIt(void* context, BandStart& start)
{
    Led& led = *static_cast<Led*>(context);
    ++led.leads;
    led.helpers = start.Helpers();
    led.leadRunning = true;
    start.Now();
    const DWORD deadline = GetTickCount() + kLeadWaitMs;
    while (!led.bandSawLead && GetTickCount() < deadline)
        Sleep(0);
    led.leadRunning = false;
    led.bandsBeforeLeadEnded = led.bandsDone.load();
}

void BandAfterTheLeadStarts(void* context, int band)
{
    Led& led = *static_cast<Led*>(context);
    const DWORD deadline = GetTickCount() + kLeadWaitMs;
    while (led.leads == 0 && GetTickCount() < deadline)
        Sleep(0);
    if (led.leadRunning)
        led.bandSawLead = true;
    ++led.runs[band];
    ++led.bandsDone;
}

void LedBand(void* context, int band)
{
    Led& led = *static_cast<Led*>(context);
    if (GetCurrentThreadId() == led.caller)
        led.bandOnCaller = true;
    ++led.runs[band];
    ++led.bandsDone;
}

// A lead that starts no band, or starts them where no helper can take one.
void LeadThenCount(void* context, BandStart& start)
{
    Led& led = *static_cast<Led*>(context);
    ++led.leads;
    led.helpers = start.Helpers();
    if (start.Helpers() == 0)
        start.Now();
    Sleep(5);
    led.bandsBeforeLeadEnded = led.bandsDone.load();
}

TEST(FrameBands, HelpersTakeBandsWhileTheCallerIsAtItsLead)
{
    if (BandThreads() < 2)
        GTEST_SKIP() << "one processor: the caller does its lead, then every band";
    for (int bands : {2, 3, 8}) {
        SCOPED_TRACE(std::to_string(bands) + " bands");
        Led led(bands);
        RunInBandsAlongside(LeadUntilABandSeesIt, &led, BandAfterTheLeadStarts, &led, bands);
        EXPECT_EQ(1, led.leads.load());
        EXPECT_GT(led.helpers.load(), 0);
        EXPECT_TRUE(led.bandSawLead);
        for (int band = 0; band < bands; ++band)
            EXPECT_EQ(1, led.runs[band].load()) << "band " << band;
    }
}

// Not started by the lead, the bands wait for its end, helpers or not,
// frame after frame: a helper woken late for the frame before (the caller
// took every band meanwhile) leaves the next one's bands alone. One band
// alone is the caller's own, there is no helper to give it to.
TEST(FrameBands, BandsTheLeadDoesNotStartStartWhenItEnds)
{
    for (int frame = 0; frame < 90; ++frame) {
        const int bands = frame % 3 == 0 ? 1 : frame % 3 == 1 ? 2 : 8;
        SCOPED_TRACE("frame " + std::to_string(frame) + ", " + std::to_string(bands) + " bands");
        Led led(bands);
        RunInBandsAlongside(LeadThenCount, &led, LedBand, &led, bands);
        EXPECT_EQ(1, led.leads.load());
        EXPECT_EQ(0, led.bandsBeforeLeadEnded.load());
        for (int band = 0; band < bands; ++band)
            EXPECT_EQ(1, led.runs[band].load()) << "band " << band;
        if (bands == 1) {
            EXPECT_EQ(0, led.helpers.load());
            EXPECT_TRUE(led.bandOnCaller);
        }
    }
}

// Without helpers free (another frame holds them), the lead is done before
// any band.
DWORD WINAPI SecondCallerWithLead(void*)
{
    Led led(6);
    RunInBandsAlongside(LeadThenCount, &led, LedBand, &led, 6);
    bool once = true;
    for (int band = 0; band < 6; ++band)
        once = once && led.runs[band] == 1;
    return led.leads == 1 && led.helpers == 0 && led.bandsBeforeLeadEnded == 0 && once ? 0 : 1;
}

// A second caller, with or without a lead, that comes while another
// frame's bands are under way.
TEST(FrameBands, ASecondCallerMeanwhileDoesItsBandsItself)
{
    for (LPTHREAD_START_ROUTINE secondCaller : {SecondCaller, SecondCallerWithLead}) {
        SCOPED_TRACE(secondCaller == SecondCaller ? "without a lead" : "with a lead");
        FirstFrame first;
        first.secondCaller = secondCaller;
        RunInBands(StartSecondCaller, &first, 5);
        EXPECT_EQ(WAIT_OBJECT_0, first.secondEnded);
        EXPECT_EQ(0u, first.secondCode);
        EXPECT_EQ(5, first.runs.load());
    }
}

}  // namespace
}  // namespace devtools
