#pragma once
// The configuration dialogs that the workspace runs on its own nodes, behind
// one small interface. The program starts with stand-ins that do the least the
// dialogs must: a name with its name-exists refusal and the node's listed keys,
// edited as plain text. The dialog library replaces them later through
// WS_SetDialogs; tests fill them in through the scripted prompt (RunDialog).
//
// Threads: user-interface thread only. Ownership: a dialog edits nodes that
// the caller owns and keeps none of them; WS_SetDialogs does not take
// ownership. Results are IDOK (confirmed) or IDCANCEL.
#include "DovraField.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QLineEdit;
class QWidget;

class WSDialogs
{
public:
    virtual ~WSDialogs() = default;
    // Chart, point-and-figure and scan nodes under `parent`. A void `node`
    // asks for a new one: OK refuses a name already used under the parent,
    // else appends the child; on IDOK `node` is the node made or edited.
    virtual int ChartOHLCv(const DovraField& parent, DovraField& node, QWidget* owner) = 0;
    virtual int ChartPFigure(const DovraField& parent, DovraField& node, QWidget* owner) = 0;
    virtual int EAdvisorScan(const DovraField& parent, DovraField& node, QWidget* owner) = 0;
    // The workspace's "Config" item, edited in place; rootName goes in the caption.
    virtual int WorkspaceConfig(const DovraField& config, const QString& rootName, QWidget* owner) = 0;
    // A workspace folder's name and "Description"; OK refuses a sibling's name.
    virtual int WorkspaceFolder(const DovraField& root, const DovraField& folder, QWidget* owner) = 0;
};

// The dialogs in use (the stand-ins unless others were set).
WSDialogs& WS_Dialogs();
// Installs dialogs (null: the stand-ins again); returns the previous ones.
WSDialogs* WS_SetDialogs(WSDialogs* dialogs);

// One editable key of a stand-in dialog.
struct WSDialogField {
    enum Where { Name, Attribute, Child, Flag };   // Flag: an attribute present or absent
    QString key;       // also the object name of the field's widget
    Where where;
};

// What one stand-in edits.
struct WSDialogSpec {
    QString caption;
    QString module;           // for the refusal's error event
    QString nameExists;       // refusal text; empty: names are not checked
    QList<WSDialogField> fields;
};

// The stand-in dialog: one line edit (or check box for a Flag) per field,
// named by its key, so a script finds it with findChild<QLineEdit*>(key).
// accept() refuses a name already used among `siblingsOf`'s children (other
// than the node itself) with an error event and stays open.
class WSNodeDialog : public QDialog
{
    Q_OBJECT
public:
    WSNodeDialog(const WSDialogSpec& spec, const DovraField& siblingsOf, const DovraField& node, QWidget* owner);
    void accept() override;
    // The field's text (check boxes: "1" or empty).
    QString Value(const QString& key) const;
    void SetValue(const QString& key, const QString& value);
    // Writes the fields into `node`.
    void WriteTo(const DovraField& node) const;
    // The name typed in, trimmed.
    QString EnteredName() const;

private:
    WSDialogSpec m_spec;
    DovraField m_siblingsOf;
    DovraField m_node;
};

// The stand-ins.
class WSStandInDialogs : public WSDialogs
{
public:
    int ChartOHLCv(const DovraField& parent, DovraField& node, QWidget* owner) override;
    int ChartPFigure(const DovraField& parent, DovraField& node, QWidget* owner) override;
    int EAdvisorScan(const DovraField& parent, DovraField& node, QWidget* owner) override;
    int WorkspaceConfig(const DovraField& config, const QString& rootName, QWidget* owner) override;
    int WorkspaceFolder(const DovraField& root, const DovraField& folder, QWidget* owner) override;

    // The specs, for tests and for the dialog library's replacements.
    static const WSDialogSpec& ChartOHLCvSpec();
    static const WSDialogSpec& ChartPFigureSpec();
    static const WSDialogSpec& EAdvisorScanSpec();
    static const WSDialogSpec& WorkspaceConfigSpec();
    static const WSDialogSpec& WorkspaceFolderSpec();

private:
    int RunNode(const WSDialogSpec& spec, const DovraField& parent, DovraField& node, QWidget* owner,
                const QStringList& newItems);
};
