#pragma once
// The data tree: every setting and every stored record of the system lives in
// a tree of items. An item has a name, a typed value, a list of attribute items
// and a list of child items; attribute items are full items too (they may carry
// their own children), they only live in a separate list.
//
// Handles and ownership
// ---------------------
// The tree is made of reference-counted nodes. Every class below is a handle:
//   - A node is owned by its parent's list (attribute or child list) and by
//     every handle (DovraField, DovraData bound to it, DovraAttr, DovraDesc,
//     DovraName, DovraObject, DovraCurs, VantroRecurs) that refers to it.
//   - Removing an item from the tree (Drop, Delete, Truncate, a cursor's
//     Delete, ...) only unlinks it: a handle still holding it keeps a valid,
//     detached item (HasParent() false) with its value and its own subtree.
//     Nothing ever dangles; the node is freed with its last owner.
//   - DovraField copy and assignment share the node (handle semantics);
//     deep copies are made by Clone(), operator+= and DovraDesc/DovraAttr
//     assignment.
//   - DovraData is a value. A DovraData made by a constructor owns its own
//     value. r_data() and Bind() give a DovraData that shares the value of a
//     tree item ("bound"): assigning to it writes through into the tree, and
//     the tree's later changes are seen by it. Copy-constructing a DovraData
//     from a named DovraData copies the value (the copy is unbound);
//     assignment never rebinds, it writes the value into the target's cell.
//     Note that `DovraData d = item.r_data();` initialises d with the returned
//     handle itself, so d is bound; write `DovraData d(item.r_data().c_...)`
//     or call d.Unbind() for a detached copy.
//   - Name lookups (DeclareItem, SelectItem, Exists, Delete, paths) ignore
//     case. Names with '@' address an attribute: "Item@Attr" is the attribute
//     "Attr" of the child "Item".
//
// Threads: a tree is used by one thread at a time (the user-interface thread
// in this program); handles may be moved between threads. The position
// registry (Qelpos) and the reference counts are thread-safe.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>

class QUuid;
class VantroMgr;
class DovraField;

namespace Dovra_detail {
struct Cell;
struct Node;
}

// A position: a non-zero 32-bit id of an item, given on first request and
// stable for the item's life (so for as long as its store is open). 0 is "none".
using Qelpos = quint32;
inline constexpr Qelpos QelposNone = 0;
inline constexpr Qelpos QelposAll = 0xFFFFFFFFu;   // "every position" for DropTriggers

// Value type codes.
enum DovraType : int {
    DovraType_None = 0,     // no value
    DovraType_Int = 5,      // 32-bit signed
    DovraType_UInt = 6,     // 32-bit unsigned
    DovraType_Double = 10,  // double (also dates: the framework's day numbers)
    DovraType_WStr = 26,    // wide text
    DovraType_Blob = 32,    // fixed-size byte block (drawing records)
    DovraType_Bars = 34     // variable-size byte block of bar records
};

// Permission bits of an item list (DovraDesc/DovraAttr::SetPermissions); they
// are recorded, stored and readable; nothing else depends on them.
enum : unsigned { DovraPerm_Items = 4 };

// ---------------------------------------------------------------------------
// DovraData: a typed value, possibly null. A null value keeps its type code.
class DovraData
{
public:
    DovraData();                                   // null, type 0
    DovraData(int v);                              // type 5
    DovraData(unsigned v);                         // type 6
    DovraData(double v);                           // type 10
    DovraData(const QString& text);                // type 26
    DovraData(const char* utf8);                   // type 26
    DovraData(const char16_t* text);               // type 26
    DovraData(const QString& text, int reserved, int type);   // (text, 0, 26)
    DovraData(const void* bytes, qsizetype size, int type);   // (bytes, size, 32 or 34)
    DovraData(const QByteArray& bytes, int type);             // type 32 or 34
    // A null value of the given type (e.g. the "no value" double of curve arrays).
    static DovraData Null(int type);

    DovraData(const DovraData& other);             // copies the value (unbound)
    DovraData(DovraData&& other) noexcept;         // takes over the handle (stays bound if bound)
    DovraData& operator=(const DovraData& other);  // writes other's type and value here
    DovraData& operator=(DovraData&& other);       // same as copy assignment
    DovraData& operator=(int v);
    DovraData& operator=(unsigned v);
    DovraData& operator=(double v);
    DovraData& operator=(const QString& text);
    DovraData& operator=(const char* utf8);
    ~DovraData();

    // Changes type and value. For 5/6/10 `data` points at the number (size is
    // ignored); for 26 at UTF-16 code units and `size` counts them (-1: up to a
    // zero); for 32/34 at `size` bytes (null data: zero-filled). Null data for
    // a number gives 0.
    void Recreate(int type, const void* data, qsizetype size);
    void Nullify();                                // null, type kept

    int c_type() const;
    bool IsNull() const;
    // Typed access with conversion between numbers and from text; a null value
    // or a blob reads as 0 / empty.
    qint32 c_int() const;
    quint32 c_uint() const;
    double c_double() const;
    QString c_wstr() const;                        // text; numbers in their text form
    QByteArray c_blob() const;                     // bytes of a 32/34 value (empty otherwise)
    // Writable block of a 32/34 value (c_size() bytes), null for other types.
    // Writing through it changes the shared value.
    char* c_vBlob();
    const char* c_vBlob() const;
    // Payload size in bytes: 4 (5, 6), 8 (10), 2 per code unit (26), byte count (32, 34), 0 null.
    qsizetype c_size() const;
    // Case-insensitive compare of c_wstr() with text: <0, 0, >0.
    int c_wcsicmp(const QString& text) const;

    // Same type, same null state and same value (doubles compared exactly).
    bool operator==(const DovraData& other) const;
    bool operator!=(const DovraData& other) const { return !(*this == other); }

    // Binding. Bind shares the item's value from now on (this handle's own
    // value is dropped); a void item unbinds. Unbind gives this handle a
    // private copy of the current value.
    void Bind(const DovraField& item);
    void Unbind();
    bool IsBound() const;
    // The item this value is bound to (void when unbound).
    DovraField BoundItem() const;

    // One-line text form used by Print: numbers, text in quotes, blobs in hex.
    QString ToText() const;

private:
    friend class DovraField;
    friend struct Dovra_detail::Cell;
    explicit DovraData(Dovra_detail::Cell* adopt);
    Dovra_detail::Cell* m_cell;
};

// value - x and value + x as doubles (type 10).
DovraData DovraData_Subtract(const DovraData& value, double x);
DovraData DovraData_Add(const DovraData& value, double x);

// ---------------------------------------------------------------------------
// Handle base shared by the node views; not used directly.
class DovraHandle
{
public:
    DovraHandle();
    DovraHandle(const DovraHandle& other);
    DovraHandle(DovraHandle&& other) noexcept;
    DovraHandle& operator=(const DovraHandle& other);   // rebinds the handle
    DovraHandle& operator=(DovraHandle&& other) noexcept;
    ~DovraHandle();

    Dovra_detail::Node* node() const { return m_node; }

protected:
    explicit DovraHandle(Dovra_detail::Node* n);   // adds a reference
    void reset(Dovra_detail::Node* n);
    Dovra_detail::Node* m_node;
};

// The truth value of an item: false when void.
class DovraObject : public DovraHandle
{
public:
    DovraObject() = default;
    explicit DovraObject(Dovra_detail::Node* n) : DovraHandle(n) {}
    bool IsVoid() const { return m_node == nullptr; }
    bool HasParent() const;
    bool IsAttribute() const;                       // lives in an attribute list
    explicit operator bool() const { return m_node != nullptr; }
    bool operator!() const { return m_node == nullptr; }
};

// The name of an item.
class DovraName : public DovraHandle
{
public:
    DovraName() = default;
    explicit DovraName(Dovra_detail::Node* n) : DovraHandle(n) {}
    QString c_name() const;
    // Renames the item. flag 0 renames unconditionally; flag 1 refuses (false)
    // when a sibling in the same list already has that name (ignoring case).
    bool c_name(const QString& newName, int flag = 0);
    // Case-insensitive compare of the name with text: <0, 0, >0.
    int c_wcsicmp(const QString& text) const;
};

// ---------------------------------------------------------------------------
// An item list: DovraAttr (attribute items) or DovraDesc (child items) of one item.
// Copy construction gives another view of the same list; ASSIGNMENT REPLACES
// THE CONTENT with deep copies of the other list's items.
class DovraList : public DovraHandle
{
public:
    DovraList() = default;
    DovraList(Dovra_detail::Node* n, bool attrs) : DovraHandle(n), m_attrs(attrs) {}
    DovraList(const DovraList&) = default;
    DovraList& operator=(const DovraList& other) { assignFrom(other); return *this; }

    int Count() const;
    int GetCount() const { return Count(); }
    DovraField Item(int index) const;              // void when out of range
    int IndexOf(const QString& name) const;        // first match ignoring case, -1 none

    // The item of that name, created (appended) with `def` when absent.
    // flag 0 keeps a stored value; flag 1 overwrites it with `def`.
    DovraField DeclareItem(const QString& name, const DovraData& def = DovraData(), int flag = 0) const;
    // Declares and binds `member` to the item: a stored value wins (flag 0) and
    // becomes the member's; otherwise the member's value is stored.
    DovraField BindItem(const QString& name, DovraData& member, int flag = 0) const;
    DovraField SelectItem(const QString& name) const;   // void when absent
    bool Exists(const QString& name) const;
    // Removes every item of that name; returns how many.
    int Delete(const QString& name) const;
    // Removes every item whose name matches the pattern ('*', '?', ignoring case).
    int DeleteWildcard(const QString& pattern) const;
    void Truncate() const;                          // removes every item
    // Appends a new item (no uniqueness test); returns it.
    DovraField PushBack(const QString& name, const DovraData& value = DovraData()) const;
    // Appends a deep copy of the field; returns the copy.
    DovraField PushBack(const DovraField& field) const;
    const DovraList& operator+=(const DovraField& field) const;   // appends a deep copy

    // Permission bits of this list: set, then clear; returns the new bits.
    unsigned SetPermissions(unsigned set, unsigned clear) const;
    unsigned GetPermissions() const;

    DovraField Owner() const;                       // the item that holds the list
    bool IsAttrList() const { return m_attrs; }

protected:
    void assignFrom(const DovraList& other);
    bool m_attrs = false;
};

class DovraAttr : public DovraList
{
public:
    DovraAttr() = default;
    explicit DovraAttr(Dovra_detail::Node* n) : DovraList(n, true) {}
    DovraAttr(const DovraAttr&) = default;
    DovraAttr& operator=(const DovraAttr& other) { assignFrom(other); return *this; }
    DovraAttr& operator=(const DovraList& other) { assignFrom(other); return *this; }
};

class DovraDesc : public DovraList
{
public:
    DovraDesc() = default;
    explicit DovraDesc(Dovra_detail::Node* n) : DovraList(n, false) {}
    DovraDesc(const DovraDesc&) = default;
    DovraDesc& operator=(const DovraDesc& other) { assignFrom(other); return *this; }
    DovraDesc& operator=(const DovraList& other) { assignFrom(other); return *this; }
};

// ---------------------------------------------------------------------------
// DovraField: a handle to an item.
class DovraField : public DovraHandle
{
public:
    DovraField() = default;                         // void
    // A new detached item.
    explicit DovraField(const QString& name, const DovraData& value = DovraData());
    DovraField(const DovraObject& object) : DovraHandle(object.node()) {}
    explicit DovraField(Dovra_detail::Node* n) : DovraHandle(n) {}

    DovraObject r_Object() const { return DovraObject(m_node); }
    bool IsVoid() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    bool operator!() const { return m_node == nullptr; }
    bool HasParent() const;
    bool IsAttribute() const;
    DovraField GetParent() const;                   // void for a root or a void field
    // Same item (identity, not value).
    bool operator==(const DovraField& other) const { return m_node == other.m_node; }
    bool operator!=(const DovraField& other) const { return m_node != other.m_node; }

    DovraName r_name() const { return DovraName(m_node); }
    QString GetName() const;
    // The item's value as a bound DovraData: reads and writes go to the tree.
    DovraData r_data() const;
    DovraAttr r_Attr() const { return DovraAttr(m_node); }
    DovraDesc r_Desc(int reserved = 0) const { (void)reserved; return DovraDesc(m_node); }

    // Children (see DovraList for the rules); all are no-ops / void on a void field.
    DovraField DeclareItem(const QString& name, const DovraData& def = DovraData(), int flag = 0) const;
    DovraField BindItem(const QString& name, DovraData& member, int flag = 0) const;
    DovraField SelectItem(const QString& name) const;
    DovraField operator[](const QString& name) const { return SelectItem(name); }
    bool Exists(const QString& name) const;
    int Delete(const QString& name) const;
    int DeleteWildcard(const QString& pattern) const;
    void Truncate() const;
    int GetCount() const;
    DovraField Child(int index) const;

    // Follows a path of names separated by '\' (or '/'), ignoring case. On a
    // root, a path whose first element is the root's own name is taken as a
    // full path (as Dovra_GetPath gives it); otherwise the path is relative to
    // this item. "Item@Attr" selects an attribute of a child ("Item@A@B" one
    // of its attribute's attributes), "@Attr" one of the current item. Void
    // when any step is missing.
    DovraField SelectObject(const QString& path) const;

    // Appends a deep copy of `field` (with its subtree) as the last child.
    DovraField& operator+=(const DovraField& field);
    DovraField Append(const DovraField& field) const;   // the same, returns the copy
    DovraField Clone() const;                       // deep copy, detached

    void Nullify() const;                           // the value becomes null
    // Removes this item from its parent's list; the handle stays valid
    // (detached). False when it had no parent.
    bool Drop() const;

    // Permissions of the child list (short for r_Desc().SetPermissions).
    unsigned SetPermissions(unsigned set, unsigned clear) const;

    // The item's position, given on first request (0 for a void field).
    Qelpos GetQelpos() const;
    // The store whose tree holds this item, or null.
    VantroMgr* GetMgr() const;
    // A number that changes whenever a value, name, list or permission of this item
    // or of any item under it is written through a DovraField, DovraList or bound
    // DovraData (the writes that mark a store modified). Equal stamps of the same item
    // mean equal content, so a cache of what is drawn from a subtree may key on the
    // item and its stamp. 0 for a void field or an item that never held a list (its
    // content can then not be told apart: compare the content itself). Stamps come
    // from one 32-bit counter of the process and wrap after 2^32 writes.
    quint32 ChangeStamp() const;

    // Text dump to a C stream (stdout for traces). deep 0: the item and its
    // direct children; deep 1: the whole subtree. withAttrs 1 adds attributes.
    void Print(FILE* stream, int deep = 1, int withAttrs = 1) const;
    QString PrintText(int deep = 1, int withAttrs = 1) const;

    // Structural check of the subtree: parent links, list membership, no
    // cycles, values consistent with their types. False (and a last error
    // event naming the first fault) when anything is wrong.
    bool AssertValid() const;
};

// A builder view over a field (message payloads): appends children.
class DovraNode : public DovraField
{
public:
    DovraNode() = default;
    DovraNode(const DovraField& field) : DovraField(field) {}
    // Appends a child (no uniqueness test) and returns it.
    DovraNode AddField(const QString& name, const DovraData& value = DovraData());
    DovraNode PushBack(const QString& name, const DovraData& value = DovraData());
    DovraNode& operator+=(const DovraField& field) { DovraField::operator+=(field); return *this; }
};

// ---------------------------------------------------------------------------
// A cursor over the children (or attributes) of one item, by index.
// Delete removes the current item; the next item then takes its index, so a
// loop deletes with `if (match) c.Delete(); else ++i;`.
class DovraCurs
{
public:
    explicit DovraCurs(const DovraField& field);
    explicit DovraCurs(const DovraList& list);
    bool Goto(int index);                           // false past the end (or void)
    int Index() const { return m_index; }
    bool IsItem() const;                            // the cursor stands on an item
    DovraField r_item() const;
    DovraName r_name() const;
    DovraData r_data() const;                       // bound to the current item
    bool Delete();                                  // removes the current item

private:
    DovraList m_list;
    DovraField m_item;
    int m_index = -1;
};

// A depth-first walker over the children below a field. It starts at the
// first child of the field; operator++ moves to the next sibling, or into the
// children of the current item when Push() was called for it, and climbs back
// up after the last child of a level. Removing the current item from the tree
// before ++ is allowed (the walk goes on with the item that took its place).
class VantroRecurs
{
public:
    explicit VantroRecurs(const DovraField& top);
    ~VantroRecurs();
    VantroRecurs(const VantroRecurs&) = delete;
    VantroRecurs& operator=(const VantroRecurs&) = delete;

    bool IsEoRecurs() const;                        // the walk is over
    DovraField r_item() const;                      // current item (void at the end)
    void Push();                                    // descend into the current item at ++
    VantroRecurs& operator++();
    void Break();                                   // end the walk at the next ++
    int Depth() const;                              // 0 for children of the top

private:
    struct Impl;
    Impl* d;
};

// ---------------------------------------------------------------------------
// Many records of one shape written fast (an importer's thousands of contract
// records): the item names are made once for the maker's life, a record is
// built detached with room for its items in one block and linked into its
// list in one step, and text values share the caller's strings instead of
// copying them. What lands is the same as PushBack of the same names and
// values: an item of type 5, 10 or 26, not null.
//
// Ownership: a record begun and not yet appended is the maker's; Begin again
// or the destructor frees it. Threads: the thread that made the maker, and
// the tree's own rule. Keys are indices into the list given at construction;
// a key out of range is a caller's fault (asserted).
class DovraRecordMaker
{
public:
    explicit DovraRecordMaker(const QStringList& keys);
    ~DovraRecordMaker();
    DovraRecordMaker(const DovraRecordMaker&) = delete;
    DovraRecordMaker& operator=(const DovraRecordMaker&) = delete;

    // A detached record `name` = value (type 10), with room for that many
    // attributes and children.
    void Begin(const QString& name, double value, int attrs, int kids);
    void Attr(int key, int value);                  // type 5
    void Item(int key, const QString& text);        // type 26
    void Item(int key, double value);               // type 10
    // Appends the record begun to `list` (void list: dropped, void result).
    DovraField AppendTo(const DovraList& list);

private:
    struct Impl;
    Impl* d;
};

// ---------------------------------------------------------------------------
// Stored-data migrations.
// Renames, in the field's whole subtree (the field included), every child and
// every attribute named oldName to newName. Where an item named newName
// already exists in the same list, the old one is removed instead (the newer
// name wins). Returns how many were renamed or removed.
int DovraRefactor_Rename(const DovraField& field, const QString& oldName, const QString& newName);
// Removes the children (resp. attributes) of that name; returns how many.
int DovraRefactor_Delete(const DovraField& field, const QString& name);
int DovraRefactor_Delete(const DovraAttr& attributes, const QString& name);
// Removes the children whose names match a wildcard pattern; returns how many.
int DovraRefactor_DeleteWildcard(const DovraField& field, const QString& pattern);
// Moves the named attribute (with its subtree) from `attributes` into the
// children of `field`. When the field already has such a child, the child is
// kept and the attribute is dropped. Returns true when an attribute was found.
bool DovraRefactor_Move(const DovraAttr& attributes, const DovraField& field, const QString& name);
// Re-types the child `name` to `type`: numbers convert between 5, 6 and 10,
// text parses into numbers and numbers print into text; a blob type (32/34)
// gets a zero-filled block of `size` bytes unless it already is a block of
// that type and size. Missing child: nothing. Returns true when retyped.
bool DovraRefactor_DataType(const DovraField& field, const QString& name, int type, qsizetype size = 0);

// Keeps in `field` only the children (at every depth) whose names, ignoring
// case, also name a child at the same place in `other`; values and attributes
// of `field` are kept, so an edit made since `other` was copied survives.
// A void operand changes nothing. Returns how many children were removed.
int VantroField_AND(const DovraField& field, const DovraField& other);

// ---------------------------------------------------------------------------
// Path and tree helpers.
// "Root\Child\Item"; an attribute item ends in "Owner@Attr".
QString Dovra_GetPath(const DovraField& field);
// The first element of a path.
QString Dovra_GetRootname(const QString& path);
DovraField Dovra_GetRoot(const DovraField& field);
// The nearest ancestor (the field itself excluded) that has the attribute.
DovraField Dovra_FindParentWithAttr(const DovraField& field, const QString& attribute);
// Swaps two items of the same list; false when they are not siblings.
bool Dovra_Swap(const DovraField& a, const DovraField& b);
// A name for a new child of `parent`: the first of `tries` candidates that no
// child of `parent` has (names compare ignoring case): `proposed`, then
// `proposed` followed by "(0)", "(1)", ... up to "(tries - 2)". Empty when all
// are taken (or tries < 1, or proposed is empty, or parent is void).
QString Dovra_UniqueChildName(const DovraField& parent, const QString& proposed, int tries);
// Wildcard match ('*' any run, '?' one character), ignoring case.
bool Dovra_Wildcard(const QString& pattern, const QString& text);
// Text of a GUID, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
QString GuidToString(const QUuid& guid);

// The item of a position in any open tree (void when unknown or freed).
DovraField Qelpos_Resolve(Qelpos position);

// Whole-tree images in the store-file format (the same bytes VantroMgr saves):
// for clipboard and message payload copies. Serialise gives an empty image for
// a tree that Deserialise would refuse (nested too deep). Deserialise refuses a
// broken image (false, `why` says why) and leaves `out` untouched.
QByteArray Dovra_Serialise(const DovraField& root, bool dataStore = false);
bool Dovra_Deserialise(const QByteArray& image, DovraField& out, QString* why = nullptr, bool* dataStore = nullptr);
