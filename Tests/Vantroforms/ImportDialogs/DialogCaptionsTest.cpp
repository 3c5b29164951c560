// Every dialog of the library, opened: no text the user reads shows "&&". A
// label with a buddy, a button, a group box title and a tab turn "&&" into one
// "&" (and a single "&" into a mnemonic); a plain label, a window title, a list
// header and a combo entry show their text as it is.
#include "BulkMergeDlg.h"
#include "ChartDialogs.h"
#include "DovrauiPrompt.h"
#include "ExplorerConfigDialogs.h"
#include "FolioAccountDialogs.h"
#include "FolioContractDialogs.h"
#include "FolioImportDialogs.h"
#include "FolioPaymentDialog.h"
#include "ImportDialogs.h"
#include "ManageParsersDlg.h"
#include "ModelTradeDialog.h"
#include "OHLCvSeriesDialog.h"
#include "Qelpevent.h"
#include "SeriesEditors.h"
#include "SqlLoginDialogs.h"
#include "WSDataExplorerDlg.h"
#include "WatchSettingsDialogs.h"
#include "WorkspaceConfigDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace DialogCaptionsTest {

// The text as a mnemonic-drawing control shows it: "&&" is one "&", a lone "&" is dropped.
QString Mnemonic(const QString& text)
{
    // "Buy && &Sell" becomes "Buy & Sell". A "&" at the very end has no partner and is kept. Four
    // in a row come out as "&&", so a caption doubled twice is still caught.
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] == u'&') {
                out += u'&';
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Every text of the dialog as the user reads it, each with where it is.
QStringList ShownTexts(QDialog& d)
{
    // findChildren searches the whole widget tree below the dialog, so controls on tab pages and
    // inside group boxes are covered, including those hidden at the moment.
    QStringList out;
    auto add = [&](const QString& where, const QString& shown) { out << where + QStringLiteral(": ") + shown; };
    add(QStringLiteral("title"), d.windowTitle());
    // The text of a rich-text label is markup rather than what the user reads, so it is left out.
    // Only a buddy makes a label treat "&" as a mnemonic; without one the raw text is compared.
    for (QLabel* l : d.findChildren<QLabel*>())
        if (l->textFormat() != Qt::RichText)
            add(QStringLiteral("label"), l->buddy() ? Mnemonic(l->text()) : l->text());
    // Check boxes, radio buttons and tool buttons derive from QAbstractButton too, so this loop
    // covers them along with the push buttons.
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
        add(QStringLiteral("button"), Mnemonic(b->text()));
    for (QGroupBox* g : d.findChildren<QGroupBox*>())
        add(QStringLiteral("group"), Mnemonic(g->title()));
    for (QTabWidget* t : d.findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            add(QStringLiteral("tab"), Mnemonic(t->tabText(i)));
    for (QTreeWidget* t : d.findChildren<QTreeWidget*>())
        for (int i = 0; i < t->headerItem()->columnCount(); ++i)
            add(QStringLiteral("column"), t->headerItem()->text(i));
    // A column without a header item returns null here, and the table then shows only its number.
    for (QTableWidget* t : d.findChildren<QTableWidget*>())
        for (int i = 0; i < t->columnCount(); ++i)
            if (t->horizontalHeaderItem(i))
                add(QStringLiteral("column"), t->horizontalHeaderItem(i)->text());
    // Takes each entry in the list, not just the current one, since the user sees them all on
    // opening the box.
    for (QComboBox* c : d.findChildren<QComboBox*>())
        for (int i = 0; i < c->count(); ++i)
            add(QStringLiteral("entry"), c->itemText(i));
    return out;
}

// A dialog to open. The constructors take different arguments, so each row carries a factory. It
// receives the nodes by reference and passes their addresses on, so the caller's nodes must
// outlive the dialog.
struct Row {
    const char* name;
    std::function<std::unique_ptr<VantroformsDialog>(const DovraField& parent, const DovraField& item)> make;
};

// For dialogs that take a parent and an existing item.
template <class D>
Row TwoNode(const char* name)
{
    return {name, [](const DovraField& p, const DovraField& i) { return std::make_unique<D>(&p, &i, nullptr); }};
}
// For dialogs that take a parent and an item, opened with a null item as for a new entry.
template <class D>
Row NewItem(const char* name)
{
    return {name, [](const DovraField& p, const DovraField&) { return std::make_unique<D>(&p, nullptr, nullptr); }};
}
// For dialogs whose constructor takes one node; the item is ignored.
template <class D>
Row OneNode(const char* name)
{
    return {name, [](const DovraField& p, const DovraField&) { return std::make_unique<D>(&p, nullptr); }};
}
// For dialogs that need no node, only the parent window, which is null here.
template <class D>
Row NoNode(const char* name)
{
    return {name, [](const DovraField&, const DovraField&) { return std::make_unique<D>(nullptr); }};
}

TEST(DialogCaptions, NoShownTextOfAnyDialogShowsADoubledAmpersand)
{
    // The test covers just the dialogs in this table, so a new dialog needs a row of its own. The
    // template follows the constructor's arguments and whether the dialog opens on an existing
    // item.
    const Row rows[] = {
        NewItem<CChartOHLCvDlg>("CChartOHLCvDlg"),
        NewItem<CWSChartOHLCvsMissingDlg>("CWSChartOHLCvsMissingDlg"),
        NewItem<CChartPFigureDlg>("CChartPFigureDlg"),
        NewItem<CWSChartsEAdvisorScanDlg>("CWSChartsEAdvisorScanDlg"),
        NewItem<CMapEAdvisorsDlg>("CMapEAdvisorsDlg"),
        OneNode<ZQStoreConfigureDlg>("ZQStoreConfigureDlg"),
        OneNode<ZQFolioConfigureDlg>("ZQFolioConfigureDlg"),
        OneNode<ZQModelConfigureDlg>("ZQModelConfigureDlg"),
        OneNode<ZQAdvisorConfigureDlg>("ZQAdvisorConfigureDlg"),
        NewItem<ZQStoreConfigCountryDlg>("ZQStoreConfigCountryDlg"),
        NewItem<ZQStoreConfigFolderDlg>("ZQStoreConfigFolderDlg"),
        NewItem<CWSFolioAccountDlg>("CWSFolioAccountDlg"),
        NewItem<CWSModelAccountDlg>("CWSModelAccountDlg"),
        TwoNode<CWSFolioTransactionDlg>("CWSFolioTransactionDlg"),
        TwoNode<CWSFolioDividendsDlg>("CWSFolioDividendsDlg"),
        NewItem<CWSFolioContractDlg>("CWSFolioContractDlg"),
        NewItem<CWSFolioTradeSellDlg>("CWSFolioTradeSellDlg"),
        TwoNode<CWSFolioBookingDlg>("CWSFolioBookingDlg"),
        NewItem<CWSFolioPaymentDlg>("CWSFolioPaymentDlg"),
        // Opened on a stored trade: a new one with no modelling store attached is not shown.
        {"CWSModelTradeDlg",
         [](const DovraField& p, const DovraField& i) {
             // Built by hand because the mode has to be set on the concrete type before the dialog
             // is opened; only then is it handed over as the base type.
             auto d = std::make_unique<CWSModelTradeDlg>(&p, &i, nullptr);
             d->m_nMode = 2;
             return std::unique_ptr<VantroformsDialog>(std::move(d));
         }},
        NewItem<COHLCvSeriesDlg>("COHLCvSeriesDlg"),
        NewItem<CEventSeriesDlg>("CEventSeriesDlg"),
        NewItem<CTimelinesDlg>("CTimelinesDlg"),
        NewItem<CShadesDlg>("CShadesDlg"),
        NewItem<CTradePositionDlg>("CTradePositionDlg"),
        NoNode<CDEDuvivConfigDlg>("CDEDuvivConfigDlg"),
        NoNode<CDEDuvivConnect2ServerDlg>("CDEDuvivConnect2ServerDlg"),
        NoNode<CWSDataExplorerDlg>("CWSDataExplorerDlg"),
        OneNode<ZQStoreConfigMarketDlg>("ZQStoreConfigMarketDlg"),
        OneNode<CZAZezozConfigDlg>("CZAZezozConfigDlg"),
        OneNode<CWSChartsConfigDlg>("CWSChartsConfigDlg"),
        NewItem<CWSChartsConfigFolderDlg>("CWSChartsConfigFolderDlg"),
        OneNode<CZAZezozBulkMergeDlg>("CZAZezozBulkMergeDlg"),
        TwoNode<CWSFolioParseTransDlg>("CWSFolioParseTransDlg"),
        TwoNode<CWSFolioParseDivnsDlg>("CWSFolioParseDivnsDlg"),
        TwoNode<CZAZezozParseBulkOHLCvDlg>("CZAZezozParseBulkOHLCvDlg"),
        TwoNode<CZAZezozParseOHLCvDlg>("CZAZezozParseOHLCvDlg"),
        TwoNode<CZAZezozParseBulkShortsDlg>("CZAZezozParseBulkShortsDlg"),
        TwoNode<CManageParsersOHLCvDlg>("CManageParsersOHLCvDlg"),
    };
    for (const Row& row : rows) {
        // The checks below are shared by all rows, so the trace is what tells which dialog failed.
        SCOPED_TRACE(row.name);
        // A fresh tree for each dialog, so nothing that one writes while opening reaches the next.
        // The nodes are declared before the dialog and therefore outlive it.
        DovraField root(QStringLiteral("Root"));
        const DovraField parent = root.DeclareItem(QStringLiteral("Parent"));
        parent.r_Attr().DeclareItem(QStringLiteral("$Transaction"));
        const DovraField item = parent.DeclareItem(QStringLiteral("Item"));
        std::unique_ptr<VantroformsDialog> dialog = row.make(parent, item);
        ASSERT_TRUE(dialog);
        // Opened as the program opens it: texts set while opening count too.
        QStringList shown;
        VantroScriptedPrompt prompt;
        prompt.OnProblem = [](const QString&) {};   // what opening asks is not this test's concern
        // Declared after prompt, so the scope ends first and the prompt is still alive while it is
        // in place.
        VantroPromptScope scope(prompt);
        QelpeventCapture capture;
        // The texts are collected inside the answer, while the dialog is open, and the dialog is
        // then rejected so that nothing is confirmed.
        prompt.AnswerDialog([&](QDialog& d) {
            shown = ShownTexts(d);
            d.reject();
        });
        dialog->DoModal();
        // The window title is added even when it is blank, so an empty list means that the answer
        // did not run and the dialog did not open. Without this check such a dialog would pass
        // unread.
        ASSERT_FALSE(shown.isEmpty());
        // EXPECT lets the loop go on, so one run lists each offending text of the dialog.
        for (const QString& text : shown)
            EXPECT_FALSE(text.contains(QStringLiteral("&&"))) << qPrintable(text);
    }
}

} // namespace DialogCaptionsTest
