// Start-up time of Pelitravion against a bare Win32 program, measured in
// alternation in one prefix: from just before CreateProcess to the moment a
// visible, maximised top-level window of the new process is found (for
// Pelitravion also laid out: its tab control there with a size). Each run
// is then closed with WM_CLOSE and waited for.
//
//   startup_timer.exe ROUNDS PELITRAVION_EXE BARE_EXE [BARE_WITH_COMMON_CONTROLS_EXE]
//
// Prints one line a run and, last, "result <name> <median ms>" lines.
#include "bench/bench_process.h"

#include <cstdio>
#include <cstdlib>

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
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: startup_timer ROUNDS PELITRAVION_EXE BARE_EXE [BARE_WITH_COMMON_CONTROLS_EXE]\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<Contender> contenders = {
        {"Pelitravion", argv[2], MainWindowLaidOut, {}},
        {"bare", argv[3], nullptr, {}},
    };
    if (argc == 5)
        contenders.push_back({"bare-comctl", argv[4], nullptr, {}});
    // One start each first, so that neither pays alone for the system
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
    for (const Contender& contender : contenders)
        std::printf("result %s %.1f\n", contender.name, Median(contender.timesMs));
    return failures == 0 ? 0 : 1;
}
