// A window's update region less the rectangles its children cover, as the
// rectangles of what is left, for painting them one at a time.
#pragma once

#include <windows.h>

#include <vector>

// The rectangles, in the region's own coordinates, of update less every
// rectangle in covered; none when nothing is left. An empty or null update
// region leaves nothing.
std::vector<RECT> PiecesToPaint(HRGN update, const std::vector<RECT>& covered);

// The pieces grouped into paints, each group painted at once through one
// clip. The pieces that start above rowBottom (the tab row's) make one
// group: the control draws every item of its row whatever the clip, so each
// pass costs a whole row. A row piece that reaches below rowCopyBottom, as
// far as the row's copy goes, is cut at rowBottom, the rest a piece of its
// own. Every other piece is a group of its own, as the page's border image
// is stretched over all of a clip's box. The row's group comes first;
// none is empty.
std::vector<std::vector<RECT>> PaintGroups(const std::vector<RECT>& pieces, int rowBottom, int rowCopyBottom);
