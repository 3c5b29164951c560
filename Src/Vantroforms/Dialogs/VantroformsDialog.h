#pragma once
// The shape every dialog of the library shares.
//
//   CSomeDlg dlg(&node, owner);   // binds the caller's node(s); reads nothing yet
//   if (dlg.DoModal() == IDOK) ... // opening declares and upgrades, then RunDialog
//
// - Control ids are the object names of the controls ("1009"), so scripts and tests
//   find them with findChild<QLineEdit*>("1009"); Control<T>(id) does the same here.
// - DoModal runs OnInitDialog inside the three-way catch (module "<Class>::OnInitDialog")
//   and then the dialog through RunDialog (DovrauiPrompt.h), so tests fill it in through
//   the scripted prompt. A failure while opening is reported and the dialog still opens,
//   unless OnInitDialog called CloseAtOpening().
//   Declarations made while opening (keep flag) stay in the caller's tree after Cancel.
// - Handlers run through Guard("Member", body): a failure is reported through the error
//   event with "<Class>::<Member>" and the dialog stays open.
// - Enter and Escape: KeyRule::Base keeps QDialog's (Enter = default button, Escape =
//   Cancel); KeyRule::Consume never closes on either; KeyRule::ListEditor also consumes
//   both and, while an item is open for entry (EditMode() 1 to 3), Enter clicks the
//   item action button (id 2020).
// - Leaving: a dialog that can hold something typed and not stored answers
//   AskBeforeLeaving(); its close box (Alt+F4, the window manager's close) and a close
//   asked by the window or program it runs under go through it, and may leave as OK,
//   leave as Cancel, or keep the dialog open. The Cancel button never asks.
// - Every label shows its text as plain text, never as markup: templates, notes and
//   stored values hold names in angle brackets ("<Code>", "<stockcode>").
// - Two-node dialogs (ItemDialog) refuse a new item, and a rename, onto the name of
//   another child of the parent with the dialog's name-exists text.
//
// Ownership: the dialog never owns the nodes it edits; its DovraField members are
// handles to the caller's items. Threads: user-interface thread only. "No value": a
// void DovraField (a two-node dialog creating a new item), an empty name text.
#include <QDialog>
#include <QString>
#include <functional>

#include "DovraField.h"

class QPushButton;

class VantroformsDialog : public QDialog
{
    Q_OBJECT
public:
    enum class KeyRule { Base, Consume, ListEditor };

    // className: the module prefix of error events ("ZQStoreConfigCountryDlg").
    VantroformsDialog(const QString& className, int templateId, const QString& caption, QWidget* parent);

    // Opens (OnInitDialog in the three-way catch) and runs the dialog: IDOK or IDCANCEL.
    virtual int DoModal();

    QString ClassName() const { return m_className; }
    int TemplateId() const { return m_templateId; }
    // The template caption, and the window text "<caption> - <name>".
    QString TitleText() const { return m_title; }
    virtual QString NameText() const { return QString(); }
    void DoStatusUpdate();

    // The list editors' item edit mode: 0 none, 1..3 an item open for entry.
    int EditMode() const { return m_editMode; }
    void SetEditMode(int mode) { m_editMode = mode; }

    // Gives a control its id (object name); returns it for chaining.
    template <class W>
    W* SetId(W* control, int id)
    {
        control->setObjectName(QString::number(id));
        return control;
    }
    template <class W>
    W* Control(int id) const
    {
        return findChild<W*>(QString::number(id));
    }

    // Runs body inside the three-way catch with module "<Class>::<member>"; true when
    // it completed. A failure is reported; the dialog stays as it is.
    bool Guard(const char* member, const std::function<void()>& body) const;
    // Reports a validation failure (no exception) under "<Class>::<member>".
    void Refuse(const char* member, const QString& message) const;

protected:
    // What the dialog reads and declares when it opens (keep flags, upgrades).
    virtual void OnInitDialog() {}
    // Asked before the dialog is left by any road but Cancel: Go closes as Cancel,
    // GoAsOk closes as OK (what it held has just been stored), Stay keeps it open.
    enum class Leave { Go, GoAsOk, Stay };
    virtual Leave AskBeforeLeaving() { return Leave::Go; }
    void closeEvent(QCloseEvent* event) override;
    // Called by OnInitDialog after it reported why the dialog has nothing to do:
    // DoModal then answers IDCANCEL without showing it.
    void CloseAtOpening() { m_closeAtOpening = true; }
    void SetKeyRule(KeyRule rule) { m_keyRule = rule; }
    void keyPressEvent(QKeyEvent* event) override;

public:
    // Turns the labels made so far to plain text before the dialog shows.
    void setVisible(bool visible) override;

private:
    QString m_className;
    int m_templateId;
    QString m_title;
    KeyRule m_keyRule = KeyRule::Base;
    int m_editMode = 0;
    bool m_closeAtOpening = false;
};

// A dialog of an item under a parent node. A void item asks for a new one.
class VantroformsItemDialog : public VantroformsDialog
{
    Q_OBJECT
public:
    VantroformsItemDialog(const QString& className, int templateId, const QString& caption, const QString& nameExists,
                          const DovraField* parentNode, const DovraField* item, QWidget* parent);

    DovraField ParentNode() const { return m_parent; }
    DovraField Item() const { return m_item; }
    QString NameExistsText() const { return m_nameExists; }
    // For refusals that carry the entered name ("...[%s] already exists").
    void SetNameExistsText(const QString& text) { m_nameExists = text; }

    // The naming step of OK: a new item is appended under the parent, an existing one
    // renamed. False (reported under "<Class>::OnOK", nothing changed) when name is
    // empty or another child of the parent already has it.
    bool AcceptName(const QString& name);

    // How an existing item takes a new name; unset, only the tree item is renamed.
    // A store whose items own a directory or page file passes its own rename, which
    // moves them too: false (reported here) or a raised event (reported by the
    // caller's Guard) leaves the item as it was and the dialog open.
    using Renamer = std::function<bool(const DovraField& item, const QString& name)>;
    void SetRenamer(Renamer renamer) { m_renamer = std::move(renamer); }

private:
    DovraField m_parent;
    DovraField m_item;
    QString m_nameExists;
    Renamer m_renamer;
};
