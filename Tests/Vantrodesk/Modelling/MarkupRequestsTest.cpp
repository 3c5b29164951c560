// The contract between the subscribed chart markups and the panes that keep their
// records: every request a markup kind sends (its registration, edit and delete, as
// its own descriptor names them) goes through the hub to the real pane kind that
// answers it, and a reply must come back on the markup's sink with the pane's work
// done. A name one side spells differently (request, path item, key item, reply
// code) leaves the markup without an answer here, not a user.
#include "CWSFolioView.h"
#include "CWSModelView.h"
#include "CZAZezozView.h"
#include "FolioTestSupport.h"
#include "PStoreItems.h"
#include "WSFolioDialogs.h"
#include "WSPaneKind.h"
#include "WSWorkspace.h"

#include "Annotations/Markups/GraphMarkupEvents.h"
#include "Annotations/Markups/MarkupSubscription.h"
#include "Vantroplot/MarkupChartFixture.h"

#include <functional>
#include <ostream>
#include <set>
#include <string>

using namespace PaneTest;
using namespace FolioTest;

namespace MarkupRequestsTest {

const QString kEvents = QStringLiteral("PDS\\Markups\\Elections");
const QString kTrades = QStringLiteral("Folio\\Acc\\Transactions");
const QString kDivns = QStringLiteral("Folio\\Acc\\Dividends");
const QString kModels = QStringLiteral("Book\\Acc\\Transactions");
const QString kEdited = QStringLiteral("edited by the pane's dialog");

// A second subscriber of the markup's own sink: counts the pane's answers and keeps
// the names of the records they carried.
class Spy : public QelpeerTarget
{
    QELP_DECLARE_SNKMAP()
public:
    Spy() : QelpeerTarget("Spy", 0) {}
    ~Spy() override { DetachTarget(); }
    int On_Reply(DovraField* field, WPARAM, LPARAM)
    {
        names.append(!field ? QString() : field->r_Attr().Exists(QStringLiteral("$REFRESH")) ? QStringLiteral("$REFRESH")
                                                                                            : field->GetName());
        return 1;
    }
    QStringList names;
};

const Qelp_SNKMAP* Spy::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(MarkupReply::Events, &Spy::On_Reply),
        Qelp_SNKMAP::On(MarkupReply::FolioTrades, &Spy::On_Reply),
        Qelp_SNKMAP::On(MarkupReply::FolioDivns, &Spy::On_Reply),
        Qelp_SNKMAP::On(MarkupReply::ModelTrades, &Spy::On_Reply),
    });
    return &map;
}

enum class EAct { Register, Edit, Delete };

class MarkupRequests;

// One request of one markup kind, the pane kind that answers it and what the
// answer must show beyond its arrival.
struct SRequestCase {
    const char* name;
    const SSubscriptionDesc& (*kind)();
    EAct act;
    const QString* path;
    const char* key;                                  // the record an edit or delete names
    const char* answered;                             // a record name the answer must carry
    std::function<void(MarkupRequests&)> check;       // the pane's work, seen in its store
};

// Failures name the row.
inline void PrintTo(const SRequestCase& c, std::ostream* os)
{
    *os << c.name;
}

class MarkupRequests : public PaneFixture, public MarkupChart::Chart, public ::testing::WithParamInterface<SRequestCase>
{
public:
    DovraField Record(CWSExplorerView* pane, const QString& path) const
    {
        return pane && pane->GetVantroMgr() ? pane->GetVantroMgr()->GetRoot().SelectObject(path) : DovraField();
    }

    CWSExplorerView* eventPane = nullptr;
    CWSFolioView* folioPane = nullptr;
    CWSModelView* modelPane = nullptr;
    QString modelKey;   // the modelled trade's key
    QStringList edited; // the records the edit dialogs ran on

protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        PStoreView_RegisterKind();
        CWSFolioView_RegisterKind();
        CWSModelView_RegisterKind();
        // A personal store holding an event set of two events.
        const QString pds = Path(QStringLiteral("PDS.Vdeskpds"));
        {
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(pds, VantroMgr::ModeCreate));
            ASSERT_TRUE(mgr);
            const DovraField root = mgr->GetRoot();
            root.r_name().c_name(QStringLiteral("PDS"));
            root.r_Attr().DeclareItem(PStoreKey::Marker);
            root.r_Attr().DeclareItem(PStoreKey::WSEvent);
            const DovraField markups = root.r_Desc().PushBack(QStringLiteral("Markups"));
            markups.r_Attr().DeclareItem(PStoreKey::Folder);
            const DovraField set = markups.r_Desc().PushBack(QStringLiteral("Elections"));
            set.r_Attr().DeclareItem(QStringLiteral("$EventSet"));
            set.r_Attr().DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("Polls")));
            for (const auto& [name, day] : {std::pair{"E1", 20170301}, std::pair{"E2", 20170405}}) {
                const DovraField e = set.r_Desc().PushBack(QString::fromLatin1(name), DovraData(42800.0));
                e.DeclareItem(QStringLiteral("Begin"), DovraData(day));
                e.DeclareItem(QStringLiteral("End"), DovraData(day));
                e.DeclareItem(QStringLiteral("Comments"), DovraData(QStringLiteral("before")));
            }
            ASSERT_TRUE(mgr->Save());
        }
        const QString folio = Path(QStringLiteral("Folio.Vdeskpfo"));
        MakeSampleFolio(folio);
        // A modelling book with one modelled buy of BHP.
        const QString book = Path(QStringLiteral("Book.Vdeskpmo"));
        {
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(book, VantroMgr::ModeCreate));
            ASSERT_TRUE(mgr);
            const DovraField root = mgr->GetRoot();
            root.r_name().c_name(QStringLiteral("Book"));
            root.r_Attr().DeclareItem(QStringLiteral("$WSModel"));
            const DovraField trans = MakeAccount(root, QStringLiteral("Acc"))[QStringLiteral("Transactions")];
            modelKey = AddTrade(trans, QStringLiteral("M1"), QStringLiteral("BHP"), u'B', 100, 42793).GetName();
            ASSERT_TRUE(mgr->Save());
        }
        AddEntry(WSKey::ZAZezoz, pds);
        AddEntry(WSKey::WSFolio, folio);
        AddEntry(WSKey::WSModel, book);
        panes->RefreshWorkspace();
        eventPane = PanesOf(WSKey::ZAZezoz).value(0);
        folioPane = qobject_cast<CWSFolioView*>(PanesOf(WSKey::WSFolio).value(0));
        modelPane = qobject_cast<CWSModelView*>(PanesOf(WSKey::WSModel).value(0));
        ASSERT_TRUE(eventPane && eventPane->GetVantroMgr());
        ASSERT_TRUE(folioPane && folioPane->GetVantroMgr());
        ASSERT_TRUE(modelPane && modelPane->GetVantroMgr());
        ASSERT_TRUE(Record(eventPane, kEvents));

        // The edit dialogs the panes run, standing in for the dialog library: each
        // writes the record it was given, as a Save does.
        previousEventDialog = WSPane_SetEventSeriesDialog([this](const DovraField&, const DovraField& set, QWidget*) {
            edited.append(set.GetName());
            set.SelectItem(QStringLiteral("E1")).DeclareItem(QStringLiteral("Comments")).r_data() = DovraData(kEdited);
            return IDOK;
        });
        const auto recordDialog = [this](const DovraField&, const DovraField& record, WSFolioDialogMode, QelpeerTarget*,
                                         QWidget*) {
            edited.append(record.GetName());
            record.DeclareItem(QStringLiteral("Comments")).r_data() = DovraData(kEdited);
            FolioTouch(record);
            return IDOK;
        };
        previousFolio = WSFolio_Dialogs();
        WSFolio_Dialogs().buy = WSFolio_Dialogs().sell = recordDialog;
        previousModel = WSModel_Dialogs();
        WSModel_Dialogs().trade = recordDialog;

        Open(*hub, 2.0);
    }
    void TearDown() override
    {
        spy.reset();
        view.reset();
        WSPane_SetEventSeriesDialog(previousEventDialog);
        WSFolio_Dialogs() = previousFolio;
        WSModel_Dialogs() = previousModel;
        PaneFixture::TearDown();
    }

    // The markup of the descriptor's kind on the chart, as the loaders attach it.
    GraphMarkup* AddMarkup(const SSubscriptionDesc& desc)
    {
        const QString cls = QString::fromLatin1(desc.className);
        if (cls == QLatin1String("GraphMarkupEvents")) {
            DovraField node = chart->r_GridProps().DeclareItem(QStringLiteral("MarkupEvents"));
            auto* m = new GraphMarkupEvents(QStringLiteral("Elections"));
            m->CreateGridProps(chart, node);
            chart->AttachMarkups(m, QStringLiteral("Period"), QStringLiteral("Price"));
            m->Release();
            return m;
        }
        if (cls == QLatin1String("GraphMarkupTrades"))
            return AddPositions<GraphMarkupTrades>("MarkupTrades", QStringLiteral("Acc"), kTrades, QString());
        if (cls == QLatin1String("GraphMarkupDivns"))
            return AddPositions<GraphMarkupDivns>("MarkupDivns", QStringLiteral("Acc"), kDivns, QString());
        if (cls == QLatin1String("GraphMarkupModels"))
            return AddPositions<GraphMarkupModels>("MarkupModels", QStringLiteral("Acc"), kModels, QString());
        return nullptr;
    }

    std::unique_ptr<Spy> spy;
    WSEventSeriesDialog previousEventDialog;
    WSFolioDialogs previousFolio;
    WSModelDialogs previousModel;
};

const SRequestCase kCases[] = {
    {.name = "EventsRegister", .kind = GraphMarkupEvents::Subscription, .act = EAct::Register, .path = &kEvents,
     .key = nullptr, .answered = "E2", .check = nullptr},
    {.name = "EventsEdit", .kind = GraphMarkupEvents::Subscription, .act = EAct::Edit, .path = &kEvents, .key = "E1",
     .answered = "E1",
     .check = [](MarkupRequests& t) {
         const DovraField e1 = t.Record(t.eventPane, kEvents).SelectItem(QStringLiteral("E1"));
         EXPECT_EQ(e1.SelectItem(QStringLiteral("Comments")).r_data().c_wstr(), kEdited);
     }},
    {.name = "EventsDelete", .kind = GraphMarkupEvents::Subscription, .act = EAct::Delete, .path = &kEvents,
     .key = "E1", .answered = "E2",
     .check = [](MarkupRequests& t) { EXPECT_FALSE(t.Record(t.eventPane, kEvents).SelectItem(QStringLiteral("E1"))); }},
    {.name = "TradesRegister", .kind = GraphMarkupTrades::Subscription, .act = EAct::Register, .path = &kTrades,
     .key = nullptr, .answered = "S1", .check = nullptr},
    {.name = "TradesEdit", .kind = GraphMarkupTrades::Subscription, .act = EAct::Edit, .path = &kTrades, .key = "A",
     .answered = "A",
     .check = [](MarkupRequests& t) { EXPECT_EQ(t.edited, QStringList{QStringLiteral("A")}); }},
    // The sell's removal takes its bookings off the two buys, which are published again.
    {.name = "TradesDelete", .kind = GraphMarkupTrades::Subscription, .act = EAct::Delete, .path = &kTrades,
     .key = "S1", .answered = "A",
     .check = [](MarkupRequests& t) {
         EXPECT_FALSE(FolioFindContract(t.Record(t.folioPane, QStringLiteral("Folio\\Acc")), QStringLiteral("S1")));
     }},
    {.name = "DivnsRegister", .kind = GraphMarkupDivns::Subscription, .act = EAct::Register, .path = &kDivns,
     .key = nullptr, .answered = nullptr, .check = nullptr},
    {.name = "ModelsRegister", .kind = GraphMarkupModels::Subscription, .act = EAct::Register, .path = &kModels,
     .key = nullptr, .answered = nullptr, .check = nullptr},
    {.name = "ModelsEdit", .kind = GraphMarkupModels::Subscription, .act = EAct::Edit, .path = &kModels,
     .key = nullptr, .answered = nullptr,
     .check = [](MarkupRequests& t) { EXPECT_EQ(t.edited, QStringList{t.modelKey}); }},
    {.name = "ModelsDelete", .kind = GraphMarkupModels::Subscription, .act = EAct::Delete, .path = &kModels,
     .key = nullptr, .answered = "$REFRESH",
     .check = [](MarkupRequests& t) {
         EXPECT_FALSE(FolioFindContract(t.Record(t.modelPane, QStringLiteral("Book\\Acc")), t.modelKey));
     }},
};

TEST_P(MarkupRequests, EveryRequestAMarkupSendsIsAnsweredByItsPane)
{
    const SRequestCase& c = GetParam();
    const SSubscriptionDesc& desc = c.kind();
    GraphMarkup* markup = AddMarkup(desc);
    ASSERT_TRUE(markup) << desc.className;
    spy = std::make_unique<Spy>();
    hub->RegisterTarget(spy.get());
    spy->RegisterWithTargetSink(markup->CreateObjectCtrlSink(), desc.replyCode);

    // The registration comes first for every request: the pane answers a record
    // request to the sinks registered with it.
    MarkupSubscription sub(desc);
    sub.SetDataPath(*c.path);
    sub.SetWildcard(QString());
    ASSERT_EQ(sub.Register(*markup), 1);
    ASSERT_TRUE(Drained());
    ASSERT_FALSE(spy->names.isEmpty()) << desc.regRequest << " got no answer";
    if (c.act != EAct::Register) {
        spy->names.clear();
        const QString key = c.key ? QString::fromLatin1(c.key) : modelKey;
        if (c.act == EAct::Delete && &desc == &GraphMarkupTrades::Subscription())
            prompt.AnswerMessage(IDYES);   // the portfolio asks before a contract goes
        const int posted = c.act == EAct::Edit ? sub.Edit(*markup, key) : sub.Delete(*markup, key);
        ASSERT_EQ(posted, 1) << c.name;
        ASSERT_TRUE(Drained());
        EXPECT_FALSE(spy->names.isEmpty()) << (c.act == EAct::Edit ? desc.editRequest : desc.deleteRequest)
                                           << " got no answer";
    }
    if (c.answered)
        EXPECT_TRUE(spy->names.contains(QString::fromLatin1(c.answered))) << spy->names.join(QLatin1Char(',')).toStdString();
    if (c.check)
        c.check(*this);
    EXPECT_FALSE(markup->IsInError());
    EXPECT_TRUE(ErrorMessages().isEmpty()) << ErrorMessages().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, MarkupRequests, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SRequestCase>& info) { return std::string(info.param.name); });

// The table above holds every request each subscribed markup kind sends: a request
// added to a kind without a row here fails.
TEST(MarkupRequestsTable, CoversEveryRequestOfEveryKind)
{
    std::set<std::string> covered;
    for (const SRequestCase& c : kCases) {
        const SSubscriptionDesc& d = c.kind();
        const char* request = c.act == EAct::Register ? d.regRequest : c.act == EAct::Edit ? d.editRequest : d.deleteRequest;
        ASSERT_TRUE(request) << c.name;
        covered.insert(request);
    }
    for (const auto kind : {GraphMarkupEvents::Subscription, GraphMarkupTrades::Subscription,
                            GraphMarkupDivns::Subscription, GraphMarkupModels::Subscription}) {
        const SSubscriptionDesc& d = kind();
        for (const char* request : {d.regRequest, d.editRequest, d.deleteRequest})
            if (request)
                EXPECT_TRUE(covered.count(request)) << d.className << " sends " << request << " untested";
    }
}

} // namespace MarkupRequestsTest
