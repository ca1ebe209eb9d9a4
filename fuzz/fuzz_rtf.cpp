// The RTF reader and writer: a stored text is read, written and read again; the second
// reading must give the text and formatting of the first, and so must a third.

#include "fuzzcheck.h"
#include "text/rtf.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

// What the writer keeps of a character's format.
struct Look
{
    bool bold, italic, underline;
    int halfPoints;
    QRgb color; // 0 without a colour
    bool operator==(const Look&) const = default;
};

Look lookOf(const QTextCharFormat& f)
{
    const bool colored = f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush;
    return {f.fontWeight() >= QFont::DemiBold, f.fontItalic(), f.fontUnderline(),
            f.hasProperty(QTextFormat::FontPointSize) ? qMax(0, qRound(f.fontPointSize() * 2)) : 0,
            colored ? (f.foreground().color().rgb() | 0xff000000u) : 0};
}

// The characters of each paragraph with their looks; characters that have no RTF form
// (control characters other than the tab, embedded objects) are left out, as the writer
// leaves them out.
struct Paragraph
{
    QString text;
    QList<Look> looks;
    bool operator==(const Paragraph&) const = default;
};

QList<Paragraph> contentOf(const QTextDocument& document)
{
    QList<Paragraph> paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Paragraph p;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const Look look = lookOf(fragment.charFormat());
            for (QChar ch : fragment.text()) {
                if ((ch.unicode() < 0x20 && ch != u'\t') || ch == QChar::ObjectReplacementCharacter) continue;
                p.text += ch;
                p.looks << look;
            }
        }
        paragraphs << p;
    }
    return paragraphs;
}

QString shown(const QList<Paragraph>& paragraphs)
{
    QStringList texts;
    for (const Paragraph& p : paragraphs) texts << p.text;
    return texts.join(QStringLiteral("¶"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString stored = QString::fromUtf8(fuzzcheck::bytes(data, size));

    QTextDocument first;
    plat::rtf::read(stored, &first);
    const QString written = plat::rtf::write(&first);
    FUZZ_CHECK(plat::rtf::isRtf(written), written);

    QTextDocument second;
    plat::rtf::read(written, &second);
    const QList<Paragraph> before = contentOf(first);
    const QList<Paragraph> after = contentOf(second);
    if (before != after) {
        FUZZ_CHECK(shown(before) == shown(after), shown(before), shown(after), written);
        FUZZ_CHECK(before == after, written);
    }
    // Writing the second reading may differ from the first RTF only where the first
    // document held formatting without any text to carry it; what it reads as may not.
    QTextDocument third;
    plat::rtf::read(plat::rtf::write(&second), &third);
    FUZZ_CHECK(contentOf(third) == after, written);
    return 0;
}
