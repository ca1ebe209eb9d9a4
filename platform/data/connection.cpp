#include "data/connection.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace plat {

QVariant Query::value(int column) const
{
    const QVariant v = storedValue(column);
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty()) return {};
    if (v.typeId() == QMetaType::QByteArray && v.toByteArray().isEmpty()) return {};
    return v;
}

QString quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// A blank field is a null value however it is written: an empty text is stored as NULL
// so that every reader (and an ordinary SQLite tool) sees one kind of blank.
QVariant normalised(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isEmpty() ? QVariant() : v;
    case QMetaType::QByteArray:
        return v.toByteArray().isEmpty() ? QVariant() : v;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        return std::isnan(d) ? QVariant() : QVariant(d);
    }
    // Dates are stored as ISO 8601 text, which sorts correctly and any tool can read.
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(Qt::ISODate);
    default: {
        const QString s = v.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    }
}

} // namespace plat
