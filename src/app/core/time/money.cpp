/*
 * Converts amounts between doubles and whole cents, works out tax, and writes amounts and plain
 * real numbers as text. toCents and formatMoney both round through roundedDigits, so below the
 * saturation limit a cent value and a text at two decimals agree. Amounts already in cents stay
 * integers in taxCents and formatCents, which keeps binary fractions out of them. The functions
 * share no state, and the amount functions turn NaN and infinities into zero before any digits are
 * made.
 */
#include "core/time/money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace brightwick {

namespace {

// The digits of |amount| rounded half away from zero to `decimals` decimals, from its shortest decimal
// text, without the point ("123456" for 1234.555 at two decimals), and whether it is negative.
std::string roundedDigits(double amount, int decimals, bool& negative)
{
    negative = amount < 0;
    // 400 characters hold every finite double in fixed notation: the largest has 309 digits, the
    // smallest need a little over 320 places after the point. Callers rule out NaN and infinity
    // first, as their texts have no digits to round.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(amount), std::chars_format::fixed);
    const std::string text(buffer, result.ptr);
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    // Padding guarantees that the digit deciding the rounding exists: 5 at two decimals has no
    // point and gets the fraction "000".
    fraction.resize(std::max(fraction.size(), static_cast<std::size_t>(decimals) + 1), '0');
    const bool roundUp = fraction[static_cast<std::size_t>(decimals)] >= '5';
    std::string digits = whole + fraction.substr(0, static_cast<std::size_t>(decimals));
    if (roundUp) {
        std::size_t i = digits.size();
        // The carry runs left through the nines and may add a digit: 9.999 at two decimals goes
        // from "999" to "1000". The point must therefore be placed by counting from the end.
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    return digits;
}

} // namespace

std::int64_t toCents(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    // Beyond what any amount of money reaches, and near what cents can hold: saturated.
    constexpr double kLimit = 9.0e16;
    constexpr std::int64_t kLimitCents = 9'000'000'000'000'000'000;
    // Below the limit the cents stay under 9.0e18, which fits 64 bits, so the from_chars below
    // cannot overflow.
    if (std::fabs(amount) >= kLimit)
        return amount < 0 ? -kLimitCents : kLimitCents;
    bool negative = false;
    const std::string digits = roundedDigits(amount, 2, negative);
    std::int64_t cents = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), cents);
    return negative ? -cents : cents;
}

double fromCents(std::int64_t cents)
{
    return static_cast<double>(cents) / 100.0;
}

double roundToCents(double amount)
{
    return fromCents(toCents(amount));
}

std::int64_t taxCents(std::int64_t amountCents, double rate)
{
    const std::int64_t millionths = std::isfinite(rate) ? std::llround(rate * 1'000'000.0) : 0;
    const std::int64_t product = amountCents * millionths; // within range for any amount of money
    const std::int64_t half = 500'000;
    // Integer division cuts toward zero, so a negative product is negated, rounded and negated
    // back. 1000 cents at 0.0555 give 55,500,000, plus half 56,000,000, so 56 cents; -1000 cents
    // give -56.
    return product >= 0 ? (product + half) / 1'000'000 : -((-product + half) / 1'000'000);
}

QString formatCents(std::int64_t cents)
{
    const bool negative = cents < 0;
    // Negating as unsigned also covers the smallest 64-bit value, whose magnitude has no signed
    // counterpart.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    QString text = QString::number(magnitude / 100) + QLatin1Char('.') +
                   QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return QStringLiteral("$") + (negative ? QStringLiteral("-") : QString()) + text;
}

QString formatMoney(double amount, int decimals)
{
    if (!std::isfinite(amount))
        amount = 0.0;
    decimals = std::clamp(decimals, 0, 20);
    bool negative = false;
    const std::string digits = roundedDigits(amount, decimals, negative);
    const std::size_t wholeLength = digits.size() - static_cast<std::size_t>(decimals);
    std::string out = digits.substr(0, wholeLength);
    if (decimals > 0)
        out += '.' + digits.substr(wholeLength);
    negative = negative && digits.find_first_not_of('0') != std::string::npos;
    return QStringLiteral("$") + (negative ? QStringLiteral("-") : QString()) + QString::fromLatin1(out);
}

QString formatReal(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buffer[64];
    // Plain decimals between 1e-6 and 1e21, scientific notation outside.
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e21);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    // A whole number comes out of to_chars without a point, so 2 becomes "2.0"; a text with an
    // exponent, such as "1e+21", is left alone.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return QString::fromStdString(text);
}

} // namespace brightwick
