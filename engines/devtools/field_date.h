// The dates of a page's date field as its value writes them ("yyyy-mm-dd"),
// and the steps the keys of a month calendar take through them.
#pragma once

#include <string>

namespace devtools {

struct FieldDate {
    int year = 0;
    int month = 0;   // 1 to 12
    int day = 0;     // 1 to the month's length
};

// A field value of a real date; false for "" or any other text. Years of
// four to six digits, as the field allows.
bool ParseFieldDate(const std::string& text, FieldDate& date);
// The field value of date: the year of at least four digits.
std::string FieldDateText(const FieldDate& date);
int DaysInMonth(int year, int month);

// date moved by days (either way) through the calendar.
FieldDate DaysLater(const FieldDate& date, int days);
// date moved by months, its day cut to the new month's length.
FieldDate MonthsLater(const FieldDate& date, int months);
// Whether a comes before b.
bool IsEarlier(const FieldDate& a, const FieldDate& b);

}  // namespace devtools
