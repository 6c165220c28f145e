#include "core/time/date_format.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <map>

namespace brightwick {

namespace {

icu::UnicodeString toUnicode(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

QString fromUnicode(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

const icu::Locale& usLocale()
{
    static const icu::Locale locale("en_US");
    return locale;
}

// One pattern generator for every format made on a thread: making one loads the locale's data, which
// costs milliseconds, while a pattern from it costs microseconds. ICU's generator is not to be shared
// between threads, so each thread keeps its own.
icu::DateTimePatternGenerator* patternGenerator()
{
    thread_local const std::unique_ptr<icu::DateTimePatternGenerator> generator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> made(
            icu::DateTimePatternGenerator::createInstance(usLocale(), status));
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    return generator.get();
}

} // namespace

struct DateFormat::Impl {
    std::unique_ptr<icu::SimpleDateFormat> formatter;
};

DateFormat::DateFormat(QStringView skeleton) : m_impl(std::make_unique<Impl>())
{
    UErrorCode status = U_ZERO_ERROR;
    icu::DateTimePatternGenerator* generator = patternGenerator();
    if (generator == nullptr)
        return;
    const icu::UnicodeString pattern = generator->getBestPattern(toUnicode(skeleton), status);
    if (U_FAILURE(status) || pattern.isEmpty())
        return;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, usLocale(), status);
    if (U_FAILURE(status))
        return;
    // Wall-clock fields are handed to ICU as if they were UTC, so ICU's own zone rules never apply.
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"Etc/UTC")));
    m_impl->formatter = std::move(formatter);
    m_pattern = fromUnicode(pattern);
}

// Defined here and not in the header because unique_ptr needs the complete Impl type to destroy
// it.
DateFormat::~DateFormat() = default;
DateFormat::DateFormat(DateFormat&&) noexcept = default;
DateFormat& DateFormat::operator=(DateFormat&&) noexcept = default;

QString DateFormat::format(const DateTime& value) const
{
    // m_impl is null after this object has been moved from; the formatter is null when the
    // skeleton could not be resolved.
    if (!m_impl || !m_impl->formatter)
        return {};
    const DateTime local = value.toLocal();
    // The local fields are relabelled as UTC to match the formatter's zone: 14:30 local becomes
    // 14:30 UTC and prints as 14:30. Passing the real instant would shift the output by the local
    // offset.
    const DateTime wall = DateTime::fromUtc(local.year(), local.month(), local.day(), local.hour(), local.minute(),
                                            local.second(), local.microsecond());
    icu::UnicodeString out;
    m_impl->formatter->format(static_cast<UDate>(wall.toMSecsSinceEpoch()), out);
    return fromUnicode(out);
}

QString DateFormat::format(QStringView skeleton, const DateTime& value)
{
    // Single-threaded like the rest of the application: the cache needs no lock.
    static std::map<QString, DateFormat, std::less<>> cache;
    // std::less<> lets the map compare its QString keys with the view, so a key string is built
    // only on a miss. A skeleton that failed to resolve is cached too and keeps giving empty text.
    auto it = cache.find(skeleton);
    if (it == cache.end())
        it = cache.emplace(skeleton.toString(), DateFormat(skeleton)).first;
    return it->second.format(value);
}

QString formatDateAndTime(const DateTime& value)
{
    return DateFormat::format(skeleton::yMMMd, value) + QLatin1Char(' ') + DateFormat::format(skeleton::jm, value);
}

QString formatIsoDay(const DateTime& value)
{
    const DateTime local = value.toLocal();
    return QStringLiteral("%1-%2-%3")
        .arg(local.year(), 4, 10, QLatin1Char('0'))
        .arg(local.month(), 2, 10, QLatin1Char('0'))
        .arg(local.day(), 2, 10, QLatin1Char('0'));
}

} // namespace brightwick
