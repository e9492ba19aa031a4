// Work on a frame split into bands of rows, done by the calling thread and
// a few helper threads at once. Bands are taken one at a time by whoever is
// free, so a helper that wakes late only leaves its share to the others.
// The helpers are started with the first frame that needs them and wait on
// a semaphore between frames: they cost no processor time while none comes.
#pragma once

namespace devtools {

// Called once for each band in [0, bands), on any of the threads; returns
// once every band is done.
using BandWork = void (*)(void* context, int band);
void RunInBands(BandWork work, void* context, int bands);

// The same, with lead done by the caller first: work that the bands wait
// for as it goes, such as a frame's rows decoded while the first of them
// are already converted. The lead starts the helpers on the bands when it
// sees fit (soon enough that they end with it, late enough that they do
// not wait long for it), or they start when it ends. Where no helper runs,
// lead is done before the first band.
class BandStart;
using LeadWork = void (*)(void* context, BandStart& start);
void RunInBandsAlongside(LeadWork lead, void* leadContext, BandWork work, void* context, int bands);

class BandStart {
public:
    // How many helpers Now starts: 0 when the bands are the caller's alone.
    int Helpers() const { return helpers_; }
    bool Started() const { return started_; }
    void Now();

private:
    friend void RunInBandsAlongside(LeadWork, void*, BandWork, void*, int);
    void* wake_ = nullptr;
    int helpers_ = 0;
    bool started_ = false;
};

// The number of threads that can work on bands at once, the caller's among
// them: one a processor, at most four.
int BandThreads();

// Stops the helpers before the library goes: a helper still at work after
// the deadline is ended all the same. Bands run on the caller alone after.
void EndBandHelpers();

}  // namespace devtools
