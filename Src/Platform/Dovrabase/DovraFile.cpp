// The store-file image: header, name table and items in depth-first order.
//
//   header (32 bytes, little-endian)
//     0  8  magic "VDTREE\x1a\n"
//     8  2  format version (1)
//    10  2  flags: bit 0 data-store mode; other bits 0
//    12  4  0
//    16  8  content length in bytes
//    24  4  CRC-32C (Castagnoli) of the content
//    28  4  CRC-32C of header bytes 0..27
//   content
//     u32 name count, then per name: u32 UTF-16 unit count, the units
//     the root item, then recursively each item's attributes and children:
//       u32 name index, u8 type, u8 flags (bit 0: null), u8 child-list
//       permissions, u8 attribute-list permissions, the value unless null
//       (5: i32, 6: u32, 10: f64, 26: u32 count + UTF-16 units, 32/34: u32
//       count + bytes), u32 attribute count, u32 child count
//   The content must be consumed exactly.
#include "DovraField.h"
#include "DovraNodeImpl.h"
#include "DovraVersion.h"

#include <QHash>
#include <QtEndian>
#include <cstring>
#if defined(__x86_64__)
#include <nmmintrin.h>
#endif
#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace Dovra_detail {

namespace DovraFile_detail {

struct CrcTables
{
    quint32 t[8][256];
    CrcTables()
    {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (0x82F63B78u ^ (c >> 1)) : (c >> 1);
            t[0][i] = c;
        }
        for (quint32 i = 0; i < 256; ++i)
            for (int s = 1; s < 8; ++s)
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
};

const CrcTables& Tables()
{
    static const CrcTables tables;
    return tables;
}

constexpr char Magic[8] = {'V', 'D', 'T', 'R', 'E', 'E', '\x1a', '\n'};
constexpr int HeaderSize = 32;
constexpr int MinItemSize = 16;     // name, type/flags/permissions, two counts
constexpr int MaxDepth = 1000;

// The refusal of a tree nested too deep, the same words for a save and a load.
QString DepthRefusal() { return QStringLiteral("items nested deeper than %1 levels").arg(MaxDepth); }

// The reader keeps one frame per open item with items of its own: such an item
// at depth MaxDepth (the top at 0) is one too many.
bool NestsTooDeep(const Node* n, int depth)
{
    return depth >= MaxDepth && n->lists && (!n->lists->kids.empty() || !n->lists->attrs.empty());
}

// Buffers the content in chunks for the sink, keeping the running CRC.
class Writer
{
public:
    explicit Writer(ImageSink& sink) : m_sink(sink), m_buf(Chunk) { m_p = m_buf.data(); }
    bool ok() const { return m_ok; }
    quint32 crc() const { return m_crc; }

    void need(size_t n)
    {
        if (size_t(m_buf.data() + m_buf.size() - m_p) < n)
            flush();
    }
    void u8(quint8 v) { *m_p++ = char(v); }
    void u32(quint32 v)
    {
        qToLittleEndian(v, m_p);
        m_p += 4;
    }
    void f64(double d)
    {
        quint64 v;
        std::memcpy(&v, &d, 8);
        qToLittleEndian(v, m_p);
        m_p += 8;
    }
    void utf16(const QString& s)
    {
        need(4);
        u32(quint32(s.size()));
        if (size_t(s.size()) * 2 > Chunk) {
            flush();
            QByteArray le(s.size() * 2, Qt::Uninitialized);
            qToLittleEndian<quint16>(s.utf16(), s.size(), le.data());
            put(le.constData(), size_t(le.size()));
            return;
        }
        need(size_t(s.size()) * 2);
        qToLittleEndian<quint16>(s.utf16(), s.size(), m_p);
        m_p += s.size() * 2;
    }
    void bytes(const QByteArray& b)
    {
        need(4);
        u32(quint32(b.size()));
        if (size_t(b.size()) > Chunk / 4) {
            flush();
            put(b.constData(), size_t(b.size()));
            return;
        }
        need(size_t(b.size()));
        if (!b.isEmpty())
            std::memcpy(m_p, b.constData(), size_t(b.size()));
        m_p += b.size();
    }
    void flush()
    {
        put(m_buf.data(), size_t(m_p - m_buf.data()));
        m_p = m_buf.data();
    }

private:
    static constexpr size_t Chunk = 1 << 20;
    void put(const char* p, size_t n)
    {
        if (!n || !m_ok)
            return;
        m_crc = Crc32(p, n, m_crc);
        m_ok = m_sink.put(p, n);
    }
    ImageSink& m_sink;
    std::vector<char> m_buf;
    char* m_p;
    quint32 m_crc = 0;
    bool m_ok = true;
};

// Bytes one item takes in the image.
quint64 ItemSize(const Node* n)
{
    quint64 size = 16;
    if (!n->null) {
        switch (n->type) {
        case DovraType_Int:
        case DovraType_UInt: size += 4; break;
        case DovraType_Double: size += 8; break;
        case DovraType_WStr: size += 4 + quint64(n->v.arraySize()) * 2; break;
        case DovraType_Blob:
        case DovraType_Bars: size += 4 + quint64(n->v.arraySize()); break;
        default: break;
        }
    }
    return size;
}

// Blocks read from an image are copied into shared buffers, packed one after
// another, each block holding a reference on its buffer (as a slice of a
// QByteArray): a store has a million small blocks, and neither one heap block
// each nor the whole image (names and item records) is kept for them. Writing
// to a block detaches a private copy as for any shared QByteArray; its bytes
// are not followed by a zero.
class BlockArena
{
public:
    QByteArray take(const char* p, qsizetype n)
    {
        if (n == 0)
            return QByteArray();
        if (n > Large)
            return QByteArray(p, n);
        if (m_end - m_cur < n)
            refill();
        std::memcpy(m_cur, p, size_t(n));
        m_d->ref();
        QByteArray b(QByteArray::DataPointer(m_d, m_cur, n));
        m_cur += n;
        return b;
    }

private:
    static constexpr qsizetype Size = (qsizetype(1) << 20) - 64;
    static constexpr qsizetype Large = 4096;
    void refill()
    {
        m_buf = QByteArray(Size, Qt::Uninitialized);   // the old one lives on in its blocks
        m_cur = m_buf.data();
        m_end = m_cur + Size;
        m_d = m_buf.data_ptr().d_ptr();
    }
    QByteArray m_buf;
    QTypedArrayData<char>* m_d = nullptr;
    char* m_cur = nullptr;
    char* m_end = nullptr;
};

class Reader
{
public:
    // `drop`: the caller gives the bytes up; pages already read are handed
    // back to the system as reading goes on (see Consumed()).
    Reader(const char* p, qsizetype n, bool drop) : m_p(p), m_end(p + n), m_drop(drop)
    {
        const quintptr page = quintptr(::sysconf(_SC_PAGESIZE));
        const quintptr first = (reinterpret_cast<quintptr>(p) + page + Grain - 1) & ~quintptr(Grain - 1);
        m_dropFrom = reinterpret_cast<const char*>(first);
    }
    qsizetype left() const { return m_end - m_p; }
    bool u8(quint8& v)
    {
        if (left() < 1)
            return false;
        v = quint8(*m_p++);
        return true;
    }
    bool u32(quint32& v)
    {
        if (left() < 4)
            return false;
        v = qFromLittleEndian<quint32>(m_p);
        m_p += 4;
        return true;
    }
    bool f64(double& d)
    {
        if (left() < 8)
            return false;
        const quint64 v = qFromLittleEndian<quint64>(m_p);
        std::memcpy(&d, &v, 8);
        m_p += 8;
        return true;
    }
    bool utf16(QString& s)
    {
        quint32 n;
        if (!u32(n) || quint64(n) * 2 > quint64(left()))
            return false;
        s.resize(qsizetype(n));
        qFromLittleEndian<quint16>(m_p, qsizetype(n), s.data());
        m_p += qsizetype(n) * 2;
        return true;
    }
    bool bytes(QByteArray& b)
    {
        quint32 n;
        if (!u32(n) || quint64(n) > quint64(left()))
            return false;
        b = m_arena.take(m_p, qsizetype(n));
        m_p += qsizetype(n);
        return true;
    }
    // Gives the memory read so far back to the system, in aligned 2 MiB
    // blocks (dropping part of a huge page would split it): the tree built
    // from it then takes its place, and the open's peak is not the image plus
    // the tree. The buffer's first page is kept (the allocator's own
    // bookkeeping may sit just before it).
    void Consumed()
    {
        if (!m_drop || m_p < m_dropFrom || m_p - m_dropFrom < Grain)
            return;
        const quintptr to = reinterpret_cast<quintptr>(m_p) & ~quintptr(Grain - 1);
        const quintptr from = reinterpret_cast<quintptr>(m_dropFrom);
        if (to > from) {
            ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
            m_dropFrom = reinterpret_cast<const char*>(to);
        }
    }

private:
    static constexpr qsizetype Grain = qsizetype(2) << 20;
    const char* m_p;
    const char* m_end;
    const char* m_dropFrom;
    bool m_drop;
    BlockArena m_arena;
};

void WriteItem(Writer& w, const Node* n, quint32 nameIndex)
{
    w.need(16 + 8);
    w.u32(nameIndex);
    w.u8(n->type);
    w.u8(n->null ? 1 : 0);
    w.u8(n->perm(false));
    w.u8(n->perm(true));
    if (!n->null) {
        switch (n->type) {
        case DovraType_Int:
        case DovraType_UInt: w.u32(quint32(n->v.num())); break;
        case DovraType_Double: w.f64(n->v.dbl()); break;
        case DovraType_WStr: w.utf16(n->v.str()); break;
        case DovraType_Blob:
        case DovraType_Bars: w.bytes(n->v.bytes()); break;
        default: break;
        }
    }
    w.need(8);
    w.u32(quint32(n->count(true)));
    w.u32(quint32(n->count(false)));
}

// Reads one item record; null with `why` set on any fault.
Node* ReadItem(Reader& r, const std::vector<Name>& names, quint32& attrs, quint32& kids, QString& why)
{
    quint32 nameIndex;
    quint8 type, flags, permKids, permAttrs;
    if (!r.u32(nameIndex) || !r.u8(type) || !r.u8(flags) || !r.u8(permKids) || !r.u8(permAttrs)) {
        why = QStringLiteral("item record cut short");
        return nullptr;
    }
    if (nameIndex >= names.size()) {
        why = QStringLiteral("item name index %1 out of range").arg(nameIndex);
        return nullptr;
    }
    if (flags & ~1u) {
        why = QStringLiteral("unknown item flags 0x%1").arg(flags, 0, 16);
        return nullptr;
    }
    const bool null = flags & 1;
    switch (type) {
    case DovraType_None:
        if (!null) {
            why = QStringLiteral("value without a type");
            return nullptr;
        }
        break;
    case DovraType_Int: case DovraType_UInt: case DovraType_Double:
    case DovraType_WStr: case DovraType_Blob: case DovraType_Bars:
        break;
    default:
        why = QStringLiteral("unknown value type %1").arg(type);
        return nullptr;
    }
    Node* n = new Node;
    n->name = names[nameIndex];
    n->setType(type);
    n->setPerm(false, permKids);
    n->setPerm(true, permAttrs);
    bool ok = true;
    if (!null) {
        n->null = false;
        switch (type) {
        case DovraType_Int: {
            quint32 v = 0;
            ok = r.u32(v);
            n->v = qint64(qint32(v));
            break;
        }
        case DovraType_UInt: {
            quint32 v = 0;
            ok = r.u32(v);
            n->v = qint64(v);
            break;
        }
        case DovraType_Double: {
            double d = 0;
            ok = r.f64(d);
            n->v = d;
            break;
        }
        case DovraType_WStr: {
            QString s;
            ok = r.utf16(s);
            n->v = std::move(s);
            break;
        }
        default: {
            QByteArray b;
            ok = r.bytes(b);
            n->v = std::move(b);
            break;
        }
        }
    } else {
        n->null = true;
    }
    if (!ok || !r.u32(attrs) || !r.u32(kids)) {
        why = QStringLiteral("value or counts of item \"%1\" cut short").arg(n->name.str());
        n->release();
        return nullptr;
    }
    return n;
}

// The load behind Dovra_Deserialise; `drop` as for Reader.
bool Load(const QByteArray& image, bool drop, DovraField& out, QString* why, bool* dataStore);

} // namespace DovraFile_detail

namespace DovraFile_detail {

quint32 Crc32CTable(const unsigned char* p, size_t size, quint32 crc)
{
    const auto& T = Tables().t;
    while (size >= 8) {
        const quint32 a = crc ^ (quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        const quint32 b = quint32(p[4]) | quint32(p[5]) << 8 | quint32(p[6]) << 16 | quint32(p[7]) << 24;
        crc = T[7][a & 0xFF] ^ T[6][(a >> 8) & 0xFF] ^ T[5][(a >> 16) & 0xFF] ^ T[4][a >> 24]
            ^ T[3][b & 0xFF] ^ T[2][(b >> 8) & 0xFF] ^ T[1][(b >> 16) & 0xFF] ^ T[0][b >> 24];
        p += 8;
        size -= 8;
    }
    while (size--)
        crc = T[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}

#if defined(__x86_64__)
// The processor's CRC-32C instruction: several times faster than the tables.
__attribute__((target("sse4.2"))) quint32 Crc32CHardware(const unsigned char* p, size_t size, quint32 crc)
{
    while (size && (reinterpret_cast<quintptr>(p) & 7)) {
        crc = _mm_crc32_u8(crc, *p++);
        --size;
    }
    quint64 c = crc;
    while (size >= 8) {
        quint64 v;
        std::memcpy(&v, p, 8);
        c = _mm_crc32_u64(c, v);
        p += 8;
        size -= 8;
    }
    crc = quint32(c);
    while (size--)
        crc = _mm_crc32_u8(crc, *p++);
    return crc;
}

bool HasCrcInstruction()
{
    static const bool has = __builtin_cpu_supports("sse4.2");
    return has;
}
#endif

} // namespace DovraFile_detail

quint32 Crc32(const void* data, size_t size, quint32 crc)
{
    const auto* p = static_cast<const unsigned char*>(data);
#if defined(__x86_64__)
    if (DovraFile_detail::HasCrcInstruction())
        return ~DovraFile_detail::Crc32CHardware(p, size, ~crc);
#endif
    return ~DovraFile_detail::Crc32CTable(p, size, ~crc);
}

quint32 Crc32Portable(const void* data, size_t size, quint32 crc)
{
    return ~DovraFile_detail::Crc32CTable(static_cast<const unsigned char*>(data), size, ~crc);
}

} // namespace Dovra_detail

namespace Dovra_detail {

bool WriteImage(const Node* top, bool dataStore, ImageSink& sink, char* header, QString* why)
{
    using namespace DovraFile_detail;
    // First pass in the reader's order (item, its attributes, its children):
    // names are numbered by first use, so equal trees give equal bytes. The
    // name index of every item is kept in that order for the second pass.
    // Depths are checked here as the reader counts them, before any byte is
    // written: an item with items of its own at depth MaxDepth or below would
    // make the whole file unreadable.
    QHash<QString, quint32> names;
    std::vector<const QString*> order;
    std::vector<quint32> nameOf;
    std::vector<std::pair<const Node*, int>> first{{top, 0}};
    quint64 size = 4;
    while (!first.empty()) {
        const auto [n, depth] = first.back();
        first.pop_back();
        auto it = names.constFind(n->name.str());
        if (it == names.constEnd()) {
            it = names.insert(n->name.str(), quint32(order.size()));
            order.push_back(&n->name.str());
            size += 4 + quint64(n->name.size()) * 2;
        }
        nameOf.push_back(it.value());
        size += ItemSize(n);
        if (NestsTooDeep(n, depth)) {
            if (why)
                *why = DepthRefusal();
            return false;
        }
        if (!n->lists)
            continue;
        for (auto k = n->lists->kids.rbegin(); k != n->lists->kids.rend(); ++k)
            first.push_back({*k, depth + 1});
        for (auto a = n->lists->attrs.rbegin(); a != n->lists->attrs.rend(); ++a)
            first.push_back({*a, depth + 1});
    }
    std::vector<const Node*> stack;
    auto walk = [&stack](const Node* n) {
        if (n->lists) {
            for (auto k = n->lists->kids.rbegin(); k != n->lists->kids.rend(); ++k)
                stack.push_back(*k);
            for (auto a = n->lists->attrs.rbegin(); a != n->lists->attrs.rend(); ++a)
                stack.push_back(*a);
        }
    };
    sink.reserve(size);
    Writer w(sink);
    w.need(4);
    w.u32(quint32(order.size()));
    for (const QString* s : order)
        w.utf16(*s);
    stack.push_back(top);
    for (size_t i = 0; !stack.empty(); ++i) {
        const Node* n = stack.back();
        stack.pop_back();
        WriteItem(w, n, nameOf[i]);
        walk(n);
    }
    w.flush();
    if (!w.ok())
        return false;
    std::memcpy(header, Magic, 8);
    qToLittleEndian<quint16>(quint16(Dovra::FileFormatVersion), header + 8);
    qToLittleEndian<quint16>(dataStore ? 1 : 0, header + 10);
    qToLittleEndian<quint32>(0, header + 12);
    qToLittleEndian<quint64>(size, header + 16);
    qToLittleEndian<quint32>(w.crc(), header + 24);
    qToLittleEndian<quint32>(Crc32(header, 28), header + 28);
    return true;
}

QString ImageRefusal(const Node* top)
{
    using namespace DovraFile_detail;
    std::vector<std::pair<const Node*, int>> stack{{top, 0}};
    while (!stack.empty()) {
        const auto [n, depth] = stack.back();
        stack.pop_back();
        if (NestsTooDeep(n, depth))
            return DepthRefusal();
        if (!n->lists)
            continue;
        for (const Node* k : n->lists->kids)
            if (k->lists)
                stack.push_back({k, depth + 1});
        for (const Node* a : n->lists->attrs)
            if (a->lists)
                stack.push_back({a, depth + 1});
    }
    return QString();
}

} // namespace Dovra_detail

QByteArray Dovra_Serialise(const DovraField& root, bool dataStore)
{
    const Dovra_detail::Node* top = root.node();
    if (!top)
        return QByteArray();
    struct ToBytes : Dovra_detail::ImageSink
    {
        QByteArray out;
        void reserve(quint64 size) override
        {
            out.reserve(qsizetype(size) + Dovra_detail::DovraFile_detail::HeaderSize);
            Dovra_detail::AdviseHugePages(out.data(), size_t(out.capacity()));
        }
        bool put(const char* p, size_t n) override
        {
            out.append(p, qsizetype(n));
            return true;
        }
    } sink;
    sink.out.resize(Dovra_detail::DovraFile_detail::HeaderSize);
    char header[Dovra_detail::DovraFile_detail::HeaderSize];
    if (!Dovra_detail::WriteImage(top, dataStore, sink, header))
        return QByteArray();
    std::memcpy(sink.out.data(), header, sizeof header);
    return sink.out;
}

bool Dovra_Deserialise(const QByteArray& image, DovraField& out, QString* why, bool* dataStore)
{
    return Dovra_detail::DovraFile_detail::Load(image, false, out, why, dataStore);
}

namespace Dovra_detail {
bool DeserialiseConsuming(QByteArray& image, DovraField& out, QString* why, bool* dataStore)
{
    // Only an image no one else shares may lose its pages.
    return DovraFile_detail::Load(image, image.isDetached(), out, why, dataStore);
}
} // namespace Dovra_detail

bool Dovra_detail::DovraFile_detail::Load(const QByteArray& image, bool drop, DovraField& out, QString* why,
                                          bool* dataStore)
{
    using Dovra_detail::Node;
    auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const char* h = image.constData();
    if (image.size() < HeaderSize)
        return fail(QStringLiteral("file too short for a store header (%1 bytes)").arg(image.size()));
    if (std::memcmp(h, Magic, 8) != 0)
        return fail(QStringLiteral("not a store file (bad signature)"));
    if (qFromLittleEndian<quint32>(h + 28) != Dovra_detail::Crc32(h, 28))
        return fail(QStringLiteral("store header damaged (checksum mismatch)"));
    const quint16 version = qFromLittleEndian<quint16>(h + 8);
    if (version != Dovra::FileFormatVersion)
        return fail(QStringLiteral("unsupported store format version %1").arg(version));
    const quint16 flags = qFromLittleEndian<quint16>(h + 10);
    if ((flags & ~1u) || qFromLittleEndian<quint32>(h + 12) != 0)
        return fail(QStringLiteral("unknown store flags"));
    const quint64 len = qFromLittleEndian<quint64>(h + 16);
    if (len != quint64(image.size() - HeaderSize))
        return fail(QStringLiteral("store length %1 does not match the file (%2 bytes of content)")
                        .arg(len).arg(image.size() - HeaderSize));
    if (qFromLittleEndian<quint32>(h + 24) != Dovra_detail::Crc32(h + HeaderSize, size_t(len)))
        return fail(QStringLiteral("store content damaged (checksum mismatch)"));

    Reader r(h + HeaderSize, qsizetype(len), drop);
    quint32 nameCount;
    if (!r.u32(nameCount) || quint64(nameCount) * 4 > quint64(r.left()))
        return fail(QStringLiteral("name table count out of range"));
    // Each name of the table is interned once; its items share the record.
    std::vector<Dovra_detail::Name> names(nameCount);
    QString text;
    for (quint32 i = 0; i < nameCount; ++i) {
        if (!r.utf16(text))
            return fail(QStringLiteral("name %1 of the name table cut short").arg(i));
        names[i] = text;
    }

    struct Frame { Node* n; quint32 attrs; quint32 kids; };
    std::vector<Frame> stack;
    QString reason;
    quint32 a, k;
    Node* root = ReadItem(r, names, a, k, reason);
    if (!root)
        return fail(reason);
    // Items promised but not read yet: each needs at least MinItemSize bytes.
    quint64 pending = quint64(a) + k;
    if (pending * MinItemSize > quint64(r.left())) {
        root->release();
        return fail(QStringLiteral("item counts exceed the file"));
    }
    if (a || k) {
        root->L().attrs.reserve(a);
        root->L().kids.reserve(k);
    }
    stack.push_back({root, a, k});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.attrs == 0 && f.kids == 0) {
            stack.pop_back();
            continue;
        }
        const bool attr = f.attrs > 0;
        if (attr)
            --f.attrs;
        else
            --f.kids;
        --pending;
        Node* parent = f.n;
        Node* n = ReadItem(r, names, a, k, reason);
        if (!n) {
            root->release();
            return fail(reason);
        }
        Dovra_detail::Append(parent, attr, n);   // owned by the tree from here
        r.Consumed();
        pending += quint64(a) + k;
        if (pending * MinItemSize > quint64(r.left())) {
            root->release();
            return fail(QStringLiteral("item counts exceed the file"));
        }
        if (a || k) {
            Dovra_detail::Lists& l = n->L();
            l.attrs.reserve(a);
            l.kids.reserve(k);
            if (stack.size() >= size_t(MaxDepth)) {
                root->release();
                return fail(DepthRefusal());
            }
            stack.push_back({n, a, k});
        }
    }
    if (r.left() != 0) {
        root->release();
        return fail(QStringLiteral("%1 bytes left over after the last item").arg(r.left()));
    }
    out = DovraField(root);
    root->release();   // the handle holds it now
    if (dataStore)
        *dataStore = flags & 1;
    return true;
}
