/*
 * Runs the product store's import and markup-set dialogs modally: each override builds one dialog
 * on the stack for the fields it is given, runs it and hands back its DoModal result. The three
 * importers pass the manager to DoModal, while the four set editors need none and share one
 * template.
 */
#include "ZQStoreImportDialogs.h"

#include "ImportDialogs.h"
#include "SeriesEditors.h"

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

// The markup series editors.
namespace {
template <class Editor>
int RunEditor(const DovraField& parent, const DovraField& set, QWidget* owner)
{
    Editor dlg(&parent, &set, owner);
    return dlg.DoModal();
}
} // namespace

int ZQStoreImportDialogs::EventSeries(const DovraField& parent, const DovraField& set, QWidget* owner)
{
    return RunEditor<CEventSeriesDlg>(parent, set, owner);
}

int ZQStoreImportDialogs::Timelines(const DovraField& parent, const DovraField& set, QWidget* owner)
{
    return RunEditor<CTimelinesDlg>(parent, set, owner);
}

int ZQStoreImportDialogs::Shades(const DovraField& parent, const DovraField& set, QWidget* owner)
{
    return RunEditor<CShadesDlg>(parent, set, owner);
}

int ZQStoreImportDialogs::TradePositions(const DovraField& parent, const DovraField& set, QWidget* owner)
{
    return RunEditor<CTradePositionDlg>(parent, set, owner);
}

WSDialogs* ZQStore_InstallImportDialogs()
{
    // A function-local static is built on the first call and keeps its address until the program
    // ends, so the pointer given to WS_SetDialogs stays valid after the return.
    static ZQStoreImportDialogs dialogs;
    return WS_SetDialogs(&dialogs);
}
