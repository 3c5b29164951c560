#pragma once
// Pasting a copied portfolio folder, without any window. A copy is a field
// "WSFolio" holding the folder; a paste appends the field's children of the
// pasted kinds ("$Folder", "$DataSet", "$ShadeSet") under the target, each under
// its own name or, when that is taken there, "<name> - Copy", then
// "<name> - Copy(1)", "<name> - Copy(2)" ...
//
// Contracts stay unique and soundly booked: in the transactions (or dividends)
// folder that holds the target, no pasted contract may take an id already
// there or repeat one, its quantity, unit price and date must keep the
// contract rule (FolioContractRule.h; a missing item passes), and a pasted
// contract's bookings must name contracts pasted with it; a pasted folder holding such folders is checked per folder.
// Anything else refuses the whole paste before a single item is appended.
// Pasted contracts and payments take a new stamp, so that the markups hear of
// them as of any new record.
//
// Ownership: handles into the caller's tree and the clipboard's field; the
// pasted items are copies. Threads: the tree's own rule. Errors: a refusal
// raises a Qelpevent (severity 1) under `module`, nothing written.
#include "DovraField.h"

#include <QList>
#include <QString>

// The clipboard field of a copy of `folder`.
DovraField FolioClipField(const DovraField& folder);

// Whether `item` is of a kind a paste takes.
bool FolioIsPastedKind(const DovraField& item);

// Appends the pasted items under `target`; returns them (empty: none of the
// field's children is of a pasted kind).
QList<DovraField> FolioPaste(const DovraField& target, const DovraField& clip, const QString& module);

// Appends copies of contract and payment records (others are skipped) under
// `target`, which lies in a transactions or dividends folder (else refused);
// into that folder itself each goes to the year folder of its date ("Dte", a
// payment's "DtePayment"), as a new record would. The paste's checks apply to
// the records together (ids new to the folder and not repeated, bookings
// among them alone); a payment whose name is taken gets the first free one.
QList<DovraField> FolioPasteRecords(const DovraField& target, const QList<DovraField>& records, const QString& module);
