// How a failed check shows a placement: "(x, y) width x height".
#pragma once

#include "ui/support/layout.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const Placement& place);
