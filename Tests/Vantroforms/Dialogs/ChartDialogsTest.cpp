// The chart, scan and map dialogs and the data-item picker, driven headless
// through their controls and the scripted prompt, on small stores made here.
#include "ChartDialogs.h"
#include "WSDataExplorerDlg.h"

#include "CVantroTreeCtrl.h"
#include "DovrauiPrompt.h"
#include "Qelpevent.h"
#include "VantroMgr.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace ChartDialogsTest {

// The scope member refers to prompt, so prompt must be declared first: members are built in
// declaration order and destroyed in reverse. Nothing here checks Problems() at the end of the
// scope, so a test has to do that itself.
struct PromptScope {
    VantroScriptedPrompt prompt;
    VantroPromptScope scope{prompt};
    QString problems() const { return prompt.Problems().join(QLatin1Char('\n')); }
};

// Controls carry their resource id as object name, so id 2004 is looked up as "2004". A missing
// control, or one of another class than W, gives nullptr and a non-fatal failure. The helpers
// below use the result at once, so they need an id that exists with the right widget class.
template <class W>
W* Find(QDialog& d, int id)
{
    W* w = d.findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}
// QPushButton::click() does nothing on a disabled button, so clicking a disabled OK leaves the
// dialog as it was. When the button opens another dialog, that one is answered and closed before
// this call returns.
void Click(QDialog& d, int id) { Find<QPushButton>(d, id)->click(); }
// setText replaces the whole text and also works on a disabled box, so a test that cares about the
// enabled state must check it separately.
void Type(QDialog& d, int id, const QString& text) { Find<QLineEdit>(d, id)->setText(text); }
QString Text(QDialog& d, int id) { return Find<QLineEdit>(d, id)->text(); }
// Looks among the node's attributes, not its children. Where a key may have been stored as a child
// item, the tests ask node.SelectItem or node.Exists instead.
QString Attr(const DovraField& node, const QString& key) { return node.r_Attr().SelectItem(key).r_data().c_wstr(); }

// A new item named `name` under `parent` through the dialog's OK; void when refused.
template <class Dlg>
DovraField MakeNew(PromptScope& p, const DovraField& parent, const QString& name)
{
    // The answer has to be queued before DoModal runs, because it is what closes the dialog. The
    // name is captured by value, so the stored answer does not depend on the caller's string.
    p.prompt.AnswerDialog([name](QDialog& d) {
        Type(d, 2004, name);
        Click(d, IDOK);
    });
    // A null second argument asks for a new item under the parent; passing a node there opens that
    // node for editing.
    Dlg dlg(&parent, nullptr);
    return dlg.DoModal() == IDOK ? dlg.Item() : DovraField();
}

// Stores made in a temporary folder (never saved): a product store "Shares" with
// AU\ASX\BHP and AU\ASX\Miners\RIO, an advisor map "Experts" with one script.
struct Stores {
    // Declared first so that it is destroyed last, after the managers whose file names lie inside
    // it.
    QTemporaryDir dir;
    std::unique_ptr<VantroMgr> shares, experts;
    // Holds plain pointers to managers owned by the two unique_ptr members. Dialogs are given the
    // address of this list, so the Stores object must outlive them.
    QList<VantroMgr*> list;
    DovraField bhp, rio, script;

    // The caller takes ownership of the returned manager. The file's base name becomes the root
    // name, so "Shares.Vdeskroot" gives paths that begin with "Shares". The kind is declared as an
    // attribute of the root, which is where the store kinds offered by the picker are told apart.
    static VantroMgr* Make(const QTemporaryDir& dir, const QString& name, const QString& kind)
    {
        VantroMgr* mgr = VantroMgr::Factory(dir.filePath(name + QStringLiteral(".Vdeskroot")), VantroMgr::ModeCreate);
        EXPECT_NE(mgr, nullptr);
        mgr->GetRoot().r_Attr().DeclareItem(kind);
        mgr->GetRoot().r_Attr().DeclareItem(QStringLiteral("$Root"));
        return mgr;
    }
    // A DovraField stands for a node in the tree, so the kind declared through the local c is also
    // seen when the node is reached from its parent.
    static DovraField Child(const DovraField& parent, const QString& name, const QString& kind)
    {
        DovraField c = parent.r_Desc().PushBack(name);
        c.r_Attr().DeclareItem(kind);
        return c;
    }
    Stores()
    {
        shares.reset(Make(dir, QStringLiteral("Shares"), QStringLiteral("$ZQStore")));
        // The inner call makes AU under the root and the outer one makes ASX under AU, so items
        // added to market get paths such as Shares\AU\ASX\BHP.
        const DovraField market = Child(Child(shares->GetRoot(), QStringLiteral("AU"), QStringLiteral("$Country")),
                                        QStringLiteral("ASX"), QStringLiteral("$Market"));
        bhp = Child(market, QStringLiteral("BHP"), QStringLiteral("$DataSet"));
        bhp.r_Attr().DeclareItem(QStringLiteral("$OHLCvs"));
        // RIO sits one folder deeper than BHP, which gives the tests a path with an extra level:
        // Shares\AU\ASX\Miners\RIO.
        rio = Child(Child(market, QStringLiteral("Miners"), QStringLiteral("$Folder")), QStringLiteral("RIO"),
                    QStringLiteral("$DataSet"));
        experts.reset(Make(dir, QStringLiteral("Experts"), QStringLiteral("$WSAdvisors")));
        script = Child(experts->GetRoot(), QStringLiteral("Breakout.pys"), QStringLiteral("$EAScript"));
        // The script node's own data is the file path. The scan dialog test expects this text in
        // "EAdvisorFile", while "EAdvisorScan" gets the path of the node in the store.
        script.r_data() = QStringLiteral("/scripts/Breakout.pys");
        // The order counts: an unfiltered picker is expected to offer Shares first and Experts
        // second.
        list << shares.get() << experts.get();
    }
};

// Answers receive a plain QDialog. If the prompt hands over some other dialog, the cast gives
// nullptr and the failure message shows that dialog's title, which helps to find an answer queued
// out of order.
CWSDataExplorerDlg* Picker(QDialog& d)
{
    auto* p = qobject_cast<CWSDataExplorerDlg*>(&d);
    EXPECT_NE(p, nullptr) << qPrintable(d.windowTitle());
    return p;
}

// Returns the texts in row order, so comparing the result with a list checks the order of the
// stores as well as their names.
QStringList Listed(QDialog& d)
{
    QStringList out;
    QListWidget* list = Find<QListWidget>(d, 2035);
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The picker answer a user gives: the store entry of that name, then the item.
VantroScriptedPrompt::DialogFill PickItem(const QString& store, const DovraField& item, bool ok = true)
{
    // The captures are copies because the function runs later, when the picker opens, and by then
    // the arguments of PickItem are gone.
    return [store, item, ok](QDialog& d) {
        QListWidget* list = Find<QListWidget>(d, 2035);
        const QList<QListWidgetItem*> found = list->findItems(store, Qt::MatchExactly);
        // A failed ASSERT leaves just this lambda, not the test. The picker is then left without a
        // click on OK or Cancel.
        ASSERT_EQ(found.size(), 1) << qPrintable(store);
        // The store must be chosen before the item: the tree shows the nodes of the current store,
        // so selecting an item of another store would fail.
        list->setCurrentItem(found.first());
        auto* tree = Find<CVantroTreeCtrl>(d, 2001);
        ASSERT_TRUE(tree->SelectQelpos(item.GetQelpos()));
        // With ok false the item is still selected first and then Cancel is pressed, so the caller
        // can check that a selection made before cancelling has no effect.
        if (ok)
            Click(d, IDOK);
        else
            Click(d, IDCANCEL);
    };
}

// ---------------------------------------------------------------------------
TEST(ChartOHLCvDlg, ANewChartHoldsItsKeysAndThePickedPathNamesTheDataSet)
{
    // The first queued answer fills in the chart dialog and the second serves the picker that
    // opens while the first is still running. Values read inside the answers are kept in locals
    // and checked after DoModal.
    Stores s;
    DovraField folder(QStringLiteral("Charts"));
    PromptScope p;
    QStringList offered;
    QString pickerCaption;
    // Starts with the opposite of the expected value, so the check below also fails if the answer
    // never runs.
    bool copyEnabled = true;
    p.prompt.AnswerDialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Workspace OHLCvs Chart Configuration Dialog"));
        EXPECT_EQ(Text(d, 2003), QStringLiteral("<Path>"));
        copyEnabled = Find<QLineEdit>(d, 2012)->isEnabled();
        Type(d, 2004, QStringLiteral("BHP Daily"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Workspace OHLCvs Chart Configuration Dialog - BHP Daily"));
        Type(d, 2000, QStringLiteral("Big miner"));
        Find<QCheckBox>(d, 2008)->setChecked(true);
        Type(d, 2012, QStringLiteral("(c) Me"));
        Find<QCheckBox>(d, 2009)->setChecked(true);
        Click(d, 2005);   // the picker: the next answer
        Click(d, IDOK);
    });
    p.prompt.AnswerDialog([&](QDialog& d) {
        offered = Listed(d);
        pickerCaption = d.windowTitle();
        // PickItem returns a function, which is called at once on the open picker after the list
        // and caption have been recorded.
        PickItem(QStringLiteral("Shares"), s.bhp)(d);
    });
    CChartOHLCvDlg dlg(&folder, nullptr);
    // The dialog gets a pointer to the caller's list. It has to be set before DoModal, since the
    // picker opened from inside takes its stores from it.
    dlg.m_pLstDStores = &s.list;
    ASSERT_EQ(dlg.DoModal(), IDOK) << qPrintable(p.problems());
    EXPECT_TRUE(p.prompt.Problems().isEmpty()) << qPrintable(p.problems());
    EXPECT_FALSE(copyEnabled);   // the stamp is off on a new chart
    EXPECT_EQ(offered, QStringList{QStringLiteral("Shares")});   // only product stores
    EXPECT_EQ(pickerCaption, QStringLiteral("Workspace Attachments Item Selection Dialog <Path>"));

    ASSERT_EQ(folder.GetCount(), 1);
    const DovraField chart = folder.Child(0);
    EXPECT_EQ(dlg.Item(), chart);
    EXPECT_EQ(chart.GetName(), QStringLiteral("BHP Daily"));
    EXPECT_EQ(Attr(chart, QStringLiteral("Description")), QStringLiteral("Big miner"));
    EXPECT_EQ(Attr(chart, QStringLiteral("CopyrightStamp")), QStringLiteral("(c) Me"));
    EXPECT_EQ(chart.r_Attr().SelectItem(QStringLiteral("CopyrightStamp")).r_Attr().SelectItem(QStringLiteral("Check")).r_data().c_int(), 1);
    EXPECT_EQ(chart.r_Attr().SelectItem(QStringLiteral("$Template")).r_data().c_int(), 1);
    EXPECT_EQ(chart.SelectItem(QStringLiteral("OHLCv")).r_data().c_wstr(), QStringLiteral("OHLCv"));
    const QString path = Attr(chart, QStringLiteral("DataSetPath"));
    EXPECT_EQ(path, QStringLiteral("Shares\\AU\\ASX\\BHP"));
    // The path leads back to the data set: its first element names the store.
    EXPECT_EQ(Dovra_GetRootname(path), s.shares->GetRootname());
    // SelectObject is called on the root with a path whose first element is the root's own name,
    // so a stored path can be resolved without cutting off "Shares".
    EXPECT_EQ(s.shares->GetRoot().SelectObject(path), s.bhp);
    EXPECT_EQ(chart.GetCount(), 1);   // nothing but "OHLCv" among the children
}

TEST(ChartOHLCvDlg, OpeningUpgradesAStoredChartAndOKRewritesItsKeys)
{
    DovraField folder(QStringLiteral("Charts"));
    DovraField chart = folder.r_Desc().PushBack(QStringLiteral("Old"));
    chart.r_Attr().DeclareItem(QStringLiteral("CopyrightStamp@Check"), DovraData(1));
    chart.r_Attr().DeclareItem(QStringLiteral("CopyrightStamp"), DovraData(QStringLiteral("Stamp")));
    chart.r_Attr().DeclareItem(QStringLiteral("DataSetPath"), DovraData(QStringLiteral("Shares\\AU\\ASX\\BHP")));
    chart.r_Attr().DeclareItem(QStringLiteral("$Template"), DovraData(1));
    // Marks the difference between opening and saving: "EA" survives the cancelled dialog and goes
    // with OK, whereas the "ShadeSetPath" child below is already gone after opening.
    chart.r_Attr().DeclareItem(QStringLiteral("EA"), DovraData(3));
    chart.DeclareItem(QStringLiteral("ShadeSetPath"), DovraData(QStringLiteral("x")));

    PromptScope p;
    // Cancel: the upgrades and declarations stay, the flag comes from "Check" (absent: 0).
    bool flag = true, templ = false, copyEnabled = true;
    p.prompt.AnswerDialog([&](QDialog& d) {
        flag = Find<QCheckBox>(d, 2008)->isChecked();
        templ = Find<QCheckBox>(d, 2009)->isChecked();
        copyEnabled = Find<QLineEdit>(d, 2012)->isEnabled();
        EXPECT_EQ(Text(d, 2012), QStringLiteral("Stamp"));
        // The chart has no "Description", so the default text is shown. It is also declared on the
        // node at opening, which is why it is still found after Cancel.
        EXPECT_EQ(Text(d, 2000), QStringLiteral("Description"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Workspace OHLCvs Chart Configuration Dialog - Old"));
        Click(d, IDCANCEL);
    });
    {
        // The inner block destroys this dialog before the chart is inspected and before a second
        // dialog opens on the same node.
        CChartOHLCvDlg dlg(&folder, &chart);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    EXPECT_FALSE(flag);
    EXPECT_TRUE(templ);
    EXPECT_FALSE(copyEnabled);
    EXPECT_FALSE(chart.r_Attr().Exists(QStringLiteral("CopyrightStamp@Check")));
    EXPECT_FALSE(chart.Exists(QStringLiteral("ShadeSetPath")));
    EXPECT_EQ(Attr(chart, QStringLiteral("Description")), QStringLiteral("Description"));
    EXPECT_EQ(chart.r_Attr().SelectItem(QStringLiteral("CopyrightStamp")).r_Attr().SelectItem(QStringLiteral("Check")).r_data().c_int(), 0);
    EXPECT_TRUE(chart.r_Attr().Exists(QStringLiteral("EA")));   // removed only by OK

    // OK with template mode off, the stamp switched on and back off: the text is still stored.
    p.prompt.AnswerDialog([&](QDialog& d) {
        // Unticking the template box removes the "$Template" attribute on OK instead of storing 0.
        Find<QCheckBox>(d, 2009)->setChecked(false);
        Find<QCheckBox>(d, 2008)->setChecked(true);
        EXPECT_TRUE(Find<QLineEdit>(d, 2012)->isEnabled());
        Type(d, 2012, QStringLiteral("Kept"));
        Find<QCheckBox>(d, 2008)->setChecked(false);
        EXPECT_FALSE(Find<QLineEdit>(d, 2012)->isEnabled());
        Type(d, 2003, QStringLiteral("Nowhere\\typed"));   // not checked against the stores
        Click(d, IDOK);
    });
    CChartOHLCvDlg dlg(&folder, &chart);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(chart.r_Attr().Exists(QStringLiteral("$Template")));
    EXPECT_FALSE(chart.r_Attr().Exists(QStringLiteral("EA")));
    // The stamp text is saved although its box was unticked and disabled at OK, so switching the
    // stamp off does not lose the text.
    EXPECT_EQ(Attr(chart, QStringLiteral("CopyrightStamp")), QStringLiteral("Kept"));
    EXPECT_EQ(Attr(chart, QStringLiteral("DataSetPath")), QStringLiteral("Nowhere\\typed"));
    EXPECT_FALSE(chart.Exists(QStringLiteral("OHLCv")));   // only a new chart gets it
    EXPECT_EQ(folder.GetCount(), 1);
    EXPECT_TRUE(p.prompt.Problems().isEmpty()) << qPrintable(p.problems());
}

// Each dialog is first given the name "TAKEN" beside an existing "Taken", then "Fresh". The name
// check ignores case, reports one event with the dialog's module and message, and adds nothing to
// the parent.
TEST(ChartDialogs, ANewItemOnATakenNameIsRefusedAndTheDialogStaysOpen)
{
    const struct {
        const char* name;
        // Each lambda returns its own dialog type; std::function turns the pointer into a
        // QDialog*, so one table can hold all the dialogs.
        std::function<QDialog*(const DovraField*)> make;
        const char* module;
        const char* message;
    } cases[] = {
        {"price chart", [](const DovraField* f) { return new CChartOHLCvDlg(f, nullptr); }, "CChartOHLCvDlg::OnOK",
         "Chart name already exists"},
        {"missing-data chart", [](const DovraField* f) { return new CWSChartOHLCvsMissingDlg(f, nullptr); },
         "CWSChartOHLCvsMissingDlg::OnOK", "Chart name already exists"},
        {"point and figure", [](const DovraField* f) { return new CChartPFigureDlg(f, nullptr); },
         "CChartPFigureDlg::OnOK", "Chart name already exists"},
        {"scan", [](const DovraField* f) { return new CWSChartsEAdvisorScanDlg(f, nullptr); },
         "CWSChartsEAdvisorScanDlg::OnOK", "Expert Advisor scan name already exists"},
        {"map", [](const DovraField* f) { return new CMapEAdvisorsDlg(f, nullptr); }, "CMapEAdvisorsDlg::OnOK",
         "Advisors map name[TAKEN] already exists"},
    };
    for (const auto& c : cases) {
        DovraField parent(QStringLiteral("Parent"));
        parent.r_Desc().PushBack(QStringLiteral("Taken"));
        // Declared after parent, so the dialog is destroyed while the node it was given still
        // exists. The unique_ptr owns what make created with new.
        std::unique_ptr<QDialog> d(c.make(&parent));
        PromptScope p;
        // Made anew in each round, so the count below covers this case alone.
        QelpeventCapture capture;
        bool stayedOpen = false;
        p.prompt.AnswerDialog([&](QDialog& dlg) {
            Type(dlg, 2004, QStringLiteral("TAKEN"));
            Click(dlg, IDOK);
            // Read straight after the refused OK. Had the dialog accepted the name, its result
            // would already be Accepted here.
            stayedOpen = dlg.result() != QDialog::Accepted;
            EXPECT_EQ(Text(dlg, 2004), QStringLiteral("TAKEN")) << c.name;   // the entry stays for correction
            Type(dlg, 2004, QStringLiteral("Fresh"));
            Click(dlg, IDOK);
        });
        // DoModal is not part of QDialog, so the pointer is cast down. A static_cast does not
        // check, so any dialog added to the table must derive from VantroformsDialog.
        EXPECT_EQ(static_cast<VantroformsDialog*>(d.get())->DoModal(), IDOK) << c.name;
        EXPECT_TRUE(stayedOpen) << c.name;
        // Exactly one event also shows that the second OK, with "Fresh", reported nothing.
        ASSERT_EQ(capture.Count(), 1u) << c.name;
        EXPECT_EQ(capture.Events()[0].GetModule(), QString::fromLatin1(c.module)) << c.name;
        EXPECT_EQ(capture.Events()[0].GetMessage(), QString::fromLatin1(c.message)) << c.name;
        // Two children are "Taken" and "Fresh"; a third would mean that the refused attempt had
        // left a node behind.
        ASSERT_EQ(parent.GetCount(), 2) << c.name;
        EXPECT_EQ(parent.Child(1).GetName(), QStringLiteral("Fresh")) << c.name;
    }
}

// The first half opens a chart whose keys are child items and expects OK to leave them as
// attributes with their values kept. The second half checks what a new chart starts with.
TEST(ChartPFigureDlg, KeysSitWhereTheChartWindowReadsThemAndViewListGetsOnePFigure)
{
    Stores s;
    DovraField folder(QStringLiteral("Charts"));
    DovraField chart = folder.r_Desc().PushBack(QStringLiteral("PF"));
    // An older layout: the keys as children, the flag on the stamp child.
    chart.DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("Old text")));
    // DeclareItem returns the declared node, so "Check" is set on the stamp child itself. The flag
    // must follow the stamp when that becomes an attribute.
    chart.DeclareItem(QStringLiteral("CopyrightStamp"), DovraData(QStringLiteral("Mine"))).r_Attr().DeclareItem(
        QStringLiteral("Check"), DovraData(1));
    chart.DeclareItem(QStringLiteral("DataSetPath"), DovraData(QStringLiteral("Shares\\AU\\ASX\\BHP")));
    chart.DeclareItem(QStringLiteral("ShadeSetPath"), DovraData(QStringLiteral("x")));
    // The list already holds a "PFigure", so the count of 1 after OK shows that saving does not
    // add a second one.
    chart.DeclareItem(QStringLiteral("ViewList")).r_Desc().PushBack(QStringLiteral("PFigure"));

    PromptScope p;
    QStringList offered;
    QString shownPath;
    p.prompt.AnswerDialog([&](QDialog& d) {
        EXPECT_EQ(Text(d, 2000), QStringLiteral("Old text"));
        EXPECT_EQ(Text(d, 2012), QStringLiteral("Mine"));
        EXPECT_TRUE(Find<QCheckBox>(d, 2008)->isChecked());
        shownPath = Text(d, 2003);
        Click(d, 2005);
        Click(d, IDOK);
    });
    p.prompt.AnswerDialog([&](QDialog& d) {
        // No store kind is filtered here, so the advisor map is offered too, unlike in the price
        // chart's picker.
        offered = Listed(d);   // every store
        PickItem(QStringLiteral("Shares"), s.rio)(d);
    });
    CChartPFigureDlg dlg(&folder, &chart);
    dlg.m_pLstDStores = &s.list;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(p.prompt.Problems().isEmpty()) << qPrintable(p.problems());
    EXPECT_EQ(shownPath, QStringLiteral("Shares\\AU\\ASX\\BHP"));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Shares"), QStringLiteral("Experts")}));
    for (const char* key : {"Description", "CopyrightStamp", "DataSetPath", "ShadeSetPath"})
        EXPECT_FALSE(chart.Exists(QString::fromLatin1(key))) << key;
    EXPECT_EQ(Attr(chart, QStringLiteral("Description")), QStringLiteral("Old text"));
    EXPECT_EQ(Attr(chart, QStringLiteral("DataSetPath")), QStringLiteral("Shares\\AU\\ASX\\Miners\\RIO"));
    EXPECT_EQ(chart.r_Attr().SelectItem(QStringLiteral("CopyrightStamp")).r_Attr().SelectItem(QStringLiteral("Check")).r_data().c_int(), 1);
    EXPECT_EQ(chart.SelectItem(QStringLiteral("ViewList")).GetCount(), 1);

    // A new one: "ViewList" with one "PFigure", no price-chart marker.
    const DovraField other(QStringLiteral("Charts"));
    // The same prompt can be used again because the two answers above have been consumed; MakeNew
    // queues the next one.
    const DovraField fresh = MakeNew<CChartPFigureDlg>(p, other, QStringLiteral("New PF"));
    ASSERT_TRUE(fresh);
    const DovraField views = fresh.SelectItem(QStringLiteral("ViewList"));
    ASSERT_EQ(views.GetCount(), 1);
    EXPECT_EQ(views.Child(0).GetName(), QStringLiteral("PFigure"));
    EXPECT_FALSE(fresh.Exists(QStringLiteral("OHLCv")));
    // No data set was picked, so the placeholder itself is stored as the path.
    EXPECT_EQ(Attr(fresh, QStringLiteral("DataSetPath")), QStringLiteral("<Path>"));
}

// The old scan keeps its script under "PythonScript" and its folder as a child item. OK is
// expected to move them to the attributes "EAdvisorScan" and "DatasetFolder" and to remove the old
// ones.
TEST(CWSChartsEAdvisorScanDlg, PickingAScriptFillsPathAndFileAndCancellingChangesNeither)
{
    Stores s;
    DovraField folder(QStringLiteral("Charts"));
    DovraField scan = folder.r_Desc().PushBack(QStringLiteral("Scan"));
    scan.r_Attr().DeclareItem(QStringLiteral("PythonScript"), DovraData(QStringLiteral("Experts\\Old.pys")));
    scan.DeclareItem(QStringLiteral("DatasetFolder"), DovraData(QStringLiteral("Shares\\AU")));

    PromptScope p;
    QStringList offered;
    p.prompt.AnswerDialog([&](QDialog& d) {
        EXPECT_EQ(Text(d, 2144), QStringLiteral("Experts\\Old.pys"));   // the old key's value
        EXPECT_EQ(Text(d, 2003), QStringLiteral("Shares\\AU"));
        Click(d, 2145);   // cancelled: nothing changes
        EXPECT_EQ(Text(d, 2144), QStringLiteral("Experts\\Old.pys"));
        // The script file has no edit box read here, so it comes from the dialog's own accessor.
        // The old scan has no stored file, hence the placeholder.
        EXPECT_EQ(static_cast<CWSChartsEAdvisorScanDlg&>(d).ScriptFileText(), QStringLiteral("<PythonScanFile>"));
        Click(d, 2145);   // picked
        Click(d, IDOK);
    });
    // Answers are used in the order they are queued, so the cancelling one must come first to
    // match the first click on 2145.
    p.prompt.AnswerDialog(PickItem(QStringLiteral("Experts"), s.script, false));
    p.prompt.AnswerDialog([&](QDialog& d) {
        offered = Listed(d);
        PickItem(QStringLiteral("Experts"), s.script)(d);
    });
    CWSChartsEAdvisorScanDlg dlg(&folder, &scan);
    dlg.m_pLstDStores = &s.list;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(p.prompt.Problems().isEmpty()) << qPrintable(p.problems());
    EXPECT_EQ(offered, QStringList{QStringLiteral("Experts")});   // advisor maps only
    EXPECT_EQ(Attr(scan, QStringLiteral("EAdvisorScan")), QStringLiteral("Experts\\Breakout.pys"));
    EXPECT_EQ(Attr(scan, QStringLiteral("EAdvisorFile")), QStringLiteral("/scripts/Breakout.pys"));
    EXPECT_EQ(Attr(scan, QStringLiteral("DatasetFolder")), QStringLiteral("Shares\\AU"));
    EXPECT_FALSE(scan.r_Attr().Exists(QStringLiteral("PythonScript")));
    EXPECT_FALSE(scan.Exists(QStringLiteral("DatasetFolder")));
    EXPECT_FALSE(scan.Exists(QStringLiteral("EAscan")));   // only a new scan gets it

    const DovraField other(QStringLiteral("Charts"));
    const DovraField fresh = MakeNew<CWSChartsEAdvisorScanDlg>(p, other, QStringLiteral("New scan"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh.SelectItem(QStringLiteral("EAscan")).r_data().c_wstr(), QStringLiteral("EAscan"));
    // Nothing but the name was typed, so each key must hold its default text.
    for (const auto& [key, def] : {std::pair{"DatasetFolder", "<DatasetFolder>"}, std::pair{"EAdvisorScan", "<PythonScanScript>"},
                                   std::pair{"EAdvisorFile", "<PythonScanFile>"}, std::pair{"Description", "Description"}})
        EXPECT_EQ(Attr(fresh, QString::fromLatin1(key)), QString::fromLatin1(def)) << key;
}

TEST(CMapEAdvisorsDlg, OKNeedsANameAndADirectoryAndTheChooserFillsIt)
{
    DovraField root(QStringLiteral("Advisors"));
    PromptScope p;
    // Each flag starts with the opposite of its expected value, so an answer that does not run
    // cannot pass the checks.
    bool okAtOpen = true, okNamed = false, okNoDir = true;
    p.prompt.AnswerDialog([&](QDialog& d) {
        okAtOpen = Find<QPushButton>(d, IDOK)->isEnabled();
        EXPECT_EQ(Text(d, 2003), QStringLiteral("<Windows Folder>"));
        Type(d, 2004, QStringLiteral("Mine"));
        okNamed = Find<QPushButton>(d, IDOK)->isEnabled();   // the default directory is enough
        // Clearing the directory disables OK, while the placeholder "<Windows Folder>" counts as a
        // directory because the test is for an empty text.
        Type(d, 2003, QString());
        okNoDir = Find<QPushButton>(d, IDOK)->isEnabled();
        d.accept();   // accepted some other way while OK is disabled: nothing is made
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(root.GetCount(), 0);
        // The folder chooser takes the answer queued below and fills box 2003, which enables OK
        // again for the next click.
        Click(d, 2005);
        Click(d, IDOK);
    });
    p.prompt.AnswerFolder(QStringLiteral("/home/me/scripts"));
    CMapEAdvisorsDlg dlg(&root, nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(p.prompt.Problems().isEmpty()) << qPrintable(p.problems());
    EXPECT_FALSE(okAtOpen);
    EXPECT_TRUE(okNamed);
    EXPECT_FALSE(okNoDir);
    // The map dialog itself is the first question and the folder chooser the second, hence index 1
    // below.
    ASSERT_EQ(p.prompt.Questions().size(), 2);
    EXPECT_EQ(p.prompt.Questions()[1].text, QStringLiteral("Select Expert Advisors script Directory"));
    const DovraField map = dlg.Item();
    EXPECT_EQ(map.GetName(), QStringLiteral("Mine"));
    EXPECT_EQ(Attr(map, QStringLiteral("MappeDirectory")), QStringLiteral("/home/me/scripts"));
    // The directory is stored twice, as the "MappeDirectory" attribute and as the map node's own
    // data, and both must agree.
    EXPECT_EQ(map.r_data().c_wstr(), QStringLiteral("/home/me/scripts"));
    EXPECT_EQ(Attr(map, QStringLiteral("Description")), QStringLiteral("<Description>"));
    EXPECT_TRUE(map.r_Attr().Exists(QStringLiteral("$EAMap")));
    EXPECT_TRUE(map.r_Attr().Exists(QStringLiteral("$Folder")));
}

// ---------------------------------------------------------------------------
TEST(CWSDataExplorerDlg, OpensOnTheGivenPathAndReturnsPathAndNodeOfOneItem)
{
    // Each case opens the picker on a path and cancels, recording what it showed. A path may name
    // a known store but no existing item, as "Shares\XX" does: the store is then shown with
    // nothing selected and OK disabled.
    Stores s;
    const struct {
        const char* name;
        const char* openOn;
        const char* caption;       // after the template caption
        const char* store;         // chosen store, "" none
        const char* selected;      // the tree's selected path at open
    } cases[] = {
        {"no path", "", " ", "", ""},
        {"a data set", "Shares\\AU\\ASX\\Miners\\RIO", " Shares\\AU\\ASX\\Miners\\RIO", "Shares",
         "Shares\\AU\\ASX\\Miners\\RIO"},
        {"the root name in another case", "SHARES", " SHARES", "Shares", "Shares"},
        {"a missing item of a known store", "Shares\\XX", " Shares\\XX", "Shares", ""},
        {"an unknown store", "Elsewhere\\AU", " Elsewhere\\AU", "", ""},
    };
    for (const auto& c : cases) {
        PromptScope p;
        QString caption, store, selected, label;
        bool okEnabled = false;
        // Starts at -1, which no tree can report, so an answer that did not run is told apart from
        // an empty tree with 0 rows.
        int rows = -1;
        p.prompt.AnswerDialog([&](QDialog& d) {
            auto* picker = Picker(d);
            caption = d.windowTitle();
            store = picker->CurrentStore() ? picker->CurrentStore()->GetRootname() : QString();
            selected = picker->GetSelectedItemPath();
            okEnabled = Find<QPushButton>(d, IDOK)->isEnabled();
            rows = Find<CVantroTreeCtrl>(d, 2001)->topLevelItemCount();
            label = Find<QLabel>(d, 2036)->text();
            Click(d, IDCANCEL);
        });
        CWSDataExplorerDlg dlg;
        dlg.m_pLstDStores = &s.list;
        dlg.SetSelectedItemPath(QString::fromLatin1(c.openOn));
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.name;
        // The caption is the template caption, a space and the path, so opening without a path
        // leaves one trailing space.
        EXPECT_EQ(caption, QStringLiteral("Workspace Attachments Item Selection Dialog") + QString::fromLatin1(c.caption)) << c.name;
        EXPECT_EQ(store, QString::fromLatin1(c.store)) << c.name;
        EXPECT_EQ(selected, QString::fromLatin1(c.selected)) << c.name;
        EXPECT_EQ(okEnabled, !selected.isEmpty()) << c.name;
        // A shown store appears as a single top-level row, its root, with everything else below
        // it.
        EXPECT_EQ(rows, store.isEmpty() ? 0 : 1) << c.name;
        EXPECT_EQ(label, store.isEmpty() ? QStringLiteral("Attachments:") : QStringLiteral("Attachments: Shares")) << c.name;
    }

    // OK: the path and the node describe the same item.
    PromptScope p;
    QString explorerLabel;
    p.prompt.AnswerDialog([&](QDialog& d) {
        // Moves the selection away from RIO, on which the picker opened, so the results below must
        // come from the new selection and not from the given path.
        Find<CVantroTreeCtrl>(d, 2001)->SelectQelpos(s.bhp.GetQelpos());
        explorerLabel = Find<QLabel>(d, 2037)->text();
        Click(d, IDOK);
    });
    CWSDataExplorerDlg dlg;
    dlg.m_pLstDStores = &s.list;
    dlg.SetSelectedItemPath(QStringLiteral("Shares\\AU\\ASX\\Miners\\RIO"));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(explorerLabel, QStringLiteral("Explorer: Shares\\AU\\ASX\\BHP"));
    EXPECT_EQ(dlg.GetSelectedItemPath(), QStringLiteral("Shares\\AU\\ASX\\BHP"));
    EXPECT_EQ(dlg.GetSelectedObject(), s.bhp);
    EXPECT_EQ(s.shares->GetRoot().SelectObject(dlg.GetSelectedItemPath()), dlg.GetSelectedObject());
}

TEST(CWSDataExplorerDlg, StoreListKindsCaseTwinsAndReselection)
{
    Stores s;
    std::unique_ptr<VantroMgr> twin(Stores::Make(s.dir, QStringLiteral("SHARES"), QStringLiteral("$ZQStore")));
    // A copy, so that attaching the twin does not change s.list.
    QList<VantroMgr*> list = s.list;
    PromptScope p;

    // With no store list at all: nothing offered, OK disabled.
    bool okEnabled = true;
    p.prompt.AnswerDialog([&](QDialog& d) {
        EXPECT_TRUE(Listed(d).isEmpty());
        okEnabled = Find<QPushButton>(d, IDOK)->isEnabled();
        Click(d, IDCANCEL);
    });
    {
        CWSDataExplorerDlg dlg;
        EXPECT_EQ(dlg.AttachVantroMgr(s.shares.get()), 0);   // no list to append to
        dlg.DoModal();
    }
    EXPECT_FALSE(okEnabled);

    // AttachVantroMgr appends to the caller's list; root names differing in case:
    // each is selected in turn and the later one stays chosen.
    VantroMgr* chosen = nullptr;
    QTreeWidgetItem* topBefore = nullptr;
    QTreeWidgetItem* topAfter = nullptr;
    int selectedRows = 0;
    p.prompt.AnswerDialog([&](QDialog& d) {
        auto* picker = Picker(d);
        chosen = picker->CurrentStore();
        QListWidget* l = Find<QListWidget>(d, 2035);
        // The path "shares" matches both "Shares" and "SHARES", but a single row may be left
        // selected.
        selectedRows = int(l->selectedItems().size());
        auto* tree = Find<CVantroTreeCtrl>(d, 2001);
        topBefore = tree->GetRootItem();
        // Choosing the store already shown keeps the tree's binding.
        l->clearSelection();
        // With Experts filtered out there are two rows, so this is row 1, the twin that is already
        // shown. Clearing the selection first makes the list select it anew.
        l->setCurrentRow(l->count() - 1);
        topAfter = tree->GetRootItem();
        Click(d, IDCANCEL);
    });
    {
        CWSDataExplorerDlg dlg;
        dlg.m_pLstDStores = &list;
        EXPECT_EQ(dlg.AttachVantroMgr(twin.get()), 1);
        // Limits the offer to product stores, so Experts stays in the list of managers but is not
        // shown as a row.
        dlg.m_lstKinds << QStringLiteral("$ZQStore");
        dlg.SetSelectedItemPath(QStringLiteral("shares"));
        dlg.DoModal();
    }
    // Two stores from s plus the attached twin; the kind filter does not take entries out of the
    // caller's list.
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(chosen, twin.get());
    EXPECT_EQ(selectedRows, 1);
    EXPECT_NE(topBefore, nullptr);
    // Comparing the item pointers shows that the tree was not rebuilt, since the root item is
    // still the same object.
    EXPECT_EQ(topBefore, topAfter);
    EXPECT_TRUE(p.prompt.Problems().isEmpty()) << qPrintable(p.problems());
}

} // namespace ChartDialogsTest
