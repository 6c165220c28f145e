#pragma once
// Writing iCalendar text (RFC 5545): content lines with escaped values, folded at 75 octets without
// splitting a UTF-8 sequence, CRLF line ends, and a VTIMEZONE component worked out from a QTimeZone.
// It knows nothing of jobs; the calendar file of views/calendar_file_views.h is made with it.
//
//   ical::Writer out;
//   out.line("BEGIN", "VCALENDAR");
//   out.text("SUMMARY", QStringLiteral("Deep Clean · Zoë, Smith"));   // SUMMARY:Deep Clean · Zoë\, Smith
//   ical::writeTimeZone(out, zone, fromUtc, toUtc);
//   std::string bytes = out.take();

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <string>
#include <string_view>

namespace brightwick::ical {

// The longest content line in octets, its line end not counted.
inline constexpr std::size_t kMaxLineOctets = 75;

// A TEXT value: backslash, semicolon and comma get a backslash before them, every line break (CRLF, CR,
// LF) becomes "\n", and other control characters, which TEXT may not hold, are left out (a tab stays).
QString escapeText(const QString& text);
// A parameter value: quoted when it holds ":", ";" or ","; double quotes and control characters, which a
// parameter value may not hold, are left out.
QString paramValue(const QString& value);
// One content line (without its line end) as it is written: pieces of at most 75 octets, every piece
// after the first starting with a space, each ended by CRLF. A UTF-8 sequence is never split.
std::string foldLine(std::string_view line);

// "20250314T090500": a local (or TZID-relative) time. Seconds are kept, fractions dropped.
std::string formatLocalDateTime(const QDate& date, const QTime& time);
// "20250314"
std::string formatDate(const QDate& date);
// "20250314T140500Z": an instant in UTC.
std::string formatUtc(const QDateTime& instant);
// "+0530", "-0500", "+0000", with seconds when there are any ("+001212").
std::string formatUtcOffset(int seconds);

// Accumulates content lines.
class Writer final {
public:
    // `name` may carry parameters ("DTSTART;TZID=Europe/Berlin"); `value` is written as given.
    void line(std::string_view name, std::string_view value);
    // A TEXT property: the value escaped.
    void text(std::string_view name, const QString& value) { line(name, escapeText(value).toStdString()); }
    std::string take() { return std::move(m_out); }
    const std::string& bytes() const { return m_out; }

private:
    std::string m_out;
};

// The TZID a zone is written under: its IANA id ("America/New_York").
QString zoneId(const QTimeZone& zone);
// A VTIMEZONE for `zone` that holds every offset change between `fromUtc` and `toUtc`, and the one in
// effect at `fromUtc`: one STANDARD or DAYLIGHT component per change, with the local time before the
// change as DTSTART and the offsets on either side of it. A zone without changes (UTC, a fixed offset)
// gets one STANDARD component whose offsets are both its offset.
void writeTimeZone(Writer& out, const QTimeZone& zone, const QDateTime& fromUtc, const QDateTime& toUtc);

} // namespace brightwick::ical
