#include "text/numberformat.h"

#include <charconv>
#include <cmath>

namespace plat {

QString formatGeneral(double value, const QLocale& locale)
{
    // Non-finite values never come from course data, but a division by zero in a rating
    // must still show something readable rather than garbage.
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero would show as "-0".
    if (value == 0) return QStringLiteral("0");

    // The classic general format with 15 significant digits: plain notation while the
    // decimal exponent lies in [-5, 15), that is for magnitudes from 1e-4 up to below
    // 1e15, exponent form outside it ("1E+15", "1,5E-5"). std::to_chars ignores the C
    // locale, which Qt sets from the environment, so the digits are always the same and
    // only the separator below comes from the locale asked for.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    const QString decimalPoint = locale.decimalPoint();

    QString text;
    text.reserve(int(result.ptr - buffer) + 2);
    for (const char* p = buffer; p < result.ptr; ++p) {
        if (*p == '.') {
            text += decimalPoint;
        } else if (*p == 'e') {
            text += u'E';
            ++p;
            text += QLatin1Char(*p); // sign of the exponent
            // to_chars pads the exponent to two digits ("1e-05"); people read "1E-5".
            while (p + 2 < result.ptr && p[1] == '0')
                ++p;
        } else {
            text += QLatin1Char(*p);
        }
    }
    return text;
}

} // namespace plat
