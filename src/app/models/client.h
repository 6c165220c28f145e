#pragma once
// A client: one customer of the business.

#include <QString>
#include <QStringList>

#include <optional>

#include "core/json/record_reader.h"
#include "core/time/date_time.h"
#include "models/enums.h"

namespace brightwick {

// Changes for Client::copyWith: a value not given keeps the current one.
struct ClientChanges {
    std::optional<ClientStatus> status{};
};

struct Client {
    QString id{};
    std::optional<QString> userId{};
    QString email{};
    QString firstName{};
    QString lastName{};
    QString phone{};
    std::optional<QString> businessName{};
    ClientType clientType = ClientType::residential;
    ClientStatus status = ClientStatus::lead;
    std::optional<QString> leadSource{};
    QStringList tags{};
    DateTime createdAt{};
    DateTime updatedAt{};

    // Throws RecordFormatError.
    static Client fromJson(const RecordMap& map);
    RecordMap toJson() const;

    // A copy with the changes applied and "updatedAt" set to now (also when nothing changes).
    Client copyWith(const ClientChanges& changes) const;
    Client copyWith() const { return copyWith(ClientChanges{}); }

    // First name, one space, last name (not trimmed).
    QString fullName() const;
    // The business name whenever there is one (even an empty one), else the full name.
    QString displayName() const;

    friend bool operator==(const Client&, const Client&) = default;
};

} // namespace brightwick
