#include "engines/devtools/frame_bands.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

namespace devtools {

namespace {

constexpr int kMostThreads = 4;
constexpr DWORD kHelperEndMs = 1000;

// One frame's bands at a time; a second caller meanwhile does its own
// bands alone.
struct Bands {
    std::mutex lock;
    BandWork work = nullptr;
    void* context = nullptr;
    int bands = 0;
    int next = 0;
    int done = 0;
    // The frame's bands may be taken: a helper woken by a count left over
    // from an earlier frame waits for its lead to start them.
    bool open = false;
    bool started = false;
    bool ended = false;
    HANDLE wake = nullptr;       // a semaphore: each count wakes one helper
    HANDLE finished = nullptr;   // manual-reset: the frame's last band is done
    HANDLE stop = nullptr;       // manual-reset
    HANDLE never = nullptr;      // what a stopped helper waits on until it is ended
    HANDLE helpers[kMostThreads - 1] = {};
    HANDLE parked[kMostThreads - 1] = {};
    int helperCount = 0;
};

// Never destroyed: its helpers may outlive the library's static destructors.
Bands& TheBands()
{
    static Bands* bands = new Bands;
    return *bands;
}

void RunAlone(BandWork work, void* context, int bands)
{
    for (int band = 0; band < bands; ++band)
        work(context, band);
}

// Bands of the frame under way, one after another, until none is left.
// The last band's end is told outside the lock: the caller it wakes takes
// the lock at once.
void TakeBands(Bands& state)
{
    std::unique_lock<std::mutex> hold(state.lock);
    while (state.work != nullptr && state.open && state.next < state.bands) {
        const int band = state.next++;
        const BandWork work = state.work;
        void* const context = state.context;
        hold.unlock();
        work(context, band);
        hold.lock();
        if (++state.done == state.bands) {
            hold.unlock();
            SetEvent(state.finished);
            return;
        }
    }
}

// A helper that is told to stop parks inside the system: the library may be
// on its way out, and the thread is ended there.
DWORD WINAPI HelperMain(void* parked)
{
    Bands& state = TheBands();
    HANDLE waits[2] = {state.stop, state.wake};
    while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        TakeBands(state);
    SignalObjectAndWait(static_cast<HANDLE>(parked), state.never, INFINITE, FALSE);
    return 0;
}

// With Bands::lock held: true once the helpers run. Started on first use;
// a system that gives no thread or event leaves every band to the caller.
bool HelpersReadyLocked(Bands& state)
{
    if (state.started)
        return state.helperCount > 0;
    state.started = true;
    const int wanted = BandThreads() - 1;
    if (wanted <= 0)
        return false;
    // Counts a helper woke too late for are left over, so there is room
    // for many: each only wakes a helper to find nothing to do.
    state.wake = CreateSemaphoreA(nullptr, 0, 0x10000, nullptr);
    state.finished = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    state.stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    state.never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!state.wake || !state.finished || !state.stop || !state.never)
        return false;
    for (int helper = 0; helper < wanted; ++helper) {
        HANDLE parked = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (parked == nullptr)
            break;
        HANDLE thread = CreateThread(nullptr, 0, HelperMain, parked, 0, nullptr);
        if (thread == nullptr) {
            CloseHandle(parked);
            break;
        }
        state.helpers[state.helperCount] = thread;
        state.parked[state.helperCount] = parked;
        ++state.helperCount;
    }
    return state.helperCount > 0;
}

}  // namespace

int BandThreads()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return std::max(1, std::min<int>(kMostThreads, static_cast<int>(system.dwNumberOfProcessors)));
}

void RunInBands(BandWork work, void* context, int bands)
{
    RunInBandsAlongside(nullptr, nullptr, work, context, bands);
}

void BandStart::Now()
{
    if (started_)
        return;
    started_ = true;
    if (helpers_ == 0)
        return;
    Bands& state = TheBands();
    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.open = true;
    }
    ReleaseSemaphore(static_cast<HANDLE>(wake_), helpers_, nullptr);
}

void RunInBandsAlongside(LeadWork lead, void* leadContext, BandWork work, void* context, int bands)
{
    Bands& state = TheBands();
    BandStart start;
    if (bands > 1) {
        std::lock_guard<std::mutex> hold(state.lock);
        if (!state.ended && state.work == nullptr && HelpersReadyLocked(state)) {
            // A caller busy with its lead leaves every band to the helpers at first.
            start.helpers_ = std::min(state.helperCount, lead != nullptr ? bands : bands - 1);
            start.wake_ = state.wake;
            ResetEvent(state.finished);
            state.work = work;
            state.context = context;
            state.bands = bands;
            state.next = 0;
            state.done = 0;
            state.open = false;
        }
    }
    if (start.helpers_ == 0) {
        if (lead != nullptr)
            lead(leadContext, start);
        RunAlone(work, context, bands);
        return;
    }
    if (lead != nullptr)
        lead(leadContext, start);
    start.Now();
    TakeBands(state);
    WaitForSingleObject(state.finished, INFINITE);
    std::lock_guard<std::mutex> hold(state.lock);
    state.work = nullptr;
    state.context = nullptr;
    state.open = false;
}

void EndBandHelpers()
{
    Bands& state = TheBands();
    // A decoder ended in the middle of a frame may have left the lock
    // taken: the helpers are stopped all the same.
    bool held = false;
    for (int tries = 0; tries < 100 && !held; ++tries) {
        held = state.lock.try_lock();
        if (!held)
            Sleep(1);
    }
    state.ended = true;
    const int count = state.helperCount;
    state.helperCount = 0;
    if (held)
        state.lock.unlock();
    if (count == 0)
        return;
    SetEvent(state.stop);
    WaitForMultipleObjects(count, state.parked, TRUE, kHelperEndMs);
    for (int helper = 0; helper < count; ++helper) {
        TerminateThread(state.helpers[helper], 0);
        WaitForSingleObject(state.helpers[helper], 1000);
        CloseHandle(state.helpers[helper]);
        CloseHandle(state.parked[helper]);
        state.helpers[helper] = state.parked[helper] = nullptr;
    }
}

}  // namespace devtools
