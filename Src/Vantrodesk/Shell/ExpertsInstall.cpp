/*
 * Puts two lambdas into the shared hooks object; each runs a modal dialog and returns its DoModal
 * answer to the caller.
 */
#include "ExpertsInstall.h"

#include "CWSEAdvisorView.h"
#include "ChartDialogs.h"
#include "ExplorerConfigDialogs.h"

void Experts_InstallHooks()
{
    ExpertsHooks& hooks = Experts_Hooks();
    // A map field that tests false reaches the dialog as a null pointer.
    hooks.mapDialog = [](const DovraField& root, const DovraField& map, QWidget* owner) {
        CMapEAdvisorsDlg dlg(&root, map ? &map : nullptr, owner);
        return dlg.DoModal();
    };
    hooks.configDialog = [](const DovraField& config, const QString& caption, QWidget* owner) {
        ZQAdvisorConfigureDlg dlg(&config, owner);
        dlg.SetNameText(caption);
        return dlg.DoModal();
    };
}
