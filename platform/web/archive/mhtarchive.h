#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace plat {

// One resource of a web archive, its transfer encoding already undone.
struct MhtPart
{
    QByteArray mimeType; // "text/html", "image/jpeg": lower case, without parameters
    QByteArray charset;  // the Content-Type's charset parameter, lower case; empty when absent
    QString location;    // Content-Location as written, backslashes turned into slashes
    QString contentId;   // Content-ID without its angle brackets
    QByteArray data;
};

// A web archive (.mht, .mhtml): a MIME message whose parts are a page and the pictures
// and style sheets it uses. Office suites write file:///C:/... locations, quoted-printable
// and windows-1251; browsers write http locations, base64 and UTF-8; some tools write
// bare LF line ends or refer to parts by cid:. All of them read alike here.
class MhtArchive
{
public:
    // Reads and parses the file. Throws plat::Error naming the full path when the file
    // cannot be read or is not a web archive.
    static MhtArchive read(const QString& path);
    // Parses archive bytes; `source` names them in error messages.
    static MhtArchive parse(const QByteArray& bytes, const QString& source);

    const QList<MhtPart>& parts() const { return m_parts; }
    // The page shown when the archive is opened: the part named by the multipart/related
    // "start" parameter, otherwise the first page (HTML) part, otherwise the first part.
    int rootIndex() const { return m_root; }
    const MhtPart& root() const { return m_parts.at(m_root); }

    // The part whose Content-ID is `id` (angle brackets optional); exact match first,
    // then ignoring letter case. -1 when there is none.
    int findContentId(const QString& id) const;
    // The address path of a part (see mhtLocationPath), with "?query" when its location
    // has one; parts without a location get "/-/part/<index>".
    QString partPath(int index) const { return m_paths.at(index); }
    // The part at an address path: exact match first, then ignoring letter case (the
    // archives come from systems where names are not case-sensitive), then the only part
    // whose file name is the path's last segment (unless `byFileName` is false), so a
    // reference from the site root ("/img/a.gif") or a sloppy relative one still finds
    // its picture. -1 when none.
    int findPath(const QString& pathWithQuery, bool byFileName = true) const;

private:
    QList<MhtPart> m_parts;
    QStringList m_paths;
    int m_root = 0;
};

// Where a part's location lives inside an archive's address space: the path
// "/<scheme>/<host or ->/<path>" (file:///C:/a/b.htm gives "/file/-/C:/a/b.htm",
// http://site/p/i.gif gives "/http/site/p/i.gif"), so that addresses in a page that are
// relative to its location lead to the parts stored beside it. A relative location is
// resolved against `base` (the root page's location) first. A query is kept after "?".
// Empty when the location is empty.
QString mhtLocationPath(const QString& location, const QString& base = {});

} // namespace plat
