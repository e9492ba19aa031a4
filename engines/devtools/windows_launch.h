// The command line that starts a Chromium-family browser as a Windows
// program: its arguments, and the quoting that brings each of them to the
// browser whole.
#pragma once

#include <string>
#include <vector>

namespace devtools {

// argument as one word of a Windows command line, as CommandLineToArgvW
// and the C runtimes read it back: as it is when it holds no space, tab,
// newline or double quote and is not empty; otherwise in double quotes,
// each quote inside escaped with a backslash and the backslashes before a
// quote, or before the closing one, doubled. Other backslashes, and every
// character beyond ASCII, stay as they are.
std::wstring QuotedArgument(const std::wstring& argument);

// program, in double quotes (a file name holds none), then each argument
// quoted as above; "" when program is empty or holds a double quote.
std::wstring CommandLineOf(const std::wstring& program, const std::vector<std::wstring>& arguments);

// What the browser is started with: the switches of every start, the two
// pipe handles it inherits (it reads commands from the first and writes
// to the second), the profile folder, and a blank first page. Nothing of
// Linux: no keyring, no sandbox switch.
std::vector<std::wstring> WindowsChromiumArguments(const std::wstring& profileFolder, unsigned readHandle,
                                                   unsigned writeHandle, int width, int height);

}  // namespace devtools
