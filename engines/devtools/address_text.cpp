/*
 * Escapes an address byte by byte: spaces, control characters and the bytes of UTF-8 sequences
 * become %XX, while an existing % stays, so a second pass changes nothing.
 */
#include "engines/devtools/address_text.h"

namespace devtools {

std::string AsciiAddress(const std::string& address)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string ascii;
    ascii.reserve(address.size());
    for (char c : address) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F) {
            ascii += c;
        } else {
            ascii += '%';
            ascii += kHex[byte >> 4];
            ascii += kHex[byte & 0x0F];
        }
    }
    return ascii;
}

}  // namespace devtools
