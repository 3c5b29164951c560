#include "CWSAdvisorScanView.h"
#include "WSOutput.h"
#include "CustomScanDateDlg.h"

#include "ChartFactory.h"
#include "ChartKinds.h"
#include "Vantroscript.h"

#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphObject.h"
#include "ObjectModel/GraphOHLCvsDSet.h"
#include "ObjectModel/VantroplotCodes.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiMessage.h"
#include "DovrauiModal.h"
#include "DovrauiPrompt.h"
#include "DovrauiRecords.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <utility>

namespace {

struct ScanViews {
    int open = 0;
    QPointer<CWSAdvisorScanView> active;
};
ScanViews g_scanViews;

// The chart object of the scan view: every chart it parents is windowless (the
// scanning flag), and the script's chart requests reach the view.
class ScanObject : public GraphObject
{
    QELP_DECLARE_SNKMAP()
public:
    explicit ScanObject(CWSAdvisorScanView& view) : GraphObject(nullptr, nullptr, 1), m_view(view)
    {
        SetObjectType(QStringLiteral("View"));
    }
    int On_ChartCtrl(DovraField* f, WPARAM w, LPARAM l) { return m_view.On_ChartCtrl(f, w, l); }
    int On_CtrlChart(DovraField*, WPARAM, LPARAM) { return 1; }
    int On_Properties(DovraField* f, WPARAM w, LPARAM l) { return m_view.On_VantroProperties(f, w, l); }

private:
    CWSAdvisorScanView& m_view;
};

const Qelp_SNKMAP* ScanObject::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(GraphObject::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_ChartCtrl, &ScanObject::On_ChartCtrl),
        Qelp_SNKMAP::On(SNK_CtrlChart, &ScanObject::On_CtrlChart),
        Qelp_SNKMAP::On(SNK_Properties, &ScanObject::On_Properties),
    });
    return &map;
}

// The view's brushes, in the order of its members: the two backgrounds below the
// view state's "Globals"/"GraphForm" (the charts of the stack bind the same
// items), then the summary brushes below its "Brushes".
struct ScanBrush {
    const char* key;
    const char* caption;
    const char* description;
    bool background;       // all zero (not filled) by default
    COLORREF colour = 0;   // a summary brush's default: solid, hatch 3, alpha 20, filled
};
constexpr ScanBrush kScanBrushes[] = {
    {.key = "IBGBrush", .caption = "Inner BackGround Brush",
     .description = "Common Chart Stack Brush used to paint all inner scan backgrounds", .background = true},
    {.key = "OBGBrush", .caption = "Outer BackGround Brush",
     .description = "Common Chart Stack Brush used to paint all outer scan backgrounds", .background = true},
    {.key = "BrushBullish", .caption = "Bullish Shades Brush",
     .description = "Common chart stack Brush used for bullish summary, all period units", .background = false,
     .colour = 0x00FF00},
    {.key = "BrushOBought", .caption = "Over Bought Brush",
     .description = "Common chart stack brush used for over bought summary, all period units", .background = false,
     .colour = 0x0000FF},
    {.key = "BrushSell", .caption = "Sell Brush",
     .description = "Common chart stack brush used for sell summary, all period units", .background = false,
     .colour = 0x0000FF},
    {.key = "BrushBearish", .caption = "Bearish Shades Brush",
     .description = "Common chart stack Brush used for bearish shade summary, all period units", .background = false,
     .colour = 0x3399FF},
    {.key = "BrushOSold", .caption = "Over Sold Brush",
     .description = "Common chart stack brush used for over sold summary, all period units", .background = false,
     .colour = 0xCC0099},
    {.key = "BrushBuy", .caption = "Buy Brush",
     .description = "Common chart stack brush used for buy summary, all period units", .background = false,
     .colour = 0x00C000},
};
constexpr int kInnerBrush = 0;
constexpr int kOuterBrush = 1;

DovraData DefaultBrush(const ScanBrush& b)
{
    return DovrauiRecord_ToData(b.background ? LOGBRUSHcrx{} : MakeLOGBRUSHcrx(BS_SOLID, b.colour, 3, 20, 1));
}

// Paints a widget's role with a brush that is switched on; otherwise the role
// is inherited again.
void ApplyBrush(QWidget* w, QPalette::ColorRole role, const DovraData& data)
{
    LOGBRUSHcrx brush;
    const bool on = data.c_type() == kDovraBlobType && data.c_size() == kLOGBRUSHcrxSize
                    && DovrauiRecord_FromData(data, brush) && brush.enabled;
    QPalette palette;
    if (on)
        palette.setBrush(role, LOGBRUSHcrx_ToQBrush(brush));
    w->setPalette(palette);
    if (role == QPalette::Window)
        w->setAutoFillBackground(on);
}

const QString kScanStepModule = QStringLiteral("CWSAdvisorScanView::OnBtnEAdvisorStep");
const QString kDropPyw = QString::fromLatin1(ScriptDrop::kPyw);
const QString kDropPys = QString::fromLatin1(ScriptDrop::kPys);

// A C integer literal (decimal, 0x hexadecimal, 0 octal) with an optional sign.
bool ParseCInteger(const QString& text, int& value)
{
    const QString t = text.trimmed();
    static const QRegularExpression form(QStringLiteral("^[+-]?(0[xX][0-9a-fA-F]+|0[0-7]*|[1-9][0-9]*)$"));
    if (!form.match(t).hasMatch())
        return false;
    bool ok = false;
    value = t.toInt(&ok, 0);
    return ok;
}

} // namespace

CWSAdvisorScanView::CWSAdvisorScanView(VantroMgr* workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_doc(workspace), m_guid(QUuid::createUuid())
{
    static_assert(std::size(kScanBrushes) == std::extent_v<decltype(m_brushes)>);
    ++g_scanViews.open;
    for (size_t i = 0; i < std::size(kScanBrushes); ++i)
        m_brushes[i] = DefaultBrush(kScanBrushes[i]);
    setAcceptDrops(true);
    m_object = new ScanObject(*this);
    m_stack = new GraphCStack(*m_object);
    m_stack->r_Category() = 1;
    m_stack->r_Kind() = 2;   // a scanner stack: the bridge offers QzScanner on it
    m_doc.onTitleChanged = [this](const QString& title) { setWindowTitle(title); };
    // The step holds this thread until its bars are read: the status line is shown
    // saying so before.
    m_doc.onReadWait = [this](const QString& dataset) {
        m_status = QStringLiteral("Reading %1").arg(dataset);
        updateStatus();
        m_statusBar->repaint();
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("ScanHeading"));
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setMargin(4);
    m_list = new QTableWidget(this);
    m_list->setObjectName(QStringLiteral("ScanResults"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_statusPane = new QLabel(m_statusBar);
    m_selPane = new QLabel(QStringLiteral("Selected"), m_statusBar);
    m_scanPane = new QLabel(QStringLiteral("Scanned"), m_statusBar);
    m_statusPane->setObjectName(QStringLiteral("ScanStatusPane"));
    m_selPane->setObjectName(QStringLiteral("ScanSelPane"));
    m_scanPane->setObjectName(QStringLiteral("ScanCountPane"));
    m_statusBar->addWidget(m_statusPane, 1);
    m_statusBar->addPermanentWidget(m_selPane);
    m_statusBar->addPermanentWidget(m_scanPane);
    layout->addWidget(m_heading);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_statusBar);
    // A left click anywhere in the window shows its properties.
    m_heading->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        SelectRow(row);
        QTimer::singleShot(0, this, [this] { OnCommand(ScanCmd::ViewScanChart); });
    });
    openScanChart = [](VantroMgr* ws, Qelpos pos) { Vantro_PostThreadMessage(WM_APP_VIEWSCANCHART, WPARAM(ws), LPARAM(pos)); };
}

CWSAdvisorScanView::~CWSAdvisorScanView()
{
    // A run still going is stopped; its end no longer reaches this view, and the
    // bridge finds the stack by its handle, so the script's later calls fail.
    if (m_running)
        ExpertAdvisor_Interrupt();
    --g_scanViews.open;
    if (g_scanViews.active == this)
        g_scanViews.active = nullptr;
    CQelpropertiesWnd::DetachDefaultWnd(m_object);
    if (QWidget* top = window(); top && top != this)
        Vantro_PostMessage(top, WM_APP_RIBBONCONTEXT, ID_CONTEXT_VIEW_ScriptScan, LPARAM(g_scanViews.open));
    if (m_workspace)
        m_workspace->DropTriggers(QelposAll, this);
    m_stack->RemoveAllChartCtrl();
    if (m_chartSink)
        m_object->CloseTargetSink(m_chartSink);
    if (m_axisSink)
        m_object->CloseTargetSink(m_axisSink);
    delete m_stack;
    m_object->Release();
}

int CWSAdvisorScanView::OpenViewCount()
{
    return g_scanViews.open;
}

CWSAdvisorScanView* CWSAdvisorScanView::ActiveView()
{
    return g_scanViews.active.data();
}

bool CWSAdvisorScanView::OpenDocument(const QString& path)
{
    if (!m_doc.OnOpenDocument(path))
        return false;
    // A folder its attached store no longer holds is said once (the walk's own
    // refusal, which opening otherwise only records), and no empty scan stands for it.
    const QString folder = m_doc.Node().r_Attr().SelectItem(WSKey::DatasetFolder).r_data().c_wstr();
    VantroMgr* store = folder.isEmpty() ? nullptr : WS_SelectDStore(Dovra_GetRootname(folder));
    if (store && store->GetRoot().SelectObject(folder).IsVoid()) {
        ClearQelpevent();
        if (m_doc.InitDatasetScan(folder) < 0 && GetQelpevent())
            Qelpevent_Guard(QStringLiteral("CWSAdvisorScanView::OnInitialUpdate"), [] { ThrowQelpevent(); });
        return false;
    }
    OnInitialUpdate();
    return true;
}

void CWSAdvisorScanView::OnInitialUpdate()
{
    Qelpevent_Guard(QStringLiteral("CWSAdvisorScanView::OnInitialUpdate"), [&] {
        setWindowTitle(m_doc.GetTitle());
        // The stack finds the view's chart sink through its target chain.
        m_object->RegisterTarget(m_stack, QELP_REGID);
        m_chartSink = m_object->CreateTargetSink(QStringLiteral("ChartCtrl_Sink"));
        for (unsigned code : {SNK_ChartCtrl, SNK_DToolItem, SNK_CtrlReplayPlay, SNK_CtrlChart})
            m_object->RegisterWithTargetSink(m_chartSink, code);
        m_axisSink = m_object->CreateTargetSink(QStringLiteral("AxisFormSync_Sink"));
        loadViewState();
        const DovraAttr attrs = m_doc.Node().r_Attr();
        attrs.DeclareItem(WSKey::EAdvisorScan, DovraData(QString()));
        m_folder = attrs.SelectItem(WSKey::DatasetFolder).r_data().c_wstr();
        resetScanStack();
        if (m_workspace && m_doc.Node())
            m_workspace->CreateTrigger(4, this, m_doc.Node().GetQelpos());
        // Opening runs nothing: the walk is set up, the script is not even read.
        if (!m_folder.isEmpty())
            m_position = m_doc.InitDatasetScan(m_folder);
        m_walkEnded = false;
        saveLayoutPeriodUnits(true);
        nullifyListCntrl();
        updateHeading();
    });
    updateStatus();
}

void CWSAdvisorScanView::loadViewState()
{
    const DovraAttr attrs = m_doc.Node().r_Attr();
    m_viewState = attrs.DeclareItem(QStringLiteral("CVantroOHLCvView"));
    // The view state carries the chart object's "Globals", which the stack's
    // charts share.
    m_object->CreateGridProps(nullptr, m_viewState);
    const DovraAttr state = m_viewState.r_Attr();
    m_periodUnits = std::clamp(state.DeclareItem(QStringLiteral("PeriodUnits"), DovraData(5)).r_data().c_int(), 1, 5);
    m_lookBack = state.DeclareItem(QStringLiteral("LBPeriods"), DovraData(6)).r_data().c_int();
    if (m_lookBack < 1 || m_lookBack > 99)
        m_lookBack = 6;
    m_scanDate = state.DeclareItem(QStringLiteral("ScanDATE"), DovraData(0.0)).r_data().c_double();
    // Stored brushes win (a user's edit survives the next opening); missing ones
    // are stored with the view's defaults.
    const DovraField form = m_object->r_GridPropsGlobal().DeclareItem(QStringLiteral("GraphForm"));
    const DovraField brushes = state.DeclareItem(QStringLiteral("Brushes"));
    for (size_t i = 0; i < std::size(kScanBrushes); ++i)
        (kScanBrushes[i].background ? form : brushes).BindItem(QString::fromLatin1(kScanBrushes[i].key), m_brushes[i]);
    applyBrushes();
}

DovraField CWSAdvisorScanView::BrushItem(const QString& key) const
{
    for (size_t i = 0; i < std::size(kScanBrushes); ++i)
        if (key.compare(QLatin1String(kScanBrushes[i].key), Qt::CaseInsensitive) == 0)
            return m_brushes[i].BoundItem();
    return DovraField();
}

void CWSAdvisorScanView::applyBrushes()
{
    ApplyBrush(m_list->viewport(), QPalette::Base, m_brushes[kInnerBrush]);
    ApplyBrush(m_heading, QPalette::Window, m_brushes[kOuterBrush]);
    update();
}

void CWSAdvisorScanView::OnScanViewProperties()
{
    Qelpevent_Guard(QStringLiteral("CWSAdvisorScanView::OnScanViewProperties"), [&] {
        CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
        if (!wnd || wnd->IsPropList(m_guid) || !m_doc.Node())
            return;
        CQelpropertiesWnd::CreatePropList(wnd, m_object, m_guid, SNK_Properties);
        fillProperties(*wnd);
    });
}

void CWSAdvisorScanView::DropPages()
{
    CQelpropertiesWnd::DetachDefaultWnd(m_object);
}

void CWSAdvisorScanView::refreshProperties()
{
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd || !wnd->IsPropList(m_guid))
        return;
    // The same list again: edits of the old rows still reach this view.
    CQelpropertiesWnd::CreatePropList(wnd, m_object, m_guid, SNK_Properties);
    fillProperties(*wnd);
}

void CWSAdvisorScanView::fillProperties(CQelpropertiesWnd& wnd)
{
    wnd.SetComboTag(QStringLiteral("Python Scanner"));
    const DovraField node = m_doc.Node();
    const DovraAttr attrs = node.r_Attr();
    CMFCPropertyGridProperty* scan =
        wnd.AddGroup_HEADING(nullptr, QStringLiteral("Python Scan"), QStringLiteral("Python scripted stock scanner"));
    wnd.AddGroup(scan, node.GetName(), QStringLiteral("Name"), QStringLiteral("Name assigned to scanner in the explorer tree"));
    // The node's texts, each only when the node has one (the document declares
    // the script's empty).
    const struct {
        const QString& key;
        const char* title;
        const char* description;
    } texts[] = {
        {WSKey::Description, "Description", "Scan description"},
        {WSKey::DatasetFolder, "Dataset Path", "Datastore path to primary scan dataset folder"},
        {WSKey::EAdvisorScan, "Scanner Path", "Scanner path to mapped python scan file"},
        {WSKey::EAdvisorFile, "Python Script", "Path to python scanning script"},
    };
    for (const auto& t : texts)
        if (const QString text = attrs.SelectItem(t.key).r_data().c_wstr(); !text.isEmpty())
            wnd.AddGroup(scan, text, QString::fromLatin1(t.title), QString::fromLatin1(t.description));
    CMFCPropertyGridProperty* background = wnd.AddGroup_HEADING(
        nullptr, QStringLiteral("Cosmetics - Background"), QStringLiteral("Expert Scanning (ES) background cosmetics"));
    CMFCPropertyGridProperty* shades = wnd.AddGroup_HEADING(
        nullptr, QStringLiteral("Cosmetics - Shades"), QStringLiteral("Custom Scanning Advisor (CSA) shading cosmetics"));
    for (size_t i = 0; i < std::size(kScanBrushes); ++i) {
        const ScanBrush& b = kScanBrushes[i];
        wnd.AddItem_BRUSHcrx(b.background ? background : shades, m_brushes[i].BoundItem(), QString::fromLatin1(b.caption),
                             QString::fromLatin1(b.description));
    }
    wnd.ExpandAll();
}

int CWSAdvisorScanView::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    // Only edits of this view's own list, even when the window shows another now.
    if (!edited || !CQelpropertiesWnd::IsEditOfList(wParam, lParam, m_guid))
        return 0;
    // The rows write the bound items, which the brushes share: the backgrounds
    // are painted again (the charts of the stack read the same items).
    const QString name = edited->GetName();
    if (name.compare(QLatin1String(kScanBrushes[kInnerBrush].key), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String(kScanBrushes[kOuterBrush].key), Qt::CaseInsensitive) == 0)
        applyBrushes();
    return 1;
}

void CWSAdvisorScanView::saveLayoutPeriodUnits(bool reset)
{
    if (reset)
        m_chartLayout.Truncate();
    m_chartLayout.r_Attr()
        .DeclareItem(QStringLiteral("CVantroOHLCvView"))
        .r_Attr()
        .DeclareItem(QStringLiteral("VantroChartView"))
        .r_Attr()
        .DeclareItem(QStringLiteral("PeriodUnits"), DovraData(m_periodUnits), 1);
}

void CWSAdvisorScanView::resetScanStack()
{
    m_stack->RemoveAllChartCtrl();
    m_priceChart = nullptr;
    m_stack->SwapPeriodUnits(m_periodUnits);
    m_stack->r_LBPeriods() = m_lookBack;
    m_stack->r_OperativeDate() = m_scanDate;
    m_stack->r_Comments().clear();
    saveLayoutPeriodUnits(true);
}

void CWSAdvisorScanView::nullifyListCntrl()
{
    m_list->clear();
    m_list->setRowCount(0);
    m_results.clear();
    m_list->setColumnCount(2);
    m_list->setHorizontalHeaderLabels({QStringLiteral("StockCode"), QStringLiteral("Comments")});
    m_list->setColumnWidth(0, 60);
    m_list->setColumnWidth(1, 300);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_commentsColumn = 1;
    for (ScanChart& c : m_charts) {
        c.column = -1;
        for (ScanDSeries& s : c.series)
            s.column = -1;
    }
    m_status = m_doc.BarSetPath() + QStringLiteral("[]");
}

void CWSAdvisorScanView::updateHeading()
{
    const DovraAttr attrs = m_doc.Node().r_Attr();
    const QString description = attrs.SelectItem(WSKey::Description).r_data().c_wstr();
    m_heading->setText(QStringLiteral("%1  %2\nFolder: %3\nScript: %4\nReference date: %5")
                           .arg(m_doc.Node().GetName(), description, m_folder, m_doc.ScanScriptPath(),
                                CommandText(ScanCmd::RefDate)));
}

void CWSAdvisorScanView::updateStatus()
{
    m_statusPane->setText(m_status);
    m_selPane->setText(QStringLiteral("Sel %1").arg(m_selected));
    m_selPane->setEnabled(m_selected > 0);
    QString scanned = QStringLiteral("Scan %1").arg(m_scanned);
    if (m_failed > 0)
        scanned += QStringLiteral(" (%1 failed)").arg(m_failed);
    if (m_walkEnded)
        scanned += QStringLiteral(" done");
    m_scanPane->setText(scanned);
    m_scanPane->setEnabled(m_scanned > 0);
}

bool CWSAdvisorScanView::canStep()
{
    if (m_position >= 0)
        return true;
    if (m_walkEnded) {
        m_status = QStringLiteral("The scan is done: Rewind starts it anew");
    } else if (m_folder.isEmpty()) {
        m_status = QStringLiteral("No data set folder is set for this scan");
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(kScanStepModule)
            .Message(QStringLiteral("No data set folder is set for scan [%1]").arg(m_doc.Node().GetName()))
            .Advice(QStringLiteral("Give it one with \"Set as Scan Item\" on a folder of an attached data store"))
            .Cancel(true);
    } else {
        // The walk could not be set up before (its store was not attached then, say):
        // it is set up now, or its refusal is said again.
        m_doc.ResetDatasetScan();
        ClearQelpevent();
        m_position = m_doc.InitDatasetScan(m_folder);
        if (m_position < 0) {
            m_status = QStringLiteral("The scan's folder [%1] cannot be scanned").arg(m_folder);
            if (GetQelpevent())
                Qelpevent_Guard(kScanStepModule, [] { ThrowQelpevent(); });
        }
    }
    if (m_position < 0)
        m_stepsAsked = 0;
    updateStatus();
    return m_position >= 0;
}

void CWSAdvisorScanView::OnBtnEAdvisorStep()
{
    if (!canStep())
        return;
    // One step at a time: the bridge serves the running script's chart calls from
    // this thread's event loop, where a second Step can arrive. It is kept and taken
    // once the step in progress has ended; under Run Auto the next step comes anyway.
    if (m_running || m_stepWanted) {
        if (!m_auto) {
            ++m_stepsAsked;
            m_status = m_stepsAsked == 1 ? QStringLiteral("The next step follows the step in progress")
                                         : QStringLiteral("%1 steps follow the step in progress").arg(m_stepsAsked);
            updateStatus();
        }
        return;
    }
    takeStep();
}

void CWSAdvisorScanView::takeStep()
{
    if (m_position < 0 || m_running)
        return;
    // The program runs one script at a time: while another's run is in progress (a
    // chart's, another scan's) the step waits for its end and takes no data set it
    // could not run.
    if (ExpertAdvisor_IsRunning()) {
        m_status = QStringLiteral("Waiting for another script's run to end");
        updateStatus();
        if (!std::exchange(m_stepWanted, true))
            ExpertAdvisor_WhenFree(this, [this] {
                if (std::exchange(m_stepWanted, false))
                    takeStep();
            });
        return;
    }
    m_stepWanted = false;
    std::optional<Qelpevent> failed = Qelpevent_Capture(kScanStepModule, [&] {
        m_stack->ClearEnvironmentals();
        // The script is read before the walk moves on, so a script that cannot be
        // read takes no data set from the walk.
        if (m_script.isEmpty()) {
            m_script = m_doc.LoadScanScript(&m_scriptFile);
            m_stack->r_Instance() = 0;
            m_runCount = 0;
            m_stack->ClearEALocks();
        }
        DovraField dataset;
        m_position = m_doc.GetNextScanDataset(dataset);
        if (m_position < 0) {
            // Every data set of the folder was scanned: the walk is over, by Step or Run Auto alike.
            m_walkEnded = true;
            m_auto = false;
            m_stepsAsked = 0;
            return;
        }
        ++m_scanned;
        // The stack reads the stock's code and name from a detached copy, so the
        // store's data set is never touched by a scan.
        DovraField stock(dataset.GetName());
        stock.r_Attr().DeclareItem(QStringLiteral("StockName"),
                                   dataset.r_Attr().SelectItem(QStringLiteral("StockName")).r_data());
        m_stack->ResetStock(stock);
        m_stack->LatchOHLCvsDSet(m_doc.OHLCvsDSetFactory());
        // A selection belongs to the stock it was made for.
        m_stack->ES_Selected(0);
        m_stack->r_Instance() = m_runCount;
        if (!ExpertAdvisor_Start(*m_stack, m_script, ExpertAdvisorKind::Scan, this,
                                 [this](const ExpertAdvisorEnd& end) { onRunEnded(end); }, m_scriptFile,
                                 WS_OutputScriptPrinted))
            ThrowQelpevent();
        m_running = true;
    });
    // A step that fails outside the script's run on its bars (no script set, one not
    // mapped or unreadable) would fail alike for every data set: Run Auto ends before
    // its one report, the steps asked for after it are not taken, and Step and Rewind
    // stay as they were.
    if (failed) {
        m_auto = false;
        m_stepsAsked = 0;
        failed->Cancel(true);
    }
    updateStatus();
    if (!m_running && m_auto && m_position >= 0)
        continueAuto();
}

void CWSAdvisorScanView::onRunEnded(const ExpertAdvisorEnd& end)
{
    m_running = false;
    if (end.succeeded) {
        ++m_runCount;
        recordCharts();
        stockScanUpdate();
    } else {
        ++m_failed;
        Qelpevent e = end.failure ? *end.failure
                                  : Qelpevent::MakeEvent(Qelpevent::QelpeventError).Message(QStringLiteral("Scan script failed"));
        e.SetFParam(QStringLiteral("strDataset"), m_doc.CurrentDatasetPath());
        // Every failure is written out; under Run Auto only the first is shown as
        // well, so a failing script cannot bury the user in reports.
        WS_OutputScriptFailure(e, end.trace);
        if (!m_auto || m_failed == 1)
            e.Cancel();
        m_status = m_doc.BarSetPath() + QStringLiteral("[") + m_stack->GetStockCode() + QStringLiteral("]");
    }
    updateStatus();
    applyPending();
    if (m_running || m_stepWanted)
        return;   // a step started meanwhile (a report's dialog let the user give one)
    if (m_auto && m_position >= 0) {
        continueAuto();
    } else if (m_stepsAsked > 0) {
        --m_stepsAsked;
        OnBtnEAdvisorStep();
    }
}

void CWSAdvisorScanView::continueAuto()
{
    // Steps run back to back; once 50 ms have passed the event loop runs first.
    if (m_slice.isValid() && m_slice.elapsed() < ScanCmd::kAutoSliceMs) {
        takeStep();
        return;
    }
    if (m_autoQueued)
        return;
    m_autoQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_autoQueued = false;
        m_slice.start();
        if (!m_auto || m_position < 0)
            m_auto = false;
        else if (!m_running && !m_stepWanted)
            takeStep();
    });
}

void CWSAdvisorScanView::OnRunAuto()
{
    if (!canStep())
        return;
    // Run Auto takes the steps asked for before it as well.
    m_stepsAsked = 0;
    m_auto = true;
    m_slice.start();
    if (!m_running && !m_stepWanted)
        takeStep();
}

void CWSAdvisorScanView::recordCharts()
{
    for (ChartCtrl* c = m_stack->GetHeadChartCtrl(); c; c = c->GetNextChart()) {
        const QString type = c->GetChartType();
        bool known = false;
        for (const ScanChart& r : m_charts)
            known = known || r.name.compare(type, Qt::CaseInsensitive) == 0;
        if (known)
            continue;
        ScanChart record{type, c, -1, {}};
        c->SetEALocks(0, EALock_Created);
        if (GraphForm* form = c->GetGraphForm())
            for (int pos = form->EnumDSeries(); pos;)
                if (GraphDSeries* s = form->GetNextDSeries(pos)) {
                    s->SetEALocks(0, EALock_Created);
                    record.series.push_back({s->GetTag(), s, -1});
                }
        m_charts.push_back(std::move(record));
    }
}

int CWSAdvisorScanView::insertColumn(const QString& title)
{
    // Just before "Comments", which stays last.
    const int column = m_commentsColumn;
    m_list->insertColumn(column);
    m_list->setHorizontalHeaderItem(column, new QTableWidgetItem(title));
    m_list->setColumnWidth(column, 60);
    ++m_commentsColumn;
    return column;
}

void CWSAdvisorScanView::stockScanUpdate()
{
    Qelpevent_Guard(QStringLiteral("CWSAdvisorScanView::StockScanUpdate"), [&] {
        m_status = m_doc.BarSetPath() + QStringLiteral("[") + m_stack->GetStockCode() + QStringLiteral("]");
        int row = -1;
        if (m_stack->GetSelectedShade() != 0) {
            ++m_selected;
            row = m_list->rowCount();
            m_list->insertRow(row);
            m_results.push_back({m_stack->GetStockCode(), m_doc.CurrentDatasetPath()});
            auto* code = new QTableWidgetItem(m_stack->GetStockCode());
            code->setData(Qt::UserRole, int(m_results.size() - 1));
            m_list->setItem(row, 0, code);
            m_list->setItem(row, m_commentsColumn, new QTableWidgetItem(m_stack->r_Comments()));
        }
        for (ScanChart& c : m_charts) {
            if (c.column < 0)
                c.column = insertColumn(QStringLiteral("%1\nChart").arg(c.name));
            if (row >= 0 && c.chart && !c.chart->r_Environment().isEmpty())
                m_list->setItem(row, c.column, new QTableWidgetItem(c.chart->r_Environment()));
            for (ScanDSeries& s : c.series) {
                if (s.column < 0)
                    s.column = insertColumn(QStringLiteral("\n%1").arg(s.tag));
                if (row >= 0 && s.series && !s.series->r_Summary().isEmpty())
                    m_list->setItem(row, s.column, new QTableWidgetItem(s.series->r_Summary()));
            }
        }
        // Columns inserted before "Comments" moved it: keep each record's index current.
        int column = 1;
        for (ScanChart& c : m_charts) {
            c.column = column++;
            for (ScanDSeries& s : c.series)
                s.column = column++;
        }
    });
}

void CWSAdvisorScanView::applyPending()
{
    const unsigned pending = m_pending;
    m_pending = 0;
    // Run Auto given after a Pause or Rewind (which ended it) goes on after them.
    const bool autoAfter = m_auto;
    if (pending & PendScript)
        OnAppSetScanPythonScript(m_pendingScript);
    if (pending & PendFolder)
        OnAppSetScanDataset(m_pendingFolder);
    if (pending & PendRewind)
        rewind();
    else if (pending & PendPause)
        pause();
    m_auto = autoAfter && m_position >= 0;
    if (autoAfter)
        m_slice.start();
}

void CWSAdvisorScanView::OnBtnEAdvisorPause()
{
    // Steps asked for before the Pause are not taken; a step waiting for another
    // script's run neither.
    m_auto = false;
    m_stepsAsked = 0;
    m_stepWanted = false;
    if (m_running) {
        m_pending |= PendPause;
        return;
    }
    pause();
}

void CWSAdvisorScanView::pause()
{
    Qelpevent_Guard(QStringLiteral("CWSAdvisorScanView::OnBtnEAdvisorPause"), [&] {
        m_auto = false;
        m_doc.ResetDatasetScan();
        m_script.clear();
        m_position = m_folder.isEmpty() ? -1 : m_doc.InitDatasetScan(m_folder);
        m_walkEnded = false;
        updateHeading();
    });
    updateStatus();
}

void CWSAdvisorScanView::OnBtnEAdvisorRewind()
{
    m_auto = false;
    m_stepsAsked = 0;
    m_stepWanted = false;
    if (m_running) {
        m_pending |= PendRewind;
        return;
    }
    rewind();
}

void CWSAdvisorScanView::rewind()
{
    Qelpevent_Guard(QStringLiteral("CWSAdvisorScanView::OnBtnEAdvisorRewind"), [&] {
        m_auto = false;
        m_charts.clear();
        resetScanStack();
        nullifyListCntrl();
        m_doc.ResetDatasetScan();
        m_script.clear();
        m_position = m_folder.isEmpty() ? -1 : m_doc.InitDatasetScan(m_folder);
        m_walkEnded = false;
        m_scanned = m_selected = m_failed = 0;
        // The generated scan charts go with the results.
        DovraField node = m_doc.Node();
        while (node.GetCount() > 0) {
            const DovraField child = node.Child(0);
            if (m_workspace)
                m_workspace->TriggerDELETE(child);
            node.Delete(child.GetName());
        }
        updateHeading();
    });
    updateStatus();
}

void CWSAdvisorScanView::OnAppSetScanPythonScript(const QString& scriptPath)
{
    if (m_running) {
        m_pending |= PendScript;
        m_pendingScript = scriptPath;
        return;
    }
    Qelpevent_Guard(QStringLiteral("CWSAdvisorScanView::OnAppSetScanPythonScript"), [&] {
        m_doc.AttachNewScanScript(scriptPath);
        m_script.clear();
        updateHeading();
    });
    refreshProperties();
}

void CWSAdvisorScanView::OnDropScript(const QString& scriptPath)
{
    OnAppSetScanPythonScript(scriptPath);
    OnBtnEAdvisorRewind();
}

void CWSAdvisorScanView::OnAppSetScanDataset(const QString& folderPath)
{
    if (m_running) {
        m_pending |= PendFolder;
        m_pendingFolder = folderPath;
        return;
    }
    setFolder(folderPath);
}

void CWSAdvisorScanView::setFolder(const QString& folder)
{
    Qelpevent_Guard(QStringLiteral("CWSAdvisorScanView::OnAppSetScanDataset"), [&] {
        m_folder = folder;
        m_doc.Node().r_Attr().DeclareItem(WSKey::DatasetFolder, DovraData(folder), 1);
        m_doc.ResetDatasetScan();
        saveLayoutPeriodUnits(true);
        m_position = m_doc.InitDatasetScan(folder);
        m_walkEnded = false;
        updateHeading();
    });
    refreshProperties();
}

void CWSAdvisorScanView::OnDataPeriod(int unit)
{
    Qelpevent_Guard(QStringLiteral("CWSAdvisorScanView::OnDataPeriod"), [&] {
        if (unit < 1 || unit > 5)
            return;
        m_periodUnits = unit;
        m_viewState.r_Attr().DeclareItem(QStringLiteral("PeriodUnits"), DovraData(unit), 1);
        m_stack->SwapPeriodUnits(unit);
        m_object->SetRecalcMask(0x4800040, 0);
    });
}

bool CWSAdvisorScanView::SetLookBack(const QString& text)
{
    int value = 0;
    if (!ParseCInteger(text, value) || value < 1 || value > 99)
        return false;
    m_lookBack = value;
    m_viewState.r_Attr().DeclareItem(QStringLiteral("LBPeriods"), DovraData(value), 1);
    m_stack->r_LBPeriods() = value;
    return true;
}

void CWSAdvisorScanView::SetScanDATE(double date)
{
    // Days are the framework's day numbers (1899-12-30 is 0); today and later
    // mean "Today" (0.0).
    const QDate today = QDate::currentDate();
    const double todayNumber = double(QDate(1899, 12, 30).daysTo(today));
    const double day = std::floor(date);
    m_scanDate = (date <= 0.0 || day >= todayNumber) ? 0.0 : date;
    m_viewState.r_Attr().DeclareItem(QStringLiteral("ScanDATE"), DovraData(m_scanDate), 1);
    m_stack->r_OperativeDate() = m_scanDate;
    updateHeading();
}

void CWSAdvisorScanView::SelectRow(int row)
{
    if (row < 0 || row >= m_list->rowCount())
        m_list->clearSelection();
    else
        m_list->selectRow(row);
}

QStringList CWSAdvisorScanView::ListedCodes() const
{
    QStringList codes;
    for (int r = 0; r < m_list->rowCount(); ++r)
        codes << (m_list->item(r, 0) ? m_list->item(r, 0)->text() : QString());
    return codes;
}

void CWSAdvisorScanView::OnStockChartView()
{
    Qelpevent_Guard(QStringLiteral("CWSAdvisorScanView::OnStockChartView"), [&] {
        const int row = m_list->currentRow();
        const QTableWidgetItem* item = row >= 0 ? m_list->item(row, 0) : nullptr;
        if (!item)
            return;
        const int index = item->data(Qt::UserRole).toInt();
        if (index < 0 || index >= int(m_results.size()))
            return;
        const ScanResult& result = m_results[size_t(index)];
        saveLayoutPeriodUnits(false);
        const QString name = QStringLiteral("[%1]%2").arg(m_doc.Node().GetName(), result.code);
        const DovraField node = m_doc.Node();
        const bool existed = node.Exists(name);
        DovraField chart = node.DeclareItem(name);
        if (!existed) {
            // The whole layout: the charts' own settings are its items, without
            // which the chart would open with no price chart.
            chart.r_Attr() = m_chartLayout.r_Attr();
            chart.r_Desc() = m_chartLayout.r_Desc();
            if (m_workspace)
                m_workspace->TriggerINSERT(chart);
        }
        const DovraAttr attrs = chart.r_Attr();
        attrs.DeclareItem(WSKey::Charts, DovraData(QString()));
        attrs.DeclareItem(WSKey::EAscan, DovraData(QString()));
        attrs.DeclareItem(WSKey::Description, DovraData(QStringLiteral("Generated by [] scan script")));
        attrs.DeclareItem(QStringLiteral("CopyrightStamp"), DovraData(QStringLiteral("Your Copyright")));
        attrs.DeclareItem(WSKey::DataSetPath, DovraData(result.path));
        if (openScanChart)
            openScanChart(m_workspace, chart.GetQelpos());
    });
}

ChartCtrl* CWSAdvisorScanView::createChartCtrl(const QString& keyword)
{
    ChartFactoryContext ctx;
    ctx.owner = m_object;
    ctx.target = m_object;
    ctx.chartNode = m_chartLayout;
    // The charts inherit the scanning flag from the view's object: Create builds
    // their panes and series but no window; they exist only for the script.
    ctx.parent = this;
    ctx.nextId = &m_nextId;
    ctx.periodUnits = m_periodUnits;
    ctx.priceChart = &m_priceChart;
    return ChartFactory_CreateChartCtrl(ctx, keyword, keyword);
}

int CWSAdvisorScanView::On_ChartCtrl(DovraField* field, WPARAM, LPARAM)
{
    if (!field)
        return 1;
    Qelpevent_Guard(QStringLiteral("CWSAdvisorScanView::On_ChartCtrl"), [&] {
        const DovraField items = *field;
        for (int i = 0; i < items.GetCount(); ++i) {
            const DovraField item = items.Child(i);
            if (item.GetName().compare(QLatin1String("CreateChartCtrl"), Qt::CaseInsensitive) != 0)
                continue;
            const QString keyword = item.r_data().c_wstr();
            if (ChartCtrl* chart = createChartCtrl(keyword)) {
                m_stack->AddTailChartCtrl(chart);
                chart->SetEALocks(0, EALock_Created);
                chart->SetRecalcMask(0, 0x50);
            }
        }
    });
    return 1;
}

bool CWSAdvisorScanView::Shows(WPARAM wParam, LPARAM lParam) const
{
    return m_doc.Node() && wParam == WPARAM(m_workspace) && Qelpos(lParam) == m_doc.Node().GetQelpos();
}

bool CWSAdvisorScanView::OnCommand(int id)
{
    using namespace ScanCmd;
    if (id >= PeriodFirst && id <= PeriodLast) {
        OnDataPeriod(id - PeriodFirst + 1);
        return true;
    }
    switch (id) {
    case Step: OnBtnEAdvisorStep(); return true;
    case RunAuto: OnRunAuto(); return true;
    case Pause: OnBtnEAdvisorPause(); return true;
    case Rewind: OnBtnEAdvisorRewind(); return true;
    case ViewScanChart: OnStockChartView(); return true;
    case RefDate: {
        CustomScanDateDlg dlg(m_scanDate, this);
        if (dlg.DoModal() == IDOK)
            SetScanDATE(dlg.Date());
        return true;
    }
    case ScanProperties: OnScanViewProperties(); return true;
    default: return false;
    }
}

bool CWSAdvisorScanView::OnUpdateCommand(int id, bool& enabled, bool& checked)
{
    using namespace ScanCmd;
    const bool settable = m_position <= 0 && m_list->rowCount() == 0 && !m_running;
    if (id >= PeriodFirst && id <= PeriodLast) {
        enabled = settable;
        checked = id - PeriodFirst + 1 == m_periodUnits;
        return true;
    }
    switch (id) {
    // Offered while there is a walk to take a step of, or one to set up again; a Step
    // given while a step runs follows it, Run Auto goes on from it.
    case Step:
    case RunAuto: enabled = !m_auto && (m_position >= 0 || (!m_walkEnded && !m_folder.isEmpty())); return true;
    // Pause stops Run Auto and sets a walk under way back to its start: with nothing
    // running and no data set taken (ready, or the walk over) it has nothing to do.
    case Pause: enabled = m_auto || IsStepping() || m_position > 0; checked = m_auto; return true;
    case Rewind: enabled = true; return true;
    case RefDate: enabled = m_position <= 0; return true;
    case ScanCmd::LookBack: enabled = settable; return true;
    case ViewScanChart: enabled = m_list->currentRow() >= 0; return true;
    default: return false;
    }
}

QString CWSAdvisorScanView::CommandText(int id) const
{
    if (id == ScanCmd::LookBack)
        return QString::number(m_lookBack);
    if (id == ScanCmd::RefDate) {
        if (m_scanDate <= 0.0)
            return QStringLiteral("Today");
        return QDate(1899, 12, 30).addDays(qint64(std::floor(m_scanDate))).toString(QStringLiteral("yyyy-MM-dd"));
    }
    return QString();
}

bool CWSAdvisorScanView::OnCommandEdit(int id, const QString& text)
{
    if (id == ScanCmd::LookBack)
        return SetLookBack(text);
    return false;
}

QMenu* CWSAdvisorScanView::ContextMenuAt(const QPoint& at)
{
    const QPoint inList = m_list->viewport()->mapFrom(this, at);
    const int row = m_list->rowAt(inList.y());
    SelectRow(row);
    m_contextMenu = std::make_unique<QMenu>(this);
    // Each entry is the command of the same id, offered as the command's own update says.
    const auto add = [this](const QString& text, int id) {
        QAction* a = m_contextMenu->addAction(text, this, [this, id] { OnCommand(id); });
        a->setData(id);
        bool enabled = false, checked = false;
        OnUpdateCommand(id, enabled, checked);
        a->setEnabled(enabled);
    };
    if (row >= 0) {
        add(QStringLiteral("View Scan Chart"), ScanCmd::ViewScanChart);
    } else {
        add(QStringLiteral("Step"), ScanCmd::Step);
        add(QStringLiteral("Pause"), ScanCmd::Pause);
        add(QStringLiteral("Run Auto"), ScanCmd::RunAuto);
    }
    return m_contextMenu.get();
}

void CWSAdvisorScanView::contextMenuEvent(QContextMenuEvent* e)
{
    if (e->reason() == QContextMenuEvent::Keyboard)
        return;
    QMenu* menu = ContextMenuAt(e->pos());
    // Without a display nobody could close the menu.
    if (!VantroWidgetPrompt::Headless()) {
        VantroModalLoop running(this, menu);
        menu->exec(e->globalPos());
    }
}

void CWSAdvisorScanView::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasFormat(kDropPyw) || e->mimeData()->hasFormat(kDropPys))
        e->acceptProposedAction();
}

void CWSAdvisorScanView::dropEvent(QDropEvent* e)
{
    const QMimeData* data = e->mimeData();
    const QString format = data->hasFormat(kDropPyw) ? kDropPyw : kDropPys;
    // Read no further than the data's own length, and no path is that long.
    const QByteArray bytes = data->data(format);
    if (bytes.isEmpty() || bytes.size() > ScriptDrop::kMaxBytes)
        return;
    const QString path = QString::fromUtf8(bytes).section(QChar(0), 0, 0);
    e->acceptProposedAction();
    QTimer::singleShot(0, this, [this, path] { OnDropScript(path); });
}

bool CWSAdvisorScanView::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == m_heading || watched == m_list->viewport()) && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
        OnScanViewProperties();
    return QWidget::eventFilter(watched, e);
}

bool CWSAdvisorScanView::event(QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
        OnScanViewProperties();
    // The scan's node renamed or changed: the page shows it as it is now.
    if (e->type() == DovraTriggerEvent::Type()) {
        const auto* t = static_cast<const DovraTriggerEvent*>(e);
        if (t->message() == WM_APP_TRIGUPDATE && m_workspace && t->mgr() == m_workspace && m_doc.Node()
            && t->position() == m_doc.Node().GetQelpos())
            refreshProperties();
    }
    if (e->type() == VantroMessageEvent::Type()) {
        auto* m = static_cast<VantroMessageEvent*>(e);
        if (m->message() == WM_APP_SETSCANDATASET || m->message() == WM_APP_SETSCANSCRIPT) {
            // Only a manager of an attached store names an item; anything else is ignored.
            auto* mgr = reinterpret_cast<VantroMgr*>(m->wParam());
            const DovraField item = mgr && g_lstDStores().contains(mgr) ? mgr->Qelpos2Object(Qelpos(m->lParam())) : DovraField();
            if (!item.IsVoid()) {
                if (m->message() == WM_APP_SETSCANDATASET)
                    OnAppSetScanDataset(Dovra_GetPath(item));
                else
                    OnAppSetScanPythonScript(Dovra_GetPath(item));
            }
            return true;
        }
    }
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::FocusIn) {
        if (g_scanViews.active != this) {
            g_scanViews.active = this;
            if (QWidget* top = window(); top && top != this)
                Vantro_PostMessage(top, WM_APP_RIBBONCONTEXT, ID_CONTEXT_VIEW_ScriptScan, LPARAM(g_scanViews.open));
        }
    }
    return QWidget::event(e);
}

QWidget* Scan_OpenScanView(VantroMgr* workspace, const QString& path)
{
    ChartViews_RegisterKinds();
    auto view = std::make_unique<CWSAdvisorScanView>(workspace);
    if (!view->OpenDocument(path))
        return nullptr;
    return view.release();
}

QTableView* CWSAdvisorScanView::PrintedList() const
{
    return m_list;
}
