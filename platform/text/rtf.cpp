/*
 * Turns stored RTF into a QTextDocument and a QTextDocument back into RTF; stored text that does
 * not begin as RTF is loaded as plain text. On reading, a scanner walks the source once, and the
 * formatting in force is saved at each opening brace and restored at the closing one. Escaped
 * bytes collect in one buffer, are decoded by code page into a second buffer of equally formatted
 * text, and from there enter the document, so each buffer has to be emptied before the state it
 * depends on changes. On writing, colours are gathered first because the text refers to them by
 * table index, then the blocks are written one by one with only the formatting that changes. Both
 * directions share the same character and paragraph property structs, which keeps units and
 * defaults the same on either side.
 */
#include "text/rtf.h"

#include "app/error.h"
#include "text/encoding.h"

#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat::rtf {

namespace {

// Character formatting as RTF sees it. A zero size or colour means "not given": the text
// then takes the size and colour of the widget that shows it, as in a Windows rich-text box.
struct CharProps
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool hidden = false;
    int halfPoints = 0;
    int color = 0; // index into the colour table; 0 is the automatic colour
    bool operator==(const CharProps&) const = default;
};

// Paragraph formatting; indents are in twips (1/1440 inch).
struct ParaProps
{
    enum Align { Left, Center, Right, Justify };
    Align align = Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    bool rightToLeft = false;
    bool operator==(const ParaProps&) const = default;
};

// Twips to the document's pixels: a screen shows 96 pixels to the inch, 1440 twips.
constexpr double kTwipsPerPixel = 15.0;

// Sets only what differs from the defaults, so an ordinary paragraph yields an empty format and
// keeps the look of the document showing it. Twips become pixels here: \li720 gives a left margin
// of 720 / 15 = 48.
QTextBlockFormat toBlockFormat(const ParaProps& para)
{
    QTextBlockFormat format;
    switch (para.align) {
    case ParaProps::Left:
        break;
    case ParaProps::Center:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case ParaProps::Right:
        format.setAlignment(Qt::AlignRight);
        break;
    case ParaProps::Justify:
        format.setAlignment(Qt::AlignJustify);
        break;
    }
    if (para.leftIndent) format.setLeftMargin(para.leftIndent / kTwipsPerPixel);
    if (para.rightIndent) format.setRightMargin(para.rightIndent / kTwipsPerPixel);
    if (para.firstIndent) format.setTextIndent(para.firstIndent / kTwipsPerPixel);
    if (para.rightToLeft) format.setLayoutDirection(Qt::RightToLeft);
    return format;
}

// The inverse of toBlockFormat, used when writing. Rounding brings back the twips that the
// division spread over a fraction: 100 twips are stored as 6.67 pixels, and 6.67 times 15 rounds
// to 100 again.
ParaProps fromBlockFormat(const QTextBlockFormat& format)
{
    ParaProps para;
    // Vertical alignment bits are masked off; what matches none of the tests below stays Left, the
    // default of ParaProps.
    const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignJustify)
        para.align = ParaProps::Justify;
    else if (align & Qt::AlignHCenter)
        para.align = ParaProps::Center;
    else if (align & (Qt::AlignRight | Qt::AlignTrailing))
        para.align = ParaProps::Right;
    para.leftIndent = qRound(format.leftMargin() * kTwipsPerPixel);
    para.rightIndent = qRound(format.rightMargin() * kTwipsPerPixel);
    para.firstIndent = qRound(format.textIndent() * kTwipsPerPixel);
    para.rightToLeft = format.layoutDirection() == Qt::RightToLeft;
    return para;
}

// ---------------------------------------------------------------------------------------
// Reader

enum class Destination { Text, FontTable, ColorTable };

// Everything a brace group saves and restores. Whatever must outlive a group, such as the colour
// table or the code pages of the fonts, is kept in the Reader instead.
struct GroupState
{
    CharProps chars;
    ParaProps para;
    int font = 0;
    int fallbackCount = 1; // \ucN: characters that follow a \uN for readers without Unicode
    Destination destination = Destination::Text;
};

// The meanings the reader acts on. Several RTF words may share one: \par, \sect, \page and \row
// all end a paragraph, and \cell acts as a tab, so a table reads as lines of tabbed text.
enum class Word {
    Par,
    Pard,
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Hidden,
    FontSize,
    ColorIndex,
    Font,
    DefaultFont,
    AnsiCodePage,
    Unicode,
    UnicodeSkip,
    Tab,
    Line,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    RtlPar,
    LtrPar,
    Binary,
    FontTable,
    ColorTable,
    Red,
    Green,
    Blue,
    FontCharset,
    CodePage,
    SkipDestination,
    Symbol
};

// What a control word's name leads to in the table; the symbol stays 0 for words that do not stand
// for a character.
struct WordInfo
{
    Word word;
    char16_t symbol = 0; // for Word::Symbol
};

// The table is built on the first call and shared by later ones. Its keys are views of string
// literals, which live as long as the program; a name built at run time must not be added as a
// key. Names are matched with their case.
const std::unordered_map<std::string_view, WordInfo>& words()
{
    static const std::unordered_map<std::string_view, WordInfo> table = [] {
        std::unordered_map<std::string_view, WordInfo> t = {
            {"par", {Word::Par}},
            {"sect", {Word::Par}},
            {"page", {Word::Par}},
            {"row", {Word::Par}},
            {"pard", {Word::Pard}},
            {"plain", {Word::Plain}},
            {"b", {Word::Bold}},
            {"i", {Word::Italic}},
            {"ul", {Word::Underline}},
            {"ulnone", {Word::UnderlineNone}},
            {"v", {Word::Hidden}},
            {"fs", {Word::FontSize}},
            {"cf", {Word::ColorIndex}},
            {"f", {Word::Font}},
            {"deff", {Word::DefaultFont}},
            {"ansicpg", {Word::AnsiCodePage}},
            {"u", {Word::Unicode}},
            {"uc", {Word::UnicodeSkip}},
            {"tab", {Word::Tab}},
            {"cell", {Word::Tab}},
            {"line", {Word::Line}},
            {"ql", {Word::AlignLeft}},
            {"qc", {Word::AlignCenter}},
            {"qr", {Word::AlignRight}},
            {"qj", {Word::AlignJustify}},
            {"li", {Word::LeftIndent}},
            {"ri", {Word::RightIndent}},
            {"fi", {Word::FirstIndent}},
            {"rtlpar", {Word::RtlPar}},
            {"ltrpar", {Word::LtrPar}},
            {"bin", {Word::Binary}},
            {"fonttbl", {Word::FontTable}},
            {"colortbl", {Word::ColorTable}},
            {"red", {Word::Red}},
            {"green", {Word::Green}},
            {"blue", {Word::Blue}},
            {"fcharset", {Word::FontCharset}},
            {"cpg", {Word::CodePage}},
            {"emdash", {Word::Symbol, 0x2014}},
            {"endash", {Word::Symbol, 0x2013}},
            {"bullet", {Word::Symbol, 0x2022}},
            {"lquote", {Word::Symbol, 0x2018}},
            {"rquote", {Word::Symbol, 0x2019}},
            {"ldblquote", {Word::Symbol, 0x201C}},
            {"rdblquote", {Word::Symbol, 0x201D}},
            {"emspace", {Word::Symbol, 0x2003}},
            {"enspace", {Word::Symbol, 0x2002}},
            {"qmspace", {Word::Symbol, 0x2005}},
        };
        // Every kind of underline (dotted, double, wave...) shows as a plain underline;
        // \ulc is the underline colour, not an underline.
        for (std::string_view name :
             {"uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
              "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            t.emplace(name, WordInfo{Word::Underline});
        // Destinations whose contents are not text to show. Ignorable destinations marked
        // with \* are skipped whatever their name, so only the older unmarked ones are here.
        for (std::string_view name : {"stylesheet",
                                      "info",
                                      "pict",
                                      "header",
                                      "headerl",
                                      "headerr",
                                      "headerf",
                                      "footer",
                                      "footerl",
                                      "footerr",
                                      "footerf",
                                      "footnote",
                                      "annotation",
                                      "atnid",
                                      "atnauthor",
                                      "atndate",
                                      "object",
                                      "objdata",
                                      "fldinst",
                                      "listtable",
                                      "listoverridetable",
                                      "revtbl",
                                      "rsidtbl",
                                      "xmlnstbl",
                                      "themedata",
                                      "colorschememapping",
                                      "datastore",
                                      "latentstyles",
                                      "pgdsctbl",
                                      "nonshppict",
                                      "private",
                                      "txe",
                                      "xe",
                                      "tc",
                                      "filetbl",
                                      "generator",
                                      "userprops",
                                      "docvar",
                                      "template",
                                      "fchars",
                                      "lchars",
                                      "pnseclvl",
                                      "buptim",
                                      "creatim",
                                      "revtim",
                                      "printim",
                                      "author",
                                      "title",
                                      "subject",
                                      "operator",
                                      "keywords",
                                      "comment",
                                      "doccomm",
                                      "company",
                                      "manager"})
            t.emplace(name, WordInfo{Word::SkipDestination});
        return t;
    }();
    return table;
}

// The code page of a font's \fcharset. Western (0), default (1) and symbol (2) fonts give
// 0: their bytes are read with the document's \ansicpg. Russian documents from other tools
// often declare a Western font for Cyrillic bytes and rely on \ansicpg1251, and reading
// those as Western would turn every letter into accented Latin.
int codePageOfCharset(int charset)
{
    // Numbers not listed end in 0 as well, and currentCodePage reads 0 as "use the document's
    // page". A font declared with \fcharset238 has its bytes read as 1250, while one with
    // \fcharset0 follows \ansicpg.
    switch (charset) {
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return 0;
    }
}

// Accepts both letter cases; -1 tells hexByte that the escape is damaged.
int hexValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only Latin letters may belong to a control word. With a general letter test, a Cyrillic letter
// standing directly after \b would be swallowed into the word's name.
bool isAsciiLetter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads one RTF text into one document and is used for a single run. Text passes through two
// buffers: m_bytes holds \'hh bytes not yet decoded, m_text holds decoded characters of one
// formatting not yet inserted. flushBytes moves the first into the second, flushText the second
// into the document, and this order keeps the characters in sequence.
class Reader
{
public:
    Reader(QStringView rtf, QTextDocument* document) : m_in(rtf), m_cursor(document) {}

    // The edit block joins the many small insertions into one change. finish and endEditBlock come
    // after the catch, so a text cut short by an exception still gets its buffered part inserted
    // and the edit block is closed.
    void run()
    {
        m_colors.push_back(QColor());                   // \cf0 before any table: automatic colour
        m_pos = qMax<qsizetype>(0, m_in.indexOf(u'{')); // blanks before the opening brace are no text
        m_cursor.beginEditBlock();
        try {
            parse();
        } catch (const std::exception&) {
            // Out of memory in a huge damaged text: keep what was read so far.
        }
        finish();
        m_cursor.endEditBlock();
    }

private:
    // The main loop; each branch moves m_pos forward by at least one character, so damaged input
    // cannot hold it in place. Input that ends without its closing braces simply ends the loop,
    // and finish handles the rest.
    void parse()
    {
        const qsizetype size = m_in.size();
        while (m_pos < size) {
            const char16_t c = m_in[m_pos].unicode();
            if (c == '\\') {
                ++m_pos;
                controlSequence();
            } else if (c == '{') {
                ++m_pos;
                // Bytes before a brace belong to the state outside it, so they are decoded before
                // that state can change.
                flushBytes();
                // Fallback characters do not reach across a brace. Without this reset a missing
                // fallback would eat the first letters of the next group.
                m_fallbackLeft = 0;
                // A copy is saved and m_state carries on unchanged: a group starts with the
                // formatting of the one around it.
                m_stack.push_back(m_state);
            } else if (c == '}') {
                ++m_pos;
                flushBytes();
                m_fallbackLeft = 0;
                // The closing brace of the outermost group ends the document; anything after
                // it (Windows adds a NUL) is not part of the text.
                if (m_stack.size() <= 1) return;
                leaveGroup();
            } else if (c == '\r' || c == '\n') {
                ++m_pos; // line breaks in RTF source are only there to keep lines short
            } else {
                textRun();
            }
        }
    }

    // Restores formatting, font, fallback count and destination in one step. The stack must not be
    // empty; both callers make sure it holds more than the outermost entry.
    void leaveGroup()
    {
        // A last colour without its closing semicolon is still entered, so that \cf numbers
        // referring to it find it.
        if (m_state.destination == Destination::ColorTable && m_colorHasValue) endColorEntry();
        m_state = m_stack.back();
        m_stack.pop_back();
    }

    // Plain characters up to the next control character, taken as one piece.
    void textRun()
    {
        // Bytes collected earlier stand before this run in the text, so they go into m_text first.
        flushBytes();
        const qsizetype size = m_in.size();
        qsizetype end = m_pos;
        while (end < size) {
            const char16_t c = m_in[end].unicode();
            if (c == '\\' || c == '{' || c == '}' || (c < 0x20 && c != '\t')) break;
            ++end;
        }
        // Without this step parse would call back here for the same character forever, since none
        // of its other branches takes it.
        if (end == m_pos) {
            ++m_pos; // a stray control character in the source
            return;
        }
        QStringView run = m_in.sliced(m_pos, end - m_pos);
        m_pos = end;
        if (m_fallbackLeft > 0) {
            const qsizetype skipped = qMin<qsizetype>(m_fallbackLeft, run.size());
            m_fallbackLeft -= int(skipped);
            run = run.sliced(skipped);
        }
        if (run.isEmpty()) return;
        switch (m_state.destination) {
        case Destination::Text:
            // Plain characters are already Unicode in the source string; only \'hh bytes go
            // through a code page.
            appendText(run);
            break;
        case Destination::ColorTable:
            for (QChar ch : run)
                if (ch == u';') endColorEntry();
            break;
        case Destination::FontTable:
            break; // font names: the widget's font is used
        }
    }

    // Called with m_pos just past the backslash. Sorts out the three forms: a word of letters, a
    // \'hh byte, and a single symbol.
    void controlSequence()
    {
        // A backslash as the very last character has nothing after it to read.
        if (m_pos >= m_in.size()) return;
        const char16_t c = m_in[m_pos].unicode();
        if (isAsciiLetter(c)) {
            controlWord();
            return;
        }
        ++m_pos;
        if (c == '\'') {
            // Branches off before flushBytes on purpose: flushing between two neighbouring bytes
            // would tear a two-byte letter apart.
            hexByte();
            return;
        }
        flushBytes();
        if (c == '*') {
            skipGroup(); // an ignorable destination: a reader that does not know it skips it
            return;
        }
        // An escaped symbol counts as one fallback character, whatever it stands for.
        if (m_fallbackLeft > 0) {
            --m_fallbackLeft;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            symbol(QChar(c));
            break;
        case '~':
            symbol(QChar(0x00A0));
            break;
        case '-':
            symbol(QChar(0x00AD));
            break;
        case '_':
            symbol(QChar(0x2011));
            break;
        case '\r':
        case '\n':
            // A backslash before a line break means the same as \par. With CR LF the CR ends the
            // paragraph here and parse drops the LF, so there is just one break.
            if (m_state.destination == Destination::Text) paragraphEnd();
            break;
        case '\t':
            symbol(QChar(u'\t'));
            break;
        default:
            break; // \| \: and other formula or index marks
        }
    }

    // Inside the font and colour tables a symbol is not document text and is dropped.
    void symbol(QChar ch)
    {
        if (m_state.destination == Destination::Text) appendText(QStringView(&ch, 1));
    }

    // Adds one \'hh byte to m_bytes without decoding it: \'e0 gives 14 * 16 + 0 = 224. Decoding
    // waits until something other than a byte comes along.
    void hexByte()
    {
        const qsizetype size = m_in.size();
        const int high = m_pos < size ? hexValue(m_in[m_pos]) : -1;
        const int low = m_pos + 1 < size ? hexValue(m_in[m_pos + 1]) : -1;
        if (high < 0 || low < 0) return; // a damaged escape: drop it, keep what follows
        m_pos += 2;
        if (m_fallbackLeft > 0) {
            --m_fallbackLeft;
            return;
        }
        if (m_state.destination != Destination::Text) return;
        // Consecutive bytes are decoded together: in the Far-East code pages one letter
        // takes two bytes.
        const int codePage = currentCodePage();
        // One decodeBytes call covers one code page, so bytes of another page close the piece
        // collected so far.
        if (!m_bytes.isEmpty() && codePage != m_bytesCodePage) flushBytes();
        m_bytesCodePage = codePage;
        m_bytes.append(char(high * 16 + low));
    }

    // Reads a name, an optional signed number and one closing space, then looks the name up and
    // applies it. The order of the steps after the lookup matters: binary data first, then the
    // byte buffer, then fallback counting, then the meaning.
    void controlWord()
    {
        const qsizetype size = m_in.size();
        char name[33];
        int length = 0;
        while (m_pos < size && isAsciiLetter(m_in[m_pos].unicode())) {
            // Letters past the 32nd are stepped over but not stored, so a damaged long word is
            // still consumed whole. The names in the table are all shorter, so a name cut this way
            // matches none of them.
            if (length < 32) name[length++] = char(m_in[m_pos].unicode());
            ++m_pos;
        }
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        // A minus sign belongs to the word only when a digit follows; otherwise it is text, as in
        // "\b-".
        if (m_pos + 1 < size && m_in[m_pos] == u'-' && m_in[m_pos + 1].isDigit()) {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < size && m_in[m_pos].unicode() >= '0' && m_in[m_pos].unicode() <= '9') {
            // Ten digits cannot overflow a long long, and the clamp below brings the value into
            // int range. Further digits are consumed without being counted, so they do not turn up
            // as text.
            if (digits++ < 10) param = param * 10 + (m_in[m_pos].unicode() - '0');
            hasParam = true;
            ++m_pos;
        }
        if (negative) param = -param;
        param = std::clamp<long long>(param, INT_MIN, INT_MAX);
        // Only one space is taken: in "\b  x" the second one is part of the text.
        if (m_pos < size && m_in[m_pos] == u' ') ++m_pos; // the space that ends a control word belongs to it

        const std::string_view key(name, size_t(length));
        const auto found = words().find(key);
        if (found != words().end() && found->second.word == Word::Binary) {
            // Raw binary data follows; it may hold braces, so it is stepped over by count.
            m_pos = qMin(size, m_pos + qMax(0LL, param));
            return;
        }
        // Must come before apply: the collected bytes belong to the formatting and font in force
        // before this word.
        flushBytes();
        // A whole control word counts as one fallback character and is then not carried out.
        if (m_fallbackLeft > 0) {
            --m_fallbackLeft;
            return;
        }
        if (found == words().end())
            return; // a control word without meaning here (fonts, spacing, view settings)
        apply(found->second, hasParam, int(param));
    }

    // Carries out a known word. The destination decides first: inside a colour or font table only
    // that table's own words and skipped groups have an effect, so formatting words there do not
    // touch the text state.
    void apply(const WordInfo& info, bool hasParam, int param)
    {
        // Switches such as bold are on when given alone or with a nonzero number: \b and \b1 turn
        // it on, \b0 turns it off.
        const bool on = !hasParam || param != 0;
        GroupState& s = m_state;
        if (s.destination == Destination::ColorTable) {
            switch (info.word) {
            case Word::Red:
                m_red = qBound(0, param, 255);
                m_colorHasValue = true;
                break;
            case Word::Green:
                m_green = qBound(0, param, 255);
                m_colorHasValue = true;
                break;
            case Word::Blue:
                m_blue = qBound(0, param, 255);
                m_colorHasValue = true;
                break;
            case Word::SkipDestination:
                skipGroup();
                break;
            default:
                break;
            }
            return;
        }
        if (s.destination == Destination::FontTable) {
            switch (info.word) {
            case Word::Font:
                m_fontEntry = param;
                break;
            case Word::FontCharset:
                m_fontCodePages.insert(m_fontEntry, codePageOfCharset(param));
                break;
            case Word::CodePage:
                // Replaces an entry made by \fcharset for the same font if it comes later, since
                // both write to the same key.
                m_fontCodePages.insert(m_fontEntry, param);
                break;
            case Word::SkipDestination:
                skipGroup();
                break;
            default:
                break;
            }
            return;
        }
        switch (info.word) {
        case Word::Par:
            paragraphEnd();
            break;
        case Word::Pard:
            s.para = ParaProps();
            break;
        case Word::Plain:
            s.chars = CharProps();
            // The font matters only for its code page: after \plain, bytes are read with the page
            // of the default font again.
            s.font = m_defaultFont;
            break;
        case Word::Bold:
            s.chars.bold = on;
            break;
        case Word::Italic:
            s.chars.italic = on;
            break;
        case Word::Underline:
            s.chars.underline = on;
            break;
        case Word::UnderlineNone:
            s.chars.underline = false;
            break;
        case Word::Hidden:
            s.chars.hidden = on;
            break;
        case Word::FontSize:
            // \fs alone is the RTF default of 12 points; sizes are kept to what a font can be.
            s.chars.halfPoints = hasParam ? (param > 0 ? qMin(param, 3276) : 0) : 24;
            break;
        case Word::ColorIndex:
            // The upper limit is not checked here; charFormat ignores an index beyond the table.
            s.chars.color = qMax(0, param);
            break;
        case Word::Font:
            s.font = param;
            break;
        case Word::DefaultFont:
            m_defaultFont = param;
            // Text before the first \f is in the default font, so it becomes the current one at
            // once.
            s.font = param;
            break;
        case Word::AnsiCodePage:
            if (param > 0) m_ansiCodePage = param;
            break;
        case Word::Unicode:
            if (hasParam) {
                // \u takes a signed 16-bit number; anything outside that is damage, not a letter.
                if (param >= -32768 && param <= 65535 && param != 0)
                    symbol(QChar(char16_t(param < 0 ? param + 65536 : param)));
                m_fallbackLeft = s.fallbackCount;
            }
            break;
        case Word::UnicodeSkip:
            s.fallbackCount = qBound(0, param, 16);
            break;
        case Word::Tab:
            symbol(QChar(u'\t'));
            break;
        case Word::Line:
            symbol(QChar::LineSeparator);
            break;
        case Word::Symbol:
            symbol(QChar(info.symbol));
            break;
        case Word::AlignLeft:
            s.para.align = ParaProps::Left;
            break;
        case Word::AlignCenter:
            s.para.align = ParaProps::Center;
            break;
        case Word::AlignRight:
            s.para.align = ParaProps::Right;
            break;
        case Word::AlignJustify:
            s.para.align = ParaProps::Justify;
            break;
        case Word::LeftIndent:
            s.para.leftIndent = param;
            break;
        case Word::RightIndent:
            s.para.rightIndent = param;
            break;
        case Word::FirstIndent:
            s.para.firstIndent = param;
            break;
        case Word::RtlPar:
            s.para.rightToLeft = true;
            break;
        case Word::LtrPar:
            s.para.rightToLeft = false;
            break;
        case Word::FontTable:
            // The destination belongs to the group state, so the closing brace of the table
            // switches back to text by itself.
            s.destination = Destination::FontTable;
            break;
        case Word::ColorTable:
            s.destination = Destination::ColorTable;
            // Drops the placeholder put in by run, because the table's own first entry takes index
            // 0. In "{\colortbl ;\red255\green0\blue0;}" the first semicolon adds the automatic
            // colour as 0 and the second adds red as 1.
            m_colors.clear();
            m_colorHasValue = false;
            break;
        case Word::SkipDestination:
            skipGroup();
            break;
        case Word::Red:
        case Word::Green:
        case Word::Blue:
        case Word::FontCharset:
        case Word::CodePage:
        case Word::Binary:
            break;
        }
    }

    // Called at each semicolon in the table; the order of the calls gives the \cf numbers. The
    // components go back to 0 so that an entry naming only \red does not inherit green or blue
    // from the one before.
    void endColorEntry()
    {
        // An entry with no colour words (the leading ";") is the automatic colour.
        m_colors.push_back(m_colorHasValue ? QColor(m_red, m_green, m_blue) : QColor());
        m_red = m_green = m_blue = 0;
        m_colorHasValue = false;
    }

    // Steps over the rest of the current group without looking at it; pictures and
    // objects can be most of a document, so this is a plain scan for the closing brace.
    void skipGroup()
    {
        const qsizetype size = m_in.size();
        // The opening brace of the group has been read already, so one closing brace is owed from
        // the start.
        int depth = 1;
        while (m_pos < size) {
            const char16_t c = m_in[m_pos++].unicode();
            if (c == '\\') {
                // Binary data may contain braces and backslashes that would upset the depth count,
                // so its bytes are jumped over by the number given, at most to the end of the
                // input.
                if (m_in.sliced(m_pos).startsWith(u"bin")) {
                    m_pos += 3;
                    long long count = 0;
                    while (m_pos < size && m_in[m_pos].isDigit() && count < INT_MAX)
                        count = count * 10 + (m_in[m_pos++].unicode() - '0');
                    if (m_pos < size && m_in[m_pos] == u' ') ++m_pos;
                    m_pos = qMin<qsizetype>(size, m_pos + count);
                } else if (m_pos < size) {
                    ++m_pos; // an escaped brace or backslash does not count
                }
            } else if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                break;
            }
        }
        // The scan has consumed the closing brace, so parse will not see it; the fallback reset
        // and the return to the outer state have to be done here instead.
        m_fallbackLeft = 0;
        if (m_stack.size() > 1)
            leaveGroup();
        else
            m_pos = size; // the outermost group itself was marked as one to skip
    }

    // A font missing from the font table and one stored with 0 are treated alike: both fall back
    // to the document's page.
    int currentCodePage() const
    {
        const int fontCodePage = m_fontCodePages.value(m_state.font, 0);
        return fontCodePage ? fontCodePage : m_ansiCodePage;
    }

    // Decodes the collected bytes into m_text. appendText uses the current state, so this has to
    // run before the formatting, the group or the destination changes.
    void flushBytes()
    {
        if (m_bytes.isEmpty()) return;
        appendText(decodeBytes(m_bytes, m_bytesCodePage));
        m_bytes.clear();
    }

    // Code pages are turned into names for iconv, for example 1250 into "CP1250"; 65001 is UTF-8.
    // A page that failed once is remembered, so later pieces go straight to windows-1251 instead
    // of failing again each time.
    QString decodeBytes(const QByteArray& bytes, int codePage)
    {
        if (codePage == 1251 || m_unknownCodePages.contains(codePage)) return decodeCp1251(bytes);
        const QByteArray charset =
            codePage == 65001 ? QByteArray("UTF-8") : "CP" + QByteArray::number(codePage);
        try {
            return decodeCharset(bytes, charset.constData());
        } catch (const Error&) {
            // A code page this system cannot convert: the course-ware is Russian, so the
            // Cyrillic code page is the best guess, and the text is still shown.
            m_unknownCodePages.insert(codePage);
            return decodeCp1251(bytes);
        }
    }

    // The single way text gets into m_text. Hidden text is dropped before the pending break is
    // looked at, so a hidden tail after the last \par does not open a new paragraph.
    void appendText(QStringView text)
    {
        if (m_state.chars.hidden || text.isEmpty()) return;
        if (m_pendingBreak) {
            // The new paragraph starts with the formatting in force now; its own \par sets the
            // final one. m_text is empty at this point because paragraphEnd flushed it, so nothing
            // from the old paragraph slips into the new one.
            m_cursor.insertBlock(toBlockFormat(m_state.para), charFormat(m_state.chars));
            m_pendingBreak = false;
        }
        // m_text holds characters of a single formatting. Neighbouring pieces that look the same
        // are joined and inserted at once, even when control words stood between them.
        if (!m_text.isEmpty() && !(m_textProps == m_state.chars)) flushText();
        if (m_text.isEmpty()) m_textProps = m_state.chars;
        m_text += text;
    }

    void flushText()
    {
        if (m_text.isEmpty()) return;
        m_cursor.insertText(m_text, charFormat(m_textProps));
        m_text.clear();
    }

    // A paragraph takes the paragraph formatting in force at its \par. The break itself
    // waits for the next text: a Windows rich-text box ends every document with \par, and
    // that last one must not leave an empty line behind.
    void paragraphEnd()
    {
        // A break still pending means nothing was shown since the last \par, so this paragraph is
        // empty and needs its own block. "a\par\par b\par" gives three blocks: "a", an empty one
        // and "b"; the last break stays pending and is dropped.
        if (m_pendingBreak) m_cursor.insertBlock(QTextBlockFormat(), charFormat(m_state.chars));
        flushText();
        m_cursor.setBlockFormat(toBlockFormat(m_state.para));
        m_pendingBreak = true;
    }

    // Inserts what the buffers still hold. A last paragraph without \par gets its formatting here;
    // parse leaves the outermost group's state in place when it stops, so that formatting is still
    // known.
    void finish()
    {
        flushBytes();
        flushText();
        if (!m_pendingBreak) m_cursor.setBlockFormat(toBlockFormat(m_state.para));
    }

    // Sets only what was given, so a missing size or colour stays with the widget. Half-points
    // become points: \fs21 is 10.5. An index past the table, or one for an automatic colour,
    // leaves the colour unset.
    QTextCharFormat charFormat(const CharProps& props) const
    {
        QTextCharFormat format;
        if (props.bold) format.setFontWeight(QFont::Bold);
        if (props.italic) format.setFontItalic(true);
        if (props.underline) format.setFontUnderline(true);
        if (props.halfPoints > 0) format.setFontPointSize(props.halfPoints / 2.0);
        if (props.color > 0 && size_t(props.color) < m_colors.size() && m_colors[props.color].isValid())
            format.setForeground(m_colors[props.color]);
        return format;
    }

    // A view, not a copy: the string passed in has to live until run returns.
    QStringView m_in;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;

    GroupState m_state;
    // States of the enclosing groups; the first entry is pushed by the outermost opening brace.
    std::vector<GroupState> m_stack;
    int m_fallbackLeft = 0; // \uN fallback characters still to skip

    // Used until the document names its own page with \ansicpg.
    int m_ansiCodePage = 1251;
    int m_defaultFont = 0;
    // The font number last seen inside the font table; the \fcharset and \cpg that follow refer to
    // it.
    int m_fontEntry = 0;
    QHash<int, int> m_fontCodePages;
    QSet<int> m_unknownCodePages;

    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorHasValue = false;

    QByteArray m_bytes;
    // The page of the bytes now in m_bytes, kept because the current font may be another one by
    // the time they are decoded.
    int m_bytesCodePage = 1251;
    QString m_text;
    CharProps m_textProps;
    // While this is set m_text is empty: paragraphEnd flushes before setting it, and appendText
    // clears it before adding text.
    bool m_pendingBreak = false;
};

// ---------------------------------------------------------------------------------------
// Writer

class Writer
{
public:
    explicit Writer(const QTextDocument* document) : m_document(document) {}

    QString run()
    {
        // Has to come first: the table is written ahead of the text, and propsOf looks up colour
        // numbers in the finished list.
        collectColors();
        m_out.reserve(m_document->characterCount() * 2 + 256);
        m_out += QLatin1String("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
                               "{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}\n");
        if (!m_colors.isEmpty()) {
            // The semicolon standing alone is entry 0, the automatic colour, so the collected
            // colours count from 1.
            m_out += QLatin1String("{\\colortbl ;");
            for (QRgb rgb : std::as_const(m_colors))
                m_out += QStringLiteral("\\red%1\\green%2\\blue%3;")
                             .arg(qRed(rgb))
                             .arg(qGreen(rgb))
                             .arg(qBlue(rgb));
            m_out += QLatin1String("}\n");
        }
        m_out += QLatin1String("\\viewkind4\\uc1");

        bool first = true;
        for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
            const ParaProps para = fromBlockFormat(block.blockFormat());
            // RTF paragraph formatting carries over from one \par to the next, so an unchanged
            // paragraph needs no words. A changed one starts from \pard, which is why writePara
            // can leave the defaults out.
            if (first || !(para == m_para)) {
                word(QLatin1String("\\pard"));
                writePara(para);
                m_para = para;
            }
            if (first) word(QLatin1String("\\f0"));
            first = false;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid()) continue;
                setChars(propsOf(fragment.charFormat()));
                writeText(fragment.text());
            }
            // Written after the last block too; the reader drops that final break, so reading the
            // text back adds no empty line.
            word(QLatin1String("\\par"));
            m_out += u'\n';
            // The line break has already ended the word, and readers ignore it, so the next text
            // needs no separating space.
            m_afterWord = false;
        }
        m_out += u'}';
        return m_out;
    }

private:
    // Lists each distinct colour once, in the order of first use.
    void collectColors()
    {
        for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (hasColor(format) && !m_colors.contains(colorOf(format))) m_colors.append(colorOf(format));
            }
    }

    static bool hasColor(const QTextCharFormat& format)
    {
        return format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush;
    }

    // Transparency is left out, as the colour table has no place for it; two colours that differ
    // only in that share one entry.
    static QRgb colorOf(const QTextCharFormat& format)
    {
        const QColor color = format.foreground().color();
        return qRgb(color.red(), color.green(), color.blue());
    }

    // Turns a Qt character format into the terms of RTF. Weights from DemiBold up count as bold,
    // and a size is rounded to half-points: 10.5 points give 21. Without a point size the value
    // stays 0, "not given".
    CharProps propsOf(const QTextCharFormat& format) const
    {
        CharProps props;
        props.bold = format.fontWeight() >= QFont::DemiBold;
        props.italic = format.fontItalic();
        props.underline = format.fontUnderline();
        if (format.hasProperty(QTextFormat::FontPointSize))
            props.halfPoints = qMax(0, qRound(format.fontPointSize() * 2));
        // Entry 0 of the written table is the automatic colour, so the first colour in the list
        // has number 1.
        if (hasColor(format)) props.color = int(m_colors.indexOf(colorOf(format))) + 1;
        return props;
    }

    // Relies on run having written \pard just before: left alignment, zero indents and
    // left-to-right direction are then in force and are not written.
    void writePara(const ParaProps& para)
    {
        switch (para.align) {
        case ParaProps::Left:
            break;
        case ParaProps::Center:
            word(QLatin1String("\\qc"));
            break;
        case ParaProps::Right:
            word(QLatin1String("\\qr"));
            break;
        case ParaProps::Justify:
            word(QLatin1String("\\qj"));
            break;
        }
        if (para.rightToLeft) word(QLatin1String("\\rtlpar"));
        if (para.leftIndent) word(QLatin1String("\\li"), para.leftIndent);
        if (para.rightIndent) word(QLatin1String("\\ri"), para.rightIndent);
        if (para.firstIndent) word(QLatin1String("\\fi"), para.firstIndent);
    }

    // Emits only what changes from one run to the next, as a rich-text box does.
    void setChars(const CharProps& want)
    {
        // Only \plain brings back the widget's own size.
        if (m_chars.halfPoints != 0 && want.halfPoints == 0) {
            // \plain switches off everything else as well, so the tracked state is cleared and the
            // comparisons below write again what is still wanted. Going from bold 12 points to
            // bold without a size gives "\plain\b".
            word(QLatin1String("\\plain"));
            m_chars = CharProps();
        }
        if (want.bold != m_chars.bold) word(want.bold ? QLatin1String("\\b") : QLatin1String("\\b0"));
        if (want.italic != m_chars.italic) word(want.italic ? QLatin1String("\\i") : QLatin1String("\\i0"));
        if (want.underline != m_chars.underline)
            word(want.underline ? QLatin1String("\\ul") : QLatin1String("\\ulnone"));
        if (want.halfPoints != m_chars.halfPoints) word(QLatin1String("\\fs"), want.halfPoints);
        if (want.color != m_chars.color) word(QLatin1String("\\cf"), want.color);
        m_chars = want;
    }

    // Leaves the word open instead of adding a space. Whether one is needed depends on what
    // follows, and a backslash, a brace or a line break ends the word by itself.
    void word(QLatin1String name)
    {
        m_out += name;
        m_afterWord = true;
    }

    void word(QLatin1String name, int param)
    {
        m_out += name;
        m_out += QString::number(param);
        m_afterWord = true;
    }

    void writeText(const QString& text)
    {
        static const char hex[] = "0123456789abcdef";
        for (QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c == '\\' || c == '{' || c == '}') {
                m_out += u'\\';
                m_out += ch;
                m_afterWord = false;
            } else if (c == '\t') {
                word(QLatin1String("\\tab"));
            } else if (c == QChar::LineSeparator) {
                // Qt keeps a line break inside a paragraph as this character, and the reader turns
                // \line back into it.
                word(QLatin1String("\\line"));
            } else if (c < 0x20 || c == QChar::ObjectReplacementCharacter) {
                continue; // control characters and embedded objects have no text form here
            } else if (c < 0x80) {
                // Without the space a letter would run into the control word: "\b" and "a" would
                // read as a word "ba". The reader takes exactly one space away, so a space that
                // belongs to the text survives as the second one.
                if (m_afterWord) m_out += u' ';
                m_out += ch;
                m_afterWord = false;
            } else if (const int code = cp1251Code(ch); code >= 0) {
                m_out += QLatin1String("\\'");
                // The two hex digits of the byte: 0xE0 gives 14 and 0, written as \'e0.
                m_out += QLatin1Char(hex[code >> 4]);
                m_out += QLatin1Char(hex[code & 15]);
                m_afterWord = false;
            } else {
                // \u takes a signed 16-bit number; '?' is the one fallback character (\uc1).
                m_out += QLatin1String("\\u");
                // The counterpart of the reader's conversion: 55357 is written as -10179. A
                // character outside the basic plane comes out as two such numbers, one for each
                // surrogate half.
                m_out += QString::number(c > 32767 ? int(c) - 65536 : int(c));
                m_out += u'?';
                m_afterWord = false;
            }
        }
    }

    // Not owned; the document has to exist and stay unchanged while run works, because colours and
    // text are collected in separate passes.
    const QTextDocument* m_document;
    QString m_out;
    QList<QRgb> m_colors;
    // The character formatting a reader would have after the output so far; its defaults match the
    // state at the start of a document.
    CharProps m_chars;
    ParaProps m_para;
    // True while the output ends in a control word that a following letter, digit or space would
    // be taken into.
    bool m_afterWord = false;
};

} // namespace

// Blanks before the opening brace are allowed, as the reader skips them too. An empty or blank
// text is not RTF and is then loaded as plain text.
bool isRtf(const QString& stored)
{
    qsizetype i = 0;
    while (i < stored.size() && stored.at(i).isSpace())
        ++i;
    return QStringView(stored).sliced(i).startsWith(u"{\\rtf");
}

// Replaces the whole content of the document; a null document is left alone. Loading does not
// count as an edit: the modified flag is cleared at the end.
void read(const QString& rtf, QTextDocument* document)
{
    if (!document) return;
    // Building the text step by step must not fill the undo history of the box showing it.
    const bool undo = document->isUndoRedoEnabled();
    // Switched off before clear, so that removing the old content is not recorded either; the
    // earlier setting is put back once the text is in place.
    document->setUndoRedoEnabled(false);
    document->clear();
    if (isRtf(rtf)) {
        Reader(rtf, document).run();
    } else {
        document->setPlainText(rtf);
    }
    document->setUndoRedoEnabled(undo);
    document->setModified(false);
}

// Gives a null string for a null document. An empty document still gives a complete RTF text with
// one empty paragraph.
QString write(const QTextDocument* document)
{
    if (!document) return QString();
    return Writer(document).run();
}

// The same as read, with the document as the first argument.
void setStoredText(QTextDocument* document, const QString& stored)
{
    read(stored, document);
}

} // namespace plat::rtf
