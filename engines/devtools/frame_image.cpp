#include "engines/devtools/frame_image.h"

#include "engines/devtools/frame_bands.h"
#include "engines/devtools/frame_memory.h"

#include <emmintrin.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>

// Built with -msse2 -mstackrealign: on 32-bit MinGW stb_image uses its SSE2
// kernels only when told the stack is realigned, since Windows keeps it
// aligned to 4 bytes only. Its memory is kept from frame to frame.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_MINGW_ENABLE_SSE2
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Chromium sends frames at most the size of a screen; a header claiming
// more is a broken frame.
#define STBI_MAX_DIMENSIONS 16384
#define STBI_MALLOC(size) devtools::TakeFrameBlock(size)
#define STBI_REALLOC(block, size) devtools::ResizeFrameBlock(block, size)
#define STBI_FREE(block) devtools::GiveBackFrameBlock(block)
#include <stb/stb_image.h>

namespace devtools {

namespace {

// The one value every pixel of a block without AC coefficients takes: what
// stb_image's inverse DCT gives for the DC coefficient alone (its 1 << 17
// scale, rounded, plus 128), clamped.
std::uint8_t FlatBlockValue(short dc)
{
    const int value = (dc + 1028) >> 3;
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Whether the block's 63 AC coefficients are all zero: the flat parts of a
// page (its background, blank margins) decode to such blocks, and so does
// most of a frame.
bool OnlyDc(const short coefficients[64])
{
    const __m128i* rows = reinterpret_cast<const __m128i*>(coefficients);
    const __m128i acOfFirstRow = _mm_setr_epi16(0, -1, -1, -1, -1, -1, -1, -1);
    __m128i any = _mm_and_si128(_mm_loadu_si128(rows), acOfFirstRow);
    for (int row = 1; row < 8; ++row)
        any = _mm_or_si128(any, _mm_loadu_si128(rows + row));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(any, _mm_setzero_si128())) == 0xFFFF;
}

void FillBlock(std::uint8_t* out, int stride, short dc)
{
    const __m128i value = _mm_set1_epi8(static_cast<char>(FlatBlockValue(dc)));
    for (int row = 0; row < 8; ++row)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + row * stride), value);
}

// The AC coefficients of a block after its DC, as stb_image reads them,
// into data (zeroed but for the DC). False for a broken code.
__attribute__((noinline)) bool ReadAcCoefficients(stbi__jpeg& z, short data[64], stbi__huffman& ac,
                                                  const stbi__int16* fastAc, const stbi__uint16* dequant)
{
    int k = 1;
    do {
        if (z.code_bits < 16)
            stbi__grow_buffer_unsafe(&z);
        const int code = (z.code_buffer >> (32 - FAST_BITS)) & ((1 << FAST_BITS) - 1);
        int run = fastAc[code];
        if (run != 0) {
            // The table gives run, length and value at once.
            k += (run >> 4) & 15;
            const int length = run & 15;
            z.code_buffer <<= length;
            z.code_bits -= length;
            const unsigned zig = stbi__jpeg_dezigzag[k++];
            data[zig] = static_cast<short>((run >> 8) * dequant[zig]);
            continue;
        }
        const int symbol = stbi__jpeg_huff_decode(&z, &ac);
        if (symbol < 0)
            return stbi__err("bad huffman code", "Corrupt JPEG") != 0;
        const int size = symbol & 15;
        run = symbol >> 4;
        if (size == 0) {
            if (symbol != 0xf0)
                break;   // the end of the block
            k += 16;
        } else {
            k += run;
            const unsigned zig = stbi__jpeg_dezigzag[k++];
            data[zig] = static_cast<short>(stbi__extend_receive(&z, size) * dequant[zig]);
        }
    } while (k < 64);
    return true;
}

// One block of a baseline scan, decoded into its samples at out. A block
// whose first AC code ends it, the flat background most of a frame is,
// is filled with its one value at once: no coefficients are cleared or
// looked through for it.
bool DecodeBlock(stbi__jpeg& z, int component, std::uint8_t* out, int stride)
{
    auto& info = z.img_comp[component];
    stbi__huffman& ac = z.huff_ac[info.ha];
    const stbi__uint16* dequant = z.dequant[info.tq];
    if (z.code_bits < 16)
        stbi__grow_buffer_unsafe(&z);
    const int length = stbi__jpeg_huff_decode(&z, z.huff_dc + info.hd);
    if (length < 0 || length > 15)
        return stbi__err("bad huffman code", "Corrupt JPEG") != 0;
    // Wrapped as stb_image's would, without the overflow a broken frame's
    // differences would otherwise make of it.
    const int dc = static_cast<int>(static_cast<unsigned>(info.dc_pred) +
                                    static_cast<unsigned>(length != 0 ? stbi__extend_receive(&z, length) : 0));
    info.dc_pred = dc;
    const short scaledDc = static_cast<short>(static_cast<unsigned>(dc) * dequant[0]);
    if (z.code_bits < 16)
        stbi__grow_buffer_unsafe(&z);
    const int code = (z.code_buffer >> (32 - FAST_BITS)) & ((1 << FAST_BITS) - 1);
    const int symbol = ac.fast[code];
    // An end-of-block code cut short by a marker is left to the full
    // reading, which refills with zeros as stb_image does.
    if (symbol < 255 && ac.values[symbol] == 0 && ac.size[symbol] <= z.code_bits) {
        z.code_buffer <<= ac.size[symbol];
        z.code_bits -= ac.size[symbol];
        FillBlock(out, stride, scaledDc);
        return true;
    }
    STBI_SIMD_ALIGN(short, data[64]);
    std::memset(data, 0, sizeof data);
    data[0] = scaledDc;
    if (!ReadAcCoefficients(z, data, ac, z.fast_ac[info.ha], dequant))
        return false;
    InverseDctBlock(out, stride, data);
    return true;
}

long long Ticks()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

long long TicksPerSecond()
{
    static const long long frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    return frequency;
}

// What converting a million pixels has taken one thread over the last
// frames, in counter ticks: 0 until a frame has been converted. It hardly
// depends on what the frame shows, where the scan's time does.
std::atomic<long long> conversionTicksPerMegapixel{0};

// How far a scan is through its rows of MCUs, for bands that convert them
// as it goes, and when those bands start: once what is left of the scan
// should take no longer than the bands' conversion (conversionTicks), so
// that they end with it and do not spend long waiting for it (a band waits
// busy).
struct ScanProgress {
    std::atomic<int> rows{0};
    std::atomic<bool> failed{false};
    BandStart* start = nullptr;
    long long began = 0;
    long long conversionTicks = 0;   // the bands' time with their helpers
    // Bands asleep until the scan ends, or -1 once it has: a band whose
    // scan is slower than it should be (its thread held up, its rows
    // dense) stops waiting busy.
    std::atomic<int> sleepers{0};

    void RowsDone(int done, int total)
    {
        rows.store(done, std::memory_order_release);
        if (start == nullptr || start->Started())
            return;
        const long long elapsed = Ticks() - began;
        if (elapsed * (total - done) / done <= conversionTicks)
            start->Now();
    }
};

// A baseline scan of several components, MCU by MCU, as stb_image walks
// it, without restart markers. Each row of MCUs done is told to progress,
// where one is given, for bands converted as the scan goes.
bool DecodeInterleavedScan(stbi__jpeg& z, ScanProgress* progress)
{
    stbi__jpeg_reset(&z);
    for (int mcuY = 0; mcuY < z.img_mcu_y; ++mcuY) {
        for (int mcuX = 0; mcuX < z.img_mcu_x; ++mcuX) {
            for (int k = 0; k < z.scan_n; ++k) {
                const int n = z.order[k];
                const auto& info = z.img_comp[n];
                for (int y = 0; y < info.v; ++y) {
                    for (int x = 0; x < info.h; ++x) {
                        const int left = (mcuX * info.h + x) * 8;
                        const int top = (mcuY * info.v + y) * 8;
                        if (!DecodeBlock(z, n, info.data + info.w2 * top + left, info.w2))
                            return false;
                    }
                }
            }
        }
        if (progress != nullptr)
            progress->RowsDone(mcuY + 1, z.img_mcu_y);
    }
    return true;
}

// stb_image's reading of a whole JPEG into its planes, split where a scan
// starts so that the first one can be converted as it is decoded: the
// scans most frames are (baseline, interleaved, no restart markers) are
// decoded by DecodeInterleavedScan, any other by stb_image itself.
bool ReadFrameHeader(stbi__jpeg& z)
{
    for (int k = 0; k < 4; ++k) {
        z.img_comp[k].raw_data = nullptr;
        z.img_comp[k].raw_coeff = nullptr;
    }
    z.restart_interval = 0;
    return stbi__decode_jpeg_header(&z, STBI__SCAN_load) != 0;
}

// The markers up to the next scan and its header, read; scan false where
// the image ends first.
bool ReadToScan(stbi__jpeg& z, bool& scan)
{
    scan = false;
    for (int marker = stbi__get_marker(&z); !stbi__EOI(marker); marker = stbi__get_marker(&z)) {
        if (stbi__SOS(marker)) {
            scan = true;
            return stbi__process_scan_header(&z) != 0;
        }
        if (stbi__DNL(marker)) {
            const int length = stbi__get16be(z.s);
            const stbi__uint32 height = stbi__get16be(z.s);
            if (length != 4 || height != z.s->img_y)
                return false;
        } else if (!stbi__process_marker(&z, marker)) {
            return false;
        }
    }
    return true;
}

bool OurScan(const stbi__jpeg& z)
{
    return !z.progressive && z.scan_n > 1 && z.restart_interval == 0;
}

bool DecodeScan(stbi__jpeg& z, ScanProgress* progress)
{
    if (!(OurScan(z) ? DecodeInterleavedScan(z, progress) : stbi__parse_entropy_coded_data(&z) != 0))
        return false;
    if (z.marker == STBI__MARKER_none) {
        // Zeros after the data, as some cameras write: up to the next marker.
        while (!stbi__at_eof(z.s)) {
            if (stbi__get8(z.s) == 255) {
                z.marker = stbi__get8(z.s);
                break;
            }
        }
    }
    return true;
}

// Whether the planes hold YCbCr, as far as the markers read so far tell.
bool YCbCrSoFar(const stbi__jpeg& z)
{
    const bool rgb = z.rgb == 3 || (z.app14_color_transform == 0 && !z.jfif);
    return z.s->img_n == 3 && !rgb;
}

// One row of YCbCr samples into blue-first opaque pixels, with stb_image's
// own fixed-point arithmetic: 8 pixels at a time as its SSE2 kernel does
// them (Y scaled by 16, chroma by 4096 and multiplied keeping the high
// half), the rest as its scalar code does.
void YCbCrToBgraRow(stbi_uc* out, const stbi_uc* y, const stbi_uc* cb, const stbi_uc* cr, int count)
{
    const __m128i signFlip = _mm_set1_epi8(-0x80);
    const __m128i crToRed = _mm_set1_epi16(static_cast<short>(1.40200f * 4096.0f + 0.5f));
    const __m128i crToGreen = _mm_set1_epi16(-static_cast<short>(0.71414f * 4096.0f + 0.5f));
    const __m128i cbToGreen = _mm_set1_epi16(-static_cast<short>(0.34414f * 4096.0f + 0.5f));
    const __m128i cbToBlue = _mm_set1_epi16(static_cast<short>(1.77200f * 4096.0f + 0.5f));
    const __m128i yBias = _mm_set1_epi8(static_cast<char>(128));
    const __m128i opaque = _mm_set1_epi16(255);
    int i = 0;
    for (; i + 7 < count; i += 8) {
        const __m128i crBiased = _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + i)), signFlip);
        const __m128i cbBiased = _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + i)), signFlip);
        const __m128i yScaled =
            _mm_srli_epi16(_mm_unpacklo_epi8(yBias, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(y + i))), 4);
        const __m128i crWide = _mm_unpacklo_epi8(_mm_setzero_si128(), crBiased);
        const __m128i cbWide = _mm_unpacklo_epi8(_mm_setzero_si128(), cbBiased);
        const __m128i red = _mm_srai_epi16(_mm_add_epi16(_mm_mulhi_epi16(crToRed, crWide), yScaled), 4);
        const __m128i green = _mm_srai_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mulhi_epi16(cbToGreen, cbWide), yScaled), _mm_mulhi_epi16(crWide, crToGreen)),
            4);
        const __m128i blue = _mm_srai_epi16(_mm_add_epi16(yScaled, _mm_mulhi_epi16(cbWide, cbToBlue)), 4);
        // Blue and red bytes in one register, green and alpha in the other,
        // then interleaved into b, g, r, a.
        const __m128i blueRed = _mm_packus_epi16(blue, red);
        const __m128i greenAlpha = _mm_packus_epi16(green, opaque);
        const __m128i blueGreen = _mm_unpacklo_epi8(blueRed, greenAlpha);
        const __m128i redAlpha = _mm_unpackhi_epi8(blueRed, greenAlpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(blueGreen, redAlpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(blueGreen, redAlpha));
        out += 32;
    }
    for (; i < count; ++i, out += 4) {
        const int yFixed = (y[i] << 20) + (1 << 19);
        const int crValue = cr[i] - 128;
        const int cbValue = cb[i] - 128;
        int red = yFixed + crValue * stbi__float2fixed(1.40200f);
        int green = yFixed + crValue * -stbi__float2fixed(0.71414f) +
                    ((cbValue * -stbi__float2fixed(0.34414f)) & 0xffff0000);
        int blue = yFixed + cbValue * stbi__float2fixed(1.77200f);
        red = std::min(255, std::max(0, red >> 20));
        green = std::min(255, std::max(0, green >> 20));
        blue = std::min(255, std::max(0, blue >> 20));
        out[0] = static_cast<stbi_uc>(blue);
        out[1] = static_cast<stbi_uc>(green);
        out[2] = static_cast<stbi_uc>(red);
        out[3] = 255;
    }
}

// How far one component's resampling is through its rows: stb_image's own
// state, set up and stepped as its decoder does, so that a band of rows
// that starts anywhere reads the same planes' rows as a decoding from the
// top would. What it needs of the decoder is copied: the scan may still be
// writing next to it.
struct ComponentRows {
    stbi__resample state;
    int planeRows;
    int stride;
    int mcuHeight;   // of the component's rows
    int mcuRows;

    ComponentRows(const stbi__jpeg& z, int k)
    {
        const auto& info = z.img_comp[k];
        planeRows = info.y;
        stride = info.w2;
        mcuHeight = 8 * info.v;
        mcuRows = z.img_mcu_y;
        state.hs = z.img_h_max / info.h;
        state.vs = z.img_v_max / info.v;
        state.ystep = state.vs >> 1;
        state.w_lores = (z.s->img_x + state.hs - 1) / state.hs;
        state.ypos = 0;
        state.line0 = state.line1 = info.data;
        if (state.hs == 1 && state.vs == 1)
            state.resample = resample_row_1;
        else if (state.hs == 1 && state.vs == 2)
            state.resample = stbi__resample_row_v_2;
        else if (state.hs == 2 && state.vs == 1)
            state.resample = stbi__resample_row_h_2;
        else if (state.hs == 2 && state.vs == 2)
            state.resample = z.resample_row_hv_2_kernel;
        else
            state.resample = stbi__resample_row_generic;
    }

    void Step()
    {
        if (++state.ystep >= state.vs) {
            state.ystep = 0;
            state.line0 = state.line1;
            if (++state.ypos < planeRows)
                state.line1 += stride;
        }
    }

    // The rows of MCUs that pixel row row reads of this component: its
    // resampling reads no plane row past the one after the nearest (one
    // more than some sampling needs).
    int McuRowsRead(unsigned row) const
    {
        const int planeRow = static_cast<int>(row) / state.vs + 1;
        return std::min(planeRow / mcuHeight + 1, mcuRows);
    }

    // This row's samples, at full width, in line or in the plane itself.
    stbi_uc* Row(stbi_uc* line)
    {
        const bool below = state.ystep >= (state.vs >> 1);
        stbi_uc* row = state.resample(line, below ? state.line1 : state.line0, below ? state.line0 : state.line1,
                                      state.w_lores, state.hs);
        Step();
        return row;
    }
};

// A band waits busy for the scan at most a fifth of a millisecond in all.
constexpr long long kBusyWaitsPerSecond = 5000;

// A decoded YCbCr frame turned into blue-first pixels, a band of rows at a
// time. The bands may start while the scan is still being decoded: a row is
// converted once the rows of MCUs it reads are in the planes.
struct FrameConversion {
    stbi__jpeg* jpeg;
    stbi_uc* bgra;
    int bands;
    std::atomic<bool> failed{false};
    ScanProgress progress;
    std::atomic<long long> workTicks{0};   // the bands' own, without their waits
};

// Woken once for each band that sleeps until its scan ends. One frame at a
// time has bands that wait for its scan: the one whose bands the helpers
// take (another frame meanwhile converts after its scan).
HANDLE ScanEnded()
{
    static const HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 0x10000, nullptr);
    return semaphore;
}

// The scan is at its end: the bands asleep for it wake, and none sleeps
// after.
void EndScan(ScanProgress& progress, int rows)
{
    progress.rows.store(rows, std::memory_order_release);
    const int sleepers = progress.sleepers.exchange(-1);
    if (sleepers > 0)
        ReleaseSemaphore(ScanEnded(), sleepers, nullptr);
}

// Sleeps until the scan ends, unless it has already.
void SleepUntilScanEnds(ScanProgress& progress)
{
    int sleepers = progress.sleepers.load();
    while (sleepers >= 0 && !progress.sleepers.compare_exchange_weak(sleepers, sleepers + 1)) {
    }
    if (sleepers >= 0)
        WaitForSingleObject(ScanEnded(), INFINITE);
}

// False once the scan has failed: what is left of the frame is not wanted.
// The scan takes microseconds a row of MCUs: a band that is ahead of it
// waits without leaving the processor, letting others in now and then,
// for at most busyLeft ticks in all; then it sleeps until the scan ends
// (and goes on waiting busy where there is nothing to sleep on).
bool WaitForMcuRows(ScanProgress& progress, int rows, long long& waited, long long& busyLeft)
{
    if (progress.rows.load(std::memory_order_acquire) < rows) {
        const long long from = Ticks();
        bool slept = false;
        for (unsigned spins = 1; progress.rows.load(std::memory_order_acquire) < rows; ++spins) {
            if (spins % 1024 != 0) {
                _mm_pause();
            } else if (!slept && ScanEnded() != nullptr && Ticks() - from >= busyLeft) {
                SleepUntilScanEnds(progress);
                slept = true;
            } else {
                SwitchToThread();
            }
        }
        const long long wait = Ticks() - from;
        waited += wait;
        busyLeft -= std::min(wait, busyLeft);
    }
    return !progress.failed.load(std::memory_order_acquire);
}

void ConvertBand(void* context, int band)
{
    FrameConversion& conversion = *static_cast<FrameConversion*>(context);
    const stbi__jpeg& z = *conversion.jpeg;
    const unsigned width = z.s->img_x;
    const unsigned height = z.s->img_y;
    const unsigned first = static_cast<unsigned>(static_cast<unsigned long long>(height) * band / conversion.bands);
    const unsigned end = static_cast<unsigned>(static_cast<unsigned long long>(height) * (band + 1) / conversion.bands);
    // Room for upsampling off the right edge by up to four.
    const std::size_t lineBytes = width + 3;
    auto* lines = static_cast<stbi_uc*>(STBI_MALLOC(lineBytes * 3));
    if (lines == nullptr) {
        conversion.failed = true;
        return;
    }
    const long long began = Ticks();
    long long waited = 0;
    long long busyLeft = TicksPerSecond() / kBusyWaitsPerSecond;
    ComponentRows components[3] = {{z, 0}, {z, 1}, {z, 2}};
    for (unsigned row = 0; row < first; ++row) {
        for (ComponentRows& component : components)
            component.Step();
    }
    for (unsigned row = first; row < end; ++row) {
        const int mcuRows = std::max({components[0].McuRowsRead(row), components[1].McuRowsRead(row),
                                      components[2].McuRowsRead(row)});
        if (!WaitForMcuRows(conversion.progress, mcuRows, waited, busyLeft))
            break;
        stbi_uc* samples[3];
        for (int k = 0; k < 3; ++k)
            samples[k] = components[k].Row(lines + lineBytes * k);
        YCbCrToBgraRow(conversion.bgra + static_cast<std::size_t>(width) * 4 * row, samples[0], samples[1],
                       samples[2], static_cast<int>(width));
    }
    STBI_FREE(lines);
    conversion.workTicks += Ticks() - began - waited;
}

// The scan whose rows the bands wait for. However it ends, it ends their
// wait. Without a conversion timed yet, the bands start with it.
void DecodeScanForConversion(void* context, BandStart& start)
{
    FrameConversion& conversion = *static_cast<FrameConversion*>(context);
    ScanProgress& progress = conversion.progress;
    const stbi__jpeg& z = *conversion.jpeg;
    const long long perMegapixel = conversionTicksPerMegapixel.load();
    // Half as long again as the bands' own time, and a tenth of a
    // millisecond for the helpers to wake: a late start costs the frame's
    // time, an early one a helper's, and the bands that follow the scan go
    // at its pace.
    const double megapixels = static_cast<double>(z.s->img_x) * z.s->img_y / 1e6;
    progress.start = &start;
    progress.conversionTicks = static_cast<long long>(1.5 * perMegapixel * megapixels / std::max(1, start.Helpers())) +
                               TicksPerSecond() / 10000;
    if (perMegapixel == 0)
        start.Now();
    progress.began = Ticks();
    if (!DecodeScan(*conversion.jpeg, &progress))
        progress.failed.store(true, std::memory_order_release);
    EndScan(progress, conversion.jpeg->img_mcu_y);
    progress.start = nullptr;   // the caller's, gone with its call
}

// What the frame's bands took, without their waits, kept for the next
// frames. A band held up for long (its thread stopped) counts as at most a
// second a million pixels.
void RememberConversionTime(const FrameConversion& conversion)
{
    const double megapixels = static_cast<double>(conversion.jpeg->s->img_x) * conversion.jpeg->s->img_y / 1e6;
    if (megapixels < 0.001)
        return;
    const long long sample = static_cast<long long>(
        std::min(static_cast<double>(conversion.workTicks.load()) / megapixels, static_cast<double>(TicksPerSecond())));
    const long long kept = conversionTicksPerMegapixel.load();
    conversionTicksPerMegapixel.store(kept == 0 ? sample : (kept * 3 + sample) / 4);
}

stbi__jpeg* StartJpeg(stbi__context& context, const std::string& encoded)
{
    stbi__start_mem(&context, reinterpret_cast<const stbi_uc*>(encoded.data()), static_cast<int>(encoded.size()));
    auto* jpeg = static_cast<stbi__jpeg*>(stbi__malloc(sizeof(stbi__jpeg)));
    if (jpeg == nullptr)
        return nullptr;
    // Cleared: a broken frame without a Huffman table would otherwise be
    // decoded with whatever the memory held before.
    std::memset(jpeg, 0, sizeof *jpeg);
    jpeg->s = &context;
    stbi__setup_jpeg(jpeg);
    jpeg->idct_block_kernel = InverseDctBlock;
    return jpeg;
}

// A JPEG in any other colour form (grey, RGB, CMYK) goes through stb_image's
// own steps and is turned blue-first after. It is decoded twice, once to
// learn its form: Chromium sends none such.
stbi_uc* DecodeOtherJpeg(const std::string& encoded, int& width, int& height)
{
    stbi__context context;
    stbi__jpeg* jpeg = StartJpeg(context, encoded);
    if (jpeg == nullptr)
        return nullptr;
    int channels = 0;
    stbi_uc* pixels = load_jpeg_image(jpeg, &width, &height, &channels, 4);
    STBI_FREE(jpeg);
    if (pixels != nullptr)
        RgbaToOpaqueBgra(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return pixels;
}

// Decoded by stb_image's steps into its planes; a YCbCr frame, as Chromium
// sends, is then resampled and turned blue-first in bands on several
// threads at once. A frame of one baseline scan of all three components,
// as Chromium's are, has its first rows converted while the scan goes on
// to its last: a later scan or marker that changes what the planes are
// has them converted again, or decoded by stb_image's own steps.
stbi_uc* DecodeJpeg(const std::string& encoded, int& width, int& height, int bands)
{
    stbi__context context;
    stbi__jpeg* jpeg = StartJpeg(context, encoded);
    if (jpeg == nullptr)
        return nullptr;
    context.img_n = 0;   // so that the clean-up frees only what was made
    stbi_uc* bgra = nullptr;
    FrameConversion conversion;
    conversion.jpeg = jpeg;
    bool read = ReadFrameHeader(*jpeg);
    conversion.bands = std::max(1, std::min<int>(bands, static_cast<int>(context.img_y)));
    bool scan = false;
    read = read && ReadToScan(*jpeg, scan);
    bool converted = false;
    const auto newPixels = [&] { return static_cast<stbi_uc*>(stbi__malloc_mad3(4, context.img_x, context.img_y, 1)); };
    if (read && scan && OurScan(*jpeg) && jpeg->scan_n == 3 && YCbCrSoFar(*jpeg)) {
        bgra = newPixels();
        if (bgra != nullptr) {
            conversion.bgra = bgra;
            RunInBandsAlongside(DecodeScanForConversion, &conversion, ConvertBand, &conversion, conversion.bands);
            converted = !conversion.failed;
            read = !conversion.progress.failed && ReadToScan(*jpeg, scan);
            if (converted && read)
                RememberConversionTime(conversion);
        }
    }
    while (read && scan) {
        read = DecodeScan(*jpeg, nullptr) && ReadToScan(*jpeg, scan);
        converted = false;
    }
    if (read && jpeg->progressive)
        stbi__jpeg_finish(jpeg);
    const bool other = read && !YCbCrSoFar(*jpeg);
    if (!read || other) {
        STBI_FREE(bgra);
        bgra = nullptr;
    } else if (!converted) {
        if (bgra == nullptr)
            bgra = newPixels();
        if (bgra != nullptr) {
            conversion.bgra = bgra;
            conversion.failed = false;
            conversion.progress.rows = jpeg->img_mcu_y;
            conversion.workTicks = 0;
            RunInBands(ConvertBand, &conversion, conversion.bands);
            if (conversion.failed) {
                STBI_FREE(bgra);
                bgra = nullptr;
            }
        }
    }
    if (bgra != nullptr) {
        width = static_cast<int>(context.img_x);
        height = static_cast<int>(context.img_y);
    }
    stbi__cleanup_jpeg(jpeg);
    STBI_FREE(jpeg);
    return other ? DecodeOtherJpeg(encoded, width, height) : bgra;
}

}  // namespace

void ForgetConversionTime()
{
    conversionTicksPerMegapixel.store(0);
}

void InverseDctBlock(std::uint8_t* out, int stride, short coefficients[64])
{
    if (!OnlyDc(coefficients)) {
        stbi__idct_simd(out, stride, coefficients);
        return;
    }
    FillBlock(out, stride, coefficients[0]);
}

void FullInverseDctBlock(std::uint8_t* out, int stride, short coefficients[64])
{
    stbi__idct_simd(out, stride, coefficients);
}

void FramePixelsFree::operator()(std::uint8_t* pixels) const
{
    stbi_image_free(pixels);
}

void RgbaToOpaqueBgra(std::uint8_t* pixels, std::size_t count)
{
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    const __m128i green = _mm_set1_epi32(0x0000FF00);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t index = 0;
    for (; index + 4 <= count; index += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(pixels + index * 4);
        const __m128i rgba = _mm_loadu_si128(at);
        const __m128i ends = _mm_and_si128(rgba, redBlue);   // red in byte 0, blue in byte 2
        const __m128i swapped = _mm_or_si128(_mm_slli_epi32(ends, 16), _mm_srli_epi32(ends, 16));
        _mm_storeu_si128(at, _mm_or_si128(_mm_or_si128(swapped, _mm_and_si128(rgba, green)), opaque));
    }
    for (; index < count; ++index) {
        std::uint8_t* pixel = pixels + index * 4;
        const std::uint8_t red = pixel[0];
        pixel[0] = pixel[2];
        pixel[2] = red;
        pixel[3] = 0xFF;
    }
}

bool DecodeFrameImage(const std::string& encoded, FrameImage& image)
{
    // Two bands a thread, so that one that wakes late leaves less to wait for.
    static const int bands = BandThreads() * 2;
    return DecodeFrameImageInBands(encoded, image, bands);
}

bool DecodeFrameImageInBands(const std::string& encoded, FrameImage& image, int bands)
{
    if (encoded.empty() || encoded.size() > 0x7FFFFFFF)
        return false;
    int width = 0, height = 0, channels = 0;
    const bool jpeg = encoded.size() >= 2 && encoded[0] == '\xFF' && encoded[1] == '\xD8';
    stbi_uc* pixels = jpeg ? DecodeJpeg(encoded, width, height, bands)
                           : stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(encoded.data()),
                                                   static_cast<int>(encoded.size()), &width, &height, &channels, 4);
    if (pixels == nullptr)
        return false;
    if (!jpeg)
        RgbaToOpaqueBgra(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    image.width = width;
    image.height = height;
    image.bgra.reset(pixels);
    return true;
}

}  // namespace devtools
