#include "registerstore.h"

#include "app/error.h"

#include <QFileInfo>

#include <sodium.h>
#include <sqlite3.h>

namespace registerstore {

namespace {

// Interactive limits: about a tenth of a second once per sign-in, far too slow for
// trying a dictionary of code words against a copied register.
struct KeyParams
{
    QByteArray salt;
    qint64 opsLimit = 0;
    qint64 memLimit = 0;
};

[[noreturn]] void fail(sqlite3* db, const QString& what)
{
    throw plat::Error(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db))));
}

void exec(sqlite3* db, const char* sql, const QString& what)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, what);
}

bool tableExists(sqlite3* db, const char* table)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

KeyParams readKey(sqlite3* db)
{
    KeyParams key;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT salt, opslimit, memlimit FROM reg_key LIMIT 1", -1, &st, nullptr) != SQLITE_OK)
        fail(db, QStringLiteral("Не удалось прочитать ключ журнала"));
    if (sqlite3_step(st) == SQLITE_ROW) {
        key.salt = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        key.opsLimit = sqlite3_column_int64(st, 1);
        key.memLimit = sqlite3_column_int64(st, 2);
    }
    sqlite3_finalize(st);
    if (key.salt.size() != crypto_pwhash_SALTBYTES || key.opsLimit <= 0 || key.memLimit <= 0)
        throw plat::Error(QStringLiteral("Ключ журнала учащихся повреждён (таблица reg_key)."));
    return key;
}

void initSodium()
{
    if (sodium_init() < 0)
        throw plat::Error(QStringLiteral("Не удалось подготовить хеширование кодовых слов."));
}

} // namespace

void ensure(const QString& path)
{
    initSodium();
    sqlite3* db = nullptr;
    const QByteArray name = path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw plat::Error(QStringLiteral("Не удалось открыть журнал учащихся %1: %2")
                              .arg(QFileInfo(path).absoluteFilePath(), reason));
    }
    sqlite3_busy_timeout(db, 2000);
    try {
        exec(db, "SELECT count(*) FROM sqlite_master",
             QStringLiteral("Журнал учащихся %1 не читается как база SQLite").arg(QFileInfo(path).absoluteFilePath()));
        if (!tableExists(db, "reg") || !tableExists(db, "reg_key")) {
            exec(db, "BEGIN IMMEDIATE", QStringLiteral("Журнал учащихся занят"));
            exec(db,
                 "CREATE TABLE IF NOT EXISTS reg (Nom INTEGER, Fio TEXT, Gruppa TEXT, Rejting REAL DEFAULT 0, "
                 "Page INTEGER DEFAULT 0, Word TEXT, ocenka REAL DEFAULT 0);"
                 "CREATE INDEX IF NOT EXISTS fio1 ON reg (Fio);"
                 "CREATE TABLE IF NOT EXISTS reg_key (salt BLOB NOT NULL, opslimit INTEGER NOT NULL, "
                 "memlimit INTEGER NOT NULL);",
                 QStringLiteral("Не удалось создать журнал учащихся ") + QFileInfo(path).absoluteFilePath());
            sqlite3_stmt* count = nullptr;
            sqlite3_prepare_v2(db, "SELECT count(*) FROM reg_key", -1, &count, nullptr);
            sqlite3_step(count);
            const bool hasKey = sqlite3_column_int(count, 0) > 0;
            sqlite3_finalize(count);
            if (!hasKey) {
                unsigned char salt[crypto_pwhash_SALTBYTES];
                randombytes_buf(salt, sizeof salt);
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(db, "INSERT INTO reg_key (salt, opslimit, memlimit) VALUES (?, ?, ?)", -1, &st,
                                   nullptr);
                sqlite3_bind_blob(st, 1, salt, sizeof salt, SQLITE_TRANSIENT);
                sqlite3_bind_int64(st, 2, crypto_pwhash_OPSLIMIT_INTERACTIVE);
                sqlite3_bind_int64(st, 3, crypto_pwhash_MEMLIMIT_INTERACTIVE);
                const int rc = sqlite3_step(st);
                sqlite3_finalize(st);
                if (rc != SQLITE_DONE)
                    fail(db, QStringLiteral("Не удалось записать ключ журнала"));
            }
            exec(db, "COMMIT", QStringLiteral("Не удалось сохранить журнал учащихся"));
        }
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

QString hashCodeWord(sqlite3* db, const QString& codeWord)
{
    initSodium();
    const KeyParams key = readKey(db);
    const QByteArray word = codeWord.toUtf8();
    unsigned char hash[32];
    if (crypto_pwhash(hash, sizeof hash, word.constData(), word.size(),
                      reinterpret_cast<const unsigned char*>(key.salt.constData()), key.opsLimit,
                      size_t(key.memLimit), crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw plat::Error(QStringLiteral("Недостаточно памяти для проверки кодового слова."));
    return QStringLiteral("argon2id:") +
           QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toBase64());
}

QString hashCodeWord(const QString& path, const QString& codeWord)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw plat::Error(QStringLiteral("Не удалось открыть журнал учащихся ") + QFileInfo(path).absoluteFilePath());
    }
    try {
        const QString hash = hashCodeWord(db, codeWord);
        sqlite3_close(db);
        return hash;
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

} // namespace registerstore
