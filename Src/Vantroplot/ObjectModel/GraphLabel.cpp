/*
 * Gives a data series or a markup its label: binds the label font, shows and edits it in the
 * property pane, handles copy and paste, and lays out the legend line. One settings table serves
 * resetting, binding, editing and the pane's rows, and the font it describes is bound to a node
 * that the labels under one root share. A legend is made in a fixed order: BeginLegend,
 * DrawLegendPiece for each piece, then EndLegend, which paints what was collected. The guid made
 * at construction tells whether the pane is showing this label.
 */
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/GraphSettings.h"
#include "DovrauiWaitCursor.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiClipboard.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAnnotationBase.h"
#include "ObjectModel/GraphDSeries.h"
#include "Qelpevent.h"
#include "ObjectModel/VantroplotMenus.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <utility>

namespace GraphLabel_detail {

// Same type, and for records the same size. A member without a type takes anything.
bool SameKind(const DovraData& stored, const DovraData& member)
{
    if (member.c_type() == DovraType_None)
        return true;
    if (stored.c_type() != member.c_type())
        return false;
    // Sizes are compared just when both sides hold data: a stored record of 90 bytes does not fit
    // a member of 96, but if either side is null the matching type is enough.
    if (member.c_type() == DovraType_Blob && !stored.IsNull() && !member.IsNull())
        return stored.c_size() == member.c_size();
    return true;
}

// Serves both as the default in the settings table and as the fallback of GetLabelFont, so the two
// stay the same.
LOGFONTcrx DefaultLabelFont()
{
    return MakeLOGFONTcrx(-11, FW_NORMAL, QStringLiteral("Arial"), RGB(0, 0, 0));
}

}   // namespace GraphLabel_detail

QString GraphLabel_PUnitsName(int unit)
{
    // A unit outside 1 to 5, such as 0, gives a visible placeholder instead of an empty name.
    switch (unit) {
    case 1: return QStringLiteral("Yearly");
    case 2: return QStringLiteral("Quarterly");
    case 3: return QStringLiteral("Monthly");
    case 4: return QStringLiteral("Weekly");
    case 5: return QStringLiteral("Daily");
    default: return QStringLiteral("PeriodUnits?");
    }
}

// The owner's flags are added to the label's own with a bitwise or, once, at construction: no flag
// of the label is cleared, and a later change of the owner's flags does not reach the label from
// here.
GraphLabel::GraphLabel(GraphDSeries* owner, const QString& name, const RECT* rect)
    : GraphObject(nullptr, nullptr, 0), m_name(name), m_ownerSeries(owner)
{
    RenderLabelSafe();
    SetObjectType(QStringLiteral("Label"));
    SetUniqueTag(name);
    if (rect)
        m_rect = *rect;
    // A label made for a locked series starts locked.
    if (owner)
        m_flags = GetFlags() | owner->GetFlags();
}

GraphLabel::GraphLabel(GraphMarkup* owner, const QString& name, const RECT* rect)
    : GraphObject(nullptr, nullptr, 0), m_name(name), m_ownerMarkup(owner)
{
    RenderLabelSafe();
    SetUniqueTag(name);
    if (rect)
        m_rect = *rect;
    if (owner)
        m_flags = GetFlags() | owner->GetFlags();
}

// A bound font is bound again to the same store item, so the copy keeps following the shared
// setting instead of holding a detached value. The menu and the legend's collected pieces are not
// taken over.
GraphLabel::GraphLabel(const GraphLabel& other)
    : GraphObject(other),
      m_labelItem(other.m_labelItem),
      m_labelFont(other.m_labelFont),
      m_name(other.m_name),
      m_guid(other.m_guid),
      m_priority(other.m_priority),
      m_ownerMarkup(other.m_ownerMarkup),
      m_ownerSeries(other.m_ownerSeries),
      m_legendText(other.m_legendText),
      m_legendValues(other.m_legendValues),
      m_legendLine(other.m_legendLine)
{
    for (int i = 0; i < 4; ++i)
        m_margins[i] = other.m_margins[i];
    if (other.m_labelFont.IsBound())
        m_labelFont.Bind(other.m_labelFont.BoundItem());
}

GraphLabel& GraphLabel::operator=(const GraphLabel& other)
{
    if (this == &other)
        return *this;
    GraphObject::operator=(other);
    m_labelItem = other.m_labelItem;
    if (other.m_labelFont.IsBound())
        m_labelFont.Bind(other.m_labelFont.BoundItem());
    else {
        // Unbound first, so that the plain value is not assigned while the font is still tied to
        // the item it was bound to.
        m_labelFont.Unbind();
        m_labelFont = other.m_labelFont;
    }
    for (int i = 0; i < 4; ++i)
        m_margins[i] = other.m_margins[i];
    m_name = other.m_name;
    m_guid = other.m_guid;
    m_priority = other.m_priority;
    m_ownerMarkup = other.m_ownerMarkup;
    m_ownerSeries = other.m_ownerSeries;
    m_legendText = other.m_legendText;
    m_legendValues = other.m_legendValues;
    m_legendLine = other.m_legendLine;
    return *this;
}

GraphLabel::~GraphLabel()
{
    // The property pane must not keep rows bound to a label that is gone.
    if (CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd())
        if (pane->IsPropList(m_guid))
            pane->EmptyPropList();
}

// Puts a new label into a defined state: table defaults, zero margins and a fresh guid. The guid
// is the label's identity in the property pane, and the pane methods and the destructor compare
// against it.
void GraphLabel::RenderLabelSafe()
{
    ResetSettings(Settings());
    for (int& m : m_margins)
        m = 0;
    m_guid = QUuid::createUuid();
}

// --- Binding ------------------------------------------------------------------------------

const SGraphSettings& GraphLabel::Settings()
{
    // Built once and shared by all labels. RenderLabelSafe, CreateGridProps, UpdateGridProps and
    // LatchWithQelpropsWnd_Common all work from this table, so a setting added here reaches each
    // of them. The after hook repaints the root window, not just the label's own, because the font
    // is shared across the chart.
    static const SGraphSettings table{
        {
            {.key = "LOGFONTLabel", .kind = EGraphSettingKind::Font,
             .member = GraphSettings_Member<GraphLabel, &GraphLabel::m_labelFont>,
             .makeDefault = [] { return DovrauiRecord_ToData(GraphLabel_detail::DefaultLabelFont()); },
             .caption = "Label Font",
             .description = "Common label font used across all labels for overlays, oscillators and indicators",
             .flags = GSF_Checked, .after = [](GraphObject& o) { o.InvalidateRootWnd(); }},
        },
        {
            {nullptr, "Labels", "Common labelling cosmetics"},
            {"LOGFONTLabel"},
        },
    };
    return table;
}


DovraField GraphLabel::BindSetting(const DovraField& item, const QString& key, DovraData& member, int flag)
{
    if (!item)
        return DovraField();
    // The stored value is checked before the binding, since afterwards the member and the item are
    // tied together. With any other flag the stored value is not looked at.
    if (flag == 0) {
        DovraField stored = item.SelectItem(key);
        if (stored && !GraphLabel_detail::SameKind(stored.r_data(), member)) {
            // Data of an older layout or a damaged store: the default replaces it.
            DovraData value = stored.r_data();
            value = DovraData(member);
        }
    }
    return item.BindItem(key, member, flag);
}

// The label's own item is taken from the first call and kept. Settings go elsewhere: to the
// "GraphLabel" node under the root object's globals, so labels with the same root bind to the same
// font and an edit through one shows in all. A label without an owner is its own root and declares
// "Globals" under its own item. If there is no globals node, the font stays unbound with the value
// it has.
DovraField GraphLabel::CreateGridProps(GraphObject* owner, DovraField& labelItem)
{
    if (!m_labelItem)
        m_labelItem = labelItem;
    GraphObject* root = owner ? owner->GetRootObject() : this;
    DovraField globals;
    if (root == this)
        globals = m_labelItem ? m_labelItem.r_Attr().DeclareItem(QStringLiteral("Globals")) : DovraField();
    else
        globals = root->r_GridPropsGlobal();
    if (globals) {
        DovraField shared = globals.DeclareItem(QStringLiteral("GraphLabel"), DovraData(), 0);
        // This has to come before BindSettings, as truncating later would also remove what had
        // just been bound.
        if (shared.Exists(QStringLiteral("GraphAxisPeriod")))
            shared.Truncate();   // an older layout kept axis settings here
        BindSettings(Settings(), shared);
    }
    return GraphObject::CreateGridProps(owner, m_labelItem);
}

// m_labelItem is emptied because CreateGridProps accepts a new item just when it has none;
// otherwise the label would stay on the old tree.
DovraField GraphLabel::ResetGridProps(GraphObject* owner, DovraField& tree)
{
    GraphObject::ResetGridProps();
    // The label's own item is declared again under the new tree.
    m_labelItem = DovraField();
    return CreateGridProps(owner, tree);
}

// Returns true only when the member was changed. A key that is absent from the pasted data is
// passed over silently, while a value of the wrong type or record size is reported and the member
// keeps what it had.
bool GraphLabel::PasteSetting(const DovraField& pasted, const QString& key, DovraData& member)
{
    DovraField item = pasted.SelectItem(key);
    if (!item)
        return false;
    const DovraData value = item.r_data();
    if (!GraphLabel_detail::SameKind(value, member)) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("GraphLabel::PasteGridProps"))
            .Message(QStringLiteral("The pasted setting \"%1\" of the %2 label has the wrong type or size")
                         .arg(key, m_name))
            .Advice(QStringLiteral("The setting keeps its value"))
            .SetFParam(QStringLiteral("Type"), value.c_type())
            .SetFParam(QStringLiteral("Size"), qlonglong(value.c_size()))
            .Cancel();
        return false;
    }
    member = value;
    return true;
}

void GraphLabel::PasteGridProps(DovraField& item, int)
{
    if (item && (item.r_name().c_wcsicmp(QStringLiteral("GraphLabel")) == 0 || item.Exists(QStringLiteral("GraphLabel"))))
        InvalidateParentWnd();
}

// Offers the edit to one taker after another and stops at the first that accepts: the settings
// table, then the owning series, then the two reference names, which are matched with case. An
// edit nobody takes is printed and answered with 0.
int GraphLabel::UpdateGridProps(const DovraField& edited, unsigned how)
{
    if (!edited)
        return 0;
    const QString name = edited.GetName();
    // Only a sound font record replaces the chart-wide font.
    if (const int taken = ApplySettingEdit(Settings(), edited))
        return taken;
    if (m_ownerSeries && m_ownerSeries->UpdateGridProps(edited, how))
        return 1;
    if (name == QLatin1String("Wiki") || name == QLatin1String("UTube1")) {
        DovraField node = CreateGridProps_OHLCvRefURLs(this, m_name);
        if (node) {
            DovraData value = node.DeclareItem(name, DovraData(QString())).r_data();
            value = edited.r_data().c_wstr();
        }
        return 1;
    }
    edited.Print(stdout, 1, 1);
    return 0;
}

unsigned GraphLabel::RecalcLayout(unsigned mask)
{
    return GraphObject::RecalcLayout(mask);
}

// --- Property pane ------------------------------------------------------------------------

CMFCPropertyGridProperty* GraphLabel::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    // A label without an owning series adds no rows and hands the parent group back unchanged.
    if (m_ownerSeries)
        return m_ownerSeries->LatchWithQelpropsWnd(pane, parent);
    return parent;
}

CMFCPropertyGridProperty* GraphLabel::LatchWithQelpropsWnd_Common(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    if (!pane)
        return nullptr;
    CMFCPropertyGridProperty* heading = AddSettingRows(Settings(), pane, parent);
    if (heading)
        heading->Expand(true);
    return heading;
}

// Fills the property pane with the series' label rows followed by the common label settings.
// Without force, a pane that already shows this guid is left as it is; with force, the list is
// built again. If the pane refuses the new list, no rows are added.
void GraphLabel::DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force)
{
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    if (!pane)
        return;
    if (!force && pane->IsPropList(m_guid))
        return;   // already shown: edits in progress stay
    if (!pane->CreatePropList(target, m_guid, sinkCode))
        return;
    if (m_ownerSeries)
        m_ownerSeries->LatchWithQelpropsWnd_Label(pane, nullptr);
    LatchWithQelpropsWnd_Common(pane, nullptr);
    pane->ExpandAll(true);
}

// Differs from DoLabelProperties in its rows: these come from LatchWithQelpropsWnd alone, without
// the common label settings, and they are expanded only on request.
void GraphLabel::DoLabelProperties_Page(QelpeerTarget* target, unsigned sinkCode, bool force, bool expand)
{
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    if (!pane)
        return;
    if (!force && pane->IsPropList(m_guid))
        return;
    if (!pane->CreatePropList(target, m_guid, sinkCode))
        return;
    LatchWithQelpropsWnd(pane, nullptr);
    if (expand)
        pane->ExpandAll(true);
}

// --- Menu and commands --------------------------------------------------------------------

QMenu* GraphLabel::LoadLabelMenu(unsigned resourceId, QObject* owner)
{
    // The menu is loaded once: a later call with another resource id still returns the submenu of
    // the first. DoContextMenu answers null until this has succeeded.
    if (!m_menu)
        m_menu = Vantroplot_LoadMenu(resourceId, owner);
    return m_menu ? VantroMenu_SubMenu(m_menu, 0) : nullptr;
}

QMenu* GraphLabel::DoContextMenu(QWidget*, QPoint&)
{
    return m_menu ? VantroMenu_SubMenu(m_menu, 0) : nullptr;
}

void GraphLabel::OnLabelContextRange(unsigned) {}

void GraphLabel::OnUpdateLabelContextRange(VantroCmdUI&) {}

void GraphLabel::OnObjectCopy()
{
    // The kind and the label's name travel with the settings; OnObjectPaste checks both before it
    // accepts them.
    Qelpevent_Guard(QStringLiteral("GraphLabel::OnObjectCopy"),
                    [&] { Copy2Clipboard(QStringLiteral("GraphLabel"), m_name, r_GridProps()); });
}

void GraphLabel::OnUpdateObjectCopy(VantroCmdUI& ui)
{
    ui.Enable(true);
}

void GraphLabel::OnUpdateObjectPaste(VantroCmdUI& ui)
{
    const QString kind = LastCopiedKind();
    const QString text = LastCopiedText();
    // Settings go only between labels of the same name, compared with case. The command text is
    // set whenever something has been copied, even if the command stays disabled.
    ui.Enable(kind == QLatin1String("GraphLabel") && text == m_name);
    if (!text.isEmpty())
        ui.SetText(PasteCommandText());
}

void GraphLabel::OnObjectPaste()
{
    Qelpevent_Guard(QStringLiteral("GraphLabel::OnObjectPaste"), [&] {
        CWaitCursor wait;
        const UINT format = Vantro_RegisterClipboardFormat(ClipboardFormatName());
        if (!format || !Vantro_IsClipboardFormatAvailable(format))
            return;
        // A refused payload (damaged, too large) was reported by the reader.
        DovraField field = Vantro_Clipboard2Paste(GetParentWnd(), format);
        if (!field)
            return;
        // The clipboard can hold something else than what OnUpdateObjectPaste judged by, so kind
        // and name are checked again on the data itself. Each throw leaves the lambda before
        // PasteGridProps, so a refused payload changes nothing.
        if (field.r_name().c_wcsicmp(QStringLiteral("GraphLabel")) != 0) {
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QStringLiteral("GraphLabel::OnObjectPaste"))
                .Message(QStringLiteral("The clipboard holds no label settings (\"%1\")").arg(field.GetName()))
                .Advice(QStringLiteral("Nothing was pasted"))
                .Throw();
        }
        if (field.r_data().c_wstr() != m_name) {
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QStringLiteral("GraphLabel::OnObjectPaste"))
                .Message(QStringLiteral("Settings of the %1 label cannot be pasted onto the %2 label")
                             .arg(field.r_data().c_wstr(), m_name))
                .Advice(QStringLiteral("Nothing was pasted"))
                .Throw();
        }
        PasteGridProps(field, 0);
        if (m_ownerSeries)
            m_ownerSeries->RecalcDSet(GRM_DSet, 1);
        InvalidateParentWnd();
    });
}

// --- Drawing ------------------------------------------------------------------------------

void GraphLabel::ClearState()
{
    // Resets just the values; the collected line and pieces stay until the next BeginLegend.
    m_legendValues.fill(kCalcNone);
}

void GraphLabel::DoDraw(QPainter&) {}

int GraphLabel::IsOverlay() const
{
    return m_ownerSeries ? m_ownerSeries->IsOverlay() : 0;
}

LOGFONTcrx GraphLabel::GetLabelFont() const
{
    LOGFONTcrx record = GraphLabel_detail::DefaultLabelFont();
    // The default is put back after a failed read, as the attempt may have left the record partly
    // written.
    if (!m_labelFont.IsNull() && !DovrauiRecord_FromData(m_labelFont, record))
        record = GraphLabel_detail::DefaultLabelFont();
    return record;
}

COLORREF GraphLabel::LabelTextColour() const
{
    return GetLabelFont().crText;
}

// Starts an empty legend at the label's left edge. Unlike GetLabelFont, it falls back to the
// painter's current font when there is no readable label font.
void GraphLabel::BeginLegend(QPainter& g)
{
    LOGFONTcrx record;
    if (!m_labelFont.IsNull() && DovrauiRecord_FromData(m_labelFont, record))
        m_legendFont = LOGFONTW_ToQFont(record.font);
    else
        m_legendFont = g.font();
    m_rect.right = m_rect.left;
    m_lastPieceHeight = 0;
    m_legendEnd = m_rect.left;
    m_legendPainter = &g;
    m_legendPieces.clear();
    m_legendLine.clear();
}

// Measures and records a piece but paints nothing, because the backing must lie under the text and
// its width is known only at the end. Each piece starts where the one before it ended: with the
// left edge at 10 and widths of 30.4 and 12.2, the pieces start at 10 and 40.4, and EndLegend
// rounds the end, 52.6, up to a right edge of 53.
void GraphLabel::DrawLegendPiece(QPainter& g, const QString& text, COLORREF colour)
{
    m_legendText = text;
    m_legendLine += text;
    m_legendPainter = &g;
    m_legendPieces.push_back({text, colour, m_legendEnd});
    // An empty piece takes no width, so the next piece starts at the same place.
    if (text.isEmpty()) {
        m_lastPieceHeight = 0;
        return;
    }
    const GDIp_TextBox box = GDIp_MeasureText(g, text, m_legendFont);
    m_legendEnd += box.exactWidth;
    m_lastPieceHeight = box.height;
}

void GraphLabel::EndLegend()
{
    m_rect.right = int(std::ceil(m_legendEnd));
    m_rect.bottom = m_rect.top + m_lastPieceHeight;
    // The painter is forgotten here, so no pointer to it outlives the paint and a second EndLegend
    // stops at the test below. The label's rectangle has been updated by then, even if nothing can
    // be painted.
    QPainter* g = std::exchange(m_legendPainter, nullptr);
    if (!g || !g->isActive() || m_legendPieces.empty())
        return;
    // Pieces share the font: the line's height is one piece's.
    const int height = GDIp_MeasureText(*g, QStringLiteral(" "), m_legendFont).height;
    const QRect box(m_rect.left, m_rect.top, m_rect.right - m_rect.left, height);
    for (const QBrush& brush : m_legendBacking)
        g->fillRect(box, brush);
    // Pieces keep their fractional start; only the backing box uses whole pixels.
    for (const PlacedPiece& p : m_legendPieces)
        GDIp_DrawString(*g, p.text, m_legendFont, QPointF(p.x, m_rect.top), QBrush(COLORREF_ToQColor(p.colour, 255)), 0);
    m_legendPieces.clear();
}

// --- Plain members ------------------------------------------------------------------------

bool GraphLabel::IsOwnedBy(const GraphObject* owner) const
{
    // Without this test a null argument would need telling apart from an owner that is not set.
    // Only the direct owner counts, not the owner's own parents.
    if (!owner)
        return false;
    return (m_ownerSeries && static_cast<const GraphObject*>(m_ownerSeries) == owner) ||
           (m_ownerMarkup && static_cast<const GraphObject*>(m_ownerMarkup) == owner);
}

void GraphLabel::SetSize(const RECT* rect)
{
    if (rect)
        m_rect = *rect;
}

void GraphLabel::SetMargins(int left, int right, int top, int bottom)
{
    // The stored order is left, top, right, bottom, unlike the parameters: SetMargins(1, 2, 3, 4)
    // stores 1, 3, 2, 4.
    m_margins[0] = left;
    m_margins[1] = top;
    m_margins[2] = right;
    m_margins[3] = bottom;
}

QChar GraphLabel::MakeEAsummary() const
{
    if (!m_ownerSeries)
        return QChar(u' ');
    // Only these three bits of the series' flags count. All three give a dagger, opened and
    // enabled without created a double dagger, any other non-empty mix a bullet, and none a space.
    // The exact matches have to be tested before the general one, which would otherwise catch
    // them.
    const int locks = m_ownerSeries->GetFlags() & (EALock_Opened | EALock_Created | EALock_Enabled);
    if (locks == (EALock_Opened | EALock_Created | EALock_Enabled))
        return QChar(0x2020);
    if (locks == (EALock_Opened | EALock_Enabled))
        return QChar(0x2021);
    if (locks)
        return QChar(0x2022);
    return QChar(u' ');
}
