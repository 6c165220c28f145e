#pragma once
// Money and number texts shared by the screens.

#include <QString>

namespace brightwick {

// "$234.50": a dollar sign, then the amount with `decimals` decimals (two unless a screen shows whole
// units), a point as decimal mark and no grouping; a negative amount puts its minus after the dollar sign
// ("$-5.00"). An amount that rounds to zero is written without a sign; NaN and infinities as "$0.00".
QString formatMoney(double amount, int decimals = 2);

// A real number with at least one decimal, otherwise as short as it reads back exactly: 2.0, 2.5, 1.25,
// 0.1. Used for hours ("2.0h") and bathrooms.
QString formatReal(double value);

} // namespace brightwick
