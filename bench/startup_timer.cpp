// Start-up time of Pelitravion against its yardsticks, measured in
// alternation in one prefix: from just before CreateProcess to the moment a
// visible, maximised top-level window of the new process is found (for
// Pelitravion and the floor program also laid out: the tab control there
// with a size). Each run is then closed with WM_CLOSE and waited for.
//
//   startup_timer.exe ROUNDS NAME=EXE [NAME=EXE ...]
//
// A contender named "Pelitravion" or "floor" is waited for until it is
// laid out; any other until its window is shown. Prints one line a run
// and, last, "result <name> <min> <median> <max>" lines in milliseconds.
#include "bench/bench_process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kShowDeadlineMs = 30000;
constexpr DWORD kExitDeadlineMs = 15000;

struct Contender {
    const char* name;
    std::string program;
    WindowTest laidOut;
    std::vector<double> timesMs;
};

// One start, or a negative time when no window came.
double TimeOneStart(const Contender& contender)
{
    const double start = NowMs();
    BenchProcess process = StartProgram(contender.program);
    if (!process.started)
        return -1.0;
    HWND window = WaitForShownMainWindow(process, contender.laidOut, kShowDeadlineMs);
    const double shown = NowMs();
    bool ended = CloseAndWait(process, window, kExitDeadlineMs);
    if (window == nullptr || !ended)
        return -1.0;
    return shown - start;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_timer ROUNDS NAME=EXE [NAME=EXE ...]\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<std::string> names;
    std::vector<Contender> contenders;
    for (int arg = 2; arg < argc; ++arg) {
        const char* equals = std::strchr(argv[arg], '=');
        if (equals == nullptr) {
            std::fprintf(stderr, "startup_timer: %s is not NAME=EXE\n", argv[arg]);
            return 2;
        }
        names.emplace_back(argv[arg], static_cast<std::size_t>(equals - argv[arg]));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        WindowTest test = name == "Pelitravion" || name == "floor" ? MainWindowLaidOut : nullptr;
        contenders.push_back({name.c_str(), std::strchr(argv[i + 2], '=') + 1, test, {}});
    }
    // One start each first, so that none pays alone for the system
    // libraries coming into the file cache.
    for (Contender& contender : contenders)
        TimeOneStart(contender);
    int failures = 0;
    for (int round = 1; round <= rounds; ++round) {
        for (Contender& contender : contenders) {
            double ms = TimeOneStart(contender);
            if (ms < 0) {
                ++failures;
                std::printf("round %d %s: no window\n", round, contender.name);
                continue;
            }
            contender.timesMs.push_back(ms);
            std::printf("round %d %s: %.1f ms\n", round, contender.name, ms);
        }
        std::fflush(stdout);
    }
    for (const Contender& contender : contenders) {
        if (contender.timesMs.empty())
            continue;
        const auto range = std::minmax_element(contender.timesMs.begin(), contender.timesMs.end());
        std::printf("result %s %.1f %.1f %.1f\n", contender.name, *range.first, Median(contender.timesMs),
                    *range.second);
    }
    return failures == 0 ? 0 : 1;
}
