// The list editor, once on a small layout of its own, then the event, time-line,
// shade and trade-position editors as a table: the same behaviours on each.
//
// Expected texts and numbers are worked out by hand from the stored values
// (yyyymmdd 20190315 shows as "2019-03-15"; a cost of 1234.5 with two decimals is
// "1234.50").
#include "SeriesEditors.h"

#include "DovrauiDate.h"
#include "DovrauiMessage.h"
#include "DovrauiPrompt.h"
#include "DovrauiWeb.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <functional>
#include <memory>

namespace SeriesEditorsTest {

using Fill = std::function<void(VantroformsListEditor&)>;
using Factory = std::function<std::unique_ptr<VantroformsListEditor>(const DovraField*, const DovraField*)>;

// Hides the concrete dialog class behind one function type, so editors of different classes can
// stand in the same table and be run by the same tests.
template <class Dlg>
Factory Make()
{
    return [](const DovraField* parent, const DovraField* set) { return std::make_unique<Dlg>(parent, set); };
}

// Runs the dialog through the scripted prompt; fill drives it like a user.
int Open(const Factory& make, const DovraField* parent, const DovraField* set, const Fill& fill,
        QStringList* problems = nullptr)
{
    // Order matters: the prompt is declared before the scope that installs it, so it is still
    // alive when the scope ends, and the answer is registered before DoModal asks for it.
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    // The cast holds because the dialog run below comes from make, which returns a
    // VantroformsListEditor.
    prompt.AnswerDialog([&](QDialog& d) { fill(static_cast<VantroformsListEditor&>(d)); });
    std::unique_ptr<VantroformsListEditor> dlg = make(parent, set);
    const int answer = dlg->DoModal();
    if (problems)
        *problems = prompt.Problems();
    return answer;
}

QString Text(const VantroformsListEditor& d, int id)
{
    // Control gives null when the id has no widget of the asked type, so the two kinds are tried
    // in turn. An unknown id yields a marker text that fails the comparison and names the id,
    // instead of a crash.
    if (auto* e = d.Control<QLineEdit>(id))
        return e->text();
    if (auto* c = d.Control<QComboBox>(id))
        return c->currentText();
    return QStringLiteral("<no control %1>").arg(id);
}
void SetText(VantroformsListEditor& d, int id, const QString& text)
{
    // The id must belong to a combo box or a line edit; there is no marker fallback as in Text.
    // setEditText only has an effect on an editable combo box.
    if (auto* c = d.Control<QComboBox>(id))
        c->setEditText(text);
    else
        d.Control<QLineEdit>(id)->setText(text);
}
QDate Date(const VantroformsListEditor& d, int id)
{
    return d.Control<QDateEdit>(id)->date();
}
QPushButton* Action(const VantroformsListEditor& d)
{
    // The same id serves every editor here, the small Notes dialog included, although its layout
    // does not name it.
    return d.Control<QPushButton>(2020);
}
void Press(QWidget& w, int key)
{
    // sendEvent delivers the key at once, so its effect can be checked on the next line. The tests
    // send it to the dialog itself and not to the focused control.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}
QString Child(const DovraField& item, const char* key)
{
    // A missing child gives "<missing>" and an existing but empty one gives an empty text. Tests
    // that expect an empty text therefore also prove that the child was written.
    const DovraField c = item.SelectItem(QLatin1String(key));
    return c.IsVoid() ? QStringLiteral("<missing>") : c.r_data().c_wstr();
}
QStringList Names(const DovraField& set)
{
    // Lists the names in tree order, so comparing two lists checks order as well as content; the
    // move and insert tests rely on this.
    QStringList n;
    for (int i = 0; i < set.GetCount(); ++i)
        n << set.Child(i).GetName();
    return n;
}
QStringList ChildKeys(const DovraField& item)
{
    return Names(item);
}

// ---------------------------------------------------------------------------
// The list editor on a small layout: one text field "Note" (id 3001).
const ListEditorLayout& NotesLayout()
{
    // Built once on first use and kept until the program ends, so the reference handed to the base
    // class stays valid for every dialog.
    static const ListEditorLayout layout = [] {
        ListEditorLayout l;
        l.className = QStringLiteral("NotesDlg");
        l.templateId = 2999;
        l.caption = QStringLiteral("Notes");
        l.nameExists = QStringLiteral("Notes name already exists");
        l.stem = QStringLiteral("Note");
        // The first of these ids is the edit for the series name: the name clash test types into
        // 3010 and finds the new series under that text.
        l.ids = {3010, 3011, 3012, 3013, 3014};
        l.tagId = 3000;
        l.tagLimit = 63;
        l.descriptionDefault = QStringLiteral("<Description>");
        l.fields = {{QStringLiteral("Note"), 3001, QStringLiteral("Note"), ListEditorField::Text, 127}};
        // RowText numbers its columns in this order, so column 1 of a row is the text of the
        // item's Note child.
        l.columns = {{QStringLiteral("Tag"), 100, QString(), ListEditorField::Text},
                     {QStringLiteral("Note"), 100, QStringLiteral("Note"), ListEditorField::Text}};
        // The order is fixed: edit, insert, append, delete, move up, move down. MenuState reads
        // the numbers by position.
        l.commands = {1, 2, 3, 4, 5, 6};
        return l;
    }();
    return layout;
}
class NotesDlg : public VantroformsListEditor
{
public:
    NotesDlg(const DovraField* parent, const DovraField* set) : VantroformsListEditor(NotesLayout(), parent, set, nullptr) {}
};

// The members follow the order of the layout's commands, because MenuState fills them by position.
struct Enabled {
    bool edit, insert, append, del, up, down;
};
Enabled MenuState(VantroformsListEditor& d)
{
    // ItemMenu is given no parent here, so the caller owns the menu and the unique_ptr deletes it.
    // The menu is built afresh on each call and reflects the mode and row of that moment.
    std::unique_ptr<QMenu> menu(d.ItemMenu(nullptr));
    // Each action has its command number as object name. The number must be one of the layout's
    // commands, since the result is used without a null check.
    auto on = [&](int id) { return menu->findChild<QAction*>(QString::number(id))->isEnabled(); };
    const auto& c = d.Layout().commands;
    return {on(c[0]), on(c[1]), on(c[2]), on(c[3]), on(c[4]), on(c[5])};
}

// Walks through the edit modes. Mode 0 has nothing open, 1 saves the open item, 2 inserts, 3
// appends and 4 deletes. The path here is 0, 3, 1, 4 and back to 0, and the action button's text
// follows the mode.
TEST(ListEditor, ModesCaptionsAndTheEnterKeyFromAnEmptySeriesToOneItemAndBack)
{
    DovraField parent(QStringLiteral("Markup"));
    DovraField set = parent.r_Desc().PushBack(QStringLiteral("Notes1"));
    QStringList problems;
    const int answer = Open(Make<NotesDlg>(), &parent, &set, [&](VantroformsListEditor& d) {
        // An empty series: mode 0, the action button empty and disabled, only Insert and Append.
        EXPECT_EQ(d.EditMode(), 0);
        EXPECT_EQ(Action(d)->text(), QString());
        EXPECT_FALSE(Action(d)->isEnabled());
        const Enabled empty = MenuState(d);
        EXPECT_FALSE(empty.edit || empty.del || empty.up || empty.down);
        EXPECT_TRUE(empty.insert && empty.append);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Notes - Notes1"));

        d.RunCommand(ListCommand::Append);
        EXPECT_EQ(d.EditMode(), 3);
        EXPECT_EQ(Action(d)->text(), QStringLiteral("Append"));
        SetText(d, 3000, QStringLiteral("First"));
        SetText(d, 3001, QStringLiteral("one"));
        Press(d, Qt::Key_Return);   // Enter runs the action in modes 1 to 3
        // For an existing series the item is in the caller's tree as soon as the action has run,
        // without waiting for OK.
        EXPECT_EQ(Names(set), QStringList{QStringLiteral("First")});
        EXPECT_EQ(d.EditMode(), 1);
        EXPECT_EQ(Action(d)->text(), QStringLiteral("Save"));
        EXPECT_EQ(d.CurrentRow(), 0);
        EXPECT_EQ(d.RowText(0, 1), QStringLiteral("one"));

        // Enter in mode 1 saves the open item; neither Enter nor Escape closes the dialog.
        int finished = 0;
        // Counts closings. The reject() at the end raises the count too, but only after it has
        // been checked and while the counter is still in scope.
        QObject::connect(&d, &QDialog::finished, [&finished] { ++finished; });
        SetText(d, 3001, QStringLiteral("uno"));
        Press(d, Qt::Key_Enter);
        Press(d, Qt::Key_Escape);
        EXPECT_EQ(Child(set.Child(0), "Note"), QStringLiteral("uno"));
        EXPECT_EQ(finished, 0);

        // Delete takes two steps; Enter in Delete mode does nothing.
        d.RunCommand(ListCommand::Delete);
        EXPECT_EQ(d.EditMode(), 4);
        EXPECT_EQ(Action(d)->text(), QStringLiteral("Delete"));
        Press(d, Qt::Key_Return);
        EXPECT_EQ(set.GetCount(), 1);
        Action(d)->click();
        EXPECT_EQ(set.GetCount(), 0);
        // No row is left: back to mode 0 with the button empty and disabled.
        EXPECT_EQ(d.EditMode(), 0);
        EXPECT_FALSE(Action(d)->isEnabled());
        EXPECT_EQ(d.CurrentRow(), -1);
        d.reject();
    }, &problems);
    // Cancel is the answer even though items were added and removed meanwhile; item changes do not
    // depend on how the dialog is closed.
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join('\n'));
}

// The mode and the current row are independent: clearing the row leaves mode 4 and the button as
// they were. The action itself therefore has to cope with having no row, and both items must
// survive the click.
TEST(ListEditor, DeleteWithoutACurrentRowDropsNothing)
{
    DovraField parent(QStringLiteral("Markup"));
    DovraField set = parent.r_Desc().PushBack(QStringLiteral("Notes1"));
    set.r_Desc().PushBack(QStringLiteral("A")).r_Desc().PushBack(QStringLiteral("Note"), DovraData(QStringLiteral("a")));
    set.r_Desc().PushBack(QStringLiteral("B"));
    Open(Make<NotesDlg>(), &parent, &set, [&](VantroformsListEditor& d) {
        d.SelectRow(1);
        d.RunCommand(ListCommand::Delete);
        d.SelectRow(-1);   // a right-click beside the rows
        EXPECT_EQ(d.EditMode(), 4);
        EXPECT_FALSE(MenuState(d).del);
        Action(d)->click();
        EXPECT_EQ(Names(set), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        d.reject();
    });
}

// Entry modes keep the fields of the item opened last, so a new item can start from it. Selecting
// a row drops the mode and opens that row, whichever mode was active, and must neither add nor
// delete anything.
TEST(ListEditor, InsertStartsFromTheShownFieldsAndSelectingARowAbandonsAnyEntryMode)
{
    DovraField parent(QStringLiteral("Markup"));
    DovraField set = parent.r_Desc().PushBack(QStringLiteral("Notes1"));
    set.r_Desc().PushBack(QStringLiteral("A")).r_Desc().PushBack(QStringLiteral("Note"), DovraData(QStringLiteral("a")));
    set.r_Desc().PushBack(QStringLiteral("B")).r_Desc().PushBack(QStringLiteral("Note"), DovraData(QStringLiteral("b")));
    Open(Make<NotesDlg>(), &parent, &set, [&](VantroformsListEditor& d) {
        d.SelectRow(1);
        d.RunCommand(ListCommand::Insert);
        // No stored item is being edited in Insert mode, so the position is 0. In mode 1 it equals
        // the open item's GetQelpos(), as checked in the loop.
        EXPECT_EQ(d.EditPosition(), 0u);
        EXPECT_EQ(Text(d, 3000), QStringLiteral("B"));   // the last opened item's fields stay
        EXPECT_EQ(Text(d, 3001), QStringLiteral("b"));
        for (ListCommand mode : {ListCommand::Insert, ListCommand::Append, ListCommand::Delete}) {
            d.RunCommand(mode);
            d.SelectRow(0);
            EXPECT_EQ(d.EditMode(), 1);
            EXPECT_EQ(Text(d, 3000), QStringLiteral("A"));
            EXPECT_EQ(d.EditPosition(), set.Child(0).GetQelpos());
            // Moves back to the other row, so that SelectRow(0) is a real change of row on the
            // next pass.
            d.SelectRow(1);
        }
        d.reject();
    });
    EXPECT_EQ(Names(set), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// A null set means a new series. Its items are held apart from the caller's tree until an OK
// succeeds, and a refused OK must not lose them: the item appended before the clash is still there
// under the second name.
TEST(ListEditor, ANewSeriesIsAppendedWithItsItemsAtOkAndANameClashKeepsTheDialogOpen)
{
    DovraField parent(QStringLiteral("Markup"));
    parent.r_Desc().PushBack(QStringLiteral("Taken"));
    QelpeventCapture capture;
    const int answer = Open(Make<NotesDlg>(), &parent, nullptr, [&](VantroformsListEditor& d) {
        d.RunCommand(ListCommand::Append);
        SetText(d, 3000, QStringLiteral("Only"));
        Action(d)->click();
        EXPECT_EQ(parent.GetCount(), 1);   // nothing in the caller's tree before OK
        // Differs from the existing "Taken" only in case and is still a clash.
        SetText(d, 3010, QStringLiteral("taken"));
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted);
        SetText(d, 3010, QStringLiteral("Fresh"));
        d.accept();
    });
    EXPECT_EQ(answer, IDOK);
    // Two OKs but one event: the first was refused, the second reported nothing.
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("NotesDlg::OnOK"));
    EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("Notes name already exists"));
    const DovraField made = parent.SelectItem(QStringLiteral("Fresh"));
    ASSERT_FALSE(made.IsVoid());
    EXPECT_EQ(Names(made), QStringList{QStringLiteral("Only")});
    // The default colour is stored for a new series too, although nobody touched it.
    EXPECT_EQ(made.r_Attr().SelectItem(QStringLiteral("Color")).r_data().c_uint(), 0xE1E1E1u);
}

// ---------------------------------------------------------------------------
// The four editors.

struct Editor {
    // One row describes one editor: how to build it, which control ids it uses and which texts and
    // children it is expected to produce. The shared tests read what differs from here, so a new
    // editor with the same behaviour needs a row and no new tests.
    const char* name;
    Factory make;
    int nameId, descriptionId, webRefId, tagId;
    const char* caption;
    const char* descriptionDefault;
    const char* nameExists;
    const char* dateKey;   // the first date child ("Begin" or "Date")
    int dateId;
    // True when Append also copies the last item's tag into the tag field; when false, whatever is
    // typed there stays.
    bool tagPresetOnAppend;
    // The order counts twice: AddItem creates the children in it, and the insert test compares the
    // written children with it as an ordered list.
    QStringList written;   // the children of an item the editor creates, in order
};

// Events and time-lines differ only in class and caption. Shades have no URL child and a
// description default without angle brackets. Trades carry one Date where the others have Begin
// and End, and are the only ones to preset the tag on Append.
const Editor kEditors[] = {
    {"events", Make<CEventSeriesDlg>(), 2053, 2052, 2051, 2050, "Event Series Management Dialog", "<Description>",
     "Events name already exists", "Begin", 2016, false,
     {QStringLiteral("Begin"), QStringLiteral("End"), QStringLiteral("URL"), QStringLiteral("Comments")}},
    {"timelines", Make<CTimelinesDlg>(), 2053, 2052, 2051, 2050, "Time Series Management Dialog", "<Description>",
     "Events name already exists", "Begin", 2016, false,
     {QStringLiteral("Begin"), QStringLiteral("End"), QStringLiteral("URL"), QStringLiteral("Comments")}},
    {"shades", Make<CShadesDlg>(), 2021, 2022, 2023, 2019, "Shades Data Series Management Dialog", "Description",
     "Shades name already exists", "Begin", 2016, false,
     {QStringLiteral("Begin"), QStringLiteral("End"), QStringLiteral("Comments")}},
    {"trades", Make<CTradePositionDlg>(), 2056, 2057, 2058, 2061, "Trade Positions Management Dialog", "<Description>",
     "Trades name already exists", "Date", 2016, true,
     {QStringLiteral("Code"), QStringLiteral("BuySell"), QStringLiteral("Date"), QStringLiteral("Units"),
      QStringLiteral("Cost"), QStringLiteral("URL"), QStringLiteral("Comments")}},
};

// An item as the editor writes it, with the date and comments given.
DovraField AddItem(const Editor& e, const DovraField& set, const QString& tag, int date, const QString& comments)
{
    // PushBack returns a field that refers to the new node in the tree, so the children added
    // through it below become part of the set.
    DovraField item = set.r_Desc().PushBack(tag);
    for (const QString& key : e.written) {
        // Each value gets the type its key calls for: dates as int, Units as unsigned, Cost as
        // double. The last branch makes the remaining texts unique by adding the tag, so the URL
        // of item A reads "URLA"; Comments takes the text passed in.
        if (key == QLatin1String("Begin") || key == QLatin1String("End") || key == QLatin1String("Date"))
            item.r_Desc().PushBack(key, DovraData(date));
        else if (key == QLatin1String("Units"))
            item.r_Desc().PushBack(key, DovraData(unsigned(100)));
        else if (key == QLatin1String("Cost"))
            item.r_Desc().PushBack(key, DovraData(1234.5));
        else if (key == QLatin1String("BuySell"))
            item.r_Desc().PushBack(key, DovraData(QStringLiteral("Buy")));
        else
            item.r_Desc().PushBack(key, DovraData(key == QLatin1String("Comments") ? comments : key + tag));
    }
    return item;
}

// GoogleTest builds a new fixture for every test and every parameter, so each run starts from a
// fresh tree and no editor sees the changes of another.
class SeriesEditors : public ::testing::TestWithParam<Editor>
{
protected:
    void SetUp() override
    {
        // Set1 is the series being edited. Set2 is there as the sibling whose name a rename must
        // not take.
        m_set = m_parent.r_Desc().PushBack(QStringLiteral("Set1"));
        m_parent.r_Desc().PushBack(QStringLiteral("Set2"));
    }
    // Three items A, B, C dated 15, 16 and 17 March 2019.
    void ThreeItems()
    {
        AddItem(GetParam(), m_set, QStringLiteral("A"), 20190315, QStringLiteral("first"));
        AddItem(GetParam(), m_set, QStringLiteral("B"), 20190316, QStringLiteral("second"));
        AddItem(GetParam(), m_set, QStringLiteral("C"), 20190317, QStringLiteral("third"));
    }
    int RunEditor(const Fill& fill)
    {
        QStringList problems;
        const int answer = Open(GetParam().make, &m_parent, &m_set, fill, &problems);
        // Checked after each run, so a problem noted by the scripted prompt fails the test even if
        // the dialog's own checks passed.
        EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join('\n'));
        return answer;
    }
    DovraField m_parent{QStringLiteral("Markup")};
    DovraField m_set;
};

// The set starts without attributes. Opening it opens row 0 in mode 1 and declares the three
// defaults, and these remain after Cancel, which is why they are read once the dialog is gone.
TEST_P(SeriesEditors, OpeningDeclaresTheAttributesAndShowsRowZeroOpenForEditing)
{
    const Editor& e = GetParam();
    ThreeItems();
    RunEditor([&](VantroformsListEditor& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromLatin1(e.caption) + QStringLiteral(" - Set1"));
        EXPECT_EQ(d.RowCount(), 3);
        EXPECT_EQ(d.CurrentRow(), 0);
        EXPECT_EQ(d.EditMode(), 1);
        EXPECT_EQ(Action(d)->text(), QStringLiteral("Save"));
        EXPECT_TRUE(Action(d)->isEnabled());
        EXPECT_EQ(Text(d, e.tagId), QStringLiteral("A"));
        EXPECT_EQ(Date(d, e.dateId), QDate(2019, 3, 15));
        EXPECT_EQ(Text(d, 2027), QStringLiteral("first"));
        EXPECT_EQ(Text(d, e.descriptionId), QString::fromLatin1(e.descriptionDefault));
        EXPECT_EQ(Text(d, e.webRefId), VantroformsListEditor::DefaultWebRef());
        d.reject();
    });
    const DovraAttr attrs = m_set.r_Attr();
    EXPECT_EQ(attrs.SelectItem(QStringLiteral("Description")).r_data().c_wstr(), QString::fromLatin1(e.descriptionDefault));
    EXPECT_EQ(attrs.SelectItem(QStringLiteral("Color")).r_data().c_uint(), 0xE1E1E1u);
    EXPECT_EQ(attrs.SelectItem(QStringLiteral("WebRef")).r_data().c_wstr(), VantroformsListEditor::DefaultWebRef());
}

TEST_P(SeriesEditors, AppendPresetsFromTheLastItemOrTodayOnAnEmptySeries)
{
    const Editor& e = GetParam();
    RunEditor([&](VantroformsListEditor& d) {
        SetText(d, e.tagId, QStringLiteral("typed"));
        // The date is taken on both sides of the command, so the test also holds when midnight
        // passes in between.
        const QDate before = QDate::currentDate();
        d.RunCommand(ListCommand::Append);
        const QDate after = QDate::currentDate();
        EXPECT_EQ(d.EditMode(), 3);
        EXPECT_TRUE(Date(d, e.dateId) == before || Date(d, e.dateId) == after);
        EXPECT_EQ(Text(d, e.tagId), QStringLiteral("typed"));
        d.reject();
    });
    // The first run only entered Append mode and was cancelled, so the set is still empty here and
    // these are its only items.
    ThreeItems();
    RunEditor([&](VantroformsListEditor& d) {
        SetText(d, e.tagId, QStringLiteral("typed"));
        d.RunCommand(ListCommand::Append);
        // The preset comes from the last item, C of 17 March, and not from the open row 0, which
        // is A of 15 March.
        EXPECT_EQ(Date(d, e.dateId), QDate(2019, 3, 17));
        EXPECT_EQ(Text(d, 2027), QStringLiteral("third"));
        EXPECT_EQ(Text(d, e.tagId), e.tagPresetOnAppend ? QStringLiteral("C") : QStringLiteral("typed"));
        d.reject();
    });
}

// Despite its name, Insert puts the item at the end: with A, B and C present the new one lands in
// row 3. Afterwards row 0 is current again and its fields replace what was typed.
TEST_P(SeriesEditors, InsertAddsAtTheEndWithTheEditorsChildrenAndRowZeroStaysCurrent)
{
    const Editor& e = GetParam();
    ThreeItems();
    RunEditor([&](VantroformsListEditor& d) {
        d.RunCommand(ListCommand::Insert);
        EXPECT_EQ(d.EditMode(), 2);
        EXPECT_EQ(Action(d)->text(), QStringLiteral("Insert"));
        SetText(d, e.tagId, QStringLiteral("New"));
        SetText(d, 2027, QStringLiteral("added"));
        d.Control<QDateEdit>(e.dateId)->setDate(QDate(2020, 1, 2));
        Action(d)->click();
        EXPECT_EQ(d.CurrentRow(), 0);
        EXPECT_EQ(Text(d, e.tagId), QStringLiteral("A"));
        EXPECT_EQ(d.RowText(3, 0), QStringLiteral("New"));
        d.reject();
    });
    ASSERT_EQ(Names(m_set), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("New")}));
    const DovraField made = m_set.Child(3);
    EXPECT_EQ(ChildKeys(made), e.written);
    // The date is packed as year * 10000 + month * 100 + day: 2 January 2020 is 20200000 + 100 + 2
    // = 20200102.
    EXPECT_EQ(made.SelectItem(QLatin1String(e.dateKey)).r_data().c_int(), 20200102);
    // The stored type is checked as well as the value, since a date kept as text or double could
    // read back as the same number.
    EXPECT_EQ(made.SelectItem(QLatin1String(e.dateKey)).r_data().c_type(), int(DovraType_Int));
    EXPECT_EQ(Child(made, "Comments"), QStringLiteral("added"));
}

TEST_P(SeriesEditors, DeleteTakesTwoStepsAndTheNextItemBecomesCurrent)
{
    const Editor& e = GetParam();
    ThreeItems();
    RunEditor([&](VantroformsListEditor& d) {
        d.SelectRow(1);
        EXPECT_EQ(Text(d, e.tagId), QStringLiteral("B"));
        d.RunCommand(ListCommand::Delete);
        // Return must not complete the deletion; only a click on the action button does.
        Press(d, Qt::Key_Return);
        EXPECT_EQ(m_set.GetCount(), 3);
        Action(d)->click();
        EXPECT_EQ(Names(m_set), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
        // Row 1 held B. With B gone the same row number now holds C, so the row stays and its
        // fields are loaded anew.
        EXPECT_EQ(d.CurrentRow(), 1);
        EXPECT_EQ(Text(d, e.tagId), QStringLiteral("C"));
        EXPECT_EQ(d.EditMode(), 1);
        // Deleting the last row makes the new last row current.
        d.RunCommand(ListCommand::Delete);
        Action(d)->click();
        EXPECT_EQ(d.CurrentRow(), 0);
        EXPECT_EQ(Text(d, e.tagId), QStringLiteral("A"));
        d.reject();
    });
}

TEST_P(SeriesEditors, MoveCommandsStopAtTheEndsAndReorderTheTree)
{
    const Editor& e = GetParam();
    AddItem(e, m_set, QStringLiteral("A"), 20190315, QStringLiteral("first"));
    AddItem(e, m_set, QStringLiteral("B"), 20190316, QStringLiteral("second"));
    RunEditor([&](VantroformsListEditor& d) {
        const Enabled top = MenuState(d);
        EXPECT_FALSE(top.up);
        EXPECT_TRUE(top.down);
        // RunCommand bypasses the menu and its disabled action, so the refusal at the ends has to
        // be in the command itself.
        d.RunCommand(ListCommand::MoveUp);   // refused on row 0
        EXPECT_EQ(Names(m_set), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        d.RunCommand(ListCommand::MoveDown);
        EXPECT_EQ(Names(m_set), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
        // The current row follows the moved item: A went from row 0 to row 1 and is still the one
        // open in the fields.
        EXPECT_EQ(d.CurrentRow(), 1);
        EXPECT_EQ(Text(d, e.tagId), QStringLiteral("A"));
        const Enabled bottom = MenuState(d);
        EXPECT_TRUE(bottom.up);
        EXPECT_FALSE(bottom.down);
        d.RunCommand(ListCommand::MoveDown);   // refused on the last row
        EXPECT_EQ(Names(m_set), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
        d.reject();
    });
}

// Two kinds of change with different lifetimes. Saving an item writes to the tree at once and
// survives Cancel, while name, description and web reference wait in their edits until OK.
TEST_P(SeriesEditors, CancelKeepsItemChangesButNotTheNameDescriptionOrWebReference)
{
    const Editor& e = GetParam();
    ThreeItems();
    const int answer = RunEditor([&](VantroformsListEditor& d) {
        SetText(d, e.tagId, QStringLiteral("A2"));
        SetText(d, 2027, QStringLiteral("edited"));
        Action(d)->click();
        SetText(d, e.nameId, QStringLiteral("Renamed"));
        // The caption follows the name edit while typing, long before the series itself is
        // renamed.
        EXPECT_EQ(d.windowTitle(), QString::fromLatin1(e.caption) + QStringLiteral(" - Renamed"));
        SetText(d, e.descriptionId, QStringLiteral("typed"));
        SetText(d, e.webRefId, QStringLiteral("https://example.com/"));
        d.reject();
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(m_set.GetName(), QStringLiteral("Set1"));
    EXPECT_EQ(m_set.Child(0).GetName(), QStringLiteral("A2"));
    EXPECT_EQ(Child(m_set.Child(0), "Comments"), QStringLiteral("edited"));
    EXPECT_EQ(m_set.r_Attr().SelectItem(QStringLiteral("Description")).r_data().c_wstr(), QString::fromLatin1(e.descriptionDefault));
    EXPECT_EQ(m_set.r_Attr().SelectItem(QStringLiteral("WebRef")).r_data().c_wstr(), VantroformsListEditor::DefaultWebRef());
}

// The full item is open first so that its texts are in the fields. If a missing child were skipped
// instead of clearing its field, the comments of "Full" would still be shown for "Bare" and then
// be saved into it.
TEST_P(SeriesEditors, AFieldWhoseChildIsMissingIsClearedAndSavedEmpty)
{
    const Editor& e = GetParam();
    AddItem(e, m_set, QStringLiteral("Full"), 20190315, QStringLiteral("full comments"));
    m_set.r_Desc().PushBack(QStringLiteral("Bare"));   // no children at all
    RunEditor([&](VantroformsListEditor& d) {
        // An ASSERT inside the lambda leaves only the lambda, and the checks after RunEditor still
        // run.
        ASSERT_EQ(Text(d, 2027), QStringLiteral("full comments"));
        d.SelectRow(1);
        EXPECT_EQ(Text(d, e.tagId), QStringLiteral("Bare"));
        EXPECT_EQ(Text(d, 2027), QString());
        // Not every editor has this edit; Control gives null where it is absent.
        if (d.Control<QLineEdit>(2028)) {
            EXPECT_EQ(Text(d, 2028), QString());
        }
        // Zero is the stored form of "no date": it converts to a null date, and saving a cleared
        // date field gives 0 again, as checked after the run.
        EXPECT_EQ(YYYYMMDD_COleTime(0).GetStatus(), COleDateTime::null);
        Action(d)->click();
        d.reject();
    });
    const DovraField bare = m_set.Child(1);
    // An empty text and not "<missing>", so saving created the child that the item lacked.
    EXPECT_EQ(Child(bare, "Comments"), QString());
    EXPECT_EQ(bare.SelectItem(QLatin1String(e.dateKey)).r_data().c_int(), 0);   // no date
    if (e.written.contains(QStringLiteral("URL"))) {
        EXPECT_EQ(Child(bare, "URL"), QString());
    }
}

TEST_P(SeriesEditors, OkStoresTheTextsRemovesADescriptionChildAndRefusesASiblingsName)
{
    const Editor& e = GetParam();
    // The description as a child of the set instead of an attribute. OK has to remove this child
    // and store the typed text in the attribute.
    m_set.r_Desc().PushBack(QStringLiteral("Description"), DovraData(QStringLiteral("old place")));
    QelpeventCapture capture;
    const int answer = RunEditor([&](VantroformsListEditor& d) {
        // Clashes with Set2 although the case differs. The dialog stays open, so the same run can
        // go on with a free name.
        SetText(d, e.nameId, QStringLiteral("set2"));
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted);
        SetText(d, e.nameId, QStringLiteral("Elections"));
        SetText(d, e.descriptionId, QStringLiteral("Votes"));
        SetText(d, e.webRefId, QStringLiteral("https://example.com/votes"));
        d.accept();
    });
    EXPECT_EQ(answer, IDOK);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetMessage(), QString::fromLatin1(e.nameExists));
    // A second dialog is built just to ask for its class name and is never run; the event's module
    // is that name followed by "::OnOK".
    EXPECT_EQ(capture.Events()[0].GetModule(), GetParam().make(&m_parent, &m_set)->ClassName() + QStringLiteral("::OnOK"));
    EXPECT_EQ(m_set.GetName(), QStringLiteral("Elections"));
    EXPECT_FALSE(m_set.Exists(QStringLiteral("Description")));
    EXPECT_EQ(m_set.r_Attr().SelectItem(QStringLiteral("Description")).r_data().c_wstr(), QStringLiteral("Votes"));
    EXPECT_EQ(m_set.r_Attr().SelectItem(QStringLiteral("WebRef")).r_data().c_wstr(), QStringLiteral("https://example.com/votes"));
}

// The row's name becomes part of the test name. GoogleTest needs these names to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Editors, SeriesEditors, ::testing::ValuesIn(kEditors),
                         [](const ::testing::TestParamInfo<Editor>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Web references: http and https only, through the program's opener.

struct OpenerScope {
    // Must come before the member below: members are initialised in order of declaration, and the
    // opener installed there writes to this list.
    QList<QUrl> opened;
    // The lambda holds this, so the object has to stay where it was created. The opener that was
    // active before is kept and put back by the destructor, also when an ASSERT ends the test
    // early.
    VantroUrlOpener previous = Vantro_SetUrlOpener([this](const QUrl& u) {
        opened << u;
        return true;
    });
    ~OpenerScope() { Vantro_SetUrlOpener(previous); }
};

// An empty address is simply ignored here, with no event. The stock series dialog differs: it
// reports an empty address as refused.
TEST(SeriesEditorWebRefs, TestButtonsOpenOnlyWebAddressesAndNothingWhenEmpty)
{
    struct Case {
        const char* name;
        int field;     // the edit
        int button;    // its Test button
        const char* address;
        const char* opened;   // null: nothing opened
        bool refused;         // an error event
    } cases[] = {
        {"series https", 2051, 2055, "https://example.com/events", "https://example.com/events", false},
        {"item http", 2028, 2029, "http://example.com/item?a=1", "http://example.com/item?a=1", false},
        {"series empty", 2051, 2055, "", nullptr, false},
        {"item file address", 2028, 2029, "file:///etc/passwd", nullptr, true},
        {"series script", 2051, 2055, "javascript:alert(1)", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DovraField parent(QStringLiteral("Markup"));
        DovraField set = parent.r_Desc().PushBack(QStringLiteral("Set1"));
        OpenerScope opener;
        QelpeventCapture capture;
        // The controls exist as soon as the dialog is constructed, so the button can be clicked
        // without running the dialog.
        CEventSeriesDlg d(&parent, &set);
        d.Control<QLineEdit>(c.field)->setText(QString::fromLatin1(c.address));
        d.Control<QPushButton>(c.button)->click();
        // Asserted because the first entry is read next.
        ASSERT_EQ(opener.opened.size(), c.opened ? 1 : 0);
        if (c.opened) {
            EXPECT_EQ(opener.opened[0].toString(), QString::fromLatin1(c.opened));
        }
        EXPECT_EQ(capture.Count(), c.refused ? 1u : 0u);
    }
}

// Stands in for the program's message target and records each page it is asked to show, as the
// address followed by the message's lParam.
class PageSink : public QObject
{
public:
    QStringList pages;
    bool event(QEvent* e) override
    {
        // Everything but the program's own messages goes to the base class, so ordinary QObject
        // events keep working.
        if (e->type() != VantroMessageEvent::Type())
            return QObject::event(e);
        auto* m = static_cast<VantroMessageEvent*>(e);
        // The address travels in wParam. Taking it hands ownership to the unique_ptr, which frees
        // it, so it is taken once per message.
        std::unique_ptr<QString> url = Vantro_TakeHtmlURL(m->wParam());
        // The arg() call applies only to the literal, not to the joined text, so percent escapes
        // inside an address are never taken for placeholders.
        pages << (url ? *url : QString()) + QStringLiteral(" external=%1").arg(m->lParam());
        return true;
    }
};

// Unlike the event editor's buttons, this one does not call the opener: it posts a message to the
// thread's target. Of the three clicks, one gives a page, one does nothing and one gives an error
// event.
TEST(SeriesEditorWebRefs, TheTradeSetsTestAsksTheProgramToShowThePage)
{
    PageSink sink;
    // Target and message number are global, so both are saved here and put back before the final
    // checks. Only EXPECT is used in between, so no failed check can skip the restoring.
    QObject* previousTarget = Vantro_ThreadMessageTarget();
    Vantro_SetThreadMessageTarget(&sink);
    const UINT previousMessage = g_uiWM_PostHtmlURL;
    g_uiWM_PostHtmlURL = WM_APP + 271;
    OpenerScope opener;
    DovraField parent(QStringLiteral("Markup"));
    DovraField set = parent.r_Desc().PushBack(QStringLiteral("Trades1"));
    {
        QelpeventCapture capture;
        CTradePositionDlg d(&parent, &set);
        d.Control<QLineEdit>(2058)->setText(QStringLiteral("https://example.com/trades"));
        d.Control<QPushButton>(2059)->click();
        d.Control<QLineEdit>(2058)->setText(QString());
        d.Control<QPushButton>(2059)->click();   // empty: nothing
        d.Control<QLineEdit>(2058)->setText(QStringLiteral("file:///etc/passwd"));
        d.Control<QPushButton>(2059)->click();   // refused
        // The message is posted, not sent, so it must be delivered here, while the sink is still
        // the target, or the page list would be empty.
        QCoreApplication::sendPostedEvents(&sink);
        EXPECT_EQ(capture.Count(), 1u);
    }
    Vantro_SetThreadMessageTarget(previousTarget);
    g_uiWM_PostHtmlURL = previousMessage;
    EXPECT_EQ(sink.pages, QStringList{QStringLiteral("https://example.com/trades external=0")});
    EXPECT_TRUE(opener.opened.isEmpty());
}

// ---------------------------------------------------------------------------
// Shades: the colour.

TEST(ShadesEditor, AChosenColourIsStoredAtOnceAndStaysAfterCancelACancelledChooserKeepsIt)
{
    // The colour is written to the set when the chooser closes, not at OK, so every case cancels
    // the dialog and still expects the chosen value. A bare set starts on the default declared at
    // opening, 0xE1E1E1.
    struct Case {
        const char* name;
        bool stored;          // the set has a colour before
        bool choose;          // the chooser answers a colour (else it is cancelled)
        unsigned initial;     // what the chooser starts on
        unsigned after;       // "Color" after the dialog was cancelled
    } cases[] = {
        {"chosen on a stored colour", true, true, 0x0000FFu, 0x00FF00u},
        {"cancelled on a stored colour", true, false, 0x0000FFu, 0x0000FFu},
        {"chosen on a bare set", false, true, 0xE1E1E1u, 0x00FF00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DovraField parent(QStringLiteral("Markup"));
        DovraField set = parent.r_Desc().PushBack(QStringLiteral("Shades1"));
        if (c.stored)
            set.r_Attr().DeclareItem(QStringLiteral("Color"), DovraData(0x0000FFu));
        VantroScriptedPrompt prompt;
        VantroPromptScope scope(prompt);
        unsigned swatchBefore = 0, swatchAfter = 0;
        prompt.AnswerDialog([&](QDialog& d) {
            auto& shades = static_cast<CShadesDlg&>(d);
            swatchBefore = shades.SwatchColor();
            // The chooser's answer is registered before the click, because the click opens the
            // chooser and does not return until it has been answered.
            if (c.choose)
                prompt.AnswerColor(0x00FF00u);
            else
                prompt.CancelColor();
            shades.Control<QPushButton>(2018)->click();
            swatchAfter = shades.SwatchColor();
            d.reject();
        });
        CShadesDlg dlg(&parent, &set);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(swatchBefore, c.initial);
        EXPECT_EQ(swatchAfter, c.after);
        EXPECT_EQ(set.r_Attr().SelectItem(QStringLiteral("Color")).r_data().c_uint(), c.after);
        // Two questions: the dialog itself is the first, the colour chooser the second. Asserted
        // because the second is indexed below.
        ASSERT_EQ(prompt.Questions().size(), 2);
        EXPECT_EQ(prompt.Questions()[1].kind, VantroScriptedPrompt::Kind::Color);
        // For a colour question, type carries the colour the chooser starts on.
        EXPECT_EQ(prompt.Questions()[1].type, c.initial);
        EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
    }
}

TEST(ShadesEditor, TheMoveCommandsCarryTheirStatusTexts)
{
    DovraField parent(QStringLiteral("Markup"));
    DovraField set = parent.r_Desc().PushBack(QStringLiteral("Shades1"));
    CShadesDlg d(&parent, &set);
    std::unique_ptr<QMenu> menu(d.ItemMenu(nullptr));
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("32780"))->statusTip(), QStringLiteral("Move shades item up single row"));
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("32782"))->statusTip(), QStringLiteral("Move Shades item down one row"));
    QStringList texts;
    // Separators are listed as "-", so the comparison covers the grouping of the commands as well
    // as their order and texts.
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"Edit", "Insert", "Append", "-", "Delete", "-", "Move up", "Move Down"}));
}

// ---------------------------------------------------------------------------
// Trade positions.

TEST(TradeEditor, OpeningAnOlderTradeRenamesBeginToDateAndTheListShowsUnitsAndCost)
{
    DovraField parent(QStringLiteral("Markup"));
    DovraField set = parent.r_Desc().PushBack(QStringLiteral("Trades1"));
    DovraField old = set.r_Desc().PushBack(QStringLiteral("T1"));
    old.r_Desc().PushBack(QStringLiteral("Code"), DovraData(QStringLiteral("BHP")));
    old.r_Desc().PushBack(QStringLiteral("BuySell"), DovraData(QStringLiteral("Sell")));
    // T1 has only Begin, so its value moves to Date. T2 below has both: there Date keeps its
    // 20200102 and Begin with 19990101 is dropped.
    old.r_Desc().PushBack(QStringLiteral("Begin"), DovraData(20190315));
    old.r_Desc().PushBack(QStringLiteral("Units"), DovraData(unsigned(1500)));
    old.r_Desc().PushBack(QStringLiteral("Cost"), DovraData(1234.5));
    DovraField both = set.r_Desc().PushBack(QStringLiteral("T2"));
    both.r_Desc().PushBack(QStringLiteral("Date"), DovraData(20200102));
    both.r_Desc().PushBack(QStringLiteral("Begin"), DovraData(19990101));
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    QStringList rowBefore, rowAfter;
    prompt.AnswerDialog([&](QDialog& dialog) {
        auto& d = static_cast<VantroformsListEditor&>(dialog);
        // The list was filled before row 0 was opened: its date cell is empty until
        // the list is filled again, while the opened fields show the renamed date.
        for (int c = 0; c < 8; ++c)
            rowBefore << d.RowText(0, c);
        EXPECT_EQ(Text(d, 2065), QStringLiteral("Sell"));
        EXPECT_EQ(Date(d, 2016), QDate(2019, 3, 15));
        EXPECT_EQ(Text(d, 2062), QStringLiteral("1500"));
        // T2 already had a Date when the list was filled, so its cell is right without the row
        // having been opened.
        EXPECT_EQ(d.RowText(1, 2), QStringLiteral("2020-01-02"));
        Action(d)->click();   // Save fills the list again
        EXPECT_EQ(d.RowText(0, 2), QStringLiteral("2019-03-15"));
        // Opening the row is what cleans up T2, so this selection is needed for the check below
        // that its Begin is gone.
        d.SelectRow(1);
        EXPECT_EQ(Date(d, 2016), QDate(2020, 1, 2));
        EXPECT_EQ(Text(d, 2065), QStringLiteral("Buy"));   // no "BuySell": the first entry
        d.reject();
    });
    CTradePositionDlg dlg(&parent, &set);
    dlg.DoModal();
    // Cell 2 is the date, still empty for T1 at that moment. The cost shows two decimals, and the
    // last two cells are empty because the item has neither a URL nor Comments.
    EXPECT_EQ(rowBefore, (QStringList{"T1", "BHP", "", "Sell", "1500", "1234.50", "", ""}));
    EXPECT_FALSE(old.Exists(QStringLiteral("Begin")));
    EXPECT_EQ(old.SelectItem(QStringLiteral("Date")).r_data().c_int(), 20190315);
    EXPECT_FALSE(both.Exists(QStringLiteral("Begin")));
    EXPECT_EQ(both.SelectItem(QStringLiteral("Date")).r_data().c_int(), 20200102);
}

TEST(TradeEditor, TheBuySellBoxListsBuyFirstAndStoresTheChosenText)
{
    DovraField parent(QStringLiteral("Markup"));
    DovraField set = parent.r_Desc().PushBack(QStringLiteral("Trades1"));
    Open(Make<CTradePositionDlg>(), &parent, &set, [&](VantroformsListEditor& d) {
        auto* box = d.Control<QComboBox>(2065);
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(0), QStringLiteral("Buy"));
        // Each entry carries a number besides its text, 1 for Buy and -1 for Sell, but the item
        // stores the text.
        EXPECT_EQ(box->itemData(0).toInt(), 1);
        EXPECT_EQ(box->itemText(1), QStringLiteral("Sell"));
        EXPECT_EQ(box->itemData(1).toInt(), -1);
        EXPECT_EQ(box->currentText(), QStringLiteral("Buy"));
        // Append comes before the fields are filled, because it presets them and would overwrite
        // values typed earlier.
        d.RunCommand(ListCommand::Append);
        SetText(d, 2061, QStringLiteral("T9"));
        box->setCurrentIndex(1);
        SetText(d, 2062, QStringLiteral("250"));
        SetText(d, 2063, QStringLiteral("99.75"));
        Action(d)->click();
        d.reject();
    });
    const DovraField t = set.SelectItem(QStringLiteral("T9"));
    ASSERT_FALSE(t.IsVoid());
    EXPECT_EQ(Child(t, "BuySell"), QStringLiteral("Sell"));
    // Units and Cost are typed as text but stored as unsigned and double, so the stored types are
    // checked along with the values.
    EXPECT_EQ(t.SelectItem(QStringLiteral("Units")).r_data().c_type(), int(DovraType_UInt));
    EXPECT_EQ(t.SelectItem(QStringLiteral("Units")).r_data().c_uint(), 250u);
    EXPECT_EQ(t.SelectItem(QStringLiteral("Cost")).r_data().c_type(), int(DovraType_Double));
    EXPECT_DOUBLE_EQ(t.SelectItem(QStringLiteral("Cost")).r_data().c_double(), 99.75);
}

TEST(TradeEditor, AQuantityOutOfRangeOrACostThatIsNoNumberIsReportedAndNothingIsWritten)
{
    struct Case {
        const char* name;
        const char* units;
        const char* cost;
        const char* message;   // null: accepted
    } cases[] = {
        {"largest quantity", "1000000000", "1.5", nullptr},
        {"quantity above the range", "1000000001", "1.5", "Please enter an integer between 0 and 1000000000."},
        {"negative quantity", "-1", "1.5", "Please enter an integer between 0 and 1000000000."},
        {"cost not a number", "10", "ten", "Please enter a number."},
        {"cost infinite", "10", "inf", "Please enter a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DovraField parent(QStringLiteral("Markup"));
        DovraField set = parent.r_Desc().PushBack(QStringLiteral("Trades1"));
        QelpeventCapture capture;
        Open(Make<CTradePositionDlg>(), &parent, &set, [&](VantroformsListEditor& d) {
            d.RunCommand(ListCommand::Append);
            SetText(d, 2061, QStringLiteral("T1"));
            SetText(d, 2062, QString::fromLatin1(c.units));
            SetText(d, 2063, QString::fromLatin1(c.cost));
            Action(d)->click();
            EXPECT_EQ(d.EditMode(), c.message ? 3 : 1);   // a refused action leaves the entry open
            d.reject();
        });
        // A refused entry leaves no half-written item behind; the set stays empty.
        EXPECT_EQ(set.GetCount(), c.message ? 0 : 1);
        ASSERT_EQ(capture.Count(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(capture.Events()[0].GetMessage(), QString::fromLatin1(c.message));
            // The module names the save handler although the mode is Append, as the one action
            // button serves all modes.
            EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("CTradePositionDlg::OnBtnClickedSaveItem"));
        }
    }
}

} // namespace SeriesEditorsTest
