#pragma once
// The parsing-style manager behind the importers' "Manage..." button: the styles of
// one list of the import-formats item, with the list editor's commands.
//
//   CManageParsersOHLCvDlg dlg(&formats, &list, owner);   // list: "OHLCvEoD", ...
//   dlg.DoModal();   // changes are written as the user makes them
//
// Controls: selection list 2015 (the list's built-in styles) with "Select" 2111
// (a built-in's tag and definition into the fields, to be appended under a new
// tag) and "Deselect" 2112; management list 2030 (the styles of the list, each
// row's data the style's position); "Parser Tag" 2019, "Definition" 2098, "Action"
// 2020, the status static 2025, OK 1, Cancel 2. The management list's context
// menu: Edit 32775, Insert 32776, Append 32777, Delete 32778, "Move up" and
// "Move Down" (always disabled: the order of styles means nothing, the importers
// sort them).
//
// Edit modes as in the library's list editors: 0 none, 1 Save, 2 Insert, 3 Append,
// 4 Delete. Selecting a row opens its style (mode 1); Enter in modes 1 to 3 runs
// the action; Enter and Escape never close the dialog. The action writes into the
// list at once (OK and Cancel both keep it):
//  - Insert and Append add the style at the END of the list;
//  - Save stores the tag and definition into the open style;
//  - Delete drops the current row's style (nothing without a current row).
// Refused, with an error event under "CManageParsersOHLCvDlg::OnBtnClickedAction"
// and nothing changed: an empty tag or definition, a tag another style of the list
// already has (names ignore case), changing or deleting a built-in style. The
// importers set the built-ins' templates again whenever they open, so a built-in
// is read-only here: saving it under a new tag adds a changed copy and leaves it.
// Opening a style clears a field the style has no value for.
//
// Ownership: the caller owns both nodes; the dialog keeps handles. Threads: the
// user-interface thread. Results: IDOK or IDCANCEL.
#include "VantroformsDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CManageParsersOHLCvDlg : public VantroformsDialog
{
    Q_OBJECT
public:
    // The menu commands of the management list.
    enum : int { CmdEdit = 32775, CmdInsert = 32776, CmdAppend = 32777, CmdDelete = 32778, CmdMoveUp = 32779,
                 CmdMoveDown = 32780 };

    CManageParsersOHLCvDlg(const DovraField* formats, const DovraField* styleList, QWidget* parent);

    DovraField StyleList() const { return m_list; }
    int CurrentRow() const { return m_currentRow; }
    Qelpos EditPosition() const { return m_editPos; }
    QString ListName() const { return m_listName; }
    // Whether a built-in style of this list has that name (ignoring case).
    bool IsBuiltIn(const QString& name) const;

    // The commands (the context menu and the buttons call them; public for tests).
    bool CommandEnabled(int id) const;
    void RunCommand(int id);
    void OnItemEdit();
    void OnItemInsert();
    void OnItemAppend();
    void OnItemDelete();
    void OnBtnClickedAction();
    void OnBnClickedSelect();
    void OnBnClickedDeselect();
    // Makes a row of the management list current (as a click does); -1: none.
    void SelectRow(int row);
    void PopulateList();

protected:
    void OnInitDialog() override;

private:
    DovraField StyleAt(Qelpos position) const;
    DovraField RowStyle(int row) const;
    bool NameTaken(const QString& name, const DovraField& except) const;
    bool CheckEntry(const DovraField& except);
    DovraField AddStyle();
    void UpdateItemStatus();
    void ShowContextMenu(const QPoint& pos);

    DovraField m_formats;
    DovraField m_list;
    QString m_listName;
    QString m_description;
    QString m_webRef;
    int m_currentRow = -1;
    Qelpos m_editPos = QelposNone;

    QTreeWidget* m_selection;
    QTreeWidget* m_styles;
    QLineEdit* m_tag;
    QLineEdit* m_definition;
    QPushButton* m_action;
    QLabel* m_status;
};
