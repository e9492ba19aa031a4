// An address as the engine hands it to the browser when the browser is to
// hand it back (a popup's): ASCII alone, so no conversion of the browser's
// text (its code page, the way it writes what the code page lacks) can make
// it another address.
#pragma once

#include <string>

namespace devtools {

// Every byte outside printable ASCII written as %XX; the rest as it is.
std::string AsciiAddress(const std::string& address);

}  // namespace devtools
