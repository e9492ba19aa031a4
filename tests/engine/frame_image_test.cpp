// Screencast frames decoded into the pixels the view window blits: blue
// first, top row first, opaque, whatever the size; what is no whole frame
// is refused.
#include "engines/devtools/frame_image.h"
#include "tests/engine/support/image_files.h"
#include "tests/engine/support/jpeg_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace devtools {
namespace {

// Pixels made by Quarters or Distinct go through EncodePng or EncodeJpeg, the bytes through
// DecodeFrameImage, and the tests compare what lands in the image's bgra buffer with what was
// drawn. PNG loses nothing, so it is compared pixel by pixel as PixelAt's text; JPEG goes through
// Near, which allows a small difference. The refusal test cuts or alters encoded bytes and looks
// for changes in an image filled in beforehand. The last test decodes again through
// DecodeFromCall, which CallWithStackOffset enters with the stack pointer moved.
struct Color {
    int red, green, blue;
};

// A picture of quarters: top left, top right, bottom left, bottom right.
std::vector<std::uint8_t> Quarters(int width, int height, const Color (&colors)[4])
{
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The row's half adds 0 or 2 and the column's half 0 or 1. At width 71 the half is 35,
            // so columns 0 to 34 are left and 35 to 70 right. A side of 1 has a half of 0, so a
            // 1x1 picture takes colors[3] alone.
            const Color& color = colors[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
            // The alpha is half transparent, so a decoder that copied it from a PNG would fail
            // Near's test for 0xFF.
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(color.red), static_cast<std::uint8_t>(color.green),
                                     static_cast<std::uint8_t>(color.blue), 0x80});
        }
    }
    return rgba;
}

// Every pixel a value of its own, and an alpha that is not opaque.
std::vector<std::uint8_t> Distinct(int width, int height, int channels)
{
    std::vector<std::uint8_t> pixels;
    for (int index = 0; index < width * height; ++index) {
        // The cast keeps the low 8 bits: index 40 gives 283, stored as 27. The factors are odd, so
        // a channel runs through 256 different values before it repeats. A width of 1201 is no
        // multiple of 256, so a pixel taken from the row above or below still differs.
        pixels.push_back(static_cast<std::uint8_t>(index * 7 + 3));
        pixels.push_back(static_cast<std::uint8_t>(index * 13 + 1));
        pixels.push_back(static_cast<std::uint8_t>(index * 29 + 2));
        if (channels == 4)
            pixels.push_back(static_cast<std::uint8_t>(index * 5));
    }
    return pixels;
}

std::string PixelAt(const FrameImage& image, int x, int y)
{
    // Rows lie one after another without padding, 4 bytes a pixel: in an image 5 wide, x 2 and y 1
    // start at byte (5 + 2) * 4 = 28. Nothing here checks the range, so the caller must have a
    // decoded image and a point inside it.
    const std::uint8_t* pixel = image.bgra.get() + (static_cast<std::size_t>(y) * image.width + x) * 4;
    char text[64];
    std::snprintf(text, sizeof text, "b %d g %d r %d a %d", pixel[0], pixel[1], pixel[2], pixel[3]);
    return text;
}

// Whether the pixel at x, y is color within JPEG's loss, and opaque.
bool Near(const FrameImage& image, int x, int y, const Color& color)
{
    const std::uint8_t* pixel = image.bgra.get() + (static_cast<std::size_t>(y) * image.width + x) * 4;
    // Counted per channel: a drawn 255 passes from 245 up. Alpha gets no such margin.
    constexpr int kLoss = 10;
    return std::abs(pixel[0] - color.blue) <= kLoss && std::abs(pixel[1] - color.green) <= kLoss &&
           std::abs(pixel[2] - color.red) <= kLoss && pixel[3] == 0xFF;
}

TEST(FrameImage, PngPixelsComeBlueFirstAndOpaqueWhateverTheWidth)
{
    // Widths such as 3, 17 and 33 leave a remainder after groups of 4, 16 or 32 pixels, where code
    // working on several pixels at once has to finish singly. The cases of 3 channels have no
    // alpha to read, and rows such as 33 * 3 = 99 bytes that are no multiple of 4.
    struct Case {
        int width, height, channels;
    } const cases[] = {
        {1, 1, 4}, {3, 1, 4}, {1, 5, 4}, {5, 3, 4}, {4, 4, 4}, {17, 9, 4}, {33, 2, 3}, {7, 7, 3}, {1201, 3, 4},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height) + ", " +
                     std::to_string(test.channels) + " channels");
        const std::vector<std::uint8_t> pixels = Distinct(test.width, test.height, test.channels);
        FrameImage image;
        ASSERT_TRUE(DecodeFrameImage(EncodePng(pixels, test.width, test.height, test.channels), image));
        ASSERT_EQ(test.width, image.width);
        ASSERT_EQ(test.height, image.height);
        for (int index = 0; index < test.width * test.height; ++index) {
            const std::uint8_t* source = pixels.data() + index * test.channels;
            char expected[64];
            // Pixel 1 is drawn as 10, 14, 31 with alpha 5, so the text expected is "b 31 g 14 r 10
            // a 255": the order turned round and the source's alpha ignored.
            std::snprintf(expected, sizeof expected, "b %d g %d r %d a 255", source[2], source[1], source[0]);
            ASSERT_EQ(expected, PixelAt(image, index % test.width, index / test.width)) << "pixel " << index;
        }
    }
}

TEST(FrameImage, JpegQuartersLandWhereTheyWereDrawn)
{
    const Color red = {255, 0, 0}, green = {0, 255, 0}, blue = {0, 0, 255}, white = {255, 255, 255};
    // Four different colours tell mistakes apart: blue at the top left means the rows are upside
    // down, while blue and red exchanged on both sides means the channels are.
    const Color quarters[4] = {red, green, blue, white};
    // JPEG codes blocks of 8x8 pixels. 71x37 and 101x49 end inside a block, so the decoder has to
    // drop the padding at the right and at the bottom.
    struct Case {
        int width, height;
    } const cases[] = {{64, 32}, {71, 37}, {101, 49}, {1200, 700}, {1920, 1080}};
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height));
        FrameImage image;
        ASSERT_TRUE(DecodeFrameImage(EncodeJpeg(Quarters(test.width, test.height, quarters), test.width,
                                                test.height, 90),
                                     image));
        ASSERT_EQ(test.width, image.width);
        ASSERT_EQ(test.height, image.height);
        // Away from the edges between quarters, where JPEG blurs colours.
        const int left = test.width / 4, right = test.width * 3 / 4;
        // For 71x37 the points are x 17 and 53, y 9 and 27, well off the boundaries at x 35 and y
        // 18.
        const int top = test.height / 4, bottom = test.height * 3 / 4;
        EXPECT_TRUE(Near(image, left, top, red)) << PixelAt(image, left, top);
        EXPECT_TRUE(Near(image, right, top, green)) << PixelAt(image, right, top);
        EXPECT_TRUE(Near(image, left, bottom, blue)) << PixelAt(image, left, bottom);
        EXPECT_TRUE(Near(image, right, bottom, white)) << PixelAt(image, right, bottom);
        // The first and the last pixel have no neighbouring quarter close by, and the last one is
        // lost first when a partial block is cut wrongly.
        EXPECT_TRUE(Near(image, 0, 0, red)) << PixelAt(image, 0, 0);
        EXPECT_TRUE(Near(image, test.width - 1, test.height - 1, white))
            << PixelAt(image, test.width - 1, test.height - 1);
    }
}

TEST(FrameImage, TinyJpegsOfOneColour)
{
    // Three channels far apart, so exchanged ones exceed Near's margin. One colour throughout,
    // because in pictures this small no point is far enough from an edge between quarters.
    const Color orange = {250, 120, 10};
    const Color one[4] = {orange, orange, orange, orange};
    // All but 9x1 are smaller than one 8x8 block; 9x1 needs a single column of a second.
    struct Case {
        int width, height;
    } const cases[] = {{1, 1}, {2, 1}, {1, 3}, {3, 5}, {9, 1}};
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height));
        FrameImage image;
        ASSERT_TRUE(DecodeFrameImage(EncodeJpeg(Quarters(test.width, test.height, one), test.width, test.height, 95),
                                     image));
        ASSERT_EQ(test.width, image.width);
        ASSERT_EQ(test.height, image.height);
        for (int y = 0; y < test.height; ++y) {
            for (int x = 0; x < test.width; ++x)
                EXPECT_TRUE(Near(image, x, y, orange)) << x << "," << y << ": " << PixelAt(image, x, y);
        }
    }
}

// 8 × 8 samples of a block transformed, as text.
std::string Samples(void (*transform)(std::uint8_t*, int, short*), const short (&coefficients)[64])
{
    short copy[64];
    std::copy(std::begin(coefficients), std::end(coefficients), copy);
    std::uint8_t out[8 * 16];
    std::fill(std::begin(out), std::end(out), 0xEE);
    transform(out, 16, copy);
    std::string text;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 16; ++column)
            text += std::to_string(out[row * 16 + column]) + (column == 7 ? " | " : " ");
        text += "\n";
    }
    return text;
}

TEST(FrameImage, ABlockOfOneColourComesOutAsStbImageTransformsIt)
{
    // Every DC coefficient a short holds, the AC ones zero: the samples
    // beside the block (the row's next 8) are left alone.
    for (int dc = -32768; dc <= 32767; ++dc) {
        short block[64] = {};
        block[0] = static_cast<short>(dc);
        const std::string full = Samples(FullInverseDctBlock, block);
        const std::string ours = Samples(InverseDctBlock, block);
        ASSERT_EQ(full, ours) << "DC " << dc;
    }
}

TEST(FrameImage, ABlockWithAnyAcCoefficientIsTransformedInFull)
{
    for (int at = 1; at < 64; ++at) {
        for (short value : {1, -1, 300}) {
            short block[64] = {};
            block[0] = 96;
            block[at] = value;
            EXPECT_EQ(Samples(FullInverseDctBlock, block), Samples(InverseDctBlock, block))
                << "coefficient " << at << " = " << value;
        }
    }
}

// A page as frames show one: flat background, lines of text-like noise,
// a gradient, at sizes whose edge blocks are partly outside the picture.
std::vector<std::uint8_t> PageLike(int width, int height)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0xFF);
    unsigned seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            if (y % 24 >= 6 && y % 24 < 18 && x > width / 8 && x < width / 2) {
                seed = seed * 1103515245u + 12345u;
                const std::uint8_t ink = static_cast<std::uint8_t>((seed >> 16) & 1 ? 30 : 230);
                pixel[0] = pixel[1] = pixel[2] = ink;
            } else if (x >= width * 2 / 3) {
                pixel[0] = static_cast<std::uint8_t>(x * 255 / width);
                pixel[1] = static_cast<std::uint8_t>(y * 255 / height);
                pixel[2] = 90;
            }
        }
    }
    return rgba;
}

// Whether image holds jpeg as stb_image decodes it, pixel for pixel.
void ExpectAsStbImageDecodes(const std::string& jpeg, const FrameImage& image)
{
    int width = 0, height = 0;
    const std::vector<std::uint8_t> expected = DecodeWithStbImage(jpeg, width, height);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(width, image.width);
    ASSERT_EQ(height, image.height);
    for (int index = 0; index < width * height; ++index) {
        const std::uint8_t* source = expected.data() + static_cast<std::size_t>(index) * 4;
        char want[64];
        std::snprintf(want, sizeof want, "b %d g %d r %d a 255", source[2], source[1], source[0]);
        ASSERT_EQ(want, PixelAt(image, index % width, index / width)) << "pixel " << index;
    }
}

// In any number of bands, each starting on any row, odd ones among them,
// whatever the colour sampling.
TEST(FrameImage, JpegFramesComeOutAsStbImageDecodesThem)
{
    struct Case {
        int width, height, quality;
    } const cases[] = {{64, 48, 80}, {71, 37, 80}, {333, 201, 80}, {1200, 700, 80}, {200, 120, 95}, {97, 65, 40}};
    std::vector<std::pair<std::string, std::string>> frames;
    for (const Case& test : cases)
        frames.push_back({std::to_string(test.width) + "x" + std::to_string(test.height) + " at quality " +
                              std::to_string(test.quality),
                          EncodeJpeg(PageLike(test.width, test.height), test.width, test.height, test.quality)});
    frames.push_back({"4:2:2", std::string(kJpegSampled2x1, sizeof kJpegSampled2x1 - 1)});
    frames.push_back({"4:4:0", std::string(kJpegSampled1x2, sizeof kJpegSampled1x2 - 1)});
    frames.push_back({"restart markers", std::string(kJpegRestartEvery3, sizeof kJpegRestartEvery3 - 1)});
    frames.push_back({"progressive", std::string(kJpegProgressive, sizeof kJpegProgressive - 1)});
    for (const auto& frame : frames) {
        for (int bands : {1, 2, 3, 7, 16, 1000}) {
            SCOPED_TRACE(frame.first + " in " + std::to_string(bands) + " bands");
            FrameImage image;
            ASSERT_TRUE(DecodeFrameImageInBands(frame.second, image, bands));
            ExpectAsStbImageDecodes(frame.second, image);
        }
    }
}

// The same page in other colours: of one size, sampling and tables, but
// other samples in every plane.
std::vector<std::uint8_t> Recoloured(std::vector<std::uint8_t> rgba)
{
    for (std::size_t index = 0; index < rgba.size(); index += 4) {
        const std::uint8_t red = rgba[index];
        rgba[index] = static_cast<std::uint8_t>(255 - rgba[index + 1]);
        rgba[index + 1] = static_cast<std::uint8_t>(rgba[index + 2] / 2 + 40);
        rgba[index + 2] = red;
    }
    return rgba;
}

// Bands started with the scan read only rows it has decoded: two frames
// of one size in turn, so that the memory kept from the frame before holds
// other samples than the rows not decoded yet. At 4:2:0 (quality 80) and
// 4:4:4 (95), in bands of several sizes.
TEST(FrameImage, BandsConvertedAsTheScanGoesReadOnlyRowsItHasDecoded)
{
    for (int quality : {80, 95}) {
        const std::vector<std::uint8_t> page = PageLike(1200, 700);
        const std::string frames[2] = {EncodeJpeg(page, 1200, 700, quality),
                                       EncodeJpeg(Recoloured(page), 1200, 700, quality)};
        for (int round = 0; round < 3; ++round) {
            const int bands = round == 0 ? 2 : round == 1 ? 7 : 16;
            for (int which = 0; which < 2; ++which) {
                SCOPED_TRACE("quality " + std::to_string(quality) + ", round " + std::to_string(round) + ", frame " +
                             std::to_string(which));
                ForgetConversionTime();
                FrameImage image;
                ASSERT_TRUE(DecodeFrameImageInBands(frames[which], image, bands));
                ExpectAsStbImageDecodes(frames[which], image);
            }
        }
    }
}

// The bytes from a JPEG's first scan header to its end marker.
std::string ScanOf(const std::string& jpeg)
{
    const std::size_t header = jpeg.find("\xFF\xDA");
    const std::size_t end = jpeg.rfind("\xFF\xD9");
    if (header == std::string::npos || end == std::string::npos || end < header)
        return std::string();
    return jpeg.substr(header, end - header);
}

// A frame of two scans, each of the whole picture: the second one's planes
// are the picture, though the first one's were converted as it went.
TEST(FrameImage, ASecondScanIsConvertedAgain)
{
    const std::vector<std::uint8_t> page = PageLike(333, 201);
    const std::string first = EncodeJpeg(page, 333, 201, 80);
    const std::string second = EncodeJpeg(Recoloured(page), 333, 201, 80);
    const std::string secondScan = ScanOf(second);
    ASSERT_FALSE(secondScan.empty());
    std::string twoScans = first;
    twoScans.insert(twoScans.rfind("\xFF\xD9"), secondScan);
    for (int bands : {1, 4, 16}) {
        SCOPED_TRACE(std::to_string(bands) + " bands");
        ForgetConversionTime();
        FrameImage image, firstAlone;
        ASSERT_TRUE(DecodeFrameImageInBands(twoScans, image, bands));
        ExpectAsStbImageDecodes(twoScans, image);
        ASSERT_TRUE(DecodeFrameImageInBands(first, firstAlone, bands));
        EXPECT_NE(PixelAt(firstAlone, 200, 100), PixelAt(image, 200, 100));
    }
}

// Where a JPEG's entropy-coded data starts: after the first scan header.
std::size_t ScanDataStart(const std::string& jpeg)
{
    const std::size_t header = jpeg.find("\xFF\xDA");
    if (header == std::string::npos || header + 4 > jpeg.size())
        return std::string::npos;
    const std::size_t length = (static_cast<unsigned char>(jpeg[header + 2]) << 8) |
                               static_cast<unsigned char>(jpeg[header + 3]);
    return header + 2 + length;
}

// The frame with the value of its first DC Huffman table's first code set
// to 16: a DC difference no JPEG can have, refused where that code comes.
std::string WithDcSizeOver15(std::string jpeg)
{
    for (std::size_t at = jpeg.find("\xFF\xC4"); at != std::string::npos; at = jpeg.find("\xFF\xC4", at + 2)) {
        if (at + 21 < jpeg.size() && (static_cast<unsigned char>(jpeg[at + 4]) >> 4) == 0) {
            jpeg[at + 21] = 16;   // the first value, after the class and the 16 counts
            return jpeg;
        }
    }
    return std::string();
}

// A frame broken anywhere (a byte of its headers or of its scan changed, a
// marker put into its scan, its end cut off) is refused where stb_image
// refuses it, and otherwise comes out as stb_image decodes it: the
// decoder's own reading of the scan goes wrong the same way or not at all.
TEST(FrameImage, BrokenJpegsComeOutAsStbImageDecodesThemOrNotAtAll)
{
    const std::string whole = EncodeJpeg(PageLike(71, 37), 71, 37, 80);
    const std::size_t scan = ScanDataStart(whole);
    ASSERT_NE(scan, std::string::npos);
    ASSERT_LT(scan + 10, whole.size());
    unsigned seed = 2024;
    std::vector<std::string> broken;
    for (int round = 0; round < 400; ++round) {
        seed = seed * 1103515245u + 12345u;
        std::string frame = whole;
        const bool inScan = round % 2 == 0;
        const std::size_t from = inScan ? scan : 200;
        const std::size_t at = from + (seed >> 8) % (frame.size() - 2 - from);
        switch (round % 4) {
        case 0:
            frame.resize(at);
            break;
        case 2:
            frame.insert(at, "\xFF\xD0");   // a restart marker where none is due
            break;
        default:
            frame[at] = static_cast<char>(frame[at] ^ (1 << (seed % 8)));
            break;
        }
        broken.push_back(frame);
    }
    // Flat quarters: blocks whose DC is their neighbour's, coded by the
    // table's first value.
    const Color flat[4] = {{250, 250, 250}, {250, 250, 250}, {20, 90, 200}, {20, 90, 200}};
    const std::string dcOver15 = WithDcSizeOver15(EncodeJpeg(Quarters(48, 32, flat), 48, 32, 80));
    ASSERT_FALSE(dcOver15.empty());
    broken.push_back(dcOver15);
    int refused = 0;
    for (std::size_t index = 0; index < broken.size(); ++index) {
        SCOPED_TRACE("broken frame " + std::to_string(index));
        int width = 0, height = 0;
        const bool stbReads = !DecodeWithStbImage(broken[index], width, height).empty();
        FrameImage image;
        ASSERT_EQ(stbReads, DecodeFrameImage(broken[index], image));
        if (stbReads)
            ExpectAsStbImageDecodes(broken[index], image);
        else
            ++refused;
    }
    EXPECT_GT(refused, 0);
    FrameImage image;
    EXPECT_FALSE(DecodeFrameImage(dcOver15, image));
}

// A grey JPEG, a gradient 19 × 10 from black to white as ImageMagick writes
// one: frames of other colour forms than YCbCr take stb_image's own way.
const char kGreyGradientJpeg[] =
    "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x00\x00\x01"
    "\x00\x01\x00\x00\xff\xdb\x00\x43\x00\x03\x02\x02\x03\x02\x02\x03"
    "\x03\x03\x03\x04\x03\x03\x04\x05\x08\x05\x05\x04\x04\x05\x0a\x07"
    "\x07\x06\x08\x0c\x0a\x0c\x0c\x0b\x0a\x0b\x0b\x0d\x0e\x12\x10\x0d"
    "\x0e\x11\x0e\x0b\x0b\x10\x16\x10\x11\x13\x14\x15\x15\x15\x0c\x0f"
    "\x17\x18\x16\x14\x18\x12\x14\x15\x14\xff\xc0\x00\x0b\x08\x00\x0a"
    "\x00\x13\x01\x01\x11\x00\xff\xc4\x00\x16\x00\x01\x01\x01\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x07\x09\xff\xc4"
    "\x00\x1e\x10\x00\x01\x01\x09\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x02\x03\x04\x15\x19\x54\x65\x93\xa2\xd1\xff\xda"
    "\x00\x08\x01\x01\x00\x00\x3f\x00\x99\x4b\xee\xdb\xa0\x97\xdd\xb7"
    "\x41\x2f\xbb\x6e\x86\xcb\x42\xdc\xe9\x18\x63\x4f\x04\x2d\xce\x91"
    "\x86\x34\xf0\x42\xdc\xe9\x18\x63\x4f\x0f\xff\xd9";

TEST(FrameImage, AGreyJpegComesOutAsStbImageDecodesIt)
{
    const std::string jpeg(kGreyGradientJpeg, sizeof kGreyGradientJpeg - 1);
    FrameImage image;
    ASSERT_TRUE(DecodeFrameImage(jpeg, image));
    ASSERT_EQ(19, image.width);
    ASSERT_EQ(10, image.height);
    EXPECT_NE(PixelAt(image, 0, 0), PixelAt(image, 0, 9));
    ExpectAsStbImageDecodes(jpeg, image);
}

TEST(FrameImage, WhatIsNoWholeFrameIsRefusedAndLeavesTheImage)
{
    const Color gray = {128, 128, 128};
    const Color quarters[4] = {gray, gray, gray, gray};
    const std::string png = EncodePng(Distinct(40, 30, 4), 40, 30, 4);
    const std::string jpeg = EncodeJpeg(Quarters(40, 30, quarters), 40, 30, 80);
    const Color red = {255, 0, 0}, blue = {0, 0, 255};
    const Color colored[4] = {red, blue, blue, red};
    // Large enough for the scan to outweigh the tables before it, so that half of the bytes ends
    // within the scan.
    const std::string bigJpeg = EncodeJpeg(Quarters(640, 360, colored), 640, 360, 80);
    std::string huge = png;   // its header claims 20000 pixels a side
    // A PNG has its width at byte 16 and its height at byte 20, after 8 bytes of signature and 8
    // of chunk length and type. Both are big-endian: 20000 is 0x4E20, written 00 00 4E 20. At 4
    // bytes a pixel such a picture would take 1,600,000,000 bytes.
    for (int at : {16, 20}) {
        huge[at] = 0;
        huge[at + 1] = 0;
        huge[at + 2] = static_cast<char>(20000 >> 8);
        huge[at + 3] = static_cast<char>(20000 & 0xFF);
    }
    std::string noFrameMarker = jpeg;   // its start of frame is gone
    // Starts behind the two-byte start marker. Scan data follows an FF byte with 00, so it is not
    // taken for the marker. The case depends on EncodeJpeg writing a baseline frame, FF C0; with
    // another kind the bytes would stay a readable JPEG.
    for (std::size_t at = 2; at + 1 < noFrameMarker.size(); ++at) {
        if (static_cast<unsigned char>(noFrameMarker[at]) == 0xFF &&
            static_cast<unsigned char>(noFrameMarker[at + 1]) == 0xC0)
            noFrameMarker[at + 1] = static_cast<char>(0xC3);   // lossless, which no decoder here reads
    }
    struct Case {
        const char* name;
        // A std::string carries its length, so zero bytes inside a picture do not end it. Of the
        // cuts, 8 bytes are the PNG signature, 20 stop between width and height, and the last 2 of
        // a JPEG are its end marker.
        std::string bytes;
    } const cases[] = {
        {"nothing", std::string()},
        {"a page's text", "<html><title>no frame</title></html>"},
        {"a PNG's signature alone", png.substr(0, 8)},
        {"a PNG cut in its header", png.substr(0, 20)},
        {"a PNG cut in its pixels", png.substr(0, png.size() / 2)},
        {"a PNG claiming 20000 pixels a side", huge},
        {"a JPEG's start alone", jpeg.substr(0, 2)},
        {"a JPEG cut in its tables", jpeg.substr(0, 100)},
        {"a JPEG whose frame is of a kind not read", noFrameMarker},
        {"a JPEG cut in its scan", bigJpeg.substr(0, bigJpeg.size() / 2)},
        {"a JPEG without its end", bigJpeg.substr(0, bigJpeg.size() - 2)},
        {"zeros", std::string(4096, '\0')},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FrameImage image;
        // Values no case would produce, so a decoder that stores the size before it finds the
        // bytes broken is noticed.
        image.width = 7;
        image.height = 3;
        EXPECT_FALSE(DecodeFrameImage(test.bytes, image));
        EXPECT_EQ(7, image.width);
        EXPECT_EQ(3, image.height);
        EXPECT_EQ(nullptr, image.bgra.get());
    }
}

// Both arguments of DecodeFrameImage behind the one pointer CallWithStackOffset can pass. It owns
// neither, so both must outlive the call.
struct DecodeCall {
    const std::string* bytes;
    FrameImage* image;
};

int DecodeFromCall(void* context)
{
    auto* call = static_cast<DecodeCall*>(context);
    return DecodeFrameImage(*call->bytes, *call->image) ? 1 : 0;
}

// Calls function with the stack pointer offset bytes past a 16-byte
// boundary: Windows keeps a new thread's stack, and a window procedure's,
// aligned to 4 bytes only.
__attribute__((noinline)) int CallWithStackOffset(int (*function)(void*), void* context, unsigned offset)
{
    int result;
    // The old stack pointer waits in esi, which a cdecl callee preserves; restoring it also drops
    // the argument and the padding. The 12 bytes and the 4 of the pushed context make 16, so at
    // the call esp is exactly offset bytes below a 16-byte boundary. The operands must be
    // registers: an address relative to esp would be wrong once esp has moved.
    asm volatile(
        "movl %%esp, %%esi\n\t"
        "andl $-16, %%esp\n\t"
        "subl %3, %%esp\n\t"
        "subl $12, %%esp\n\t"
        "pushl %2\n\t"
        "call *%1\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(result)
        : "r"(function), "r"(context), "r"(offset)
        : "esi", "ecx", "edx", "memory", "cc");
    return result;
}

TEST(FrameImage, DecodesOnAStackOfAnyAlignment)
{
    const Color red = {255, 0, 0}, green = {0, 255, 0}, blue = {0, 0, 255}, white = {255, 255, 255};
    const Color quarters[4] = {red, green, blue, white};
    const std::string jpeg = EncodeJpeg(Quarters(1200, 700, quarters), 1200, 700, 80);
    const std::string png = EncodePng(Quarters(333, 17, quarters), 333, 17, 4);
    // These are all the positions a stack aligned to 4 bytes can have within 16. SSE instructions
    // that need aligned memory fault at the last three unless the decoder realigns the stack
    // itself.
    for (unsigned offset : {0u, 4u, 8u, 12u}) {
        for (const std::string* bytes : {&jpeg, &png}) {
            SCOPED_TRACE("offset " + std::to_string(offset) + (bytes == &jpeg ? ", JPEG" : ", PNG"));
            FrameImage image;
            DecodeCall call = {bytes, &image};
            ASSERT_EQ(1, CallWithStackOffset(DecodeFromCall, &call, offset));
            EXPECT_TRUE(Near(image, image.width - 1, image.height - 1, white));
        }
    }
}

}  // namespace
}  // namespace devtools
