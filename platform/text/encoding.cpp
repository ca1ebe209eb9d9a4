#include "text/encoding.h"

#include "app/error.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace plat {

namespace {

// iconv descriptor that is closed on every way out, exceptions included.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (isValid()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool isValid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return m_cd; }

private:
    iconv_t m_cd;
};

// windows-1251 is a single-byte code page, so both directions are tables filled once
// through iconv; a lookup per character is far cheaper than an iconv call per text, and
// question files and RTF runs are converted in many small pieces.
struct Cp1251Tables
{
    std::array<char16_t, 256> toUnicode{};
    std::array<qint16, 65536> fromUnicode{};

    Cp1251Tables()
    {
        fromUnicode.fill(-1);
        Converter cd("UTF-16LE", "WINDOWS-1251");
        for (int byte = 0; byte < 256; ++byte) {
            // The code page leaves 0x98 unassigned; like Windows itself we keep such a byte
            // as the control character of the same number, so decoding and encoding again
            // gives the original bytes back.
            char16_t unit = char16_t(byte);
            if (cd.isValid()) {
                char in = char(byte);
                unsigned char out[4];
                char* inPtr = &in;
                char* outPtr = reinterpret_cast<char*>(out);
                size_t inLeft = 1;
                size_t outLeft = sizeof out;
                iconv(cd.handle(), nullptr, nullptr, nullptr, nullptr);
                if (iconv(cd.handle(), &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) &&
                    outLeft == sizeof out - 2)
                    unit = char16_t(out[0] | (out[1] << 8));
            }
            toUnicode[byte] = unit;
            fromUnicode[unit] = qint16(byte);
        }
    }
};

const Cp1251Tables& cp1251()
{
    static const Cp1251Tables tables;
    return tables;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF, no sequence
// cut short. Sets nonAscii when a multi-byte character was seen.
bool isValidUtf8(const QByteArray& bytes, bool& nonAscii)
{
    nonAscii = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80) continue;
        int more;
        char32_t code;
        char32_t least;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            code = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            code = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            code = lead & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (end - p < more) return false;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) return false;
            code = (code << 6) | (*p & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        nonAscii = true;
    }
    return true;
}

} // namespace

QString decodeText(const QByteArray& bytes)
{
    static const QByteArray utf8Mark("\xEF\xBB\xBF");
    if (bytes.startsWith(utf8Mark)) return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    bool nonAscii = false;
    if (isValidUtf8(bytes, nonAscii) && nonAscii) return QString::fromUtf8(bytes);
    return decodeCp1251(bytes);
}

QString decodeCp1251(const QByteArray& bytes)
{
    const auto& table = cp1251().toUnicode;
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char byte : bytes)
        *out++ = QChar(table[static_cast<unsigned char>(byte)]);
    return text;
}

int cp1251Code(QChar ch)
{
    return cp1251().fromUnicode[ch.unicode()];
}

QByteArray encodeCp1251(const QString& text)
{
    const auto& table = cp1251().fromUnicode;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A character outside the Basic Multilingual Plane is one character to a reader,
        // so its surrogate pair becomes a single '?'.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes.append('?');
            ++i;
            continue;
        }
        const int code = table[ch.unicode()];
        bytes.append(code < 0 ? '?' : char(code));
    }
    return bytes;
}

QString decodeCharset(const QByteArray& bytes, const char* charset)
{
    Converter cd("UTF-8", charset);
    if (!cd.isValid())
        throw Error(QStringLiteral("Неизвестная кодировка текста: %1").arg(QString::fromLatin1(charset)));

    QByteArray out(bytes.size() * 3 + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());

    auto grow = [&] {
        const qsizetype used = outPtr - out.data();
        out.resize(out.size() * 2);
        outPtr = out.data() + used;
        outLeft = size_t(out.size() - used);
    };

    while (inLeft > 0) {
        if (iconv(cd.handle(), &in, &inLeft, &outPtr, &outLeft) != size_t(-1)) break;
        if (errno == E2BIG) {
            grow();
            continue;
        }
        // A byte the charset does not allow, or a sequence cut short at the end: show a
        // replacement character and go on, so the rest of the text is not lost.
        static const char replacement[] = "\xEF\xBF\xBD";
        if (outLeft < 3) grow();
        memcpy(outPtr, replacement, 3);
        outPtr += 3;
        outLeft -= 3;
        ++in;
        --inLeft;
    }
    // Stateful charsets (ISO-2022 and the like) may still owe a shift back to the start.
    while (iconv(cd.handle(), nullptr, nullptr, &outPtr, &outLeft) == size_t(-1) && errno == E2BIG)
        grow();

    return QString::fromUtf8(out.constData(), outPtr - out.constData());
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar ch = text.at(i);
        if (ch != u'\n' && ch != u'\r') continue;
        lines.append(text.mid(start, i - start));
        if (ch == u'\r' && i + 1 < size && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    if (start < size) lines.append(text.mid(start));
    return lines;
}

QStringList readLinesCp1251(const QString& path)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    QFile file(path);
    // QFile opens a directory without complaint on Linux; reading it would only give
    // an empty "file", which hides the real mistake.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось открыть файл: %1").arg(fullPath));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Не удалось прочитать файл: %1").arg(fullPath));
    return splitLines(decodeCp1251(bytes));
}

} // namespace plat
