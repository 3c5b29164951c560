// Nodes, item lists, the name index and the position registry.
#include "DovraNodeImpl.h"

#include "VantroMgr.h"

#include <QChar>
#include <QHash>
#include <cstdlib>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace Dovra_detail {

// ---------------------------------------------------------------------------
// Values.
namespace DovraNodeImpl_detail {
// The array behind `d` viewed as a QString (U char16_t) or a QByteArray (U
// char); `adopt` takes over one reference instead of adding one.
template<class T, class U>
T ArrayOf(QArrayData* d, quint32 offset, quint32 size, bool adopt)
{
    if (!d)
        return T();
    if (!adopt)
        d->ref();
    auto* units = reinterpret_cast<U*>(reinterpret_cast<char*>(d) + offset);
    return T(QArrayDataPointer<U>(static_cast<QTypedArrayData<U>*>(d), units, qsizetype(size)));
}
} // namespace DovraNodeImpl_detail

template<class T>
void Value::setArray(Kind kind, const T& a)
{
    // Shared as it is, with one reference taken; raw data gets a copy of its own.
    // (data_ptr() and d_ptr() only read here; Qt offers them non-const only.)
    auto header = [](const T& t) { return const_cast<T&>(t).data_ptr().d_ptr(); };
    T copy;
    const T* src = &a;
    if (!a.isEmpty() && !header(a)) {
        copy = T(a.constData(), a.size());
        src = &copy;
    }
    const T& held = *src;
    Value old;
    swap(old);
    m_kind = kind;
    m_arr = {nullptr, 0, 0};
    if (held.isEmpty())
        return;
    QArrayData* d = header(held);
    d->ref();
    m_arr.d = d;
    m_arr.offset = quint32(reinterpret_cast<const char*>(held.constData()) - reinterpret_cast<const char*>(d));
    m_arr.size = quint32(held.size());
}

Value& Value::operator=(const QString& s)
{
    setArray(Str, s);
    return *this;
}

Value& Value::operator=(const QByteArray& b)
{
    setArray(Bytes, b);
    return *this;
}

void Value::destroy()
{
    if (m_kind == Str)
        (void)DovraNodeImpl_detail::ArrayOf<QString, char16_t>(m_arr.d, m_arr.offset, m_arr.size, true);
    else if (m_kind == Bytes)
        (void)DovraNodeImpl_detail::ArrayOf<QByteArray, char>(m_arr.d, m_arr.offset, m_arr.size, true);
    m_kind = Num;
    m_num = 0;
}

QString Value::str() const
{
    return m_kind == Str ? DovraNodeImpl_detail::ArrayOf<QString, char16_t>(m_arr.d, m_arr.offset, m_arr.size, false) : QString();
}

QByteArray Value::bytes() const
{
    return m_kind == Bytes ? DovraNodeImpl_detail::ArrayOf<QByteArray, char>(m_arr.d, m_arr.offset, m_arr.size, false)
                           : QByteArray();
}

const char* Value::bytesData() const
{
    if (m_kind != Bytes)
        return nullptr;
    return m_arr.d ? reinterpret_cast<const char*>(m_arr.d) + m_arr.offset : QByteArray().constData();
}

char* Value::bytesForWrite()
{
    if (m_kind != Bytes)
        return nullptr;
    if (!m_arr.d)
        return const_cast<char*>(bytesData());   // empty: nothing to write
    if (!m_arr.d->isShared())
        return reinterpret_cast<char*>(m_arr.d) + m_arr.offset;
    // Shared: a private copy first, as QByteArray::data() would.
    const QByteArray b = bytes();
    setArray(Bytes, QByteArray(b.constData(), b.size()));
    return reinterpret_cast<char*>(m_arr.d) + m_arr.offset;
}

void Value::unshareBytes()
{
    if (m_kind != Bytes || !m_arr.d)
        return;
    const QByteArray b = bytes();
    setArray(Bytes, QByteArray(b.constData(), b.size()));
}

bool Value::operator==(const Value& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Num: return m_num == other.m_num;
    case Dbl: return m_dbl == other.m_dbl;
    case Str: return str() == other.str();
    case Bytes: return bytes() == other.bytes();
    }
    return false;
}

// ---------------------------------------------------------------------------
// Names.
struct Name::Rec
{
    std::atomic<int> refs{1};
    quint32 hash = 0;
    QString text;
};

namespace DovraNodeImpl_detail {
struct NameTable
{
    std::mutex mutex;
    QHash<QString, Name::Rec*> map;
};
NameTable& Names()
{
    static NameTable* t = new NameTable;   // never destroyed: names may outlive statics
    return *t;
}
} // namespace DovraNodeImpl_detail

Name& Name::operator=(const Name& other)
{
    if (other.m_rec != m_rec) {
        Rec* old = m_rec;
        m_rec = other.m_rec;
        addRef();
        Release(old);
    }
    return *this;
}

Name& Name::operator=(const QString& text)
{
    Rec* rec = nullptr;
    if (!text.isEmpty()) {
        auto& t = DovraNodeImpl_detail::Names();
        std::lock_guard<std::mutex> lock(t.mutex);
        Rec*& slot = t.map[text];
        // A record whose count already reached zero is being freed: not
        // revived, replaced (its owner then leaves the new entry alone).
        if (slot) {
            int c = slot->refs.load(std::memory_order_acquire);
            while (c > 0 && !slot->refs.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel)) {
            }
            if (c > 0)
                rec = slot;
        }
        if (!rec) {
            rec = new Rec;
            rec->text = text;
            rec->hash = NameHash(text);
            slot = rec;
        }
    }
    dropRef();
    m_rec = rec;
    return *this;
}

const QString& Name::str() const
{
    static const QString empty;
    return m_rec ? m_rec->text : empty;
}

quint32 Name::hash() const
{
    return m_rec ? m_rec->hash : NameHash(QString());
}

void Name::addRef()
{
    if (m_rec)
        m_rec->refs.fetch_add(1, std::memory_order_relaxed);
}

void Name::Credit(const Name& name, int count)
{
    if (name.m_rec && count > 0)
        name.m_rec->refs.fetch_add(count, std::memory_order_relaxed);
}

void Name::Debit(const Name& name, int count)
{
    if (name.m_rec && count > 0)
        name.m_rec->refs.fetch_sub(count, std::memory_order_acq_rel);
}

void Name::dropRef()
{
    Rec* rec = m_rec;
    m_rec = nullptr;
    Release(rec);
}

void Name::Release(Rec* rec)
{
    if (!rec || rec->refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    {
        auto& t = DovraNodeImpl_detail::Names();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.map.find(rec->text);
        if (it != t.map.end() && it.value() == rec)
            t.map.erase(it);
    }
    delete rec;
}

// ---------------------------------------------------------------------------
void Cell::release()
{
    if (refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (!isNode) {
        delete this;
        return;
    }
    // Freeing a node releases its items, which may free them in turn: done
    // with a work list rather than recursion, so no depth of tree can exhaust
    // the stack.
    static thread_local std::vector<Node*>* pending = nullptr;
    if (pending) {
        pending->push_back(static_cast<Node*>(this));
        return;
    }
    std::vector<Node*> work{static_cast<Node*>(this)};
    pending = &work;
    while (!work.empty()) {
        Node* n = work.back();
        work.pop_back();
        delete n;
    }
    pending = nullptr;
}

void Cell::setValue(const Cell& other)
{
    if (&other == this)
        return;
    type = other.type;
    null = other.null;
    v = other.v;
}

void Cell::clearValue()
{
    null = true;
    switch (type) {
    case DovraType_Double: v = 0.0; break;
    case DovraType_WStr: v = QString(); break;
    case DovraType_Blob:
    case DovraType_Bars: v = QByteArray(); break;
    default: v = qint64(0); break;
    }
}

void Cell::setType(int t)
{
    type = quint8(t);
    clearValue();
    null = (t == DovraType_None);
}

// Pools of nodes and of item-list blocks. For the blocks each thread keeps a
// short list of free slots; it trades batches with the shared pool under a
// lock. Nodes have slabs of their own (NodeSlabs below). Slabs are never
// returned to the system, only reused. Sanitizer builds use the ordinary heap
// so they see every node.
#if defined(__SANITIZE_ADDRESS__)
#define DOVRA_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOVRA_NODE_POOL 0
#endif
#endif
#ifndef DOVRA_NODE_POOL
#define DOVRA_NODE_POOL 1
#endif

namespace DovraNodeImpl_detail {
// Slot sizes of the pools: nodes first, then the blocks of item lists (a
// Lists with room for a few items), which a store has tens of thousands of.
constexpr size_t SlotSizes[] = {(sizeof(Node) + alignof(Node) - 1) & ~(alignof(Node) - 1), 64, 128, 192, 256, 384, 512};
constexpr int Classes = int(sizeof SlotSizes / sizeof SlotSizes[0]);

#if DOVRA_NODE_POOL
struct FreeNode { FreeNode* next; };
constexpr size_t SlabSize = size_t(2) << 20;
constexpr size_t FirstSlabSize = size_t(64) << 10;
constexpr int Batch = 128;

struct SharedPool
{
    size_t slot = 0;
    std::mutex mutex;
    // Whole batches that threads handed back, each a list of Batch slots. A
    // thread that allocates what another frees (a producer of messages) takes
    // one at once: walking the slots here would wait for each one's cache line
    // to come over from the other core, one after the other, under the mutex.
    std::vector<FreeNode*> batches;
    FreeNode* free = nullptr;   // loose slots (what exiting threads left)
    char* cur = nullptr;
    char* end = nullptr;

    // Takes up to n slots into a list; the caller holds the mutex.
    FreeNode* take(int n, int& got)
    {
        if (n == Batch && !batches.empty()) {
            FreeNode* whole = batches.back();
            batches.pop_back();
            got = Batch;
            return whole;
        }
        FreeNode* head = nullptr;
        got = 0;
        while (got < n && free) {
            FreeNode* f = free;
            free = f->next;
            f->next = head;
            head = f;
            ++got;
        }
        while (got < n) {
            if (size_t(end - cur) < slot) {
                // A class's first slab is small, of ordinary pages: a small
                // store (the configuration, read at start) then never touches
                // a fresh 2 MB huge page; large ones go on to the huge slabs.
                const bool first = !cur;
                const size_t size = first ? FirstSlabSize : SlabSize;
                void* slab = std::aligned_alloc(first ? 64 : SlabSize, size);
                if (!slab)
                    break;
#ifdef MADV_HUGEPAGE
                if (!first)
                    ::madvise(slab, SlabSize, MADV_HUGEPAGE);
#endif
                cur = static_cast<char*>(slab);
                end = cur + size;
            }
            auto* f = reinterpret_cast<FreeNode*>(cur);
            cur += slot;
            f->next = head;
            head = f;
            ++got;
        }
        return head;
    }
};

SharedPool& Shared(int cls)
{
    // Never destroyed: nodes may outlive statics.
    static SharedPool* pools = [] {
        auto* p = new SharedPool[Classes];
        for (int i = 0; i < Classes; ++i)
            p[i].slot = SlotSizes[i];
        return p;
    }();
    return pools[cls];
}

struct LocalPool
{
    FreeNode* head = nullptr;
    int count = 0;
};

struct LocalPools
{
    LocalPool pools[Classes];
    ~LocalPools()
    {
        for (int cls = 0; cls < Classes; ++cls) {
            FreeNode* head = pools[cls].head;
            if (!head)
                continue;
            FreeNode* tail = head;
            while (tail->next)
                tail = tail->next;
            SharedPool& s = Shared(cls);
            std::lock_guard<std::mutex> lock(s.mutex);
            tail->next = s.free;
            s.free = head;
        }
    }
};

thread_local LocalPools t_local;

// Nodes have slabs of their own, whose head keeps a bit per slot (set: free).
// A thread takes a slab and hands out its free slots in address order, a word
// of bits at a time: a load writes its million nodes one after another instead
// of following a chain of cold freed slots, and a free never touches the slot
// again, it only sets its bit (gathered per word before the atomic update). A
// slab with enough free slots goes on a shared list for the next thread that
// needs one.
namespace NodeSlabs {
constexpr size_t Slot = SlotSizes[0];
constexpr size_t Words = (SlabSize / Slot + 63) / 64;

struct Head
{
    std::atomic<quint64> free[Words];
    std::atomic<int> freeCount;
    std::atomic<bool> held;   // a thread takes slots from it, or it is on the shared list
};
constexpr size_t HeadSize = (sizeof(Head) + 63) & ~size_t(63);
constexpr size_t Slots = (SlabSize - HeadSize) / Slot;
static_assert(Slots <= Words * 64, "slot bits do not fit the head");
// Free slots that make a slab worth taking up again (fewer: left to fill up).
constexpr int Reuse = int(Slots / 8);

struct Ready
{
    std::mutex mutex;
    std::vector<Head*> slabs;
};
Ready& Shared()
{
    static Ready* r = new Ready;   // never destroyed: nodes may outlive statics
    return *r;
}

Head* SlabOf(void* p)
{
    return reinterpret_cast<Head*>(reinterpret_cast<quintptr>(p) & ~quintptr(SlabSize - 1));
}
size_t IndexIn(const Head* h, const void* p)
{
    return size_t(static_cast<const char*>(p) - reinterpret_cast<const char*>(h) - HeadSize) / Slot;
}

// Puts a slab that nobody holds on the shared list when enough of it is free.
// (The count is read after `held` was cleared, and a free reads `held` after
// adding to the count: one of the two sees the other.)
void Offer(Head* h)
{
    if (h->freeCount.load() < Reuse || h->held.exchange(true))
        return;
    Ready& r = Shared();
    std::lock_guard<std::mutex> lock(r.mutex);
    try {
        r.slabs.push_back(h);
    } catch (...) {
        h->held.store(false);   // a later free offers it again
    }
}

Head* Take()
{
    {
        Ready& r = Shared();
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!r.slabs.empty()) {
            Head* h = r.slabs.back();
            r.slabs.pop_back();
            return h;
        }
    }
    void* slab = std::aligned_alloc(SlabSize, SlabSize);
    if (!slab)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(slab, SlabSize, MADV_HUGEPAGE);
#endif
    auto* h = new (slab) Head;
    for (size_t w = 0; w < Words; ++w) {
        const size_t first = w * 64;
        const size_t n = first >= Slots ? 0 : std::min<size_t>(64, Slots - first);
        h->free[w].store(n == 64 ? ~quint64(0) : (quint64(1) << n) - 1, std::memory_order_relaxed);
    }
    h->freeCount.store(int(Slots), std::memory_order_relaxed);
    h->held.store(true, std::memory_order_relaxed);
    return h;
}

struct Local
{
    Head* cur = nullptr;      // the slab slots are taken from
    size_t word = 0;          // its next word to look at
    size_t base = 0;          // the first slot of `bits`
    quint64 bits = 0;         // slots taken from the slab, not handed out yet
    Head* freeSlab = nullptr; // frees gathered for one word of one slab
    size_t freeWord = 0;
    quint64 freeBits = 0;
    bool gone = false;

    void flush()
    {
        if (!freeBits)
            return;
        const int n = __builtin_popcountll(freeBits);
        freeSlab->free[freeWord].fetch_or(freeBits, std::memory_order_release);
        freeBits = 0;
        if (freeSlab->freeCount.fetch_add(n) + n >= Reuse && !freeSlab->held.load())
            Offer(freeSlab);
    }
    void letGo()
    {
        if (!cur)
            return;
        if (bits) {
            freeSlab = cur;
            freeWord = base / 64;
            freeBits = bits;
            bits = 0;
            flush();
        }
        cur->held.store(false);
        Offer(cur);
        cur = nullptr;
    }
    ~Local()
    {
        flush();
        letGo();
        gone = true;
    }
};
thread_local Local t_nodes;

void* AllocFrom(Local& l)
{
    while (!l.bits) {
        if (!l.cur || l.word == Words) {
            l.letGo();
            l.cur = Take();
            l.word = 0;
            continue;
        }
        std::atomic<quint64>& w = l.cur->free[l.word];
        if (w.load(std::memory_order_relaxed)) {
            l.bits = w.exchange(0, std::memory_order_acquire);
            l.base = l.word * 64;
            l.cur->freeCount.fetch_sub(__builtin_popcountll(l.bits), std::memory_order_relaxed);
        }
        ++l.word;
    }
    const int i = __builtin_ctzll(l.bits);
    l.bits &= l.bits - 1;
    return reinterpret_cast<char*>(l.cur) + HeadSize + (l.base + size_t(i)) * Slot;
}

void* Alloc()
{
    return AllocFrom(t_nodes);
}

void Free(void* p) noexcept
{
    Local& l = t_nodes;
    Head* h = SlabOf(p);
    const size_t i = IndexIn(h, p);
    if (h != l.freeSlab || i / 64 != l.freeWord) {
        l.flush();
        l.freeSlab = h;
        l.freeWord = i / 64;
    }
    l.freeBits |= quint64(1) << (i % 64);
    if (l.gone)
        l.flush();   // the thread is ending: nothing is kept for later
}
} // namespace NodeSlabs
#endif

// A slot of the class; throws std::bad_alloc when there is no memory.
void* PoolAlloc(int cls)
{
#if DOVRA_NODE_POOL
    LocalPool& l = t_local.pools[cls];
    if (!l.head) {
        SharedPool& s = Shared(cls);
        std::lock_guard<std::mutex> lock(s.mutex);
        l.head = s.take(Batch, l.count);
    }
    if (FreeNode* f = l.head) {
        l.head = f->next;
        --l.count;
        // Freed slots are cold: the link of the next one is fetched while the
        // caller fills this one, not when it asks for the next.
        if (l.head)
            __builtin_prefetch(l.head, 1);
        return f;
    }
    throw std::bad_alloc();
#else
    return ::operator new(SlotSizes[cls]);
#endif
}

void PoolFree(int cls, void* p) noexcept
{
#if DOVRA_NODE_POOL
    LocalPool& l = t_local.pools[cls];
    auto* f = static_cast<FreeNode*>(p);
    f->next = l.head;
    l.head = f;
    if (++l.count > 4 * Batch) {
        // Hand a batch back so that other threads can reuse it.
        FreeNode* give = l.head;
        FreeNode* last = give;
        for (int i = 1; i < Batch; ++i)
            last = last->next;
        l.head = last->next;
        l.count -= Batch;
        last->next = nullptr;
        SharedPool& s = Shared(cls);
        std::lock_guard<std::mutex> lock(s.mutex);
        try {
            s.batches.push_back(give);
        } catch (...) {
            last->next = s.free;   // no room for the entry: loose slots then
            s.free = give;
        }
    }
#else
    (void)cls;
    ::operator delete(p);
#endif
}
} // namespace DovraNodeImpl_detail

void* Node::operator new(size_t size)
{
#if DOVRA_NODE_POOL
    if (size <= DovraNodeImpl_detail::SlotSizes[0])
        return DovraNodeImpl_detail::NodeSlabs::Alloc();
#endif
    return ::operator new(size);
}

void Node::operator delete(void* p) noexcept
{
    // Only Node itself is ever allocated through this (no class derives from it).
#if DOVRA_NODE_POOL
    DovraNodeImpl_detail::NodeSlabs::Free(p);
#else
    ::operator delete(p);
#endif
}

NodeMaker::NodeMaker()
#if DOVRA_NODE_POOL
    : m_pool(&DovraNodeImpl_detail::NodeSlabs::t_nodes)
#else
    : m_pool(nullptr)
#endif
{
}

Node* NodeMaker::make()
{
#if DOVRA_NODE_POOL
    return ::new (DovraNodeImpl_detail::NodeSlabs::AllocFrom(*static_cast<DovraNodeImpl_detail::NodeSlabs::Local*>(m_pool))) Node;
#else
    return new Node;
#endif
}

Lists::~Lists()
{
    delete kidIndex;
    delete attrIndex;
}

Lists* Lists::Make(size_t attrs, size_t kids)
{
    using namespace DovraNodeImpl_detail;
    const size_t size = sizeof(Lists) + (attrs + kids) * sizeof(Node*);
    quint8 cls = HeapBlock;
    for (int c = 1; c < Classes; ++c) {
        if (size <= SlotSizes[c]) {
            cls = quint8(c);
            break;
        }
    }
    void* block = cls == HeapBlock ? ::operator new(size) : PoolAlloc(cls);
    auto* l = new (block) Lists;
    l->blockClass = cls;
    if (cls != HeapBlock) {
        // The whole slot is the lists' room, split as asked.
        const size_t room = (SlotSizes[cls] - sizeof(Lists)) / sizeof(Node*);
        kids = room - attrs;
    }
    Node** room = reinterpret_cast<Node**>(l + 1);
    l->attrs.setRoom(room, attrs);
    l->kids.setRoom(room + attrs, kids);
    return l;
}

void NodeList::grow(size_t want)
{
    const size_t cap = std::max<size_t>({want, size_t(m_cap) * 2, 4});
    if (cap > 0x7FFFFFFFu)
        throw std::bad_alloc();
    auto* items = static_cast<Node**>(std::malloc(cap * sizeof(Node*)));
    if (!items)
        throw std::bad_alloc();
    if (m_size)
        std::memcpy(items, m_items, m_size * sizeof(Node*));
    if (m_own)
        std::free(m_items);
    m_items = items;
    m_cap = quint32(cap);
    m_own = 1;
}

void NodeList::shrink_to_fit()
{
    if (!m_own || m_cap == m_size)
        return;
    if (m_size == 0) {
        std::free(m_items);
        m_items = nullptr;
        m_cap = 0;
        m_own = 0;
        return;
    }
    if (auto* items = static_cast<Node**>(std::realloc(m_items, m_size * sizeof(Node*)))) {
        m_items = items;
        m_cap = m_size;
    }
}

Node::~Node()
{
    if (hasPos)
        Unregister(this);
    if (lists) {
        for (Node* k : lists->kids) {
            k->parent = nullptr;
            k->release();
        }
        for (Node* a : lists->attrs) {
            a->parent = nullptr;
            a->release();
        }
        delete lists;
    }
}

void AdviseHugePages(void* p, size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr quintptr Huge = quintptr(2) << 20;
    const quintptr from = (reinterpret_cast<quintptr>(p) + Huge - 1) & ~(Huge - 1);
    const quintptr to = (reinterpret_cast<quintptr>(p) + size) & ~(Huge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)p;
    (void)size;
#endif
}

// ---------------------------------------------------------------------------

void Lists::operator delete(Lists* l, std::destroying_delete_t)
{
    const quint8 cls = l->blockClass;
    l->~Lists();
    if (cls == HeapBlock)
        ::operator delete(l);
    else
        DovraNodeImpl_detail::PoolFree(cls, l);
}

Lists& Node::L()
{
    if (!lists)
        lists = Lists::Make(0, 0);
    return *lists;
}

Lists& Node::L(size_t attrs, size_t kids)
{
    if (!lists) {
        lists = Lists::Make(attrs, kids);
    } else {
        lists->attrs.reserve(attrs);
        lists->kids.reserve(kids);
    }
    return *lists;
}

// ---------------------------------------------------------------------------
// Names. One simple case folding per UTF-16 unit serves both the comparison
// and the hash, so that names equal here always hash alike.
namespace DovraNodeImpl_detail {
inline char16_t Fold(char16_t c)
{
    if (c < 128)
        return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
    return QChar::toCaseFolded(c);
}
} // namespace DovraNodeImpl_detail

quint32 NameHash(const QString& s)
{
    quint32 h = 2166136261u;
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    for (qsizetype i = 0, n = s.size(); i < n; ++i) {
        h ^= DovraNodeImpl_detail::Fold(p[i]);
        h *= 16777619u;
    }
    return h;
}

bool NameEq(const QString& a, const QString& b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const char16_t* p = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* q = reinterpret_cast<const char16_t*>(b.constData());
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] != q[i] && DovraNodeImpl_detail::Fold(p[i]) != DovraNodeImpl_detail::Fold(q[i]))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Lists.
namespace DovraNodeImpl_detail {
constexpr size_t IndexThreshold = 16;

NameIndex*& IndexSlot(Node* owner, bool attrs)
{
    Lists& l = owner->L();
    return attrs ? l.attrIndex : l.kidIndex;
}

Node* IndexLookup(const NameIndex& idx, const QString& name, quint32 h)
{
    auto range = idx.equal_range(h);
    for (auto it = range.first; it != range.second; ++it)
        if (NameEq(it->second->name.str(), name))
            return it->second;
    return nullptr;
}

void IndexAdd(NameIndex& idx, Node* n)
{
    const quint32 h = NameHash(n->name);
    if (!IndexLookup(idx, n->name.str(), h))
        idx.emplace(h, n);
}
} // namespace DovraNodeImpl_detail

void DropIndex(Node* owner, bool attrs)
{
    if (!owner->lists)
        return;
    NameIndex*& slot = attrs ? owner->lists->attrIndex : owner->lists->kidIndex;
    delete slot;
    slot = nullptr;
}

void Append(Node* owner, bool attrs, Node* child)
{
    Lists& l = owner->L();
    auto& vec = attrs ? l.attrs : l.kids;
    vec.push_back(child);
    child->parent = owner;
    child->isAttr = attrs;
    if (NameIndex* idx = attrs ? l.attrIndex : l.kidIndex)
        DovraNodeImpl_detail::IndexAdd(*idx, child);
}

Node* RemoveAt(Node* owner, bool attrs, int index)
{
    if (!owner->lists)
        return nullptr;
    auto& vec = attrs ? owner->lists->attrs : owner->lists->kids;
    if (index < 0 || size_t(index) >= vec.size())
        return nullptr;
    Node* n = vec[size_t(index)];
    vec.erase(vec.begin() + index);
    n->parent = nullptr;
    DropIndex(owner, attrs);
    return n;
}

void Clear(Node* owner, bool attrs)
{
    if (!owner->lists)
        return;
    NodeList& list = attrs ? owner->lists->attrs : owner->lists->kids;
    const std::vector<Node*> gone(list.begin(), list.end());
    list.clear();
    DropIndex(owner, attrs);
    for (Node* n : gone) {
        n->parent = nullptr;
        n->release();
    }
}

Node* Find(Node* owner, bool attrs, const QString& name)
{
    if (!owner || !owner->lists)
        return nullptr;
    const auto& vec = attrs ? owner->lists->attrs : owner->lists->kids;
    if (vec.size() <= DovraNodeImpl_detail::IndexThreshold) {
        for (Node* n : vec)
            if (NameEq(n->name.str(), name))
                return n;
        return nullptr;
    }
    NameIndex*& slot = DovraNodeImpl_detail::IndexSlot(owner, attrs);
    if (!slot) {
        slot = new NameIndex;
        slot->reserve(vec.size());
        for (Node* n : vec)
            DovraNodeImpl_detail::IndexAdd(*slot, n);
    }
    return DovraNodeImpl_detail::IndexLookup(*slot, name, NameHash(name));
}

int IndexOf(const Node* owner, bool attrs, const Node* child)
{
    if (!owner || !owner->lists)
        return -1;
    const auto& vec = attrs ? owner->lists->attrs : owner->lists->kids;
    for (size_t i = 0; i < vec.size(); ++i)
        if (vec[i] == child)
            return int(i);
    return -1;
}

Node* CloneDeep(const Node* src)
{
    auto copyOne = [](const Node* from) {
        Node* n = new Node;
        n->setValue(*from);
        n->name = from->name;
        n->setPerm(false, from->perm(false));
        n->setPerm(true, from->perm(true));
        return n;
    };
    Node* top = copyOne(src);
    // Iterative, for any depth: each pair is (source, its copy). Room for a
    // small tree up front: messages are cloned per row and a growing stack
    // would cost several allocations each time.
    std::vector<std::pair<const Node*, Node*>> work;
    work.reserve(16);
    work.emplace_back(src, top);
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        if (!from->lists)
            continue;
        to->L(from->lists->attrs.size(), from->lists->kids.size());
        for (const Node* a : from->lists->attrs) {
            Node* c = copyOne(a);
            Append(to, true, c);
            work.emplace_back(a, c);
        }
        for (const Node* k : from->lists->kids) {
            Node* c = copyOne(k);
            Append(to, false, c);
            work.emplace_back(k, c);
        }
    }
    return top;
}

Node* RootOf(Node* n)
{
    if (!n)
        return nullptr;
    while (n->parent)
        n = n->parent;
    return n;
}

quint32 NextStamp()
{
    static std::atomic<quint32> last{0};
    quint32 s = last.fetch_add(1, std::memory_order_relaxed) + 1;
    while (s == 0)
        s = last.fetch_add(1, std::memory_order_relaxed) + 1;
    return s;
}

void Touch(Node* n)
{
    if (!n)
        return;
    const quint32 stamp = NextStamp();
    Node* r = n;
    for (;;) {
        if (r->lists)
            r->lists->stamp = stamp;
        if (!r->parent)
            break;
        r = r->parent;
    }
    if (r->lists && r->lists->mgr)
        r->lists->mgr->SetModified(true);
}

void SetMgr(Node* root, VantroMgr* mgr)
{
    if (root)
        root->L().mgr = mgr;
}

VantroMgr* MgrOf(Node* root)
{
    return (root && root->lists) ? root->lists->mgr : nullptr;
}

// ---------------------------------------------------------------------------
// Positions: one registry for the process, so a position names one item
// whichever store holds it.
namespace DovraNodeImpl_detail {
struct Registry
{
    std::mutex mutex;
    std::unordered_map<Qelpos, Node*> map;
    std::unordered_map<const Node*, Qelpos> posOf;   // the reverse, kept out of the nodes
    Qelpos next = 1;
};
Registry& Reg()
{
    static Registry* r = new Registry;   // never destroyed: nodes may outlive statics
    return *r;
}
} // namespace DovraNodeImpl_detail

Qelpos PositionOf(Node* n)
{
    if (!n)
        return 0;
    auto& r = DovraNodeImpl_detail::Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (n->hasPos)
        return r.posOf[n];
    // Skip 0, the "all" value and ids still in use after a wrap.
    while (r.next == 0 || r.next == QelposAll || r.map.count(r.next))
        ++r.next;
    const Qelpos pos = r.next++;
    r.map.emplace(pos, n);
    r.posOf[n] = pos;
    n->hasPos = true;
    return pos;
}

Qelpos PositionIfAny(const Node* n)
{
    if (!n || !n->hasPos)
        return 0;
    auto& r = DovraNodeImpl_detail::Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.posOf.find(n);
    return it == r.posOf.end() ? 0 : it->second;
}

Node* Resolve(Qelpos pos)
{
    if (pos == 0 || pos == QelposAll)
        return nullptr;
    auto& r = DovraNodeImpl_detail::Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.map.find(pos);
    if (it == r.map.end())
        return nullptr;
    Node* n = it->second;
    // A node whose count already reached zero is being freed: not revived.
    int c = n->refs.load(std::memory_order_acquire);
    while (c > 0) {
        if (n->refs.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel))
            return n;
    }
    return nullptr;
}

void Unregister(Node* n)
{
    auto& r = DovraNodeImpl_detail::Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto p = r.posOf.find(n);
    if (p != r.posOf.end()) {
        auto it = r.map.find(p->second);
        if (it != r.map.end() && it->second == n)
            r.map.erase(it);
        r.posOf.erase(p);
    }
    n->hasPos = false;
}

// ---------------------------------------------------------------------------
namespace DovraNodeImpl_detail {
QString CheckValue(const Cell& c)
{
    switch (c.type) {
    case DovraType_None:
        return c.null ? QString() : QStringLiteral("value without a type");
    case DovraType_Int:
        if (!(c.v.kind() == Value::Num))
            return QStringLiteral("int without an int payload");
        if (c.v.num() < INT32_MIN || c.v.num() > INT32_MAX)
            return QStringLiteral("int out of range");
        return QString();
    case DovraType_UInt:
        if (!(c.v.kind() == Value::Num))
            return QStringLiteral("unsigned without an integer payload");
        if (c.v.num() < 0 || c.v.num() > qint64(UINT32_MAX))
            return QStringLiteral("unsigned out of range");
        return QString();
    case DovraType_Double:
        return (c.v.kind() == Value::Dbl) ? QString() : QStringLiteral("double without a double payload");
    case DovraType_WStr:
        return (c.v.kind() == Value::Str) ? QString() : QStringLiteral("text without a text payload");
    case DovraType_Blob:
    case DovraType_Bars:
        return (c.v.kind() == Value::Bytes) ? QString() : QStringLiteral("block without bytes");
    default:
        return QStringLiteral("unknown type code %1").arg(c.type);
    }
}
} // namespace DovraNodeImpl_detail

QString Check(const Node* top)
{
    if (!top)
        return QStringLiteral("void item");
    // With every parent link matching its list, a cycle can only run back
    // through the top item itself; that is tested on the way down.
    std::vector<const Node*> stack{top};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        const QString bad = DovraNodeImpl_detail::CheckValue(*n);
        if (!bad.isEmpty())
            return QStringLiteral("item \"%1\": %2").arg(n->name.str(), bad);
        if (n->refs.load() <= 0)
            return QStringLiteral("item \"%1\": freed item still linked").arg(n->name.str());
        if (!n->lists)
            continue;
        for (int pass = 0; pass < 2; ++pass) {
            const bool attrs = pass == 0;
            for (const Node* k : attrs ? n->lists->attrs : n->lists->kids) {
                if (!k)
                    return QStringLiteral("item \"%1\": empty slot in its list").arg(n->name.str());
                if (k->parent != n)
                    return QStringLiteral("item \"%1\": parent link does not match its list").arg(k->name.str());
                if (k->isAttr != attrs)
                    return QStringLiteral("item \"%1\": kind does not match its list").arg(k->name.str());
                if (k == top)
                    return QStringLiteral("item \"%1\": the tree runs in a cycle").arg(k->name.str());
                stack.push_back(k);
            }
        }
    }
    return QString();
}

} // namespace Dovra_detail
