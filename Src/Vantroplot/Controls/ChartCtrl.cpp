/*
 * Implements one chart of a vertical stack: a widget holding a single pane (`m_form`) of series,
 * markups and tools. A change to the zoom, unit or series sets bits in a recalc mask, and the next
 * full paint runs `RecalcLayout`, which turns them into axis limits before anything is drawn. The
 * pane is drawn into a retained image, while the inspection, replay and advisor lines go only onto
 * the window, so moving a line recopies a few strips instead of redrawing the chart. Charts are
 * chained in a doubly linked list that gives their stack order. Settings are described by static
 * tables bound to property nodes, and requests to the surrounding view are posted through a sink
 * looked up when the chart is created.
 */
#include "Controls/ChartCtrl.h"

#include "Controls/ChartReplayLink.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAnnotationBase.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphFormShades.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/GraphSettings.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiPump.h"
#include "Qelpevent.h"
#include "Vantrohub.h"

#include <QMenu>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace ChartCtrl_detail {

LOGPEN defaultPen(COLORREF colour)
{
    LOGPEN pen{};
    pen.lopnStyle = PS_SOLID;
    pen.lopnWidth.x = 4;
    // A LOGPEN takes its width from x alone; y has no effect.
    pen.lopnWidth.y = 1;
    pen.lopnColor = colour;
    return pen;
}

DovraData penData(COLORREF colour)
{
    return DovrauiRecord_ToData(defaultPen(colour));
}

// `pen` starts uninitialised and is returned only after a successful decode. A value that is no
// blob, or a blob that does not decode, gives the default pen in `fallback`, so callers need no
// error path.
LOGPEN penOf(const DovraData& value, COLORREF fallback)
{
    LOGPEN pen;
    if (value.c_type() == DovraType_Blob && DovrauiRecord_FromData(value, pen))
        return pen;
    return defaultPen(fallback);
}

// A COLORREF is laid out 0x00BBGGRR; these two have equal channels, so the byte order does not
// show.
constexpr COLORREF kSilver = 0x00C0C0C0;
constexpr COLORREF kGrey = 0x00A2A2A2;
// A value axis with no value in view spans -1 .. 1.
constexpr double kNoValueRange = 1.0;

// The registry of charts by opaque id: a handle resolves only while its chart lives.
ChartCtrl::StatusHook& statusHook()
{
    // One hook serves the whole process. It is built on first use and stays empty until
    // `SetStatusHook` fills it.
    static ChartCtrl::StatusHook hook;
    return hook;
}

// A strip covering a vertical (or horizontal) line of pen width `w` at `pos`.
QRect verticalStrip(int x, int w, int height)
{
    // Reaches past the pen on both sides so that no edge pixel of an old line survives: a pen of 4
    // at x = 100 gives half = 3 and covers columns 97 to 103, a pen of 1 covers 99 to 101.
    const int half = std::max(1, w / 2 + 1);
    return QRect(x - half, 0, 2 * half + 1, height);
}

QRect horizontalStrip(int y, int w, int width)
{
    const int half = std::max(1, w / 2 + 1);
    return QRect(0, y - half, width, 2 * half + 1);
}

// The item of `props` lying directly under `node` that holds `item` (item itself or one of
// its ancestors); void when `item` does not lie under `node`.
DovraField childUnder(const DovraField& node, DovraField item)
{
    // Climbs one parent at a time and stops at a void item or after 64 levels, so even a circular
    // parent chain ends. Passing `node` itself does not match at the first step, because the test
    // is on the parent.
    for (int depth = 0; item && depth < 64; ++depth) {
        DovraField parent = item.GetParent();
        if (parent && parent == node)
            return item;
        item = parent;
    }
    return DovraField();
}

}   // namespace ChartCtrl_detail

using namespace ChartCtrl_detail;

const Qelp_SNKMAP* ChartCtrl::QelpeerSnkMap()
{
    // Built on the first call and shared by all charts; it holds member pointers, not objects. The
    // base class map is handed in first, so the entries below extend it.
    static const Qelp_SNKMAP map(GraphObject::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_CtrlChart, &ChartCtrl::On_CtrlChart),
        Qelp_SNKMAP::On(SNK_Properties, &ChartCtrl::On_VantroProperties),
        Qelp_SNKMAP::On(SNK_Period, &ChartCtrl::On_Period),
        Qelp_SNKMAP::On(SNK_Cursor, &ChartCtrl::On_Cursor),
        Qelp_SNKMAP::On(SNK_Inspect, &ChartCtrl::On_Inspect),
        Qelp_SNKMAP::On(SNK_InspectCtrl, &ChartCtrl::On_InspectCtrl),
        Qelp_SNKMAP::On(SNK_CtrlReplay, &ChartCtrl::On_CtrlReplay),
        Qelp_SNKMAP::On(SNK_DToolItem, &ChartCtrl::On_DToolItem),
        Qelp_SNKMAP::On(SNK_DCurveItem, &ChartCtrl::On_DCurveItem),
        Qelp_SNKMAP::On(SNK_CtrlShades, &ChartCtrl::On_CtrlShades),
        Qelp_SNKMAP::On(SNK_CtrlEAdvisor, &ChartCtrl::On_CtrlEAdvisor),
    });
    return &map;
}

// The first list binds stored keys to members, the second lays out the rows of the properties
// window and refers to the pens by the same keys. "EoD" is bound to the object's flags and absent
// from the second list, so it is stored without a row. A new pen needs an entry in both lists, and
// its `after` step must invalidate the chart, or an edit would not show until something else
// repaints.
const SGraphSettings& ChartCtrl::Settings()
{
    using K = EGraphSettingKind;
    static const SGraphSettings table{
        {
            {.key = "EoD", .kind = K::Int, .member = [](GraphObject& o) -> DovraData& { return o.r_Flags(); },
             .flags = GSF_Checked | GSF_NoEdit},
            {.key = "InsCursPen", .kind = K::Pen, .member = GraphSettings_Member<ChartCtrl, &ChartCtrl::m_inspectPen>,
             .makeDefault = [] { return penData(kSilver); }, .caption = "Inspection Pen",
             .description = "Common Chart Stack Pen used for inspection cursor", .flags = GSF_Checked,
             .after = [](GraphObject& o) { static_cast<ChartCtrl&>(o).InvalidateChart(); }},
            {.key = "ReplayPen0", .kind = K::Pen, .member = GraphSettings_Member<ChartCtrl, &ChartCtrl::m_replayPen0>,
             .makeDefault = [] { return penData(kGrey); }, .caption = "Replay Limit Pen",
             .description = "Common Pen used for replay limit", .flags = GSF_Checked,
             .after = [](GraphObject& o) { static_cast<ChartCtrl&>(o).InvalidateChart(); }},
            {.key = "ReplayPen1", .kind = K::Pen, .member = GraphSettings_Member<ChartCtrl, &ChartCtrl::m_replayPen1>,
             .makeDefault = [] { return penData(kSilver); }, .caption = "Replay Cursor Pen",
             .description = "Common Chart Stack Pen used for replay cursor", .flags = GSF_Checked,
             .after = [](GraphObject& o) { static_cast<ChartCtrl&>(o).InvalidateChart(); }},
            {.key = "EAdvisorPen0", .kind = K::Pen, .member = GraphSettings_Member<ChartCtrl, &ChartCtrl::m_eaPen>,
             .makeDefault = [] { return penData(kSilver); }, .caption = "EAdvisor Limits Pen",
             .description = "Common Chart Stack Pen used to annotate the left and right EAdvisor limits",
             .flags = GSF_Checked, .after = [](GraphObject& o) { static_cast<ChartCtrl&>(o).InvalidateChart(); }},
        },
        {
            {nullptr, "Chart Stack Cosmetics", "Common chart stack cosmetic parameters"},
            {"InsCursPen"},
            {"ReplayPen0"},
            {"ReplayPen1"},
            {"EAdvisorPen0"},
        },
        1,
        "pen record",
        "The pen keeps its value",
    };
    return table;
}

// Kept apart from `Settings()` because these four dates are bound to a node shared under the root
// object, whereas the pens belong to the chart's own node.
const SGraphSettings& ChartCtrl::ReplaySettings()
{
    using K = EGraphSettingKind;
    const auto zero = [] { return DovraData(0.0); };
    static const SGraphSettings table{{
        {.key = "Limit", .kind = K::Double, .member = GraphSettings_Member<ChartCtrl, &ChartCtrl::m_replayLimit>,
         .makeDefault = zero, .flags = GSF_Checked | GSF_NoEdit},
        {.key = "Cursor", .kind = K::Double, .member = GraphSettings_Member<ChartCtrl, &ChartCtrl::m_replayCursor>,
         .makeDefault = zero, .flags = GSF_Checked | GSF_NoEdit},
        {.key = "StartEA", .kind = K::Double, .member = GraphSettings_Member<ChartCtrl, &ChartCtrl::m_startEA>,
         .makeDefault = zero, .flags = GSF_Checked | GSF_NoEdit},
        {.key = "StopEA", .kind = K::Double, .member = GraphSettings_Member<ChartCtrl, &ChartCtrl::m_stopEA>,
         .makeDefault = zero, .flags = GSF_Checked | GSF_NoEdit},
    }};
    return table;
}

// --- Construction -----------------------------------------------------------------------------

ChartCtrl::ChartCtrl(const QString& chartType, const QString& name)
    : QWidget(nullptr), GraphObject(nullptr, nullptr, 0), m_chartType(chartType)
{
    SetObjectType(QStringLiteral("Chart"));
    if (!name.isEmpty())
        SetUniqueTag(name);
    SetParentWnd(this);
    // Both tables get their defaults here, so the pens and dates hold usable values even when
    // `CreateGridProps` is never called.
    ResetSettings(Settings());
    ResetSettings(ReplaySettings());
    // These ids tell whether the properties window is currently showing a list of this particular
    // chart; see the `IsPropList` tests.
    m_axisListId = QUuid::createUuid();
    m_chartListId = QUuid::createUuid();
    // Qt then skips erasing the background, which avoids flicker. It obliges `PaintWindow` to
    // cover each pixel of the region it is given, which it does by copying from the retained
    // image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends mouse moves only while a button is held down.
    setMouseTracking(true);
    RegisterCommands();
    RegisterAxisCommands();
    m_replayLink = std::make_unique<ChartReplayLink>(*this);
}

// Dereferences the link unchecked. The constructor makes it as its last step, so nothing that runs
// earlier in construction may call this.
ChartReplay& ChartCtrl::Replay() { return m_replayLink->Replay(); }

// The edit items go first, while the pane still exists, and the pane goes last. In between, the
// chart withdraws from broadcasts, sinks, the properties window, the stack and its neighbours, so
// that none of them is left with a pointer to it.
ChartCtrl::~ChartCtrl()
{
    ReleaseEditTool();
    ReleaseEditCurve();
    CWnd_BCastCancel(this);
    // A sink id is 0 when the chart never joined it, and a sink may already be gone; both are
    // skipped.
    for (unsigned sink : {m_inspectSink, m_chartSink, m_dtoolSink, m_dcurveSink, m_eaSink, m_replaySink})
        if (sink && VantroSinkIsValid(sink))
            CancelTargetSinkRegistration(sink, 0);
    CQelpropertiesWnd::DetachDefaultWnd(static_cast<GraphObject*>(this));
    // Whoever deletes the chart (stack or parent widget), the stack forgets it.
    if (m_stack)
        m_stack->ForgetChartCtrl(this);
    UnlinkChart();
    // Passing null runs the unregister, detach and release steps of `SetGraphForm` on the pane.
    SetGraphForm(nullptr);
}

ChartCtrl* ChartCtrl::FromHandle(int handle)
{
    // The cast yields null for a handle that belongs to another kind of object, so callers must
    // test the result.
    return dynamic_cast<ChartCtrl*>(GraphObject_FromHandle(handle));
}

// --- Settings -----------------------------------------------------------------------------------

DovraField ChartCtrl::CreateGridProps(GraphObject* parent, DovraField& node)
{
    // The node is declared once: a later call keeps the first one, even if it passes a different
    // `node`.
    if (!m_chartProps && node)
        m_chartProps = node.r_Attr().DeclareItem(QStringLiteral("ChartCtrl"));
    GraphObject::CreateGridProps(parent, m_chartProps);
    BindSettings(Settings(), m_chartProps);
    // The replay and advisor dates are shared by every chart under the same root.
    GraphObject* root = parent ? parent->GetRootObject() : this;
    if (root && root->r_GridPropsGlobal()) {
        // The same root gives the same node, which is how a replay date set through one chart
        // reaches the others.
        m_replayProps = root->r_GridPropsGlobal().DeclareItem(QStringLiteral("MarketReplay"));
        BindSettings(ReplaySettings(), m_replayProps);
        Replay().CreateGridProps(root->r_GridPropsGlobal());
    }
    // The pane and what it holds, when they were made before the chart was bound.
    if (m_form) {
        m_form->CreateGridProps(this, m_chartProps);
        for (int side = 0; side < 4; ++side)
            if (GraphAxis* axis = m_form->SelectAxis(side))
                axis->CreateGridProps(m_form, m_form->r_Props());
        // `pos` is an enumeration cursor that `GetNextDSeries` advances by reference; 0 marks the
        // end. The loops over series and markups further down work the same way.
        int pos = m_form->EnumDSeries();
        while (pos)
            m_form->GetNextDSeries(pos)->CreateGridProps(this, m_chartProps);
    }
    return m_chartProps;
}

// Gives 100 when the chart has no node or no stored height, the same figure `CreateChartWindow`
// starts from.
int ChartCtrl::ReferenceHeight()
{
    if (!m_chartProps)
        return 100;
    DovraField item = m_chartProps.r_Attr().SelectItem(QStringLiteral("RefHeight"));
    return item ? item.r_data().c_int() : 100;
}

// Offers the edit to one owner after another: the pen table, the chart's own keys, the pane, then
// the base class. The first to recognise the key returns non-zero and ends the search, so a key
// handled early never reaches the pane.
int ChartCtrl::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    const QString key = edited.GetName();
    if (ApplySettingEdit(Settings(), edited, QStringLiteral("ChartCtrl::UpdateGridProps")))
        return 1;
    if (key.compare(QStringLiteral("RefHeight"), Qt::CaseInsensitive) == 0) {
        // Out-of-range heights are pulled in rather than refused: 5 is stored as 20 and 1500 as
        // 1000.
        const int height = std::clamp(edited.r_data().c_int(), 20, 1000);
        // Declaring the item keeps a value that is already stored (creation relies on that), so
        // the assignment at the end is what makes the new height stick.
        if (m_chartProps)
            m_chartProps.r_Attr().DeclareItem(QStringLiteral("RefHeight"), DovraData(height)).r_data() = DovraData(height);
        // The height concerns the whole stack, so the chart asks the view to lay it out again
        // instead of resizing itself.
        PostStackRequest(QStringLiteral("RecalcLayout"));
        return 1;
    }
    if (key.compare(QStringLiteral("Wiki"), Qt::CaseInsensitive) == 0 ||
        key.compare(QStringLiteral("UTube1"), Qt::CaseInsensitive) == 0) {
        // The links are stored per chart type, under the parent object when there is one.
        DovraField urls = CreateGridProps_OHLCvRefURLs(GetParentObject() ? GetParentObject() : this, m_chartType);
        if (urls)
            urls.DeclareItem(key).r_data() = edited.r_data();
        return 1;
    }
    // The background brushes are the pane's.
    if (m_form && m_form->UpdateGridProps(edited, flags))
        return 1;
    return GraphObject::UpdateGridProps(edited, flags);
}

CMFCPropertyGridProperty* ChartCtrl::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    if (!pane)
        return nullptr;
    CMFCPropertyGridProperty* group = pane->AddGroup_HEADING(
        parent, QStringLiteral("Chart Stack"), QStringLiteral("Common chart stack cosmetics and sizing parameters"));
    if (m_chartProps) {
        // Declares the item with the current height, so the row has something to edit even if no
        // height was stored before.
        DovraField height = m_chartProps.r_Attr().DeclareItem(QStringLiteral("RefHeight"), DovraData(ReferenceHeight()));
        pane->AddItem(group, height, QStringLiteral("Reference Height"),
                      QStringLiteral("Chart reference height used for {No-Scrolling}, {Fixed Size} and {Dynamic} stack "
                                     "scaling"));
    }
    // The cosmetics: the four pens, then the background brushes every pane shares.
    CMFCPropertyGridProperty* cosmetics = AddSettingRows(Settings(), pane, parent);
    const DovraField shared = m_form ? m_form->r_GridPropsGlobal().SelectItem(QStringLiteral("GraphForm")) : DovraField();
    // The brush rows hang under the cosmetics heading, so they need both that heading and the
    // pane's shared node. The returned group is the sizing one, not the cosmetics.
    if (cosmetics && shared) {
        pane->AddItem_BRUSHcrx(cosmetics, shared.SelectItem(QStringLiteral("IBGBrush")),
                               QStringLiteral("Inner BackGround Brush"),
                               QStringLiteral("Common Chart Stack Brush used to paint all inner chart backgrounds"));
        pane->AddItem_BRUSHcrx(cosmetics, shared.SelectItem(QStringLiteral("OBGBrush")),
                               QStringLiteral("Outer BackGround Brush"),
                               QStringLiteral("Common Chart Stack Brush used to paint all outer chart backgrounds"));
    }
    return group;
}

void ChartCtrl::ClearEALocks()
{
    // A chart the advisor created goes with the locks; the pane's series lose theirs.
    Replay().ClearEALocks();
}

// --- Creation -------------------------------------------------------------------------------------

bool ChartCtrl::Create(unsigned style, const RECT& rect, QWidget* parent, unsigned id)
{
    return CreateChartWindow(QStringLiteral("ChartCtrl_CLASSNAME"), QStringLiteral("ChartCtrl"), style, rect, parent, id);
}

// Prepares the widget, or only the bookkeeping for a windowless chart, which still gets its id,
// reference height and sink. `created` turns true in the last step, so an early return from the
// guarded block reports failure.
bool ChartCtrl::CreateChartWindow(const QString& className, const QString& windowName, unsigned style,
                                  const RECT& rect, QWidget* parent, unsigned id)
{
    bool created = false;
    Qelpevent_Guard(QStringLiteral("ChartCtrl::Create"), [&] {
        int height = 100;
        if (!IsWindowless()) {
            if ((style & Style_Child) && !parent) {
                Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                    .Module_(QStringLiteral("ChartCtrl::Create"))
                    .Message(QStringLiteral("The chart window cannot be created without its parent window"))
                    .HResult(1406, nullptr)
                    .Cancel();
                return;
            }
            // Reparenting comes before the geometry, which is relative to the parent, and before
            // `show`, since Qt hides a widget when its parent changes.
            if (parent)
                setParent(parent);
            setObjectName(windowName);
            setProperty("windowClass", className);
            setGeometry(rect.ToQRect());
            // From here on `GetChartWindow` can return this widget, which is what lets the other
            // methods call `update`.
            m_created = true;
            // A rectangle given with its bottom above its top still yields a positive reference
            // height.
            height = std::abs(rect.Height());
            if (m_form) {
                m_form->SetParentWnd(this);
                m_form->SetClientRect(RECT{0, 0, rect.Width(), rect.Height()});
            }
            if (style & Style_Visible)
                show();
        }
        m_ctrlId = id;
        // A reference height stored with the workspace survives re-creation.
        if (m_chartProps)
            m_chartProps.r_Attr().DeclareItem(QStringLiteral("RefHeight"), DovraData(height));
        // If no sink is found the chart still works, but it subscribes to nothing and
        // `PostStackRequest` does nothing.
        m_chartSink = LookupTargetSink(QStringLiteral("ChartCtrl_Sink"));
        if (m_chartSink)
            for (unsigned code : {SNK_CtrlChart, SNK_Period, SNK_Inspect, SNK_InspectCtrl, SNK_DToolItem, SNK_DCurveItem})
                RegisterWithTargetSink(m_chartSink, code);
        created = true;
    });
    return created;
}

// Null before creation and while scanning. Other methods use it as the test for whether the window
// may be touched, and otherwise only update their state.
QWidget* ChartCtrl::GetChartWindow() const
{
    return m_created && !IsScanning() ? const_cast<ChartCtrl*>(this) : nullptr;
}

// Takes over the caller's reference to `form`: none is added here, and the one on the old pane is
// released. Handing in the current pane must return early, or the pane just kept would be
// released. `m_form` is switched before the old pane is taken apart, so code reached from
// `DetachAll` sees the new pane or null.
void ChartCtrl::SetGraphForm(GraphForm* form)
{
    if (form == m_form)
        return;
    GraphForm* old = m_form;
    m_form = form;
    // The pane and its members find the view's sinks through the chart.
    if (form) {
        RegisterTarget(form, QELP_REGID);
        form->SetParentWnd(GetChartWindow());
        if (m_chartProps)
            form->CreateGridProps(this, m_chartProps);
    }
    if (old) {
        UnregisterTarget(old);
        old->DetachAll();
        old->Release();
    }
}

void ChartCtrl::EoDShades(int on, const QString& axisX, const QString& axisY)
{
    // The old subscription is cancelled first, so calling this twice with `on` set does not
    // subscribe twice. Switching off only stops the notifications; shades already attached stay on
    // the pane.
    if (m_chartSink && m_shadesSubscribed)
        VantroSinkCancel(m_chartSink, this, SNK_CtrlShades);
    m_shadesSubscribed = false;
    if (!on || !m_form)
        return;
    if (m_chartSink)
        m_shadesSubscribed = RegisterWithTargetSink(m_chartSink, SNK_CtrlShades) != 0;
    // The shades are filed under the chart's unique tag, so switching on again finds them and adds
    // no second set.
    if (!m_form->SelectShades(GetUniqueTag())) {
        auto* shades = new GraphFormShades(GetUniqueTag(), false);
        m_form->AttachShades(shades, axisX, axisY);
        shades->Release();
    }
}

// Each set is made, bound to its properties where it has any, attached, and then released, because
// the pane holds it from then on. The curves come last and only on request.
void ChartCtrl::AttachPaneSets(GraphForm* pane, GraphObject* owner, DovraField node, const QString& axisX,
                               const QString& axisY, bool curves)
{
    auto* shades = new GraphFormShades(QStringLiteral("Private"), false);
    pane->AttachShades(shades, axisX, axisY);
    shades->Release();
    auto* tools = new GraphFormDTools(QStringLiteral("DTools"));
    tools->CreateGridProps(owner, node);
    pane->AttachDTools(tools);
    tools->Release();
    if (!curves)
        return;
    auto* set = new GraphFormDCurves(QStringLiteral("DCurves"));
    set->CreateGridProps(owner, node);
    pane->AttachDCurves(set);
    set->Release();
}

void ChartCtrl::PostLabelInspect()
{
    const unsigned sink = LookupTargetSink(QStringLiteral("ChartCtrl_Sink"));
    // The inspection sink takes precedence. The fallback is the view's sink, and in that case its
    // id travels as the first parameter, where the other path sends 0.
    if (GetInspectSink())
        PostQelpeerSnc(GetInspectSink(), SNK_Inspect, 0, 0);
    else if (sink)
        PostQelpeerSnc(sink, SNK_Inspect, WPARAM(sink), 0);
}

// Rebuilds the saved markups from the property tree and returns how many were made. Each group is
// a list item whose children count as markups only if they carry the group's marker attribute; the
// class name then selects the factory.
unsigned ChartCtrl::Create_Markups(GraphObject* parent, DovraField& props, const QString& axisX, const QString& axisY)
{
    // A `test` starting with '$' is satisfied by an attribute of that name or by the item itself;
    // otherwise it names an item. `dropUnmarked` decides whether children without the marker are
    // deleted or left alone.
    struct Group {
        const char* item;
        const char* test;
        const char* marker;
        const char* className;
        bool dropUnmarked;
    };
    static const Group groups[] = {
        {"MarkupEvents", "MarkupEvents", "$Events", "GraphMarkupEvents", false},
        {"MarkupAnnouncements", "$MarkupAnnouncements", "$Announcements", "GraphMarkupAnnounce", false},
        {"MarkupTimelines", "$MarkupTimelines", "$Timelines", "GraphMarkupTimelines", false},
        {"MarkupTrades", "MarkupTrades", "$Trades", "GraphMarkupTrades", false},
        {"MarkupModels", "MarkupModels", "$Models", "GraphMarkupModels", true},
        {"MarkupDivns", "MarkupDivns", "$Divns", "GraphMarkupDivns", true},
    };
    // Remembered even when there are no properties, since `AttachMarkups` uses these axes as
    // defaults for markups added later.
    m_markupAxisX = axisX;
    m_markupAxisY = axisY;
    m_markupProps = props;
    if (!props)
        return 0;
    for (const char* old : {"EventsList", "Markups", "G20"})
        if (props.Exists(QString::fromLatin1(old)))
            props.SelectItem(QString::fromLatin1(old)).Drop();
    unsigned restored = 0;
    for (const Group& g : groups) {
        const QString test = QString::fromLatin1(g.test);
        const bool present = test.startsWith(u'$') ? props.r_Attr().Exists(test) || props.Exists(QString::fromLatin1(g.item))
                                                   : props.Exists(test);
        // Passing the test through an attribute is not enough: the list item must exist, or there
        // is nothing to walk.
        if (!present || !props.Exists(QString::fromLatin1(g.item)))
            continue;
        DovraField group = props.SelectItem(QString::fromLatin1(g.item));
        const QString marker = QString::fromLatin1(g.marker);
        // The index is advanced inside the body, because dropping a child moves the next one into
        // its place. With an unmarked child at 0 and a marked one at 1, dropping the first leaves
        // the marked one at 0, where the loop looks next.
        for (int i = 0; i < group.GetCount();) {
            DovraField child = group.Child(i);
            if (!child.r_Attr().Exists(marker)) {
                if (g.dropUnmarked) {
                    child.Drop();
                    continue;
                }
                ++i;
                continue;
            }
            ++i;
            // A class nobody registered leaves its saved child untouched.
            FMarkupMake make = GraphMarkupKinds_Find(QString::fromLatin1(g.className));
            GraphMarkup* markup = make ? make(child.GetName()) : nullptr;
            if (!markup)
                continue;
            markup->CreateGridProps(parent, group);
            ++restored;
            AttachMarkups(markup, axisX, axisY);
            markup->Release();
            markup->Register4WS();
        }
    }
    return restored;
}

// --- Pane --------------------------------------------------------------------------------------------

int ChartCtrl::GetParam_i(const QString&) const
{
    return 0;
}

// Tries the chart's own choice of tag, then the pane's, and falls back to the first series when
// the tag matches nothing. Null means there is no pane or no series at all.
GraphDSeries* ChartCtrl::GetMainSeries() const
{
    if (!m_form)
        return nullptr;
    const QString tag = m_mainSeries.isEmpty() ? m_form->r_MainSeriesTag() : m_mainSeries;
    GraphDSeries* main = m_form->SelectDSeries(tag);
    int pos = m_form->EnumDSeries();
    if (!main && pos)
        main = m_form->GetNextDSeries(pos);
    return main;
}

GraphDSeries* ChartCtrl::AttachDSeries(GraphDSeries* series, const QString& axisX, const QString& axisY)
{
    // The series comes back unchanged even when it could not be attached, so the return value says
    // nothing about success.
    if (!m_form || !series)
        return series;
    m_form->AttachDSeries(series, axisX, axisY);
    // The axes follow the series at the next layout.
    SetRecalcMask(GRM_Zoom, 0);
    return series;
}

GraphMarkup* ChartCtrl::AttachMarkups(GraphMarkup* markup, const QString& axisX, const QString& axisY)
{
    if (!m_form || !markup)
        return markup;
    return m_form->AttachMarkup(markup, axisX.isEmpty() ? m_markupAxisX : axisX, axisY.isEmpty() ? m_markupAxisY : axisY);
}

// Only records the period and raises `GRM_Zoom`; the axes take it in `Recalc_ZoomPeriod`. A NaN
// limit never compares equal, so it raises the flag on each call.
int ChartCtrl::SetZoomPeriod(double lower, double upper)
{
    if (lower == m_zoomLower && upper == m_zoomUpper)
        return 0;
    m_zoomLower = lower;
    m_zoomUpper = upper;
    return int(SetRecalcMask(GRM_Zoom, 0));
}

int ChartCtrl::SetPUnits(int units)
{
    // Stored before the pane test, so the unit is remembered even while the chart has no pane.
    m_pUnits = units;
    if (!m_form)
        return m_pUnits;
    m_form->SetPUnits(units);
    if (auto* period = dynamic_cast<GraphAxisPeriod*>(m_form->SelectAxis(QStringLiteral("Period"))))
        period->SetPUnits(units);
    int pos = m_form->EnumDSeries();
    while (pos) {
        GraphDSeries* s = m_form->GetNextDSeries(pos);
        // Series already in this unit are left out, which spares them the recalculation below.
        if (s->GetPUnits() == units)
            continue;
        s->SetPUnits(units);
        // Both axes must rebuild their scale and labels, because the items of another unit bring
        // other dates and values.
        if (s->GetMapAxisX())
            s->GetMapAxisX()->SetRecalcMask(GRM_Scale | GRM_Labels, 0);
        if (s->GetMapAxisY())
            s->GetMapAxisY()->SetRecalcMask(GRM_Scale | GRM_Labels, 0);
        s->RecalcDSet(2, 1);
    }
    int mpos = m_form->EnumMarkups();
    while (mpos) {
        GraphMarkup* m = m_form->GetNextMarkup(mpos);
        if (m->GetPUnits() == units)
            continue;
        m->SetPUnits(units);
        m->RecalcDSet();
    }
    // The open list describes the axes in the old unit. It is emptied and the command that opens
    // it is posted, so it is rebuilt after this method has finished.
    if (CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd())
        if (pane->IsPropList(m_axisListId)) {
            pane->EmptyDefaultWnd();
            Vantro_PostCommand(this, ID_PeriodProperties);
        }
    if (m_editCurve) {
        m_editCurve->SetItemPUnits(units);
        m_editCurve->RenewItemGUID();
    }
    if (m_editTool)
        m_editTool->SetItemPUnits(units);
    return m_pUnits;
}

// Runs at the start of each full paint and returns the recalc bits that were still pending,
// clearing them. The steps build on one another: replay state, series values, zoom, axis limits,
// layout, and finally the margins that result from it.
unsigned ChartCtrl::RecalcLayout(unsigned flags)
{
    // The zoom reads the series' values: they are recalculated first, then the zoom
    // sets the axes' limits, and the pane is laid out once for it.
    if (m_form) {
        // The replay dates are shared by the view's charts: a chart that took the switch
        // before another one set the cursor (a hidden chart without dates of its own
        // sets none) holds a stale one; it shows the shared cursor from its next layout.
        const bool replay = m_replaySink != 0;
        if (m_form->IsReplayOn() != replay || (replay && m_form->GetReplayDate() != GetReplayCursor()))
            m_form->SetReplayCursor(replay ? 1 : 0, GetReplayCursor());
        m_form->RecalcLayout_DSeries(flags);
        // The values in view changed without a scroll: the value axes take them now.
        const uint64_t stamp = shownValuesStamp();
        if (stamp != m_fittedStamp) {
            m_fittedStamp = stamp;
            SetRecalcMask(GRM_Zoom, 0);
        }
    }
    // Automatic zoom follows the newest bars. If the period is unchanged, `SetZoomPeriod` does
    // nothing and no refit is triggered.
    if (m_autoZoom)
        ZoomToSeries(m_zoomBars);
    // Uses up a `GRM_Zoom` raised above or since the last layout. It must run before the pane's
    // layout, which reads the limits set here.
    Recalc_ZoomPeriod();
    if (m_form) {
        m_form->RecalcLayout(flags);
        // The pane keeps at least the stack's margins, so a value axis whose labels
        // narrowed (a shorter scale after a zoom, a replay cursor moved back) would keep
        // the widest margin any chart once needed: the owner aligns the stack anew.
        bool changed = false;
        for (const int side : {GraphSide_Left, GraphSide_Right}) {
            const GraphAxis* axis = m_form->SelectAxis(side);
            const int need = axis ? axis->GetMarginDepth() : 0;
            int& last = m_marginNeeds[side == GraphSide_Left ? 0 : 1];
            // A negative `last` means not measured yet, so the first layout never counts as a
            // change. After that, a need going from 60 to 48 makes the owner redo the margins, and
            // so does growth.
            changed = changed || (last >= 0 && last != need);
            last = need;
        }
        if (changed)
            if (GraphObject* owner = GetParentObject())
                owner->SetRecalcMask(GRM_Margins, 0);
    }
    const unsigned mask = m_recalcMask;
    m_recalcMask = 0;
    return mask;
}

// A fingerprint meant only for comparing with the previous one. Hidden series are left out, so
// showing or hiding one changes it too. The caller must make sure there is a pane.
uint64_t ChartCtrl::shownValuesStamp() const
{
    // FNV-1a over each shown series' address, unit and item stamp.
    uint64_t h = 1469598103934665603ull;
    // Feeds the value in one byte at a time, lowest first, and always all eight, so each field
    // takes the same amount of input.
    const auto mix = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i, v >>= 8)
            h = (h ^ (v & 0xff)) * 1099511628211ull;
    };
    int pos = m_form->EnumDSeries();
    while (pos) {
        const GraphDSeries* s = m_form->GetNextDSeries(pos);
        if (!s->IsObjectEoD())
            continue;
        mix(uint64_t(reinterpret_cast<uintptr_t>(s)));
        mix(uint64_t(int64_t(s->GetPUnits())));
        mix(s->ItemsStamp());
        // A replay step changes which values are shown.
        mix(uint64_t(s->IsReplayOn() != 0));
        // Mixes the bits of the date, and 0.0 while replay is off, so a date left over from an
        // earlier replay does not alter the stamp.
        mix(std::bit_cast<uint64_t>(s->IsReplayOn() ? s->GetReplayDate() : 0.0));
    }
    return h;
}

void ChartCtrl::ZoomToSeries(int lastBars)
{
    GraphDSeries* main = GetMainSeries();
    if (!main)
        return;
    // The unit's items are in date order: the ends are all the zoom needs.
    const GraphDSetUnitView<GraphDSet> items = main->UnitItems(main->GetPUnits());
    if (items.empty())
        return;
    const size_t n = items.size();
    // With 500 items and `lastBars` of 100, the zoom runs from item 400 to item 499. Zero, a
    // negative number, or one no smaller than the history takes all of it. The sign is tested
    // before the cast, where a negative count would turn into a huge one.
    const double first = lastBars > 0 && size_t(lastBars) < n ? items[n - size_t(lastBars)]->date : items[0]->date;
    SetZoomPeriod(first, items.back()->date);
}

// Carries the recorded period over to the time axis, then fits the left and right value axes to
// what is shown within it. Returns 0 when no zoom was pending and 1 otherwise.
int ChartCtrl::Recalc_ZoomPeriod()
{
    if (!(m_recalcMask & GRM_Zoom))
        return 0;
    SetRecalcMask(0, GRM_Zoom);
    if (!m_form)
        return 1;
    // Charts of type "PFigure" look up their horizontal axis under a name of its own. If the pane
    // has no axis by that name, the main series' horizontal axis is used.
    GraphAxis* xAxis = m_form->SelectAxis(m_chartType == QStringLiteral("PFigure") ? QStringLiteral("PFigure")
                                                                                    : QStringLiteral("Period"));
    if (!xAxis)
        if (GraphDSeries* main = GetMainSeries())
            xAxis = main->GetMapAxisX();
    if (xAxis) {
        // NaN counts as a change.
        if (!(xAxis->GetViewLimitMin() == m_zoomLower)) {
            xAxis->SetRecalcMask(GRM_Scale, 0);
            xAxis->SetViewLimitMin(m_zoomLower);
        }
        if (!(xAxis->GetViewLimitMax() == m_zoomUpper)) {
            xAxis->SetRecalcMask(GRM_Scale, 0);
            xAxis->SetViewLimitMax(m_zoomUpper);
        }
    }
    for (int side = 0; side < 4; ++side) {
        GraphAxis* yAxis = m_form->SelectAxis(side);
        if (!yAxis || yAxis == xAxis || (side != GraphSide_Left && side != GraphSide_Right))
            continue;
        // Both start at -DBL_MAX, the mark for "no value yet", the lower limit included. A plain
        // `std::min` would therefore never leave the mark: the first real value, say 101.5, has to
        // replace it, and only then can 99 lower it.
        double lo = -DBL_MAX, hi = -DBL_MAX;
        bool fitted = false;
        int pos = m_form->EnumDSeries();
        while (pos) {
            GraphDSeries* s = m_form->GetNextDSeries(pos);
            if (s->GetMapAxisY() != yAxis || !s->IsObjectEoD() || !s->FitsValueAxis() ||
                s->UnitItems(s->GetPUnits()).empty())
                continue;
            // Separates an axis whose series have nothing in view, which gets the default range
            // below, from one with no usable series, which keeps its limits.
            fitted = true;
            double ymin = -DBL_MAX, ymax = -DBL_MAX;
            s->SummariseShownLimitsX(m_zoomLower, m_zoomUpper, ymin, ymax);
            if (ymin > -DBL_MAX)
                lo = lo > -DBL_MAX ? std::min(lo, ymin) : ymin;
            if (ymax > -DBL_MAX)
                hi = hi > -DBL_MAX ? std::max(hi, ymax) : ymax;
        }
        // No value in view: a range of the axis' own, not the one an earlier paint (other
        // bars, another unit, the same bars seen from another history) left behind.
        if (fitted && !(lo > -DBL_MAX) && !(hi > -DBL_MAX)) {
            lo = -kNoValueRange;
            hi = kNoValueRange;
        }
        // Each limit is compared separately, so an axis whose range did not move is spared a new
        // scale.
        if (lo > -DBL_MAX && lo != yAxis->GetViewLimitMin()) {
            yAxis->SetRecalcMask(GRM_Scale, 0);
            yAxis->SetViewLimitMin(lo);
        }
        if (hi > -DBL_MAX && hi != yAxis->GetViewLimitMax()) {
            yAxis->SetRecalcMask(GRM_Scale, 0);
            yAxis->SetViewLimitMax(hi);
        }
    }
    InvalidateChart();
    return 1;
}

GraphDSeries* ChartCtrl::CreateEASeries(const QString& name)
{
    if (!m_form)
        return nullptr;
    if (GraphDSeries* s = m_form->SelectDSeries(name))
        return s;
    // A request posted earlier may be building it.
    RunMsgPump2Completion();
    return m_form ? m_form->SelectDSeries(name) : nullptr;
}

// --- Painting -------------------------------------------------------------------------------------------

void ChartCtrl::DoDraw(QPainter& g)
{
    if (!m_form)
        return;
    // The order of these calls is the stacking order: what is drawn later covers what was drawn
    // before, and the focus marks end up on top.
    m_form->DoDraw_Backdrop(g);
    m_form->DoDraw_Series(g);
    m_form->DoDraw_DTools(g);
    m_form->DoDraw_Markups(g);
    m_form->DoDraw_DCurves(g);
    // A curve or tool being placed is in no set yet.
    if (m_editCurve && !m_editCurve->IsAttached()) {
        m_editCurve->DoDraw_Save(g, nullptr);
        m_editCurve->DoDraw(g);
    }
    if (m_editTool && !m_editTool->IsAttached()) {
        m_editTool->DoDraw_Save(g, nullptr);
        m_editTool->DoDraw(g);
    }
    m_form->DoDraw_Focus(g);
}

// Asks for a full redraw, unlike the strip updates, which leave `m_paintStale` alone. The flag is
// set even without a window, so the first paint after creation starts afresh.
void ChartCtrl::InvalidateChart()
{
    m_paintStale = true;
    if (GetChartWindow())
        update();
}

// What is dropped here can be rebuilt, so the price is one full paint. The read-out is forgotten
// first, because the pixels saved beneath it belong to the image being discarded.
void ChartCtrl::ReleasePaintMemory()
{
    ForgetReadout();
    m_lastPaint = QImage();
    m_paintStale = true;
    m_lineStrips = QRegion();
    if (m_form)
        m_form->ReleasePaintMemos();
}

qsizetype ChartCtrl::PaintMemoryBytes() const
{
    return m_lastPaint.sizeInBytes() + (m_form ? m_form->PaintMemoBytes() : 0);
}

// `isVisible` stays true for a chart scrolled out of its parent's view; the empty visible region
// is what gives that case away.
bool ChartCtrl::IsOnScreen() const
{
    return GetChartWindow() && isVisible() && !visibleRegion().isEmpty();
}

void ChartCtrl::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Waits for the event loop, so a chart hidden and shown again straight away keeps its image.
    // With `this` as the context, Qt drops the call if the chart is deleted in the meantime.
    QTimer::singleShot(0, this, [this] {
        if (!IsOnScreen())
            ReleasePaintMemory();
    });
}

// Searches all descendants of `root`, though not `root` itself, and returns how many charts gave
// up memory. A chart holding none is not counted.
int ChartCtrl_ReleaseOffScreen(QWidget* root)
{
    int released = 0;
    if (!root)
        return 0;
    // The chart declares no meta-object of its own: a cast by meta-object would take
    // any widget for one.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        auto* chart = dynamic_cast<ChartCtrl*>(w);
        if (chart && chart->GetChartWindow() && !chart->IsOnScreen() && chart->PaintMemoryBytes() > 0) {
            chart->ReleasePaintMemory();
            ++released;
        }
    }
    return released;
}

void ChartCtrl::OnPaint()
{
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnPaint"), [&] {
        QPainter g(this);
        PaintWindow(g, QRegion(rect()));
    });
}

void ChartCtrl::paintEvent(QPaintEvent* e)
{
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnPaint"), [&] {
        QPainter g(this);
        PaintWindow(g, e->region());
    });
}

void ChartCtrl::PaintWindow(QPainter& g, const QRegion& region)
{
    // Only the strips of moved lines: the last full paint stays, the lines go over it.
    const bool stripsOnly = !m_paintStale && m_lastPaint.size() == size() && (region - m_lineStrips).isEmpty();
    // The pending strips are used up by this paint. If Qt merged them with some other exposed
    // area, the region reached beyond them, and the test above has already chosen a full paint.
    m_lineStrips = QRegion();
    if (!stripsOnly) {
        if (m_lastPaint.size() != size())
            m_lastPaint = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_lastPaint.fill(Qt::white);
        // The fill has wiped the image, so the read-out must be forgotten, not undone: undoing
        // would paste pixels of the previous picture into the new one.
        ForgetReadout();
        RecalcLayout(0);
        QPainter ip(&m_lastPaint);
        ip.setRenderHint(QPainter::TextAntialiasing, true);
        DoDraw(ip);
        ++m_fullPaints;
        // Cleared only after the layout and drawing, because a zoom handled in `RecalcLayout`
        // calls `InvalidateChart` and raises the flag again.
        m_paintStale = false;
        // The replay and advisor lines stand at their dates as this layout places them: a
        // step of the cursor, a scroll or a zoom moves them with the bars.
        if (m_replayLink)
            m_replayLink->ReplayLinesChanged();
        // The read-out goes over the new image; a paint of part of the window shows it whole.
        const QRegion box = DoDraw_Readout(ip) - region;
        if (!box.isEmpty()) {
            // Marking the rest of the box as a strip lets the paint requested next take it from
            // the image instead of starting another full one.
            m_lineStrips += box;
            update(box);
        }
    }
    // This copy is also what erases old lines: they are never drawn into the image, so its pixels
    // are free of them.
    for (const QRect& r : region)
        g.drawImage(r, m_lastPaint, r);
    // Outside the region the old lines are still on the window, and combining them with the pixels
    // a second time would spoil them.
    g.setClipRegion(region);
    DoDraw_Lines(g);
    // The read-out lies above the lines (a replay or limit line may cross it): its pixels
    // come again from the image, which holds the box.
    const QRegion box = region & m_readout.box;
    for (const QRect& r : box)
        g.drawImage(r, m_lastPaint, r);
}

// Moves the read-out box within the retained image: the old box is undone, a new one is drawn if
// the cursor is on an item, and the area touched by either is returned for repainting. The undo
// has to come first, or the new box would save pixels of the old one.
QRegion ChartCtrl::DoDraw_Readout(QPainter& g)
{
    QRegion changed;
    g.save();
    // The old box must be put back whole, whatever clip the caller had set.
    g.setClipping(false);
    if (GraphDSeries* shown = m_readoutSeries.Get()) {
        changed += shown->GetLegendSaved();
        shown->UndoLegend(g);
    }
    m_readoutSeries.Clear();
    m_readout = SInspectReadout();
    // A read-out needs an active inspection sink and a cursor inside the graph in both directions;
    // a lone vertical line shows none.
    GraphDSeries* main = m_inspectSink && m_inspect.x() >= 0 && m_inspect.y() >= 0 ? GetMainSeries() : nullptr;
    // The look-up answers only items the paint placed: none out of view or hidden by replay.
    if (main && main->Client2DSetItem(m_inspect.x())) {
        QPoint at = m_inspect;
        main->DoDrawLegend(g, &at, nullptr);
        if (!main->GetLegendBox().isEmpty()) {
            m_readoutSeries.Set(main);
            m_readout = {main->GetLegendBox(), main->GetLegendLines()};
            changed += main->GetLegendSaved();
        }
    }
    g.restore();
    return changed;
}

QRegion ChartCtrl::MoveReadout()
{
    // A missing or stale image is about to be redrawn, and that paint places the box at the
    // current cursor, so nothing is drawn here.
    if (m_lastPaint.isNull() || m_paintStale) {
        ForgetReadout();
        return QRegion();
    }
    QPainter g(&m_lastPaint);
    g.setRenderHint(QPainter::TextAntialiasing, true);
    return DoDraw_Readout(g);
}

// Drops the record of the box without touching any pixels, for use when the image beneath it is no
// longer valid.
void ChartCtrl::ForgetReadout()
{
    if (GraphDSeries* shown = m_readoutSeries.Get())
        shown->ForgetLegend();
    m_readoutSeries.Clear();
    m_readout = SInspectReadout();
}

void ChartCtrl::DoDraw_Lines(QPainter& g)
{
    if (!m_form)
        return;
    const RECT& graph = m_form->GetClientRectGraph();
    g.save();
    // Combines the inverted pen colour with the pixel by XOR, which keeps a line visible on light
    // and dark alike. A silver channel C0 inverts to 3F: on white FF it gives C0, the pen's own
    // colour, and on black 00 it gives 3F.
    g.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    auto penFor = [](const LOGPEN& record) {
        QPen pen;
        GDIp_SetPenFromLogPen(pen, record);
        // Qt's default cap would carry a thick line beyond its end points and out of the graph
        // area.
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    };
    g.setPen(penFor(GetInspectPen()));
    // The right and bottom of a RECT lie one past the last pixel, hence the -1. A negative
    // coordinate means that this line is not shown.
    if (m_inspect.x() >= 0)
        g.drawLine(m_inspect.x(), graph.top, m_inspect.x(), graph.bottom - 1);
    if (m_inspect.y() >= 0)
        g.drawLine(graph.left, m_inspect.y(), graph.right - 1, m_inspect.y());
    for (int line = 0; line < ChartLine_Count; ++line) {
        const int x = m_lineX[line];
        if (x < 0)
            continue;
        g.setPen(penFor(GetLinePen(EChartLine(line))));
        g.drawLine(x, graph.top, x, graph.bottom - 1);
    }
    g.restore();
}

LOGPEN ChartCtrl::GetInspectPen() const
{
    return penOf(m_inspectPen, kSilver);
}

LOGPEN ChartCtrl::GetLinePen(EChartLine line) const
{
    switch (line) {
    case ChartLine_ReplayLimit:
        return penOf(m_replayPen0, kGrey);
    case ChartLine_ReplayCursor:
        return penOf(m_replayPen1, kSilver);
    // Lines other than the two replay ones share the advisor pen.
    default:
        return penOf(m_eaPen, kSilver);
    }
}

// A negative `clientX` hides the line. The position is stored even without a window, so the line
// appears with the first paint.
void ChartCtrl::SetOverlayLine(EChartLine line, int clientX)
{
    if (line < 0 || line >= ChartLine_Count || m_lineX[line] == clientX)
        return;
    const int w = std::max(1, int(GetLinePen(line).lopnWidth.x));
    const int old = m_lineX[line];
    m_lineX[line] = clientX;
    if (!GetChartWindow())
        return;
    QRegion strips;
    if (old >= 0)
        strips += verticalStrip(old, w, height());
    if (clientX >= 0)
        strips += verticalStrip(clientX, w, height());
    // Strips add up over several moves until `PaintWindow` takes them. They must be recorded as
    // well as passed to `update`, or the paint would not recognise them and would redraw
    // everything.
    m_lineStrips += strips;
    update(strips);
}

void ChartCtrl::DoDraw_CursorInspect(const QPoint& screenPoint)
{
    if (!m_form || !GetChartWindow())
        return;
    const RECT& graph = m_form->GetClientRectGraph();
    // (-1, -1) erases: it lies outside every window.
    const bool erase = screenPoint.x() < 0 && screenPoint.y() < 0;
    const QPoint client = erase ? QPoint(-1, -1) : mapFromGlobal(screenPoint);
    QPoint next(-1, -1);
    // The two directions are tested separately: a cursor above or below this graph but within its
    // width still draws the vertical line here, without the horizontal one.
    if (!erase && client.x() >= graph.left && client.x() <= graph.right)
        next.setX(client.x());
    if (!erase && client.y() >= graph.top && client.y() <= graph.bottom)
        next.setY(client.y());
    if (next == m_inspect)
        return;
    const int w = std::max(1, int(GetInspectPen().lopnWidth.x));
    QRegion strips;
    if (m_inspect.x() != next.x()) {
        if (m_inspect.x() >= 0)
            strips += verticalStrip(m_inspect.x(), w, height());
        if (next.x() >= 0)
            strips += verticalStrip(next.x(), w, height());
    }
    if (m_inspect.y() != next.y()) {
        if (m_inspect.y() >= 0)
            strips += horizontalStrip(m_inspect.y(), w, width());
        if (next.y() >= 0)
            strips += horizontalStrip(next.y(), w, width());
    }
    // Must be stored before `MoveReadout`, which reads the cursor position from `m_inspect`.
    m_inspect = next;
    strips += MoveReadout();
    m_lineStrips += strips;
    update(strips);
}

void ChartCtrl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (m_form) {
        const RECT client{0, 0, width(), height()};
        // Compared with the pane's rectangle before the new one is set, since afterwards the two
        // would no longer differ.
        if (!(m_form->GetObjectRect() == client))
            m_form->SetRecalcMask(GRM_Client, 0);
        m_form->SetClientRect(client);
    }
    // No `update` is needed, because Qt sends a paint after a resize.
    m_paintStale = true;
}

bool ChartCtrl::event(QEvent* e)
{
    // Replay keys post their command and still go on to the default handling.
    if (e->type() == QEvent::KeyRelease)
        Replay().OnKeyRelease(static_cast<QKeyEvent*>(e)->key());
    if (e->type() == VantroMessageEvent::Type()) {
        auto* m = static_cast<VantroMessageEvent*>(e);
        if (m->message() == WMChart_PropsChanged) {
            // The handler's result is written into the event, where the sender of the message can
            // read it.
            m->result = OnVantroProperties(m->wParam(), m->lParam());
            return true;
        }
    }
    return Vantro_HandleCommandEvent(e, *this) || QWidget::event(e);
}

LRESULT ChartCtrl::OnVantroProperties(WPARAM wParam, LPARAM lParam)
{
    InvalidateChart();
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    // The parent hears of the change only if the properties window is showing this chart's own
    // axis list.
    if (pane && pane->IsPropList(m_axisListId) && GetChartWindow())
        Vantro_PostMessage(parentWidget(), WMChart_PropsChanged, wParam, lParam);
    return 1;
}

int ChartCtrl::Register4ChartInspection(int on)
{
    CWnd_BCastRegister(this, WMChart_Inspection, on);
    // Reports whether the registration now matches the request, so a successful withdrawal also
    // returns 1.
    return CWnd_BCastIsRegistered(this, WMChart_Inspection) == (on != 0) ? 1 : 0;
}

// --- Stack links ---------------------------------------------------------------------------------------

void ChartCtrl::LinkChart(ChartCtrl* next, ChartCtrl* previous)
{
    // Leaving the old place first keeps the chart from turning up as its own neighbour below. With
    // no neighbour given, it simply stands alone.
    UnlinkChart();
    if (next == this)
        next = nullptr;
    if (previous == this)
        previous = nullptr;
    if (!next && !previous)
        return;
    // One neighbour is enough, the other is read from its links: in a list A, C, inserting B with
    // `next` = C finds A as the previous chart and gives A, B, C. If both are given, they must
    // already be adjacent.
    if (!next)
        next = previous->m_nextChart;
    if (!previous)
        previous = next->m_prevChart;
    m_prevChart = previous;
    m_nextChart = next;
    if (previous)
        previous->m_nextChart = this;
    if (next)
        next->m_prevChart = this;
}

// Joins the two neighbours to each other. On a chart that is not linked this changes nothing.
void ChartCtrl::UnlinkChart()
{
    if (m_prevChart)
        m_prevChart->m_nextChart = m_nextChart;
    if (m_nextChart)
        m_nextChart->m_prevChart = m_prevChart;
    m_prevChart = m_nextChart = nullptr;
}

void ChartCtrl::SwapChart(ChartCtrl* other)
{
    if (!other || other == this)
        return;
    // Take both out, remembering an outer neighbour of each, and put them back crosswise.
    ChartCtrl* a = this;
    ChartCtrl* b = other;
    if (a->m_prevChart == b)
        std::swap(a, b);   // a now comes before b when they are neighbours
    // Neighbours need their own path: simply exchanging the pointers would leave b pointing to
    // itself. Here P, a, b, N becomes P, b, a, N.
    if (a->m_nextChart == b) {
        ChartCtrl* before = a->m_prevChart;
        ChartCtrl* after = b->m_nextChart;
        b->m_prevChart = before;
        b->m_nextChart = a;
        a->m_prevChart = b;
        a->m_nextChart = after;
        if (before)
            before->m_nextChart = b;
        if (after)
            after->m_prevChart = a;
        return;
    }
    std::swap(a->m_prevChart, b->m_prevChart);
    std::swap(a->m_nextChart, b->m_nextChart);
    // The pointers inside the two charts are now exchanged, but their neighbours still point to
    // the old ones. This also holds with a single chart between them: A, X, B becomes B, X, A,
    // with each side of X corrected in turn.
    for (ChartCtrl* c : {a, b}) {
        if (c->m_prevChart)
            c->m_prevChart->m_nextChart = c;
        if (c->m_nextChart)
            c->m_nextChart->m_prevChart = c;
    }
}

// Walks towards the head past hidden charts; null means no chart above is shown.
ChartCtrl* ChartCtrl::ShownNeighbourAbove() const
{
    for (ChartCtrl* c = m_prevChart; c; c = c->m_prevChart)
        if (c->IsObjectEoD())
            return c;
    return nullptr;
}

ChartCtrl* ChartCtrl::ShownNeighbourBelow() const
{
    for (ChartCtrl* c = m_nextChart; c; c = c->m_nextChart)
        if (c->IsObjectEoD())
            return c;
    return nullptr;
}

ChartCtrl* ChartCtrl::GetHeadChart()
{
    ChartCtrl* c = this;
    while (c->m_prevChart)
        c = c->m_prevChart;
    return c;
}

ChartCtrl* ChartCtrl::GetTailChart()
{
    ChartCtrl* c = this;
    while (c->m_nextChart)
        c = c->m_nextChart;
    return c;
}

// Accepts any chart of the chain, since the walk starts at the head. `list` receives the shown
// charts in stack order, and the window of each chart, listed or not, is shown or hidden to match.
int ChartCtrl_Reorder(std::vector<ChartCtrl*>& list, ChartCtrl* chart)
{
    list.clear();
    if (!chart)
        return 0;
    for (ChartCtrl* c = chart->GetHeadChart(); c; c = c->GetNextChart()) {
        const bool shown = c->IsObjectEoD() != 0;
        if (shown)
            list.push_back(c);
        if (QWidget* w = c->GetChartWindow())
            w->setVisible(shown);
    }
    return int(list.size());
}

// --- Requests to the view ----------------------------------------------------------------------------------

void ChartCtrl::PostStackRequest(const QString& request)
{
    if (!m_chartSink)
        return;
    // The request travels as the name of a child item. The handle and control id tell the receiver
    // which chart asked, and `FromHandle` turns the handle back into a chart.
    DovraField field(QStringLiteral("ChartCtrl"));
    field.DeclareItem(request);
    PostQelpeerSnc(m_chartSink, SNK_ChartCtrl, field, WPARAM(GetHandle()), LPARAM(m_ctrlId));
}

void ChartCtrl::SetStatusHook(StatusHook hook)
{
    // Replaces the earlier hook for all charts; an empty one turns the prompts off.
    statusHook() = std::move(hook);
}

void ChartCtrl::ShowStatusPrompt(const QString& text)
{
    if (statusHook())
        statusHook()(text);
}
