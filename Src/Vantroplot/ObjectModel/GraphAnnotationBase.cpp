#include "ObjectModel/GraphAnnotationBase.h"

#include "ObjectModel/GraphForm.h"

#include <QPainter>

void GraphDItem::DoDraw_Save(QPainter&, const RECT*) {}

void GraphDItem::DoDraw(QPainter&) {}

GraphDItem* GraphDItem::SelectItem(int, const QPoint& point, int)
{
    return IsObjectEoD() && ContextHitTest(point) ? this : nullptr;
}

GraphFormDItems::GraphFormDItems(const QString& tag) : m_tag(tag) {}

GraphFormDItems::~GraphFormDItems()
{
    for (GraphDItem* item : m_items)
        item->Release();
    m_items.clear();
    m_focus = nullptr;
    GraphForm* form = m_form;
    m_form = nullptr;
    if (form)
        form->Release();
}

void GraphFormDItems::Attach2Form(GraphForm* form)
{
    GraphObject_Assign(m_form, form);
}

GraphDItem* GraphFormDItems::SelectItem(int kind, const QPoint& point, int flag)
{
    for (GraphDItem* item : m_items)
        if (GraphDItem* hit = item->SelectItem(kind, point, flag))
            return hit;
    return nullptr;
}

void GraphFormDItems::DoDraw(QPainter& g)
{
    for (GraphDItem* item : m_items)
        if (item->IsObjectEoD())
            item->DoDraw(g);
}

void GraphFormDItems::AppendItem(GraphDItem* item)
{
    if (item)
        m_items.push_back(item);
}

GraphDItem* GraphFormDItems::GetItem(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)] : nullptr;
}

GraphDItem* GraphFormDItems::SelectItem(const QString& tag) const
{
    for (GraphDItem* item : m_items)
        if (item->GetTag() == tag)
            return item;
    return nullptr;
}

QString GraphFormDItems::GetUniqueItemTag(const QString& prefix) const
{
    for (int i = 0; i < 256; ++i) {
        const QString tag = QStringLiteral("%1[%2]").arg(prefix).arg(i);
        if (m_setNode.IsVoid() || !m_setNode.Exists(tag))
            return tag;
    }
    return QString();
}

int GraphFormDItems::RemoveItem(const QString& tag)
{
    const bool all = tag == QLatin1String("*");
    for (auto it = m_items.begin(); it != m_items.end();) {
        GraphDItem* item = *it;
        if (all || item->GetTag() == tag) {
            it = m_items.erase(it);
            if (m_focus == item)
                m_focus = nullptr;
            item->Release();
        } else {
            ++it;
        }
    }
    if (m_setNode.IsVoid())
        return 0;
    int deleted = 0;
    DovraCurs curs(m_setNode);
    for (int i = 0; curs.Goto(i);) {
        if (curs.IsItem() && (all || curs.r_item().GetName().compare(tag, Qt::CaseInsensitive) == 0)) {
            curs.Delete();
            ++deleted;
        } else {
            ++i;
        }
    }
    return deleted;
}

int GraphFormDItems::RecreateItems(const FRecreate& make)
{
    if (m_setNode.IsVoid())
        return 0;
    int appended = 0;
    DovraCurs curs(m_setNode);
    for (int i = 0; curs.Goto(i);) {
        if (!curs.IsItem()) {
            ++i;
            continue;
        }
        const SRecreated made = make(curs.r_item());
        if (made.item) {
            m_items.push_back(made.item);
            ++appended;
        }
        if (made.dropNode && curs.Delete())
            continue;
        ++i;
    }
    return appended;
}

GraphMarkup::GraphMarkup(const QString& tag) : m_tag(tag)
{
    SetObjectType(QStringLiteral("Markup"));
}

GraphMarkup::~GraphMarkup()
{
    GraphForm* form = m_form;
    m_form = nullptr;
    if (form)
        form->Release();
}

void GraphMarkup::Attach2Form(GraphForm* form)
{
    GraphObject_Assign(m_form, form);
}

const QString& GraphMarkup::RefreshTag()
{
    return m_tag;
}

GraphObject* GraphMarkup::SelectItem(const QPoint&, int)
{
    return nullptr;
}

void GraphMarkup::DoDraw(QPainter&) {}

void GraphMarkup::SetReplayCursor(int index, double date)
{
    m_replayIndex = index;
    m_replayDate = date;
}
