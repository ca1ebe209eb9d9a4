// Web archives: the MIME reader and the look-up of parts by address and Content-ID.

#include "app/error.h"
#include "fuzzcheck.h"
#include "web/archive/mhtarchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    plat::MhtArchive archive;
    try {
        archive = plat::MhtArchive::parse(fuzzcheck::bytes(data, size), QStringLiteral("fuzz.mht"));
    } catch (const plat::Error&) {
        return 0;
    }
    const int count = int(archive.parts().size());
    FUZZ_CHECK(count > 0);
    FUZZ_CHECK(archive.rootIndex() >= 0 && archive.rootIndex() < count, QString::number(archive.rootIndex()));

    for (int i = 0; i < count; ++i) {
        const plat::MhtPart& part = archive.parts().at(i);
        // Every part can be found at its own address: itself, or an earlier part of the
        // same address.
        const QString path = archive.partPath(i);
        FUZZ_CHECK(!path.isEmpty());
        const int atPath = archive.findPath(path, false);
        FUZZ_CHECK(atPath >= 0 && atPath <= i && archive.partPath(atPath) == path, path);
        const int byName = archive.findPath(path);
        FUZZ_CHECK(byName >= 0 && byName <= i, path);

        const QString& id = part.contentId;
        if (!id.isEmpty() && id == id.trimmed() && !(id.startsWith(u'<') && id.endsWith(u'>'))) {
            const int byId = archive.findContentId(id);
            FUZZ_CHECK(byId >= 0 && byId <= i && archive.parts().at(byId).contentId == id, id);
            const int bracketed = archive.findContentId(u'<' + id + u'>');
            FUZZ_CHECK(bracketed == byId, id);
        }
        FUZZ_CHECK(part.mimeType == part.mimeType.toLower(), QString::fromLatin1(part.mimeType));
        FUZZ_CHECK(!part.location.contains(u'\\'), part.location);
    }
    return 0;
}
