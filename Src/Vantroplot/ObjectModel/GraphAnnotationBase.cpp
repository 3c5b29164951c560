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

void GraphFormDCurves::Attach2Form(GraphForm* form)
{
    GraphFormDItems::Attach2Form(form);
    if (form)
        SetRecalcMask(GRM_Curves, 0);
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
