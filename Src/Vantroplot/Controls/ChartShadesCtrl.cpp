/*
 * Shows shade bands over a period axis and keeps each band as a binary record under the chart's
 * settings. AppendItem stores a record and posts it on the chart sink, and BCastItems posts the
 * stored ones again. A click or context menu remembers a band by key and tag, and later commands
 * look it up anew in the pane's private set. CreateGridProps has to come before bands are added,
 * because without m_shadeItems there is nowhere to store them. Edits made on the property pages
 * come back through On_VantroProperties, which routes them by the page that is open.
 */
#include "Controls/ChartShadesCtrl.h"

#include "Controls/ChartRefURLs.h"
#include "DovrauiWeb.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisLinear.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormShades.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/GraphAnnotationBase.h"
#include "ObjectModel/VantroplotCodes.h"
#include "ObjectModel/VantroplotMenus.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "DovrauiPrompt.h"
#include "Qelpevent.h"
#include "Vantrohub.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <cstring>

namespace ChartShadesCtrl_detail {

const QString kCreateModuleSH = QStringLiteral("ChartShadesCtrl::Create");
// Create attaches the shade set under this name, and selection, menu and click code find it by the
// same name, so they must agree.
const QString kPrivateSH = QStringLiteral("Private");

// The attributes of "ShadeItems": key, row title, row description, default.
struct AttrRowSH
{
    const char* key;
    const char* title;
    const char* description;
    const char* fallback;
};
// The order matters: CreateGridProps and On_VantroProperties pair row i with entry i of their own
// member arrays, so row 3, "WebRef", goes with m_webRef. A new or moved row needs the same change
// in both arrays.
constexpr AttrRowSH kAttrsSH[] = {
    {"ShadesTag", "Data Tag", "Brief shades description tag", ""},
    {"DataSource", "Data Source", "Originating PDSpace shades data source", ""},
    {"Description", "Description", "Shades data series description", "<Description>"},
    {"WebRef", "Web Reference", "Shades data series web reference", kShadesDefaultWebRef},
};

// A blank address is allowed and means no reference. Any other text must expand to something
// non-empty with the sample code "CODE"; the expansion is only a test and is thrown away.
bool usableWebRefSH(const QString& address)
{
    return address.trimmed().isEmpty() || !ChartRefURL_Expand(address, QStringLiteral("CODE")).isEmpty();
}

// Hit-test modes passed to the pane for a context click and for a button release.
constexpr int kHitContextSH = 2;
constexpr int kHitReleaseSH = 4;
// Positions of the submenus in the shades menu resource: 0 for the chart background, 1 for a band.
constexpr int kPopupChartSH = 0;
constexpr int kPopupItemSH = 1;

}   // namespace ChartShadesCtrl_detail

const Qelp_SNKMAP* ChartShadesCtrl::QelpeerSnkMap()
{
    // Built once on first use and chained to the base chart's map, so notifications without an
    // entry here can still be found there.
    static const Qelp_SNKMAP map(ChartCtrl::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_Properties, &ChartShadesCtrl::On_VantroProperties),
    });
    return &map;
}

// Sets the defaults the chart has before any settings are bound, and registers its commands. The
// two page ids are freshly created for each chart, which lets it tell its own property pages from
// those of another chart.
ChartShadesCtrl::ChartShadesCtrl(const QString& name)
    : ChartCtrl(QStringLiteral("Shades"), name),
      m_shadesTag(QString()),
      m_dataSource(QString()),
      m_description(QStringLiteral("<Description>")),
      m_webRef(QString::fromLatin1(kShadesDefaultWebRef)),
      m_pageId(QUuid::createUuid()),
      m_bandPageId(QUuid::createUuid())
{
    r_MainSeriesTag() = QStringLiteral("Shades");
    CommandMap().On(ID_ShadesLoad, [this] { OnLoadShades(); });
    CommandMap().OnUpdate(ID_ShadesLoad, [](VantroCmdUI& ui) { ui.Enable(true); });
    CommandMap().On(ID_ShadesChartProperties, [this] { OnShadesChartProperties(); });
    CommandMap().OnUpdate(ID_ShadesChartProperties,
                          [](VantroCmdUI& ui) { ui.Enable(CQelpropertiesWnd::GetDefaultWnd() != nullptr); });
    CommandMap().On(ID_ShadesItemProperties, [this] { OnShadesItemProperties(); });
    CommandMap().OnUpdate(ID_ShadesItemProperties,
                          [](VantroCmdUI& ui) { ui.Enable(CQelpropertiesWnd::GetDefaultWnd() != nullptr); });
    // One pass binds Enable and the other Disable; `on` is captured by value so that each handler
    // keeps its own 1 or 0.
    for (const int on : {1, 0}) {
        const unsigned id = on ? ID_ShadesItemEnable : ID_ShadesItemDisable;
        CommandMap().On(id, [this, on] { OnShadesItemEnable(on); });
        CommandMap().OnUpdate(id, [this, on](VantroCmdUI& ui) {
            GraphShadeItem* band = GetSelectedBand();
            ui.Enable(band != nullptr);
            // Exactly one of the two entries is marked for a selected band: with EoD at 1, Enable
            // compares true with true and Disable true with false. Without a band neither is
            // marked.
            ui.SetRadio(band && (band->GetEoD() != 0) == (on != 0));
        });
    }
}

ChartShadesCtrl::~ChartShadesCtrl() = default;

// --- Settings ---------------------------------------------------------------------------------------

DovraField ChartShadesCtrl::CreateGridProps(GraphObject* parent, DovraField& node)
{
    using namespace ChartShadesCtrl_detail;
    // An item that is already bound is kept, so a repeated call does not declare a second one.
    // With no item and no node, the members stay at their constructor values.
    if (!m_chartItem && node)
        m_chartItem = node.DeclareItem(GetUniqueTag(), DovraData(QStringLiteral("Shades")), 1);
    if (m_chartItem) {
        m_shadeItems = m_chartItem.DeclareItem(QStringLiteral("ShadeItems"));
        // Items an older layout kept beside the charts.
        if (node) {
            // Both names are deleted from the parent node. This chart's own "ShadeItems" lies one
            // level deeper, under m_chartItem, and is not touched.
            for (const QString& legacy : {QStringLiteral("*"), QStringLiteral("ShadeItems")})
                node.Delete(legacy);
        }
        DovraData* members[] = {&m_shadesTag, &m_dataSource, &m_description, &m_webRef};
        for (size_t i = 0; i < std::size(kAttrsSH); ++i) {
            const QString key = QString::fromLatin1(kAttrsSH[i].key);
            DovraField stored = m_shadeItems.r_Attr().SelectItem(key);
            // The type is tested first, so the address check reads text only from a value that
            // holds text. An attribute that is not stored yet raises neither flag.
            const bool badType = stored && stored.r_data().c_type() != DovraType_WStr;
            const bool badAddress = stored && !badType && key == QLatin1String("WebRef") &&
                                    !usableWebRefSH(stored.r_data().c_wstr());
            if (badType || badAddress) {
                DovraData value = stored.r_data();
                value = DovraData(QString::fromLatin1(kAttrsSH[i].fallback));
            }
            *members[i] = QString::fromLatin1(kAttrsSH[i].fallback);
            m_shadeItems.r_Attr().BindItem(key, *members[i], 0);
        }
        // Taken after the binding, so that it holds the address now in force; a refused edit
        // returns to this text.
        m_webRefAccepted = m_webRef.c_wstr();
    }
    // The base class gets the chart's own item as its node, not the parent's, so its settings go
    // beside "ShadeItems". This call is made even when that item is empty.
    ChartCtrl::CreateGridProps(parent, m_chartItem);
    return m_chartItem;
}

void ChartShadesCtrl::SetShadesTag(const QString& text)
{
    m_shadesTag = text;
}

void ChartShadesCtrl::SetDescription(const QString& text)
{
    m_description = text;
}

void ChartShadesCtrl::SetDataSource(const QString& text)
{
    m_dataSource = text;
}

// Fills the property pane with this chart's group first and the base chart's rows after it, and
// returns the heading of the first. Before settings are bound there are no stored attributes, so
// the group stays without rows.
CMFCPropertyGridProperty* ChartShadesCtrl::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    using namespace ChartShadesCtrl_detail;
    if (!pane)
        return nullptr;
    pane->SetComboTag(QStringLiteral("Shades Chart"));
    CMFCPropertyGridProperty* heading =
        pane->AddGroup_HEADING(parent, QStringLiteral("Shades Chart"), QStringLiteral("Shades Chart property management"));
    for (const AttrRowSH& r : kAttrsSH)
        if (const DovraField item = m_shadeItems ? m_shadeItems.r_Attr().SelectItem(QString::fromLatin1(r.key)) : DovraField())
            pane->AddItem(heading, item, QString::fromLatin1(r.title), QString::fromLatin1(r.description));
    ChartCtrl::LatchWithQelpropsWnd(pane, parent);
    return heading;
}

// --- Creation ----------------------------------------------------------------------------------------

bool ChartShadesCtrl::Create(unsigned style, const RECT& rect, QWidget* parent, unsigned id)
{
    using namespace ChartShadesCtrl_detail;
    const bool window = CreateChartWindow(QStringLiteral("ChartShadesCtrl_CLASSNAME"), QStringLiteral("ChartShadesCtrl"),
                                          style, rect, parent, id);
    // A failed window is reported but does not end the method: the pane, axes and shade set are
    // still built, and the caller learns of the failure from the return value.
    if (!window)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module(kCreateModuleSH)
            .Message("The shades chart window could not be created")
            .Cancel();
    Qelpevent_Guard(kCreateModuleSH, [&] {
        // The pane starts at 0,0 because it lies in the window's own coordinates; only the size
        // comes from `rect`. The absolute value allows for a rectangle given bottom first: a top
        // of 300 and a bottom of 50 give a height of -250, used as 250.
        const RECT paneRect = IsWindowless() || !window ? MakeRECT(800, 250, 0, 0)
                                                        : MakeRECT(0, 0, rect.Width(), std::abs(rect.Height()));
        auto* pane = new GraphForm(QStringLiteral("Shades"), &paneRect);
        SetGraphForm(pane);
        RegisterTarget(pane, QELP_REGID);
        DovraField node = m_chartItem;
        pane->CreateGridProps(this, node);
        pane->SetStyle(0x200, 0);

        auto* period = new GraphAxisPeriod(QStringLiteral("Period"), 7);
        period->SetStyle(0, 0x1020);
        period->SetAnnotations(3, 0);
        period->SetTitle(QString());
        pane->AttachAxis(period, GraphSide_Bottom);
        auto* top = new GraphAxis(QStringLiteral("Top"));
        top->SetStyle(0, 0x3020);
        pane->AttachAxis(top, GraphSide_Top);
        auto* values = new GraphAxisLinear(QStringLiteral("Shades"));
        values->SetStyle(0x2001, 0);
        values->SetTitle(QString());
        pane->AttachAxis(values, GraphSide_Left);
        pane->AttachAxis(new GraphAxis(QStringLiteral("Right")), GraphSide_Right);

        // The set refers to its axes by the names "Period" and "Right", so it is attached after
        // them. Renaming an axis above means changing the names here and in the EoDShades call.
        auto* shades = new GraphFormShades(kPrivateSH, true);
        pane->AttachShades(shades, QStringLiteral("Period"), QStringLiteral("Right"));
        // Gives up the creator's reference now that the set is attached to the pane; `shades` must
        // not be used after this.
        shades->Release();

        EoDShades(1, QStringLiteral("Period"), QStringLiteral("Right"));
        // Comes last, so that the stored bands are posted only when the pane and its private set
        // are in place.
        BCastItems(nullptr);
    });
    return window;
}

// --- Bands --------------------------------------------------------------------------------------------

bool ChartShadesCtrl::ReadBlob(const DovraField& child, ShadeItemBlob& blob) const
{
    const DovraData& value = child.r_data();
    if (value.c_type() == DovraType_Blob && value.c_size() == int(sizeof blob) && value.c_vBlob()) {
        std::memcpy(&blob, value.c_vBlob(), sizeof blob);
        return true;
    }
    Qelpevent::MakeEvent(Qelpevent::QelpeventError)
        .Module(QStringLiteral("ChartShadesCtrl::ReadBlob"))
        .Message(QStringLiteral("The shade band [%1] is not a 40-byte shade record").arg(child.GetName().left(100)))
        .Advice("The band is left as stored and not shown")
        .SetFParam(QStringLiteral("Type"), value.c_type())
        .SetFParam(QStringLiteral("Size"), qlonglong(value.c_size()))
        .Cancel();
    return false;
}

// Without a chart sink nothing is posted, but the stored record is unaffected, so a later
// BCastItems can still send it. The window handle goes along to tell which chart posted.
void ChartShadesCtrl::PostBand(unsigned action, const DovraField& payload, QelpeerTarget* to)
{
    if (!m_chartSink)
        return;
    PostVantroSink(m_chartSink, SNK_CtrlShades, to, &payload, WPARAM(action), LPARAM(GetHandle()));
}

// Returns the number of stored bands after the addition, so the third band gives 3, or 0 when no
// settings are bound. A new band starts enabled, through the 1 that ends the record.
int ChartShadesCtrl::AppendItem(const QString& tag, double begin, double end, double low, double high, COLORREF colour)
{
    if (!m_shadeItems)
        return 0;
    const ShadeItemBlob blob{begin, end, low, high, uint32_t(colour), 1};
    DovraField child = m_shadeItems.r_Desc().PushBack(tag, DovraData(&blob, qsizetype(sizeof blob), DovraType_Blob));
    // The attributes are declared before the post, so the payload already carries them. The tag is
    // also the child's name, which is how OnShadesItemEnable finds the record again.
    child.r_Attr().DeclareItem(QStringLiteral("ItemTag"), DovraData(tag), 1);
    child.r_Attr().DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("Description")), 1);
    PostBand(CtrlShades_Append, child);
    return m_shadeItems.GetCount();
}

void ChartShadesCtrl::ResetItems(const QString& name)
{
    // Every chart drops the bands of this source: a zeroed record named "*".
    const ShadeItemBlob none{};
    const DovraField all(QStringLiteral("*"), DovraData(&none, qsizetype(sizeof none), DovraType_Blob));
    // Posted whether or not settings are bound, and independently of how many bands are stored.
    PostBand(CtrlShades_Remove, all);
    if (m_shadeItems) {
        m_shadeItems.Truncate();
        // An empty name keeps the present name of the item.
        if (!name.isEmpty())
            m_shadeItems.r_name().c_name(name);
    }
    // Clearing the tag is enough to drop the selection, because GetSelectedBand tests it before it
    // looks at the key.
    m_selectedTag.clear();
}

// Sends every readable stored band to `to`, in stored order. ReadBlob serves only as a check here,
// since the stored field itself is posted; a malformed band is reported and skipped without
// stopping the rest. The result is 1 even when there is nothing to send.
unsigned ChartShadesCtrl::BCastItems(QelpeerTarget* to)
{
    if (!m_shadeItems)
        return 1;
    for (int i = 0; i < m_shadeItems.GetCount(); ++i) {
        const DovraField child = m_shadeItems.Child(i);
        ShadeItemBlob blob{};
        if (ReadBlob(child, blob))
            PostBand(CtrlShades_Append, child, to);
    }
    return 1;
}

// Searches the private set at each call instead of keeping a pointer, so a band removed since the
// click gives null and not a dangling pointer. Both parts must match: a band tagged "A" under key
// 1 is not taken for an "A" under key 2.
GraphShadeItem* ChartShadesCtrl::GetSelectedBand() const
{
    if (m_selectedTag.isEmpty() || !GetGraphForm())
        return nullptr;
    GraphFormShades* set = GetGraphForm()->SelectShades(ChartShadesCtrl_detail::kPrivateSH);
    if (!set)
        return nullptr;
    for (int i = 0; i < set->GetCount(); ++i) {
        GraphShadeItem* band = set->GetItemAt(i);
        if (band && band->GetSeriesTag() == m_selectedKey && band->GetItemTag() == m_selectedTag)
            return band;
    }
    return nullptr;
}

// Keeps only the band's identity, never the pointer; null clears the selection.
void ChartShadesCtrl::SelectBand(GraphShadeItem* band)
{
    m_selectedKey = band ? band->GetSeriesTag() : 0;
    m_selectedTag = band ? band->GetItemTag() : QString();
}

void ChartShadesCtrl::OnShadesItemEnable(int on)
{
    const QString module = on ? QStringLiteral("ChartShadesCtrl::OnShadesItemEnable")
                              : QStringLiteral("ChartShadesCtrl::OnShadesItemDisable");
    Qelpevent_Guard(module, [&] {
        GraphShadeItem* band = GetSelectedBand();
        if (!band)
            return;
        // The band on the pane changes first, then its stored record, and last the change is
        // posted.
        band->SetEoD(on);
        DovraField child = m_shadeItems ? m_shadeItems.SelectItem(band->GetItemTag()) : DovraField();
        ShadeItemBlob blob{};
        if (!child || !ReadBlob(child, blob))
            return;
        // The whole record was read first, so only the flag changes and the dates, levels and
        // colour are written back as they were.
        blob.enabled = on;
        child.r_data() = DovraData(&blob, qsizetype(sizeof blob), DovraType_Blob);
        PostBand(CtrlShades_Replace, child);
        InvalidateChart();
    });
}

// Asks before overwriting only when bands exist; any answer but Yes ends here. The load itself is
// only requested, with this window's handle as the reply address, and existing bands are not
// removed at this point.
void ChartShadesCtrl::OnLoadShades()
{
    if (m_shadeItems && m_shadeItems.GetCount() > 0 &&
        Vantro_MessageBox(QStringLiteral("Shades data items already exist, overwrite?"), QStringLiteral("USRecessions"),
                          MB_TASKMODAL | MB_ICONQUESTION | MB_YESNO, GetChartWindow()) != IDYES)
        return;
    if (m_chartSink)
        PostQelpeerSnc(m_chartSink, SNK_CtrlShadesLoad, WPARAM(GetHandle()), 0);
}

// --- Pages ---------------------------------------------------------------------------------------------

void ChartShadesCtrl::OnShadesChartProperties()
{
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    // A page that is already open is left alone, not rebuilt.
    if (!wnd || wnd->IsPropList(m_pageId) || !GetGraphForm())
        return;
    // The list must exist before rows are added to it. SNK_Properties is the code under which its
    // edits reach On_VantroProperties.
    CQelpropertiesWnd::CreatePropList(wnd, this, m_pageId, SNK_Properties);
    LatchWithQelpropsWnd(wnd, nullptr);
    wnd->ExpandAll();
}

void ChartShadesCtrl::OnShadesItemProperties()
{
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    GraphShadeItem* band = GetSelectedBand();
    if (!wnd || wnd->IsPropList(m_bandPageId) || !band)
        return;
    CQelpropertiesWnd::CreatePropList(wnd, this, m_bandPageId, SNK_Properties);
    // The band supplies its own rows, and edits to them are handed to the band selected at that
    // time.
    band->LatchWithQelpropsWnd(wnd, nullptr);
    wnd->ExpandAll();
}

// Returns 0 when there is no property window or no edited item, and 1 once an edit was handled for
// either of this chart's pages. An edit for another page goes to the base class, whose result is
// returned without the repaint below.
int ChartShadesCtrl::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    using namespace ChartShadesCtrl_detail;
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd || !edited)
        return 0;
    if (wnd->IsPropList(m_pageId)) {
        Qelpevent_Guard(QStringLiteral("ChartShadesCtrl::On_VantroProperties"), [&] {
            const QString name = edited->GetName();
            if (name == QLatin1String("?Whatever?"))
                return;
            DovraData* members[] = {&m_shadesTag, &m_dataSource, &m_description, &m_webRef};
            for (size_t i = 0; i < std::size(kAttrsSH); ++i) {
                if (name.compare(QLatin1String(kAttrsSH[i].key), Qt::CaseInsensitive) != 0)
                    continue;
                // A value that is not text counts as empty, which the first three attributes take
                // as it is; the web reference refuses it below.
                const QString text = edited->r_data().c_type() == DovraType_WStr ? edited->r_data().c_wstr() : QString();
                // Comparing addresses picks out the web reference row, the only one with a rule
                // for its text.
                if (members[i] == &m_webRef && (edited->r_data().c_type() != DovraType_WStr || !usableWebRefSH(text))) {
                    m_webRef = m_webRefAccepted;   // the edited item already holds the refused text
                    Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                        .Module(QStringLiteral("ChartShadesCtrl::On_VantroProperties"))
                        .Message(QStringLiteral("Not a web address: [%1]").arg(Vantro_WebAddressForMessage(text.left(200))))
                        .Advice("Only http and https addresses are kept")
                        .Cancel();
                    return;
                }
                *members[i] = members[i] == &m_webRef ? text.trimmed() : text;
                // The accepted address moves along with each good edit, so a later refusal returns
                // to the latest one. It is stored trimmed: an entry of spaces alone passes the
                // check and becomes empty.
                if (members[i] == &m_webRef)
                    m_webRefAccepted = m_webRef.c_wstr();
                return;
            }
            // A name outside the four attributes is offered to the chart first, and to the pane
            // only if the chart did not take it.
            if (!UpdateGridProps(*edited, 1) && GetGraphForm())
                GetGraphForm()->UpdateGridProps(*edited, 1);
        });
    } else if (wnd->IsPropList(m_bandPageId)) {
        if (GraphShadeItem* band = GetSelectedBand())
            band->UpdateGridProps(*edited, 1);
    } else {
        return ChartCtrl::On_VantroProperties(edited, wParam, lParam);
    }
    InvalidateChart();
    return 1;
}

// --- Clicks --------------------------------------------------------------------------------------------

void ChartShadesCtrl::HitTestAll(const QPoint& client, int mode)
{
    // Every kind of selection is set anew, also to null where nothing was hit, so no earlier pick
    // survives. The series test uses the context mode even on a button release; only markups and
    // axes follow `mode`.
    GraphForm* pane = GetGraphForm();
    SelectLabel(pane->SelectLabel(client));
    // A hit that is not a GraphDItem becomes null through the cast and clears the tool selection.
    SelectDTool(dynamic_cast<GraphDItem*>(pane->SelectDTools(0, client, 1)));
    SelectMarkup(pane->SelectMarkup(client, mode));
    SelectAxis(pane->SelectAxis(client, mode));
    SelectDSeries(pane->SelectDSeries(client, ChartShadesCtrl_detail::kHitContextSH));
}

QMenu* ChartShadesCtrl::OnContextMenu(const QPoint& screenPoint)
{
    using namespace ChartShadesCtrl_detail;
    return RunContextMenu(QStringLiteral("ChartShadesCtrl::OnContextMenu"),
                          IDR_SHADES_CHART_MENU, screenPoint, [&](const QPoint& client) {
        QMenu* shown = nullptr;
        // The selections are refreshed before the menu is chosen, because the choice and the
        // menu's commands depend on them.
        HitTestAll(client, kHitContextSH);
        SettleContextPick();
        GraphFormShades* set = GetGraphForm()->SelectShades(kPrivateSH);
        SelectBand(set ? set->GetItem(client) : nullptr);
        // A band wins over a label, and a label over the plain graph area. A click outside all
        // three leaves `shown` null. The label gets a copy of the point.
        QPoint at = client;
        if (GetSelectedBand())
            shown = VantroMenu_SubMenu(m_chartMenu.get(), kPopupItemSH);
        else if (GraphLabel* label = GetSelectedLabel())
            shown = label->DoContextMenu(this, at);
        else if (GetGraphForm()->GetClientRectGraph().PtInRect(client)) {
            shown = VantroMenu_SubMenu(m_chartMenu.get(), kPopupChartSH);
            // Only the chart's background menu has markup entries prepared.
            PrepareMarkupMenu(shown);
        }
        return shown;
    });
}

void ChartShadesCtrl::HitTestLButtonUp(const QPoint& point)
{
    using namespace ChartShadesCtrl_detail;
    // Without a property window a release has nothing to show, so the selections stay untouched
    // too. The point (-1, -1) is taken as no position.
    if (!CQelpropertiesWnd::GetDefaultWnd() || !GetGraphForm() || point == QPoint(-1, -1))
        return;
    Qelpevent_Guard(QStringLiteral("ChartShadesCtrl::OnLButtonUp"), [&] {
        HitTestAll(point, kHitReleaseSH);
        KeepTopPick();
        // Here a label or markup comes before a band, unlike in the context menu, where the band
        // is asked first. The early returns leave only the guarded block.
        if (GraphLabel* label = GetSelectedLabel()) {
            label->DoLabelProperties(this, SNK_Properties, false);
            return;
        }
        if (GetSelectedMarkup()) {
            OnMarkupProperties();
            return;
        }
        GraphFormShades* set = GetGraphForm()->SelectShades(kPrivateSH);
        // Selected before the page opens, because OnShadesItemProperties takes its band from the
        // selection. A release outside the graph and off every item empties the property window.
        SelectBand(set ? set->GetItem(point) : nullptr);
        if (GetSelectedBand())
            OnShadesItemProperties();
        else if (GetGraphForm()->GetClientRectGraph().PtInRect(point))
            OnShadesChartProperties();
        else
            CQelpropertiesWnd::EmptyDefaultWnd();
    });
}
