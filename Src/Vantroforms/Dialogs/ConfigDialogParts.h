#pragma once
// Building blocks of the configuration dialogs' windows: labelled edits with their
// length limits, static notes, and the OK (1, default) and Cancel (2) row. Controls
// get their ids as object names (VantroformsDialog::SetId). User-interface thread.
#include "VantroformsDialog.h"

class QFormLayout;
class QLineEdit;
class QPushButton;

namespace ConfigDialogParts {

// The "Description" item that most dialogs edit.
inline const QString kDescription = QStringLiteral("Description");

// A line edit with id and limit on a new row of the form ("label" left of it).
QLineEdit* AddEdit(VantroformsDialog* dialog, QFormLayout* form, const QString& label, int id, int maxChars);
// A "Test" button beside an edit on a new row; returns the button.
QPushButton* AddEditWithTest(VantroformsDialog* dialog, QFormLayout* form, const QString& label, int editId,
                             int maxChars, int buttonId, QLineEdit** edit);
// "NOTES:" and the numbered lines under it.
void AddNotes(QFormLayout* form, const QStringList& lines);
// OK (1, default: the dialog's accept) and Cancel (2: reject).
void AddOkCancel(VantroformsDialog* dialog, QFormLayout* form);

} // namespace ConfigDialogParts
