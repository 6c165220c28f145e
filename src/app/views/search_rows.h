#pragma once
// The rows of the search palette, without widgets: for each group a heading ("Clients", with the count),
// its hits (an icon, a title and a line under it, each with the span the query matched), and "N more"
// when the group has more matches than it shows.

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

#include "models/client.h"
#include "providers/search_index.h"

namespace brightwick {

struct SearchRow {
    enum class Type { heading, hit, more };
    Type type = Type::hit;
    SearchKind kind = SearchKind::client;
    QString rowKey{};   // "heading:<kind>", "<kind>:<id>", "more:<kind>"
    QString recordId{}; // hits
    QString icon{};     // Material icon name
    QString title{};
    QString subtitle{};
    std::optional<search::Mark> titleMark{};
    std::optional<search::Mark> subtitleMark{};
    int count = 0; // headings: every match of the group; "more": the matches not shown

    const QString& key() const { return rowKey; }
    friend bool operator==(const SearchRow&, const SearchRow&) = default;
};

// How rows name a record's client (nullptr when it is gone) and write a day ("Dec 9, 2026").
struct SearchRowContext {
    std::function<const Client*(const QString& clientId)> clientOf;
    std::function<QString(const DateTime&)> day;
};

std::vector<SearchRow> searchRows(const SearchResults& results, QStringView typed, const SearchRowContext& context);

// "Clients · 12", "3 more clients".
QString searchHeadingText(const SearchRow& row);
QString searchMoreText(const SearchRow& row);
// What a screen reader says for a row.
QString searchRowAccessibleText(const SearchRow& row);

} // namespace brightwick
