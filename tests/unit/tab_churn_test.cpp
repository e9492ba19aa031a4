// A thousand cycles of opening and closing a tab, in random order (a fixed
// seed per test; eight tests of 125 side by side): a random walk between no
// tab and a handful, each step opening a tab (by Add, by a new-window
// request, by GO with no tab current; now and then refused by the engine) or
// closing one by a press on its "X" delivered through the loop, current or
// not, loading or not; titles, addresses and picks of another tab in
// between. After every step the tab set's invariants hold and its views are
// the ones opened and not yet closed, in order. With every tab closed again,
// the windows, GDI objects and private bytes are back where they were after
// a first, warming-up walk.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
#include "tests/unit/support/tab_invariants.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/handlers.h"
#include "ui/support/trace.h"

#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <map>
#include <random>
#include <sstream>

namespace {

constexpr int kCyclesPerTest = 125;
constexpr int kWarmUpCycles = 10;
// A handful: the walk comes back to no tab often, and a step stays cheap.
constexpr int kMostTabs = 6;
constexpr long long kPrivateBytesSlack = 1024 * 1024;
// A leak of twenty bytes a tab would pass this over the nine hundred or so
// tabs a test opens.
constexpr long long kHeapBytesSlack = 16 * 1024;
// Wine keeps the device contexts it made for painting windows, with their
// clipping regions and a few bitmaps, and makes more while more are in use
// at once: their number settles at a few dozen however long the run (every
// seed ends with the same counts). A leak grows with the tabs opened, by
// hundreds here.
constexpr int kPaintingCacheSlack = 16;
// The platform also makes a few objects once, on first need, whenever that
// comes (the brush of a system colour, a font for a new size); a leak makes
// one a tab or so, dozens here.
constexpr int kMadeOnceSlack = 2;

void DropTraceLine(const std::string&) {}

// ---- Resources ----------------------------------------------------------------

BOOL CALLBACK CountWindow(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// The thread's windows and their descendants, but for the system's own
// input-method window, which Wine makes for the thread when it sees fit:
// once, under load, only after the warm-up (seed 6: 7 windows -> 8).
BOOL CALLBACK CountWindowAndDescendants(HWND window, LPARAM count)
{
    char className[8] = {};
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpiA(className, "IME") == 0)
        return TRUE;
    ++*reinterpret_cast<int*>(count);
    EnumChildWindows(window, CountWindow, count);   // every descendant, not only children
    return TRUE;
}

int WindowsOfThisThread()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindowAndDescendants, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Where GetGuiResources answers 0 (Wine): the live GDI objects found by
// trying every handle index. Wine's handle table takes a handle without its
// upper word for the object at that index.
struct GdiCount {
    int total = 0;
    std::map<DWORD, int> byType;   // OBJ_PEN, OBJ_BRUSH, OBJ_DC, ...

    int Of(DWORD type) const
    {
        auto found = byType.find(type);
        return found == byType.end() ? 0 : found->second;
    }
};

GdiCount GdiObjectsByHandleIndex()
{
    constexpr std::uintptr_t kHandleIndices = 0x10000;
    GdiCount count;
    for (std::uintptr_t index = 1; index < kHandleIndices; ++index) {
        if (DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(index))) {
            ++count.total;
            ++count.byType[type];
        }
    }
    return count;
}

// The bytes of every block in use on the process's heaps: what a leak of
// the browser's own allocations would add to.
long long HeapBytesInUse()
{
    HANDLE heaps[64];
    const DWORD heapCount = GetProcessHeaps(64, heaps);
    long long inUse = 0;
    for (DWORD heap = 0; heap < heapCount && heap < 64; ++heap) {
        if (!HeapLock(heaps[heap]))
            continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[heap], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                inUse += entry.cbData;
        }
        HeapUnlock(heaps[heap]);
    }
    return inUse;
}

struct Resources {
    DWORD userObjects = 0;
    DWORD gdiObjects = 0;
    int windows = 0;
    GdiCount gdiByIndex;
    long long privateBytes = 0;
    long long heapBytes = 0;
};

Resources Measure()
{
    Resources now;
    now.userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    now.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    now.windows = WindowsOfThisThread();
    now.gdiByIndex = GdiObjectsByHandleIndex();
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof memory)) {
        // Wine answers PrivateUsage 0 and gives the private bytes as the
        // page-file usage, which Windows counts alike.
        now.privateBytes = static_cast<long long>(memory.PrivateUsage != 0 ? memory.PrivateUsage
                                                                            : memory.PagefileUsage);
    }
    now.heapBytes = HeapBytesInUse();
    return now;
}

std::string GdiTypes(const GdiCount& count)
{
    std::ostringstream text;
    for (const auto& type : count.byType)
        text << " type " << type.first << ": " << type.second;
    return text.str();
}

// ---- The run ------------------------------------------------------------------------

const char* const kTitles[] = {
    "", "Example", "A page title wider than a caption", "\xE4\xB8\xAD\xE6\x96\x87",
    "\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD",
    "x\xF0\x9F\x98\x80y", nullptr,
};
const char* const kAddresses[] = {
    "http://127.0.0.1/", "http://example.com/a/long/path?with=query&and=more", "", nullptr,
    "http://\xE4\xB8\xAD.example/",
};

class Churn {
public:
    explicit Churn(unsigned seed) : random_(seed), engine_(browser_.engine())
    {
        for (const char* title : kTitles)
            titles_.push_back(engine_.MakeString(title));
        for (const char* address : kAddresses)
            popupAddresses_.push_back(engine_.MakeString(address));
        previousSink_ = SetTraceSink(DropTraceLine);
    }
    ~Churn() { SetTraceSink(previousSink_); }

    // Opens a tab cycles times, closing one at random in between, and then
    // closes those left; false, with a failure recorded, when an invariant
    // broke.
    bool Walk(int cycles)
    {
        int opened = 0;
        while (opened < cycles || TabCount > 0) {
            const bool mayOpen = opened < cycles && TabCount < kMostTabs;
            const bool open = mayOpen && (TabCount == 0 || Chance(50));
            if (open) {
                // A cycle counts only a tab really opened.
                const std::size_t before = model_.size();
                cycle_ = opened + 1;
                if (!Open())
                    return false;
                if (model_.size() > before)
                    ++opened;
            } else if (!Close()) {
                return false;
            }
            if (Chance(40) && !Notify())
                return false;
            if (Chance(20) && !PickAnotherTab())
                return false;
        }
        // Nothing of the closed views is needed any more.
        engine_.viewWindows.clear();
        engine_.urls.clear();
        return true;
    }

    std::string Seen() const
    {
        std::ostringstream text;
        for (const auto& kind : seen_)
            text << (text.tellp() > 0 ? ", " : "") << kind.first << " " << kind.second;
        return text.str();
    }

private:
    int Pick(int lowest, int highest) { return std::uniform_int_distribution<int>(lowest, highest)(random_); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }

    bool Open()
    {
        const bool refused = Chance(8);
        const WebView view = refused ? 0 : nextView_++;
        engine_.viewsToCreate.push_back(view);
        const int current = clsWKE.CurrentIndex();
        const int way = TabCount == 0 ? Pick(0, 1) * 2 : Pick(0, 2);
        std::string step;
        if (way == 0) {
            step = "Add";
            browser_.Command(ID_TB_ADD, 0, ToolbarHandle);
        } else if (way == 1) {
            const int asking = Pick(0, TabCount - 1);
            step = "a new-window request from tab " + std::to_string(asking);
            engine_.createViewHandler(model_[asking], 0, 0, popupAddresses_[Pick(0, int(popupAddresses_.size()) - 1)]);
        } else {
            // GO opens a tab only when none is current.
            step = "GO" + std::string(current < 0 ? " with no tab current" : " on the current tab");
            SetWindowTextA(AddressBoxHandle, "http://127.0.0.1/typed");
            FRMBROWSER_GOBUTTON_BN_CLICKED();
        }
        if (refused)
            step += ", the engine making no view";
        const bool opens = !refused && (way != 2 || current < 0);
        if (opens)
            model_.push_back(view);
        ++seen_[refused ? "refused by the engine" : way == 0 ? "Add" : way == 1 ? "new-window request"
                                                    : opens ? "GO opening a tab" : "GO into the current tab"];
        engine_.viewsToCreate.clear();
        return After(step);
    }

    bool Close()
    {
        const int tab = Pick(0, TabCount - 1);
        const bool current = tab == clsWKE.CurrentIndex();
        engine_.loadComplete = Chance(50) ? 0 : 1;
        MSG press = {};
        press.hwnd = CloseButtons[tab];
        press.message = WM_LBUTTONDOWN;
        press.wParam = MK_LBUTTON;
        press.lParam = MAKELPARAM(5, 5);
        ProcessLoopMessage(press);
        model_.erase(model_.begin() + tab);
        ++seen_[std::string(current ? "\"X\" of the current tab" : "\"X\" of another tab") +
                (engine_.loadComplete ? "" : " while it loads")];
        return After(std::string("a press on the \"X\" of ") + (current ? "the current" : "another") + " tab " +
                     std::to_string(tab) + (engine_.loadComplete ? "" : " while it loads"));
    }

    bool Notify()
    {
        // Now and then for a view no tab holds (closed, or never made).
        const bool stray = TabCount == 0 || Chance(20);
        const WebView view = stray ? nextView_ - Pick(0, 3) + 1 : model_[Pick(0, TabCount - 1)];
        ++seen_[stray ? "stray notification" : "notification"];
        if (Chance(50)) {
            engine_.titleHandler(view, 0, titles_[Pick(0, int(titles_.size()) - 1)]);
            return After("a title for view " + std::to_string(view));
        }
        engine_.urls[view] = kAddresses[Pick(0, int(sizeof kAddresses / sizeof kAddresses[0]) - 1)];
        engine_.urlHandler(view, 0);
        return After("an address for view " + std::to_string(view));
    }

    // As a click on another tab's item: the tab control tells the main
    // window, which shows that tab.
    bool PickAnotherTab()
    {
        if (TabCount == 0)
            return true;
        const int tab = Pick(0, TabCount - 1);
        ++seen_["pick of a tab"];
        SendMessageA(TabControlHandle, TCM_SETCURFOCUS, tab, 0);
        PumpPendingMessages();
        return After("picking tab " + std::to_string(tab));
    }

    bool After(const std::string& step)
    {
        ++steps_;
        engine_.calls.clear();
        std::string broken = BrokenTabInvariants();
        if (OpenViews() != model_)
            broken += "the open views are not the ones opened and not yet closed\n";
        if (broken.empty())
            return true;
        std::ostringstream views;
        for (WebView view : model_)
            views << ' ' << view;
        ADD_FAILURE() << "cycle " << cycle_ << ", step " << steps_ << " (" << step << "), " << TabCount
                      << " open tabs, expected views" << views.str() << ":\n"
                      << broken << ObserveTabSet();
        return false;
    }

    std::mt19937 random_;
    Browser browser_;
    FakeEngine& engine_;
    std::vector<EngineString> titles_;
    std::vector<EngineString> popupAddresses_;
    std::vector<WebView> model_;
    WebView nextView_ = 1001;
    int cycle_ = 0;
    long steps_ = 0;
    std::map<std::string, int> seen_;   // how often each kind of step came
    TraceSink previousSink_ = nullptr;
};

void ChurnTabs(unsigned seed)
{
    Churn churn(seed);
    // The first walk makes whatever is made once (classes, the tab
    // control's buffers, the heap's first blocks).
    ASSERT_TRUE(churn.Walk(kWarmUpCycles));
    const Resources before = Measure();
    ASSERT_TRUE(churn.Walk(kCyclesPerTest));
    const Resources after = Measure();
    std::printf("seed %u, %d cycles: %s\n", seed, kCyclesPerTest, churn.Seen().c_str());
    std::printf("seed %u, %d cycles: USER objects %lu -> %lu, GDI objects %lu -> %lu (GetGuiResources); "
                "windows %d -> %d; GDI objects by handle index %d -> %d (by type:%s ->%s); "
                "private bytes %lld -> %lld (%+lld); heap bytes in use %lld -> %lld (%+lld)\n",
                seed, kCyclesPerTest, before.userObjects, after.userObjects, before.gdiObjects, after.gdiObjects,
                before.windows, after.windows, before.gdiByIndex.total, after.gdiByIndex.total,
                GdiTypes(before.gdiByIndex).c_str(), GdiTypes(after.gdiByIndex).c_str(), before.privateBytes,
                after.privateBytes, after.privateBytes - before.privateBytes, before.heapBytes, after.heapBytes,
                after.heapBytes - before.heapBytes);
    EXPECT_EQ(after.userObjects, before.userObjects);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.windows, before.windows);
    for (DWORD type : {OBJ_PEN, OBJ_BRUSH, OBJ_PAL, OBJ_FONT, OBJ_MEMDC, OBJ_EXTPEN, OBJ_ENHMETADC,
                       OBJ_ENHMETAFILE, OBJ_COLORSPACE, OBJ_METADC, OBJ_METAFILE}) {
        EXPECT_LE(after.gdiByIndex.Of(type), before.gdiByIndex.Of(type) + kMadeOnceSlack)
            << "GDI objects of type " << type;
    }
    for (DWORD type : {OBJ_DC, OBJ_REGION, OBJ_BITMAP}) {
        EXPECT_LE(after.gdiByIndex.Of(type), before.gdiByIndex.Of(type) + kPaintingCacheSlack)
            << "GDI objects of type " << type;
    }
    EXPECT_GT(before.privateBytes, 0) << "private bytes are not reported";
    EXPECT_LT(after.privateBytes - before.privateBytes, kPrivateBytesSlack);
    EXPECT_LT(after.heapBytes - before.heapBytes, kHeapBytesSlack);
}

// Eight eighths of a thousand cycles, side by side.
TEST(TabChurn, CyclesWithSeed1) { ChurnTabs(1); }
TEST(TabChurn, CyclesWithSeed2) { ChurnTabs(2); }
TEST(TabChurn, CyclesWithSeed3) { ChurnTabs(3); }
TEST(TabChurn, CyclesWithSeed4) { ChurnTabs(4); }
TEST(TabChurn, CyclesWithSeed5) { ChurnTabs(5); }
TEST(TabChurn, CyclesWithSeed6) { ChurnTabs(6); }
TEST(TabChurn, CyclesWithSeed7) { ChurnTabs(7); }
TEST(TabChurn, CyclesWithSeed8) { ChurnTabs(8); }

// The counts the churn compares are real: one more window and one more GDI
// object show as one more.
TEST(TabChurn, ResourceCountsSeeOneMoreWindowAndObject)
{
    // The thread's first window brings the input method's window along,
    // which goes again with its last.
    HWND keeper = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const Resources before = Measure();
    HWND window = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    std::vector<char> block(256 * 1024, 'x');
    const Resources during = Measure();
    DestroyWindow(window);
    DeleteObject(brush);
    std::printf("USER objects %lu, GDI objects %lu (GetGuiResources); windows %d, GDI objects by handle index %d, "
                "private bytes %lld, heap bytes in use %lld\n",
                during.userObjects, during.gdiObjects, during.windows, during.gdiByIndex.total, during.privateBytes,
                during.heapBytes);
    EXPECT_EQ(during.windows, before.windows + 1);
    EXPECT_EQ(during.gdiByIndex.total, before.gdiByIndex.total + 1);
    EXPECT_GE(during.heapBytes - before.heapBytes, static_cast<long long>(block.size()));
    const Resources after = Measure();
    DestroyWindow(keeper);
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.gdiByIndex.total, before.gdiByIndex.total);
    EXPECT_GT(during.privateBytes, 0) << "private bytes are not reported";
    if (during.userObjects != 0) {
        EXPECT_EQ(during.userObjects, before.userObjects + 1);
    }
    if (during.gdiObjects != 0) {
        EXPECT_EQ(during.gdiObjects, before.gdiObjects + 1);
    }
}

}  // namespace
