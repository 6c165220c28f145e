// Enumeration tables: names, reading defaults, labels, colours and icons.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "models/enums.h"

namespace brightwick {
namespace {

using Json = nlohmann::ordered_json;

// Checks one enumeration in both directions: a value goes to its JSON name and must read back as
// itself, and no two values may share a name. With a shared name, one of the two could not be told
// from the other once written.
template <typename E> void expectEveryValueRoundTrips()
{
    // The set holds views, not copies, so it relies on enumJsonName returning text that outlives
    // the loop.
    std::set<std::string_view> names;
    for (const E value : enumValues<E>()) {
        EXPECT_EQ(enumFromJson<E>(enumToJson(value)), value) << enumJsonName(value);
        // insert reports false in second when the name is already there, which is how a duplicate
        // shows.
        EXPECT_TRUE(names.insert(enumJsonName(value)).second) << "duplicate name " << enumJsonName(value);
    }
}

// Values that are not one of the names: missing key, null, other kinds, other case, a label, a position.
template <typename E> void expectUnreadableValuesGiveTheDefault(E fallback)
{
    // The caller spells out the fallback, so changing enumDefault without changing the test fails
    // here.
    EXPECT_EQ(enumDefault<E>(), fallback);
    EXPECT_EQ(enumFromJson<E>(nullptr), fallback);
    // The array and the object hold a real name inside, and the last text has a leading blank: a
    // name is neither dug out of a container nor trimmed. ClientStatus shows this best, as active
    // is one of its names while its default is lead.
    for (const Json& value : {Json(nullptr), Json(3), Json(1.0), Json(true), Json::array({"active"}),
                              Json::object({{"name", "active"}}), Json(""), Json("unknown"), Json(" active")}) {
        EXPECT_EQ(enumFromJson<E>(value), fallback) << value.dump();
    }
}

TEST(EnumsTest, EveryValueReadsBackFromItsName)
{
    expectEveryValueRoundTrips<ClientType>();
    expectEveryValueRoundTrips<ClientStatus>();
    expectEveryValueRoundTrips<PropertyType>();
    expectEveryValueRoundTrips<ServiceType>();
    expectEveryValueRoundTrips<JobStatus>();
    expectEveryValueRoundTrips<InvoiceStatus>();
    expectEveryValueRoundTrips<PaymentMethod>();
    expectEveryValueRoundTrips<CleanerStatus>();
}

TEST(EnumsTest, UnreadableValuesGiveTheReadingDefault)
{
    expectUnreadableValuesGiveTheDefault(ClientType::residential);
    expectUnreadableValuesGiveTheDefault(ClientStatus::lead);
    expectUnreadableValuesGiveTheDefault(PropertyType::house);
    expectUnreadableValuesGiveTheDefault(ServiceType::standardClean);
    expectUnreadableValuesGiveTheDefault(JobStatus::scheduled);
    expectUnreadableValuesGiveTheDefault(InvoiceStatus::draft);
    expectUnreadableValuesGiveTheDefault(PaymentMethod::other);
    expectUnreadableValuesGiveTheDefault(CleanerStatus::active);

    // Names compare exactly; a label is not a name.
    EXPECT_EQ(enumFromJson<JobStatus>(Json("inprogress")), JobStatus::scheduled);
    // An exact name does read, so the miss above comes from the comparison and not from a reader
    // that falls back on everything.
    EXPECT_EQ(enumFromJson<JobStatus>(Json("noShow")), JobStatus::noShow);
    // Partial is the label of partiallyPaid, yet as a stored value it gives draft.
    EXPECT_EQ(enumFromJson<InvoiceStatus>(Json("Partial")), InvoiceStatus::draft);
    EXPECT_EQ(enumFromJson<InvoiceStatus>(Json("partiallyPaid")), InvoiceStatus::partiallyPaid);
    EXPECT_EQ(enumFromName<PaymentMethod>(QStringLiteral("zelle")), PaymentMethod::zelle);
    // enumFromName reports an unknown name as nullopt instead of the default, so a caller can tell
    // a miss from a real value.
    EXPECT_EQ(enumFromName<PaymentMethod>(QStringLiteral("Zelle")), std::nullopt);
}

TEST(EnumsTest, ValuesComeInDeclarationOrder)
{
    const auto properties = enumValues<PropertyType>();
    // ASSERT stops the test on a wrong size, because front and back on an empty sequence are
    // undefined.
    ASSERT_EQ(properties.size(), 11u);
    EXPECT_EQ(properties.front(), PropertyType::house);
    EXPECT_EQ(properties.back(), PropertyType::vrbo);
    const auto methods = enumValues<PaymentMethod>();
    ASSERT_EQ(methods.size(), 9u);
    EXPECT_EQ(methods.back(), PaymentMethod::other);
}

TEST(EnumsTest, LabelsColoursAndIcons)
{
    // Without a label of its own a value shows its name.
    EXPECT_EQ(enumLabel(ClientType::shortTermRental), "shortTermRental");
    EXPECT_EQ(enumLabel(PropertyType::medicalFacility), "medicalFacility");
    EXPECT_EQ(enumLabel(ClientStatus::lead), "lead");
    EXPECT_EQ(enumLabel(ServiceType::moveInOut), "Move In/Out");
    EXPECT_EQ(enumLabel(JobStatus::requiresFollowup), "Follow Up");
    EXPECT_EQ(enumLabel(InvoiceStatus::partiallyPaid), "Partial");
    EXPECT_EQ(enumLabel(CleanerStatus::onLeave), "On Leave");

    EXPECT_EQ(enumColor(ClientStatus::active), ColorRole::success);
    EXPECT_EQ(enumColor(ClientStatus::blocked), ColorRole::danger);
    EXPECT_EQ(enumColor(JobStatus::inProgress), ColorRole::warning);
    EXPECT_EQ(enumColor(InvoiceStatus::cancelled), ColorRole::textMuted);
    EXPECT_EQ(enumColor(CleanerStatus::active), ColorRole::success);

    EXPECT_EQ(enumIcon(JobStatus::scheduled), "schedule");
    EXPECT_EQ(enumIcon(JobStatus::noShow), "error");
    EXPECT_EQ(enumIcon(InvoiceStatus::paid), "");

    // The debug text puts the type's name and a dot before the name that enumName gives alone.
    EXPECT_EQ(enumDebugText(JobStatus::noShow), "JobStatus.noShow");
    EXPECT_EQ(enumName(ServiceType::postConstruction), "postConstruction");
}

} // namespace
} // namespace brightwick
