#pragma once
// Dates and times as the screens show them: CLDR skeletons resolved for the locale "en_US" by ICU's
// pattern generator ("yMMMd" -> "MMM d, y", "jm" -> "h:mm\u202Fa"), formatted with SimpleDateFormat.
//
// A local DateTime is shown with its own wall-clock fields; an instant is shown in local time. The
// process time zone therefore only matters for instants.

#include <QString>
#include <QStringView>

#include <memory>

#include "core/time/date_time.h"

namespace brightwick {

// The skeletons the screens use.
namespace skeleton {
inline constexpr char16_t yMMMd[] = u"yMMMd";           // Jan 5, 2025
inline constexpr char16_t yMMMMd[] = u"yMMMMd";         // January 5, 2025
inline constexpr char16_t yMMMEd[] = u"yMMMEd";         // Sun, Jan 5, 2025
inline constexpr char16_t yMMMMEEEEd[] = u"yMMMMEEEEd"; // Sunday, January 5, 2025
inline constexpr char16_t jm[] = u"jm";                 // 2:30 PM (U+202F before the day period)
inline constexpr char16_t yMMMM[] = u"yMMMM";           // January 2025
inline constexpr char16_t E[] = u"E";                   // Sun
} // namespace skeleton

class DateFormat final {
public:
    // The formatter of one skeleton for "en_US". A skeleton ICU cannot resolve gives a formatter whose
    // pattern is empty and whose output is empty.
    explicit DateFormat(QStringView skeleton);
    ~DateFormat();
    DateFormat(const DateFormat&) = delete;
    DateFormat& operator=(const DateFormat&) = delete;
    DateFormat(DateFormat&&) noexcept;
    DateFormat& operator=(DateFormat&&) noexcept;

    // The ICU pattern the skeleton resolved to ("MMM d, y").
    const QString& pattern() const { return m_pattern; }
    QString format(const DateTime& value) const;

    // Formats with a formatter kept per skeleton for the life of the process (building one costs far
    // more than formatting, and list delegates format on every paint).
    static QString format(QStringView skeleton, const DateTime& value);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    QString m_pattern;
};

// "Jan 5, 2025 2:30 PM": "yMMMd" and "jm" joined by a space.
QString formatDateAndTime(const DateTime& value);

// "2025-01-05": four-digit year, two-digit month and day of the local day.
QString formatIsoDay(const DateTime& value);

} // namespace brightwick
