// Settings tables (binding, copy, paste, edits, property rows), the one
// properties-edit policy, and the reference-counted slot.
#include "ObjectModel/GraphAxis.h"
#include "HubSettled.h"
#include "ObjectModel/GraphObject.h"
#include "ObjectModel/GraphSettings.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiRecords.h"
#include "Qelpevent.h"
#include "QelpeerHub.h"
#include "TestSupport.h"
#include "Vantrohub.h"

#include <gtest/gtest.h>
#include <atomic>
#include <memory>

namespace GraphSettingsTest {

// A small element with one setting of each kind the table drives.
class Knob : public GraphObject
{
public:
    // Puts the defaults into the members before there is a tree, so a knob that is not bound yet
    // can already be read and edited.
    Knob() { ResetSettings(Table()); }

    static const SGraphSettings& Table()
    {
        using K = EGraphSettingKind;
        // Built once on the first call and shared by the knobs, so an entry holds no state of one
        // object; its hooks get the object as an argument. Each setting lists key, kind, member,
        // default, low and high limit, label, description, recalculation bits, flags, a hook that
        // adjusts the value and one that runs after it is taken. A low limit above the high one,
        // as in 1, 0, means no limit. The second list describes the rows of the property page.
        static const SGraphSettings table{
            {
                {"Name", K::Text, GraphSettings_Member<Knob, &Knob::name>, [] { return DovraData(QStringLiteral("knob")); },
                 1, 0, "Knob Name", "Name of the knob"},
                {"Width", K::Int, GraphSettings_Member<Knob, &Knob::width>, [] { return DovraData(2); }, 1, 12,
                 "Line Width", "Width in pixels (1-12)", 0, GSF_Copy},
                {"Pen", K::Pen, GraphSettings_Member<Knob, &Knob::pen>,
                 [] { return DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0x112233)); }, 1, 0, "Knob Pen", "Pen of the knob",
                 GRM_Labels, GSF_Copy | GSF_Checked, nullptr, [](GraphObject& o) { ++static_cast<Knob&>(o).pensTaken; }},
                {"Level", K::Double, GraphSettings_Member<Knob, &Knob::level>, [] { return DovraData(0.5); }, 0, 1,
                 "Level", "Level between 0 and 1", GRM_Scale},
                {"Mask", K::BMask, GraphSettings_Member<Knob, &Knob::mask>, [] { return DovraData(0x1u); }, 1, 0,
                 "Mask", "Bits", 0, GSF_Copy,
                 // Bit 4 implies bit 2.
                 [](GraphObject&, DovraData& v) {
                     if (v.c_uint() & 4u)
                         v = v.c_uint() | 2u;
                 }},
                {"Style", K::Int, GraphSettings_Member<Knob, &Knob::style>, [] { return DovraData(3); }, 1, 0, nullptr,
                 nullptr, 0, GSF_Attr | GSF_NoEdit},
            },
            {
                {nullptr, "Knob", "Knob settings"},
                {"Name"},
                {"Width"},
                {"Mask", "Low Bits", "The two low bits", {{"One", 1}, {"Two", 2}}},
                {nullptr, "Looks", "How the knob looks"},
                {"Pen"},
            },
            0,
            "pen record of the knob",
        };
        return table;
    }

    // The settings are DovraData rather than plain types so that they can be bound to tree items
    // and write through to them.
    DovraData name;
    DovraData width;
    DovraData pen;
    DovraData level;
    DovraData mask;
    DovraData style;
    // Counts the runs of the Pen hook, which shows that a refused edit does not reach it.
    int pensTaken = 0;
};

// Data that is no pen record fails the test without ending it, so the comparison that follows is
// still reported.
LOGPEN PenOf(const DovraData& d)
{
    LOGPEN p{};
    EXPECT_TRUE(DovrauiRecord_FromData(d, p));
    return p;
}

// Five bytes are too few for a pen record, so this stands for damaged data wherever a pen is
// expected.
DovraData ShortBlob()
{
    return DovraData(QByteArray(5, '\x7f'), DovraType_Blob);
}

struct Pane
{
    // The default pane is one pointer for the process. The destructor body clears it before the
    // member window is destroyed, so the pointer does not outlive the window, and two panes must
    // not be alive at once.
    Pane() : wnd(std::make_unique<CQelpropertiesWnd>()) { CQelpropertiesWnd::SetDefaultWnd(wnd.get()); }
    ~Pane() { CQelpropertiesWnd::SetDefaultWnd(nullptr); }
    std::unique_ptr<CQelpropertiesWnd> wnd;
};

TEST(GraphSettings, DefaultsThenStoredValuesWinAndBrokenRecordsAreReplaced)
{
    Knob knob;
    EXPECT_EQ(knob.name.c_wstr(), QStringLiteral("knob"));
    EXPECT_EQ(knob.width.c_int(), 2);
    EXPECT_EQ(PenOf(knob.pen).lopnColor, 0x112233u);

    // The node already holds two of the settings when the knob is bound: a good width that must be
    // kept and a pen that cannot be read.
    DovraField node(QStringLiteral("Knob"));
    node.DeclareItem(QStringLiteral("Width"), DovraData(7));
    node.DeclareItem(QStringLiteral("Pen"), ShortBlob());
    knob.BindSettings(Knob::Table(), node);
    EXPECT_EQ(knob.width.c_int(), 7);                       // the stored value wins
    EXPECT_EQ(PenOf(knob.pen).lopnColor, 0x112233u);        // a broken record gives way to the default
    // The default replaces the broken record in the tree as well, not just in the member, so the
    // next binding finds a readable pen.
    EXPECT_EQ(node.SelectItem(QStringLiteral("Pen")).r_data().c_size(), knob.pen.c_size());
    // GSF_Attr sends a setting to the attributes of the node instead of its items.
    EXPECT_TRUE(node.r_Attr().Exists(QStringLiteral("Style")));   // attribute settings
    EXPECT_FALSE(node.Exists(QStringLiteral("Style")));
    EXPECT_EQ(node.SelectItem(QStringLiteral("Name")).r_data().c_wstr(), QStringLiteral("knob"));

    // Bound members write through to the tree.
    knob.width = 9;
    EXPECT_EQ(node.SelectItem(QStringLiteral("Width")).r_data().c_int(), 9);

    // Takes the table and the node, not an object. It removes the items and attributes the table
    // names, including those that were there before the binding.
    Knob::DropSettings(Knob::Table(), node);
    EXPECT_EQ(node.GetCount(), 0);
    EXPECT_FALSE(node.r_Attr().Exists(QStringLiteral("Style")));
}

TEST(GraphSettings, KeepSharedDropsTheOwnItemOfASettingBoundElsewhere)
{
    // The entry has no default and no label: it only serves to bind, and GSF_KeepShared is the
    // flag under test.
    const SGraphSettings shared{{
        {"Width", EGraphSettingKind::Int, GraphSettings_Member<Knob, &Knob::width>, nullptr, 1, 0, nullptr, nullptr, 0,
         GSF_KeepShared},
    }, {}};
    Knob knob;
    DovraField common(QStringLiteral("Common"));
    // Ties the member to the shared item first. The binding below then leaves that tie alone and
    // removes the item under Own, which would otherwise hold a 4 that nothing reads or updates.
    common.BindItem(QStringLiteral("Width"), knob.width);
    DovraField own(QStringLiteral("Own"));
    own.DeclareItem(QStringLiteral("Width"), DovraData(4));
    knob.BindSettings(shared, own);
    EXPECT_FALSE(own.Exists(QStringLiteral("Width")));
    knob.width = 11;
    EXPECT_EQ(common.SelectItem(QStringLiteral("Width")).r_data().c_int(), 11);
}

struct EditRow
{
    const char* name;
    const char* key;
    DovraData value;
    int result;
    // Checked afterwards.
    const char* member;
    // Compared as a double whatever the kind of the setting, so one column serves whole numbers,
    // masks and levels.
    double expected;
};

// Clamp ranges, adjust hooks and refusals, by key.
TEST(GraphSettings, EditsAreClampedAdjustedOrRefused)
{
    // Values out of range are pulled to the nearest limit and still count as taken: 40 becomes 12,
    // 0 becomes 1, 1.5 becomes 1.0. The mask 4 becomes 4 | 2 = 6 through its hook. A refusal
    // returns 0 and leaves the default; in the last two rows Width is merely a member to look at.
    const EditRow rows[] = {
        {"width in range", "Width", DovraData(5), 1, "Width", 5},
        {"width above range", "Width", DovraData(40), 1, "Width", 12},
        {"width below range", "Width", DovraData(0), 1, "Width", 1},
        {"key case ignored", "wIDTH", DovraData(6), 1, "Width", 6},
        {"level clamped", "Level", DovraData(1.5), 1, "Level", 1.0},
        {"mask adjusted", "Mask", DovraData(4u), 1, "Mask", 6},
        {"attribute not editable", "Style", DovraData(9), 0, "Style", 3},
        {"unknown key", "Colour", DovraData(1), 0, "Width", 2},
        {"short pen refused", "Pen", ShortBlob(), 0, "Width", 2},
    };
    for (const EditRow& r : rows) {
        // A new knob for each row, so a refused edit is compared with the defaults and not with
        // the row before.
        Knob knob;
        EXPECT_EQ(knob.ApplySettingEdit(Knob::Table(), DovraField(QString::fromLatin1(r.key), r.value)), r.result) << r.name;
        const SGraphSetting* s = Knob::Table().Find(QString::fromLatin1(r.member));
        ASSERT_NE(s, nullptr) << r.name;
        EXPECT_DOUBLE_EQ(s->member(knob).c_double(), r.expected) << r.name;
    }
}

TEST(GraphSettings, AnEditSetsItsRecalculationBitsAndRunsItsHook)
{
    Knob knob;
    EXPECT_EQ(knob.ApplySettingEdit(Knob::Table(), DovraField(QStringLiteral("Level"), DovraData(0.25))), 1);
    // The knob is its own root: the first bit also marks it pending.
    EXPECT_EQ(knob.GetRecalcMask(), unsigned(GRM_Pending | GRM_Scale));
    EXPECT_EQ(knob.ApplySettingEdit(Knob::Table(), DovraField(QStringLiteral("Pen"),
                                                              DovrauiRecord_ToData(MakeLOGPEN(PS_DOT, 3, 0xABCDEF)))),
              1);
    // The bits add up over edits until RecalcLayout takes them; the pen contributes GRM_Labels.
    EXPECT_EQ(knob.GetRecalcMask(), unsigned(GRM_Pending | GRM_Scale | GRM_Labels));
    EXPECT_EQ(knob.pensTaken, 1);
    EXPECT_EQ(PenOf(knob.pen).lopnColor, 0xABCDEFu);
    EXPECT_EQ(PenOf(knob.pen).lopnWidth.x, 3);

    // A refused value sets nothing, runs no hook and is reported under the module given.
    QelpeventCapture capture;
    // Empties the mask first, so the zero after the refused edit shows that the edit set no bit.
    knob.RecalcLayout(0);
    EXPECT_EQ(knob.ApplySettingEdit(Knob::Table(), DovraField(QStringLiteral("Pen"), ShortBlob()),
                                    QStringLiteral("Knob::Edit")),
              0);
    EXPECT_EQ(knob.GetRecalcMask(), 0u);
    EXPECT_EQ(knob.pensTaken, 1);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("Knob::Edit"));
    EXPECT_EQ(PenOf(knob.pen).lopnColor, 0xABCDEFu);
}

TEST(GraphSettings, CopyCarriesOnlyMarkedSettingsAndPasteTakesOnlyWhatFits)
{
    Knob from;
    from.width = 8;
    from.mask = 3u;
    from.name = QStringLiteral("not carried");
    DovraField copy(QStringLiteral("Copy"));
    from.CopySettings(Knob::Table(), copy);
    // Width, Pen and Mask carry GSF_Copy; Name, Level and Style do not. The items come in the
    // order of the table.
    ASSERT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.Child(0).GetName(), QStringLiteral("Width"));
    EXPECT_EQ(copy.Child(1).GetName(), QStringLiteral("Pen"));
    EXPECT_EQ(copy.Child(2).GetName(), QStringLiteral("Mask"));

    Knob to;
    EXPECT_EQ(to.PasteSettings(Knob::Table(), copy), 3);
    EXPECT_EQ(to.width.c_int(), 8);
    EXPECT_EQ(to.mask.c_uint(), 3u);
    EXPECT_EQ(to.name.c_wstr(), QStringLiteral("knob"));

    DovraField bad(QStringLiteral("Bad"));
    bad.DeclareItem(QStringLiteral("Width"), DovraData(QStringLiteral("seven")));
    bad.DeclareItem(QStringLiteral("Pen"), ShortBlob());
    bad.DeclareItem(QStringLiteral("Mask"), DovraData(5));   // an int fits an unsigned mask
    bad.DeclareItem(QStringLiteral("Name"), DovraData(QStringLiteral("never pasted")));
    QelpeventCapture capture;
    // The return value counts the settings taken. Each one is judged by itself, so the mask is
    // pasted although the width and the pen are refused.
    EXPECT_EQ(to.PasteSettings(Knob::Table(), bad, QStringLiteral("Knob::Paste")), 1);
    EXPECT_EQ(to.width.c_int(), 8);
    EXPECT_EQ(PenOf(to.pen).lopnColor, 0x112233u);
    EXPECT_EQ(to.mask.c_uint(), 5u);
    EXPECT_EQ(to.name.c_wstr(), QStringLiteral("knob"));
    // Name is passed over without an event, because a setting not marked for copying is not looked
    // at.
    EXPECT_EQ(capture.Count(), 2u);   // the string and the short pen
}

TEST(GraphSettings, PageRowsFollowTheTable)
{
    Pane pane;
    Knob knob;
    DovraField node(QStringLiteral("Knob"));
    // Settings the element does not keep (not bound) get no rows.
    ASSERT_TRUE(pane.wnd->CreatePropList(&knob, QUuid::createUuid()));
    knob.AddSettingRows(Knob::Table(), pane.wnd.get(), nullptr);
    EXPECT_EQ(pane.wnd->FindRow(QStringLiteral("Line Width")), nullptr);
    // The list is emptied so that the second attempt starts without rows or an owner left from the
    // first.
    pane.wnd->EmptyPropList();

    knob.BindSettings(Knob::Table(), node);
    ASSERT_TRUE(pane.wnd->CreatePropList(&knob, QUuid::createUuid()));
    // The result is the first heading. A page entry with a null key opens a new heading, and the
    // entries after it become its rows: three under Knob, one under Looks.
    CMFCPropertyGridProperty* first = knob.AddSettingRows(Knob::Table(), pane.wnd.get(), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), QStringLiteral("Knob"));
    const QList<CMFCPropertyGridProperty*> top = pane.wnd->GetTopRows();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->GetSubItemsCount(), 3);
    EXPECT_EQ(top[1]->GetName(), QStringLiteral("Looks"));
    EXPECT_EQ(top[1]->GetSubItemsCount(), 1);
    for (const char* row : {"Knob Name", "Line Width", "Low Bits", "Knob Pen"})
        EXPECT_NE(pane.wnd->FindRow(QString::fromLatin1(row)), nullptr) << row;
    // This row has its own label, description and choices in the page list; the others take label
    // and description from the setting itself.
    const CMFCPropertyGridProperty* bits = pane.wnd->FindRow(QStringLiteral("Low Bits"));
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->GetDescription(), QStringLiteral("The two low bits"));
    ASSERT_EQ(bits->GetOptions().size(), 2);
    EXPECT_EQ(bits->GetOptions()[1].first, QStringLiteral("Two"));
    EXPECT_EQ(pane.wnd->FindRow(QStringLiteral("Line Width"))->GetDescription(), QStringLiteral("Width in pixels (1-12)"));
    pane.wnd->EmptyPropList();
}

// --- The edit policy --------------------------------------------------------------------

struct PolicyRow
{
    const char* name;
    bool withPane;
    bool ownGuid;
    bool withField;
    SPropsEditPolicy policy;
    int result;
    bool applied;
};

TEST(GraphSettings, EditPolicyAppliesOnlyTheOwnListsEdits)
{
    const SPropsEditPolicy axis{};               // pane needed, others' edits acknowledged
    const SPropsEditPolicy series{false, 0, false};   // no pane needed, others' edits declined
    // An applied edit returns whatever the callback returned, here 7. An edit that is not applied
    // returns 1 when the policy acknowledges it and 0 when it declines it or a needed pane is
    // absent.
    const PolicyRow rows[] = {
        {"own list", true, true, true, axis, 7, true},
        {"another list", true, false, true, axis, 1, false},
        {"no field", true, true, false, axis, 1, false},
        {"no pane", false, true, true, axis, 0, false},
        {"series: no pane needed", false, true, true, series, 7, true},
        {"series: another list", false, false, true, series, 0, false},
    };
    for (const PolicyRow& r : rows) {
        // The pane exists for this row alone and is destroyed at the end of the pass, so a row
        // without a pane really finds none.
        std::unique_ptr<Pane> pane = r.withPane ? std::make_unique<Pane>() : nullptr;
        Knob knob;
        const QUuid own = QUuid::createUuid();
        WPARAM w = 0;
        LPARAM l = 0;
        // The GUID of the edited list travels packed in the two message parameters, and the
        // handler compares it with the object's own.
        Qelprops_GUIDToParams(r.ownGuid ? own : QUuid::createUuid(), w, l);
        DovraField edit(QStringLiteral("Width"), DovraData(5));
        bool applied = false;
        // The callback returns 7, which no refused row expects, so the result alone tells whether
        // it ran.
        const int result = knob.HandlePropertiesEdit(r.withField ? &edit : nullptr, w, l, own, r.policy, [&](DovraField& f) {
            applied = f.GetName() == QLatin1String("Width");
            return 7;
        });
        EXPECT_EQ(result, r.result) << r.name;
        EXPECT_EQ(applied, r.applied) << r.name;
    }
}

// An axis whose edits record the thread they were applied on.
class ThreadAxis : public GraphAxis
{
public:
    ThreadAxis() : GraphAxis(QStringLiteral("V")) {}
    // Detaches in the derived destructor, while the override and appliedOn still exist; the base
    // destructor would run after both are gone.
    ~ThreadAxis() override { DetachTarget(); }
    int UpdateGridProps(const DovraField& edited, unsigned flags) override
    {
        // Noted before the base class applies the edit, so once the new value is visible the
        // thread is known too.
        appliedOn = VantroThreadID();
        return GraphAxis::UpdateGridProps(edited, flags);
    }
    // Atomic because the override may run on another thread than the test that reads it.
    std::atomic<unsigned> appliedOn{0};
};

class EditThreads : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(StartupVantro(64), 1); }
    void TearDown() override
    {
        // Jobs still waiting would run into a hub that is being taken down, so they are checked
        // before the cleanup.
        EXPECT_TRUE(VantroTest::HubSettled()) << VantroTest::HubPending() << " hub jobs still pending";
        CleanupVantro();
    }
};

TEST_F(EditThreads, AnEditArrivingOnAWorkerThreadIsAppliedOnTheUserInterfaceThread)
{
    Pane pane;
    QelpeerHub worker("Worker");
    // The result is the id of the new thread, or 0 on failure. It must differ from the user
    // interface thread, or the test would prove nothing.
    const unsigned hubThread = worker.SpawnHub();
    ASSERT_NE(hubThread, 0u);
    ASSERT_NE(hubThread, VantroUIThreadID());
    {
        // Declared in an inner scope so that the axis is gone before the worker hub and the pane.
        ThreadAxis axis;
        DovraField tree(QStringLiteral("Chart"));
        axis.CreateGridProps(nullptr, tree);
        // Shows the axis's list in the pane. Without a list shown under its GUID the edit would
        // not count as the pane's own.
        axis.OnDAxisProperties();
        // Being a target of the worker hub makes the sink call arrive on the worker thread; the
        // axis must then hand it on.
        worker.RegisterTarget(&axis);
        const unsigned sink = VantroSinkCreate("AxisEdits");
        axis.RegisterWithTargetSink(sink, SNK_Properties);
        WPARAM w = 0;
        LPARAM l = 0;
        Qelprops_GUIDToParams(axis.GetGUID(), w, l);
        DovraField edit(QStringLiteral("TicAnno1"), DovraData(9));
        ASSERT_EQ(axis.PostQelpeerSnc(sink, SNK_Properties, &edit, w, l), 1);
        // Pumping is needed: the edit is passed to this thread and waits here until its events are
        // processed.
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return axis.GetTicAnno1() == 9; }));
        EXPECT_EQ(axis.appliedOn.load(), VantroUIThreadID());
        EXPECT_TRUE(pane.wnd->IsPropList(axis.GetGUID()));   // the list was shown again

        // Another list's edit, from the same thread: never applied.
        Qelprops_GUIDToParams(QUuid::createUuid(), w, l);
        DovraField other(QStringLiteral("TicAnno1"), DovraData(3));
        ASSERT_EQ(axis.PostQelpeerSnc(sink, SNK_Properties, &other, w, l), 1);
        // Waits until the hub has nothing left to do. Checking the value at once would pass even
        // if the edit were still on its way.
        EXPECT_TRUE(VantroTest::HubSettled()) << VantroTest::HubPending() << " hub jobs still pending";
        EXPECT_EQ(axis.GetTicAnno1(), 9);
        // Undone in reverse: the axis leaves the sink, the sink is closed, and the axis leaves the
        // worker, all before its destructor runs.
        axis.CancelTargetSinkRegistration(sink, 0);
        VantroSinkClose(sink);
        worker.UnregisterTarget(&axis);
    }
}

// --- Reference-counted slots ----------------------------------------------------------------

TEST(GraphSettings, AssignTakesTheNewReferenceAndDropsTheOld)
{
    auto* a = new Knob;
    auto* b = new Knob;
    Knob* slot = nullptr;
    // Each object starts with the creator's one reference and the slot adds another: a goes from 1
    // to 2, then back to 1 when b takes its place.
    EXPECT_EQ(GraphObject_Assign(slot, a), a);
    EXPECT_EQ(a->GetRefCount(), 2);
    GraphObject_Assign(slot, a);   // the same again: no change
    EXPECT_EQ(a->GetRefCount(), 2);
    GraphObject_Assign(slot, b);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 2);
    // A bare nullptr has no pointer type from which the template argument could be deduced, hence
    // the cast. Assigning null just gives up the reference the slot held.
    GraphObject_Assign(slot, static_cast<Knob*>(nullptr));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(b->GetRefCount(), 1);
    // The slot is empty by now, so these are the creator's references and each call deletes its
    // object.
    a->Release();
    b->Release();
}

} // namespace GraphSettingsTest
