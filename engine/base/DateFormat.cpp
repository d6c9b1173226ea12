/*
 * Converts between seconds since 1970 and fixed-width UTC date text. Both directions split the
 * time into whole days and seconds within the day, then map days to a calendar date with integer
 * arithmetic over 400-year eras of 146097 days. Formatting clamps its input, while parsing rejects
 * whatever is out of range.
 */
#include "engine/base/DateFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace eng {

namespace {

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, int m, int d) {
    // January and February count towards the previous year, which puts the leap day at the year's
    // end. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and the result
    // is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so 10 and 11 are January and February of the next calendar
    // year.
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int64_t y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

bool digits(const char* p, int count, int& out) {
    out = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        out = out * 10 + (p[i] - '0');
    }
    return true;
}

}  // namespace

std::string formatIsoDate(double secondsSince1970) {
    // Keep the year in four digits: clamp to 0000-01-01 .. 9999-12-31T23:59:59.
    const double kMin = -62167219200.0, kMax = 253402300799.0;
    // NaN would pass both clamps, and converting it to an integer is undefined, so it becomes 0.
    double s = std::isnan(secondsSince1970) ? 0.0 : std::floor(secondsSince1970);
    if (s < kMin) s = kMin;
    if (s > kMax) s = kMax;
    const int64_t total = static_cast<int64_t>(s);
    int64_t days = total / 86400;
    int64_t rem = total % 86400;
    // Division truncates towards zero, so times before 1970 need a borrow: -1 gives day 0 and rem
    // -1, corrected to day -1 and rem 86399, which is 1969-12-31T23:59:59Z.
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    int64_t y;
    int m, d;
    civilFromDays(days, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(y), m, d,
                  static_cast<int>(rem / 3600), static_cast<int>(rem / 60 % 60), static_cast<int>(rem % 60));
    return buf;
}

bool parseIsoDate(const char* t, size_t length, double& secondsSince1970) {
    // 0123456789012345678 9
    // YYYY-MM-DDTHH:MM:SS Z
    if (length != 20) return false;
    if (t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != 'Z') return false;
    int y, mo, d, h, mi, s;
    if (!digits(t, 4, y) || !digits(t + 5, 2, mo) || !digits(t + 8, 2, d) || !digits(t + 11, 2, h) ||
        !digits(t + 14, 2, mi) || !digits(t + 17, 2, s))
        return false;
    // The month is checked before daysInMonth() uses it as an index. On failure the output
    // argument stays untouched.
    if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || s > 59) return false;
    secondsSince1970 = static_cast<double>(daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s);
    return true;
}

}  // namespace eng
