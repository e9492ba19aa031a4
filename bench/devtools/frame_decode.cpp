// Measures the decoding of one screencast frame at 1200 × 700 and at
// 1920 × 1080, four ways: stb_image without SIMD and a copy into
// blue-first order (the engine's decoding before), the same with SSE2, SSE2
// and blue-first in place in stb's buffer, and the engine's own decoder
// (that, with its memory kept from the frame before). The
// frames are page-like JPEGs made here at Chromium's quality (text on
// white, a coloured bar, a photo-like picture); image files named on the
// command line are measured too, a PNG (a screenshot of a page) made a
// JPEG at that quality first. Not a test: it prints figures.
//
//   frame_decode.exe [ROUNDS] [FILE.jpg|FILE.png ...]
//
// Prints, for each frame, each way's min / median / max ms a frame, then
// "result frame_decode <frame> <way> <min> <median> <max>" lines.
#include "bench/devtools/stb_variant.h"
#include "engines/devtools/frame_image.h"
#include "engines/devtools/whole_file.h"
#include "tests/engine/support/image_files.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultRounds = 40;
constexpr int kScreencastQuality = 80;

struct Pixel {
    int red, green, blue;
};

// A page as Chromium draws one: a bar, lines of dark text on white with
// soft glyph edges, and a picture with gradients and grain.
class PageDrawing {
public:
    PageDrawing(int width, int height) : width_(width), height_(height), rgba_(width * height * 4, 0xFF) {}

    std::vector<std::uint8_t> Draw()
    {
        Fill(0, 0, width_, 56, {32, 66, 140});
        for (int x = 24; x + 60 < width_ / 2; x += 90)
            Words(x, 20, 60, 14, {235, 240, 250});
        const int pictureLeft = width_ * 3 / 5, pictureTop = 90;
        const int pictureWidth = width_ - pictureLeft - 30, pictureHeight = height_ / 2;
        for (int y = 80; y + 16 < height_ - 20; y += 22) {
            const bool besidePicture = y < pictureTop + pictureHeight + 10;
            Words(30, y, (besidePicture ? pictureLeft - 30 : width_ - 30) - 40, 12, {34, 34, 34});
        }
        Picture(pictureLeft, pictureTop, pictureWidth, pictureHeight);
        return rgba_;
    }

private:
    unsigned Next()
    {
        seed_ ^= seed_ << 13;
        seed_ ^= seed_ >> 17;
        seed_ ^= seed_ << 5;
        return seed_;
    }

    void Put(int x, int y, const Pixel& pixel, int coverage)   // coverage of 255
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return;
        std::uint8_t* at = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
        at[0] = static_cast<std::uint8_t>((pixel.red * coverage + at[0] * (255 - coverage)) / 255);
        at[1] = static_cast<std::uint8_t>((pixel.green * coverage + at[1] * (255 - coverage)) / 255);
        at[2] = static_cast<std::uint8_t>((pixel.blue * coverage + at[2] * (255 - coverage)) / 255);
    }

    void Fill(int left, int top, int width, int height, const Pixel& pixel)
    {
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x)
                Put(x, y, pixel, 255);
        }
    }

    // Words of glyph-like strokes, anti-aliased at their edges.
    void Words(int left, int top, int width, int size, const Pixel& ink)
    {
        int x = left;
        while (x < left + width) {
            const int letters = 2 + static_cast<int>(Next() % 8);
            for (int letter = 0; letter < letters && x < left + width; ++letter) {
                const int letterWidth = size / 3 + static_cast<int>(Next() % (size / 2));
                const int rise = static_cast<int>(Next() % 3) == 0 ? size / 3 : 0;
                for (int stroke = 0; stroke < 3; ++stroke) {
                    const int strokeX = x + static_cast<int>(Next() % letterWidth);
                    for (int y = top - rise; y < top + size; ++y) {
                        Put(strokeX, y, ink, 255);
                        Put(strokeX + 1, y, ink, 90 + static_cast<int>(Next() % 80));
                    }
                    const int strokeY = top + static_cast<int>(Next() % size);
                    for (int across = x; across < x + letterWidth; ++across)
                        Put(across, strokeY, ink, 140 + static_cast<int>(Next() % 100));
                }
                x += letterWidth + 2;
            }
            x += size / 2 + static_cast<int>(Next() % size);
        }
    }

    void Picture(int left, int top, int width, int height)
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int grain = static_cast<int>(Next() % 6) - 3;
                const int sky = y < height / 2;
                Pixel pixel = sky ? Pixel{90 + x * 80 / width + grain, 140 + y * 60 / height + grain, 220 + grain / 2}
                                  : Pixel{60 + grain + (x * 7 % 40), 120 + grain - y * 40 / height, 40 + grain};
                pixel.red = std::min(255, std::max(0, pixel.red));
                pixel.green = std::min(255, std::max(0, pixel.green));
                pixel.blue = std::min(255, std::max(0, pixel.blue));
                Put(left + x, top + y, pixel, 255);
            }
        }
    }

    int width_;
    int height_;
    std::vector<std::uint8_t> rgba_;
    unsigned seed_ = 2463534242u;
};

// The engine's decoding before: every pixel copied into a second buffer in
// blue-first order.
bool DecodeCopied(std::uint8_t* (*decode)(const std::string&, int&, int&), const std::string& encoded,
                  std::vector<std::uint8_t>& bgra)
{
    int width = 0, height = 0;
    std::uint8_t* rgba = decode(encoded, width, height);
    if (rgba == nullptr)
        return false;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    bgra.resize(pixels * 4);
    for (std::size_t index = 0; index < pixels; ++index) {
        bgra[index * 4 + 0] = rgba[index * 4 + 2];
        bgra[index * 4 + 1] = rgba[index * 4 + 1];
        bgra[index * 4 + 2] = rgba[index * 4 + 0];
        bgra[index * 4 + 3] = 0xFF;
    }
    FreeRgba(rgba);
    return true;
}

// Blue-first where stb's pixels lie, in memory fresh from the system.
bool DecodeInPlace(const std::string& encoded)
{
    int width = 0, height = 0;
    std::uint8_t* rgba = DecodeRgbaSse2(encoded, width, height);
    if (rgba == nullptr)
        return false;
    devtools::RgbaToOpaqueBgra(rgba, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    FreeRgba(rgba);
    return true;
}

enum Way { kScalarCopied, kSse2Copied, kSse2InPlace, kEngine, kWays };
const char* const kWayNames[kWays] = {"scalar-copy", "sse2-copy", "sse2-in-place", "engine"};
const char* const kWayTexts[kWays] = {
    "stb without SIMD, copied to blue-first (before)",
    "stb SSE2, copied to blue-first",
    "stb SSE2, blue-first in place",
    "the same, memory kept (the engine now)",
};

bool DecodeOnce(Way way, const std::string& encoded)
{
    static std::vector<std::uint8_t> copy;
    switch (way) {
    case kScalarCopied:
        return DecodeCopied(DecodeRgbaScalar, encoded, copy);
    case kSse2Copied:
        return DecodeCopied(DecodeRgbaSse2, encoded, copy);
    case kSse2InPlace:
        return DecodeInPlace(encoded);
    default: {
        devtools::FrameImage image;
        return devtools::DecodeFrameImage(encoded, image);
    }
    }
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The processor time of the whole process so far, all its threads.
double ProcessorMs()
{
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user))
        return 0;
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

// Each round decodes the frame once each way, the ways in turn, so that a
// busy moment of the machine falls on all of them alike.
bool Measure(const std::string& name, const std::string& encoded, int rounds)
{
    int width = 0, height = 0;
    std::uint8_t* probe = DecodeRgbaScalar(encoded, width, height);
    if (probe == nullptr) {
        std::printf("%s: not a frame stb_image decodes\n", name.c_str());
        return false;
    }
    FreeRgba(probe);
    std::vector<double> times[kWays];
    for (int way = 0; way < kWays; ++way)
        DecodeOnce(static_cast<Way>(way), encoded);   // warm
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < kWays; ++turn) {
            const Way way = static_cast<Way>((round + turn) % kWays);
            LARGE_INTEGER start, end;
            QueryPerformanceCounter(&start);
            DecodeOnce(way, encoded);
            QueryPerformanceCounter(&end);
            times[way].push_back(Milliseconds(start, end));
        }
    }
    std::printf("%s, %dx%d, %.0f KiB: ms a frame over %d rounds (min / median / max)\n", name.c_str(), width, height,
                encoded.size() / 1024.0, rounds);
    double medians[kWays];
    for (int way = 0; way < kWays; ++way) {
        std::sort(times[way].begin(), times[way].end());
        medians[way] = times[way][times[way].size() / 2];
    }
    for (int way = 0; way < kWays; ++way) {
        std::printf("  %-50s %6.2f / %6.2f / %6.2f", kWayTexts[way], times[way].front(), medians[way],
                    times[way].back());
        if (way != kScalarCopied)
            std::printf("   %.2fx as fast as before", medians[kScalarCopied] / medians[way]);
        std::printf("\n");
    }
    for (int way = 0; way < kWays; ++way)
        std::printf("result frame_decode %s %s %.2f %.2f %.2f\n", name.c_str(), kWayNames[way], times[way].front(),
                    medians[way], times[way].back());
    // The processor time the engine's decoder takes, its helper threads'
    // included (a helper that waits for the scan's rows waits busy).
    const double processorBefore = ProcessorMs();
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (int round = 0; round < rounds; ++round)
        DecodeOnce(kEngine, encoded);
    QueryPerformanceCounter(&end);
    const double processor = (ProcessorMs() - processorBefore) / rounds;
    const double wall = Milliseconds(start, end) / rounds;
    std::printf("  the engine's decoder: %.2f ms of processor time a frame, its threads together, in %.2f ms\n",
                processor, wall);
    std::printf("result frame_decode_processor %s %.2f %.2f\n", name.c_str(), processor, wall);
    return true;
}

// A PNG made a JPEG as Chromium's screencast sends it; a JPEG as it is.
std::string AsScreencastFrame(const std::string& file)
{
    if (file.compare(0, 4, "\x89PNG") != 0)
        return file;
    int width = 0, height = 0;
    std::uint8_t* rgba = DecodeRgbaScalar(file, width, height);
    if (rgba == nullptr)
        return file;
    std::vector<std::uint8_t> pixels(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
    FreeRgba(rgba);
    return EncodeJpeg(pixels, width, height, kScreencastQuality);
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::atoi(argv[1]) : kDefaultRounds;
    if (rounds <= 0)
        rounds = kDefaultRounds;
    bool measured = true;
    const int sizes[][2] = {{1200, 700}, {1920, 1080}};
    for (const auto& size : sizes) {
        const std::vector<std::uint8_t> page = PageDrawing(size[0], size[1]).Draw();
        const std::string name = "page-" + std::to_string(size[0]) + "x" + std::to_string(size[1]);
        measured = Measure(name, EncodeJpeg(page, size[0], size[1], kScreencastQuality), rounds) && measured;
    }
    for (int index = 2; index < argc; ++index) {
        std::string name = argv[index];
        name = name.substr(name.find_last_of("\\/") + 1);
        measured = Measure(name, AsScreencastFrame(devtools::ReadWholeFile(argv[index])), rounds) && measured;
    }
    return measured ? 0 : 1;
}
