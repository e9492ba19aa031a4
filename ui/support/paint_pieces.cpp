/*
 * Works out what is left of an update region with GDI region arithmetic, then sorts the resulting
 * rectangles into paints; the caller's region is only read.
 */
#include "ui/support/paint_pieces.h"

std::vector<RECT> PiecesToPaint(HRGN update, const std::vector<RECT>& covered)
{
    std::vector<RECT> pieces;
    if (update == nullptr)
        return pieces;
    HRGN left = CreateRectRgn(0, 0, 0, 0);
    if (left == nullptr)
        return pieces;
    // The subtraction runs on a copy, and kind carries each result forward: a failed step ends in
    // the same empty list as nothing left.
    int kind = CombineRgn(left, update, nullptr, RGN_COPY);
    for (const RECT& rect : covered) {
        if (kind == NULLREGION || kind == ERROR)
            break;
        HRGN cover = CreateRectRgnIndirect(&rect);
        // Skipping a rectangle leaves its area among the pieces, so it is painted needlessly
        // rather than missed.
        if (cover == nullptr)
            continue;
        kind = CombineRgn(left, left, cover, RGN_DIFF);
        DeleteObject(cover);
    }
    if (kind != NULLREGION && kind != ERROR) {
        // With no buffer, the call returns the byte count needed.
        const DWORD size = GetRegionData(left, 0, nullptr);
        std::vector<char> buffer(size);
        auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
        if (size >= sizeof(RGNDATAHEADER) && GetRegionData(left, size, data) == size) {
            const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
            pieces.assign(rects, rects + data->rdh.nCount);
        }
    }
    DeleteObject(left);
    return pieces;
}

std::vector<std::vector<RECT>> PaintGroups(const std::vector<RECT>& pieces, int rowBottom, int rowCopyBottom)
{
    std::vector<std::vector<RECT>> groups;
    std::vector<RECT> row;
    for (const RECT& piece : pieces) {
        if (piece.top >= rowBottom) {
            groups.push_back({piece});
        } else if (piece.bottom <= rowCopyBottom) {
            row.push_back(piece);
        } else {
            // With rowBottom 20 and rowCopyBottom 40, a piece from 10 to 50 splits into 10–20 and
            // 20–50.
            row.push_back({piece.left, piece.top, piece.right, rowBottom});
            groups.push_back({{piece.left, rowBottom, piece.right, piece.bottom}});
        }
    }
    if (!row.empty())
        groups.insert(groups.begin(), row);
    return groups;
}
