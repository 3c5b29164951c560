/*
 * Runs a legend label from a constant descriptor: the descriptor's settings table decides what is
 * stored, edited, pasted and listed on the property page, while the values sit in the label
 * itself. CreateGridProps binds those values to the stored item and stamps the bound items with
 * the marker attribute, by which UpdateGridProps later tells its own rows from those of the base
 * class. The typed readers look a key up in the table and fall back to a fixed value, so
 * LegendPieces can expand its templates without checking the settings first. DoDraw paints the
 * pieces it gets back.
 */
#include "Labels/GraphLabelIndicator.h"

#include "CQelpropertiesWnd.h"
#include "DovraPrintf.h"
#include "DovrauiCommands.h"
#include "DovrauiText.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphMarkup.h"

#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cmath>

// Only the address of desc is kept, so the descriptor has to outlive every label made from it.
GraphLabelIndicator::GraphLabelIndicator(GraphDSeries* owner, const SIndicatorLabelDesc& desc)
    : GraphLabel(owner, QString::fromLatin1(desc.name), nullptr), m_desc(&desc)
{
    m_priority = desc.priority;
    ResetSettings(desc.settings());
}

GraphLabelIndicator::GraphLabelIndicator(GraphMarkup* owner, const SIndicatorLabelDesc& desc)
    : GraphLabel(owner, QString::fromLatin1(desc.name), nullptr), m_desc(&desc)
{
    m_priority = desc.priority;
    ResetSettings(desc.settings());
}

GraphLabelIndicator::~GraphLabelIndicator() = default;

DovraField GraphLabelIndicator::CreateGridProps(GraphObject* owner, DovraField& tree)
{
    // An item that is already bound is kept, so a repeated call binds again under the same item
    // instead of declaring another.
    if (!m_labelItem && tree)
        m_labelItem = tree.DeclareItem(m_name, DovraData(), 0);
    GraphLabel::CreateGridProps(owner, m_labelItem);
    if (!m_labelItem)
        return m_labelItem;
    // The renames run before the settings are bound, because binding looks for the new keys and
    // would otherwise miss a value still stored under its old one. With only the old key present
    // the item is renamed and keeps its value; with both present the old one is deleted.
    for (const auto& [from, to] : m_desc->renames) {
        const QString older = QString::fromLatin1(from);
        if (DovraField old = m_labelItem.SelectItem(older)) {
            if (m_labelItem.Exists(QString::fromLatin1(to)))
                m_labelItem.Delete(older);
            else
                old.r_name().c_name(QString::fromLatin1(to));
        }
    }
    const SGraphSettings& table = m_desc->settings();
    BindSettings(table, m_labelItem);
    const QString marker = QString::fromLatin1(m_desc->marker);
    // The marker goes on the stored items themselves; a setting with no item under the label is
    // skipped.
    for (const SGraphSetting& s : table.items)
        if (DovraField item = m_labelItem.SelectItem(QString::fromLatin1(s.key)))
            item.r_Attr().DeclareItem(marker);
    return m_labelItem;
}

bool GraphLabelIndicator::AcceptsPasteOf(const QString& name) const
{
    return name == m_name;
}

void GraphLabelIndicator::PasteGridProps(DovraField& item, int withPeriods)
{
    if (!item || item.r_name().c_wcsicmp(QStringLiteral("GraphLabel")) != 0)
        return;
    if (!AcceptsPasteOf(item.r_data().c_wstr())) {
        item.Print(stdout, 1, 1);
        return;
    }
    // The table without the periods and levels when those are not pasted.
    const SGraphSettings& table = m_desc->settings();
    // A filtered copy leaves the shared table untouched. For the MACD table, which has seven
    // settings, a paste without periods drops the three flagged GSF_LabelPeriods and keeps the
    // four pens, colours and brushes.
    SGraphSettings taken;
    for (const SGraphSetting& s : table.items)
        if (withPeriods || !(s.flags & GSF_LabelPeriods))
            taken.items.push_back(s);
    PasteSettings(taken, item, QStringLiteral("GraphLabel::PasteGridProps"));
    GraphLabel::PasteGridProps(item, withPeriods);
}

int GraphLabelIndicator::UpdateGridProps(const DovraField& edited, unsigned how)
{
    if (!edited)
        return 0;
    if (!edited.r_Attr().Exists(QString::fromLatin1(m_desc->marker)))
        return GraphLabel::UpdateGridProps(edited, how);
    // A result other than 1 is folded into 0, so the caller sees just handled or not handled.
    return ApplySettingEdit(m_desc->settings(), edited) == 1 ? 1 : 0;
}

// Static, so that a settings table can hold it as an `after` hook. A label without an owner
// series, such as a markup's, skips the recalculation.
void GraphLabelIndicator::RecalcOwner(GraphObject& o)
{
    if (GraphDSeries* owner = static_cast<GraphLabelIndicator&>(o).GetOwnerSeries())
        owner->RecalcDSet(GRM_DSet, 1);
}

CMFCPropertyGridProperty* GraphLabelIndicator::LatchWithQelpropsWnd(CQelpropertiesWnd* pane,
                                                                    CMFCPropertyGridProperty* parent)
{
    if (!pane)
        return nullptr;
    if (m_desc->caption)
        pane->SetComboTag(QString::fromLatin1(m_desc->caption));
    // Stays null without reference links, and the setting rows are then returned in its place.
    CMFCPropertyGridProperty* first = nullptr;
    if (m_desc->refKind) {
        first = pane->AddGroup_HEADING(parent, QString::fromLatin1(m_desc->refTitle),
                                       QString::fromLatin1(m_desc->refDescription));
        LatchWithQelpropsWnd_OHLCvRefURLs(pane, first, QString::fromLatin1(m_desc->refKind));
        if (first)
            first->Expand(false);
    }
    CMFCPropertyGridProperty* rows = AddSettingRows(m_desc->settings(), pane, parent);
    if (m_desc->ownerRows && GetOwnerSeries())
        GetOwnerSeries()->LatchWithQelpropsWnd_Label(pane, parent);
    if (m_desc->ownerRows && GetOwnerMarkup())
        GetOwnerMarkup()->LatchWithQelpropsWnd_FromLabel(pane, parent);
    LatchWithQelpropsWnd_Common(pane, parent);
    if (m_desc->pageReturnsParent)
        return parent;
    return first ? first : rows;
}

void GraphLabelIndicator::DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force)
{
    DoLabelProperties_Page(target, sinkCode, force, m_desc->expanding);
}

QMenu* GraphLabelIndicator::DoContextMenu(QWidget* wnd, QPoint&)
{
    if (m_desc->menu.empty())
        return nullptr;
    // The entries post their commands to the window that shows the menu (it routes them
    // to the label it remembers): a menu made for another window is made again.
    static const char* const kOwner = "labelMenuOwner";
    if (m_menu && m_menu->property(kOwner).value<QObject*>() != wnd) {
        delete m_menu;
        m_menu = nullptr;
    }
    if (!m_menu) {
        // The position in this list is the index used by VantroMenu_SubMenu below: the ordinary
        // popup is 0 and the overlay popup, if there is one, is 1.
        std::vector<VantroMenuItem> popups{
            {0, QString::fromLatin1(m_desc->name) + QStringLiteral("Label(0)"), m_desc->menu}};
        if (!m_desc->overlayMenu.empty())
            popups.push_back({0, QString::fromLatin1(m_desc->overlayPopup), m_desc->overlayMenu});
        m_menu = VantroMenu_Build(popups, wnd);
        m_menu->setProperty(kOwner, QVariant::fromValue<QObject*>(wnd));
    }
    // Asked on each call and not when the menu is built, so one cached menu serves the label both
    // as an overlay and otherwise.
    const bool overlay = !m_desc->overlayMenu.empty() && IsOverlay();
    QMenu* menu = m_menu ? VantroMenu_SubMenu(m_menu, overlay ? 1 : 0) : nullptr;
    if (menu)
        for (QAction* action : menu->actions())
            if (VantroAction_Id(action) == ID_LabelNoAction)
                action->setEnabled(false);
    return menu;
}

// The pointer leads to the label's live value; a write through it passes neither the clamp nor the
// `after` hook.
DovraData* GraphLabelIndicator::Setting(const char* key)
{
    const SGraphSetting* s = m_desc->settings().Find(QString::fromLatin1(key));
    return s ? &s->member(*this) : nullptr;
}

int GraphLabelIndicator::Period(const char* key)
{
    const SGraphSetting* s = m_desc->settings().Find(QString::fromLatin1(key));
    if (!s)
        return 0;
    // A clampMin above clampMax means the key has no range. With a range of 1 to 200 a stored 500
    // reads as 200; with no range a stored 0 still reads as 1 through the last line.
    double v = double(s->member(*this).c_int());
    if (s->clampMin <= s->clampMax)
        v = std::clamp(v, s->clampMin, s->clampMax);
    return std::max(int(v), 1);
}

double GraphLabelIndicator::Double(const char* key)
{
    DovraData* d = Setting(key);
    return d ? d->c_double() : 0.0;
}

double GraphLabelIndicator::DoubleInRange(const char* key)
{
    const SGraphSetting* s = m_desc->settings().Find(QString::fromLatin1(key));
    if (!s)
        return 0.0;
    double v = s->member(*this).c_double();
    // This test has to come before the clamp, since std::clamp passes a NaN through unchanged. The
    // default put in its place is clamped as well.
    if (!std::isfinite(v))
        v = s->makeDefault ? s->makeDefault().c_double() : 0.0;
    if (s->clampMin <= s->clampMax)
        v = std::clamp(v, s->clampMin, s->clampMax);
    return v;
}

LOGPEN GraphLabelIndicator::Pen(const char* key)
{
    LOGPEN pen = MakeLOGPEN(PS_SOLID, 1, 0);
    if (DovraData* d = Setting(key)) {
        // Decoding goes into a separate record, so a failed decode leaves the solid fallback pen
        // of width 1 intact.
        LOGPEN stored;
        if (DovrauiRecord_FromData(*d, stored))
            pen = stored;
    }
    return pen;
}

LOGFONTcrx GraphLabelIndicator::Font(const char* key)
{
    LOGFONTcrx font = MakeLOGFONTcrx(12, 400, QStringLiteral("Arial"), 0);
    if (DovraData* d = Setting(key)) {
        LOGFONTcrx stored;
        if (DovrauiRecord_FromData(*d, stored))
            font = stored;
    }
    return font;
}

LOGBRUSHcrx GraphLabelIndicator::Brush(const char* key)
{
    // Unlike LabelDefaults::Brush, this fallback has filling off, so an unknown key or an
    // undecodable record does not yield a filled band.
    LOGBRUSHcrx brush = MakeLOGBRUSHcrx(BS_SOLID, 0, 0, 40, 0);
    if (DovraData* d = Setting(key)) {
        LOGBRUSHcrx stored;
        if (DovrauiRecord_FromData(*d, stored))
            brush = stored;
    }
    return brush;
}

COLORREF GraphLabelIndicator::pieceColour(const char* key)
{
    const SGraphSetting* s = key ? m_desc->settings().Find(QString::fromLatin1(key)) : nullptr;
    if (!s)
        return LabelTextColour();
    // Pens and fonts are stored as records and must be decoded to reach their colour; other kinds,
    // such as the UInt HistogramColor of MACD, are read directly as a number.
    if (s->kind == EGraphSettingKind::Pen)
        return Pen(key).lopnColor;
    if (s->kind == EGraphSettingKind::Font)
        return Font(key).crText;
    return s->member(*this).c_uint();
}

std::vector<GraphLabelIndicator::Piece> GraphLabelIndicator::LegendPieces()
{
    std::vector<Piece> out;
    const QChar marker = MakeEAsummary();
    for (const SLabelLegendPiece& p : m_desc->legend) {
        QString text = QString::fromLatin1(p.text);
        text.replace(QStringLiteral("{EA}"), QString(marker));
        // A piece with value -1, the default, has no legend value, and a "{V}" in its text would
        // stay as written.
        if (p.value >= 0)
            text.replace(QStringLiteral("{V}"), p.commas ? Legend_WholeWithCommas(LegendValue(p.value))
                                                         : LegendFigure(p.value, p.decimals));
        if (text.contains(QStringLiteral("{Tag}")))
            text.replace(QStringLiteral("{Tag}"), GetOwnerMarkup() ? GetOwnerMarkup()->GetUniqueTag() : QString());
        if (text.contains(QStringLiteral("{Type}")))
            text.replace(QStringLiteral("{Type}"), GetOwnerSeries() ? GetOwnerSeries()->GetDrawType_s() : QString());
        // Figures go through Period and DoubleInRange, so the legend shows the value after
        // clamping, not the raw stored one. With the MACD defaults the three period placeholders
        // become 12, 26 and 9.
        for (const SGraphSetting& s : m_desc->settings().items) {
            const QString field = QStringLiteral("{%1}").arg(QString::fromLatin1(s.key));
            if (text.contains(field))
                text.replace(field, QString::number(Period(s.key)));
            const QString oneDecimal = QStringLiteral("{%1.1}").arg(QString::fromLatin1(s.key));
            if (text.contains(oneDecimal))
                text.replace(oneDecimal, CString_Printf("%.1f", DoubleInRange(s.key)));
        }
        out.push_back({text, pieceColour(p.penKey)});
    }
    return out;
}

void GraphLabelIndicator::DoDraw(QPainter& g)
{
    if (!IsObjectEoD())
        return;
    BeginLegend(g);
    for (const Piece& p : LegendPieces())
        DrawLegendPiece(g, p.text, p.colour);
    EndLegend();
}
