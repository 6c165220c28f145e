/*
 * Turns calendar fields, ISO texts and epoch figures into one microsecond count and back. A local
 * value holds wall-clock microseconds counted as if they were UTC, an instant holds real epoch
 * microseconds, and the system's zone rules are consulted only to cross between the two. Both
 * kinds share the same day arithmetic: join builds a count from fields and split takes it apart,
 * with floor division so that times before 1970 work like later ones. Parsing scans the text,
 * validates the fields and then joins them; writing splits the count and puts out padded digits.
 */
#include "core/time/date_time.h"

#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace brightwick {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kMicrosPerDay = kSecondsPerDay * kMicrosPerSecond;

// Rounds towards minus infinity where C++ division rounds towards zero: floorDiv(-1, 86400) is -1,
// so the second before the epoch belongs to day -1 and not to day 0.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// For a positive b the result lies in 0..b-1 even when a is negative: floorMod(-1, 1000000) is
// 999999.
constexpr std::int64_t floorMod(std::int64_t a, std::int64_t b)
{
    return a - floorDiv(a, b) * b;
}

bool isLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table.
int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

struct Fields {
    int year, month, day, hour, minute, second, micro;
};

// Since the day is floored, the rest is never negative and plain / and % suffice for the time of
// day. For -1 the day is -1 and the rest 86399999999, which gives 1969-12-31 23:59:59.999999.
Fields split(std::int64_t micros)
{
    Fields f{};
    const std::int64_t days = floorDiv(micros, kMicrosPerDay);
    std::int64_t rest = micros - days * kMicrosPerDay;
    DateTime::civilFromDays(days, f.year, f.month, f.day);
    f.micro = static_cast<int>(rest % kMicrosPerSecond);
    rest /= kMicrosPerSecond;
    f.second = static_cast<int>(rest % 60);
    rest /= 60;
    f.minute = static_cast<int>(rest % 60);
    f.hour = static_cast<int>(rest / 60);
    return f;
}

// Checks no ranges: the fields are simply summed, so an hour of 24 would land on the next
// midnight. The hour is widened first so that the sum is done in 64 bits.
std::int64_t join(int year, int month, int day, int hour, int minute, int second, int micro)
{
    return DateTime::daysFromCivil(year, month, day) * kMicrosPerDay +
           ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * kMicrosPerSecond + micro;
}

// Wall-clock microseconds of an instant.
std::int64_t utcToLocal(std::int64_t utcMicros)
{
    // The zone lookup takes whole seconds; flooring picks the second that contains the instant,
    // also before 1970.
    const std::int64_t seconds = floorDiv(utcMicros, kMicrosPerSecond);
    return utcMicros + localUtcOffsetAt(seconds) * kMicrosPerSecond;
}

std::int64_t localToUtc(std::int64_t wallMicros)
{
    // Only whole seconds go through the zone rules. The fraction, never negative because of the
    // floor, is set aside and added back unchanged.
    const std::int64_t wallSeconds = floorDiv(wallMicros, kMicrosPerSecond);
    const std::int64_t fraction = wallMicros - wallSeconds * kMicrosPerSecond;
    return localToEpochSeconds(wallSeconds) * kMicrosPerSecond + fraction;
}

// Fills the buffer from the right, padding with zeros. The value must not be negative, the width
// is at most 8, and digits beyond the width are lost.
void putDigits(std::string& out, int value, int width)
{
    char buffer[8];
    for (int i = width - 1; i >= 0; --i) {
        buffer[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(buffer, static_cast<std::size_t>(width));
}

std::string format(std::int64_t micros, bool utc)
{
    const Fields f = split(micros);
    std::string out;
    out.reserve(32);
    // Years that do not fit four digits get a sign and six digits, as in "+012025", the expanded
    // form that parse reads.
    if (f.year >= 0 && f.year <= 9999) {
        putDigits(out, f.year, 4);
    } else {
        out.push_back(f.year < 0 ? '-' : '+');
        putDigits(out, f.year < 0 ? -f.year : f.year, 6);
    }
    out.push_back('-');
    putDigits(out, f.month, 2);
    out.push_back('-');
    putDigits(out, f.day, 2);
    out.push_back('T');
    putDigits(out, f.hour, 2);
    out.push_back(':');
    putDigits(out, f.minute, 2);
    out.push_back(':');
    putDigits(out, f.second, 2);
    out.push_back('.');
    putDigits(out, f.micro / 1000, 3);
    // Microseconds follow the milliseconds only when there are some: 250431 is written ".250431",
    // 250000 is written ".250".
    if (f.micro % 1000 != 0)
        putDigits(out, f.micro % 1000, 3);
    if (utc)
        out.push_back('Z');
    return out;
}

// A small cursor over the text being parsed.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}
    bool atEnd() const { return m_pos == m_text.size(); }
    // The '\0' at the end matches no digit, sign or separator, so the parser can look ahead
    // without testing for the end first.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    bool isDigit() const { return peek() >= '0' && peek() <= '9'; }
    // Exactly n digits.
    bool digits(int n, int& value)
    {
        // On failure the cursor stays behind the digits already read; parse gives up then, so
        // nothing is rewound.
        value = 0;
        for (int i = 0; i < n; ++i) {
            if (!isDigit())
                return false;
            value = value * 10 + (m_text[m_pos++] - '0');
        }
        return true;
    }
    // Counts the digits ahead without moving the cursor.
    std::size_t digitRun() const
    {
        std::size_t n = 0;
        while (m_pos + n < m_text.size() && m_text[m_pos + n] >= '0' && m_text[m_pos + n] <= '9')
            ++n;
        return n;
    }
    // Does not check the end, so skip only what peek or digitRun has already seen.
    void skip(std::size_t n) { m_pos += n; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace

// Counts years from March, which puts the leap day last and lets (153 * mp + 2) / 5 give the days
// before a month. Years are grouped into 400-year eras of 146097 days. For 1970-01-01: y is 1969,
// era 4, yoe 369, mp 10, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
std::int64_t DateTime::daysFromCivil(int year, int month, int day)
{
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Undoes daysFromCivil. The divisions in yoe take the leap days out before dividing by 365: day 0
// has doe 135080, so (135080 - 92 + 3 - 0) / 365 is 369. January and February count to the
// March-based year before, hence the 1 added to the year.
void DateTime::civilFromDays(std::int64_t days, int& year, int& month, int& day)
{
    const std::int64_t z = days + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// The month is tested before daysInMonth uses it as an index, so keep this order. A leap second
// (60) is refused.
bool DateTime::isValidCivil(int year, int month, int day, int hour, int minute, int second)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) && hour >= 0 && hour <= 23 &&
           minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

std::int64_t localUtcOffsetAt(std::int64_t epochSeconds)
{
    const std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    // A time the system cannot convert counts as having no offset from UTC.
    if (!::localtime_r(&t, &tm))
        return 0;
    return tm.tm_gmtoff;
}

std::int64_t localToEpochSeconds(std::int64_t wallSeconds)
{
    // The offsets a day before and a day after enclose any change of offset near this wall-clock time.
    const std::int64_t before = localUtcOffsetAt(wallSeconds - kSecondsPerDay);
    const std::int64_t after = localUtcOffsetAt(wallSeconds + kSecondsPerDay);
    const std::int64_t first = wallSeconds - before;
    if (before == after)
        return first;
    const std::int64_t second = wallSeconds - after;
    // A candidate fits when the offset it was built with really applies at that instant. In New
    // York, 02:30 on the spring night gives 07:30 and 06:30 UTC around a change at 07:00, and
    // neither fits; 01:30 on the autumn night gives 05:30 and 06:30 around 06:00, and both fit.
    const bool firstFits = localUtcOffsetAt(first) == before;
    const bool secondFits = localUtcOffsetAt(second) == after;
    if (firstFits && secondFits)
        return std::min(first, second); // the wall-clock time occurs twice: the earlier one
    if (secondFits)
        return second;
    return first; // fits, or lies in a gap: the offset from before the gap moves it forward
}

DateTime DateTime::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return fromMicrosecondsSinceEpoch(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

DateTime DateTime::fromLocal(int year, int month, int day, int hour, int minute, int second, int microsecond)
{
    return DateTime(join(year, month, day, hour, minute, second, microsecond), false);
}

DateTime DateTime::fromUtc(int year, int month, int day, int hour, int minute, int second, int microsecond)
{
    return DateTime(join(year, month, day, hour, minute, second, microsecond), true);
}

DateTime DateTime::fromMSecsSinceEpoch(std::int64_t msecs, bool utc)
{
    return fromMicrosecondsSinceEpoch(msecs * 1000, utc);
}

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t micros, bool utc)
{
    return utc ? DateTime(micros, true) : DateTime(utcToLocal(micros), false);
}

DateTime DateTime::fromQDateTime(const QDateTime& value)
{
    // Local values keep their displayed fields without a zone lookup; other time specs become
    // instants. Either way only milliseconds come across.
    if (value.timeSpec() == Qt::LocalTime) {
        const QDate d = value.date();
        const QTime t = value.time();
        return fromLocal(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec() * 1000);
    }
    return fromMSecsSinceEpoch(value.toMSecsSinceEpoch(), true);
}

std::optional<DateTime> DateTime::parse(const QString& text)
{
    // Must stay alive during the call, since the view points into it.
    const QByteArray utf8 = text.toUtf8();
    return parse(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::optional<DateTime> DateTime::parse(std::string_view text)
{
    Scanner s(text);
    int year = 0;
    // A signed year takes its whole digit run, 4 to 6 digits, so a separator has to follow: in
    // "+0120250314" the run is ten digits and the text is refused.
    if (s.peek() == '+' || s.peek() == '-') {
        const bool negative = s.peek() == '-';
        s.skip(1);
        const std::size_t run = s.digitRun();
        if (run < 4 || run > 6 || !s.digits(static_cast<int>(run), year))
            return std::nullopt;
        if (negative)
            year = -year;
        if (year < kMinYear || year > kMaxYear)
            return std::nullopt;
    } else if (!s.digits(4, year)) {
        return std::nullopt;
    }
    int month = 0;
    int day = 0;
    // The first separator decides the style: with it the second one is required, without it the
    // digits must run on.
    const bool extended = s.take('-');
    if (!s.digits(2, month) || (extended && !s.take('-')) || !s.digits(2, day))
        return std::nullopt;

    int hour = 0;
    int minute = 0;
    int second = 0;
    int micro = 0;
    std::int64_t offsetSeconds = 0;
    bool zoned = false;
    if (!s.atEnd()) {
        const char sep = s.peek();
        if (sep != 'T' && sep != 't' && sep != ' ')
            return std::nullopt;
        s.skip(1);
        if (!s.digits(2, hour))
            return std::nullopt;
        const bool colon = s.take(':');
        if (colon || s.isDigit()) {
            if (!s.digits(2, minute))
                return std::nullopt;
            // Seconds must follow the style of the minutes, so "09:0507" is left with unread
            // digits and fails at the end check.
            if ((colon && s.take(':')) || (!colon && s.isDigit())) {
                if (!s.digits(2, second))
                    return std::nullopt;
                if (s.take('.') || s.take(',')) {
                    const std::size_t run = s.digitRun();
                    if (run == 0)
                        return std::nullopt;
                    int value = 0;
                    // At most six digits are kept, which also keeps the value within an int.
                    // Shorter fractions are scaled up: ".25" reads 25 and becomes 250000.
                    const int kept = static_cast<int>(run < 6 ? run : 6);
                    s.digits(kept, value);
                    for (int i = kept; i < 6; ++i)
                        value *= 10;
                    micro = value;
                    s.skip(run - static_cast<std::size_t>(kept));
                }
            }
        }
        // Zone designator, optionally after one space.
        if (s.peek() == ' ')
            s.skip(1);
        if (s.take('Z') || s.take('z')) {
            zoned = true;
        } else if (s.peek() == '+' || s.peek() == '-') {
            const int sign = s.peek() == '-' ? -1 : 1;
            s.skip(1);
            int oh = 0;
            int om = 0;
            if (!s.digits(2, oh))
                return std::nullopt;
            if (s.take(':') || s.isDigit()) {
                if (!s.digits(2, om))
                    return std::nullopt;
            }
            if (oh > 23 || om > 59)
                return std::nullopt;
            offsetSeconds = sign * (oh * 3600 + om * 60);
            zoned = true;
        }
        if (!s.atEnd())
            return std::nullopt;
    }
    // 24:00 (with nothing after it) is the end of the day, the next midnight.
    bool endOfDay = false;
    if (hour == 24 && minute == 0 && second == 0 && micro == 0) {
        hour = 0;
        endOfDay = true;
    }
    if (!isValidCivil(year, month, day, hour, minute, second))
        return std::nullopt;
    std::int64_t micros = join(year, month, day, hour, minute, second, micro);
    // Added after joining, so the day carries over month and year: 2025-12-31T24:00 becomes
    // 2026-01-01T00:00.
    if (endOfDay)
        micros += kMicrosPerDay;
    // The fields are ahead of UTC by the offset, so it is subtracted: 09:05+05:30 is 03:35Z. The
    // offset itself is not kept.
    if (zoned)
        return DateTime(micros - offsetSeconds * kMicrosPerSecond, true);
    return DateTime(micros, false);
}

std::string DateTime::toIsoString() const
{
    return format(rawMicros(), isUtc());
}

std::string DateTime::toUtcIsoString() const
{
    return format(utcMicros(), true);
}

std::int64_t DateTime::localMicros() const
{
    return isUtc() ? utcToLocal(rawMicros()) : rawMicros();
}

std::int64_t DateTime::utcMicros() const
{
    return isUtc() ? rawMicros() : localToUtc(rawMicros());
}

std::int64_t DateTime::toMSecsSinceEpoch() const
{
    // Floors, so one microsecond before the epoch is millisecond -1, not 0.
    return floorDiv(utcMicros(), 1000);
}

std::int64_t DateTime::toMicrosecondsSinceEpoch() const
{
    return utcMicros();
}

QDateTime DateTime::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(toMSecsSinceEpoch(), QTimeZone::systemTimeZone());
}

DateTime DateTime::toLocal() const
{
    return DateTime(localMicros(), false);
}

DateTime DateTime::toUtc() const
{
    return DateTime(utcMicros(), true);
}

int DateTime::year() const
{
    // Each field getter converts and splits anew; for an instant that includes a zone lookup.
    return split(localMicros()).year;
}

int DateTime::month() const
{
    return split(localMicros()).month;
}

int DateTime::day() const
{
    return split(localMicros()).day;
}

int DateTime::hour() const
{
    return split(localMicros()).hour;
}

int DateTime::minute() const
{
    return split(localMicros()).minute;
}

int DateTime::second() const
{
    return split(localMicros()).second;
}

int DateTime::microsecond() const
{
    return static_cast<int>(floorMod(localMicros(), kMicrosPerSecond));
}

QDate DateTime::date() const
{
    const Fields f = split(localMicros());
    return QDate(f.year, f.month, f.day);
}

DateTime DateTime::dateOnly() const
{
    // Flooring to whole days finds the midnight before, also for dates earlier than 1970.
    return DateTime(floorDiv(localMicros(), kMicrosPerDay) * kMicrosPerDay, false);
}

DateTime DateTime::addDays(std::int64_t days) const
{
    // Adds to the stored count with no zone lookup: for an instant a day is exactly 24 hours.
    return DateTime(rawMicros() + days * kMicrosPerDay, isUtc());
}

DateTime DateTime::addSecs(std::int64_t seconds) const
{
    return addMicroseconds(seconds * kMicrosPerSecond);
}

DateTime DateTime::addMicroseconds(std::int64_t micros) const
{
    if (isUtc())
        return DateTime(rawMicros() + micros, true);
    // Goes through the instant and back: in New York, 01:30 on the spring night plus one hour is
    // 03:30. Even adding zero moves a time inside the gap forward.
    return DateTime(utcToLocal(localToUtc(rawMicros()) + micros), false);
}

int DateTime::compare(const DateTime& other) const
{
    // Values of the same kind compare by their stored counts; only a mixed pair needs the zone
    // rules, to bring the local one to an instant.
    const std::int64_t a = isUtc() == other.isUtc() ? rawMicros() : utcMicros();
    const std::int64_t b = isUtc() == other.isUtc() ? other.rawMicros() : other.utcMicros();
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace brightwick
