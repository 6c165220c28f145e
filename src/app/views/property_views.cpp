/*
 * Supplies the property screens with icon names and short texts, finds open jobs left with another
 * client after a property changes hands, and reads typed numbers. openJobsAt selects the jobs and
 * moveJobsQuestion words the offer from their count. The two parsers return nothing for empty and
 * for invalid text alike, so a caller that must tell these apart has to look at the text itself.
 */
#include "views/property_views.h"

#include <QRegularExpression>

#include <cmath>

namespace brightwick {

QString propertyIconName(PropertyType type)
{
    switch (type) {
    case PropertyType::house:
        return QStringLiteral("house");
    case PropertyType::apartment:
        return QStringLiteral("apartment");
    case PropertyType::condo:
        return QStringLiteral("location_city");
    case PropertyType::townhouse:
        return QStringLiteral("holiday_village");
    case PropertyType::office:
        return QStringLiteral("business");
    case PropertyType::retail:
        return QStringLiteral("storefront");
    case PropertyType::warehouse:
        return QStringLiteral("warehouse");
    case PropertyType::restaurant:
        return QStringLiteral("restaurant");
    case PropertyType::medicalFacility:
        return QStringLiteral("local_hospital");
    case PropertyType::airbnb:
    case PropertyType::vrbo:
        return QStringLiteral("villa");
    }
    // The switch has no default, so compilers can warn when a new PropertyType lacks a case; this
    // return covers values outside the enumerators.
    return QStringLiteral("house");
}

QString propertyOwnerLine(const Client* owner)
{
    return owner ? QStringLiteral("Client: ") + owner->fullName() : QString();
}

QString propertySizeText(const std::optional<int>& squareFeet)
{
    // Only an unset size gives an empty text; a stored 0 shows as "0 sqft".
    return squareFeet ? QString::number(*squareFeet) + QStringLiteral(" sqft") : QString();
}

std::vector<RecordPtr<Job>> openJobsAt(const std::vector<RecordPtr<Job>>& jobs, const QString& propertyId,
                                       const QString& clientId)
{
    std::vector<RecordPtr<Job>> out;
    for (const RecordPtr<Job>& job : jobs) {
        const bool open = job->status == JobStatus::scheduled || job->status == JobStatus::assigned ||
                          job->status == JobStatus::inProgress;
        // Comparing against the given client leaves out jobs already booked for them, so after a
        // move the same call no longer returns the moved jobs.
        if (open && job->propertyId == propertyId && job->clientId != clientId)
            out.push_back(job);
    }
    return out;
}

QString moveJobsQuestion(const Property& moved, int count, const Client* to)
{
    // The noun, verb and pronoun must agree with the count: 1 gives "1 open job at Home is ...
    // Move it", 2 gives "2 open jobs at Home are ... Move them". A count of 0 would still produce
    // a question, so ask only when there are jobs.
    const QString jobs =
        count == 1 ? QStringLiteral("1 open job") : QString::number(count) + QStringLiteral(" open jobs");
    const QString are = count == 1 ? QStringLiteral(" is") : QStringLiteral(" are");
    const QString them = count == 1 ? QStringLiteral(" it") : QStringLiteral(" them");
    const QString who = to ? to->fullName() : QStringLiteral("the new client");
    return jobs + QStringLiteral(" at ") + moved.name + are +
           QStringLiteral(" still booked for the previous client. Move") + them + QStringLiteral(" to ") + who +
           QStringLiteral(" as well?");
}

std::optional<int> parseWholeNumber(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Thousands as people type them: "1,500", "12,000".
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+$"));
    // Commas go only when the whole text is grouped properly: "12,000" becomes "12000", while
    // "1,50" keeps its comma and fails the digit check below.
    if (grouped.match(trimmed).hasMatch())
        trimmed.remove(QLatin1Char(','));
    // Digits only after an optional sign: toInt alone would also take other forms.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (!(c >= u'0' && c <= u'9') && !(i == 0 && (c == u'+' || c == u'-')))
            return std::nullopt;
    }
    // A lone sign passes the loop and a value such as 3000000000 does not fit an int; toInt
    // reports both through ok.
    bool ok = false;
    const int value = trimmed.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> parseRealNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace brightwick
