// Fuzz target for the disk-path rule. The input describes a chain of nodes from
// the store root down: per node one byte of markers (bit 0 $Folder, 1 $Country,
// 2 $Market, 3 $Markup, 4 $OHLCvs, 5 $EventSet, 6 $ShadeSet, 7 $TimeSet), one
// length byte and that many bytes of UTF-8 name. The path of every node must be
// a refusal (an error event) or a path inside the store folder with no "."
// or ".." component.
#include "Qelpevent.h"
#include "ZQStore.h"

#include <QDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString folder = QStringLiteral("/store/F.Prices");
    static const QString markers[] = {ZQSKey::Folder, ZQSKey::Country, ZQSKey::Market, ZQSKey::Markup,
                                      ZQSKey::OHLCvs, ZQSKey::EventSet, ZQSKey::ShadeSet, ZQSKey::TimeSet};
    DovraField root(QStringLiteral("F"));
    root.r_Attr().DeclareItem(ZQSKey::ZQStore);
    if (size > 0 && (data[0] & 1))
        root.r_Attr().DeclareItem(ZQSKey::Root);
    DovraField cur = root;
    size_t i = size > 0 ? 1 : 0;
    for (int depth = 0; i + 2 <= size && depth < 64; ++depth) {
        const uint8_t bits = data[i];
        const size_t len = std::min<size_t>(data[i + 1], size - i - 2);
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data + i + 2), qsizetype(len));
        i += 2 + len;
        DovraField node = cur.r_Desc().PushBack(name.isEmpty() ? QStringLiteral("x") : name);
        if (name.isEmpty())
            node.r_name().c_name(QString());
        for (int b = 0; b < 8; ++b)
            if (bits & (1u << b))
                node.r_Attr().DeclareItem(markers[b]);
        cur = node;
        try {
            const QString path = ZQStore::DatasetPath(folder, node);
            if (!path.startsWith(folder + u'/') && path != folder)
                std::abort();
            if (QDir::cleanPath(path) != path)
                std::abort();
            for (const QString& part : path.mid(folder.size()).split(u'/', Qt::SkipEmptyParts))
                if (part == u"." || part == u"..")
                    std::abort();
        } catch (const Qelpevent&) {
            // refused: fine
        }
    }
    return 0;
}
