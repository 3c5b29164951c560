/*
 * The common base of the modal dialogs: it opens them, builds their title, reports errors under
 * the class name and decides what closing, Enter and Escape do. DoModal() runs OnInitDialog()
 * under a guard before anything is shown, and a flag set there can call the opening off. The item
 * dialog adds the name check that comes before creating or renaming a tree node.
 */
#include "VantroformsDialog.h"

#include "DovrauiPrompt.h"
#include "Qelpevent.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

VantroformsDialog::VantroformsDialog(const QString& className, int templateId, const QString& caption, QWidget* parent)
    : QDialog(parent), m_className(className), m_templateId(templateId), m_title(caption)
{
    setObjectName(className);
    setWindowTitle(caption);
}

int VantroformsDialog::DoModal()
{
    // Reset for each run, as a dialog can be opened again. An OnInitDialog() that wants no dialog
    // must set the flag; the guard's result is not looked at.
    m_closeAtOpening = false;
    Guard("OnInitDialog", [this] {
        OnInitDialog();
        DoStatusUpdate();
    });
    if (m_closeAtOpening)
        return IDCANCEL;
    return RunDialog(*this);
}

void VantroformsDialog::DoStatusUpdate()
{
    const QString name = NameText();
    // Built from m_title each time, so repeated calls do not pile up names: "Shades" with "A"
    // gives "Shades - A".
    setWindowTitle(name.isEmpty() ? m_title : m_title + QStringLiteral(" - ") + name);
}

bool VantroformsDialog::Guard(const char* member, const std::function<void()>& body) const
{
    return Qelpevent_Guard([&] { return m_className + QStringLiteral("::") + QLatin1String(member); }, body);
}

// Reports and returns, unlike an event that ends in Throw(), so the caller has to stop by itself,
// as AcceptName() does.
void VantroformsDialog::Refuse(const char* member, const QString& message) const
{
    Qelpevent::MakeEvent(Qelpevent::QelpeventError)
        .Module_(m_className + QStringLiteral("::") + QLatin1String(member))
        .Message(message)
        .Cancel(true);
}

void VantroformsDialog::setVisible(bool visible)
{
    // A label left to guess (Qt::AutoText) reads "<Code> <Company>" as markup and
    // shows nothing of it. No dialog text is markup.
    if (visible)
        for (QLabel* label : findChildren<QLabel*>())
            if (label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
    QDialog::setVisible(visible);
}

void VantroformsDialog::closeEvent(QCloseEvent* event)
{
    if (!isVisible()) {
        QDialog::closeEvent(event);
        return;
    }
    switch (AskBeforeLeaving()) {
    case Leave::Stay: event->ignore(); return;
    case Leave::GoAsOk:
        // Calls done() directly, so an accept() override does not run on this path.
        done(Accepted);
        event->accept();
        return;
    // QDialog answers a close with reject(), so an override that refuses keeps the dialog open.
    case Leave::Go: QDialog::closeEvent(event); return;
    }
}

void VantroformsDialog::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (m_keyRule == KeyRule::Base || (!enter && key != Qt::Key_Escape)) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Taken here so that QDialog neither closes on Escape nor presses its default button on Enter.
    event->accept();
    if (enter && m_keyRule == KeyRule::ListEditor && m_editMode >= 1 && m_editMode <= 3) {
        if (QPushButton* action = Control<QPushButton>(2020))
            action->click();
    }
}

// ---------------------------------------------------------------------------
VantroformsItemDialog::VantroformsItemDialog(const QString& className, int templateId, const QString& caption,
                                             const QString& nameExists, const DovraField* parentNode,
                                             const DovraField* item, QWidget* parent)
    : VantroformsDialog(className, templateId, caption, parent), m_nameExists(nameExists)
{
    if (parentNode)
        m_parent = parentNode->r_Object();
    if (item)
        m_item = item->r_Object();
}

// All checks come before the first change to the tree, so a refusal leaves it untouched.
bool VantroformsItemDialog::AcceptName(const QString& name)
{
    if (name.trimmed().isEmpty() || !m_parent) {
        Refuse("OnOK", QStringLiteral("The name must not be empty"));
        return false;
    }
    // Names compare as the tree's lookups do (ignoring case); the item's own name,
    // in another case, is no clash.
    const int n = m_parent.GetCount();
    for (int i = 0; i < n; ++i) {
        const DovraField child = m_parent.Child(i);
        if (child != m_item && child.GetName().compare(name, Qt::CaseInsensitive) == 0) {
            Refuse("OnOK", m_nameExists);
            return false;
        }
    }
    if (!m_item) {
        // m_item now holds the new node, so a later call renames it and does not append a second
        // one.
        m_item = m_parent.r_Desc().PushBack(name);
    } else if (!m_renamer) {
        m_item.r_name().c_name(name, 0);
    } else if (m_item.GetName() != name && !m_renamer(m_item, name)) {
        Refuse("OnOK", QStringLiteral("[%1] could not be renamed to [%2]").arg(m_item.GetName(), name));
        return false;
    }
    return true;
}
