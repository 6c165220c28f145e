/*
 * Turns grouped search results into the flat list of rows a palette shows, and supplies the texts
 * for them. searchRows walks the groups in order and emits a heading, then the hits, then a
 * closing row with the number of matches left out, if there are some. For a hit, describe builds
 * title and subtitle from the record, asking the context's callbacks for clients and days, and
 * only then looks for the matched span in the finished text. Nothing is kept between calls. The
 * callbacks must be set before such hits are described, because calling an empty std::function
 * throws.
 */
#include "views/search_rows.h"

#include <QLocale>

#include "core/time/money.h"
#include "models/enums.h"
#include "models/models.h"
#include "models/note.h"
#include "views/record_names.h"

namespace brightwick {

namespace {

// The enum's number is the kind part of a row key, which keeps keys independent of the titles
// shown.
QString kindKey(SearchKind kind)
{
    return QString::number(static_cast<int>(kind));
}

QString kindIcon(SearchKind kind)
{
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // added later. A value outside the cases gets an empty icon name.
    switch (kind) {
    case SearchKind::client:
        return QStringLiteral("person");
    case SearchKind::property:
        return QStringLiteral("home");
    case SearchKind::job:
        return QStringLiteral("work");
    case SearchKind::invoice:
        return QStringLiteral("receipt_long");
    case SearchKind::cleaner:
        return QStringLiteral("cleaning_services");
    case SearchKind::note:
        return QStringLiteral("sticky_note_2");
    }
    return {};
}

// A blank part disappears together with its separator: "INV-7", "" and "Paid" give "INV-7 · Paid".
// Trimming serves the test only; a kept part retains its own spaces.
QString joined(std::initializer_list<QString> parts)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            kept.append(part);
    return kept.join(QStringLiteral(" · "));
}

constexpr int kNoteLead = 40; // characters of a note shown before the match at most

// A note on one line; when the match lies far in, the text starts a little before it, after "…".
QString noteLine(const QString& text, const search::Query& query)
{
    QString line = text;
    // Each line break becomes exactly one space, and this happens before the search, so the mark's
    // offset fits the text that is cut below.
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const std::optional<search::Mark> mark = search::markOf(line, query);
    if (!mark || mark->start <= kNoteLead)
        return line;
    // Looks backwards for a word boundary from 20 characters before the match. With a match at 100
    // the search begins at 80; a space at 76 makes the text start at 77.
    int from = line.lastIndexOf(QLatin1Char(' '), mark->start - kNoteLead / 2);
    // A space more than 40 characters before the match, or none at all (-1), would leave too long
    // a lead, so the text is cut at 20 characters before it, even inside a word.
    from = from < mark->start - kNoteLead ? mark->start - kNoteLead / 2 : from + 1;
    return QStringLiteral("…") + line.mid(from);
}

void describe(const SearchHit& hit, const search::Query& query, const SearchRowContext& context, SearchRow& row)
{
    const auto clientName = [&](const QString& id) { return clientNameOrUnknown(context.clientOf(id)); };
    switch (hit.kind) {
    case SearchKind::client: {
        const Client& c = hit.as<Client>();
        row.title = c.displayName();
        // The full name is added only when a business name is set; otherwise the empty string
        // passed here is dropped by joined.
        row.subtitle = joined({c.businessName ? c.fullName() : QString(), c.email, c.phone});
        break;
    }
    case SearchKind::property: {
        const Property& p = hit.as<Property>();
        row.title = p.address;
        row.subtitle = joined(
            {QStringLiteral("%1, %2 %3").arg(p.city, p.state, p.zipCode).trimmed(), p.name, clientName(p.clientId)});
        break;
    }
    case SearchKind::job: {
        const Job& j = hit.as<Job>();
        row.title = clientName(j.clientId) + QStringLiteral(" - ") + enumLabel(j.serviceType);
        row.subtitle = joined({j.jobNumber, context.day(j.scheduledDate), enumLabel(j.status)});
        break;
    }
    case SearchKind::invoice: {
        const Invoice& i = hit.as<Invoice>();
        row.title = joined({i.invoiceNumber, clientName(i.clientId)});
        row.subtitle =
            joined({formatMoney(i.total), QStringLiteral("Due ") + context.day(i.dueDate), enumLabel(i.status)});
        break;
    }
    case SearchKind::cleaner: {
        const Cleaner& c = hit.as<Cleaner>();
        row.title = c.firstName + QLatin1Char(' ') + c.lastName;
        row.subtitle = joined({c.email.value_or(QString()), c.phone.value_or(QString())});
        break;
    }
    case SearchKind::note: {
        const Note& n = hit.as<Note>();
        row.title = noteLine(n.text, query);
        row.subtitle = joined({QStringLiteral("Note about ") + clientName(n.clientId), context.day(n.updatedAt)});
        break;
    }
    }
    // The marks are offsets into the final strings, so they are computed after the switch. For a
    // note this matters most: the cut and the leading "…" have shifted the match.
    row.titleMark = search::markOf(row.title, query);
    // At most one of the two lines carries a mark, and the title takes precedence.
    row.subtitleMark = row.titleMark ? std::nullopt : search::markOf(row.subtitle, query);
}

} // namespace

std::vector<SearchRow> searchRows(const SearchResults& results, QStringView typed, const SearchRowContext& context)
{
    // Built once from the typed text and shared by all rows, so each hit is marked against the
    // same query.
    const search::Query query = search::makeQuery(typed);
    std::vector<SearchRow> rows;
    for (const SearchGroup& group : results.groups) {
        rows.push_back({.type = SearchRow::Type::heading,
                        .kind = group.kind,
                        .rowKey = QStringLiteral("heading:") + kindKey(group.kind),
                        .title = searchKindTitle(group.kind),
                        .count = group.total});
        for (const SearchHit& hit : group.hits) {
            SearchRow row{.type = SearchRow::Type::hit,
                          .kind = hit.kind,
                          .rowKey = kindKey(hit.kind) + QLatin1Char(':') + hit.id(),
                          .recordId = hit.id(),
                          .icon = kindIcon(hit.kind)};
            describe(hit, query, context, row);
            rows.push_back(std::move(row));
        }
        // The group's total counts all matches while hits holds those to show: a total of 12 with
        // 5 hits leaves a row with count 7, and equal numbers leave none.
        const int rest = group.total - static_cast<int>(group.hits.size());
        if (rest > 0)
            rows.push_back({.type = SearchRow::Type::more,
                            .kind = group.kind,
                            .rowKey = QStringLiteral("more:") + kindKey(group.kind),
                            .count = rest});
    }
    return rows;
}

QString searchHeadingText(const SearchRow& row)
{
    return row.title + QStringLiteral(" · ") + QLocale(QLocale::English).toString(row.count);
}

// The row itself has no title, so the words come from its kind. The English locale groups digits
// whatever the system setting, so 1200 reads "1,200".
QString searchMoreText(const SearchRow& row)
{
    return QStringLiteral("%1 more %2")
        .arg(QLocale(QLocale::English).toString(row.count), searchKindTitle(row.kind).toLower());
}

QString searchRowAccessibleText(const SearchRow& row)
{
    switch (row.type) {
    case SearchRow::Type::heading:
        return searchHeadingText(row);
    case SearchRow::Type::more:
        return searchMoreText(row);
    case SearchRow::Type::hit:
        break;
    }
    return row.subtitle.isEmpty() ? row.title : row.title + QStringLiteral(", ") + row.subtitle;
}

} // namespace brightwick
