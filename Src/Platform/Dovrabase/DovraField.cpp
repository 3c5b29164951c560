// Handles onto the tree: items, item lists, names, cursors and the walker,
// stored-data migrations and path helpers.
#include "DovraField.h"
#include "DovraNodeImpl.h"
#include "Qelpevent.h"

#include <QUuid>
#include <vector>

using Dovra_detail::Cell;
using Dovra_detail::Node;

namespace DovraField_detail {

// A value with no cell behind it resets the node to DovraType_None, so declaring over an existing
// item with an empty value erases what it held.
void SetFrom(Node* n, const DovraData& value)
{
    if (const Cell* c = Cell::of(value))
        n->setValue(*c);
    else
        n->setType(DovraType_None);
}

// The new node starts with one reference that belongs to the caller. It must be handed to a list
// through Append, adopted by a handle or released.
Node* NewNode(const QString& name, const DovraData& value)
{
    Node* n = new Node;
    n->name = name;
    SetFrom(n, value);
    return n;
}

// "Item@Attr" (with something before the '@') addresses an attribute of a child.
bool SplitAttr(const QString& name, QString& item, QString& attr)
{
    // Only the first '@' splits. "Item@Attr" gives "Item" and "Attr", while "@Attr" (at = 0) and
    // "Item@" (nothing after the '@') return false and are then used as plain names.
    const qsizetype at = name.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == name.size() - 1)
        return false;
    item = name.left(at);
    attr = name.mid(at + 1);
    return true;
}

// Finds the named entry or creates it with def. A nonzero flag overwrites an entry that already
// exists; with flag 0 the stored value wins and def is ignored. The result is a borrowed pointer,
// since the list holds the reference.
Node* Declare(Node* owner, bool attrs, const QString& name, const DovraData& def, int flag)
{
    if (!owner)
        return nullptr;
    QString item, attr;
    if (!attrs && SplitAttr(name, item, attr)) {
        // The item in front of the '@' is created if missing. Passing flag 0 here keeps the value
        // of an existing item, so only the attribute can be affected by the caller's flag.
        Node* holder = Declare(owner, false, item, DovraData(), 0);
        return Declare(holder, true, attr, def, flag);
    }
    Node* n = Dovra_detail::Find(owner, attrs, name);
    if (!n) {
        n = NewNode(name, def);
        Dovra_detail::Append(owner, attrs, n);
        Dovra_detail::Touch(owner);
    } else if (flag) {
        SetFrom(n, def);
        Dovra_detail::Touch(n);
    }
    return n;
}

Node* Select(Node* owner, bool attrs, const QString& name)
{
    if (!owner)
        return nullptr;
    QString item, attr;
    // Unlike Declare, this creates nothing. If the item is missing, the inner Find yields null and
    // the outer one is called with a null owner, so Find has to accept that.
    if (!attrs && SplitAttr(name, item, attr))
        return Dovra_detail::Find(Dovra_detail::Find(owner, false, item), true, attr);
    return Dovra_detail::Find(owner, attrs, name);
}

// Removes the items of one list for which pred holds; returns how many.
template <typename Pred>
int RemoveIf(Node* owner, bool attrs, Pred pred)
{
    if (!owner || !owner->lists)
        return 0;
    auto& vec = attrs ? owner->lists->attrs : owner->lists->kids;
    std::vector<Node*> gone;
    size_t w = 0;
    // Compacts in place: survivors slide down to w and keep their order. Removing B from A, B, C
    // leaves A, C with w = 2. The list is half rewritten while this runs, so pred must judge the
    // node it is given and not look into the list.
    for (size_t r = 0; r < vec.size(); ++r) {
        if (pred(vec[r]))
            gone.push_back(vec[r]);
        else
            vec[w++] = vec[r];
    }
    if (gone.empty())
        return 0;
    vec.resize(w);
    // The vector was changed directly, not through Append or RemoveAt, so the lookup index has to
    // be discarded here before anyone searches the list again.
    Dovra_detail::DropIndex(owner, attrs);
    // The parent link is cut before the list's reference is given up, because a handle elsewhere
    // may keep the node alive and must then see it as detached.
    for (Node* n : gone) {
        n->parent = nullptr;
        n->release();
    }
    Dovra_detail::Touch(owner);
    return int(gone.size());
}

// Removes every entry with that name, not just the first, and returns the number removed. In the
// "Item@Attr" form a missing item ends in RemoveIf with a null owner, which returns 0.
int DeleteNamed(Node* owner, bool attrs, const QString& name)
{
    QString item, attr;
    if (!attrs && SplitAttr(name, item, attr))
        return DeleteNamed(Dovra_detail::Find(owner, false, item), true, attr);
    return RemoveIf(owner, attrs, [&](Node* n) { return Dovra_detail::NameEq(n->name.str(), name); });
}

int DeleteMatching(Node* owner, bool attrs, const QString& pattern)
{
    return RemoveIf(owner, attrs, [&](Node* n) { return Dovra_Wildcard(pattern, n->name.str()); });
}

void PrintNode(QString& out, const Node* n, int depth, int deep, int withAttrs)
{
    // Iterative, so a deep tree cannot exhaust the stack.
    struct Frame { const Node* n; int depth; };
    // The vector works as a stack, so whatever is pushed last is printed first. This gives a node,
    // then its attributes, then its children, each with its whole subtree before the next sibling.
    std::vector<Frame> stack{{n, depth}};
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        DovraData value = DovraField(const_cast<Node*>(f.n)).r_data();
        out += QString(f.depth * 2, QLatin1Char(' '));
        if (f.n->isAttr)
            out += QLatin1Char('@');
        out += f.n->name.str();
        out += QStringLiteral(" (%1) = ").arg(int(f.n->type));
        out += value.ToText();
        out += QLatin1Char('\n');
        // With deep = 0 the starting node still lists its direct entries, because its own depth is
        // not greater than depth. Those entries are printed but not expanded.
        if (!f.n->lists || (!deep && f.depth > depth))
            continue;
        const auto& kids = f.n->lists->kids;
        // Pushed in reverse so that popping restores the list order.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back({*it, f.depth + 1});
        if (withAttrs) {
            const auto& attrs = f.n->lists->attrs;
            for (auto it = attrs.rbegin(); it != attrs.rend(); ++it)
                stack.push_back({*it, f.depth + 1});
        }
    }
}

} // namespace DovraField_detail

// ---------------------------------------------------------------------------
DovraHandle::DovraHandle() : m_node(nullptr) {}
DovraHandle::DovraHandle(Node* n) : m_node(n)
{
    if (m_node)
        m_node->addRef();
}
DovraHandle::DovraHandle(const DovraHandle& other) : DovraHandle(other.m_node) {}
// Takes over the reference without touching the count, and leaves the other handle void so that
// its destructor releases nothing.
DovraHandle::DovraHandle(DovraHandle&& other) noexcept : m_node(other.m_node) { other.m_node = nullptr; }
DovraHandle& DovraHandle::operator=(const DovraHandle& other)
{
    reset(other.m_node);
    return *this;
}
DovraHandle& DovraHandle::operator=(DovraHandle&& other) noexcept
{
    // Without this test a self-move would release the node and then keep pointing at it.
    if (this != &other) {
        if (m_node)
            m_node->release();
        m_node = other.m_node;
        other.m_node = nullptr;
    }
    return *this;
}
DovraHandle::~DovraHandle()
{
    if (m_node)
        m_node->release();
}
void DovraHandle::reset(Node* n)
{
    if (n == m_node)
        return;
    // The new node is referenced before the old one is released. The old node may hold the last
    // reference to the tree that contains the new one, and releasing first could destroy both.
    if (n)
        n->addRef();
    if (m_node)
        m_node->release();
    m_node = n;
}

bool DovraObject::HasParent() const { return m_node && m_node->parent; }
bool DovraObject::IsAttribute() const { return m_node && m_node->parent && m_node->isAttr; }

// ---------------------------------------------------------------------------
QString DovraName::c_name() const { return m_node ? m_node->name.str() : QString(); }

// Renames the node. With a nonzero flag the call is refused when another entry of the same list
// already has the name; with flag 0 duplicates are allowed. A match with the node itself does not
// count as a clash.
bool DovraName::c_name(const QString& newName, int flag)
{
    if (!m_node)
        return false;
    Node* p = m_node->parent;
    if (p && flag) {
        Node* other = Dovra_detail::Find(p, m_node->isAttr, newName);
        if (other && other != m_node)
            return false;
    }
    m_node->name = newName;
    if (p) {
        // The parent's index was valid for the old name, so it is dropped once the name has
        // changed. A node without a parent is in no index; it only gets a fresh stamp, and only if
        // it has lists to carry one.
        Dovra_detail::DropIndex(p, m_node->isAttr);
        Dovra_detail::Touch(m_node);
    } else if (m_node->lists) {
        m_node->lists->stamp = Dovra_detail::NextStamp();
    }
    return true;
}

// Returns a negative, zero or positive result as QString::compare does. A void handle compares as
// an empty name.
int DovraName::c_wcsicmp(const QString& text) const
{
    return QString::compare(c_name(), text, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------
int DovraList::Count() const { return m_node ? m_node->count(m_attrs) : 0; }

DovraField DovraList::Item(int index) const
{
    // An index outside the list, including a negative one, gives a void field instead of an error.
    // DovraCurs::Goto relies on this to detect the end of a list.
    const auto* l = m_node ? m_node->list(m_attrs) : nullptr;
    if (!l || index < 0 || size_t(index) >= l->size())
        return DovraField();
    return DovraField((*l)[size_t(index)]);
}

int DovraList::IndexOf(const QString& name) const
{
    Node* n = Dovra_detail::Find(m_node, m_attrs, name);
    return n ? Dovra_detail::IndexOf(m_node, m_attrs, n) : -1;
}

DovraField DovraList::DeclareItem(const QString& name, const DovraData& def, int flag) const
{
    return DovraField(DovraField_detail::Declare(m_node, m_attrs, name, def, flag));
}

// The member's current value serves as the default for a new item, and then the member is bound to
// the item. If the item exists and flag is 0, its stored value is kept and the member is bound to
// that.
DovraField DovraList::BindItem(const QString& name, DovraData& member, int flag) const
{
    DovraField f = DeclareItem(name, member, flag);
    member.Bind(f);
    return f;
}

DovraField DovraList::SelectItem(const QString& name) const
{
    return DovraField(DovraField_detail::Select(m_node, m_attrs, name));
}

bool DovraList::Exists(const QString& name) const
{
    return DovraField_detail::Select(m_node, m_attrs, name) != nullptr;
}

int DovraList::Delete(const QString& name) const { return DovraField_detail::DeleteNamed(m_node, m_attrs, name); }

int DovraList::DeleteWildcard(const QString& pattern) const
{
    return DovraField_detail::DeleteMatching(m_node, m_attrs, pattern);
}

void DovraList::Truncate() const
{
    // An empty list returns early, so the change stamp does not move when nothing was removed.
    if (!m_node || m_node->count(m_attrs) == 0)
        return;
    Dovra_detail::Clear(m_node, m_attrs);
    Dovra_detail::Touch(m_node);
}

// Appends without looking for an existing entry of that name, so duplicates can arise, and a '@'
// in the name is not split. Use DeclareItem where names must stay unique. The list takes the
// node's first reference and the returned field adds its own.
DovraField DovraList::PushBack(const QString& name, const DovraData& value) const
{
    if (!m_node)
        return DovraField();
    Node* n = DovraField_detail::NewNode(name, value);
    Dovra_detail::Append(m_node, m_attrs, n);
    Dovra_detail::Touch(m_node);
    return DovraField(n);
}

DovraField DovraList::PushBack(const DovraField& field) const
{
    if (!m_node || !field.node())
        return DovraField();
    // A deep copy is stored, and the source stays where it is. The copy is complete before it is
    // appended, so a field can even be appended to itself. The returned field refers to the copy.
    Node* n = Dovra_detail::CloneDeep(field.node());
    Dovra_detail::Append(m_node, m_attrs, n);
    Dovra_detail::Touch(m_node);
    return DovraField(n);
}

const DovraList& DovraList::operator+=(const DovraField& field) const
{
    PushBack(field);
    return *this;
}

unsigned DovraList::SetPermissions(unsigned set, unsigned clear) const
{
    if (!m_node)
        return 0;
    const quint8 before = m_node->perm(m_attrs);
    // Bits are set first and cleared second, so a bit named in both arguments ends up cleared.
    // With before = 1, set = 6 and clear = 2 the result is 7 & ~2 = 5. Only the low eight bits are
    // kept.
    const quint8 p = quint8((before | set) & ~clear);
    if (p != before) {
        m_node->setPerm(m_attrs, p);
        Dovra_detail::Touch(m_node);
    }
    return p;
}

unsigned DovraList::GetPermissions() const
{
    return m_node ? m_node->perm(m_attrs) : 0;
}

DovraField DovraList::Owner() const { return DovraField(m_node); }

void DovraList::assignFrom(const DovraList& other)
{
    // Assigning a list to itself is skipped, which keeps its nodes and the handles to them
    // attached. The two lists of one node count as different, so attributes can be copied over
    // children. A void source leaves this list empty.
    if (!m_node || (other.m_node == m_node && other.m_attrs == m_attrs))
        return;
    // Copy first: the source may lie inside the list being replaced.
    std::vector<Node*> copies;
    if (const auto* src = other.m_node ? other.m_node->list(other.m_attrs) : nullptr) {
        copies.reserve(src->size());
        for (const Node* n : *src)
            copies.push_back(Dovra_detail::CloneDeep(n));
    }
    Dovra_detail::Clear(m_node, m_attrs);
    for (Node* n : copies)
        Dovra_detail::Append(m_node, m_attrs, n);
    Dovra_detail::Touch(m_node);
}

// ---------------------------------------------------------------------------
DovraField::DovraField(const QString& name, const DovraData& value)
{
    m_node = DovraField_detail::NewNode(name, value);   // adopts the first reference
}

bool DovraField::HasParent() const { return m_node && m_node->parent; }
bool DovraField::IsAttribute() const { return m_node && m_node->parent && m_node->isAttr; }
DovraField DovraField::GetParent() const { return DovraField(m_node ? m_node->parent : nullptr); }
QString DovraField::GetName() const { return m_node ? m_node->name.str() : QString(); }

// The returned data is bound to the item and is not a detached copy: assigning to it changes the
// item, which DovraRefactor_DataType makes use of.
DovraData DovraField::r_data() const
{
    DovraData d;
    d.Bind(*this);
    return d;
}

DovraField DovraField::DeclareItem(const QString& name, const DovraData& def, int flag) const
{
    return r_Desc().DeclareItem(name, def, flag);
}
DovraField DovraField::BindItem(const QString& name, DovraData& member, int flag) const
{
    return r_Desc().BindItem(name, member, flag);
}
DovraField DovraField::SelectItem(const QString& name) const { return r_Desc().SelectItem(name); }
bool DovraField::Exists(const QString& name) const { return r_Desc().Exists(name); }
int DovraField::Delete(const QString& name) const { return r_Desc().Delete(name); }
int DovraField::DeleteWildcard(const QString& pattern) const { return r_Desc().DeleteWildcard(pattern); }
void DovraField::Truncate() const { r_Desc().Truncate(); }
int DovraField::GetCount() const { return m_node ? m_node->count(false) : 0; }
DovraField DovraField::Child(int index) const { return r_Desc().Item(index); }

// Walks a path downwards and returns a void field as soon as a segment is not found. Both slashes
// separate, and empty segments are skipped, so leading or doubled separators do not matter. An
// empty path returns the field itself.
DovraField DovraField::SelectObject(const QString& path) const
{
    if (!m_node)
        return DovraField();
    QStringList parts;
    {
        QString p = path;
        p.replace(QLatin1Char('/'), QLatin1Char('\\'));
        parts = p.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    }
    // A segment is "Item", "Item@Attr", "Item@Attr@AttrOfAttr" or "@Attr".
    auto step = [](Node* from, const QString& seg, bool skipItem) -> Node* {
        // "Item@Attr" splits into "Item" and "Attr": the first bit is looked up among the
        // children, the later ones among attributes. For "@Attr" the first bit is empty, so the
        // search stays on the current node.
        const QStringList bits = seg.split(QLatin1Char('@'));
        Node* n = from;
        if (!skipItem && !bits[0].isEmpty())
            n = Dovra_detail::Find(n, false, bits[0]);
        for (qsizetype b = 1; b < bits.size() && n; ++b)
            n = Dovra_detail::Find(n, true, bits[b]);
        return n;
    };
    Node* cur = m_node;
    int i = 0;
    // Only a node without a parent may be addressed by its own name. From a root called "Root",
    // both "Root\Item" and "Item" lead to the same child. The first segment still goes through
    // step with skipItem set, so that "Root@Attr" reaches the root's attribute.
    if (!cur->parent && !parts.isEmpty()) {
        // A full path starts with the root's own name.
        const QString first = parts[0].section(QLatin1Char('@'), 0, 0);
        if (Dovra_detail::NameEq(first, cur->name.str())) {
            cur = step(cur, parts[0], true);
            i = 1;
        }
    }
    for (; i < parts.size() && cur; ++i)
        cur = step(cur, parts[i], false);
    return DovraField(cur);
}

DovraField& DovraField::operator+=(const DovraField& field)
{
    Append(field);
    return *this;
}

DovraField DovraField::Append(const DovraField& field) const { return r_Desc().PushBack(field); }

// The copy has no parent and does not depend on the original tree. A void field clones to a void
// field.
DovraField DovraField::Clone() const
{
    DovraField f;
    if (m_node)
        f.m_node = Dovra_detail::CloneDeep(m_node);   // adopts the first reference
    return f;
}

void DovraField::Nullify() const
{
    if (!m_node)
        return;
    m_node->clearValue();
    Dovra_detail::Touch(m_node);
}

bool DovraField::Drop() const
{
    if (!m_node || !m_node->parent)
        return false;
    // Parent and list kind are read before RemoveAt, which detaches the node. The parent is needed
    // afterwards for Touch.
    Node* p = m_node->parent;
    const bool attrs = m_node->isAttr;
    const int i = Dovra_detail::IndexOf(p, attrs, m_node);
    Node* n = Dovra_detail::RemoveAt(p, attrs, i);
    Dovra_detail::Touch(p);
    if (n)
        n->release();   // the list's reference; this handle keeps its own
    return n != nullptr;
}

unsigned DovraField::SetPermissions(unsigned set, unsigned clear) const
{
    return r_Desc().SetPermissions(set, clear);
}

Qelpos DovraField::GetQelpos() const { return Dovra_detail::PositionOf(m_node); }

VantroMgr* DovraField::GetMgr() const { return Dovra_detail::MgrOf(Dovra_detail::RootOf(m_node)); }

// Nodes without lists carry no stamp and report 0.
quint32 DovraField::ChangeStamp() const { return m_node && m_node->lists ? m_node->lists->stamp : 0; }

void DovraField::Print(FILE* stream, int deep, int withAttrs) const
{
    if (!stream)
        return;
    const QByteArray text = PrintText(deep, withAttrs).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stream);
    std::fflush(stream);
}

QString DovraField::PrintText(int deep, int withAttrs) const
{
    if (!m_node)
        return QStringLiteral("(void)\n");
    QString out;
    DovraField_detail::PrintNode(out, m_node, 0, deep, withAttrs);
    return out;
}

bool DovraField::AssertValid() const
{
    const QString fault = Dovra_detail::Check(m_node);
    if (fault.isEmpty())
        return true;
    return Qelpevent::MakeEvent(Qelpevent::QelpeventError)
        .Module_(QELPEVENT_MODULE)
        .Message(QStringLiteral("Corrupted data tree: %1").arg(fault))
        .SetFParam(QStringLiteral("Path"), Dovra_GetPath(*this))
        .SetLast();
}

// ---------------------------------------------------------------------------
DovraNode DovraNode::AddField(const QString& name, const DovraData& value)
{
    return DovraNode(r_Desc().PushBack(name, value));
}

DovraNode DovraNode::PushBack(const QString& name, const DovraData& value)
{
    return DovraNode(r_Desc().PushBack(name, value));
}

// ---------------------------------------------------------------------------
DovraCurs::DovraCurs(const DovraField& field) : m_list(field.r_Desc()) {}
DovraCurs::DovraCurs(const DovraList& list) : m_list(list) {}

// The index is stored even when it is out of range; the item is then void and false is returned.
// This allows loops of the form "for (i = 0; curs.Goto(i);)".
bool DovraCurs::Goto(int index)
{
    m_index = index;
    m_item = m_list.Item(index);
    return !m_item.IsVoid();
}

// The cursor's handle keeps its item alive even if someone else removes it from the list.
// Comparing the parent with the list's owner detects that, so Delete does not act on an item that
// has already gone.
bool DovraCurs::IsItem() const { return !m_item.IsVoid() && m_item.GetParent() == m_list.Owner(); }
DovraField DovraCurs::r_item() const { return m_item; }
DovraName DovraCurs::r_name() const { return m_item.r_name(); }
DovraData DovraCurs::r_data() const { return m_item.IsVoid() ? DovraData() : m_item.r_data(); }

// The index is left alone. The next item slides into the freed place, so a loop has to call Goto
// with the same index again after a deletion.
bool DovraCurs::Delete()
{
    if (!IsItem())
        return false;
    const bool ok = m_item.Drop();
    m_item = DovraField();
    return ok;
}

// ---------------------------------------------------------------------------
struct VantroRecurs::Impl
{
    // One level per opened parent. The node in item is remembered along with its index because the
    // index alone goes stale when the tree is changed during the walk.
    struct Level
    {
        DovraField parent;
        int index = 0;
        DovraField item;
    };
    std::vector<Level> levels;
    DovraField current;
    bool push = false;

    // Moves a level past its current item; an item removed meanwhile left its
    // index to the next one.
    static void stepPast(Level& l)
    {
        // Looks the item up again instead of just adding one to the index. If an earlier sibling
        // was removed, the item has moved down and its true position counts. If the item itself
        // was removed, the index already points to its successor and stays unchanged.
        if (!l.item.IsVoid() && l.item.GetParent() == l.parent && !l.item.IsAttribute()) {
            const int j = Dovra_detail::IndexOf(l.parent.node(), false, l.item.node());
            if (j >= 0)
                l.index = j + 1;
        }
    }

    // Makes the next available item current. An exhausted level is popped, and its parent level is
    // moved past the item that had been opened; this repeats until an item is found or no level is
    // left, which ends the walk.
    void settle()
    {
        while (!levels.empty()) {
            Level& l = levels.back();
            if (l.index < l.parent.GetCount()) {
                l.item = l.parent.Child(l.index);
                current = l.item;
                return;
            }
            levels.pop_back();
            if (!levels.empty())
                stepPast(levels.back());
        }
        current = DovraField();
    }
};

// The top field itself is not visited: the walk starts at its first child, at depth 0. A void or
// childless top is at its end immediately.
VantroRecurs::VantroRecurs(const DovraField& top) : d(new Impl)
{
    if (!top.IsVoid()) {
        d->levels.push_back({top, 0, DovraField()});
        d->settle();
    }
}

VantroRecurs::~VantroRecurs() { delete d; }

bool VantroRecurs::IsEoRecurs() const { return d->current.IsVoid(); }
DovraField VantroRecurs::r_item() const { return d->current; }
// Only records a wish to descend into the current item; the next ++ acts on it and resets it.
// Without this call ++ goes on to the next sibling.
void VantroRecurs::Push() { d->push = true; }
int VantroRecurs::Depth() const { return d->levels.empty() ? 0 : int(d->levels.size()) - 1; }

// The current item stays readable after this call. With no levels left, the next ++ makes it void,
// and only then does IsEoRecurs report the end.
void VantroRecurs::Break()
{
    d->levels.clear();
    d->push = false;
}

VantroRecurs& VantroRecurs::operator++()
{
    if (d->levels.empty()) {
        d->current = DovraField();
        return *this;
    }
    // For children A and B, where A holds x: at A, Push and ++ open A and give x at depth 1. The
    // next ++ passes x, finds the level exhausted, pops it, steps past A and gives B at depth 0.
    if (d->push && !d->current.IsVoid()) {
        d->push = false;
        d->levels.push_back({d->current, 0, DovraField()});
    } else {
        d->push = false;
        Impl::stepPast(d->levels.back());
    }
    d->settle();
    return *this;
}

// ---------------------------------------------------------------------------
int DovraRefactor_Rename(const DovraField& field, const QString& oldName, const QString& newName)
{
    if (field.IsVoid() || oldName.isEmpty())
        return 0;
    int count = 0;
    // Only entries that stay in the tree are pushed, after their own check, so the stack never
    // holds a node that this loop has released.
    std::vector<Node*> stack{field.node()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (!n->lists)
            continue;
        for (int pass = 0; pass < 2; ++pass) {
            const bool attrs = pass == 0;
            auto& vec = attrs ? n->lists->attrs : n->lists->kids;
            for (size_t i = 0; i < vec.size();) {
                Node* k = vec[i];
                if (Dovra_detail::NameEq(k->name.str(), oldName)) {
                    Node* existing = Dovra_detail::Find(n, attrs, newName);
                    ++count;
                    Dovra_detail::Touch(n);
                    // The entry that already has the new name wins, and the other is removed with
                    // its subtree. Two siblings "A" renamed to "B" therefore end as one: the first
                    // is renamed, the second finds it and goes, and the count is 2. The index i
                    // stays, since the next entry has moved into this place.
                    if (existing && existing != k) {
                        Dovra_detail::RemoveAt(n, attrs, int(i))->release();
                        continue;
                    }
                    k->name = newName;
                    Dovra_detail::DropIndex(n, attrs);
                }
                stack.push_back(k);
                ++i;
            }
        }
    }
    if (count)
        Dovra_detail::Touch(field.node());
    return count;
}

int DovraRefactor_Delete(const DovraField& field, const QString& name)
{
    return DovraField_detail::DeleteNamed(field.node(), false, name);
}

// The name is taken literally here: an attribute list is addressed directly, so "Item@Attr" is not
// split.
int DovraRefactor_Delete(const DovraAttr& attributes, const QString& name)
{
    return DovraField_detail::DeleteNamed(attributes.node(), true, name);
}

int DovraRefactor_DeleteWildcard(const DovraField& field, const QString& pattern)
{
    return DovraField_detail::DeleteMatching(field.node(), false, pattern);
}

// Reduces field to the children whose names also occur in other, level by level. Values and
// attributes are not compared, and other is only read. A removed child counts as one however large
// its subtree is.
int VantroField_AND(const DovraField& field, const DovraField& other)
{
    if (field.IsVoid() || other.IsVoid())
        return 0;
    int removed = 0;
    DovraCurs curs(field);
    for (int i = 0; curs.Goto(i);) {
        const DovraField mate = other.SelectItem(curs.r_item().GetName());
        if (mate.IsVoid()) {
            curs.Delete();
            ++removed;
        } else {
            removed += VantroField_AND(curs.r_item(), mate);
            ++i;
        }
    }
    return removed;
}

// Turns an attribute into a child of field. It returns true whenever the attribute was found and
// taken out, even if it was then discarded.
bool DovraRefactor_Move(const DovraAttr& attributes, const DovraField& field, const QString& name)
{
    Node* owner = attributes.node();
    Node* a = Dovra_detail::Find(owner, true, name);
    if (!a || field.IsVoid())
        return false;
    // RemoveAt passes the list's reference to the caller, so the node must be either released or
    // appended on both branches below.
    Node* taken = Dovra_detail::RemoveAt(owner, true, Dovra_detail::IndexOf(owner, true, a));
    Dovra_detail::Touch(owner);
    if (Dovra_detail::Find(field.node(), false, name)) {
        taken->release();   // the stored child wins over the older attribute
    } else {
        Dovra_detail::Append(field.node(), false, taken);
        Dovra_detail::Touch(field.node());
    }
    return true;
}

bool DovraRefactor_DataType(const DovraField& field, const QString& name, int type, qsizetype size)
{
    DovraField item = field.SelectItem(name);
    if (item.IsVoid())
        return false;
    DovraData value = item.r_data();
    const int from = value.c_type();
    // The size matters only for the two blob types, and only if positive. A matching type with
    // nothing to resize returns false, which tells the caller that the item was not changed.
    const bool blobTarget = type == DovraType_Blob || type == DovraType_Bars;
    if (from == type && (!blobTarget || size <= 0 || value.c_size() == size))
        return false;
    DovraData converted;
    // A null value stays null and only changes its type, so it does not become 0 or an empty
    // string.
    if (value.IsNull()) {
        converted = DovraData::Null(type);
    } else {
        switch (type) {
        case DovraType_Int: converted = DovraData(value.c_int()); break;
        case DovraType_UInt: converted = DovraData(value.c_uint()); break;
        case DovraType_Double: converted = DovraData(value.c_double()); break;
        case DovraType_WStr: converted = DovraData(value.c_wstr()); break;
        case DovraType_Blob:
        case DovraType_Bars: {
            const bool fromBlob = from == DovraType_Blob || from == DovraType_Bars;
            // The old bytes are kept only if they came from a blob type and already fit the wanted
            // size. Changing a 16-byte blob to 32 bytes creates a new 32-byte value without the
            // old contents, and so does any conversion from a number or text.
            if (fromBlob && (size <= 0 || value.c_size() == size))
                converted = DovraData(value.c_blob(), type);
            else
                converted = DovraData(static_cast<const void*>(nullptr), size > 0 ? size : 0, type);
            break;
        }
        // Target types not listed above have no conversion; the old value is given up for a null
        // of that type.
        default: converted = DovraData::Null(type); break;
        }
    }
    value = converted;   // writes through into the item
    return true;
}

// ---------------------------------------------------------------------------
QString Dovra_GetPath(const DovraField& field)
{
    // Children are joined by '\'; attributes hang on their owner's element
    // with '@' ("Root\Item@Attr").
    QStringList parts;
    QString attrs;
    // Climbs from the field to the root and builds the path backwards. For an attribute "Attr" of
    // "Item" below "Root", attrs becomes "@Attr", then "Item@Attr" is stored and attrs cleared,
    // then "Root" goes in front. An attribute node without a parent is treated as a plain element.
    for (const Node* n = field.node(); n; n = n->parent) {
        if (n->isAttr && n->parent) {
            attrs.prepend(QLatin1Char('@') + n->name.str());
        } else {
            parts.prepend(n->name.str() + attrs);
            attrs.clear();
        }
    }
    return parts.join(QLatin1Char('\\'));
}

QString Dovra_GetRootname(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QStringList parts = p.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    QString first = parts.first();
    const qsizetype at = first.indexOf(QLatin1Char('@'));
    // "Root@Attr" yields "Root". A first segment that starts with '@' has no item name and is
    // returned unchanged.
    return at > 0 ? first.left(at) : first;
}

DovraField Dovra_GetRoot(const DovraField& field) { return DovraField(Dovra_detail::RootOf(field.node())); }

// Returns the nearest ancestor that has the attribute. The search starts at the parent, so an
// attribute on field itself is not considered.
DovraField Dovra_FindParentWithAttr(const DovraField& field, const QString& attribute)
{
    for (Node* n = field.node() ? field.node()->parent : nullptr; n; n = n->parent)
        if (Dovra_detail::Find(n, true, attribute))
            return DovraField(n);
    return DovraField();
}

bool Dovra_Swap(const DovraField& a, const DovraField& b)
{
    Node* x = a.node();
    Node* y = b.node();
    // Both must be in the same list of the same parent; an attribute cannot change places with a
    // child.
    if (!x || !y || !x->parent || x->parent != y->parent || x->isAttr != y->isAttr)
        return false;
    if (x == y)
        return true;
    Node* p = x->parent;
    auto& vec = x->isAttr ? p->lists->attrs : p->lists->kids;
    const int i = Dovra_detail::IndexOf(p, x->isAttr, x);
    const int j = Dovra_detail::IndexOf(p, x->isAttr, y);
    if (i < 0 || j < 0)
        return false;
    std::swap(vec[size_t(i)], vec[size_t(j)]);
    Dovra_detail::DropIndex(p, x->isAttr);
    Dovra_detail::Touch(p);
    return true;
}

// The proposed name counts as the first try. With tries = 3 the names "X", "X(0)" and "X(1)" are
// tested; if all are taken, the result is an empty string.
QString Dovra_UniqueChildName(const DovraField& parent, const QString& proposed, int tries)
{
    if (parent.IsVoid() || proposed.isEmpty() || tries < 1)
        return QString();
    if (!parent.Exists(proposed))
        return proposed;
    for (int i = 0; i < tries - 1; ++i) {
        const QString candidate = QStringLiteral("%1(%2)").arg(proposed).arg(i);
        if (!parent.Exists(candidate))
            return candidate;
    }
    return QString();
}

bool Dovra_Wildcard(const QString& pattern, const QString& text)
{
    // Greedy match with one backtrack point: linear for typical patterns.
    const qsizetype pn = pattern.size(), tn = text.size();
    qsizetype p = 0, t = 0, star = -1, mark = 0;
    auto eq = [](QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); };
    while (t < tn) {
        // The star is tested before the literal comparison, so a '*' in the text cannot consume
        // the wildcard. It first stands for nothing, and mark remembers where its match began.
        if (p < pn && pattern[p] == QLatin1Char('*')) {
            star = p++;
            mark = t;
        } else if (p < pn && (pattern[p] == QLatin1Char('?') || eq(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (star >= 0) {
            // On a mismatch the latest star takes one more character and matching resumes behind
            // it. For "a*bc" against "abbc" the star first matches nothing, 'c' fails on the
            // second 'b', the star then takes the first 'b' and "bc" fits. Earlier stars need no
            // retry.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up, so only stars, which can match nothing, may remain in the pattern.
    while (p < pn && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pn;
}

QString GuidToString(const QUuid& guid)
{
    return guid.toString(QUuid::WithBraces).toUpper();
}

DovraField Qelpos_Resolve(Qelpos position)
{
    Node* n = Dovra_detail::Resolve(position);
    DovraField f(n);      // adds its own reference
    if (n)
        n->release();     // the one Resolve added
    return f;
}

// ---------------------------------------------------------------------------
struct DovraRecordMaker::Impl
{
    // A key's record is credited for many items at once (one atomic add per
    // batch, not per item); what is left is taken back at the end.
    struct Key
    {
        Dovra_detail::Name name;
        int credit = 0;
    };
    static constexpr int kCreditBatch = 4096;
    std::vector<Key> keys;
    Dovra_detail::NodeMaker maker;
    Node* record = nullptr;

    Node* item(int key, bool attrs, int type)
    {
        // Begin must have been called, and key is a position in the list given to the constructor.
        // Q_ASSERT is compiled out of release builds, so callers have to keep to this themselves.
        Q_ASSERT(record && key >= 0 && size_t(key) < keys.size());
        Key& k = keys[size_t(key)];
        if (k.credit == 0) {
            // The credit must be in place before shareUncounted, which uses up one unit. The first
            // item of a key takes 4096 and leaves 4095; the next batch is due at the 4097th item.
            Dovra_detail::Name::Credit(k.name, kCreditBatch);
            k.credit = kCreditBatch;
        }
        --k.credit;
        Node* n = maker.make();
        n->name.shareUncounted(k.name);
        n->setType(type);
        Dovra_detail::Append(record, attrs, n);
        return n;
    }
    void drop()
    {
        if (record)
            record->release();
        record = nullptr;
    }
};

DovraRecordMaker::DovraRecordMaker(const QStringList& keys) : d(new Impl)
{
    d->keys.resize(size_t(keys.size()));
    for (qsizetype i = 0; i < keys.size(); ++i)
        d->keys[size_t(i)].name = keys[i];
}

DovraRecordMaker::~DovraRecordMaker()
{
    // An unfinished record is released first, then each key returns its unused credit. After 10
    // items with one key that is 4096 - 10 = 4086; the 10 used units belong to the items.
    d->drop();
    for (const Impl::Key& k : d->keys)
        Dovra_detail::Name::Debit(k.name, k.credit);
    delete d;
}

void DovraRecordMaker::Begin(const QString& name, double value, int attrs, int kids)
{
    // A record that was begun but not passed to AppendTo is discarded here.
    d->drop();
    Node* n = d->maker.make();
    n->name = name;
    n->setType(DovraType_Double);
    n->v = value;
    // Negative counts are raised to zero before the cast, which would otherwise turn them into
    // huge sizes.
    n->L(size_t(qMax(attrs, 0)), size_t(qMax(kids, 0)));
    d->record = n;
}

void DovraRecordMaker::Attr(int key, int value) { d->item(key, true, DovraType_Int)->v = qint64(value); }
void DovraRecordMaker::Item(int key, const QString& text) { d->item(key, false, DovraType_WStr)->v = text; }
void DovraRecordMaker::Item(int key, double value) { d->item(key, false, DovraType_Double)->v = value; }

DovraField DovraRecordMaker::AppendTo(const DovraList& list)
{
    Node* n = d->record;
    // The maker lets go of the record at once, so neither a later Begin nor the destructor can
    // release it again. Another Begin is needed before further items are added.
    d->record = nullptr;
    if (!n || !list.node()) {
        if (n)
            n->release();
        return DovraField();
    }
    // The list takes over the maker's reference; the field adds its own.
    Dovra_detail::Append(list.node(), list.IsAttrList(), n);
    // The items were added without Touch, so this single call reports the whole record as one
    // change.
    Dovra_detail::Touch(list.node());
    return DovraField(n);
}
