#include "core/time/money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace brightwick {

QString formatMoney(double amount, int decimals)
{
    if (!std::isfinite(amount))
        amount = 0.0;
    decimals = std::clamp(decimals, 0, 20);
    // The exact decimal expansion, rounded by hand so that a tie rounds away from zero ($235 for 234.5)
    // instead of to the even neighbour as printf does.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.60f", std::fabs(amount));
    std::string text(buffer);
    const std::size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = text.substr(point + 1);
    const bool roundUp = fraction[static_cast<std::size_t>(decimals)] >= '5';
    std::string digits = whole + fraction.substr(0, static_cast<std::size_t>(decimals));
    if (roundUp) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    const std::size_t wholeLength = digits.size() - static_cast<std::size_t>(decimals);
    std::string out = digits.substr(0, wholeLength);
    if (decimals > 0)
        out += '.' + digits.substr(wholeLength);
    const bool negative = amount < 0 && digits.find_first_not_of('0') != std::string::npos;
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
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return QString::fromStdString(text);
}

} // namespace brightwick
