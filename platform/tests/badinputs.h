#pragma once

// For the tests that damage one input of a program: what a folder holds (every file's
// bytes and mode), so a test can say that nothing was changed, created or removed; the
// damaged files themselves; and a lock that another process holds on a file.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace badinputs {

// Every file and folder below folder, by its path relative to it: a file's mode and the
// hash of its bytes, a folder's mode.
inline QMap<QString, QByteArray> folderState(const QString& folder)
{
    QMap<QString, QByteArray> state;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray entry = QByteArray::number(int(info.permissions()), 16) + ' ';
        if (info.isDir() && !info.isSymLink()) {
            entry += "folder";
        } else {
            QFile file(path);
            QCryptographicHash hash(QCryptographicHash::Sha256);
            if (file.open(QIODevice::ReadOnly)) hash.addData(&file);
            entry += QByteArray::number(info.size()) + ' ' + hash.result().toHex();
        }
        state.insert(root.relativeFilePath(path), entry);
    }
    return state;
}

// What differs between two states, as a reader of a failed test wants it said; empty when
// nothing does.
inline QString changes(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList said;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            said << QStringLiteral("removed %1").arg(it.key());
        else if (after.value(it.key()) != it.value())
            said << QStringLiteral("changed %1").arg(it.key());
    }
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key())) said << QStringLiteral("created %1").arg(it.key());
    return said.join(QStringLiteral("; "));
}

// The same bytes on every run, so a failing row fails again.
inline QByteArray randomBytes(qsizetype size, quint32 start = 20270102)
{
    QRandomGenerator generator(start);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Keeps the first `keep` bytes, as a copy broken off would.
inline void truncateFile(const QString& path, qint64 keep)
{
    QVERIFY2(QFile::resize(path, keep), qPrintable(path));
}

// SQLite opens a file whose write version (header byte 18) is above 2 for reading only, for
// every user: unlike a file's mode this also holds for root, who runs the tests in CI.
inline void markForReadingOnly(const QString& path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadWrite), qPrintable(path));
    QVERIFY(file.seek(18));
    QCOMPARE(file.write("\x03", 1), 1);
}

// Another process holding SQLite's exclusive lock on a database file for as long as this
// lives, as a program stopped in the middle of writing it would: no connection may read
// it, whatever its journal mode, and the file's bytes stay as they are.
class LockedByAnotherProcess
{
public:
    explicit LockedByAnotherProcess(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        if (fd < 0) return;
        int ready[2];
        if (::pipe(ready) != 0) {
            ::close(fd);
            return;
        }
        m_child = ::fork();
        if (m_child == 0) {
            // Only system calls here: the parent has threads.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // SQLite's lock bytes: pending, reserved and the shared range, at 1 GiB.
            struct flock lock
            {
            };
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = 0x40000000;
            lock.l_len = 2 + 510;
            const char ok = ::fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            for (;;)
                ::pause();
        }
        ::close(fd);
        ::close(ready[1]);
        char ok = '0';
        if (m_child > 0 && ::read(ready[0], &ok, 1) == 1 && ok == '1') m_held = true;
        ::close(ready[0]);
    }
    ~LockedByAnotherProcess()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    LockedByAnotherProcess(const LockedByAnotherProcess&) = delete;
    LockedByAnotherProcess& operator=(const LockedByAnotherProcess&) = delete;

    bool held() const { return m_held; }

private:
    pid_t m_child = -1;
    bool m_held = false;
};

// Whether a message is the one a table of cases gives: the exact text, or its parts in
// order with «…» for what lies between (a message may end with «…» to say only its start).
inline bool saysAsGiven(const QString& message, const QString& given)
{
    const QStringList parts = given.split(QStringLiteral("…"));
    if (!message.startsWith(parts.first())) return false;
    qsizetype at = parts.first().size();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        if (last) {
            if (parts[i].isEmpty()) return true;
            return message.size() - parts[i].size() >= at && message.endsWith(parts[i]);
        }
        at = message.indexOf(parts[i], at);
        if (at < 0) return false;
        at += parts[i].size();
    }
    return at == message.size();
}

// Compares the boxes a program showed with those a row expects, saying both on failure.
inline bool saidAsGiven(const QStringList& messages, const QStringList& given)
{
    if (messages.size() != given.size()) return false;
    for (qsizetype i = 0; i < given.size(); ++i)
        if (!saysAsGiven(messages[i], given[i])) return false;
    return true;
}

inline QByteArray bothSaid(const QStringList& messages, const QStringList& given)
{
    const auto lines = [](const QStringList& texts) {
        QString all;
        for (const QString& text : texts)
            all += QStringLiteral("\n  ") + (text.size() > 400 ? text.left(400) + QStringLiteral("…") : text);
        return all;
    };
    return (QStringLiteral("said:") + lines(messages) + QStringLiteral("\nexpected:") + lines(given))
        .toUtf8();
}

// A name of 10,000 characters: Cyrillic, so it is 20,000 bytes in UTF-8.
inline QString longName()
{
    return QString(10000, QChar(0x0416));
}

// Text that would change the table if it ever reached SQLite as part of a statement.
inline QString sqlLooking()
{
    return QStringLiteral("x'); DROP TABLE reg; --");
}

} // namespace badinputs
