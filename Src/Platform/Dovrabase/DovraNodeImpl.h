#pragma once
// Inner layout of the data tree; only the library's own sources include this.
//
// A Node is a Cell (the value with its reference count) plus the tree links.
// A bound DovraData holds a reference on the Node itself, so the value it
// shares outlives the node's removal from the tree.
#include "DovraField.h"

#include <QString>
#include <atomic>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Dovra_detail {

struct Node;

struct Cell
{
    std::atomic<int> refs{1};
    quint8 type = DovraType_None;
    bool null = true;
    bool isNode = false;
    bool isAttr = false;                     // (nodes) lives in an attribute list
    // qint64 for 5 and 6, double for 10, QString for 26, QByteArray for 32/34.
    std::variant<qint64, double, QString, QByteArray> v{qint64(0)};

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

struct Lists
{
    std::vector<Node*> kids;
    std::vector<Node*> attrs;
    NameIndex* kidIndex = nullptr;
    NameIndex* attrIndex = nullptr;
    VantroMgr* mgr = nullptr;                // set on a store's root only
    ~Lists();
};

struct Node : Cell
{
    Node* parent = nullptr;                  // owner (not a reference)
    QString name;
    Lists* lists = nullptr;                  // allocated on first child or attribute
    Qelpos pos = 0;
    quint8 pageFlags = 0;
    quint8 permKids = 0;
    quint8 permAttrs = 0;

    Node() { isNode = true; }
    ~Node();

    // Nodes come from a pool of large, huge-page backed slabs: a store has
    // millions of them, and one heap block each costs both time and page faults.
    static void* operator new(size_t size);
    static void operator delete(void* p) noexcept;

    Lists& L();
    const std::vector<Node*>* list(bool attrs) const
    {
        return lists ? (attrs ? &lists->attrs : &lists->kids) : nullptr;
    }
    int count(bool attrs) const
    {
        auto* l = list(attrs);
        return l ? int(l->size()) : 0;
    }
};

// Name comparison and hashing, both over the same simple case folding.
quint32 NameHash(const QString& s);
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
// Marks the owning store (if any) modified.
void Touch(Node* n);
Node* RootOf(Node* n);

// Position registry.
Qelpos PositionOf(Node* n);                  // assigns on first request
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
// fills the 32-byte header that belongs before it. False when the sink failed.
bool WriteImage(const Node* top, bool dataStore, ImageSink& sink, char* header);

// Asks for huge pages over the 2 MiB-aligned part of a large buffer that is
// about to be filled (far fewer page faults); harmless where unsupported.
void AdviseHugePages(void* p, size_t size);

// Called by the atomic save at its steps (1 temporary file written, 2 flushed
// to disk, 3 renamed over the store); null normally. For crash tests only.
extern void (*SaveStepHook)(int step);

// CRC-32C (Castagnoli, as in iSCSI and ext4); pass a previous result to
// continue. Uses the processor's instruction where it has one.
quint32 Crc32(const void* data, size_t size, quint32 crc = 0);
// The same by tables only (for tests that compare the two).
quint32 Crc32Portable(const void* data, size_t size, quint32 crc = 0);

} // namespace Dovra_detail
