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

// Keeps a change of items to the repaint it needs. Made before the change
// with the items whose look it changes, it notes what of the tab control
// was already waiting to be painted and where those items, the first and
// the last stand. The tab control itself repaints its whole row for every
// item added, selected or renamed; after the change, LimitTo leaves of
// that only the columns of those items, old place and new, and, when the
// formerly last item moved, of every item from the first of them on,
// keeping all that waited before and all outside the row. A row that
// moved as a whole (scrolled, its first item moved) or a control that
// paints over its children keeps the whole repaint.
class TabRowRepaint {
public:
    // Items out of range (-1 for none) only count once they exist.
    TabRowRepaint(HWND tabControl, std::initializer_list<LRESULT> changing);
    ~TabRowRepaint();
    TabRowRepaint(const TabRowRepaint&) = delete;
    TabRowRepaint& operator=(const TabRowRepaint&) = delete;

    void LimitTo();

private:
    struct ChangingItem {
        LRESULT index;
        RECT before;
    };

    bool RowMoved() const;
    std::vector<RECT> ChangedColumns() const;

    HWND tabControl_;
    HRGN waiting_;
    LRESULT itemCount_;
    LRESULT rowStart_;
    RECT firstItem_ = {};
    RECT lastItem_ = {};
    std::vector<ChangingItem> changing_;
};

// After its last item is gone. A tab control with no item draws its page
// from its very top, where the row stood; comctl32 marks only where the
// last item was, so the rest of the row would keep its old look until the
// next repaint. The whole control is marked instead.
void RepaintEmptyRow(HWND tabControl);

// Called as the tab control is about to paint: the controls over what it
// paints repaint after it, as they would if it painted under them. The
// "X" buttons (closeButtons) show the item under them in their corners,
// and the row's scroll arrows change with the row. The pages paint every
// pixel of their own and are left alone.
void RepaintChildrenOverPaint(HWND tabControl, const std::vector<HWND>& closeButtons);
