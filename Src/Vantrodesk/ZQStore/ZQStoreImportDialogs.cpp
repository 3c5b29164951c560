#include "ZQStoreImportDialogs.h"

#include "ImportDialogs.h"

int ZQStoreImportDialogs::ParseOHLCv(const DovraField& formats, const DovraField& dataset, VantroMgr* mgr, QWidget* owner)
{
    CZAZezozParseOHLCvDlg dlg(&formats, &dataset, owner);
    return dlg.DoModal(mgr);
}

int ZQStoreImportDialogs::ParseBulkOHLCv(const DovraField& formats, const DovraField& node, VantroMgr* mgr, QWidget* owner)
{
    CZAZezozParseBulkOHLCvDlg dlg(&formats, &node, owner);
    return dlg.DoModal(mgr);
}

int ZQStoreImportDialogs::ParseBulkShorts(const DovraField& formats, const DovraField& node, VantroMgr* mgr, QWidget* owner)
{
    CZAZezozParseBulkShortsDlg dlg(&formats, &node, owner);
    return dlg.DoModal(mgr);
}

WSDialogs* ZQStore_InstallImportDialogs()
{
    static ZQStoreImportDialogs dialogs;
    return WS_SetDialogs(&dialogs);
}
