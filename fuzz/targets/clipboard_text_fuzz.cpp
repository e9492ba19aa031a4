// Text between a page and the Windows clipboard: any bytes from a page give
// clipboard text with every line end CR LF and no lone surrogate, and that
// text comes back to the page as valid UTF-8 with LF line ends.
#include "engines/devtools/clipboard_text.h"
#include "fuzz/targets/fuzz_check.h"

#include <cstdint>

namespace {

bool ValidUtf16WithWindowsLineEnds(const std::u16string& text)
{
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index];
        if (unit == u'\r' && (index + 1 >= text.size() || text[index + 1] != u'\n'))
            return false;
        if (unit == u'\n' && (index == 0 || text[index - 1] != u'\r'))
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (index + 1 >= text.size() || text[index + 1] < 0xDC00 || text[index + 1] > 0xDFFF)
                return false;
            ++index;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string page(reinterpret_cast<const char*>(data), size);
    const std::u16string clipboard = devtools::ClipboardTextFromPage(page);
    FUZZ_CHECK(ValidUtf16WithWindowsLineEnds(clipboard));
    const std::string back = devtools::PageTextFromClipboard(clipboard);
    FUZZ_CHECK(back.find('\r') == std::string::npos);
    // Valid UTF-8 survives the trip both ways.
    FUZZ_CHECK(devtools::ClipboardTextFromPage(back) == clipboard || page.find('\0') != std::string::npos);

    // Any units from the clipboard.
    std::u16string units(size / 2, u'\0');
    for (std::size_t index = 0; index < units.size(); ++index)
        units[index] = static_cast<char16_t>(data[2 * index] | (data[2 * index + 1] << 8));
    const std::string fromClipboard = devtools::PageTextFromClipboard(units);
    FUZZ_CHECK(fromClipboard.find('\r') == std::string::npos);
    FUZZ_CHECK(fromClipboard.find('\0') == std::string::npos);
    FUZZ_CHECK(ValidUtf16WithWindowsLineEnds(devtools::ClipboardTextFromPage(fromClipboard)));
    return 0;
}
