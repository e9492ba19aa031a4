#include "engines/devtools/date_chooser.h"

#include "engines/devtools/drop_down_place.h"

#include <commctrl.h>

namespace devtools {

namespace {

// The calendar's own range: SYSTEMTIME's years, cut to what the control
// draws.
constexpr int kFirstYear = 1753;
constexpr int kLastYear = 9999;

struct Calendar {
    HWND window = nullptr;
    HWND activeAtStart = nullptr;
    const DateChoice* field = nullptr;
    bool pressedOnDay = false;   // the left button went down on a day or on "today"
    bool done = false;
    bool chosen = false;
};

bool Drawable(const FieldDate& date)
{
    return date.year >= kFirstYear && date.year <= kLastYear;
}

SYSTEMTIME SystemTimeOf(const FieldDate& date)
{
    SYSTEMTIME time = {};
    time.wYear = static_cast<WORD>(date.year);
    time.wMonth = static_cast<WORD>(date.month);
    time.wDay = static_cast<WORD>(date.day);
    return time;
}

FieldDate FieldDateOf(const SYSTEMTIME& time)
{
    return {time.wYear, time.wMonth, time.wDay};
}

FieldDate Selected(const Calendar& calendar)
{
    SYSTEMTIME time = {};
    SendMessageW(calendar.window, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&time));
    return FieldDateOf(time);
}

// Within the field's min and max: the keys stop at them.
FieldDate Kept(const Calendar& calendar, FieldDate date)
{
    const DateChoice& field = *calendar.field;
    if (field.hasFirst && IsEarlier(date, field.first))
        date = field.first;
    if (field.hasLast && IsEarlier(field.last, date))
        date = field.last;
    if (date.year < kFirstYear)
        date = {kFirstYear, 1, 1};
    if (date.year > kLastYear)
        date = {kLastYear, 12, 31};
    return date;
}

void Select(Calendar& calendar, const FieldDate& date)
{
    SYSTEMTIME time = SystemTimeOf(Kept(calendar, date));
    SendMessageW(calendar.window, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&time));
}

void Finish(Calendar& calendar, bool chosen)
{
    calendar.chosen = chosen;
    calendar.done = true;
}

DWORD HitAt(const Calendar& calendar, POINT screen)
{
    MCHITTESTINFO hit = {};
    hit.cbSize = sizeof hit;
    hit.pt = screen;
    ScreenToClient(calendar.window, &hit.pt);
    return static_cast<DWORD>(SendMessageW(calendar.window, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

bool IsDayOrToday(DWORD hit)
{
    return (hit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE || hit == MCHT_TODAYLINK;
}

bool OverCalendar(const Calendar& calendar, POINT screen)
{
    RECT frame = {};
    GetWindowRect(calendar.window, &frame);
    return PtInRect(&frame, screen) != FALSE;
}

POINT CursorPosition()
{
    POINT screen = {};
    GetCursorPos(&screen);
    return screen;
}

// The keys of a Windows month calendar, taken here so they work the same
// wherever the keyboard is: arrows a day or a week, Page Up and Down a
// month (with Ctrl a year), Home and End the month's first and last day;
// Enter chooses, Esc leaves.
void TakeKey(Calendar& calendar, WPARAM key)
{
    const bool control = GetKeyState(VK_CONTROL) < 0;
    FieldDate date = Selected(calendar);
    switch (key) {
    case VK_RETURN:
    case VK_F4:     Finish(calendar, true); return;
    case VK_ESCAPE:
    case VK_TAB:    Finish(calendar, false); return;
    case VK_LEFT:   date = DaysLater(date, -1); break;
    case VK_RIGHT:  date = DaysLater(date, 1); break;
    case VK_UP:     date = DaysLater(date, -7); break;
    case VK_DOWN:   date = DaysLater(date, 7); break;
    case VK_PRIOR:  date = MonthsLater(date, control ? -12 : -1); break;
    case VK_NEXT:   date = MonthsLater(date, control ? 12 : 1); break;
    case VK_HOME:   date.day = 1; break;
    case VK_END:    date.day = DaysInMonth(date.year, date.month); break;
    default:        return;
    }
    Select(calendar, date);
}

// A mouse message over the calendar, whichever window the system gave it
// to: the calendar may stand under a window raised above it. It goes to
// the calendar, at the calendar's own point.
MSG ForCalendar(const Calendar& calendar, const MSG& message)
{
    MSG forCalendar = message;
    if (message.hwnd == calendar.window)
        return forCalendar;
    POINT client = CursorPosition();
    ScreenToClient(calendar.window, &client);
    forCalendar.hwnd = calendar.window;
    forCalendar.lParam = MAKELPARAM(client.x, client.y);
    return forCalendar;
}

bool IsMouseMessage(UINT message)
{
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

// One message of the calendar's loop: keys go to the calendar wherever the
// keyboard is, a press outside it closes it and goes nowhere, a release on
// a day after a press on one chooses it.
void TakeMessage(Calendar& calendar, const MSG& message)
{
    switch (message.message) {
    case WM_KEYDOWN:
        TakeKey(calendar, message.wParam);
        return;
    case WM_SYSKEYDOWN:
        // Alt+Up or Down close it with the day marked, as a drop-down does.
        if (message.wParam == VK_UP || message.wParam == VK_DOWN)
            Finish(calendar, true);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
        return;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        Finish(calendar, false);
        return;
    default:
        break;
    }
    if (!IsMouseMessage(message.message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        return;
    }
    const POINT screen = CursorPosition();
    const bool press = message.message == WM_LBUTTONDOWN || message.message == WM_LBUTTONDBLCLK ||
                       message.message == WM_RBUTTONDOWN || message.message == WM_MBUTTONDOWN;
    if (!OverCalendar(calendar, screen) && GetCapture() != calendar.window) {
        if (press)
            Finish(calendar, false);
        return;   // the page under it hears nothing while it is open
    }
    if (message.message == WM_LBUTTONDOWN || message.message == WM_LBUTTONDBLCLK)
        calendar.pressedOnDay = IsDayOrToday(HitAt(calendar, screen));
    const bool chooses = message.message == WM_LBUTTONUP && calendar.pressedOnDay &&
                         IsDayOrToday(HitAt(calendar, screen));
    if (message.message == WM_LBUTTONUP)
        calendar.pressedOnDay = false;
    const MSG forCalendar = ForCalendar(calendar, message);
    DispatchMessageW(&forCalendar);
    if (chooses)
        Finish(calendar, true);
}

HWND CreateCalendar(HWND owner, const RECT& anchor, const DateChoice& field)
{
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_DATE_CLASSES};
    InitCommonControlsEx(&classes);
    HINSTANCE module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    // Not activated: the browser's window keeps its caption and the keyboard,
    // whose keys the loop takes.
    const DWORD style = WS_POPUP | WS_BORDER;
    const DWORD extended = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    HWND calendar = CreateWindowExW(extended, MONTHCAL_CLASSW, L"", style, 0, 0, 10, 10, owner, nullptr, module,
                                    nullptr);
    if (calendar == nullptr)
        return nullptr;
    SYSTEMTIME range[2] = {SystemTimeOf({kFirstYear, 1, 1}), SystemTimeOf({kLastYear, 12, 31})};
    if (field.hasFirst && Drawable(field.first))
        range[0] = SystemTimeOf(field.first);
    if (field.hasLast && Drawable(field.last))
        range[1] = SystemTimeOf(field.last);
    SendMessageW(calendar, MCM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
    if (field.hasValue && Drawable(field.value)) {
        SYSTEMTIME value = SystemTimeOf(field.value);
        SendMessageW(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&value));
    }

    RECT size = {};
    SendMessageW(calendar, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&size));
    AdjustWindowRectEx(&size, style, FALSE, extended);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&anchor, MONITOR_DEFAULTTONEAREST), &monitor);
    const ScreenBox place = PickerPlace({anchor.left, anchor.top, anchor.right, anchor.bottom},
                                        {monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right,
                                         monitor.rcWork.bottom},
                                        size.right - size.left, size.bottom - size.top);
    SetWindowPos(calendar, HWND_TOPMOST, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return calendar;
}

}  // namespace

bool ChooseFieldDate(HWND owner, const RECT& anchor, const DateChoice& field, FieldDate& chosen)
{
    if (!IsWindow(owner))
        return false;
    Calendar calendar;
    calendar.field = &field;
    calendar.activeAtStart = GetActiveWindow();
    calendar.window = CreateCalendar(owner, anchor, field);
    if (calendar.window == nullptr)
        return false;
    MSG message;
    while (!calendar.done) {
        if (!GetMessageW(&message, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(message.wParam));   // for the loop outside
            Finish(calendar, false);
            break;
        }
        TakeMessage(calendar, message);
        // Another window taken to the front, or the owner gone, ends it.
        if (!calendar.done &&
            (!IsWindow(calendar.window) || !IsWindow(owner) || GetActiveWindow() != calendar.activeAtStart))
            Finish(calendar, false);
    }
    if (calendar.chosen && IsWindow(calendar.window))
        chosen = Selected(calendar);
    else
        calendar.chosen = false;
    if (IsWindow(calendar.window))
        DestroyWindow(calendar.window);
    return calendar.chosen;
}

}  // namespace devtools
