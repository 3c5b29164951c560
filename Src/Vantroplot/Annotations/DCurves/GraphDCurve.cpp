/*
 * Binds a fitted curve to its saved node, refits it, paints it with its limit lines or a strip in
 * its place, and serves mouse edits, menus, property rows and the clipboard. The limits live as a
 * packed record in m_view; the editor works on a copy that is loaded before each hit test or move
 * and written back after a move. Ending an edit runs RecalcDSet, which orders the limits, refits
 * five period units and renews the GUID. CreateGridProps must run before property edits, which
 * look their items up in m_common. Painting leaves the drawn runs behind for ContextHitTest.
 */
#include "Annotations/DCurves/GraphDCurve.h"

#include "Annotations/DCurves/DCurvePath.h"
#include "Calc/CalcNone.h"
#include "CQelpropertiesWnd.h"
#include "DovrauiClipboard.h"
#include "DovrauiCommands.h"
#include "DovrauiWaitCursor.h"
#include "ObjectModel/EPUnits.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/SPeriodStepper.h"
#include "ObjectModel/VantroplotMenus.h"
#include "Qelpevent.h"
#include "Vantrohub.h"

#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// COLORREF keeps red in the low byte, so 0x0000FF is red and 0xFF0000 is blue, the reverse of the
// usual RGB notation.
constexpr COLORREF kCurveRed = 0x0000FF;
constexpr COLORREF kCurveBlue = 0xFF0000;
constexpr COLORREF kCurveGreen = 0x00FF00;

DovraData curveRecordData(const QByteArray& bytes)
{
    return DovraData(bytes, DovraType_Blob);
}

LOGPENcrx defaultCurvePen(uint32_t style, COLORREF colour)
{
    LOGPENcrx pen = MakeLOGPENcrx(style, 15, colour, 30, 1);
    pen.pen.lopnWidth.y = 2;
    return pen;
}

// The saved records of "DCurveItem" and what each must be.
enum class ECurveRecord { Pen, PenCrx, View };
struct SCurveRecordKey
{
    const char* name;
    ECurveRecord kind;
};
// PasteGridProps pairs this table by index with its list of members, so both must keep the same
// order: entry 0, PenDraw, goes to m_penDraw and entry 4, ViewDCurve, to m_view.
constexpr SCurveRecordKey kCurveRecords[] = {
    {"PenDraw", ECurveRecord::Pen},      {"PenEdit", ECurveRecord::Pen},  {"PenCurve", ECurveRecord::PenCrx},
    {"PenCextn", ECurveRecord::PenCrx},  {"ViewDCurve", ECurveRecord::View},
};

// Ignores case and returns an entry of the static table, or null for a name that is no curve
// record. UpdateGridProps goes on with the table's spelling, not the caller's.
const SCurveRecordKey* curveRecordKey(const QString& name)
{
    for (const SCurveRecordKey& k : kCurveRecords)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// Whether a stored or pasted value fits its record; `why` says what is wrong.
bool curveRecordFits(ECurveRecord kind, const DovraData& v, QString* why)
{
    if (kind == ECurveRecord::View) {
        // Unpacked into a throwaway: only whether it unpacks matters here.
        SViewDCurve view;
        return DCurveView_Unpack(v.c_type(), v.c_blob(), view, why);
    }
    const int size = kind == ECurveRecord::Pen ? kLOGPENSize : kLOGPENcrxSize;
    // Type and size are tested first, so the decoding below runs only on a blob of the exact
    // length and then has the last word.
    bool ok = v.c_type() == DovraType_Blob && v.c_size() == size;
    if (ok && kind == ECurveRecord::Pen) {
        LOGPEN pen;
        ok = DovrauiRecord_FromData(v, pen);
    } else if (ok) {
        LOGPENcrx pen;
        ok = DovrauiRecord_FromData(v, pen);
    }
    if (!ok && why)
        *why = QStringLiteral("type %1, %2 bytes: not a %3-byte pen record").arg(v.c_type()).arg(v.c_size()).arg(size);
    return ok;
}

// The first record of `node` that does not fit, as a message; empty when all fit.
QString unfitCurveRecord(const DovraField& node)
{
    if (!node)
        return QString();
    for (const SCurveRecordKey& k : kCurveRecords) {
        const DovraField item = node.SelectItem(QString::fromLatin1(k.name));
        QString why;
        // An absent record passes, so a node holding only some of the five is accepted; the first
        // misfit ends the search.
        if (item && !curveRecordFits(k.kind, item.r_data(), &why))
            return QStringLiteral("\"%1\": %2").arg(QString::fromLatin1(k.name), why);
    }
    return QString();
}

// Never returns, so callers use it as a guard: what follows the test runs only for an accepted
// value. They must call it before their first change, or the advice given here would be untrue.
[[noreturn]] void refuseCurveValue(const QString& module, const QString& message)
{
    Qelpevent::MakeEvent(Qelpevent::QelpeventError)
        .Module_(module)
        .Message(message)
        .Advice(QStringLiteral("The curve keeps its values"))
        .Throw();
}

// Alpha is clamped because callers may go past the range: DoDraw_ProjBars adds 50 to the pen's
// alpha, so 230 becomes 280 and is held at 255.
QColor curvePenColour(const LOGPENcrx& pen, int alpha)
{
    QColor c = COLORREF_ToQColor(pen.pen.lopnColor);
    c.setAlpha(std::clamp(alpha, 0, 255));
    return c;
}

} // namespace

// The records start as encoded defaults, so the pen getters and View have something to decode
// before any node is bound. The refit handed to the editor captures this object, so it is valid
// only while the curve exists at this address.
GraphDCurve::GraphDCurve(const QString& setName, const QString& tag, EDCurveKind kind)
    : m_kind(kind),
      m_guid(QUuid::createUuid()),
      m_setName(setName),
      m_editor([this] { RecalcDSet(GRM_Curves, 1); }),
      m_tagData(tag),
      m_penDraw(curveRecordData(DovrauiRecord_Encode(MakeLOGPEN(0, 2, kCurveRed)))),
      m_penEdit(curveRecordData(DovrauiRecord_Encode(MakeLOGPEN(2, 2, kCurveBlue)))),
      m_penCurve(curveRecordData(DovrauiRecord_Encode(defaultCurvePen(0, kCurveGreen)))),
      m_penCextn(curveRecordData(DovrauiRecord_Encode(defaultCurvePen(2, kCurveRed)))),
      m_view(curveRecordData(DCurveView_Pack(SViewDCurve{})))
{
    m_tag = tag;
    m_flags = EoD_Shown;
    SetObjectType(QStringLiteral("DCurve"));
}

GraphDCurve::~GraphDCurve()
{
    // The member is cleared before the release, so anything the release sets off finds no set here
    // any more.
    GraphFormDCurves* set = m_set;
    m_set = nullptr;
    if (set)
        set->Release();
}

void GraphDCurve::RenewGUID()
{
    // The id shown so far is saved before it is overwritten, because the property window needs
    // both: the old one to go by and the new one to take over. The callback latches the pane
    // again.
    const QUuid shown = m_guid;
    m_guid = QUuid::createUuid();
    CQelpropertiesWnd::RenewDefaultList(shown, [this](CQelpropertiesWnd* pane) { LatchWithQelpropsWnd(pane, nullptr); }, m_guid);
}

// --- Binding -------------------------------------------------------------------------------

DovraField GraphDCurve::CreateGridProps(GraphObject* parent, DovraField& setNode)
{
    // A node already held is reused, so a later call binds again without declaring a second item.
    if (!m_own) {
        m_own = setNode.DeclareItem(m_tag, DovraData(m_tag));
        m_own.r_Attr().DeclareItem(QString::fromLatin1(Kind().attribute), DovraData(1));
    }
    // Records are checked before anything is bound: a broken node is left as it is.
    const QString unfit = unfitCurveRecord(m_own.SelectItem(QStringLiteral("DCurveItem")));
    if (!unfit.isEmpty()) {
        // The caller still receives the node although nothing in it has been bound; m_broken is
        // what marks the difference.
        m_broken = true;
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("GraphDCurve::CreateGridProps"))
            .Message(QStringLiteral("Curve %1: %2").arg(m_tag, unfit))
            .Advice(QStringLiteral("The curve is not shown; its saved node is kept"))
            .SetLast();
        return m_own;
    }
    // These keys sit in the curve's own node, not in DCurveItem, and go only after the records
    // have passed, so a refused node keeps them.
    if (DropsLegacyKeys())
        for (const char* key : {"X1", "Y1", "X2", "Y2", "VX"})
            m_own.Delete(QString::fromLatin1(key));
    DeclareKind();
    if (!m_common)
        m_common = m_own.DeclareItem(QStringLiteral("DCurveItem"), DovraData(QString()));
    m_common.BindItem(QStringLiteral("Tag"), m_tagData);
    m_bind.Bind(m_common);
    m_common.BindItem(QStringLiteral("PenDraw"), m_penDraw);
    m_common.BindItem(QStringLiteral("PenEdit"), m_penEdit);
    m_common.Delete(QStringLiteral("BrushCurve"));
    m_common.BindItem(QStringLiteral("PenCurve"), m_penCurve);
    m_common.Delete(QStringLiteral("BrushCextn"));
    m_common.BindItem(QStringLiteral("PenCextn"), m_penCextn);
    m_common.BindItem(QStringLiteral("ViewDCurve"), m_view);
    GraphObject::CreateGridProps(parent, m_common);
    // Cloned after the binding, so the copy that DoItemEscape later sets against m_own also names
    // the items bound above.
    m_escape = m_own.Clone();
    return m_own;
}

void GraphDCurve::Attach2Form(GraphFormDCurves* set)
{
    // The set is swapped only when it differs, while the binding is given the form on every call;
    // a null set passes a null form.
    if (set != m_set)
        GraphObject_Assign(m_set, set);
    m_bind.Attach(set ? set->GetForm() : nullptr);
}

void GraphDCurve::SetMapAxisX(const QString& tag)
{
    m_bind.SetMapAxisX(tag);
}

void GraphDCurve::SetMapAxisY(const QString& tag)
{
    m_bind.SetMapAxisY(tag);
}

GraphAxis* GraphDCurve::GetMapAxisX()
{
    return m_bind.AxisX();
}

GraphAxis* GraphDCurve::GetMapAxisY()
{
    return m_bind.AxisY();
}

void GraphDCurve::SetDSeries(const QString& tag)
{
    m_bind.SetDSeries(tag);
    // The unit follows the series only when the tag finds one; otherwise the former unit stays
    // until DoDraw_Curve meets a series with another.
    if (GraphDSeries* series = m_bind.Series())
        m_periodUnit = series->GetPUnits();
}

GraphDSeries* GraphDCurve::GetDSeries()
{
    return m_bind.Series();
}

// The result of unpacking is not tested: a record that is refused leaves the defaults, so the
// caller gets limits of 0 and 0 with no extension.
SViewDCurve GraphDCurve::View() const
{
    SViewDCurve view;
    DCurveView_Unpack(m_view.c_type(), m_view.c_blob(), view);
    return view;
}

void GraphDCurve::SetView(const SViewDCurve& view)
{
    m_view = curveRecordData(DCurveView_Pack(view));
}

// The saved limits as replay lets them count; the record itself is not changed. With limits 100 to
// 200, a cursor at 150 gives 100 to 150, one at 250 leaves 200, and one at 90 makes the right
// limit NaN.
SViewDCurve GraphDCurve::WorkingLimits() const
{
    SViewDCurve view = View();
    const GraphForm* pane = m_bind.Form();
    if (pane && pane->IsReplayOn()) {
        const double cursor = pane->GetReplayDate();
        // A window wholly after the cursor holds no bar shown: no number selects none.
        view.right = cursor < view.left ? std::numeric_limits<double>::quiet_NaN() : std::min(view.right, cursor);
    }
    return view;
}

// --- Fits ----------------------------------------------------------------------------------

bool GraphDCurve::UnitArrays(int unit, std::vector<double>& dates, std::vector<double>& values)
{
    // Emptied before the series is looked up, so a false return leaves no values of an earlier
    // call. The two arrays stay paired by index.
    dates.clear();
    values.clear();
    GraphDSeries* series = GetDSeries();
    if (!series)
        return false;
    const auto items = series->UnitItems(unit);
    dates.reserve(items.size());
    values.reserve(items.size());
    const QString mainValue;
    for (GraphDSet* item : items) {
        dates.push_back(DATE2Normalised(item->date));
        values.push_back(series->GetDSetValue(item, mainValue));
    }
    return true;
}

// With `force` 0 the request is only noted in the mask and waits for RecalcLayout; otherwise the
// fit runs at once if the curves bit is set. RecalcDSet(0, 1) thus works off a request noted
// earlier.
void GraphDCurve::RecalcDSet(unsigned mask, int force)
{
    SetRecalcMask(mask, 0);
    if (!(GetRecalcMask() & GRM_Curves) || !force)
        return;
    SViewDCurve view = View();
    // Reversed limits are swapped and saved before any unit is fitted: 200 to 100 becomes 100 to
    // 200. The extension is a length, so it keeps its size and now starts from the new right
    // limit.
    if (view.left > view.right) {
        std::swap(view.left, view.right);
        SetView(view);
    }
    // All five units are fitted, not just the one shown, because DoDraw_Curve changes to another
    // unit without asking for a refit.
    for (int unit = 1; unit <= 5; ++unit)
        RecalcDSetPUnits(unit);
    // Cleared only after the fits, so a fit that throws leaves the request pending.
    SetRecalcMask(0, GRM_Curves);
    RenewGUID();
    for (GraphAxis* axis : {m_bind.AxisX(), m_bind.AxisY()})
        if (axis)
            axis->SetRecalcMask(264, 0);
    if (const unsigned sink = RegisterChartCtrlSink(1))
        PostVantroSink(sink, SNK_DSeriesRecalc, nullptr, 1, 0);
}

// Works off a pending refit, then hands the caller the bits still set and clears them, so each is
// reported once. RecalcDSet has dropped its own bit by then.
unsigned GraphDCurve::RecalcLayout(unsigned)
{
    if (GetRecalcMask() & GRM_Curves)
        RecalcDSet(0, 1);
    const unsigned mask = m_recalcMask;
    m_recalcMask = 0;
    return mask;
}

// A unit below 1 means the one shown. Anything still outside 1 to 5 answers 1, indeterminate,
// which also keeps the array index in range.
int GraphDCurve::IsIndeterminate(int unit)
{
    if (unit < 1)
        unit = m_periodUnit;
    return unit >= 1 && unit <= 5 ? m_indeterminate[unit] : 1;
}

// --- Drawing ---------------------------------------------------------------------------------

QRect GraphDCurve::PlotRect()
{
    return m_bind.PlotRect();
}

bool GraphDCurve::Drawable()
{
    return m_bind.Shows(m_periodUnit) && m_periodUnit >= 1 && m_periodUnit <= 5 && !IsIndeterminate(0) && IsObjectEoD();
}

void GraphDCurve::DoDraw(QPainter& g)
{
    m_linesOnScreen = false;
    m_visible = 0;
    m_drawnRuns.clear();
    // The image saved under the limit lines shows the pane as it was before this paint; putting it
    // back later would restore stale pixels.
    GraphDItemBinding::DropImage(m_save);
    if (IsAttached())
        DoDraw_Curve(g);
    // The limits come after the curve, so the image saved under them already holds it; in the
    // other order, undoing the lines would wipe the curve.
    if (!IsAttached() || IsFocusEoD())
        DoDraw_Limits(g);
    if (IsAttached() && !m_visible)
        DoDraw_ProjBars(g);
}

void GraphDCurve::DoDraw_Curve(QPainter& g)
{
    GraphDSeries* series = GetDSeries();
    if (!series)
        return;
    // The series may have changed its unit since the last paint. This comes before Drawable, which
    // tests the unit and its fit, and the new GUID has the property pane latched again.
    if (series->GetPUnits() != m_periodUnit) {
        m_periodUnit = series->GetPUnits();
        RenewGUID();
    }
    m_visible = 0;
    m_drawnRuns.clear();
    if (!Drawable())
        return;
    GraphAxis* ax = m_bind.AxisX();
    GraphAxis* ay = m_bind.AxisY();
    const SViewDCurve view = View();
    // The record can hold left beyond right until the next refit, so the smaller one starts the
    // range. Limits 100 to 200 with an extension of 20, in a view of 150 to 300, give 150 to 220.
    const double start = std::max(ax->GetViewLimitMin(), std::min(view.left, view.right));
    const double end = std::min(ax->GetViewLimitMax(), view.ExtensionEnd());
    // Negated so that a NaN bound counts as an empty range too.
    if (!(start < end))
        return;

    // One sample per period boundary of the unit shown, from the range's start.
    std::vector<double> xs{start};
    // World X counts days, so this is half a second; a boundary closer than that to the end is
    // left out. In the day unit a start of 10.25 and an end of 13 give samples at 10.25, 11 and
    // 12.
    constexpr double kHalfSecond = 0.5 / 86400.0;
    if (m_periodUnit == EPUnits_Day) {
        // Day boundaries are the midnights: no calendar is needed to step them.
        for (double x = std::floor(start) + 1.0; x <= end - kHalfSecond; x += 1.0)
            xs.push_back(x);
    } else {
        SPeriodStepper stepper;
        stepper.Init(COleDateTime(Normalised2DATE(start)), COleDateTime(Normalised2DATE(end)), 7);
        stepper.UnitLevel(m_periodUnit);
        while (stepper.StepNext()) {
            const double x = DATE2Normalised(DATE(stepper.m_current));
            if (x > end - kHalfSecond)
                break;
            // Keeps the dates strictly ascending, as DCurve_Segments expects, even when a step
            // lands on the start itself.
            if (x > xs.back())
                xs.push_back(x);
        }
    }
    // Samples that fall on the same device column as the one kept before add nothing to
    // the line: long series on a wide view have many per pixel. The right limit and the
    // last sample are kept, so the pens change where they should.
    const double right = std::max(view.left, view.right);
    std::vector<double> kept;
    kept.reserve(xs.size());
    // Stands for no column yet, so that the first sample is kept.
    int lastColumn = INT_MIN;
    for (size_t i = 0; i < xs.size(); ++i) {
        const int column = ax->World2devX(xs[i], 0);
        // With samples 1 to 5 and a right limit of 3.5, samples 3 and 5 stay even if their column
        // is taken; without 3, the extension pen would begin at an earlier sample. The test for
        // the last sample comes first, so xs[i + 1] is not read past the end.
        const bool edge = i + 1 == xs.size() || (xs[i] <= right && xs[i + 1] > right);
        if (column != lastColumn || edge) {
            kept.push_back(xs[i]);
            lastColumn = column;
        }
    }
    xs.swap(kept);
    const int unit = m_periodUnit;
    // The pane's replay cursor, whenever the curve joined it: a curve is never drawn after it.
    const GraphForm* pane = m_bind.Form();
    const std::vector<SDCurveSegment> segments = DCurve_Segments(
        xs, [&](double x) { return Calculate(unit, x); }, std::max(view.left, view.right),
        pane && pane->IsReplayOn() ? pane->GetReplayDate() : std::numeric_limits<double>::quiet_NaN());
    if (segments.empty())
        return;

    QPen pens[2] = {LOGPENcrx_ToQPen(CurvePen()), LOGPENcrx_ToQPen(ExtensionPen())};
    // With the focus, the band is drawn opaque whatever alpha the pens hold.
    if (IsFocusEoD())
        for (QPen& p : pens) {
            QColor c = p.color();
            c.setAlpha(255);
            p.setColor(c);
        }
    // Device y is held a few plot heights beyond the plot: a fit that shoots off (a
    // power law near Tc, a polynomial's extension) would otherwise give the stroker
    // coordinates millions of pixels long; inside the plot nothing changes.
    const QRect plot = PlotRect();
    // A plot from y 0 to 199 gives a reach of 800, so y is held between -800 and 999. The minimum
    // of 1 matters for an empty plot, whose bottom lies above its top: the clamp below still gets
    // an ordered range.
    const int reach = 4 * std::max(plot.height(), 1);
    auto devY = [&](double y) {
        const int d = ay->World2devY(y, 0);
        return std::clamp(d, plot.top() - reach, plot.bottom() + reach);
    };
    // Joined runs of one pen are stroked as one line (no doubled alpha at the joints).
    std::vector<SDCurveRun> runs;
    QPolygon run;
    bool runExtension = false;
    // Closes the run gathered so far. The same device points go to the painter and to m_drawnRuns,
    // so a click is measured against what was drawn. A run of fewer than two points is just
    // dropped, as on the first call, when nothing has been gathered.
    auto flush = [&] {
        if (run.size() >= 2) {
            runs.push_back({run, pens[runExtension ? 1 : 0]});
            m_drawnRuns.push_back({run, runExtension});
        }
        run.clear();
    };
    for (size_t i = 0; i < segments.size(); ++i) {
        const SDCurveSegment& seg = segments[i];
        // Exact comparison is enough, as DCurve_Segments copies the end of one segment into the
        // start of the next. A gap or a change of pen starts a new run; at a change of pen it
        // begins from the shared point, so the two lines meet.
        const bool joined = i > 0 && segments[i - 1].x1 == seg.x0 && segments[i - 1].extension == seg.extension;
        if (!joined) {
            flush();
            run << QPoint(ax->World2devX(seg.x0, 0), devY(seg.y0));
            runExtension = seg.extension;
        }
        run << QPoint(ax->World2devX(seg.x1, 0), devY(seg.y1));
    }
    flush();
    m_strokes.Draw(g, plot, runs);
    // Set only once there was a line to stroke: DoDraw then leaves out the strip, and
    // ContextHitTest goes by the drawn runs.
    m_visible = 1;
}

void GraphDCurve::DoDraw_Save(QPainter& g, const RECT*)
{
    GraphDItemBinding::SaveImage(g, m_save);
}

void GraphDCurve::DoDraw_Undo(QPainter& g)
{
    // Without a saved image nothing happens and m_linesOnScreen keeps its value. Otherwise the
    // image is dropped after use, so the next DoDraw_Limits saves a new one.
    if (m_save.isNull())
        return;
    GraphDItemBinding::RestoreImage(g, m_save);
    GraphDItemBinding::DropImage(m_save);
    m_linesOnScreen = false;
}

void GraphDCurve::DoDraw_Limits(QPainter& g)
{
    // Old lines are taken off first, or the image saved below would contain them and bring them
    // back at the next undo.
    if (m_linesOnScreen)
        DoDraw_Undo(g);
    m_lineX[0] = m_lineX[1] = m_lineX[2] = -1;
    m_linesOnScreen = false;
    if (!IsFocusEoD() || !IsMapped())
        return;
    // The image under the lines, so that a move puts it back instead of repainting.
    if (m_save.isNull())
        DoDraw_Save(g, nullptr);
    const SViewDCurve view = View();
    const double at[3] = {view.left, view.right, view.ExtensionEnd()};
    const QRect plot = PlotRect();
    const QPen draw = LOGPEN_ToQPen(DrawPen());
    const QPen edit = LOGPEN_ToQPen(EditPen());
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 3; ++i) {
        const int x = m_bind.AxisX()->World2devX(at[i], 0);
        // The targets follow each other in the enum as the limits do in `at`: for i = 1 the sum is
        // 3, the right limit. Placing has target 1 and matches none, so all three lines get the
        // draw pen.
        g.setPen(EditTarget() == DCurveTarget_Left + i ? edit : draw);
        g.drawLine(x, plot.top(), x, plot.bottom());
        m_lineX[i] = x;
    }
    g.restore();
    m_linesOnScreen = true;
}

void GraphDCurve::DoDraw_ProjBars(QPainter& g)
{
    if (!IsMapped() || IsVisibleDragDrop())
        return;
    // A curve that is shown and fitted but has nothing to draw in this view gets no strip; the
    // strip stands for one that is hidden or indeterminate.
    if (IsObjectEoD() && !IsIndeterminate(0))
        return;
    GraphAxis* ax = m_bind.AxisX();
    const SViewDCurve view = View();
    int x1 = ax->World2devX(view.left, 0);
    int x2 = ax->World2devX(view.right, 0);
    int x3 = ax->World2devX(view.ExtensionEnd(), 0);
    // Under replay the strip ends at the cursor; a window wholly after it shows nothing,
    // as no bar it would fit is known yet.
    const GraphForm* pane = m_bind.Form();
    if (pane && pane->IsReplayOn()) {
        const double cursor = pane->GetReplayDate();
        if (cursor < std::min(view.left, view.right)) {
            // Emptied so that ContextHitTest does not go on answering for a strip drawn earlier.
            m_rect = RECT{0, 0, 0, 0};
            return;
        }
        const int end = ax->World2devX(cursor, 0);
        // With x2 at 200, x3 at 240 and the cursor's column at 220, only the extension is cut: x2
        // stays and x3 becomes 220.
        x2 = std::min(x2, end);
        x3 = std::min(x3, end);
    }
    const int b = m_bind.AxisY()->GetOriginY();
    // Spans both boxes and is what ContextHitTest tests. Reversed limits can put x1 right of x3,
    // and PtInRect needs a normalized rectangle, hence the next step.
    m_rect = RECT{x1, b - 6, x3, b - 1};
    m_rect.NormalizeRect();
    const LOGPENcrx pens[2] = {CurvePen(), ExtensionPen()};
    const QRect boxes[2] = {QRect(QPoint(x1, b - 6), QPoint(x2, b - 1)).normalized(),
                            QRect(QPoint(x2 + 1, b - 6), QPoint(x3, b - 1)).normalized()};
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 2; ++i) {
        // A pen whose alpha is 0 or less fills with 40 instead, so that the strip does not vanish.
        const int alpha = pens[i].alpha <= 0 ? 40 : std::min(pens[i].alpha, 255);
        if (boxes[i].width() > 2 && boxes[i].height() > 2)
            g.fillRect(boxes[i], curvePenColour(pens[i], alpha));
        g.setPen(QPen(curvePenColour(pens[i], pens[i].alpha + 50), 1));
        g.setBrush(Qt::NoBrush);
        // With a 1 px pen Qt outlines a rectangle one pixel wider and taller than its size, so one
        // is taken off to keep the outline on the box.
        g.drawRect(boxes[i].adjusted(0, 0, -1, -1));
    }
    g.restore();
}

// --- Editing ---------------------------------------------------------------------------------

DCurveLimitEditor::SMapping GraphDCurve::Mapping()
{
    // The axis is used without a null test, so callers check IsMapped first. The lambdas hold the
    // bare pointer: make a mapping for one call and do not keep it.
    GraphAxis* ax = m_bind.AxisX();
    DCurveLimitEditor::SMapping map;
    map.world2dev = [ax](double x) { return ax->World2devX(x, 0); };
    map.dev2world = [ax](int px) { return ax->Device2worldX(px); };
    map.viewMin = ax->GetViewLimitMin();
    map.viewMax = ax->GetViewLimitMax();
    return map;
}

int GraphDCurve::EditHitTest(unsigned, const QPoint& point)
{
    if (!IsMapped())
        return 0;
    // The editor's copy may be behind the record, for instance after a paste, so it is loaded anew
    // before the limits are compared.
    m_editor.SetView(View());
    return m_editor.EditHitTest(Mapping(), point.x()) ? 1 : 0;
}

void GraphDCurve::DoMouseMove(QPainter& g, const QPoint& point)
{
    // Done before the tests below, so that a move that returns early leaves no old lines behind.
    if (m_linesOnScreen)
        DoDraw_Undo(g);
    if (!IsEditEoD() && !IsVisibleDragDrop())
        return;
    if (!IsMapped())
        return;
    const int target = m_editor.Target();
    // A curve not attached yet is still being placed, so a target outside 1 to 4 becomes Place; an
    // attached curve keeps whatever target it has.
    if ((target < DCurveTarget_Place || target > DCurveTarget_ExtEnd) && !IsAttached())
        m_editor.SetTarget(DCurveTarget_Place);
    m_editor.SetView(View());
    // The record is written only when the editor reports a move. No refit starts here; that waits
    // until the edit ends.
    if (m_editor.DoMouseMove(Mapping(), point.x(), IsVisibleDragDrop() != 0))
        SetView(m_editor.View());
    if (IsFocusEoD())
        DoDraw_Limits(g);
}

int GraphDCurve::DoItemEdit(int on)
{
    // Ending a running edit refits (through the editor's callback).
    return m_editor.DoItemEdit(on);
}

int GraphDCurve::FocusEoD(int on)
{
    if (!on)
        m_editor.Cancel();
    m_focusEoD = on;
    return on;
}

int GraphDCurve::DoItemEscape()
{
    // Keeps the items the copy names with the values the edit left.
    VantroField_AND(m_own, m_escape);
    if (IsAttached()) {
        // The order matters: losing the focus cancels the running edit, so DoItemEdit(0) finds
        // none to end and does not refit.
        FocusEoD(0);
        DoItemEdit(0);
    }
    return IsEditEoD();
}

int GraphDCurve::ContextHitTest(unsigned, const QPoint& point, int)
{
    // With a curve on screen only its line counts, and a miss does not fall through to the strip's
    // rectangle, which may stem from an earlier paint.
    if (IsObjectEoD() && m_visible && !IsIndeterminate(0)) {
        if (!IsMapped() || m_periodUnit == 0 || !PlotRect().contains(point))
            return 0;
        // The line as the last paint drew it, measured across: where a curve is steep its
        // band reaches far above and below the fitted value at the pointer's column.
        const int tolerances[2] = {DCurve_HitTolerance(CurvePen().pen.lopnWidth.x),
                                   DCurve_HitTolerance(ExtensionPen().pen.lopnWidth.x)};
        // Each run is measured with the tolerance of its own pen: a pen 20 px wide takes a click
        // within 10 px, one of 8 px within 5.
        for (const SDrawnRun& run : m_drawnRuns)
            if (DCurve_LineDistance(run.points.constData(), run.points.size(), point) <= tolerances[run.extension ? 1 : 0])
                return 1;
        return 0;
    }
    // The projection bars: only where the curve would be shown.
    return m_bind.StylesMatch() && m_periodUnit >= 1 && m_bind.MaskHas(m_periodUnit) && m_rect.PtInRect(point) ? 1 : 0;
}

int GraphDCurve::SetDrawStyle(int style)
{
    if (style != m_drawStyle) {
        m_drawStyle = style;
        // Refits only if a request is already pending; the new style does not raise one.
        RecalcLayout(0);
    }
    return m_drawStyle;
}

// --- Menus --------------------------------------------------------------------------------------

QMenu* GraphDCurve::DoContextMenu(QWidget* window, QPoint&)
{
    // Loaded at the first call and kept for later ones. A kind whose submenu number is below 1
    // gets no menu.
    if (!m_menu)
        m_menu = Vantroplot_LoadMenu(IDR_DCURVES_MENU, window);
    // Position 0 of the resource is a plain entry: position p is the (p - 1)th popup.
    return m_menu && Kind().submenu >= 1 ? VantroMenu_SubMenu(m_menu, Kind().submenu - 1) : nullptr;
}

void GraphDCurve::OnDCurveContextRange(unsigned command)
{
    // The unit commands are tried first; only a command they do not take is compared with the show
    // command, which flips the shown state.
    if (!m_bind.ToggleUnit(command, ID_DCurveYearly) && command == ID_DCurveShow)
        ObjectEoD(IsObjectEoD() ? 0 : 1);
    InvalidateParentWnd();
}

void GraphDCurve::OnUpdateDCurveContextRange(VantroCmdUI& ui)
{
    m_bind.UpdateUnitCommand(ui, ID_DCurveYearly);
}

// --- Properties and clipboard ---------------------------------------------------------------------

CMFCPropertyGridProperty* GraphDCurve::LatchWithQelpropsWnd(CQelpropertiesWnd*, CMFCPropertyGridProperty*)
{
    return nullptr;
}

// The order of the calls sets the order of the rows: `before` can add some ahead of the
// Calculations group, `editable` inside it ahead of the fixed rows, and either may be empty. The
// pen rows take their items from m_common, so the curve must have been bound.
void GraphDCurve::LatchPage(CQelpropertiesWnd* window, const SDCurvePage& page, const std::vector<SDCurveRow>& rows,
                            const std::function<void(CMFCPropertyGridProperty*)>& editable,
                            const std::function<void()>& before)
{
    if (!window)
        return;
    window->SetComboTag(page.caption);
    if (before)
        before();
    CMFCPropertyGridProperty* calc = window->AddGroup_HEADING(nullptr, QStringLiteral("Calculations"), page.calculations);
    if (editable)
        editable(calc);
    for (const SDCurveRow& row : rows)
        window->AddGroup(calc, row.value, row.title, row.description);
    CMFCPropertyGridProperty* look = window->AddGroup_HEADING(nullptr, QStringLiteral("Cosmetics"), page.cosmetics);
    window->AddItem_PEN(look, m_common.SelectItem(QStringLiteral("PenDraw")), QStringLiteral("Draw Pen"),
                        QStringLiteral("Pen used to draw the fitted left, right and extended curve limits"));
    window->AddItem_PEN(look, m_common.SelectItem(QStringLiteral("PenEdit")), QStringLiteral("Edit Pen"),
                        QStringLiteral("Pen used to draw the active edit curve limit"));
    window->AddItem_PENcrx(look, m_common.SelectItem(QStringLiteral("PenCurve")), QStringLiteral("Regression Pen"), page.curvePen);
    window->AddItem_PENcrx(look, m_common.SelectItem(QStringLiteral("PenCextn")), QStringLiteral("Extension Pen"), page.extensionPen);
}

// The default repeats the constructor's, as in the three getters below, so change both together.
// The result of decoding is not tested, which is why the pen must hold a value beforehand.
LOGPEN GraphDCurve::DrawPen() const
{
    LOGPEN pen = MakeLOGPEN(0, 2, kCurveRed);
    DovrauiRecord_FromData(m_penDraw, pen);
    return pen;
}

LOGPEN GraphDCurve::EditPen() const
{
    LOGPEN pen = MakeLOGPEN(2, 2, kCurveBlue);
    DovrauiRecord_FromData(m_penEdit, pen);
    return pen;
}

LOGPENcrx GraphDCurve::CurvePen() const
{
    LOGPENcrx pen = defaultCurvePen(0, kCurveGreen);
    DovrauiRecord_FromData(m_penCurve, pen);
    return pen;
}

LOGPENcrx GraphDCurve::ExtensionPen() const
{
    LOGPENcrx pen = defaultCurvePen(2, kCurveRed);
    DovrauiRecord_FromData(m_penCextn, pen);
    return pen;
}

int GraphDCurve::UpdateGridProps(const DovraField& edited, unsigned)
{
    const QString name = edited.GetName();
    const SCurveRecordKey* key = curveRecordKey(name);
    // The view record is turned away like an unknown name, so the limits cannot be changed through
    // the property grid.
    if (!key || key->kind == ECurveRecord::View) {
        edited.Print(stdout);
        return 0;
    }
    // A refusal is captured here and cancelled, so it does not reach the caller. The answer is 1
    // even then, as the name was one of the pens; only an accepted value invalidates the window.
    const std::optional<Qelpevent> refused =
        Qelpevent_Capture(QStringLiteral("GraphDCurve::UpdateGridProps"), [&] { UpdateGridProp(QString::fromLatin1(key->name), edited.r_data()); });
    if (refused)
        refused->Cancel();
    else
        InvalidateParentWnd();
    return 1;
}

// Throws unless the item exists, the new value has the stored type and it fits its record, in that
// order; the write comes last. A name outside the record table is checked by type alone.
void GraphDCurve::UpdateGridProp(const QString& name, const DovraData& value)
{
    const QString module = QStringLiteral("GraphDCurve::UpdateGridProp");
    const DovraField item = m_common ? m_common.SelectItem(name) : DovraField();
    if (!item)
        refuseCurveValue(module, QStringLiteral("%1 grid property does not exist").arg(name));
    const int stored = item.r_data().c_type();
    if (stored != value.c_type())
        refuseCurveValue(module, QStringLiteral("%1 grid property type mismatch [%2 vs %3]").arg(name).arg(stored).arg(value.c_type()));
    QString why;
    if (const SCurveRecordKey* key = curveRecordKey(name); key && !curveRecordFits(key->kind, value, &why))
        refuseCurveValue(module, QStringLiteral("%1 grid property holds no valid record: %2").arg(name, why));
    DovraData bound = item.r_data();
    bound = value;
}

bool GraphDCurve::AcceptsPaste(const QString& value) const
{
    return value.compare(GetDCurveType(), Qt::CaseInsensitive) == 0;
}

void GraphDCurve::PasteGridProps(DovraField& node, int)
{
    // Both the node's name and its curve type must match, without regard to case; anything else is
    // printed and ignored rather than raised as an error.
    if (node.r_name().c_wcsicmp(QStringLiteral("GraphDCurve")) != 0 || !AcceptsPaste(node.r_data().c_wstr())) {
        node.Print(stdout, 0);
        return;
    }
    const DovraField common = node.SelectItem(QStringLiteral("DCurveItem"));
    if (!common)
        return;
    // Every value is checked before any is taken: a refused paste changes nothing.
    const QString unfit = unfitCurveRecord(common);
    if (!unfit.isEmpty())
        refuseCurveValue(QStringLiteral("GraphDCurve::PasteGridProps"), QStringLiteral("Pasted curve %1 refused: %2").arg(GetDCurveType(), unfit));
    // In the order of kCurveRecords, which the loop relies on. A record the pasted node lacks
    // leaves the curve's own value in place.
    DovraData* members[] = {&m_penDraw, &m_penEdit, &m_penCurve, &m_penCextn, &m_view};
    for (size_t i = 0; i < std::size(kCurveRecords); ++i)
        if (const DovraField item = common.SelectItem(QString::fromLatin1(kCurveRecords[i].name)))
            *members[i] = item.r_data();
    InvalidateParentWnd();
}

int GraphDCurve::Copy2Clipboard()
{
    GraphObject::Copy2Clipboard(QStringLiteral("GraphDCurve"), QString::fromLatin1(Kind().copyText), m_own);
    return 1;
}

void GraphDCurve::OnObjectCopy()
{
    // The text is the curve type, which OnUpdateObjectPaste compares with its own type;
    // Copy2Clipboard passes the kind's copy text instead.
    GraphObject::Copy2Clipboard(QStringLiteral("GraphDCurve"), GetDCurveType(), m_own);
}

void GraphDCurve::OnUpdateObjectCopy(VantroCmdUI& ui)
{
    ui.Enable(true);
}

void GraphDCurve::OnObjectPaste()
{
    // Runs under the guard because PasteGridProps throws when a pasted record does not fit.
    Qelpevent_Guard(QStringLiteral("GraphDCurve::OnObjectPaste"), [&] {
        DovraField field = GraphDItemBinding::ClipboardField(GetParentWnd());
        if (!field)
            return;
        if (field.r_name().c_wcsicmp(QStringLiteral("GraphDCurve")) != 0 && field.r_data().c_wcsicmp(GetDCurveType()) != 0)
            return;
        // PasteGridProps tests name and type again and needs both, so a field that got here on one
        // of them alone is only printed.
        PasteGridProps(field, 0);
    });
}

void GraphDCurve::OnUpdateObjectPaste(VantroCmdUI& ui)
{
    const QString text = LastCopiedText();
    ui.Enable(LastCopiedKind() == QLatin1String("GraphDCurve") && text == GetDCurveType());
    // The command's text is replaced only when something has been copied; otherwise it stays as it
    // was.
    if (!text.isEmpty())
        ui.SetText(PasteCommandText());
}
