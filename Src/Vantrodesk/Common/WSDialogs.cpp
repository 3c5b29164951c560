/*
 * Keeps the process-wide pointer to the installed dialogs and the base-class answers of two of
 * them. WS_SetDialogs must come before the first WS_Dialogs call, because a null pointer there
 * ends the program through qFatal.
 */
#include "WSDialogs.h"

#include "DovrauiPromptCore.h"

#include <QtGlobal>

namespace WSDialogs_detail {
WSDialogs* g_dialogs = nullptr;
}

WSDialogs& WS_Dialogs()
{
    if (!WSDialogs_detail::g_dialogs)
        qFatal("No workspace dialogs are installed (WS_SetDialogs)");
    return *WSDialogs_detail::g_dialogs;
}

WSDialogs* WS_SetDialogs(WSDialogs* dialogs)
{
    WSDialogs* previous = WSDialogs_detail::g_dialogs;
    WSDialogs_detail::g_dialogs = dialogs;
    return previous;
}

int WSDialogs::ZAZezozConfig(const DovraField&, const QString&, QWidget*)
{
    // IDCANCEL makes the caller see an unconfirmed dialog.
    return IDCANCEL;
}

int WSDialogs::MonitorFileImport(MonitorImport, const DovraField&, const DovraField&, const QString&, const QString&,
                                 VantroMgr*, QWidget*)
{
    return IDCANCEL;
}
