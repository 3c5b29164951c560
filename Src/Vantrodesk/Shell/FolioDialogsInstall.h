#pragma once
// The portfolio and modelling panes' dialog sets (WSFolio_Dialogs(),
// WSModel_Dialogs()) filled with the dialog library's dialogs, so that the
// panes' commands and requests open the real ones.
//
// A record dialog (contract, sell, payment, modelled trade) and the broker
// importers write the store at their own buttons, and what they wrote stays
// after Cancel: an entry answers IDOK whenever a record below its node was
// stamped while it ran (FolioTouch), so the pane announces and republishes
// exactly when something changed.
//
// Threads: user-interface thread. Ownership: the sets hold no state of their
// own; each entry builds its dialog on the stack for one run.

// Fills both sets (at program start, before the first pane opens).
void Folio_InstallDialogs();
