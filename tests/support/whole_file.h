// Files read whole, for the test programs outside the browser: the one
// reader the built-in engine and its tests use too.
#pragma once

#include "engines/devtools/whole_file.h"

using devtools::ReadWholeFile;
