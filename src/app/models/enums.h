#pragma once
// The eight enumerations of the business records, each described by one table: values in declaration
// order with their JSON name, display label, status colour and status icon (a Material Icons name).
// Small generic helpers read the tables, so no screen needs a switch of its own.
//
// JSON form: the value's name. Reading compares a stored text with the names in declaration order,
// exactly; anything else (a missing key, null, a number, an unknown or differently cased text) gives the
// enumeration's reading default. Reading never fails.
// A value without a label of its own is shown by its name ("shortTermRental").

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "models/color_role.h"

namespace brightwick {

enum class ClientType { residential, commercial, shortTermRental };
enum class ClientStatus { lead, contacted, quoted, active, inactive, blocked };
enum class PropertyType {
    house,
    apartment,
    condo,
    townhouse,
    office,
    retail,
    warehouse,
    restaurant,
    medicalFacility,
    airbnb,
    vrbo
};
enum class ServiceType {
    standardClean,
    deepClean,
    moveInOut,
    postConstruction,
    carpetCleaning,
    windowCleaning,
    turnoverClean,
    custom
};
enum class JobStatus { scheduled, assigned, inProgress, completed, cancelled, noShow, requiresFollowup };
enum class InvoiceStatus { draft, sent, viewed, paid, partiallyPaid, overdue, cancelled };
enum class PaymentMethod { cash, check, creditCard, debitCard, bankTransfer, venmo, paypal, zelle, other };
enum class CleanerStatus { active, inactive, onLeave };

template <typename E> struct EnumEntry {
    E value;
    std::string_view name; // JSON form
    const char* label;     // nullptr: shown by its name
    ColorRole color;       // status colour; accent where the enumeration has none
    const char* icon;      // Material Icons name; nullptr where none is shown
};

// Specialised below for each enumeration: typeName, fallback (the reading default) and entries.
template <typename E> struct EnumTable;

namespace detail {
template <typename E, std::size_t N> constexpr bool inDeclarationOrder(const std::array<EnumEntry<E>, N>& entries)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(entries[i].value) != i)
            return false;
    }
    return true;
}
} // namespace detail

// clang-format off
#define BRIGHTWICK_ENUM_TABLE(Type, Fallback, ...)                                                                 \
    template <>                                                                                                    \
    struct EnumTable<Type> {                                                                                       \
        static constexpr std::string_view typeName = #Type;                                                        \
        static constexpr Type fallback = Type::Fallback;                                                           \
        static constexpr auto entries = std::to_array<EnumEntry<Type>>({__VA_ARGS__});                             \
        static_assert(detail::inDeclarationOrder(entries), "table rows must follow the declaration order");       \
    };

constexpr ColorRole kNoColor = ColorRole::accent;

BRIGHTWICK_ENUM_TABLE(ClientType, residential,
                      {ClientType::residential, "residential", nullptr, kNoColor, nullptr},
                      {ClientType::commercial, "commercial", nullptr, kNoColor, nullptr},
                      {ClientType::shortTermRental, "shortTermRental", nullptr, kNoColor, nullptr})

BRIGHTWICK_ENUM_TABLE(ClientStatus, lead,
                      {ClientStatus::lead, "lead", nullptr, ColorRole::accent, nullptr},
                      {ClientStatus::contacted, "contacted", nullptr, ColorRole::accent, nullptr},
                      {ClientStatus::quoted, "quoted", nullptr, ColorRole::accent, nullptr},
                      {ClientStatus::active, "active", nullptr, ColorRole::success, nullptr},
                      {ClientStatus::inactive, "inactive", nullptr, ColorRole::textMuted, nullptr},
                      {ClientStatus::blocked, "blocked", nullptr, ColorRole::danger, nullptr})

BRIGHTWICK_ENUM_TABLE(PropertyType, house,
                      {PropertyType::house, "house", nullptr, kNoColor, nullptr},
                      {PropertyType::apartment, "apartment", nullptr, kNoColor, nullptr},
                      {PropertyType::condo, "condo", nullptr, kNoColor, nullptr},
                      {PropertyType::townhouse, "townhouse", nullptr, kNoColor, nullptr},
                      {PropertyType::office, "office", nullptr, kNoColor, nullptr},
                      {PropertyType::retail, "retail", nullptr, kNoColor, nullptr},
                      {PropertyType::warehouse, "warehouse", nullptr, kNoColor, nullptr},
                      {PropertyType::restaurant, "restaurant", nullptr, kNoColor, nullptr},
                      {PropertyType::medicalFacility, "medicalFacility", nullptr, kNoColor, nullptr},
                      {PropertyType::airbnb, "airbnb", nullptr, kNoColor, nullptr},
                      {PropertyType::vrbo, "vrbo", nullptr, kNoColor, nullptr})

BRIGHTWICK_ENUM_TABLE(ServiceType, standardClean,
                      {ServiceType::standardClean, "standardClean", "Standard Clean", kNoColor, nullptr},
                      {ServiceType::deepClean, "deepClean", "Deep Clean", kNoColor, nullptr},
                      {ServiceType::moveInOut, "moveInOut", "Move In/Out", kNoColor, nullptr},
                      {ServiceType::postConstruction, "postConstruction", "Post Construction", kNoColor, nullptr},
                      {ServiceType::carpetCleaning, "carpetCleaning", "Carpet Cleaning", kNoColor, nullptr},
                      {ServiceType::windowCleaning, "windowCleaning", "Window Cleaning", kNoColor, nullptr},
                      {ServiceType::turnoverClean, "turnoverClean", "Turnover Clean", kNoColor, nullptr},
                      {ServiceType::custom, "custom", "Custom", kNoColor, nullptr})

BRIGHTWICK_ENUM_TABLE(JobStatus, scheduled,
                      {JobStatus::scheduled, "scheduled", "Scheduled", ColorRole::accent, "schedule"},
                      {JobStatus::assigned, "assigned", "Assigned", ColorRole::accent, "assignment_ind"},
                      {JobStatus::inProgress, "inProgress", "In Progress", ColorRole::warning, "play_circle_filled"},
                      {JobStatus::completed, "completed", "Completed", ColorRole::success, "check_circle"},
                      {JobStatus::cancelled, "cancelled", "Cancelled", ColorRole::danger, "cancel"},
                      {JobStatus::noShow, "noShow", "No Show", ColorRole::danger, "error"},
                      {JobStatus::requiresFollowup, "requiresFollowup", "Follow Up", ColorRole::warning, "flag"})

BRIGHTWICK_ENUM_TABLE(InvoiceStatus, draft,
                      {InvoiceStatus::draft, "draft", "Draft", ColorRole::textMuted, nullptr},
                      {InvoiceStatus::sent, "sent", "Sent", ColorRole::accent, nullptr},
                      {InvoiceStatus::viewed, "viewed", "Viewed", ColorRole::accent, nullptr},
                      {InvoiceStatus::paid, "paid", "Paid", ColorRole::success, nullptr},
                      {InvoiceStatus::partiallyPaid, "partiallyPaid", "Partial", ColorRole::warning, nullptr},
                      {InvoiceStatus::overdue, "overdue", "Overdue", ColorRole::danger, nullptr},
                      {InvoiceStatus::cancelled, "cancelled", "Cancelled", ColorRole::textMuted, nullptr})

BRIGHTWICK_ENUM_TABLE(PaymentMethod, other,
                      {PaymentMethod::cash, "cash", nullptr, kNoColor, nullptr},
                      {PaymentMethod::check, "check", nullptr, kNoColor, nullptr},
                      {PaymentMethod::creditCard, "creditCard", nullptr, kNoColor, nullptr},
                      {PaymentMethod::debitCard, "debitCard", nullptr, kNoColor, nullptr},
                      {PaymentMethod::bankTransfer, "bankTransfer", nullptr, kNoColor, nullptr},
                      {PaymentMethod::venmo, "venmo", nullptr, kNoColor, nullptr},
                      {PaymentMethod::paypal, "paypal", nullptr, kNoColor, nullptr},
                      {PaymentMethod::zelle, "zelle", nullptr, kNoColor, nullptr},
                      {PaymentMethod::other, "other", nullptr, kNoColor, nullptr})

BRIGHTWICK_ENUM_TABLE(CleanerStatus, active,
                      {CleanerStatus::active, "active", "Active", ColorRole::success, nullptr},
                      {CleanerStatus::inactive, "inactive", "Inactive", ColorRole::textMuted, nullptr},
                      {CleanerStatus::onLeave, "onLeave", "On Leave", ColorRole::warning, nullptr})

#undef BRIGHTWICK_ENUM_TABLE
// clang-format on

template <typename E> constexpr const EnumEntry<E>& enumEntry(E value)
{
    return EnumTable<E>::entries[static_cast<std::size_t>(value)];
}

// All values in declaration order (the order of drop-downs and filter menus).
template <typename E> constexpr auto enumValues()
{
    constexpr auto& entries = EnumTable<E>::entries;
    std::array<E, entries.size()> values{};
    for (std::size_t i = 0; i < entries.size(); ++i)
        values[i] = entries[i].value;
    return values;
}

template <typename E> constexpr E enumDefault()
{
    return EnumTable<E>::fallback;
}

template <typename E> constexpr std::string_view enumJsonName(E value)
{
    return enumEntry(value).name;
}

template <typename E> QString enumName(E value)
{
    const std::string_view name = enumJsonName(value);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The value with exactly this name, if any.
template <typename E> constexpr std::optional<E> enumFromName(std::string_view name)
{
    for (const auto& entry : EnumTable<E>::entries) {
        if (entry.name == name)
            return entry.value;
    }
    return std::nullopt;
}

template <typename E> std::optional<E> enumFromName(const QString& name)
{
    return enumFromName<E>(std::string_view(name.toStdString()));
}

// Reads a stored value; anything that is not one of the names gives the reading default.
template <typename E> E enumFromJson(const nlohmann::ordered_json* value)
{
    if (!value || !value->is_string())
        return EnumTable<E>::fallback;
    return enumFromName<E>(std::string_view(value->get_ref<const std::string&>())).value_or(EnumTable<E>::fallback);
}

template <typename E> E enumFromJson(const nlohmann::ordered_json& value)
{
    return enumFromJson<E>(&value);
}

template <typename E> nlohmann::ordered_json enumToJson(E value)
{
    return std::string(enumJsonName(value));
}

// Display text: the label, or the name where the value has no label.
template <typename E> QString enumLabel(E value)
{
    const auto& entry = enumEntry(value);
    return entry.label ? QString::fromUtf8(entry.label) : enumName(value);
}

template <typename E> constexpr ColorRole enumColor(E value)
{
    return enumEntry(value).color;
}

// Material Icons name of the status icon, empty where none is shown.
template <typename E> QString enumIcon(E value)
{
    const char* icon = enumEntry(value).icon;
    return icon ? QString::fromLatin1(icon) : QString();
}

// Diagnostic form, never stored or shown: "JobStatus.noShow".
template <typename E> QString enumDebugText(E value)
{
    const std::string text = std::string(EnumTable<E>::typeName) + "." + std::string(enumJsonName(value));
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace brightwick
