/*
 * Paints coloured bands over ranges of the X axis in a pane and finds the band under a point.
 * AppendItem creates a band, gives it the set's store node and pane, then fills in its range and
 * colour. At each paint the set hands its axes to the bands it shows; each band clips its range to
 * the axis scale and the replay date and keeps the rectangle it drew, which GetItem later tests.
 * The set needs its node before bands are appended, as a band given an empty node declares nothing
 * in the store.
 */
#include "ObjectModel/GraphFormShades.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiDC.h"
#include "DovrauiText.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"

#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace GraphFormShades_detail {

LOGPEN defaultPen()
{
    LOGPEN pen;
    pen.lopnStyle = PS_SOLID;
    pen.lopnWidth = LOGPOINT32{1, 1};
    pen.lopnColor = 0;
    return pen;
}

LOGBRUSHcrx defaultBrush()
{
    return MakeLOGBRUSHcrx(BS_SOLID, 0, 0, 40, 1);
}

LOGFONTcrx defaultFont()
{
    LOGFONTcrx font = MakeLOGFONTcrx(12, FW_NORMAL, QStringLiteral("Arial"), 0);
    font.font.lfOutPrecision = 7;
    font.font.lfPitchAndFamily = 2;
    return font;
}

// The member is emptied before Release, so code run by the release no longer finds the old pane
// through it. A null pane is skipped.
void releaseForm(GraphForm*& form)
{
    GraphForm* old = form;
    form = nullptr;
    if (old)
        old->Release();
}

void attachForm(GraphForm*& member, GraphForm* form)
{
    GraphObject_Assign(member, form);
}

}   // namespace GraphFormShades_detail

// --- GraphShadeItem ----------------------------------------------------------------------------

GraphShadeItem::GraphShadeItem(unsigned key, const QString& text, bool showAll)
    : m_showAll(showAll), m_key(key), m_text(text),
      m_pen(GraphFormShades_detail::defaultPen()), m_brush(GraphFormShades_detail::defaultBrush()),
      m_font(DovrauiRecord_ToData(GraphFormShades_detail::defaultFont()))
{
    SetObjectType(QStringLiteral("ShadeItem"));
    // Not hit anywhere until it has been drawn.
    m_rect = RECT{0, 0, 0, 0};
}

// m_form starts null and is set through attachForm, so the copy's hold on the pane matches the
// release in its destructor. The axes are plain pointers that a band does not release.
GraphShadeItem::GraphShadeItem(const GraphShadeItem& other)
    : GraphObject(other), m_showAll(other.m_showAll), m_eod(other.m_eod), m_pUnits(other.m_pUnits),
      m_key(other.m_key), m_text(other.m_text), m_axisX(other.m_axisX), m_axisY(other.m_axisY),
      m_xMin(other.m_xMin), m_xMax(other.m_xMax), m_yMin(other.m_yMin), m_yMax(other.m_yMax),
      m_colour(other.m_colour), m_pen(other.m_pen), m_brush(other.m_brush), m_font(DovraData(other.m_font))
{
    GraphFormShades_detail::attachForm(m_form, other.m_form);
}

GraphShadeItem& GraphShadeItem::operator=(const GraphShadeItem& other)
{
    if (this == &other)
        return *this;
    GraphObject::operator=(other);
    m_showAll = other.m_showAll;
    m_eod = other.m_eod;
    m_pUnits = other.m_pUnits;
    m_key = other.m_key;
    m_text = other.m_text;
    m_axisX = other.m_axisX;
    m_axisY = other.m_axisY;
    m_xMin = other.m_xMin;
    m_xMax = other.m_xMax;
    m_yMin = other.m_yMin;
    m_yMax = other.m_yMax;
    m_colour = other.m_colour;
    m_pen = other.m_pen;
    m_brush = other.m_brush;
    m_font = DovraData(other.m_font);
    GraphFormShades_detail::attachForm(m_form, other.m_form);
    return *this;
}

GraphShadeItem::~GraphShadeItem()
{
    GraphFormShades_detail::releaseForm(m_form);
}

DovraField GraphShadeItem::CreateGridProps(GraphObject* parent, DovraField& node)
{
    // Declared once: later calls ignore the node they are given, and with an empty node m_props
    // stays empty. The item is named by the text alone; the key takes no part.
    if (!m_props && node) {
        const QByteArray zeros(kStoredRecordSize, '\0');
        m_props = node.DeclareItem(m_text, DovraData(zeros, kDovraBlobType));
    }
    return GraphObject::CreateGridProps(parent, m_props);
}

int GraphShadeItem::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    static const char* const claimed[] = {"ItemTag", "Description", "Begin", "End"};
    const QString name = edited.GetName();
    for (const char* key : claimed)
        if (name.compare(QString::fromLatin1(key), Qt::CaseInsensitive) == 0)
            return 1;
    return GraphObject::UpdateGridProps(edited, flags);
}

CMFCPropertyGridProperty* GraphShadeItem::LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* group)
{
    if (!window)
        return nullptr;
    return window->AddGroup_HEADING(group, QStringLiteral("Shades Item"), QStringLiteral("Shades Item property details"));
}

CMFCPropertyGridProperty* GraphShadeItem::LatchWithQelpropsWnd_Label(CQelpropertiesWnd* window,
                                                                    CMFCPropertyGridProperty* group)
{
    return LatchWithQelpropsWnd(window, group);
}

LOGFONTcrx GraphShadeItem::GetLogFont() const
{
    // Decoded at each call over the default font; the caller gets a copy, so changing it does not
    // touch the band.
    LOGFONTcrx font = GraphFormShades_detail::defaultFont();
    DovrauiRecord_Decode(m_font.c_blob(), font);
    return font;
}

void GraphShadeItem::Attach2Form(GraphForm* form)
{
    GraphFormShades_detail::attachForm(m_form, form);
}

void GraphShadeItem::DoDraw(QPainter& g)
{
    if (!m_axisX)
        return;
    const double sMin = m_axisX->ScaledLimitMin();
    const double sMax = m_axisX->ScaledLimitMax();
    // A band that just touches the edge is skipped too: with a scale of 100 to 200, one from 50 to
    // 100 has m_xMax <= sMin. A band whose range was never set has both ends at -DBL_MAX and
    // leaves here as well.
    if (m_xMin >= sMax || m_xMax <= sMin)
        return;
    double lo = std::max(m_xMin, sMin);
    double hi = std::min(m_xMax, sMax);
    // Under the pane's replay a band is known from its start on, up to the replay date.
    if (m_form && m_form->IsReplayOn()) {
        if (m_xMin > m_form->GetReplayDate())
            return;
        // For a band from 150 to 250, a scale of 100 to 200 and a replay date of 180, hi drops
        // from 200 to 180 and the band is drawn from 150 to 180.
        hi = std::min(hi, m_form->GetReplayDate());
    }
    SafeCDC guard(&g);
    const QColor colour = COLORREF_ToQColor(m_colour);
    g.setBrush(QBrush(colour));
    g.setPen(QPen(colour, 1));
    const int left = m_axisX->Axis2devX(lo, 0);
    const int right = m_axisX->Axis2devX(hi, 0);
    const int bottom = (m_axisY ? m_axisY->GetOriginY() : m_axisX->GetOriginY()) - 4;
    const int top = 4;
    // Kept in device pixels, as GetItem compares the point with what was last drawn.
    m_rect = RECT{left, top, right, bottom};
    CDC_Rect(&g, left, top, right, bottom, 1);
    if (m_showAll) {
        const LOGFONTcrx font = GetLogFont();
        g.setFont(LOGFONTW_ToQFont(font.font));
        CDC_TextOut(&g, left, bottom, m_text, TA_BOTTOM, font.crText);
    }
}

// --- GraphFormShades --------------------------------------------------------------------------------

GraphFormShades::GraphFormShades(const QString& tag, bool showAll)
    : m_showAll(showAll), m_tag(tag), m_pen(GraphFormShades_detail::defaultPen()),
      m_brush(GraphFormShades_detail::defaultBrush()), m_font(DovrauiRecord_ToData(GraphFormShades_detail::defaultFont()))
{
    SetObjectType(QStringLiteral("Shades"));
    m_items.reserve(10);
}

GraphFormShades::~GraphFormShades()
{
    // Gives back the reference the list has had since AppendItem created the band.
    for (GraphShadeItem* item : m_items)
        item->Release();
    m_items.clear();
    GraphFormShades_detail::releaseForm(m_form);
}

DovraField GraphFormShades::CreateGridProps(GraphObject* parent, DovraField& node)
{
    if (!m_props && node)
        m_props = node.DeclareItem(QStringLiteral("DSeriesShades"));
    return GraphObject::CreateGridProps(parent, m_props);
}

CMFCPropertyGridProperty* GraphFormShades::LatchWithQelpropsWnd(CQelpropertiesWnd*, CMFCPropertyGridProperty*)
{
    return nullptr;
}

CMFCPropertyGridProperty* GraphFormShades::LatchWithQelpropsWnd_Label(CQelpropertiesWnd* window,
                                                                     CMFCPropertyGridProperty* group)
{
    return LatchWithQelpropsWnd(window, group);
}

void GraphFormShades::DoDraw(QPainter& g)
{
    for (GraphShadeItem* item : m_items) {
        if (!m_showAll && !item->GetEoD())
            continue;
        // Set at every paint, so a change of the set's axes reaches bands appended before and
        // after it alike.
        item->SetMapAxisX(m_axisX);
        item->SetMapAxisY(m_axisY);
        item->DoDraw(g);
    }
}

void GraphFormShades::Attach2Form(GraphForm* form)
{
    GraphFormShades_detail::attachForm(m_form, form);
    // The bands read the pane's replay cursor when they draw.
    for (GraphShadeItem* item : m_items)
        item->Attach2Form(form);
}

// Does not look for a band of the same key and text, so a second call lists a second band;
// UpdateItem removes first. The band takes the set's show-all flag as it is made. The result is
// always 1.
int GraphFormShades::AppendItem(unsigned key, const QString& text, double xMin, double xMax, double yMin, double yMax,
                                COLORREF colour, int eod)
{
    auto* item = new GraphShadeItem(key, text, m_showAll);
    item->CreateGridProps(this, m_props);
    item->Attach2Form(m_form);
    m_items.push_back(item);
    item->ValueXmin() = xMin;
    item->ValueXmax() = xMax;
    item->ValueYmin() = yMin;
    item->ValueYmax() = yMax;
    item->Colorref() = colour;
    item->SetEoD(eod);
    return 1;
}

// The text serves as the wildcard pattern of the removal, so several bands can go while one comes
// back. The new band goes to the end of the list and is drawn last; if nothing matched, this is a
// plain append.
int GraphFormShades::UpdateItem(unsigned key, const QString& text, double xMin, double xMax, double yMin, double yMax,
                                COLORREF colour, int eod)
{
    RemoveItem(key, text);
    return AppendItem(key, text, xMin, xMax, yMin, yMax, colour, eod);
}

int GraphFormShades::RemoveItem(unsigned key, QString pattern)
{
    int removed = 0;
    for (auto it = m_items.begin(); it != m_items.end();) {
        GraphShadeItem* item = *it;
        if (item->GetSeriesTag() == key && CString_Wildcard(item->GetItemTag(), pattern)) {
            // erase returns the position of the next band, so the iterator is advanced just in the
            // other branch. Releasing after the erase keeps the list free of pointers to deleted
            // bands.
            it = m_items.erase(it);
            item->Release();
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

GraphShadeItem* GraphFormShades::GetItem(const QPoint& point) const
{
    // Where bands overlap, the first in the list is found, which is the one painted underneath.
    for (GraphShadeItem* item : m_items)
        if (item->GetObjectRect().PtInRect(point))
            return item;
    return nullptr;
}

GraphShadeItem* GraphFormShades::GetItemAt(int index) const
{
    // The sign is tested before the cast, as a negative index would turn into a huge size_t.
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)] : nullptr;
}
