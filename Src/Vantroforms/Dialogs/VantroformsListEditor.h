#pragma once
// The list editor: the dialog of one series node whose children are dated items
// (events, time lines, shades, trades). One layout table per editor gives its
// texts, control ids, item fields and list columns; everything else is shared.
//
//   - The list shows one row per child item of the series, in child order; each row
//     carries the item's position (Qelpos). Selecting a row opens its item (mode 1).
//   - Edit modes: 0 none, 1 Save (the open item), 2 Insert, 3 Append, 4 Delete. The
//     action button 2020 reads "", "Save", "Insert", "Append", "Delete" and is enabled
//     from mode 1 on; Enter clicks it in modes 1 to 3 (KeyRule::ListEditor).
//   - Insert and Append both add the new item as the LAST child. Append presets the
//     fields from the last item (today's date in every date field when there is none).
//   - Delete takes two steps (the command, then the action button); without a current
//     row it drops nothing, and when no row is left the mode goes back to 0.
//   - Opening an item (and the Append presets) shows each field from the item's
//     child; a missing child CLEARS the field (text empty, date none, number 0, first
//     choice), so nothing of the previously shown item is saved into another.
//   - Item changes (save, add, delete, move) go into the caller's tree at once and stay
//     after Cancel; the name, "Description" and "WebRef" are written by OK alone. A
//     series inside a store announces each item change to its store at once (changed,
//     and an update at the series), so whatever shows the series follows while the
//     dialog is still open, and after Cancel too. OK refuses a new series, or a
//     rename, onto a sibling's name (name-exists text).
//   - Numbers are checked at the action: a quantity outside its range or a cost that
//     is not a number is reported (error event) and nothing is written.
//   - Web "Test" buttons open http and https addresses only (the program's opener);
//     an empty address does nothing.
//   - An editor whose node is not a series (seriesFields false) has no name,
//     description and web controls, and OK only closes. Its hooks: ListsItem (which
//     children get a row), CheckAction (refuse or redirect an action before it
//     writes), StatusText (the status static, when the layout has one).
//
// Ownership: the caller owns the parent and series nodes; with a void series the
// dialog edits a detached node of its own and appends a copy under the parent at OK.
// Threads: user-interface thread only. "No value": current row -1, edit position 0,
// a date field at its blank minimum (stored as 0).
#include "VantroformsDialog.h"

#include <QList>
#include <QString>
#include <array>

class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QMenu;
class QTreeWidget;

struct ListEditorField {
    enum Kind { Text, Date, UInt, Double, Choice };
    QString child;        // the item's child key
    int id;               // control id
    QString label;
    Kind kind;
    int limit = 0;        // Text: the length limit; UInt: the largest value
    int labelId = 0;      // id of the label (0: none)
    int testId = 0;       // a web "Test" button beside the field (0: none)
    bool attribute = false;   // stored as the item's attribute instead of a child
};

struct ListEditorColumn {
    QString title;
    int width;
    QString child;        // empty: the item's name
    ListEditorField::Kind kind;
    bool attribute = false;   // the value is the item's attribute of that key
};

// The item commands, in menu order; each editor has its own command ids.
enum class ListCommand { Edit, Insert, Append, Delete, MoveUp, MoveDown };

struct ListEditorLayout {
    QString className;
    int templateId;
    QString caption;
    QString nameExists;
    QString stem;                     // handler names: "On<stem>ItemEdit", ...
    struct Ids {
        int name, description, webRef, webRefTest, list;
    } ids;
    struct Labels {
        QString name, description, webRef, group;   // group: the item group box's title
    } labels;
    QString descriptionDefault;
    QString webRefTestMember;         // module member of the series Test button
    bool webRefPosts = false;         // true: ask the program to show the page; else the browser
    int tagId;
    QString tagLabel;
    int tagLimit;
    bool tagPresetOnAppend = false;
    QList<ListEditorField> fields;    // in the order a new item's children are written
    QList<ListEditorColumn> columns;
    std::array<int, 6> commands;      // ids of Edit, Insert, Append, Delete, Move up, Move Down
    QString moveUpTip, moveDownTip;   // status texts of the move commands (may be empty)
    QString renamedChild, renamedTo;  // an older child key renamed when an item opens
    QStringList choices;              // the Choice field's entries (item data 1, -1, ...)
    bool seriesFields = true;         // false: no name, description and web controls; OK only closes
    bool movable = true;              // false: the order means nothing, the moves stay disabled
    int statusId = 0;                 // a status static in the item group (0: none)
    QString actionMember = QStringLiteral("OnBtnClickedSaveItem");   // module member of the action
};

class VantroformsListEditor : public VantroformsItemDialog
{
    Q_OBJECT
public:
    static constexpr unsigned kDefaultColor = 0xE1E1E1;   // red, green and blue 225
    static const QString& DefaultWebRef();

    VantroformsListEditor(const ListEditorLayout& layout, const DovraField* parentNode, const DovraField* series,
                          QWidget* parent);

    const ListEditorLayout& Layout() const { return m_layout; }
    // The edited series (a detached node of the dialog's own while a new one waits for OK).
    DovraField Series() const { return m_series; }
    QString NameText() const override;

    int CurrentRow() const { return m_current; }
    Qelpos EditPosition() const { return m_editPos; }
    int RowCount() const;
    QString RowText(int row, int column) const;
    // The item a row shows (void when none).
    DovraField RowItem(int row) const;

    // A click on a row (opens its item) or beside the rows (-1: no current row).
    void SelectRow(int row);
    bool CommandEnabled(ListCommand command) const;
    void RunCommand(ListCommand command);
    // The same by the layout's command id; an unknown or disabled one does nothing.
    bool CommandEnabled(int commandId) const;
    void RunCommand(int commandId);
    // The list's context menu with its entries enabled as the rules say; the
    // caller owns it. Each action's object name is its command id.
    QMenu* ItemMenu(QWidget* parent);

    // The handlers, public for scripts and tests (buttons and menu call them).
    void OnItemEdit();
    void OnItemInsert();
    void OnItemAppend();
    void OnItemDelete();
    void OnItemMoveUp();
    void OnItemMoveDown();
    void OnBtnClickedSaveItem();
    void OnBtnClickedSeriesWebRef();
    void OnBtnClickedItemWebRef();
    void UpdateStatus();
    void accept() override;

protected:
    // What the action does once the fields are valid: Write as the mode says, Add the
    // fields as a new item (whatever the mode), or Skip (the hook reported why).
    // item: the open item in mode 1, the current row's in mode 4 (either may be void).
    enum class ItemAction { Write, Add, Skip };
    virtual ItemAction CheckAction(int mode, const DovraField& item);
    // Whether a child item gets a row.
    virtual bool ListsItem(const DovraField& item) const;
    // The status static's text, asked at every status update.
    virtual QString StatusText() const;
    QLineEdit* TagEdit() const { return m_tag; }
    // The item the fields were opened from (void when none is open).
    DovraField OpenItem() const { return ItemAt(m_editPos); }

    void OnInitDialog() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Fills the list from the series and re-selects (the same row index, clamped).
    void PopulateItems();
    // Where an editor adds controls of its own beside the series fields.
    QGridLayout* SeriesGrid() const { return m_seriesGrid; }
    QString Member(const char* what) const;   // "On<stem><what>"

private:
    QWidget* FieldControl(const ListEditorField& f) const;
    void ShowField(const ListEditorField& f, const DovraField& item);
    void ClearField(const ListEditorField& f);
    // The field's value to store; false (reported under member) when it is not valid.
    bool FieldValue(const ListEditorField& f, DovraData& value, const char* member) const;
    DovraField ItemAt(Qelpos position) const;
    int CommandIndex(int commandId) const;
    void WriteChildren(const DovraField& item, bool append, const QList<DovraData>& values) const;
    void AnnounceItems() const;

    ListEditorLayout m_layout;
    DovraField m_series;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_webRef = nullptr;
    QLineEdit* m_tag;
    QTreeWidget* m_list;
    QGridLayout* m_seriesGrid;
    int m_current = -1;
    Qelpos m_editPos = 0;
    bool m_populating = false;
};
