/*
 * Turns the bytes of a MIME web archive into a flat list of decoded parts, the index of the page
 * to show and one address path per part, then answers lookups by Content-ID or by path. Reading a
 * file only loads its bytes; parsing has GMime build a message tree, flattens the tree, picks the
 * root and derives the paths last, because relative locations are resolved against the root's
 * location. The part list and the path list run in parallel, so an index found through one is
 * valid in the other. The parts hold copies of the data, so nothing of GMime's outlives the parse.
 */
#include "web/archive/mhtarchive.h"

#include "app/error.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <gmime/gmime.h>

namespace plat {

namespace {

// GMime must be initialised before its other functions are used. The function-local static runs
// the lambda on the first call only, even if several threads parse their first archive at once.
void initGMime()
{
    static const bool done = [] {
        g_mime_init();
        return true;
    }();
    Q_UNUSED(done);
}

// Owns one GObject reference for the scope it lives in.
template <class T> class Ref
{
public:
    explicit Ref(T* object) : m_object(object) {}
    ~Ref()
    {
        if (m_object) g_object_unref(m_object);
    }
    // A copy would hold the same pointer and drop the one reference twice.
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object;
};

QString stripAngles(QString id)
{
    id = id.trimmed();
    // The brackets go only as a pair: "<x@y>" becomes "x@y", while "<x@y" stays as it is.
    if (id.startsWith(QLatin1Char('<')) && id.endsWith(QLatin1Char('>'))) id = id.mid(1, id.size() - 2);
    return id;
}

// Writes the content through GMime, which undoes the transfer encoding, into a memory stream. The
// byte array belongs to that stream, so it is copied into the result before the stream is
// released. A part without content gives empty data.
QByteArray decodedContent(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return {};
    Ref<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, out.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), int(bytes->len));
}

// The leaves of the MIME tree in document order: an archive is usually one flat
// multipart/related, but mail clients nest multipart/alternative inside it.
void collectParts(GMimeObject* object, QList<MhtPart>& parts)
{
    // The children are borrowed from their parent, so they are not wrapped in Ref: releasing them
    // here would take away references the tree still holds.
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            collectParts(g_mime_multipart_get_part(multipart, i), parts);
        return;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner && g_mime_message_get_mime_part(inner))
            collectParts(g_mime_message_get_mime_part(inner), parts);
        return;
    }
    if (!GMIME_IS_PART(object)) return;

    GMimePart* leaf = GMIME_PART(object);
    MhtPart part;
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (type) {
        // GMime allocates this string for the caller, hence the g_free after copying it.
        char* mime = g_mime_content_type_get_mime_type(type);
        part.mimeType = QByteArray(mime).toLower();
        g_free(mime);
        part.charset = QByteArray(g_mime_content_type_get_parameter(type, "charset")).trimmed().toLower();
    }
    part.location = QString::fromUtf8(g_mime_part_get_content_location(leaf)).trimmed();
    part.location.replace(QLatin1Char('\\'), QLatin1Char('/'));
    part.contentId = stripAngles(QString::fromUtf8(g_mime_object_get_content_id(object)));
    part.data = decodedContent(leaf);
    parts.append(part);
}

QString lastSegment(const QString& pathWithQuery)
{
    // The query goes first because it may hold slashes itself: "/http/site/a.gif?u=x/y" gives
    // "a.gif", not "y".
    const QString path = pathWithQuery.section(QLatin1Char('?'), 0, 0);
    return path.section(QLatin1Char('/'), -1);
}

} // namespace

QString mhtLocationPath(const QString& location, const QString& base)
{
    auto normalised = [](QString text) {
        text = text.trimmed();
        text.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // A bare Windows path ("C:/dir/a.htm") would read as an address of scheme "c".
        static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
        if (drive.match(text).hasMatch()) text.prepend(QStringLiteral("file:///"));
        return text;
    };
    const QString text = normalised(location);
    if (text.isEmpty()) return {};

    QUrl url(text, QUrl::TolerantMode);
    if (url.isRelative()) {
        const QUrl baseUrl(normalised(base), QUrl::TolerantMode);
        if (!baseUrl.isEmpty() && !baseUrl.isRelative()) url = baseUrl.resolved(url);
    }
    QString result;
    // Still relative means there was no absolute base to resolve against. Scheme and host are both
    // written as "-", and leading slashes are removed so that "/img/a.gif" and "img/a.gif" both
    // give "/-/-/img/a.gif".
    if (url.isRelative()) {
        QString path = url.path(QUrl::FullyDecoded);
        while (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        result = QStringLiteral("/-/-/") + path;
    } else {
        const QString host = url.host(QUrl::FullyDecoded);
        QString path = url.path(QUrl::FullyDecoded);
        if (!path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
        result = QLatin1Char('/') + url.scheme().toLower() + QLatin1Char('/') +
                 (host.isEmpty() ? QStringLiteral("-") : host) + path;
    }
    if (url.hasQuery()) result += QLatin1Char('?') + url.query(QUrl::FullyDecoded);
    return result;
}

MhtArchive MhtArchive::read(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    QFile file(full);
    if (!file.exists()) throw Error(QStringLiteral("Не найден веб-архив: %1").arg(full));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось открыть веб-архив %1: %2").arg(full, file.errorString()));
    return parse(file.readAll(), full);
}

MhtArchive MhtArchive::parse(const QByteArray& bytes, const QString& source)
{
    initGMime();
    auto fail = [&](const QString& reason) {
        return Error(QStringLiteral("Файл %1 не является веб-архивом: %2").arg(source, reason));
    };

    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    // Headers written as raw 8-bit text (an office suite's file names) come in the
    // archive's own code page, which the headers do not name.
    GMimeParserOptions* options = g_mime_parser_options_new();
    const char* fallback[] = {"utf-8", "windows-1251", nullptr};
    g_mime_parser_options_set_fallback_charsets(options, fallback);
    Ref<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), options));
    g_mime_parser_options_free(options);

    if (!message) throw fail(QStringLiteral("нет заголовков MIME"));
    // Borrowed from the message, so the message has to stay alive until the parts have been
    // collected.
    GMimeObject* top = g_mime_message_get_mime_part(message.get());
    // Without a Content-Type of its own the text is not MIME at all (a page saved under
    // the wrong extension, or any other file); every archive writer names its type.
    if (!top || !g_mime_object_get_header(top, "Content-Type"))
        throw fail(QStringLiteral("нет заголовка Content-Type"));

    MhtArchive archive;
    collectParts(top, archive.m_parts);
    if (archive.m_parts.isEmpty()) throw fail(QStringLiteral("в нём нет ни одной части"));

    // -1 means not chosen yet. A "start" that matches no part leaves it at -1, so the search for
    // an HTML part still runs; index 0 is the last resort and is valid because an empty part list
    // was rejected above.
    archive.m_root = -1;
    const QString start = QString::fromUtf8(g_mime_object_get_content_type_parameter(top, "start"));
    if (!start.isEmpty()) archive.m_root = archive.findContentId(start);
    for (int i = 0; archive.m_root < 0 && i < archive.m_parts.size(); ++i) {
        if (archive.m_parts.at(i).mimeType == "text/html") archive.m_root = i;
    }
    if (archive.m_root < 0) archive.m_root = 0;

    const QString base = archive.root().location;
    for (int i = 0; i < archive.m_parts.size(); ++i) {
        const QString path = mhtLocationPath(archive.m_parts.at(i).location, base);
        // The fallback keeps the path list as long as the part list and gives a part without a
        // location an address: the part at index 3 becomes "/-/part/3".
        archive.m_paths << (path.isEmpty() ? QStringLiteral("/-/part/%1").arg(i) : path);
    }
    return archive;
}

int MhtArchive::findContentId(const QString& id) const
{
    const QString wanted = stripAngles(id);
    // Without this check an empty id would match the first part that has no Content-ID.
    if (wanted.isEmpty()) return -1;
    for (int i = 0; i < m_parts.size(); ++i) {
        if (m_parts.at(i).contentId == wanted) return i;
    }
    // A second pass, not a looser test in the first, so that an exact match late in the list wins
    // over an earlier one that differs in case.
    for (int i = 0; i < m_parts.size(); ++i) {
        if (m_parts.at(i).contentId.compare(wanted, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

int MhtArchive::findPath(const QString& pathWithQuery, bool byFileName) const
{
    for (int i = 0; i < m_paths.size(); ++i) {
        if (m_paths.at(i) == pathWithQuery) return i;
    }
    for (int i = 0; i < m_paths.size(); ++i) {
        if (m_paths.at(i).compare(pathWithQuery, Qt::CaseInsensitive) == 0) return i;
    }
    const QString name = lastSegment(pathWithQuery);
    if (!byFileName || name.isEmpty()) return -1;
    int found = -1;
    for (int i = 0; i < m_parts.size(); ++i) {
        // The generated "/-/part/3" is not a file name; without this skip a request ending in "/3"
        // could match it.
        if (m_parts.at(i).location.isEmpty()) continue;
        if (lastSegment(m_paths.at(i)).compare(name, Qt::CaseInsensitive) != 0) continue;
        if (found >= 0) return -1; // two pictures of that name: guessing could show the wrong one
        found = i;
    }
    return found;
}

} // namespace plat
