// Date texts of the screens and money texts. The test main fixes TZ=America/New_York.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/time/date_format.h"
#include "core/time/money.h"

namespace brightwick {
namespace {

struct SkeletonCase {
    const char16_t* skeleton;
    DateTime value;
    const char16_t* expected;
};

TEST(DateFormatTest, SkeletonsInEnUs)
{
    const DateTime sunday = DateTime::fromLocal(2025, 1, 5, 14, 30, 59, 999999);
    const SkeletonCase cases[] = {
        {skeleton::yMMMd, sunday, u"Jan 5, 2025"},
        {skeleton::yMMMMd, sunday, u"January 5, 2025"},
        {skeleton::yMMMEd, sunday, u"Sun, Jan 5, 2025"},
        {skeleton::yMMMMEEEEd, sunday, u"Sunday, January 5, 2025"},
        {skeleton::jm, sunday, u"2:30\u202FPM"},
        {skeleton::yMMMM, sunday, u"January 2025"},
        {skeleton::E, sunday, u"Sun"},
        // Hour without leading zero; midnight and noon are 12.
        {skeleton::jm, DateTime::fromLocal(2025, 7, 4, 0, 5), u"12:05\u202FAM"},
        {skeleton::jm, DateTime::fromLocal(2025, 7, 4, 12, 0), u"12:00\u202FPM"},
        {skeleton::jm, DateTime::fromLocal(2025, 7, 4, 9, 7), u"9:07\u202FAM"},
        {skeleton::yMMMd, DateTime::fromLocal(2024, 12, 31, 23, 59, 59), u"Dec 31, 2024"},
    };
    for (const SkeletonCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.skeleton).toStdString() + " " + c.value.toIsoString());
        EXPECT_EQ(DateFormat::format(c.skeleton, c.value), QString::fromUtf16(c.expected));
        EXPECT_EQ(DateFormat(c.skeleton).format(c.value), QString::fromUtf16(c.expected));
    }
}

TEST(DateFormatTest, LocalValuesKeepTheirWallClockAndInstantsShowLocalTime)
{
    // 02:30 on the spring-forward night does not exist in New York; the stored wall clock is still shown
    // as written, since record times are local texts.
    EXPECT_EQ(DateFormat::format(skeleton::jm, DateTime::fromLocal(2025, 3, 9, 2, 30)), u"2:30\u202FAM");
    // 2025-01-06T03:00Z is 22:00 on Jan 5 in New York.
    const DateTime instant = DateTime::fromUtc(2025, 1, 6, 3, 0);
    EXPECT_EQ(formatDateAndTime(instant), u"Jan 5, 2025 10:00\u202FPM");
    EXPECT_EQ(formatIsoDay(instant), "2025-01-05");
}

TEST(DateFormatTest, CombinedAndIsoDayTexts)
{
    EXPECT_EQ(formatDateAndTime(DateTime::fromLocal(2025, 1, 5, 14, 30)), u"Jan 5, 2025 2:30\u202FPM");
    EXPECT_EQ(formatIsoDay(DateTime::fromLocal(2025, 1, 5, 23, 59)), "2025-01-05");
    EXPECT_EQ(formatIsoDay(DateTime::fromLocal(987, 11, 30)), "0987-11-30");
}

TEST(DateFormatTest, PatternsAndUnknownSkeleton)
{
    EXPECT_EQ(DateFormat(skeleton::yMMMd).pattern(), "MMM d, y");
    EXPECT_EQ(DateFormat(skeleton::jm).pattern(), u"h:mm\u202Fa");
    // A skeleton made of non-pattern letters gives no crash; whatever ICU makes of it is plain text.
    EXPECT_NO_THROW(DateFormat::format(u"", DateTime::fromLocal(2025, 1, 5)));
}

TEST(MoneyTest, MoneyTexts)
{
    const struct {
        double amount;
        int decimals;
        const char* expected;
    } cases[] = {
        {234.5, 2, "$234.50"},
        {0.0, 2, "$0.00"},
        {-5.0, 2, "$-5.00"},
        {1234567.891, 2, "$1234567.89"},
        {0.005, 2, "$0.01"},
        {-0.001, 2, "$0.00"},
        {-0.0, 2, "$0.00"},
        {234.5, 0, "$235"},
        {-1.5, 0, "$-2"},
        {9.995, 2, "$10.00"}, // as written, not as the double falls (9.99499...)
        {99.5, 0, "$100"},
        {std::nan(""), 2, "$0.00"},
        {std::numeric_limits<double>::infinity(), 2, "$0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatMoney(c.amount, c.decimals), QString::fromLatin1(c.expected));
    }
}

TEST(MoneyTest, RealTexts)
{
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {2.0, "2.0"}, {0.5, "0.5"},   {8.0, "8.0"},           {1.25, "1.25"},
        {0.1, "0.1"}, {-3.0, "-3.0"}, {100000.0, "100000.0"}, {1e21, "1e+21"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatReal(c.value), QString::fromLatin1(c.expected)) << c.expected;
}

} // namespace
} // namespace brightwick
