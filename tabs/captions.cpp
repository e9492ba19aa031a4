/*
 * Decides from a title's rounded width whether it fits a tab, and if not walks its bytes by the
 * same width rule to find the cut.
 */
#include "tabs/captions.h"

#include <cmath>

const char kCaptionPadding[] = "     ";

namespace {

double ByteWidth(unsigned char byte) { return byte < 0x80 ? 1.0 : 0.5; }

}  // namespace

std::int32_t TextWidth(const std::string& text)
{
    double width = 0.0;
    for (unsigned char byte : text)
        width += ByteWidth(byte);
    return static_cast<std::int32_t>(std::nearbyint(width));
}

std::string MidByWidth(const std::string& text, std::int32_t first, std::int32_t last)
{
    double walked = 0.0;       // width before the first kept byte
    double kept = -1.0;        // width from the first kept byte on
    long start = -1;
    long end = -1;
    for (std::size_t index = 0; index < text.size(); ++index) {
        unsigned char byte = static_cast<unsigned char>(text[index]);
        double width = ByteWidth(byte);
        if (start == -1) {
            walked += width;
            // Sums of 1 and 0.5 are exact in a double, so equality is reliable. A high byte
            // followed by an ASCII one goes from 0.5 to 1.5, misses position 1 and gives an empty
            // result.
            if (walked == first) {
                // A double-byte character starts one byte earlier.
                start = byte < 0x80 ? static_cast<long>(index) : static_cast<long>(index) - 1;
                kept = 1.0;
            }
        } else {
            kept += width;
        }
        if (start >= 0) {
            if (kept == last) {
                end = static_cast<long>(index);
                break;
            }
            // A full unit can step over the limit: seven ASCII bytes and a high byte make 7.5, the
            // next ASCII byte 8.5, so for 8 the cut falls before it.
            if (kept > last) {
                end = static_cast<long>(index) - 1;
                break;
            }
        }
    }
    if (start >= 0 && end >= start)
        return text.substr(start, end - start + 1);
    return std::string();
}

std::string TabCaptionForTitle(const std::string& title)
{
    // A width of 8.5 rounds to 8 and stays uncut.
    if (TextWidth(title) > kCaptionWidth)
        return MidByWidth(title, 1, kCaptionWidth) + ".." + kCaptionPadding;
    return title;
}
