#pragma once
// Inner layout of the data tree; only the library's own sources include this.
//
// A Node is a Cell (the value with its reference count) plus the tree links.
// A bound DovraData holds a reference on the Node itself, so the value it
// shares outlives the node's removal from the tree.
#include "DovraField.h"

#include <QString>
#include <atomic>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <new>
#include <unordered_map>
#include <vector>

namespace Dovra_detail {

struct Node;

// The payload of a value: a number, or a reference on the shared array of a
// text or a byte block (its header, the offset of the first unit from it and
// the length), with a one-byte tag: 17 bytes, the owner's small fields fill
// the rest of the word. Numbers of types 5 and 6 are kept as qint64, 10 as
// double, 26 as text, 32/34 as bytes; accessors of another kind than the one
// held give 0 or an empty array. Arrays beyond 4 GiB are not supported (the
// file format counts in 32 bits too).
class Value
{
public:
    enum Kind : quint8 { Num, Dbl, Str, Bytes };

    Value() : m_num(0), m_kind(Num) {}
    Value(const Value& other) { copyFrom(other); }
    Value& operator=(const Value& other)
    {
        if (this != &other) {
            Value old;
            swap(old);
            copyFrom(other);
        }
        return *this;
    }
    ~Value() { destroy(); }

    Value& operator=(qint64 v) { destroy(); m_num = v; m_kind = Num; return *this; }
    Value& operator=(double v) { destroy(); m_dbl = v; m_kind = Dbl; return *this; }
    Value& operator=(const QString& s);
    Value& operator=(const QByteArray& b);

    Kind kind() const { return m_kind; }
    qint64 num() const { return m_kind == Num ? m_num : 0; }
    double dbl() const { return m_kind == Dbl ? m_dbl : 0.0; }
    QString str() const;                     // shares the array
    QByteArray bytes() const;                // shares the array
    // The units of a text or block (no copy, no reference taken); null when empty.
    const void* arrayData() const
    {
        return (m_kind == Str || m_kind == Bytes) && m_arr.d ? reinterpret_cast<const char*>(m_arr.d) + m_arr.offset
                                                              : nullptr;
    }
    qsizetype arraySize() const { return m_kind == Str || m_kind == Bytes ? qsizetype(m_arr.size) : 0; }
    const char* bytesData() const;           // the block's bytes (no copy), null unless bytes
    // The block for writing: made private to this value first when shared.
    // Null when the value holds no block.
    char* bytesForWrite();
    // Gives the block a buffer of its own (drops a share of a larger one).
    void unshareBytes();

    // Same kind and equal payload (doubles compared with ==).
    bool operator==(const Value& other) const;

    // A block that takes over one reference the caller holds on `d`; its
    // bytes start `offset` bytes after `d`.
    void adoptBytes(QArrayData* d, quint32 offset, quint32 size)
    {
        destroy();
        m_kind = Bytes;
        m_arr = {d, offset, size};
    }

private:
    struct Array
    {
        QArrayData* d;                       // null: empty
        quint32 offset;                      // bytes from d to the first unit
        quint32 size;                        // units
    };
    void swap(Value& other)
    {
        Value* a = this;
        char tmp[sizeof(Array) + 1];
        std::memcpy(tmp, a, sizeof tmp);
        std::memcpy(static_cast<void*>(a), &other, sizeof tmp);
        std::memcpy(static_cast<void*>(&other), tmp, sizeof tmp);
    }
    void destroy();
    void copyFrom(const Value& other)
    {
        m_kind = other.m_kind;
        m_arr = other.m_arr;
        if ((m_kind == Str || m_kind == Bytes) && m_arr.d)
            m_arr.d->ref();
    }
    template<class T> void setArray(Kind kind, const T& a);

    union {
        qint64 m_num;
        double m_dbl;
        Array m_arr;
    };
    Kind m_kind;
};

// An item's name: one shared, reference-counted record per distinct text (case
// kept) for the whole process, so the million items of a store, named from a
// few dozen names, hold a pointer each. The record keeps the folded hash too.
// Records are interned under a lock and counted atomically: names may be
// copied and dropped from any thread.
class Name
{
public:
    struct Rec;
    Name() = default;                        // the empty name
    Name(const Name& other) : m_rec(other.m_rec) { addRef(); }
    Name& operator=(const Name& other);
    Name& operator=(const QString& text);    // interns the text
    ~Name() { dropRef(); }

    const QString& str() const;
    operator const QString&() const { return str(); }
    qsizetype size() const { return str().size(); }
    quint32 hash() const;                    // NameHash of the text
    // Equal for equal texts (one record per text); null for the empty name.
    const void* key() const { return m_rec; }

    // For a loader that hands one name to many new items: the empty name
    // takes `other`'s record without counting it, and the loader credits the
    // record once for all of them (Credit) before any of them can be dropped.
    void shareUncounted(const Name& other) { m_rec = other.m_rec; }
    static void Credit(const Name& name, int count);
    // Takes back credit given and not handed out; the caller holds `name`
    // itself, so the record never reaches zero here.
    static void Debit(const Name& name, int count);

private:
    void addRef();
    void dropRef();
    static void Release(Rec* rec);
    Rec* m_rec = nullptr;
};

struct Cell
{
    // First, so that the small fields below share its last word.
    [[no_unique_address]] Value v;
    quint8 type = DovraType_None;
    bool null : 1 = true;
    bool isNode : 1 = false;
    bool isAttr : 1 = false;                 // (nodes) lives in an attribute list
    // (nodes) has a position in the registry. A byte of its own: it is
    // written under the registry's lock, the bits above by the tree's thread.
    bool hasPos = false;
    std::atomic<int> refs{1};

    void addRef() { refs.fetch_add(1, std::memory_order_relaxed); }
    void release();                          // frees the cell or node at zero

    // Value operations (no modified-state bookkeeping).
    void setValue(const Cell& other);        // type, null state and payload
    void clearValue();                       // null, type kept
    void setType(int t);                     // type with a zero payload, not null

    static const Cell* of(const DovraData& d) { return d.m_cell; }
};

// Case-insensitive name index of a long item list: folded hash -> first item.
using NameIndex = std::unordered_multimap<quint32, Node*>;

// The items of one list, in order. Its room may lie in the block of the
// Lists that holds it (see Lists::Make); a list that outgrows that room moves
// to a heap block of its own.
class NodeList
{
public:
    NodeList() : m_cap(0), m_own(0) {}
    ~NodeList()
    {
        if (m_own)
            std::free(m_items);
    }
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;

    Node** begin() { return m_items; }
    Node** end() { return m_items + m_size; }
    Node* const* begin() const { return m_items; }
    Node* const* end() const { return m_items + m_size; }
    std::reverse_iterator<Node* const*> rbegin() const { return std::reverse_iterator<Node* const*>(end()); }
    std::reverse_iterator<Node* const*> rend() const { return std::reverse_iterator<Node* const*>(begin()); }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Node*& operator[](size_t i) { return m_items[i]; }
    Node* operator[](size_t i) const { return m_items[i]; }

    void push_back(Node* n)
    {
        if (m_size == m_cap)
            grow(size_t(m_size) + 1);
        m_items[m_size++] = n;
    }
    void reserve(size_t n)
    {
        if (n > m_cap)
            grow(n);
    }
    void erase(Node** at)
    {
        std::memmove(at, at + 1, size_t(end() - at - 1) * sizeof(Node*));
        --m_size;
    }
    void resize(size_t n) { m_size = quint32(std::min<size_t>(n, m_size)); }   // shrinks only
    void clear() { m_size = 0; }
    void shrink_to_fit();
    // Room of `cap` items that the list does not own (an empty list's only).
    void setRoom(Node** room, size_t cap)
    {
        m_items = room;
        m_cap = quint32(cap);
    }

private:
    void grow(size_t want);
    Node** m_items = nullptr;
    quint32 m_size = 0;
    quint32 m_cap : 31;
    quint32 m_own : 1;                        // m_items is a heap block of the list's own
};

// A new change stamp (see DovraField::ChangeStamp); never 0.
quint32 NextStamp();

struct Lists
{
    NodeList kids;
    NodeList attrs;
    NameIndex* kidIndex = nullptr;
    NameIndex* attrIndex = nullptr;
    VantroMgr* mgr = nullptr;                // set on a store's root only
    // Kept here, not in every node: few items have them.
    quint8 permKids = 0;                     // child-list permissions
    quint8 permAttrs = 0;                    // attribute-list permissions
    quint8 pageFlags = 0;                    // see VantroMgr::PageFlags
    quint8 blockClass = HeapBlock;           // the pool slot size it lives in
    quint32 stamp = NextStamp();             // renewed by every Touch at or under the node
    ~Lists();

    // Lists with room for (at least) that many attributes and children in
    // the same block: one allocation for an item's lists. Small blocks come
    // from pools, not the heap: a store has tens of thousands of them, and the
    // heap hands its top back to the system when they are freed and asks for
    // fresh pages again at the next load.
    static Lists* Make(size_t attrs, size_t kids);
    static void operator delete(Lists* l, std::destroying_delete_t);
    static constexpr quint8 HeapBlock = 0xFF;

private:
    Lists() = default;
};

struct Node : Cell
{
    Node* parent = nullptr;                  // owner (not a reference)
    Name name;
    Lists* lists = nullptr;                  // allocated on first child or attribute

    Node() { isNode = true; }
    ~Node();

    // Nodes come from a pool of large, huge-page backed slabs: a store has
    // millions of them, and one heap block each costs both time and page faults.
    static void* operator new(size_t size);
    static void operator delete(void* p) noexcept;

    Lists& L();
    // The lists, made with room for that many items when the node has none.
    Lists& L(size_t attrs, size_t kids);
    const NodeList* list(bool attrs) const
    {
        return lists ? (attrs ? &lists->attrs : &lists->kids) : nullptr;
    }
    quint8 perm(bool attrs) const { return lists ? (attrs ? lists->permAttrs : lists->permKids) : 0; }
    void setPerm(bool attrs, quint8 p)
    {
        if (p || lists)
            (attrs ? L().permAttrs : L().permKids) = p;
    }
    int count(bool attrs) const
    {
        auto* l = list(attrs);
        return l ? int(l->size()) : 0;
    }
};

// Makes nodes from the calling thread's pool, found once rather than per node,
// for a loop that makes many (a load). Used on the thread that made it, while
// that thread lives; the nodes are freed as any other.
class NodeMaker
{
public:
    NodeMaker();
    Node* make();

private:
    void* m_pool;
};

#if defined(__x86_64__) || defined(__aarch64__)
// A store holds millions of nodes: keep them to a 48-byte pool slot.
static_assert(sizeof(Node) <= 48, "a node outgrew its pool slot");
// The smallest list block holds the Lists alone.
static_assert(sizeof(Lists) <= 64, "item lists outgrew their smallest pool slot");
#endif

// Name comparison and hashing, both over the same simple case folding.
quint32 NameHash(const QString& s);
inline quint32 NameHash(const Name& n) { return n.hash(); }
bool NameEq(const QString& a, const QString& b);

// List operations. The list takes over the caller's reference on `child`.
void Append(Node* owner, bool attrs, Node* child);
// Unlinks the item at index; the caller receives the list's reference.
Node* RemoveAt(Node* owner, bool attrs, int index);
// Unlinks and releases every item.
void Clear(Node* owner, bool attrs);
Node* Find(Node* owner, bool attrs, const QString& name);
int IndexOf(const Node* owner, bool attrs, const Node* child);
void DropIndex(Node* owner, bool attrs);

// A deep copy with a reference count of 1, detached.
Node* CloneDeep(const Node* src);
// Marks the owning store (if any) modified and renews the change stamp of the item
// and of every item above it.
void Touch(Node* n);
Node* RootOf(Node* n);

// Position registry.
Qelpos PositionOf(Node* n);                  // assigns on first request
Qelpos PositionIfAny(const Node* n);         // 0 when it has none (assigns none)
Node* Resolve(Qelpos pos);                   // with a reference added, or null
void Unregister(Node* n);

// Store link of a root.
void SetMgr(Node* root, VantroMgr* mgr);
VantroMgr* MgrOf(Node* root);

// Structural check of a subtree: empty when sound, else the first fault.
QString Check(const Node* top);

// Where a tree's image goes, chunk by chunk. reserve() tells the content size first.
struct ImageSink
{
    virtual ~ImageSink() = default;
    virtual void reserve(quint64) {}
    virtual bool put(const char* data, size_t size) = 0;   // false: stop, failed
};
// Streams the content of a tree's image (name table and items) to the sink and
// fills the 32-byte header that belongs before it. False when the sink failed,
// or, before anything reached the sink, with `why` set when a load would refuse
// the image (the reader's own words: a saved tree must open again).
bool WriteImage(const Node* top, bool dataStore, ImageSink& sink, char* header, QString* why = nullptr);
// Why WriteImage would refuse the tree (empty when it would not), without writing.
QString ImageRefusal(const Node* top);

// Dovra_Deserialise of a store file: `fd` open at its start, `fileSize` its
// length. The file is read through a window as the tree grows; a file whose
// checksum does not match is refused as damaged, whatever else is wrong.
bool LoadFile(int fd, quint64 fileSize, DovraField& out, QString* why = nullptr, bool* dataStore = nullptr);

// Asks for huge pages over the 2 MiB-aligned part of a large buffer that is
// about to be filled (far fewer page faults); harmless where unsupported.
void AdviseHugePages(void* p, size_t size);

// Called by the atomic save at its steps (1 temporary file written, 2 flushed
// to disk, 3 renamed over the store); null normally. For crash tests only.
extern void (*SaveStepHook)(int step);
// Called by VantroMgr::Factory with the path of every store file it opens to
// read; null normally. For tests that count reads.
extern void (*LoadHook)(const QString& path);

// CRC-32C (Castagnoli, as in iSCSI and ext4); pass a previous result to
// continue. Uses the processor's instruction where it has one.
quint32 Crc32(const void* data, size_t size, quint32 crc = 0);
// The same by tables only (for tests that compare the two).
quint32 Crc32Portable(const void* data, size_t size, quint32 crc = 0);

} // namespace Dovra_detail
