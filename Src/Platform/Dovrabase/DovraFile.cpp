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
#include "DovraFileVisit.h"
#include "DovraNodeImpl.h"
#include "DovraVersion.h"
#include "VantroFiles.h"

#include <QtEndian>
#include <cstring>
#if defined(__x86_64__)
#include <nmmintrin.h>
#endif
#include <algorithm>
#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <tuple>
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
    explicit Writer(ImageSink& sink) : m_sink(sink)
    {
        // The thread's buffer, kept from one save to the next (fresh pages are
        // slow to touch); one of its own for a save inside a save.
        static thread_local std::vector<char> kept;
        static thread_local bool busy = false;
        if (!busy) {
            busy = true;
            m_busy = &busy;
            kept.resize(Chunk);
            m_buf = kept.data();
        } else {
            m_own.resize(Chunk);
            m_buf = m_own.data();
        }
        m_p = m_buf;
    }
    ~Writer()
    {
        if (m_busy)
            *m_busy = false;
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    bool ok() const { return m_ok; }
    quint32 crc() const { return m_crc; }

    void need(size_t n)
    {
        if (size_t(m_buf + Chunk - m_p) < n)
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
    void utf16(const QString& s) { utf16(s.utf16(), size_t(s.size())); }
    void utf16(const void* units, size_t n)
    {
        need(4);
        u32(quint32(n));
        if (n * 2 > Chunk) {
            flush();
            QByteArray le(qsizetype(n) * 2, Qt::Uninitialized);
            qToLittleEndian<quint16>(units, qsizetype(n), le.data());
            put(le.constData(), size_t(le.size()));
            return;
        }
        if (n == 0)
            return;   // an empty text may have no units at all (null): nothing to copy
        need(n * 2);
        qToLittleEndian<quint16>(units, qsizetype(n), m_p);
        m_p += n * 2;
    }
    void bytes(const void* b, size_t n)
    {
        need(4);
        u32(quint32(n));
        if (n > Chunk / 4) {
            flush();
            put(static_cast<const char*>(b), n);
            return;
        }
        need(n);
        if (n)
            std::memcpy(m_p, b, n);
        m_p += n;
    }
    void flush()
    {
        put(m_buf, size_t(m_p - m_buf));
        m_p = m_buf;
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
    std::vector<char> m_own;
    char* m_buf = nullptr;
    bool* m_busy = nullptr;
    char* m_p;
    quint32 m_crc = 0;
    bool m_ok = true;
};

// Numbers of the names of one image, by name record (equal texts share one):
// an open-addressed table, as a store has a million items and a few dozen names.
class NameNumbers
{
public:
    static constexpr quint32 None = 0xFFFFFFFFu;
    NameNumbers() : m_keys(16, nullptr), m_numbers(16, None) {}
    // The number of the name, None when it has none yet (assign it there).
    quint32& slot(const void* key)
    {
        if (!key)
            return m_empty;
        for (size_t i = Start(key, m_keys.size());; i = (i + 1) & (m_keys.size() - 1)) {
            if (m_keys[i] == key)
                return m_numbers[i];
            if (!m_keys[i]) {
                if (2 * (m_used + 1) > m_keys.size()) {
                    grow();
                    return slot(key);
                }
                ++m_used;
                m_keys[i] = key;
                return m_numbers[i];
            }
        }
    }

private:
    static size_t Start(const void* key, size_t size)
    {
        return size_t((quint64(reinterpret_cast<quintptr>(key)) * 0x9E3779B97F4A7C15ull) >> 40) & (size - 1);
    }
    void grow()
    {
        std::vector<const void*> keys(m_keys.size() * 2, nullptr);
        std::vector<quint32> numbers(keys.size(), None);
        for (size_t j = 0; j < m_keys.size(); ++j) {
            if (!m_keys[j])
                continue;
            size_t i = Start(m_keys[j], keys.size());
            while (keys[i])
                i = (i + 1) & (keys.size() - 1);
            keys[i] = m_keys[j];
            numbers[i] = m_numbers[j];
        }
        m_keys.swap(keys);
        m_numbers.swap(numbers);
    }
    std::vector<const void*> m_keys;
    std::vector<quint32> m_numbers;
    size_t m_used = 0;
    quint32 m_empty = None;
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
//
// Fresh memory is slow to touch page by page, so buffers are filled only over
// their 2 MiB-aligned middle, advised to use huge pages, and each thread keeps
// buffers to use again once the blocks in them are all gone (a scan pages data
// sets in and out one after another; a store of a million bars, opened again,
// fills about 28 of them).
//
// The blocks of a buffer are counted on it once, when the load moves on to the
// next buffer or settles (an atomic increment per block would wait each time
// for the stores before it, the new items, to leave the processor).
class BlockArena
{
public:
    BlockArena() = default;
    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;
    ~BlockArena() { settle(); }
    // Makes `v` a block of the n bytes at p. `left`: bytes of image still to
    // read, an upper bound of what is to come. The block's reference is
    // counted at the next settle(), which must come before the value can be
    // dropped.
    void take(Value& v, const char* p, qsizetype n, qsizetype left)
    {
        if (n == 0 || n > Large) {
            v = n ? QByteArray(p, n) : QByteArray();
            return;
        }
        if (m_end - m_cur < n)
            refill(left);
        std::memcpy(m_cur, p, size_t(n));
        ++m_uncounted;
        v.adoptBytes(m_d, quint32(m_cur - reinterpret_cast<char*>(m_d)), quint32(n));
        m_cur += n;
    }
    // Counts the blocks taken so far on their buffer.
    void settle()
    {
        if (m_uncounted)
            m_d->ref_.fetchAndAddRelaxed(m_uncounted);
        m_uncounted = 0;
    }

private:
    static constexpr qsizetype Large = 4096;
    static constexpr qsizetype Huge = qsizetype(2) << 20;
    static constexpr qsizetype Small = (qsizetype(256) << 10) - 64;
    static constexpr size_t Kept = 32;   // buffers each thread keeps (64 MiB in use at most)

    struct Cache
    {
        std::vector<QByteArray> buffers;
    };
    static Cache& Kept_()
    {
        static thread_local Cache cache;
        return cache;
    }
    // The usable span of a buffer: a huge one's aligned middle, a small one whole.
    // (constData: the buffer is shared with the cache, and data() would detach it.)
    static std::pair<char*, char*> Span(const QByteArray& buf)
    {
        char* p = const_cast<char*>(buf.constData());
        if (buf.size() < 2 * Huge)
            return {p, p + buf.size()};
        char* from = reinterpret_cast<char*>((reinterpret_cast<quintptr>(p) + Huge - 1) & ~quintptr(Huge - 1));
        return {from, from + Huge};
    }
    void use(QByteArray& buf)
    {
        m_buf = buf;
        std::tie(m_cur, m_end) = Span(m_buf);
        m_d = m_buf.data_ptr().d_ptr();
    }
    void refill(qsizetype left)
    {
        settle();
        const qsizetype size = left > Small ? 2 * Huge : Small;
        m_buf = QByteArray();   // the old one lives on in its blocks
        Cache& c = Kept_();
        // A kept buffer of that size that no block holds any more.
        for (QByteArray& b : c.buffers) {
            if (b.size() == size && !b.data_ptr().isShared()) {
                use(b);
                return;
            }
        }
        QByteArray fresh(size, Qt::Uninitialized);
        if (size > Small)
            AdviseHugePages(Span(fresh).first, size_t(Huge));
        if (c.buffers.size() < Kept) {
            c.buffers.push_back(fresh);
        } else {
            // Over the limit: the oldest kept buffer goes (its blocks keep it alive).
            c.buffers.erase(c.buffers.begin());
            c.buffers.push_back(fresh);
        }
        use(fresh);
    }
    QByteArray m_buf;
    QTypedArrayData<char>* m_d = nullptr;
    char* m_cur = nullptr;
    char* m_end = nullptr;
    int m_uncounted = 0;
};

// The content, read item by item: from memory, or from a file through a
// window that is filled as parsing goes (a store's bytes never sit in memory
// whole: the tree built from them is all the open takes). Every byte read from
// the file joins the running checksum, judged once the file is read to its end.
class Reader
{
public:
    // The whole content in memory.
    Reader(const char* p, qsizetype n) : m_p(p), m_end(p + n) {}
    // `n` bytes of content from the file position of `fd`, through `window`
    // (`cap` bytes, kept by the caller).
    Reader(int fd, qsizetype n, char* window, qsizetype cap)
        : m_p(window), m_end(window), m_fd(fd), m_fileLeft(n), m_win(window), m_cap(cap)
    {
    }
    qsizetype left() const { return (m_end - m_p) + m_fileLeft; }
    quint32 crc() const { return m_crc; }
    // Why the file could not be read (empty when it could).
    const QString& readFault() const { return m_readFault; }
    bool u8(quint8& v)
    {
        if (!ensure(1))
            return false;
        v = quint8(*m_p++);
        return true;
    }
    bool u32(quint32& v)
    {
        if (!ensure(4))
            return false;
        v = qFromLittleEndian<quint32>(m_p);
        m_p += 4;
        return true;
    }
    bool f64(double& d)
    {
        if (!ensure(8))
            return false;
        const quint64 v = qFromLittleEndian<quint64>(m_p);
        std::memcpy(&d, &v, 8);
        m_p += 8;
        return true;
    }
    bool utf16(QString& s)
    {
        quint32 n;
        if (!u32(n) || quint64(n) * 2 > quint64(left()) || !ensure(qsizetype(n) * 2))
            return false;
        s.resize(qsizetype(n));
        qFromLittleEndian<quint16>(m_p, qsizetype(n), s.data());
        m_p += qsizetype(n) * 2;
        return true;
    }
    bool bytes(Value& v)
    {
        quint32 n;
        if (!u32(n) || quint64(n) > quint64(left()) || !ensure(qsizetype(n)))
            return false;
        m_arena.take(v, m_p, qsizetype(n), left());
        m_p += qsizetype(n);
        return true;
    }
    // Counts the blocks read so far on their buffers: before any item read
    // can be dropped.
    void settle() { m_arena.settle(); }
    // The n bytes after the read position in memory; false when the content
    // has fewer.
    bool ensure(qsizetype n) { return m_end - m_p >= n || refill(n); }
    // Reads what is left of the file (after a fault), so its checksum can be judged.
    void drain()
    {
        while (m_fd >= 0 && m_fileLeft > 0 && m_readFault.isEmpty()) {
            m_p = m_end;
            refill(std::min(m_fileLeft, m_cap));
        }
    }

private:
    bool refill(qsizetype n)
    {
        if (m_fd < 0 || n > left() || !m_readFault.isEmpty())
            return false;
        const qsizetype have = m_end - m_p;
        if (n > m_cap) {
            // A value larger than the window: a buffer of its own for it.
            std::vector<char> big(static_cast<size_t>(n));
            std::memcpy(big.data(), m_p, size_t(have));
            m_big.swap(big);
            m_win = m_big.data();
            m_cap = n;
        } else if (have) {
            std::memmove(m_win, m_p, size_t(have));
        }
        char* end = m_win + have;
        while (end - m_win < n) {
            const ssize_t r = ::read(m_fd, end, size_t(std::min<qsizetype>(m_cap - (end - m_win), m_fileLeft)));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                m_readFault = r < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                    : QStringLiteral("the file shrank while it was read");
                m_fileLeft = 0;
                m_p = m_win;
                m_end = end;
                return false;
            }
            m_crc = Crc32(end, size_t(r), m_crc);
            end += r;
            m_fileLeft -= r;
        }
        m_p = m_win;
        m_end = end;
        return true;
    }
    const char* m_p;
    const char* m_end;
    int m_fd = -1;
    qsizetype m_fileLeft = 0;
    char* m_win = nullptr;
    qsizetype m_cap = 0;
    std::vector<char> m_big;
    quint32 m_crc = 0;
    QString m_readFault;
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
        case DovraType_WStr: w.utf16(n->v.arrayData(), size_t(n->v.arraySize())); break;
        case DovraType_Blob:
        case DovraType_Bars: w.bytes(n->v.arrayData(), size_t(n->v.arraySize())); break;
        default: break;
        }
    }
    w.need(8);
    w.u32(quint32(n->count(true)));
    w.u32(quint32(n->count(false)));
}

// The name table of an image with, per name, the items that took it without
// counting it: the records are credited once per load, not once per item.
struct LoadNames
{
    std::vector<Name> names;
    std::vector<int> uses;
    NodeMaker nodes;
    // Credits the records with their uses; before any item read can be dropped.
    void credit()
    {
        for (size_t i = 0; i < names.size(); ++i)
            Name::Credit(names[i], uses[i]);
        std::fill(uses.begin(), uses.end(), 0);
    }
};

// Reads one item record; null with `why` set on any fault.
Node* ReadItem(Reader& r, LoadNames& table, quint32& attrs, quint32& kids, QString& why)
{
    const std::vector<Name>& names = table.names;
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
    Node* n = table.nodes.make();
    n->type = type;   // a new node's value is the number 0: what a null item of any type holds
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
        default:
            ok = r.bytes(n->v);
            break;
        }
    } else {
        n->null = true;
        if (type != DovraType_None)
            n->clearValue();
    }
    if (!ok || !r.u32(attrs) || !r.u32(kids)) {
        why = QStringLiteral("value or counts of item \"%1\" cut short").arg(names[nameIndex].str());
        r.settle();
        n->release();
        return nullptr;
    }
    n->name.shareUncounted(names[nameIndex]);
    ++table.uses[nameIndex];
    return n;
}

// Checks a header for `content` bytes of content after it; false with `why`.
bool CheckHeader(const char* h, quint64 content, QString& why);
// Builds the tree from the content (the header already checked); null with `why`.
Node* Parse(Reader& r, QString& why);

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

// Multiplication modulo the CRC polynomial, bit-reflected as the register
// is: a * b mod P.
quint32 MulModP(quint32 a, quint32 b)
{
    quint32 m = 1u << 31, p = 0;
    for (;;) {
        if (a & m) {
            p ^= b;
            if ((a & (m - 1)) == 0)
                break;
        }
        m >>= 1;
        b = (b & 1) ? (b >> 1) ^ 0x82F63B78u : b >> 1;
    }
    return p;
}

// x^(8 * bytes) mod P: what running the register over that many zero bytes
// multiplies it by.
quint32 ShiftOf(size_t bytes)
{
    quint32 result = 1u << 31;   // 1
    quint32 square = 1u << 30;   // x
    for (size_t bits = bytes * 8; bits; bits >>= 1) {
        if (bits & 1)
            result = MulModP(square, result);
        square = MulModP(square, square);
    }
    return result;
}

#if defined(__x86_64__)
// The processor's CRC-32C instruction: several times faster than the tables.
// Its latency is three cycles and one can start every cycle, so long inputs
// run as three interleaved streams whose registers are joined by shifting
// the first two over the bytes that follow them.
__attribute__((target("sse4.2"))) quint32 Crc32CHardware(const unsigned char* p, size_t size, quint32 crc)
{
    while (size && (reinterpret_cast<quintptr>(p) & 7)) {
        crc = _mm_crc32_u8(crc, *p++);
        --size;
    }
    constexpr size_t Stream = 4096;
    static const quint32 shift1 = ShiftOf(Stream);
    static const quint32 shift2 = ShiftOf(2 * Stream);
    quint64 c = crc;
    while (size >= 3 * Stream) {
        quint64 c1 = 0, c2 = 0;
        for (size_t i = 0; i < Stream; i += 8) {
            quint64 a, b, d;
            std::memcpy(&a, p + i, 8);
            std::memcpy(&b, p + Stream + i, 8);
            std::memcpy(&d, p + 2 * Stream + i, 8);
            c = _mm_crc32_u64(c, a);
            c1 = _mm_crc32_u64(c1, b);
            c2 = _mm_crc32_u64(c2, d);
        }
        c = MulModP(shift2, quint32(c)) ^ MulModP(shift1, quint32(c1)) ^ quint32(c2);
        p += 3 * Stream;
        size -= 3 * Stream;
    }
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
    // names are numbered by first use, so equal trees give equal bytes.
    // Depths are checked here as the reader counts them, before any byte is
    // written: an item with items of its own at depth MaxDepth or below would
    // make the whole file unreadable.
    NameNumbers names;
    std::vector<const QString*> order;
    std::vector<std::pair<const Node*, int>> first{{top, 0}};
    quint64 size = 4;
    while (!first.empty()) {
        const auto [n, depth] = first.back();
        first.pop_back();
        quint32& number = names.slot(n->name.key());
        if (number == NameNumbers::None) {
            number = quint32(order.size());
            order.push_back(&n->name.str());
            size += 4 + quint64(n->name.size()) * 2;
        }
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
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        WriteItem(w, n, names.slot(n->name.key()));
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
    using namespace Dovra_detail::DovraFile_detail;
    QString reason;
    const char* h = image.constData();
    Dovra_detail::Node* root = nullptr;
    if (image.size() < HeaderSize) {
        reason = QStringLiteral("file too short for a store header (%1 bytes)").arg(image.size());
    } else if (CheckHeader(h, quint64(image.size() - HeaderSize), reason)) {
        if (qFromLittleEndian<quint32>(h + 24) != Dovra_detail::Crc32(h + HeaderSize, size_t(image.size() - HeaderSize))) {
            reason = QStringLiteral("store content damaged (checksum mismatch)");
        } else {
            Reader r(h + HeaderSize, image.size() - HeaderSize);
            root = Parse(r, reason);
        }
    }
    if (!root) {
        if (why)
            *why = reason;
        return false;
    }
    out = DovraField(root);
    root->release();   // the handle holds it now
    if (dataStore)
        *dataStore = qFromLittleEndian<quint16>(h + 10) & 1;
    return true;
}

namespace Dovra_detail {

namespace DovraFile_detail {
constexpr size_t HugeSize = size_t(2) << 20;

// The window each thread reads store files through: one huge page, kept.
struct Window
{
    char* p = nullptr;
    bool busy = false;
    ~Window()
    {
        if (p)
            ::munmap(p, HugeSize);
    }
    // The window, made on first use; null when it is in use or cannot be made.
    char* take()
    {
        if (busy)
            return nullptr;
        if (!p) {
            // Twice the size, so that a huge-page boundary lies inside; the rest goes back.
            void* m = ::mmap(nullptr, 2 * HugeSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (m == MAP_FAILED)
                return nullptr;
            char* map = static_cast<char*>(m);
            char* a = reinterpret_cast<char*>((reinterpret_cast<quintptr>(m) + HugeSize - 1) & ~quintptr(HugeSize - 1));
            if (a > map)
                ::munmap(map, size_t(a - map));
            if (map + 2 * HugeSize > a + HugeSize)
                ::munmap(a + HugeSize, size_t(map + 2 * HugeSize - (a + HugeSize)));
            AdviseHugePages(a, HugeSize);
            p = a;
        }
        busy = true;
        return p;
    }
};
thread_local Window t_window;
} // namespace DovraFile_detail

bool LoadFile(int fd, quint64 fileSize, DovraField& out, QString* why, bool* dataStore)
{
    using namespace DovraFile_detail;
    auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    QString reason;
    if (fileSize < quint64(HeaderSize))
        return fail(QStringLiteral("file too short for a store header (%1 bytes)").arg(fileSize));
    char h[HeaderSize];
    for (size_t got = 0; got < sizeof h;) {
        const ssize_t r = ::read(fd, h + got, sizeof h - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return fail(r < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("the file shrank while it was read"));
        got += size_t(r);
    }
    if (!CheckHeader(h, fileSize - HeaderSize, reason))
        return fail(reason);
    // The thread's window, or (a load inside a load, or a small store such as
    // the configuration: the huge window costs a fresh 2 MB page on first use)
    // one of this load's own.
    std::vector<char> ownWindow;
    constexpr quint64 SmallContent = quint64(64) << 10;
    char* window = fileSize - HeaderSize > SmallContent ? t_window.take() : nullptr;
    struct Release
    {
        char* w;
        ~Release()
        {
            if (w)
                t_window.busy = false;
        }
    } release{window};
    if (!window) {
        ownWindow.resize(size_t(1) << 16);
        window = ownWindow.data();
    }
    const qsizetype cap = ownWindow.empty() ? qsizetype(HugeSize) : qsizetype(ownWindow.size());
    Reader r(fd, qsizetype(fileSize - HeaderSize), window, cap);
    Node* root = Parse(r, reason);
    if (!root)
        r.drain();
    if (!r.readFault().isEmpty()) {
        if (root)
            root->release();
        return fail(r.readFault());
    }
    // A damaged file is reported as such, whatever fault the damage caused.
    if (qFromLittleEndian<quint32>(h + 24) != r.crc()) {
        if (root)
            root->release();
        return fail(QStringLiteral("store content damaged (checksum mismatch)"));
    }
    if (!root)
        return fail(reason);
    out = DovraField(root);
    root->release();   // the handle holds it now
    if (dataStore)
        *dataStore = qFromLittleEndian<quint16>(h + 10) & 1;
    return true;
}
} // namespace Dovra_detail

bool Dovra_detail::DovraFile_detail::CheckHeader(const char* h, quint64 content, QString& why)
{
    auto fail = [&](const QString& reason) {
        why = reason;
        return false;
    };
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
    if (len != content)
        return fail(QStringLiteral("store length %1 does not match the file (%2 bytes of content)").arg(len).arg(content));
    return true;
}

Dovra_detail::Node* Dovra_detail::DovraFile_detail::Parse(Reader& r, QString& why)
{
    using Dovra_detail::Node;
    auto fail = [&](const QString& reason) -> Node* {
        why = reason;
        return nullptr;
    };
    quint32 nameCount;
    if (!r.u32(nameCount) || quint64(nameCount) * 4 > quint64(r.left()))
        return fail(QStringLiteral("name table count out of range"));
    // Each name of the table is interned once; its items share the record.
    LoadNames names;
    names.names.resize(nameCount);
    names.uses.resize(nameCount);
    QString text;
    for (quint32 i = 0; i < nameCount; ++i) {
        if (!r.utf16(text))
            return fail(QStringLiteral("name %1 of the name table cut short").arg(i));
        names.names[i] = text;
    }
    Node* root = nullptr;
    // Drops what was read (its names and blocks counted first, as its items drop them).
    auto abandon = [&](const QString& reason) -> Node* {
        names.credit();
        r.settle();
        if (root)
            root->release();
        return fail(reason);
    };

    struct Frame { Node* n; quint32 attrs; quint32 kids; };
    std::vector<Frame> stack;
    QString reason;
    quint32 a, k;
    root = ReadItem(r, names, a, k, reason);
    if (!root)
        return abandon(reason);
    // Items promised but not read yet: each needs at least MinItemSize bytes.
    quint64 pending = quint64(a) + k;
    if (pending * MinItemSize > quint64(r.left()))
        return abandon(QStringLiteral("item counts exceed the file"));
    if (a || k)
        root->L(a, k);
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
        if (!n)
            return abandon(reason);
        Dovra_detail::Append(parent, attr, n);   // owned by the tree from here
        pending += quint64(a) + k;
        if (pending * MinItemSize > quint64(r.left()))
            return abandon(QStringLiteral("item counts exceed the file"));
        if (a || k) {
            n->L(a, k);
            if (stack.size() >= size_t(MaxDepth))
                return abandon(DepthRefusal());
            stack.push_back({n, a, k});
        }
    }
    if (r.left() != 0)
        return abandon(QStringLiteral("%1 bytes left over after the last item").arg(r.left()));
    names.credit();
    r.settle();
    return root;
}

// ---------------------------------------------------------------------------
namespace Dovra_detail::DovraFile_detail {

// Reads the content of an image in memory for Dovra_VisitFile, with the checks
// of ReadItem and Parse.
class ItemCursor
{
public:
    ItemCursor(const char* p, qsizetype size) : m_p(p), m_end(p + size) {}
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
    bool skip(quint64 n)
    {
        if (n > quint64(left()))
            return false;
        m_p += n;
        return true;
    }
    const char* at() const { return m_p; }

private:
    const char* m_p;
    const char* m_end;
};

// One item record into `item` (depth and attribute left to the caller).
bool VisitItem(ItemCursor& r, quint32 nameCount, DovraFileItem& item, quint32& attrs, quint32& kids, QString& why)
{
    quint8 type, flags, permKids, permAttrs;
    if (!r.u32(item.name) || !r.u8(type) || !r.u8(flags) || !r.u8(permKids) || !r.u8(permAttrs))
        return (why = QStringLiteral("item record cut short"), false);
    if (item.name >= nameCount)
        return (why = QStringLiteral("item name index %1 out of range").arg(item.name), false);
    if (flags & ~1u)
        return (why = QStringLiteral("unknown item flags 0x%1").arg(flags, 0, 16), false);
    item.type = type;
    item.null = flags & 1;
    item.bytes = nullptr;
    item.size = 0;
    switch (type) {
    case DovraType_None:
        if (!item.null)
            return (why = QStringLiteral("value without a type"), false);
        break;
    case DovraType_Int: case DovraType_UInt: case DovraType_Double:
    case DovraType_WStr: case DovraType_Blob: case DovraType_Bars:
        break;
    default:
        return (why = QStringLiteral("unknown value type %1").arg(type), false);
    }
    bool ok = true;
    if (!item.null) {
        quint32 n = 0;
        switch (type) {
        case DovraType_Int: case DovraType_UInt: ok = r.skip(4); break;
        case DovraType_Double: ok = r.skip(8); break;
        case DovraType_WStr: ok = r.u32(n) && r.skip(quint64(n) * 2); break;
        default:
            ok = r.u32(n);
            item.bytes = r.at();
            item.size = qsizetype(n);
            ok = ok && r.skip(n);
            break;
        }
    }
    if (!ok || !r.u32(attrs) || !r.u32(kids))
        return (why = QStringLiteral("value or counts of an item cut short"), false);
    return true;
}

} // namespace Dovra_detail::DovraFile_detail

bool Dovra_VisitFile(const QString& path, DovraFileVisitor& visitor, QString* why)
{
    using namespace Dovra_detail::DovraFile_detail;
    QString reason;
    auto fail = [&](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    const int fd = Vantro_OpenRegular(path, reason);
    if (fd < 0)
        return fail(reason);
    // The thread's buffer, kept: a scan reads file after file, and fresh memory
    // costs more than the read.
    static thread_local std::vector<char> buffer;
    struct stat st;
    qsizetype size = 0;
    bool read = ::fstat(fd, &st) == 0;
    if (!read)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else if (quint64(st.st_size) > quint64(std::numeric_limits<qsizetype>::max() / 2))
        read = false, reason = QStringLiteral("the file is too large");
    if (read) {
        size = qsizetype(st.st_size);
        if (buffer.size() < size_t(size))
            buffer.resize(size_t(size));
        for (qsizetype got = 0; got < size;) {
            const ssize_t n = ::read(fd, buffer.data() + got, size_t(size - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                read = false;
                reason = n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("the file shrank while it was read");
                break;
            }
            got += n;
        }
    }
    ::close(fd);
    if (!read)
        return fail(reason);
    const char* h = buffer.data();
    if (size < qsizetype(HeaderSize))
        return fail(QStringLiteral("file too short for a store header (%1 bytes)").arg(size));
    if (!CheckHeader(h, quint64(size - HeaderSize), reason))
        return fail(reason);
    if (qFromLittleEndian<quint32>(h + 24) != Dovra_detail::Crc32(h + HeaderSize, size_t(size - HeaderSize)))
        return fail(QStringLiteral("store content damaged (checksum mismatch)"));

    ItemCursor r(h + HeaderSize, size - HeaderSize);
    quint32 nameCount;
    if (!r.u32(nameCount) || quint64(nameCount) * 4 > quint64(r.left()))
        return fail(QStringLiteral("name table count out of range"));
    std::vector<QString> names(nameCount);
    for (quint32 i = 0; i < nameCount; ++i) {
        quint32 n;
        if (!r.u32(n) || quint64(n) * 2 > quint64(r.left()))
            return fail(QStringLiteral("name %1 of the name table cut short").arg(i));
        names[i].resize(qsizetype(n));
        qFromLittleEndian<quint16>(r.at(), qsizetype(n), names[i].data());
        r.skip(quint64(n) * 2);
    }
    visitor.Names(names);

    struct Frame { quint32 attrs; quint32 kids; bool attribute; };
    std::vector<Frame> stack;
    DovraFileItem item;
    quint32 a, k;
    if (!VisitItem(r, nameCount, item, a, k, reason))
        return fail(reason);
    quint64 pending = quint64(a) + k;
    if (pending * MinItemSize > quint64(r.left()))
        return fail(QStringLiteral("item counts exceed the file"));
    visitor.Item(item);
    stack.push_back({a, k, false});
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
        item.depth = int(stack.size());
        item.attribute = attr || f.attribute;
        if (!VisitItem(r, nameCount, item, a, k, reason))
            return fail(reason);
        pending += quint64(a) + k;
        if (pending * MinItemSize > quint64(r.left()))
            return fail(QStringLiteral("item counts exceed the file"));
        visitor.Item(item);
        if (a || k) {
            if (stack.size() >= size_t(MaxDepth))
                return fail(DepthRefusal());
            stack.push_back({a, k, item.attribute});
        }
    }
    if (r.left() != 0)
        return fail(QStringLiteral("%1 bytes left over after the last item").arg(r.left()));
    return true;
}
