/*
 * Fixes the text a double turns into, row by row: at most 15 significant digits, no trailing zeros
 * or group separators, and an exponent for very large or small values. The locale passed in
 * supplies the decimal separator.
 */
#include "text/numberformat.h"

#include <QTest>

#include <limits>

class TextNumberTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatGeneral_data();
    void formatGeneral();
};

void TextNumberTest::formatGeneral_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");

    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QLocale c = QLocale::c();

    QTest::newRow("ru fraction") << 3.75 << ru << "3,75";
    QTest::newRow("ru whole") << 5.0 << ru << "5";
    // The value has 16 significant digits and the text keeps 15. In the next row the zero before
    // the comma is not counted, and the fifteenth digit rounds up to 7.
    QTest::newRow("ru 15 digits") << 4.333333333333333 << ru << "4,33333333333333";
    QTest::newRow("ru last digit rounds") << 2.0 / 3.0 << ru << "0,666666666666667";
    // The sum is really 0.30000000000000004; rounding to 15 digits removes the tail.
    QTest::newRow("ru binary noise hidden") << 0.1 + 0.2 << ru << "0,3";
    QTest::newRow("ru negative") << -2.5 << ru << "-2,5";
    QTest::newRow("ru zero") << 0.0 << ru << "0";
    // Negative zero equals zero as a number, so only the text can show a stray minus sign.
    QTest::newRow("ru negative zero") << -0.0 << ru << "0";
    QTest::newRow("ru no group separators") << 1234567.5 << ru << "1234567,5";
    QTest::newRow("ru largest plain") << 999999999999999.0 << ru << "999999999999999";
    QTest::newRow("ru smallest plain") << 0.0001 << ru << "0,0001";
    QTest::newRow("ru large goes exponent") << 1e15 << ru << "1E+15";
    // The form is chosen after rounding: 15 digits turn this value into 1 followed by 15 zeros,
    // one digit too long for the plain form.
    QTest::newRow("ru rounding reaches exponent") << 999999999999999.9 << ru << "1E+15";
    // 0.0001 is still written plainly; below it the exponent appears, without padding zeros.
    QTest::newRow("ru small goes exponent") << 0.00001234 << ru << "1,234E-5";
    QTest::newRow("ru negative tiny") << -2.5e-300 << ru << "-2,5E-300";
    QTest::newRow("c fraction") << 3.75 << c << "3.75";
    QTest::newRow("c whole") << 100.0 << c << "100";
    QTest::newRow("c no group separators") << 1234567.5 << c << "1234567.5";
    QTest::newRow("c small goes exponent") << 1.5e-7 << c << "1.5E-7";
    QTest::newRow("c nan") << std::numeric_limits<double>::quiet_NaN() << c << "NAN";
    QTest::newRow("c minus infinity") << -std::numeric_limits<double>::infinity() << c << "-INF";
}

void TextNumberTest::formatGeneral()
{
    QFETCH(double, value);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QCOMPARE(plat::formatGeneral(value, locale), text);
}

QTEST_GUILESS_MAIN(TextNumberTest)
#include "tst_text_number.moc"
