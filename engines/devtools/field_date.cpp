/*
 * Reads and writes year-month-day text and steps dates through the proleptic Gregorian calendar.
 * Day steps turn the date into a count of days from 0001-01-01, add the step and turn the sum back
 * into a date. Month steps work the same way on a count of months, then shorten the day. Both stop
 * at 0001-01-01 going back.
 */
#include "engines/devtools/field_date.h"

#include <cstdio>

namespace devtools {

namespace {

constexpr int kLongestYear = 275760;   // the field's own last year

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days from 0001-01-01 (day 0), in the proleptic Gregorian calendar.
long long DayNumber(const FieldDate& date)
{
    // Whole years before this one, each 365 days plus its leap days. For 2024-03-01 that is 2023 *
    // 365 + 505 - 20 + 5 = 738885, and January and February add 60, giving 738945.
    const long long years = date.year - 1;
    long long days = years * 365 + years / 4 - years / 100 + years / 400;
    for (int month = 1; month < date.month; ++month)
        days += DaysInMonth(date.year, month);
    return days + date.day - 1;
}

FieldDate DateOfDayNumber(long long days)
{
    // 146097 days in every 400 years.
    FieldDate date;
    // The division comes first, so the year lands on the start of a 400-year cycle and the loop
    // below walks 399 years at most. Day 738945 gives year 2001 with 8460 days left, which the
    // loops reduce to 2024-03-01.
    date.year = static_cast<int>(days / 146097 * 400) + 1;
    days %= 146097;
    while (days >= (IsLeap(date.year) ? 366 : 365)) {
        days -= IsLeap(date.year) ? 366 : 365;
        ++date.year;
    }
    date.month = 1;
    while (days >= DaysInMonth(date.year, date.month)) {
        days -= DaysInMonth(date.year, date.month);
        ++date.month;
    }
    date.day = static_cast<int>(days) + 1;
    return date;
}

bool ReadDigits(const std::string& text, std::size_t from, std::size_t count, int& number)
{
    number = 0;
    for (std::size_t index = from; index < from + count; ++index) {
        if (index >= text.size() || text[index] < '0' || text[index] > '9')
            return false;
        number = number * 10 + (text[index] - '0');
    }
    return true;
}

}  // namespace

int DaysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A length of 0 makes ParseFieldDate refuse the month, since its day must be at least 1.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

bool ParseFieldDate(const std::string& text, FieldDate& date)
{
    const std::size_t dash = text.find('-');
    // The first dash's place is the year's length. The exact size is tested before text[dash + 3],
    // which keeps that index inside the text.
    if (dash == std::string::npos || dash < 4 || dash > 6 || text.size() != dash + 6 || text[dash + 3] != '-')
        return false;
    FieldDate read;
    if (!ReadDigits(text, 0, dash, read.year) || !ReadDigits(text, dash + 1, 2, read.month) ||
        !ReadDigits(text, dash + 4, 2, read.day))
        return false;
    if (read.year < 1 || read.year > kLongestYear || read.day < 1 || read.day > DaysInMonth(read.year, read.month))
        return false;
    date = read;
    return true;
}

std::string FieldDateText(const FieldDate& date)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

FieldDate DaysLater(const FieldDate& date, int days)
{
    const long long moved = DayNumber(date) + days;
    return moved < 0 ? FieldDate{1, 1, 1} : DateOfDayNumber(moved);
}

FieldDate MonthsLater(const FieldDate& date, int months)
{
    // January of year 1 counts as 12, so anything less lies before the calendar's start.
    // 2024-01-31 plus one month is 24289, or year 2024 and remainder 1: February, its day cut to
    // 29.
    const long long index = static_cast<long long>(date.year) * 12 + (date.month - 1) + months;
    if (index < 12)
        return {1, 1, 1};
    FieldDate moved;
    moved.year = static_cast<int>(index / 12);
    moved.month = static_cast<int>(index % 12) + 1;
    const int length = DaysInMonth(moved.year, moved.month);
    moved.day = date.day < length ? date.day : length;
    return moved;
}

bool IsEarlier(const FieldDate& a, const FieldDate& b)
{
    if (a.year != b.year)
        return a.year < b.year;
    if (a.month != b.month)
        return a.month < b.month;
    return a.day < b.day;
}

}  // namespace devtools
