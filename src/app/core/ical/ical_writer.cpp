/*
 * Builds the text of an iCalendar file: escaped values, dates and offsets, folded lines and time
 * zone definitions. Writer::line joins a name and a value, folds the result and appends it to the
 * output, so content comes out in the order of the calls and each BEGIN needs its END in the right
 * place. The date formats build on each other, from formatDate up to formatUtc. writeTimeZone uses
 * both the formats and the writer.
 */
#include "core/ical/ical_writer.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace brightwick::ical {

namespace {

// Tab counts as a control character here; both callers let it through themselves.
bool isControl(char16_t c)
{
    return c < 0x20 || c == 0x7F;
}

bool isUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The width is a minimum: 7 in width 2 gives "07", and a longer number is not cut.
std::string digits(int value, int width)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

} // namespace

QString escapeText(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'\\':
        case u';':
        case u',':
            out += QLatin1Char('\\');
            out += QChar(c);
            break;
        // CR LF, a lone CR and a lone LF each become one escaped line break, so the second half of
        // a pair is skipped.
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            [[fallthrough]];
        case u'\n':
            out += QLatin1String("\\n");
            break;
        default:
            if (c == u'\t' || !isControl(c))
                out += QChar(c);
        }
    }
    return out;
}

// A double quote is dropped because it would end the quoted form early. Smith, "Jo" becomes
// "Smith, Jo", with quotes around the whole because of the comma.
QString paramValue(const QString& value)
{
    QString out;
    bool quote = false;
    for (const QChar ch : value) {
        const char16_t c = ch.unicode();
        if (c == u'"' || (isControl(c) && c != u'\t'))
            continue;
        quote = quote || c == u':' || c == u';' || c == u',';
        out += ch;
    }
    return quote ? QString(QLatin1Char('"') + out + QLatin1Char('"')) : out;
}

std::string foldLine(std::string_view line)
{
    std::string out;
    out.reserve(line.size() + line.size() / 70 * 3 + 2);
    std::size_t at = 0;
    bool first = true;
    // The body runs at least once, so an empty line still gives its CR LF.
    do {
        // A piece after the first gives one octet of its 75 to the leading space.
        const std::size_t room = first ? kMaxLineOctets : kMaxLineOctets - 1;
        std::size_t end = at + room;
        if (end >= line.size()) {
            end = line.size();
        } else {
            // Back to the start of the UTF-8 sequence that would be cut (a sequence is at most 4 octets).
            while (end > at && isUtf8Continuation(line[end]))
                --end;
            if (end == at) // not UTF-8: cut where the room ends rather than loop
                end = at + room;
        }
        if (!first)
            out += ' ';
        out.append(line.substr(at, end - at));
        out += "\r\n";
        at = end;
        first = false;
    } while (at < line.size());
    return out;
}

std::string formatDate(const QDate& date)
{
    return digits(date.year(), 4) + digits(date.month(), 2) + digits(date.day(), 2);
}

std::string formatLocalDateTime(const QDate& date, const QTime& time)
{
    return formatDate(date) + 'T' + digits(time.hour(), 2) + digits(time.minute(), 2) + digits(time.second(), 2);
}

// The conversion can change the date as well: 00:30 on 5 March 2024 at +01:00 gives
// 20240304T233000Z.
std::string formatUtc(const QDateTime& instant)
{
    const QDateTime utc = instant.toUTC();
    return formatLocalDateTime(utc.date(), utc.time()) + 'Z';
}

std::string formatUtcOffset(int seconds)
{
    // The sign is written apart, so that the divisions work on a positive number: -12600 gives
    // -0330. Seconds appear only when there are some: 1172 gives +001932.
    const int magnitude = std::abs(seconds);
    std::string out(1, seconds < 0 ? '-' : '+');
    out += digits(magnitude / 3600, 2) + digits(magnitude / 60 % 60, 2);
    if (magnitude % 60 != 0)
        out += digits(magnitude % 60, 2);
    return out;
}

// Folding comes after joining because the name and the colon count towards the line length. The
// value is not escaped here.
void Writer::line(std::string_view name, std::string_view value)
{
    std::string content;
    content.reserve(name.size() + 1 + value.size());
    content.append(name);
    content += ':';
    content.append(value);
    m_out += foldLine(content);
}

QString zoneId(const QTimeZone& zone)
{
    return QString::fromUtf8(zone.id());
}

// Each change is written on its own, without a repeat rule, so the range must cover the times that
// refer to this zone.
void writeTimeZone(Writer& out, const QTimeZone& zone, const QDateTime& fromUtc, const QDateTime& toUtc)
{
    // The change in effect at the start, then every change up to the end.
    std::vector<QTimeZone::OffsetData> changes;
    if (zone.hasTransitions()) {
        // Without the change before the range, times between fromUtc and the first change inside
        // it would have no offset.
        const QTimeZone::OffsetData before = zone.previousTransition(fromUtc);
        if (before.atUtc.isValid())
            changes.push_back(before);
        for (const QTimeZone::OffsetData& change : zone.transitions(fromUtc, toUtc))
            if (changes.empty() || change.atUtc > changes.back().atUtc)
                changes.push_back(change);
    }

    out.line("BEGIN", "VTIMEZONE");
    out.text("TZID", zoneId(zone));
    // With no change to list, a single block has the same offset on both sides.
    if (changes.empty()) {
        const int offset = zone.offsetFromUtc(fromUtc);
        out.line("BEGIN", "STANDARD");
        out.line("DTSTART", "19700101T000000");
        out.line("TZOFFSETFROM", formatUtcOffset(offset));
        out.line("TZOFFSETTO", formatUtcOffset(offset));
        const QString name = zone.abbreviation(fromUtc);
        if (!name.isEmpty())
            out.text("TZNAME", name);
        out.line("END", "STANDARD");
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const QTimeZone::OffsetData& change = changes[i];
        // The first change has no predecessor in the list, so the zone is asked for one; if it has
        // none, the change's own offset stands for both sides.
        int from = change.offsetFromUtc;
        if (i > 0) {
            from = changes[i - 1].offsetFromUtc;
        } else {
            const QTimeZone::OffsetData earlier = zone.previousTransition(change.atUtc);
            if (earlier.atUtc.isValid())
                from = earlier.offsetFromUtc;
        }
        const char* kind = change.daylightTimeOffset != 0 ? "DAYLIGHT" : "STANDARD";
        // DTSTART is the wall-clock time at which the change happens, read in the offset before it.
        const QDateTime local = change.atUtc.toUTC().addSecs(from);
        out.line("BEGIN", kind);
        // For Berlin, the change at 01:00 UTC on 31 March 2024 has 3600 seconds before it, so this
        // writes 20240331T020000, then +0100 and +0200.
        out.line("DTSTART", formatLocalDateTime(local.date(), local.time()));
        out.line("TZOFFSETFROM", formatUtcOffset(from));
        out.line("TZOFFSETTO", formatUtcOffset(change.offsetFromUtc));
        if (!change.abbreviation.isEmpty())
            out.text("TZNAME", change.abbreviation);
        out.line("END", kind);
    }
    out.line("END", "VTIMEZONE");
}

} // namespace brightwick::ical
