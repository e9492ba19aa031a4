// The tab row's repaints. The tab set's windows (the pages and the "X"
// buttons) lie on the tab control, which clips them out of its own
// painting: a change of the row then repaints the row alone, and a button
// repaints only when it moves or when the part of the row under it does.
// The same holds for the row's scroll arrows.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <vector>

// Makes the tab control leave its child windows out of its painting.
void ClipTabChildren(HWND tabControl);

// Keeps a change of items to the repaint it needs. Made before the change,
// it notes what of the tab control was already waiting to be painted and
// where its first and last items stand. The tab control itself repaints
// its whole row for every item added or selected; after the change,
// LimitTo leaves of that only the columns of the items whose look changed,
// keeping all that waited before and all outside the row. A row that moved
// (scrolled, laid out anew) or a control that paints over its children
// keeps the whole repaint.
class TabRowRepaint {
public:
    explicit TabRowRepaint(HWND tabControl);
    ~TabRowRepaint();
    TabRowRepaint(const TabRowRepaint&) = delete;
    TabRowRepaint& operator=(const TabRowRepaint&) = delete;

    // Items out of range (-1 for none) are skipped.
    void LimitTo(std::initializer_list<LRESULT> changedItems);

private:
    bool RowStayed() const;

    HWND tabControl_;
    HRGN waiting_;
    LRESULT itemCount_;
    RECT firstItem_ = {};
    RECT lastItem_ = {};
};

// Called as the tab control is about to paint: the child windows over what
// it paints repaint after it, as they would if it painted under them. The
// "X" buttons show the item under them in their corners, and the row's
// scroll arrows change with the row. The pages paint every pixel of their
// own and are left alone.
void RepaintChildrenOverPaint(HWND tabControl, const std::vector<HWND>& pages);
