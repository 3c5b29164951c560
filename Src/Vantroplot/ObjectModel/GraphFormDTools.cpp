/*
 * Keeps the drawing tools of one pane: rebuilds saved tools from the store, attaches new ones and
 * paints them. A registry of kinds maps a stored attribute or a code to a factory; Attach2Form
 * looks saved items up by attribute, NewItem by code, and both build the tool with the entry's
 * make. Painting is split in two: DoDraw paints the tools without focus through a memo of the last
 * pixels and notes the focused one in m_focus, which DoDraw_Focus then draws, so DoDraw has to run
 * first in a paint.
 */
#include "ObjectModel/GraphFormDTools.h"

#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "DovraKindRegistry.h"
#include "Qelpevent.h"

#include <QPainter>
#include <cstdio>

namespace {

// Filled as the library loads; re-creation reads the entries in place.
DovraKindRegistry<SDToolKindEntry, std::vector<SDToolKindEntry>>& kinds()
{
    // Built at the first call, so a library that registers its kinds while loading finds the
    // registry ready whatever the order of static initialisation.
    static DovraKindRegistry<SDToolKindEntry, std::vector<SDToolKindEntry>> registry(
        [](const SDToolKindEntry& a, const SDToolKindEntry& b) { return a.attribute.compare(b.attribute, Qt::CaseInsensitive) == 0; });
    return registry;
}

// Older kind marks and the names they carry now.
struct SKindRename
{
    const char* from;
    const char* to;
};
constexpr SKindRename kKindRenames[] = {
    {"$TrendShape", "$TrendCircle"},
    {"$TrendLine", "$DToolLine"},
};


} // namespace

void GraphDToolKinds_Register(const SDToolKindEntry& entry)
{
    kinds().Register(entry);
}

const SDToolKindEntry* GraphDToolKinds_Find(const QString& attribute)
{
    return kinds().FindIf([&](const SDToolKindEntry& e) { return e.attribute.compare(attribute, Qt::CaseInsensitive) == 0; });
}

const SDToolKindEntry* GraphDToolKinds_Find(unsigned code)
{
    return kinds().FindIf([&](const SDToolKindEntry& e) { return e.code == code; });
}

const std::vector<SDToolKindEntry>& GraphDToolKinds_All()
{
    return kinds().Entries();
}

GraphFormDTools::GraphFormDTools(const QString& tag) : GraphFormDItems(tag)
{
    SetObjectType(QStringLiteral("DTools"));
}

GraphFormDTools::~GraphFormDTools() = default;

DovraField GraphFormDTools::CreateGridProps(GraphObject* parent, DovraField& node)
{
    return DeclareSetNode(parent, node, QStringLiteral("DTools"));
}

int GraphFormDTools::UpdateGridProps(const DovraField& edited, unsigned)
{
    edited.Print(stdout);
    return 0;
}

void GraphFormDTools::Attach2Form(GraphForm* form)
{
    GraphFormDItems::Attach2Form(form);
    if (!form)
        return;
    RecreateItems([&](const DovraField& item) -> SRecreated {
        const DovraAttr attrs = item.r_Attr();
        // Renamed before the lookup, so the registry needs just the current names: an item marked
        // $TrendLine is found as $DToolLine.
        for (const SKindRename& r : kKindRenames)
            RenameAttribute(attrs, QString::fromLatin1(r.from), QString::fromLatin1(r.to));
        const SDToolKindEntry* kind = nullptr;
        // The first registered kind whose attribute the item carries wins; an item of no
        // registered kind is printed and yields no tool.
        for (const SDToolKindEntry& e : GraphDToolKinds_All())
            if (attrs.Exists(e.attribute)) {
                kind = &e;
                break;
            }
        if (!kind) {
            item.Print(stdout, 0);
            return {};
        }
        GraphDToolItem* tool = kind->make(m_tag, item.GetName());
        DovraField setNode = m_setNode;
        tool->CreateGridProps(this, setNode);
        tool->Attach2Form(form);
        return KeepRecreated(tool, QStringLiteral("GraphFormDTools::Attach2Form"), QStringLiteral("Drawing tool"));
    });
}

GraphDItem* GraphFormDTools::SelectItem(int flags, const QPoint& point, int mode)
{
    return SelectBoundItem(flags, point, mode);
}

void GraphFormDTools::DoDraw(QPainter& g)
{
    m_focus = nullptr;
    // The pixels of a paint push the tools out of the caches: each tool is fetched a
    // few turns ahead of its own, so that the waits overlap.
    constexpr size_t kAhead = 8, kBytes = 1024;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // With 20 tools, turn 0 fetches tool 8 and turn 11 fetches tool 19, the last one. A
        // prefetch is a hint that does not fault, so kBytes may exceed a tool's size.
        if (i + kAhead < m_items.size())
            for (size_t at = 0; at < kBytes; at += 64)
                __builtin_prefetch(reinterpret_cast<const char*>(m_items[i + kAhead]) + at);
        if (m_items[i]->IsFocusEoD())
            m_focus = m_items[i];
    }
    const auto drawAll = [this](QPainter& p) {
        for (GraphDItem* item : m_items)
            if (!item->IsFocusEoD())
                item->DoDraw(p);
    };
    // Kept between paints: the key is rebuilt at every paint.
    QByteArray& key = m_key;
    key.resize(0);
    QRect reach;
    const GraphDItem::SPaintKeyScope scope{.node = m_setNode.node(), .stamp = m_setNode.ChangeStamp()};
    for (GraphDItem* item : m_items) {
        if (item->IsFocusEoD())
            continue;
        const GraphDItem* self = item;
        // The tool's address goes in ahead of its own key, so adding, removing or reordering tools
        // changes the whole key even when their contents are alike.
        key.append(reinterpret_cast<const char*>(&self), qsizetype(sizeof self));
        // One tool that cannot give a key rules out the memo for the whole set: it is cleared and
        // all unfocused tools are drawn directly.
        if (!item->AppendPaintKey(key, reach, scope)) {
            m_memo.Clear();
            drawAll(g);
            return;
        }
    }
    // Each unfocused tool has put at least its address into the key, so an empty key means there
    // is nothing to draw.
    if (key.isEmpty()) {
        m_memo.Clear();
        return;
    }
    // Every tool draws inside its reach whatever the clip, so the memo keeps and
    // compares only that part of the pane.
    g.save();
    g.setClipRect(reach, Qt::IntersectClip);
    m_memo.Paint(g, key, drawAll);
    g.restore();
}

int GraphFormDTools::DoDraw_Focus(QPainter& g)
{
    if (!m_focus)
        return 0;
    // The background has to be saved before the tool covers it.
    m_focus->DoDraw_Save(g, nullptr);
    m_focus->DoDraw(g);
    return 1;
}

bool GraphFormDTools::AttachItem(GraphDToolItem* tool)
{
    if (!tool)
        return false;
    if (tool->GetTag().isEmpty()) {
        Qelpevent::MakeEvent(1)
            .Module_(QStringLiteral("GraphFormDTools::AttachItem"))
            .Message(QStringLiteral("Drawing tool without a tag: every tag of its kind is taken"))
            .Advice(QStringLiteral("Delete a tool of that kind first"))
            .Cancel();
        return false;
    }
    // This reference belongs to the list. Nothing here checks whether the tool is listed already,
    // which is why AttachPlacedItem asks Holds first.
    tool->AddRef();
    m_items.push_back(tool);
    DovraField setNode = m_setNode;
    tool->CreateGridProps(this, setNode);
    tool->Attach2Form(m_form);
    return true;
}

GraphDItem* GraphFormDTools::NewItem(unsigned kind, const QString& tag)
{
    const SDToolKindEntry* entry = GraphDToolKinds_Find(kind);
    if (!entry || !entry->make || tag.isEmpty())
        return nullptr;
    return entry->make(m_tag, tag);
}

bool GraphFormDTools::AttachPlacedItem(GraphDItem* item)
{
    auto* tool = dynamic_cast<GraphDToolItem*>(item);
    return tool && !Holds(tool) && AttachItem(tool);
}
