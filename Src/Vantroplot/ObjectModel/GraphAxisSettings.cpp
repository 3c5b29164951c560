/*
 * Holds an axis' pens, fonts, style bits and manual limits in one table and lets the user see,
 * edit, copy and paste them. The table from Settings() drives the binding to the data tree,
 * clipboard transfer, single edits and the rows of the property pane. CreateGridProps has to come
 * first, because the pane rows need the node it stores in m_axisProps. An edit in the pane arrives
 * at On_VantroProperties, goes through the table, then refills the pane and repaints. Menu
 * commands switch the scaling mode or open the same pane.
 */
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphSettings.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiClipboard.h"
#include "DovrauiWaitCursor.h"
#include "Qelpevent.h"
#include "Vantrohub.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

// Settings, property page, clipboard and menu of the axis: the one file of the axis
// that knows the property pane.

const Qelp_SNKMAP* GraphAxis::QelpeerSnkMap()
{
    // Built on the first call and kept from then on, so the returned pointer stays valid. The base
    // class's map goes in first, so this map extends that one.
    static const Qelp_SNKMAP map(GraphObject::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_Properties, &GraphAxis::On_VantroProperties),
    });
    return &map;
}

// The pane has to let go of this object first, as its list may have been created with the axis as
// its target. The axis then gives up its reference on m_pretrans and one on each entry of
// m_series, so a series put into that list must not be null and must carry a reference taken for
// it.
GraphAxis::~GraphAxis()
{
    if (CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd())
        pane->DetachPropList(this);
    GraphObject_Assign(m_pretrans, static_cast<GraphDSeries*>(nullptr));
    for (GraphDSeries* s : m_series)
        s->Release();
}

// ---------------------------------------------------------------------------
// The settings table

namespace GraphAxis_detail {

// Having the field as a template argument makes each use a plain function of its own, which fits
// the table's .member slot without captured state. The object passed in must really be a
// GraphAxis.
template <DovraData GraphAxis::*M>
DovraData& member(GraphObject& o)
{
    return GraphSettings_Member<GraphAxis, M>(o);
}

// COLORREF keeps blue in the high byte and red in the low one: 0xE6E3E3 is red 227, green 227,
// blue 230, and the secondary pen's 0xEDEBEB is the slightly lighter 235, 235, 237.
DovraData penData(COLORREF colour)
{
    return DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, colour));
}

// A zero-filled blob with the full size of a font record, so that code reading it as one finds all
// its bytes. FontLabel3 to FontLabel5 start out this way, while the first two label fonts get
// DefaultLabelFont().
DovraData blankFont()
{
    return DovraData(QByteArray(kLOGFONTcrxSize, '\0'), DovraType_Blob);
}

const char* const kAnnoDescription1 = "Primary annotation style from Grid, Internal & External Tics, Checks or none";
const char* const kAnnoDescription2 = "Secondary annotation style from Grid, Internal & External Tics, Checks or none";

} // namespace GraphAxis_detail

// The first list holds the stored settings by key, with their defaults, recalculation bits and
// hooks; the second describes pane rows that refer back to those keys. Several rows may edit one
// mask: Title Offset and Labels Offset both work on "StyleBMask", with bits such as 0x5000 and
// 0x80. A new option must therefore stay clear of the bits another row uses on the same mask, or
// choosing one would disturb the other.
const SGraphSettings& GraphAxis::Settings()
{
    using namespace GraphAxis_detail;
    using K = EGraphSettingKind;
    const auto labelFont = [] { return DovrauiRecord_ToData(DefaultLabelFont()); };
    // Flags of the appearance settings. StyleBMask takes GSF_Copy alone, and the title and the
    // manual limits take neither flag, which sets them apart from the pens, fonts and tic sizes.
    const unsigned shared = GSF_Copy | GSF_KeepShared;
    const unsigned font = shared | GSF_TTFont;
    // Made once, on the first call. Defaults are functions rather than values, so a default font
    // is worked out when it is asked for and not when the table is built.
    static const SGraphSettings table{
        {
            {.key = "Title", .kind = K::Text, .member = member<&GraphAxis::m_title>,
             .makeDefault = [] { return DovraData(QString()); }, .caption = "Axis Title",
             .description = "Specifies the title that will be applied to the Axis",
             .recalc = GRM_Titles | GRM_Margins},
            {.key = "StyleBMask", .kind = K::BMask, .member = member<&GraphAxis::m_styleBMask>,
             .makeDefault = [] { return DovraData(0x48540u); }, .recalc = GRM_Scale | GRM_Labels | GRM_Margins,
             .flags = GSF_Copy,
             // A hidden title is not shown either.
             .adjust = [](GraphObject&, DovraData& v) {
                 if (!(v.c_uint() & GAS_TitleVisible))
                     v = v.c_uint() & ~unsigned(GAS_TitleShown2);
             },
             // Orientation and offsets change what the labels need.
             .after = [](GraphObject& o) {
                 auto& axis = static_cast<GraphAxis&>(o);
                 // The edited mask may have arrived without a scaling bit, so the rule runs again
                 // before the layout is recalculated.
                 axis.applyScalingRule();
                 axis.RecalcLayout(GRM_Client);
             }},
            {.key = "AnnoBMask", .kind = K::BMask, .member = member<&GraphAxis::m_annoBMask>,
             .makeDefault = [] { return DovraData(0x2001805u); }, .flags = shared},
            {.key = "LabelBMask", .kind = K::BMask, .member = member<&GraphAxis::m_labelBMask>,
             .makeDefault = [] { return DovraData(0x80u); }, .flags = shared},
            {.key = "PenAxis", .kind = K::Pen, .member = member<&GraphAxis::m_penAxis>,
             .makeDefault = [] { return penData(0xE6E3E3); }, .caption = "Axis Pen",
             .description = "Common pen that will be used for all axis base lines", .flags = shared},
            {.key = "FontTitle", .kind = K::Font, .member = member<&GraphAxis::m_fontTitle>,
             .makeDefault = [] { return DovrauiRecord_ToData(DefaultTitleFont()); }, .caption = "Title Font",
             .description = "Common font that will be used for all axis titles", .recalc = GRM_Labels | GRM_Margins,
             .flags = font},
            {.key = "FontLabel1", .kind = K::Font,
             .member = GraphSettings_Element<GraphAxis, 5, &GraphAxis::m_fontLabel, 0>, .makeDefault = labelFont,
             .caption = "Labels Font", .description = "Common font that will be used for all axis value labels",
             .recalc = GRM_Labels | GRM_Margins, .flags = font},
            {.key = "FontLabel2", .kind = K::Font,
             .member = GraphSettings_Element<GraphAxis, 5, &GraphAxis::m_fontLabel, 1>, .makeDefault = labelFont,
             .recalc = GRM_Labels | GRM_Margins, .flags = font},
            {.key = "FontLabel3", .kind = K::Font,
             .member = GraphSettings_Element<GraphAxis, 5, &GraphAxis::m_fontLabel, 2>, .makeDefault = blankFont,
             .recalc = GRM_Labels | GRM_Margins, .flags = font},
            {.key = "FontLabel4", .kind = K::Font,
             .member = GraphSettings_Element<GraphAxis, 5, &GraphAxis::m_fontLabel, 3>, .makeDefault = blankFont,
             .recalc = GRM_Labels | GRM_Margins, .flags = font},
            {.key = "FontLabel5", .kind = K::Font,
             .member = GraphSettings_Element<GraphAxis, 5, &GraphAxis::m_fontLabel, 4>, .makeDefault = blankFont,
             .recalc = GRM_Labels | GRM_Margins, .flags = font},
            {.key = "PenAnno1", .kind = K::Pen, .member = member<&GraphAxis::m_penAnno1>,
             .makeDefault = [] { return penData(0xE6E3E3); }, .caption = "Primary Pen",
             .description = "Common pen that will be used to draw primary axis gridding, checks and tics",
             .flags = shared},
            {.key = "PenAnno2", .kind = K::Pen, .member = member<&GraphAxis::m_penAnno2>,
             .makeDefault = [] { return penData(0xEDEBEB); }, .caption = "Secondary Pen",
             .description = "Common pen that will be used to draw secondary axis gridding, checks and tics",
             .flags = shared},
            {.key = "TicAnno1", .kind = K::Int, .member = member<&GraphAxis::m_ticAnno1>,
             .makeDefault = [] { return DovraData(4); }, .caption = "Primary check size",
             .description = "Common size of primary axis checks and tics", .flags = shared},
            {.key = "TicAnno2", .kind = K::Int, .member = member<&GraphAxis::m_ticAnno2>,
             .makeDefault = [] { return DovraData(2); }, .caption = "Secondary check size",
             .description = "Common size of secondary axis checks and tics", .flags = shared},
            // A new limit needs a new scale, at once.
            {.key = "ManualLimitMin", .kind = K::Double, .member = member<&GraphAxis::m_manualLimitMin>,
             .makeDefault = [] { return DovraData(0.0); }, .caption = "Lower Limit",
             .description = "Lower manual scaling limit", .recalc = GRM_Scale,
             .after = [](GraphObject& o) { o.RecalcLayout(0); }},
            {.key = "ManualLimitMax", .kind = K::Double, .member = member<&GraphAxis::m_manualLimitMax>,
             .makeDefault = [] { return DovraData(0.0); }, .caption = "Upper Limit",
             .description = "Upper manual scaling limit", .recalc = GRM_Scale,
             .after = [](GraphObject& o) { o.RecalcLayout(0); }},
        },
        {
            {nullptr, "Axis Title", "Axis title details and display management"},
            {"Title"},
            {"StyleBMask", "Title Offset", "Common offset that will be used for all axis titles",
             {{"Left", 0x5000}, {"Centre", 0x9000}, {"Right", 0x11000}}},
            {"StyleBMask", "Labels Offset", "Global offset that will be used for all axis value labels",
             {{"Left", 0x80}, {"Centre", 0x100}, {"Right", 0x200}}},
            {"AnnoBMask", "Primary Annotation", kAnnoDescription1,
             {{"Grid", 0x1}, {"Internal Tics", 0x100}, {"External Tics", 0x10000}, {"Checks", 0x1000000}, {"None", 0}}},
            {"AnnoBMask", "Secondary Annotation", kAnnoDescription2,
             {{"Grid", 0x2}, {"Internal Tics", 0x200}, {"External Tics", 0x20000}, {"Checks", 0x2000000}, {"None", 0}}},
        },
    };
    return table;
}

// ---------------------------------------------------------------------------
// Properties in the data tree

DovraField GraphAxis::globalsFor(GraphObject* parent, const DovraField& ownNode)
{
    // The root object's common node wins if there is one.
    if (parent) {
        DovraField g = parent->GetRootObject()->r_GridPropsGlobal();
        if (g)
            return g;
    }
    // Next in line is the node the axis already holds, which also serves an axis without a parent.
    if (m_globals)
        return m_globals;
    // As a last resort the node is declared as an attribute of the axis' own node, so that an axis
    // standing alone still has a place for common settings.
    return ownNode.r_Attr().DeclareItem(QStringLiteral("Globals"));
}

// Makes sure that a scaling mode is chosen: a mask without any GAS_ScaleMask bit gets
// GAS_ScaleDynamic and keeps its other bits. Binding, pasting and an edit of StyleBMask can each
// bring in such a mask, so each is followed by this call.
void GraphAxis::applyScalingRule()
{
    if (!(GetStyle() & GAS_ScaleMask))
        m_styleBMask = GetStyle() | GAS_ScaleDynamic;
}

// Binding comes before the scaling rule, because the rule must see the mask as bound to the tree.
// The base class then receives the axis' own node instead of the caller's.
DovraField GraphAxis::CreateGridProps(GraphObject* parent, DovraField& node)
{
    // Only the first call declares the node; later calls go on with m_axisProps, whatever node
    // they are given.
    if (!m_axisProps)
        m_axisProps = node.DeclareItem(QStringLiteral("GraphAxis"));
    BindSettings(Settings(), m_axisProps);
    applyScalingRule();
    // Settings may have changed what the labels and the scale need.
    SetRecalcMask(GRM_Scale | GRM_Labels | GRM_Margins, 0);
    return GraphObject::CreateGridProps(parent, m_axisProps);
}

// The settings go under a "GraphAxis" child of the field, where PasteGridProps looks for them, so
// the two methods must agree on that name.
void GraphAxis::CopyGridProps(DovraField& field, int)
{
    CopySettings(Settings(), field.DeclareItem(QStringLiteral("GraphAxis")));
}

// A field without a "GraphAxis" child changes nothing: no setting is read, no recalculation is
// asked for and the base class is not called.
void GraphAxis::PasteGridProps(DovraField& field, int flag)
{
    const DovraField child = field.SelectItem(QStringLiteral("GraphAxis"));
    if (!child)
        return;
    PasteSettings(Settings(), child);
    applyScalingRule();
    // Pasted fonts, styles and limits make the present scale, labels and margins stale, so all
    // three are marked together.
    SetRecalcMask(GRM_Scale | GRM_Labels | GRM_Margins, 0);
    GraphObject::PasteGridProps(field, flag);
}

// The table is asked first, and a result other than 0 ends the search. Only an edit it does not
// take goes on to the base class.
int GraphAxis::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    if (const int taken = ApplySettingEdit(Settings(), edited))
        return taken;
    return GraphObject::UpdateGridProps(edited, flags);
}

int GraphAxis::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    return HandlePropertiesEdit(edited, wParam, lParam, m_guid, SPropsEditPolicy{}, [this](DovraField& field) {
        UpdateGridProps(field, 1);
        // The list is emptied before it is made again, since OnDAxisProperties returns at once
        // while the pane still shows the list of m_guid. Without this step the rows would not be
        // rebuilt from the edited settings.
        if (CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd())
            pane->EmptyPropList();
        OnDAxisProperties();
        InvalidateParentWnd();
        return 1;
    });
}

// ---------------------------------------------------------------------------
// Property pane

void GraphAxis::OnDAxisProperties()
{
    // Without a pane, or with this axis already showing, nothing happens, so asking twice does not
    // rebuild the list. Otherwise the list is created before it is filled, with SNK_Properties as
    // the code that brings edits back to On_VantroProperties.
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    if (!pane || pane->IsPropList(m_guid))
        return;
    pane->CreatePropList(this, m_guid, SNK_Properties);
    LatchWithQelpropsWnd(pane, nullptr);
    pane->ExpandAll(true);
}

// The command stays enabled even when there is no pane; the check mark alone tells whether the
// pane shows this axis.
void GraphAxis::OnUpdateDAxisProperties(VantroCmdUI& ui)
{
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    ui.Enable(true);
    ui.SetCheck(pane && pane->IsPropList(m_guid) ? 1 : 0);
}

// Opens the axis' list for another target: `owner` and `sinkCode` take the place of the axis and
// SNK_Properties, so edits are the owner's to handle. With `force` a list that is already showing
// is created again.
void GraphAxis::DoAxisProperties_(QelpeerTarget* owner, unsigned sinkCode, bool force)
{
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    if (!pane || (!force && pane->IsPropList(m_guid)))
        return;
    pane->CreatePropList(owner, m_guid, sinkCode);
    LatchWithQelpropsWnd(pane, nullptr);
}

// The row edits the item `mask` is bound to, so the mask must be bound to the data tree
// beforehand. Returns null if the pane supplies no row.
CMFCPropertyGridBnumProperty* GraphAxis::AddBMaskRow(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* group,
                                                     const DovraData& mask, const QString& title,
                                                     const QString& description, std::initializer_list<BMaskOption> options)
{
    CMFCPropertyGridBnumProperty* row = pane->AddItem_BNUM(group, mask.BoundItem(), title, description);
    if (!row)
        return nullptr;
    for (const BMaskOption& o : options)
        row->AddOptionBMask(QString::fromLatin1(o.text), o.bits);
    // Set after the options are in, so that the row already has its choices when it matches the
    // mask against them.
    row->SetBMask(mask.c_uint());
    return row;
}

// Gives null until CreateGridProps has set m_axisProps, as the rows edit items of that node.
CMFCPropertyGridProperty* GraphAxis::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    if (!pane || !m_axisProps)
        return nullptr;
    GetTitle();
    return AddSettingRows(Settings(), pane, parent);
}

// Builds rows straight from the common "GraphAxis" node of the object's root, with no axis and no
// settings table involved. Captions and descriptions repeat those in Settings(), so a change of
// wording is needed in both places. An item missing from the node simply gets no row.
CMFCPropertyGridProperty* GraphAxis::LatchWithQelpropsWnd(GraphObject* object, CQelpropertiesWnd* pane,
                                                          CMFCPropertyGridProperty* parent)
{
    if (!object || !pane)
        return nullptr;
    const DovraField globals = object->GetRootObject()->r_GridPropsGlobal();
    const DovraField node = globals.SelectItem(QStringLiteral("GraphAxis"));
    if (!node)
        return nullptr;
    auto item = [&](const char* key) { return node.SelectItem(QString::fromLatin1(key)); };
    CMFCPropertyGridProperty* first = pane->AddGroup_HEADING(parent, QStringLiteral("Axis, Titles and Labelling"),
                                                             QStringLiteral("Common axis, titles and labelling cosmetrics"));
    if (auto f = item("PenAxis"))
        pane->AddItem_PEN(first, f, QStringLiteral("Axis Pen"), QStringLiteral("Common pen that will be used for all axis base lines"));
    if (auto f = item("FontTitle"))
        pane->AddItem_FONTcrx(first, f, QStringLiteral("Title Font"), QStringLiteral("Common font that will be used for all axis titles"));
    if (auto f = item("FontLabel1"))
        pane->AddItem_FONTcrx(first, f, QStringLiteral("Labels Font"),
                              QStringLiteral("Common font that will be used for all axis value labels"));
    CMFCPropertyGridProperty* second = pane->AddGroup_HEADING(parent, QStringLiteral("Axis Gridding, Checks and Tics"),
                                                              QStringLiteral("Common vertical axis gridding, checks and tics"));
    if (auto f = item("PenAnno1"))
        pane->AddItem_PEN(second, f, QStringLiteral("Primary Pen"),
                          QStringLiteral("Common pen that will be used to draw primary axis gridding, checks and tics"));
    if (auto f = item("TicAnno1"))
        pane->AddItem(second, f, QStringLiteral("Primary check size"), QStringLiteral("Common size of primary axis checks and tics"));
    if (auto f = item("PenAnno2"))
        pane->AddItem_PEN(second, f, QStringLiteral("Secondary Pen"),
                          QStringLiteral("Common pen that will be used to draw secondary axis gridding, checks and tics"));
    if (auto f = item("TicAnno2"))
        pane->AddItem(second, f, QStringLiteral("Secondary check size"),
                      QStringLiteral("Common size of secondary axis checks and tics"));
    // Both headings hang under `parent`, but the caller gets only the first one back.
    return first;
}

// ---------------------------------------------------------------------------
// Context menu and commands

namespace GraphAxis_detail {

// The position in `items` matters: DoContextMenu picks a submenu by m_menuIndex, and the number in
// each text repeats that position. An entry inserted in the middle would shift the later axis
// kinds to the wrong menu.
QMenu* buildAxisMenu(QObject* owner, QWidget* parent)
{
    const VantroMenuItem sep{};
    const VantroMenuItem copy{ID_ObjectCopy, QStringLiteral("Copy"), {}};
    const VantroMenuItem paste{ID_ObjectPaste, QStringLiteral("Paste"), {}};
    const VantroMenuItem dyn{ID_ScaleDynamic, QStringLiteral("Dynamic Scaling"), {}};
    const VantroMenuItem ser{ID_ScaleSeries, QStringLiteral("DSeries Scaling"), {}};
    const VantroMenuItem man{ID_ScaleManual, QStringLiteral("Manual Scaling"), {}};
    const VantroMenuItem props{ID_AxisProperties, QStringLiteral("Properties..."), {}};
    // Same text as `props` under a different id; OnDAxisContextRange answers both by opening the
    // property pane.
    const VantroMenuItem logProps{ID_LogProperties, QStringLiteral("Properties..."), {}};
    // The last entry offers ID_ScaleDynamic as "Static Limits", so that choice runs the same
    // command as "Dynamic Scaling" in the other menus.
    const std::vector<VantroMenuItem> items = {
        {ID_DrawingAxis, QStringLiteral("DrawingAxis(0)"), {}},
        {0, QStringLiteral("PeriodAxis(1)"), {copy, paste, sep, {ID_PeriodProperties, QStringLiteral("Properties..."), {}}}},
        {0, QStringLiteral("LinearAxis(2)"), {dyn, ser, man, sep, copy, paste, sep, props}},
        {0, QStringLiteral("LogAxis(3)"), {dyn, ser, man, sep, copy, paste, sep, logProps}},
        {0, QStringLiteral("LogLinearAxis(4)"),
         {{ID_LogLinear, QStringLiteral("Linear"), {}}, {ID_LogLogarithmic, QStringLiteral("Logarithmic"), {}}, sep, dyn,
          ser, man, sep, copy, paste, sep, logProps}},
        {0, QStringLiteral("PFigurePeriodAxis(5)"), {copy, paste, sep, props}},
        {0, QStringLiteral("PFigureLinearAxis(6)"), {copy, paste, sep, props}},
        {0, QStringLiteral("StaticLinearAxis(7)"), {{ID_ScaleDynamic, QStringLiteral("Static Limits"), {}}, sep, copy, paste, sep, props}},
    };
    return VantroMenu_Build(items, owner, parent);
}

} // namespace GraphAxis_detail

// The menus of all axis kinds are built together on first use and kept in m_menu; each call then
// hands out the submenu for this axis.
QMenu* GraphAxis::DoContextMenu(QWidget* window, const QPoint&)
{
    if (!m_menu)
        m_menu = GraphAxis_detail::buildAxisMenu(window, nullptr);
    const QList<QAction*> actions = m_menu->actions();
    // An index outside the list gives no menu. Index 2 gives the submenu of "LinearAxis(2)", while
    // index 0 stands for a plain command that has no submenu to return.
    if (m_menuIndex < 0 || m_menuIndex >= actions.size())
        return nullptr;
    return actions[m_menuIndex]->menu();
}

// The scaling commands leave the switch to reach the recalculation and repaint below it. The
// property commands return early, because opening the pane changes nothing in the drawing.
void GraphAxis::OnDAxisContextRange(unsigned command)
{
    switch (command) {
    case ID_ScaleDynamic:
        // Each mode is passed along with GAS_ScaleMask, the same group of bits that
        // applyScalingRule tests, so the modes are handled as alternatives.
        SetStyle(GAS_ScaleDynamic, GAS_ScaleMask);
        break;
    case ID_ScaleSeries:
        SetStyle(GAS_ScaleSeries, GAS_ScaleMask);
        break;
    case ID_ScaleManual:
        SetStyle(GAS_ScaleManual, GAS_ScaleMask);
        break;
    case ID_LogProperties:
    case ID_AxisProperties:
        OnDAxisProperties();
        return;
    default:
        break;
    }
    SetRecalcMask(GRM_Scale | GRM_Client, 0);
    InvalidateParentWnd();
}

// The three scaling commands act as radio items, marked from the current style bits. An id without
// a case of its own is disabled here, ID_PeriodProperties and ID_LogLinear among them.
void GraphAxis::OnUpdateDAxisContextRange(VantroCmdUI& ui)
{
    const unsigned style = GetStyle();
    switch (ui.m_nID) {
    case ID_ScaleDynamic:
    case ID_ScaleSeries:
    case ID_ScaleManual: {
        const unsigned bit = ui.m_nID == ID_ScaleDynamic ? GAS_ScaleDynamic
                             : ui.m_nID == ID_ScaleSeries ? GAS_ScaleSeries : GAS_ScaleManual;
        ui.Enable(true);
        ui.SetRadio((style & bit) != 0);
        break;
    }
    case ID_LogProperties:
    case ID_AxisProperties:
        ui.Enable(true);
        break;
    default:
        ui.Enable(false);
        break;
    }
}

// Collects the settings in a fresh field and sends them off with the kind "GraphAxis" and the
// axis' tag. OnObjectPaste checks both before it accepts anything.
void GraphAxis::OnObjectCopy()
{
    DovraField field{QString()};
    CopyGridProps(field, 0);
    Copy2Clipboard(QStringLiteral("GraphAxis"), m_tag, field);
}

void GraphAxis::OnUpdateObjectCopy(VantroCmdUI& ui)
{
    ui.Enable(true);
}

// Runs inside Qelpevent_Guard, with the wait cursor up until the lambda ends. A missing clipboard
// format ends the paste quietly with the axis unchanged.
void GraphAxis::OnObjectPaste()
{
    Qelpevent_Guard(QStringLiteral("GraphAxis::OnObjectPaste"), [&] {
        CWaitCursor wait;
        const UINT format = Vantro_RegisterClipboardFormat(ClipboardFormatName());
        if (!format || !Vantro_IsClipboardFormatAvailable(format))
            return;
        DovraField tree = Vantro_Clipboard2Paste(GetParentWnd(), format);
        // Only axis settings copied from an axis of the same tag.
        if (tree && tree.GetName().compare(QLatin1String("GraphAxis"), Qt::CaseInsensitive) == 0
            && tree.r_data().c_wcsicmp(m_tag) == 0) {
            // The tree itself is named "GraphAxis" and carries the tag as its data; PasteGridProps
            // then looks one level down for the child of the same name that CopyGridProps made.
            PasteGridProps(tree, 0);
            InvalidateParentWnd();
        }
    });
}

// Goes by the kind and text of the last copy and does not read the clipboard; OnObjectPaste makes
// its own checks on the real content. The kind must match exactly, the tag in any letter case.
void GraphAxis::OnUpdateObjectPaste(VantroCmdUI& ui)
{
    const QString kind = LastCopiedKind();
    const QString text = LastCopiedText();
    ui.Enable(kind == QLatin1String("GraphAxis") && text.compare(m_tag, Qt::CaseInsensitive) == 0);
    QString caption = QStringLiteral("Paste");
    // The caption names what was copied even if it cannot be pasted here: a label with the text
    // "T1" gives "Paste (Label T1)" on a disabled item. A kind not listed leaves plain "Paste".
    if (!kind.isEmpty()) {
        if (kind == QLatin1String("GraphLabel"))
            caption = QStringLiteral("Paste (Label %1)").arg(text);
        else if (kind == QLatin1String("GraphDTools"))
            caption = QStringLiteral("Paste (DTool %1)").arg(text);
        else if (kind == QLatin1String("GraphDCurve"))
            caption = QStringLiteral("Paste (DCurve %1)").arg(text);
        else if (kind == QLatin1String("GraphAxis"))
            caption = QStringLiteral("Paste (Axis %1)").arg(text);
    }
    ui.SetText(caption);
}
