#pragma once
// Money and number texts shared by the screens.

#include <QString>

#include <cstdint>

namespace brightwick {

// Money is kept in records as JSON numbers, but compared, summed and shown in whole cents through one
// rule: the amount as the user sees it written (the shortest decimal text that reads back as the same
// double: 1.055 is "1.055", not the 1.05499999... that the double holds) rounded to cents, half away from
// zero. NaN and infinities count as 0. Sums are sums of cents, so that a shown total is the sum of the
// shown amounts.
std::int64_t toCents(double amount);
double fromCents(std::int64_t cents);
// fromCents(toCents(amount)): the amount as stored, exact to the cent.
double roundToCents(double amount);
// The tax on an amount of cents at a rate (0.055 for 5.5 %), in cents, half away from zero; the rate
// counts to a millionth.
std::int64_t taxCents(std::int64_t amountCents, double rate);

// "$234.50": a dollar sign, then the amount rounded by the rule above to `decimals` decimals (two unless a
// screen shows whole units), a point as decimal mark and no grouping; a negative amount puts its minus
// after the dollar sign ("$-5.00"). An amount that rounds to zero is written without a sign; NaN and
// infinities as "$0.00".
QString formatMoney(double amount, int decimals = 2);
QString formatCents(std::int64_t cents);

// A real number with at least one decimal, otherwise as short as it reads back exactly: 2.0, 2.5, 1.25,
// 0.1. Used for hours ("2.0h") and bathrooms.
QString formatReal(double value);

} // namespace brightwick
