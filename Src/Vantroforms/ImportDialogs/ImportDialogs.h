#pragma once
// The price importers' dialogs: the bulk end-of-day update of a market or folder
// (CZAZezozParseBulkOHLCvDlg), one data set's period update (CZAZezozParseOHLCvDlg)
// and the short-position update (CZAZezozParseBulkShortsDlg). The work itself is
// the window-free import (PriceImport.h, ShortsReport.h); these only arrange it.
//
// The shared frame: import file 1009 with "..." 1010, sorted style box 1016 with the
// style's template in 1017, "Manage..." 2011, "Parse" 1013, preview 1012, "Yearly"
// 1019 / "Monthly" 1020 / "Daily" 1021, "Overwrite" 2008, "Save" 1018, OK 1, Cancel 2;
// the end-of-day dialogs add the synthesis boxes 2031..2034. Beside them a summary
// line ("Summary": lines read, records kept, bad and repeated lines, the first bad
// line's reason, then what Save wrote) and a progress bar ("Progress"). Records kept
// counts every record the dialog holds, those of an earlier Parse too, as Save writes them.
//
// The preview shows the first rows of the file, then every other listed line (bad,
// repeated, too long), each with its number and, beside it, why it was listed; a line
// that gave no record shows none of its fields, only the line itself. Parse and Save keep the window painting and
// show their progress while they run (user input waits until they end).
//
// Styles: the importer declares its own list in the import-formats item keeping
// every other list and style there. "Manage..." runs the style manager on that
// list (ManageParsersDlg.h) and then fills the style box again. A dialog opens on the
// path and style it kept (Save and OK keep them; Cancel keeps nothing), or on the
// first style of the list when none was kept. A bad line's note says which field
// failed and why.
//
// Ownership: the caller owns the import-formats item, the nodes and the store
// manager (may be null: no paging); the dialog keeps handles only. Threads: the
// user-interface thread. Results: IDOK or IDCANCEL; what Save wrote stays after Cancel.
#include "ImportText.h"
#include "PriceImport.h"
#include "ShortsReport.h"
#include "VantroformsDialog.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class VantroMgr;

class ImportDialogFrame : public VantroformsDialog
{
    Q_OBJECT
public:
    BarPeriod Period() const;
    QString FilePath() const;
    QString StyleName() const { return m_styleName; }
    QString StyleTemplate() const { return m_template; }
    bool Overwrite() const;

    using VantroformsDialog::DoModal;
    // The store pane's command: its store manager (null: no paging).
    int DoModal(VantroMgr* mgr);
    // The download-folder monitors: the new file and the style name to select.
    int DoModal(const QString& file, const QString& style, VantroMgr* mgr);

    // The handlers, public for scripts and tests (the buttons call them).
    void OnBnClickedImportFilename();
    void OnBnClickedManage();
    void OnCboSelChangeImportFormat();
    void OnBnClickedParse();
    void OnBnClickedSave();
    void UpdateStatus();

protected:
    struct Frame {
        QString className;
        int templateId;
        QString caption;
        QString styleList;
        QString filter;
        QString defaultExt;
        bool synthesis;   // the end-of-day dialogs' four boxes
        QString note;     // the text under the caption; empty: none
        bool period = true;   // the Yearly/Monthly/Daily choice is shown
    };
    ImportDialogFrame(const Frame& frame, const DovraField* formats, QWidget* parent);

    // Fills the style box from the importer's list and selects by prefix.
    void FillStyles(const QString& selectName);
    // Shows the parse summary: the preview rows, the listed lines, the counts.
    // heldBefore: records an earlier Parse left in the dialog (counted as kept).
    void ShowParse(const QStringList& headings, const ImportParseSummary& summary, qsizetype heldBefore = 0);
    void AddSummaryText(const QString& text);
    // A progress callback for the bar that keeps the window painting.
    ImportProgress Progress(const QString& what);
    // A data set or more could not be written: one error event listing them.
    void ReportFailed(const QStringList& failed) const;

    virtual void Parse() = 0;
    virtual void Save() = 0;
    virtual bool HasRecords() const = 0;
    virtual void ClearRecords() = 0;
    virtual void OnStyleSelected() {}
    // How a line dropped as repeated is listed.
    virtual QString RepeatedNoteText() const;
    unsigned SynthChecked() const;
    void EnableSynthesis(unsigned readPrices);
    void SetSettingsText(const DovraField& settings) const;
    // Opening of a store importer: its settings item on node (older layouts moved
    // in), then path, style and Overwrite from it where the caller gave none.
    DovraField OpenWithSettings(const DovraField& node);

    Frame m_frame;
    DovraField m_formats;
    VantroMgr* m_mgr = nullptr;
    QString m_styleName;
    QString m_template;
    QString m_givenPath;
    QString m_givenStyle;

    QLineEdit* m_file;
    QComboBox* m_styles;
    QLabel* m_templateLabel;
    QPushButton* m_manage;
    QPushButton* m_parse;
    QPushButton* m_save;
    QTreeWidget* m_preview;
    QRadioButton* m_yearly;
    QRadioButton* m_monthly;
    QRadioButton* m_daily;
    QCheckBox* m_overwrite;
    QList<QCheckBox*> m_synth;
    QLabel* m_summary;
    QProgressBar* m_progress;
};

// The end-of-day importers' shared part: a compiled style and a record table.
class PriceImportDialog : public ImportDialogFrame
{
    Q_OBJECT
protected:
    PriceImportDialog(const Frame& frame, const DovraField* formats, bool keyed, QWidget* parent);
    void Parse() override;
    bool HasRecords() const override { return !m_table.IsEmpty(); }
    void ClearRecords() override { m_table.Clear(); }
    void OnStyleSelected() override;

    EoDRecordTable m_table;
    ImportParseSummary m_lastParse;
    qsizetype m_heldBefore = 0;   // records held when the last Parse began
};

class CZAZezozParseBulkOHLCvDlg : public PriceImportDialog
{
    Q_OBJECT
public:
    CZAZezozParseBulkOHLCvDlg(const DovraField* formats, const DovraField* node, QWidget* parent);
    void accept() override;

protected:
    void OnInitDialog() override;
    void Save() override;

private:
    DovraField m_node;
    DovraField m_settings;
};

class CZAZezozParseOHLCvDlg : public PriceImportDialog
{
    Q_OBJECT
public:
    CZAZezozParseOHLCvDlg(const DovraField* formats, const DovraField* dataSet, QWidget* parent);
    using ImportDialogFrame::DoModal;
    // The download-folder monitor's form: a node to search for the file's stock.
    int DoModal(const DovraField& search, const QString& file, const QString& style, VantroMgr* mgr);
    QString StockCode() const { return m_code; }

protected:
    void OnInitDialog() override;
    void Save() override;

private:
    DovraField m_dataSet;
    DovraField m_search;
    QString m_code;
};

class CZAZezozParseBulkShortsDlg : public ImportDialogFrame
{
    Q_OBJECT
public:
    CZAZezozParseBulkShortsDlg(const DovraField* formats, const DovraField* node, QWidget* parent);
    void accept() override;
    const ShortsReport& Report() const { return m_report; }

protected:
    void OnInitDialog() override;
    void Parse() override;
    void Save() override;
    bool HasRecords() const override { return m_report.HasRows(); }
    void ClearRecords() override { m_report.Clear(); }

private:
    DovraField m_node;
    DovraField m_settings;
    ShortsReport m_report;
};
