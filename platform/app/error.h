#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace plat {

// The one error type the platform layer throws: data access, picture loading, media
// opening and file reading all raise it with a Russian message that already says what
// failed and where (field name, file path). Event handlers never catch it themselves;
// the handler guard shows it and the program goes on.
class Error : public std::exception
{
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace plat
