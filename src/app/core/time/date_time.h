#pragma once
// A point in time with microsecond precision that remembers how it was given: as a local wall-clock time
// (record times, written without a zone) or as an instant (texts that carry "Z" or a numeric offset).
//
// A local value keeps its wall-clock fields; it becomes an instant only when compared with an instant or
// asked for epoch figures, through the TZ rules of the process. A wall-clock time that falls into a
// daylight-saving gap denotes the instant reached by moving forward by the gap (02:30 on a spring-forward
// night in New York is 03:30 daylight time); a time that occurs twice denotes the earlier instant.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brightwick {

class DateTime final {
public:
    // The years a text may name: far beyond any record, and well inside what the microsecond arithmetic
    // holds (about 146,000 years either side of 1970 in the 62 bits a value keeps), so that no later step
    // can overflow.
    static constexpr int kMinYear = -99999;
    static constexpr int kMaxYear = 99999;

    // 1970-01-01T00:00:00.000 local time.
    constexpr DateTime() = default;

    static DateTime now();
    // Local wall-clock time from its fields; out-of-range fields are not checked (use isValidCivil).
    static DateTime fromLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int microsecond = 0);
    // An instant given by its UTC fields.
    static DateTime fromUtc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int microsecond = 0);
    // The local wall-clock time of an instant (isUtc() = false), or the instant itself (isUtc = true).
    static DateTime fromMSecsSinceEpoch(std::int64_t msecs, bool utc = false);
    static DateTime fromMicrosecondsSinceEpoch(std::int64_t micros, bool utc = false);
    static DateTime fromQDateTime(const QDateTime& value);

    // Reads an ISO 8601 date or date-time text: "2025-03-14", "2025-03-14T09:05", "2025-03-14 09:05:07",
    // "...T09:05:07.250431", an optional zone ("Z", "+05:30", "+0530", "+05"); the basic forms without
    // separators ("20250314T090507") are read as well. Fraction digits beyond six are dropped. Expanded
    // years ("+012025-03-14") are read from kMinYear to kMaxYear; a year outside them is a failure.
    // A text with a zone gives an instant, one without a local time. Nothing on failure.
    static std::optional<DateTime> parse(std::string_view text);
    static std::optional<DateTime> parse(const QString& text);

    bool isUtc() const { return (m_bits & 1) != 0; }

    // Record form: a local value as "2025-03-14T09:05:07.250" (three more digits when the sub-millisecond
    // microseconds are not zero), an instant in UTC with a trailing "Z".
    std::string toIsoString() const;
    QString toText() const { return QString::fromLatin1(toIsoString()); }
    // Always the UTC form with "Z".
    std::string toUtcIsoString() const;
    QString toUtcText() const { return QString::fromLatin1(toUtcIsoString()); }

    std::int64_t toMSecsSinceEpoch() const;
    std::int64_t toMicrosecondsSinceEpoch() const;
    QDateTime toQDateTime() const; // local time, milliseconds

    DateTime toLocal() const;
    DateTime toUtc() const;

    // Fields in local time (an instant is converted first).
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int microsecond() const;
    QDate date() const;
    // Local midnight of the local day.
    DateTime dateOnly() const;

    // Calendar days: a local value keeps its wall-clock time of day.
    DateTime addDays(std::int64_t days) const;
    // Elapsed time: a local value moves by real seconds across daylight-saving changes.
    DateTime addSecs(std::int64_t seconds) const;
    DateTime addMicroseconds(std::int64_t micros) const;

    // Comparison by instant; two local values compare by their wall-clock fields.
    friend bool operator==(const DateTime& a, const DateTime& b) { return a.compare(b) == 0; }
    friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) { return a.compare(b) <=> 0; }

    // Days since 1970-01-01 of a proleptic Gregorian date, and back.
    static std::int64_t daysFromCivil(int year, int month, int day);
    static void civilFromDays(std::int64_t days, int& year, int& month, int& day);
    static bool isValidCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

private:
    constexpr DateTime(std::int64_t micros, bool utc)
        : m_bits(static_cast<std::int64_t>(static_cast<std::uint64_t>(micros) << 1) | (utc ? 1 : 0))
    {
    }
    // For a local value: wall-clock microseconds; for an instant: microseconds since the epoch.
    constexpr std::int64_t rawMicros() const { return m_bits >> 1; }
    int compare(const DateTime& other) const;
    // Wall-clock microseconds since 1970-01-01T00:00 (local fields read as if UTC).
    std::int64_t localMicros() const;
    std::int64_t utcMicros() const;

    // The microseconds shifted up by one bit, the lowest bit set for an instant: eight bytes for what
    // records hold by the hundred thousand (the years of kMinYear..kMaxYear need 62 bits).
    std::int64_t m_bits = 0;
};

// Offset of local time from UTC, in seconds, at an instant (TZ rules of the process).
std::int64_t localUtcOffsetAt(std::int64_t epochSeconds);
// The instant of a local wall-clock time (seconds since the epoch), with the gap and overlap rules above.
std::int64_t localToEpochSeconds(std::int64_t wallSeconds);

} // namespace brightwick
