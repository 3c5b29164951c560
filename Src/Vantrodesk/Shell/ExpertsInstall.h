#pragma once
// The Python Experts pane's hooks (Experts_Hooks()) filled with the dialog
// library's map and configuration dialogs. The script opener keeps its default
// (the thread message that opens the script editor's template).
//
// Threads: user-interface thread. Ownership: each entry builds its dialog on
// the stack for one run.

// Fills the hooks (at program start, before the first pane opens).
void Experts_InstallHooks();
