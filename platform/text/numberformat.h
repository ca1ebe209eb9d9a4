#pragma once

#include <QLocale>
#include <QString>

namespace plat {

// General number format, as people are shown numbers: up to 15 significant digits, no
// trailing zeros, no exponent for ordinary magnitudes, the locale's decimal separator
// ("3,75" under a Russian locale, "3.75" under C). Whole numbers show no separator.
QString formatGeneral(double value, const QLocale& locale = QLocale());

} // namespace plat
