#include "frametable.h"

namespace frametable {

namespace {
struct FieldDef
{
    const char* name;
    const char* type;
};

// Whole numbers are INTEGER, numbers that may carry fractions (answer rectangle, glide
// target and the kept-only geometry) are REAL, as the lesson reads them.
constexpr FieldDef Fields[] = {
    {"N", "INTEGER"},        {"N_werno", "INTEGER"},    {"N_Noy", "INTEGER"},    {"Yes_x0", "REAL"},
    {"Yes_y0", "REAL"},      {"Yes_x1", "REAL"},        {"Yes_y1", "REAL"},      {"No_x0", "INTEGER"},
    {"No_y0", "REAL"},       {"No_x1", "REAL"},         {"No_y1", "REAL"},       {"Form1_type", "INTEGER"},
    {"Image1", "TEXT"},      {"Kk", "INTEGER"},         {"Wav", "TEXT"},         {"Mid", "TEXT"},
    {"Memo1_x", "INTEGER"},  {"Memo1_y", "INTEGER"},    {"Memo1_w", "INTEGER"},  {"Memo1_h", "INTEGER"},
    {"Memo2_x", "INTEGER"},  {"Memo2_y", "INTEGER"},    {"Memo2_w", "INTEGER"},  {"Memo2_h", "INTEGER"},
    {"Html", "TEXT"},        {"Html_x", "INTEGER"},     {"Html_y", "INTEGER"},   {"Html_w", "INTEGER"},
    {"Html_h", "INTEGER"},   {"List1_x", "INTEGER"},    {"List1_y", "INTEGER"},  {"List1_w", "INTEGER"},
    {"List1_h", "INTEGER"},  {"Image2", "TEXT"},        {"Image2_x", "REAL"},    {"Image2_y", "REAL"},
    {"Image2_w", "REAL"},    {"Image2_h", "REAL"},      {"Form2", "TEXT"},       {"Form2_x", "INTEGER"},
    {"Form2_y", "INTEGER"},  {"Form2_w", "INTEGER"},    {"Form2_h", "INTEGER"},  {"Edit_x", "INTEGER"},
    {"Edit_y", "INTEGER"},   {"Edit_w", "INTEGER"},     {"Edit_h", "INTEGER"},   {"Zedit", "TEXT"},
    {"Exe", "TEXT"},         {"Typ_exe", "INTEGER"},    {"Memo1", "TEXT"},       {"Memo2", "TEXT"},
};
} // namespace

QStringList allFields()
{
    QStringList names;
    for (const auto& f : Fields)
        names << QString::fromLatin1(f.name);
    return names;
}

QStringList gridFields()
{
    QStringList names = allFields();
    names.removeAll(QStringLiteral("Memo1"));
    names.removeAll(QStringLiteral("Memo2"));
    return names;
}

QString createStatement()
{
    QStringList columns;
    for (const auto& f : Fields)
        columns << QStringLiteral("\"%1\" %2").arg(QLatin1String(f.name), QLatin1String(f.type));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(QLatin1String(TableName), columns.join(", "));
}

} // namespace frametable
