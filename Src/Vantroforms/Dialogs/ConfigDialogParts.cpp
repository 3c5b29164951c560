/*
 * Builds the rows of a dialog's form: the helpers create the controls, give edits and buttons
 * their ids through SetId and append them, so call order is screen order. No state is kept between
 * calls, and the button row passes the user's answer on to the dialog.
 */
#include "ConfigDialogParts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ConfigDialogParts {

QLineEdit* AddEdit(VantroformsDialog* dialog, QFormLayout* form, const QString& label, int id, int maxChars)
{
    auto* edit = dialog->SetId(new QLineEdit(dialog), id);
    // The limit also cuts text set by the program, not only typing.
    edit->setMaxLength(maxChars);
    form->addRow(label, edit);
    return edit;
}

QPushButton* AddEditWithTest(VantroformsDialog* dialog, QFormLayout* form, const QString& label, int editId,
                             int maxChars, int buttonId, QLineEdit** edit)
{
    auto* row = new QHBoxLayout;
    *edit = dialog->SetId(new QLineEdit(dialog), editId);
    (*edit)->setMaxLength(maxChars);
    auto* test = dialog->SetId(new QPushButton(QStringLiteral("Test"), dialog), buttonId);
    // Push buttons in a dialog are auto-default, so without this Enter could press Test instead of
    // OK.
    test->setAutoDefault(false);
    row->addWidget(*edit);
    row->addWidget(test);
    form->addRow(label, row);
    return test;
}

void AddNotes(QFormLayout* form, const QStringList& lines)
{
    form->addRow(new QLabel(QStringLiteral("NOTES:")));
    for (const QString& line : lines)
        form->addRow(new QLabel(line));
}

void AddOkCancel(VantroformsDialog* dialog, QFormLayout* form)
{
    auto* box = new QDialogButtonBox(dialog);
    auto* ok = dialog->SetId(box->addButton(QDialogButtonBox::Ok), 1);
    dialog->SetId(box->addButton(QDialogButtonBox::Cancel), 2);
    ok->setDefault(true);
    // The slot is virtual, so OK runs a derived dialog's own accept.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    form->addRow(box);
}

} // namespace ConfigDialogParts
