/*
 * Draws a chart's heading as a top and a bottom line of text, each filled from both ends, and
 * keeps its fonts as settings that can be edited, copied and pasted. Last-bar and adviser notices
 * replace the stored state and ask for a repaint; paintEvent then leads through OnPaint to DoDraw,
 * which picks the layout by m_mode. The LineWriters of one paint share m_drawn, so what is placed
 * first keeps its room and later pieces give way. RecalcLayout measures only after Create has
 * succeeded, and posts a notice to the chart's sink when the fonts need another height.
 */
#include "ObjectModel/GraphLegend.h"
#include "DovrauiWaitCursor.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiClipboard.h"
#include "DovrauiDC.h"
#include "DovrauiText.h"
#include "ObjectModel/EPUnits.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphSettings.h"
#include "Qelpevent.h"
#include "Vantrohub.h"
#include "ObjectModel/VantroplotMenus.h"
#include "DovraPrintf.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <iterator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace GraphLegend_detail {

QSet<QString>& registeredClasses()
{
    static QSet<QString> classes;
    return classes;
}

LOGFONTcrx DefaultTitleFont()
{
    return MakeLOGFONTcrx(-16, FW_NORMAL, QStringLiteral("Arial"), RGB(0, 0, 0));
}

LOGFONTcrx ReadFont(const DovraData& value)
{
    LOGFONTcrx record = DefaultTitleFont();
    // A null value keeps the default; after a failed decode the record is set again, so nothing a
    // failed read may have left in it reaches the caller.
    if (!value.IsNull() && !DovrauiRecord_FromData(value, record))
        record = DefaultTitleFont();
    return record;
}

// Takes face and style from the base record and replaces only size and weight. As in any LOGFONT,
// a negative height is a character height in pixels, which is why callers negate their MulDiv
// results.
QFont MakeFont(const LOGFONTW& base, int height, int weight)
{
    LOGFONTW lf = base;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    return LOGFONTW_ToQFont(lf);
}

// File name and extension of a path in either separator style.
QString FileNamePart(const QString& path)
{
    // lastIndexOf gives -1 for a separator that is absent, so max picks the later of the two:
    // "C:\a/b.x" gives "b.x", and a path with neither separator comes back whole.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

// Items laid on one line: left to right from x, or right to left ending at x.
struct LineWriter
{
    // The painter and the drawn list are held by reference and must outlive the writer. Sharing
    // one list is what lets a left and a right writer on the same line notice each other.
    QPainter& g;
    // The pen: the left edge of the next unit when writing rightwards, its right edge when writing
    // leftwards.
    qreal x;
    // The line's anchor; valign decides whether it is the top, middle or bottom of the text.
    qreal y;
    unsigned valign;
    QBrush brush;
    std::vector<GraphLegend::DrawnText>& drawn;
    int line;               // the heading's line (0 top, 1 bottom): only its pieces meet
    QRectF bounds;          // the window: a piece leaving it is not drawn
    bool ended = false;     // a unit was dropped: the rest of the line goes with it

    struct Piece
    {
        QString text;
        // Not owned: the font has to live until the unit is measured and drawn.
        const QFont* font;
    };

    qreal padding(const QFont& font) const { return GDIp_GetStringWidth(g, QStringLiteral(" "), font) / 2.0; }

    // An item's box is its text with half a blank of its font at each end, as a
    // measure that pads the text does: items placed end to end stay apart ("XQK
    // Mining ASX", not "XQKMiningASX").
    QRectF box(const Piece& p, qreal at) const
    {
        // With a text 40 wide and a blank of 4, padding is 2 and the box 44; the next text then
        // starts 4 after this one ends.
        const qreal w = GDIp_GetStringWidth(g, p.text, *p.font) + 2.0 * padding(*p.font);
        const qreal h = GDIp_GetFontHeight(g, *p.font);
        // Uses the same anchor and alignment that place() hands to GDIp_DrawString, so the tested
        // box follows the text's vertical position.
        const qreal top = (valign & GDIp_AlignMiddle) ? y - h / 2.0 : (valign & GDIp_AlignBottom) ? y - h : y;
        return QRectF(at, top, w, h);
    }

    // Places the pieces as one unit, each next to the previous one, away from the pen:
    // rightwards, or leftwards on a line that ends at the right. As with axis labels, a
    // unit that would overlap a piece already drawn, or leave the window, is dropped
    // whole: a label never stands without its value, nothing is drawn over another.
    void place(std::initializer_list<Piece> pieces, bool leftwards)
    {
        if (ended)
            return;
        // Boxes are laid out first, then all tested, and only then drawn; drawing inside the first
        // loop could leave half a unit on the screen.
        std::vector<std::pair<const Piece*, QRectF>> boxes;
        qreal at = x;
        for (const Piece& p : pieces) {
            // An empty text takes no padding either; a unit of empty pieces leaves the pen where
            // it was and does not end the line.
            if (p.text.isEmpty())
                continue;
            QRectF b = box(p, at);
            // The box was made starting at the pen and is shifted to end there. From 500, pieces
            // 60 and 30 wide get 440 to 500 and 410 to 440, so the first piece of a leftward unit
            // stands rightmost.
            if (leftwards)
                b.moveLeft(at - b.width());
            at = leftwards ? b.left() : b.right();
            boxes.emplace_back(&p, b);
        }
        for (const auto& placed : boxes) {
            // Named, not a structured binding: clang before 16 cannot capture one.
            const QRectF& b = placed.second;
            // Only the horizontal edges are tested. A QRectF made from a QRect has its right edge
            // at left + width, so a box that ends exactly there still counts as inside.
            const bool inside = b.left() >= bounds.left() && b.right() <= bounds.right();
            const bool overlaps = std::any_of(drawn.begin(), drawn.end(),
                                              [&](const GraphLegend::DrawnText& d) {
                                                  // QRectF::intersects is false for boxes that merely
                                                  // share an edge, which lets neighbours stand end to
                                                  // end. Pieces of the other line are not compared.
                                                  return d.line == line && d.box.intersects(b);
                                              });
            if (!inside || overlaps) {
                // The pen stays at the end of the last unit drawn, and the flag stops this writer
                // alone; other writers on the line go on.
                ended = true;
                return;
            }
        }
        for (const auto& [p, b] : boxes) {
            // The text starts half a blank inside its box, matching the width that box() added.
            GDIp_DrawString(g, p->text, *p->font, QPointF(b.left() + padding(*p->font), y), brush, valign);
            drawn.push_back(GraphLegend::DrawnText{p->text, b, line});
        }
        x = at;
    }
    void left(const QString& text, const QFont& font) { place({{text, &font}}, false); }
    void right(const QString& text, const QFont& font) { place({{text, &font}}, true); }
};

}   // namespace GraphLegend_detail

// Chains to GraphObject's map, so sinks not listed here are still looked up there. The map is
// built on first use and shared by all legends.
const Qelp_SNKMAP* GraphLegend::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(GraphObject::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_Properties, &GraphLegend::On_VantroProperties),
        Qelp_SNKMAP::On(SNK_ChartNotn, &GraphLegend::On_VantroChartNotn),
        Qelp_SNKMAP::On(SNK_CtrlEAdvisor, &GraphLegend::On_VantroChartEAdvisor),
    });
    return &map;
}

GraphLegend::GraphLegend(LegendMODE mode) : QWidget(nullptr), GraphObject(nullptr, nullptr, 0), m_mode(mode)
{
    // Puts settings and state to their defaults before the form and the command handlers are set
    // up.
    RenderLegendSafe();
    RegisterClassName();
    SetObjectType(QStringLiteral("Legend"));
    SetParentWnd(this);
    m_guid = QUuid::createUuid();
    // The legend keeps this form for its whole life; the destructor unregisters and releases it.
    m_form = new GraphForm(QStringLiteral("Legend"), nullptr);
    RegisterTarget(m_form, QELP_REGID);

    CommandMap().On(ID_ObjectCopy, [this] { OnObjectCopy(); });
    CommandMap().OnUpdate(ID_ObjectCopy, [this](VantroCmdUI& ui) { OnUpdateObjectCopy(ui); });
    CommandMap().On(ID_ObjectPaste, [this] { OnObjectPaste(); });
    CommandMap().OnUpdate(ID_ObjectPaste, [this](VantroCmdUI& ui) { OnUpdateObjectPaste(ui); });
    CommandMap().On(ID_LegendProperties, [this] { OnLegendProperties(); });
    CommandMap().OnUpdate(ID_LegendProperties, [](VantroCmdUI& ui) { ui.Enable(true); });
}

GraphLegend::~GraphLegend()
{
    // The property pane is detached first, while the legend is still whole. The form is
    // unregistered before Release, which may end its life.
    CQelpropertiesWnd::DetachDefaultWnd(this);
    if (m_form) {
        UnregisterTarget(m_form);
        m_form->Release();
        m_form = nullptr;
    }
}

// One table serves all legends: its entries reach the font through a member accessor on the object
// they are applied to, so it holds no state of a particular legend.
const SGraphSettings& GraphLegend::Settings()
{
    using K = EGraphSettingKind;
    const auto font = [] { return DovrauiRecord_ToData(GraphLegend_detail::DefaultTitleFont()); };
    // A new font changes the reference height the view lays the legend out by.
    const auto relayout = [](GraphObject& o) {
        // Valid only for a GraphLegend, so this table must not be applied to another kind of
        // GraphObject. The cast also adjusts the address, since GraphObject is not the first base.
        auto& legend = static_cast<GraphLegend&>(o);
        legend.RecalcLayout(0);
        legend.update();
    };
    static const SGraphSettings table{
        {
            {.key = "TitleFont", .kind = K::Font,
             .member = GraphSettings_Member<GraphLegend, &GraphLegend::m_titleFont>, .makeDefault = font,
             .caption = "Label Font", .description = "Font to be used for Labelling", .flags = GSF_Copy | GSF_Checked,
             .after = relayout},
            {.key = "DetailsFont", .kind = K::Font,
             .member = GraphSettings_Member<GraphLegend, &GraphLegend::m_detailsFont>, .makeDefault = font,
             .caption = "Details Font", .description = "Font to be used for detailing",
             .flags = GSF_Copy | GSF_Checked, .after = relayout},
        },
        {
            {nullptr, "Legend", "Legend cosmetic settings"},
            {"TitleFont"},
            {"DetailsFont"},
        },
        1,
        "font record of the legend",
        "The font keeps its value",
    };
    return table;
}

// Kept apart from Settings() because it is bound under the root's global "GraphForm" item, not
// under the legend's own. Pasting and property edits work on Settings() and so leave this brush
// alone.
const SGraphSettings& GraphLegend::BackgroundSettings()
{
    static const SGraphSettings table{{
        {.key = "OBGBrush", .kind = EGraphSettingKind::Brush,
         .member = GraphSettings_Member<GraphLegend, &GraphLegend::m_background>,
         .makeDefault = [] { return DovrauiRecord_ToData(LOGBRUSHcrx{}); }, .flags = GSF_Checked},
    }};
    return table;
}

void GraphLegend::RenderLegendSafe()
{
    ResetSettings(Settings());
    ResetSettings(BackgroundSettings());
    m_marginLeft = m_marginRight = m_marginTop = m_marginBottom = 0;
    // Zero stands for no reference date; DoDraw_Scan then shows the current date.
    m_refDate = COleDateTime(0.0);
    m_unit = EPUnits_Day;
    m_lbPeriods = 0;
    // Provisional until RecalcLayout has measured the real fonts.
    m_referenceHeight = 40;
}

bool GraphLegend::RegisterClassName()
{
    // The class of the legend window exists once per process; a second
    // registration is a no-op.
    GraphLegend_detail::registeredClasses().insert(ClassName());
    return GraphLegend_detail::registeredClasses().contains(ClassName());
}

// The result tells only whether the window was set up. A child style without a parent gives false,
// yet the sinks are still registered.
bool GraphLegend::Create(unsigned style, const RECT& rect, QWidget* parent, unsigned id)
{
    bool created = false;
    Qelpevent_Guard(QStringLiteral("GraphLegend::Create"), [&] {
        m_bar = SLegendBar{};
        if ((style & Style_Child) && !parent) {
            // A child window needs its parent (the system's ERROR_TLW_WITH_WSCHILD).
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QStringLiteral("GraphLegend::Create"))
                .Message(QStringLiteral("The legend window cannot be created without its parent window"))
                .HResult(1406, nullptr)
                .Cancel();
        } else {
            if (parent)
                setParent(parent);
            setObjectName(QStringLiteral("LegendCtrl"));
            setProperty("windowClass", ClassName());
            setGeometry(rect.ToQRect());
            m_ctrlId = id;
            // Opens the measuring part of RecalcLayout, which before this runs only the base
            // class's part.
            m_created = true;
            created = true;
            if (style & Style_Visible)
                show();
        }
        // The sinks are taken up even when the window failed.
        unsigned sink = RegisterChartCtrlSink(1);
        // When registration yields no sink, one is looked up by name. If that gives 0 too, the
        // legend is not registered for last-bar and adviser notices.
        if (!sink)
            sink = m_chartSink = VantroSinkLookup(QStringLiteral("ChartCtrl_Sink"));
        if (sink) {
            RegisterWithTargetSink(sink, SNK_ChartNotn);
            RegisterWithTargetSink(sink, SNK_CtrlEAdvisor);
        }
        // Comes after the sink lookup, because a height other than the provisional one is
        // announced through m_chartSink.
        RecalcLayout(0);
    });
    return created;
}

// Only records the rectangle and raises the flag; the widget is neither moved nor repainted, and
// drawing goes by the widget's own rect().
void GraphLegend::SetSize(const RECT& rect)
{
    m_legendRect = rect;
    m_layoutChanged = true;
}

// The order is left, top, right, bottom, unlike GraphLabel::SetMargins, which takes left, right,
// top, bottom.
void GraphLegend::SetMargins(int left, int top, int right, int bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
    m_layoutChanged = true;
}

// Decoded from the setting on each call, so a paint or layout sees an edited font without any
// cached copy to refresh.
LOGFONTcrx GraphLegend::GetTitleFont() const
{
    return GraphLegend_detail::ReadFont(m_titleFont);
}

LOGFONTcrx GraphLegend::GetDetailsFont() const
{
    return GraphLegend_detail::ReadFont(m_detailsFont);
}

// --- Data tree ----------------------------------------------------------------------------

DovraField GraphLegend::CreateGridProps(GraphObject* parent, DovraField& node)
{
    // The "Legend" item is declared once; later calls keep the first one, whatever node they pass.
    if (!m_propsNode && node)
        m_propsNode = node.r_Attr().DeclareItem(QStringLiteral("Legend"));
    GraphObject::CreateGridProps(parent, m_propsNode);
    // Has to be asked before BindSettings, which declares the item; afterwards the key would exist
    // and a first declaration could not be told from a stored font.
    const bool newDetails = m_propsNode && !m_propsNode.Exists(QStringLiteral("DetailsFont"));
    BindSettings(Settings(), m_propsNode);
    if (newDetails)
        m_detailsFont = DovraData(m_titleFont);   // first declaration: the title font's value
    if (m_form && m_propsNode)
        m_form->CreateGridProps(this, m_propsNode);
    DovraField globals = GetRootObject()->r_GridPropsGlobal();
    // The background brush is bound in the global "GraphForm" item, and skipped when the root has
    // no globals.
    if (globals)
        BindSettings(BackgroundSettings(), globals.DeclareItem(QStringLiteral("GraphForm")));
    return m_propsNode;
}

void GraphLegend::PasteGridProps(DovraField& field, int)
{
    // An item of another name is passed over silently, as this may be offered settings meant for
    // other objects. A "Chart" item whose value is not "Legend" is printed and left alone.
    if (!field || field.GetName() != QLatin1String("Chart"))
        return;
    if (field.r_data().c_wstr() != QLatin1String("Legend")) {
        field.Print(stdout, 1, 1);
        return;
    }
    PasteSettings(Settings(), field, QStringLiteral("GraphLegend::PasteGridProps"));
    InvalidateParentWnd();
}

unsigned GraphLegend::RecalcLayout(unsigned flags)
{
    if (m_created) {
        const LOGFONTcrx title = GetTitleFont();
        // Falls back to 96 so that a device reporting no resolution cannot turn the scaled heights
        // into zero.
        const int dpiY = logicalDpiY() > 0 ? logicalDpiY() : 96;
        const int points = LOGFONT2PointSize(title.font, dpiY);
        const QFont f1 = GraphLegend_detail::MakeFont(title.font, title.font.lfHeight, FW_BOLD);
        // Same size rule as the small bold font of BeginHeading; the two must change together, or
        // the reserved height no longer matches what is drawn.
        const QFont f2 = GraphLegend_detail::MakeFont(title.font, -MulDiv(points - 4, dpiY, 72), FW_BOLD);
        // Rounded up so a fraction of a pixel is not cut off: spacings of 18.4 and 12.3 give 31.
        const int h = int(std::ceil(QFontMetricsF(f1, this).lineSpacing() + QFontMetricsF(f2, this).lineSpacing()));
        // Only a changed height is announced; measuring the same height again posts nothing.
        if (h != m_referenceHeight) {
            if (m_chartSink && VantroSinkIsValid(m_chartSink)) {
                DovraField notice(QStringLiteral("ChartCtrl"));
                notice.DeclareItem(QStringLiteral("RecalcLayout"));
                // The pointer travels as a QWidget address. With two bases it can differ from the
                // GraphObject address, so a receiver must cast it back to QWidget.
                PostQelpeerSnc(m_chartSink, SNK_ChartCtrl, notice, WPARAM(static_cast<QWidget*>(this)),
                               LPARAM(m_ctrlId));
            }
            m_referenceHeight = h;
        }
    }
    return GraphObject::RecalcLayout(flags);
}

// --- Sinks --------------------------------------------------------------------------------

int GraphLegend::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    // m_guid is the identifier under which OnLegendProperties creates the property list, which
    // ties an edit to this legend.
    return HandlePropertiesEdit(edited, wParam, lParam, m_guid, SPropsEditPolicy{}, [this](DovraField& field) {
        ApplySettingEdit(Settings(), field, QStringLiteral("GraphLegend::On_VantroProperties"));
        return 1;
    });
}

// The bar comes either as a blob in the field or, with a null field, as an address in lParam. It
// is copied, so the sender's memory is not needed after the call.
int GraphLegend::On_VantroChartNotn(DovraField* field, WPARAM, LPARAM lParam)
{
    if (field) {
        const DovraData value = field->r_data();
        // The size must match exactly, because memcpy below reads sizeof(m_bar) bytes. A refused
        // notice leaves the bar shown so far in place.
        if (value.c_type() != DovraType_Blob || value.c_size() != qsizetype(sizeof(m_bar))) {
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QStringLiteral("GraphLegend::On_VantroChartNotn"))
                .Message(QStringLiteral("The last-bar notice holds no bar record"))
                .SetFParam(QStringLiteral("Size"), qlonglong(value.c_size()))
                .Cancel();
            return 1;
        }
        std::memcpy(&m_bar, value.c_vBlob(), sizeof(m_bar));
    } else {
        if (!lParam)
            return 1;
        // No size comes with this form: lParam must point to a whole bar record that stays
        // readable during the call.
        std::memcpy(&m_bar, reinterpret_cast<const void*>(lParam), sizeof(m_bar));
    }
    update();
    return 1;
}

int GraphLegend::On_VantroChartEAdvisor(DovraField* field, WPARAM, LPARAM)
{
    // A null field clears the name, and the "EA:" item vanishes with the next paint. The full text
    // is kept; the price heading cuts it to the file name.
    m_eAdvisor = field ? field->r_data().c_wstr() : QString();
    update();
    return 1;
}

// --- Drawing ------------------------------------------------------------------------------

QRect GraphLegend::clientRect() const
{
    return rect();
}

void GraphLegend::DoDraw(QPainter& g)
{
    // Pieces of the previous paint would otherwise count as overlaps and suppress the new ones.
    m_drawn.clear();
    switch (m_mode) {
    case LegendMODE_OHLCvs:
    case LegendMODE_OHLCvs2: DoDraw_OHLCvs(g); break;
    case LegendMODE_Scan: DoDraw_Scan(g); break;
    default: m_mode = LegendMODE_OHLCvs; break;   // drawn as the price heading from the next paint on
    }
}

namespace GraphLegend_detail {

struct HeadingFonts
{
    // By use: a the bold code, b the name or description, c bold captions, d values and small
    // texts.
    QFont a, b, c, d;
    QBrush text;
    qreal topY = 0;
    qreal bottomY = 0;
};

HeadingFonts BeginHeading(QPainter& g, const LOGFONTcrx& title, const GraphForm* form, const QRect& client,
                          int marginTop)
{
    // Without a form a default brush record is used, and the fill is done only if the record is
    // enabled.
    const LOGBRUSHcrx outer = form ? form->GetOuterBrush() : LOGBRUSHcrx{};
    if (outer.enabled) {
        QBrush brush;
        GDIp_SetBrushFromLogBrushCrx(brush, outer);
        g.fillRect(client, brush);
    }
    const int dpiY = g.device() ? g.device()->logicalDpiY() : 96;
    const int points = LOGFONT2PointSize(title.font, dpiY);
    // Sizes step down from the title font: at 96 dpi and 12 points, b gets 10 points or -13
    // pixels, c and d get 8 points or -11.
    HeadingFonts f;
    f.a = MakeFont(title.font, title.font.lfHeight, FW_BOLD);
    f.b = MakeFont(title.font, -MulDiv(points - 2, dpiY, 72), FW_NORMAL);
    f.c = MakeFont(title.font, -MulDiv(points - 4, dpiY, 72), FW_BOLD);
    f.d = MakeFont(title.font, -MulDiv(points - 4, dpiY, 72), FW_NORMAL);
    const QColor colour = COLORREF_ToQColor(title.crText, 255);
    f.text = QBrush(colour);
    g.setPen(colour);
    // The middle of the top line, so smaller fonts are centred on the code: margin 2 and height 18
    // give 11.
    f.topY = marginTop + GDIp_GetFontHeight(g, f.a) / 2.0;
    // QRect::bottom() is top + height - 1, so the 1 restores the true edge and the 2 leaves a gap:
    // a client 40 high from 0 gives 38.
    f.bottomY = client.bottom() + 1 - 2;
    return f;
}

}   // namespace GraphLegend_detail

void GraphLegend::DoDraw_OHLCvs(QPainter& g)
{
    using GraphLegend_detail::LineWriter;
    const QRect client = clientRect();
    const auto f = GraphLegend_detail::BeginHeading(g, GetTitleFont(), m_form, client, m_marginTop);
    const qreal leftX = client.left() + m_marginLeft;
    // Built from left + width because QRect::right() lies one pixel short of the edge.
    const qreal rightX = client.left() + client.width() - m_marginRight;

    // The left items are written first, so on a narrow window the stamp and adviser on the right
    // give way. Each left() call is its own unit, so the code outlasts the name, and the name the
    // exchange.
    LineWriter top{g, leftX, f.topY, GDIp_AlignMiddle, f.text, m_drawn, 0, client};
    top.left(m_code, f.a);
    top.left(m_stockName, f.b);
    top.left(m_exchange, f.d);

    LineWriter topRight{g, rightX, f.topY, GDIp_AlignMiddle, f.text, m_drawn, 0, client};
    if (!m_copyrightStamp.isEmpty())
        topRight.right(QStringLiteral("\u00A9 ") + m_copyrightStamp, f.d);
    // The trailing blanks widen the gap between the file name and the stamp to its right.
    if (!m_eAdvisor.isEmpty())
        topRight.right(QStringLiteral("EA: ") + GraphLegend_detail::FileNamePart(m_eAdvisor) + QStringLiteral("  "), f.d);

    LineWriter bottom{g, leftX, f.bottomY, GDIp_AlignBottom, f.text, m_drawn, 1, client};
    // A bar without a date writes nothing here, and the pen stays at the left margin, leaving the
    // whole line to the pairs.
    if (Calc_Has(m_bar.date))
        bottom.left(DATE_Format(m_bar.date, QStringLiteral("%d-%b-%Y")), f.d);

    // The pairs from the right end leftwards; read left to right: Open, High, Low, Close, Volume.
    struct Pair
    {
        double value;
        QString text;
        const char* label;
        const char* shortLabel;
        bool price;
    };
    const Pair pairs[] = {
        {m_bar.volume, Legend_WholeWithCommas(m_bar.volume), "Volume", "Vol", false},
        {m_bar.close, Legend_Figure(m_bar.close, 2), "Close", "C", true},
        {m_bar.low, Legend_Figure(m_bar.low, 2), "Low", "L", true},
        {m_bar.high, Legend_Figure(m_bar.high, 2), "High", "H", true},
        {m_bar.open, Legend_Figure(m_bar.open, 2), "Open", "O", true},
    };
    // Where the room runs short the labels shorten first, then Volume goes: the prices
    // stay longest. The first form whose pairs all fit beside the date is drawn; the
    // last one drops whole pairs from the outer end (Open first) as before.
    struct Form
    {
        bool shortLabels;
        bool volume;
    };
    constexpr Form forms[] = {{false, true}, {true, true}, {true, false}};
    // The value comes first because pairs are placed leftwards, which puts the label to the left
    // of its value. The pieces point at the fonts in f, which lives for the whole paint.
    const auto piecesOf = [&](const Pair& p, const Form& form) {
        return std::pair<LineWriter::Piece, LineWriter::Piece>{
            {p.text, &f.d}, {QString::fromLatin1(form.shortLabels ? p.shortLabel : p.label), &f.c}};
    };
    const qreal room = rightX - (bottom.ended ? leftX : bottom.x);
    // Stands when no form fits; place() then drops pairs as it runs out of room.
    const Form* chosen = &forms[std::size(forms) - 1];
    for (const Form& form : forms) {
        // Say the five values take 260, the long labels 160 and the short ones 68: the first form
        // needs 420, the second 328. With a value of 60 and a label of 20 for Volume, the third
        // needs 248, so a room of 300 selects the third.
        qreal width = 0.0;
        for (const Pair& p : pairs)
            if (Calc_Has(p.value) && (p.price || form.volume)) {
                const auto [value, label] = piecesOf(p, form);
                // Measured with the same box() that place() uses, so the sum is the width the
                // pairs will really take. Missing values count for nothing, as they are not drawn
                // either.
                width += bottom.box(value, 0).width() + bottom.box(label, 0).width();
            }
        if (width <= room) {
            chosen = &form;
            break;
        }
    }
    LineWriter bottomRight{g, rightX, f.bottomY, GDIp_AlignBottom, f.text, m_drawn, 1, client};
    for (const Pair& p : pairs)
        if (Calc_Has(p.value) && (p.price || chosen->volume)) {
            const auto [value, label] = piecesOf(p, *chosen);
            // Label and value go in as one unit, and the first pair that fails ends the line. With
            // 62 per price pair and a room of 200, Close, Low and High take 186 and Open is left
            // out.
            bottomRight.place({value, label}, true);
        }
}

void GraphLegend::DoDraw_Scan(QPainter& g)
{
    using GraphLegend_detail::LineWriter;
    const QRect client = clientRect();
    const auto f = GraphLegend_detail::BeginHeading(g, GetTitleFont(), m_form, client, m_marginTop);
    const qreal leftX = client.left() + m_marginLeft;
    const qreal rightX = client.left() + client.width() - m_marginRight;

    LineWriter top{g, leftX, f.topY, GDIp_AlignMiddle, f.text, m_drawn, 0, client};
    top.left(m_code, f.a);
    top.left(m_chartDescription, f.b);

    // The stamp ends at the right edge; the script stands left of it so the two
    // never overlap.
    LineWriter topRight{g, rightX, f.topY, GDIp_AlignMiddle, f.text, m_drawn, 0, client};
    if (!m_copyrightStamp.isEmpty())
        topRight.right(QStringLiteral("\u00A9 ") + m_copyrightStamp, f.d);
    // Script before caption, since the line grows leftwards; if the script is dropped, the ended
    // line takes the caption with it.
    topRight.right(m_eScannerScript, f.d);
    topRight.right(QStringLiteral("EScanner:"), f.c);

    // A date of zero or less counts as unset and is replaced by the current time, of which only
    // the day is printed.
    const DATE refDate = double(m_refDate) > 0.0 ? double(m_refDate) : double(COleDateTime::GetCurrentTime());
    LineWriter bottom{g, leftX, f.bottomY, GDIp_AlignBottom, f.text, m_drawn, 1, client};
    bottom.left(QStringLiteral("Ref Date:"), f.c);
    bottom.left(DATE_Format(refDate, QStringLiteral("%d-%b-%Y")), f.d);
    bottom.left(QStringLiteral("LBPeriods:"), f.c);
    bottom.left(QString::asprintf("%i", m_lbPeriods), f.d);
    bottom.left(QStringLiteral("Units:"), f.c);
    bottom.left(EPUnits_Name(m_unit), f.d);

    // Written after the left part of the line, so the data set name gives way when the two would
    // meet.
    LineWriter bottomRight{g, rightX, f.bottomY, GDIp_AlignBottom, f.text, m_drawn, 1, client};
    bottomRight.right(m_dataSetName, f.d);
    bottomRight.right(QStringLiteral("OHLCvsDSet:"), f.c);
}

void GraphLegend::OnPaint()
{
    Qelpevent_Guard(QStringLiteral("GraphLegend::OnPaint"), [&] {
        // Qt allows a painter on a widget only during its paint event, so OnPaint must be reached
        // through paintEvent.
        QPainter g(this);
        g.setRenderHint(QPainter::TextAntialiasing, true);
        DoDraw(g);
    });
}

void GraphLegend::paintEvent(QPaintEvent*)
{
    OnPaint();
}

bool GraphLegend::event(QEvent* e)
{
    // An event taken as a command goes no further; the rest get the usual QWidget handling.
    return Vantro_HandleCommandEvent(e, *this) || QWidget::event(e);
}

void GraphLegend::contextMenuEvent(QContextMenuEvent* e)
{
    // A request from the keyboard opens nothing.
    if (e->reason() == QContextMenuEvent::Keyboard)
        return;
    QMenu* menu = Vantroplot_LoadMenu(IDR_LEGEND_MENU, this);
    if (!menu)
        return;
    if (QMenu* popup = VantroMenu_SubMenu(menu, 0)) {
        setFocus();
        // Runs before the popup is shown, so that the items' state is settled by the time the user
        // sees them.
        CMenu_OnInitPopupMenu(popup, this);
        Vantro_TrackPopupMenu(popup, e->globalPos(), this);
    }
    // The menu is loaded afresh for each request. The popup is part of it, so it is freed only
    // after the tracking call has returned.
    delete menu;
}

void GraphLegend::mouseReleaseEvent(QMouseEvent* e)
{
    // A click shows the legend's settings only in a pane that already exists; it does not open
    // one.
    if (e->button() == Qt::LeftButton && CQelpropertiesWnd::GetDefaultWnd())
        OnLegendProperties();
    QWidget::mouseReleaseEvent(e);
}

// --- Properties and clipboard -------------------------------------------------------------

void GraphLegend::OnLegendProperties()
{
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    // A pane already showing this legend is left as it is, so repeated clicks do not rebuild its
    // rows.
    if (!pane || pane->IsPropList(m_guid))
        return;
    if (!pane->CreatePropList(static_cast<GraphObject*>(this), m_guid, SNK_Properties))
        return;
    // The rows can be added only once the list exists; expanding comes last so that it covers
    // them.
    LatchWithQelpropsWnd(pane, nullptr);
    pane->ExpandAll(true);
}

CMFCPropertyGridProperty* GraphLegend::LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* group)
{
    if (!window)
        return nullptr;
    window->SetComboTag(QStringLiteral("Chart Legend"));
    return AddSettingRows(Settings(), window, group);
}

void GraphLegend::OnObjectCopy()
{
    // "Chart" and "Legend" are the name and value that OnObjectPaste and PasteGridProps test, so
    // all three must change together.
    Qelpevent_Guard(QStringLiteral("GraphLegend::OnObjectCopy"),
                    [&] { Copy2Clipboard(QStringLiteral("Chart"), QStringLiteral("Legend"), m_propsNode); });
}

void GraphLegend::OnUpdateObjectCopy(VantroCmdUI& ui)
{
    ui.Enable(true);
}

void GraphLegend::OnObjectPaste()
{
    Qelpevent_Guard(QStringLiteral("GraphLegend::OnObjectPaste"), [&] {
        CWaitCursor wait;
        const UINT format = Vantro_RegisterClipboardFormat(ClipboardFormatName());
        if (!format || !Vantro_IsClipboardFormatAvailable(format))
            return;
        DovraField field = Vantro_Clipboard2Paste(GetParentWnd(), format);
        if (!field)
            return;   // refused data were reported by the reader
        // PasteGridProps makes the same test but reports nothing to the user; checking here first
        // raises an error that names what was found.
        if (field.GetName() != QLatin1String("Chart") || field.r_data().c_wstr() != QLatin1String("Legend")) {
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QStringLiteral("GraphLegend::OnObjectPaste"))
                .Message(QStringLiteral("The clipboard holds no legend settings (\"%1\", \"%2\")")
                             .arg(field.GetName(), field.r_data().c_wstr()))
                .Advice(QStringLiteral("Nothing was pasted"))
                .Throw();
        }
        PasteGridProps(field, 0);
        update();
    });
}

void GraphLegend::OnUpdateObjectPaste(VantroCmdUI& ui)
{
    const QString kind = LastCopiedKind();
    const QString text = LastCopiedText();
    // Goes by the last copied kind and text, not by the clipboard's content, which OnObjectPaste
    // tests for itself.
    ui.Enable(kind == QLatin1String("Chart") && text == QLatin1String("Legend"));
    if (text.isEmpty())
        return;
    // The caption names what was copied even if it cannot be pasted here: kind "GraphLabel" with
    // text "RSI" reads "Paste (Label RSI)" on a disabled item.
    if (kind == QLatin1String("GraphLabel"))
        ui.SetText(QStringLiteral("Paste (Label %1)").arg(text));
    else if (kind == QLatin1String("GraphDTools"))
        ui.SetText(QStringLiteral("Paste (DTools %1)").arg(text));
    else if (kind == QLatin1String("GraphDCurve"))
        ui.SetText(QStringLiteral("Paste (DCurve %1)").arg(text));
    else if (kind == QLatin1String("Chart"))
        ui.SetText(QStringLiteral("Paste (Chart %1)").arg(text));
    else
        ui.SetText(QStringLiteral("Paste"));
}
