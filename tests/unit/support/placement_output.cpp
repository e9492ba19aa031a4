/*
 * Prints a placement on one line, such as "(175, 4) 20x20".
 */
#include "tests/unit/support/placement_output.h"

std::ostream& operator<<(std::ostream& out, const Placement& place)
{
    return out << "(" << place.x << ", " << place.y << ") " << place.width << "x" << place.height;
}
