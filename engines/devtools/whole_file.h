// Files read and written whole, in one call: the engine's run folder, and
// the tests' and benchmarks' views of it and of /proc through drive Z:.
#pragma once

#include <string>

namespace devtools {

// The whole of a file, or "" when it cannot be opened. Others may go on
// writing, renaming or removing it meanwhile.
std::string ReadWholeFile(const std::string& path);

// Makes or replaces the file with text; false unless all of it was written.
bool WriteWholeFile(const std::string& path, const std::string& text);

}  // namespace devtools
