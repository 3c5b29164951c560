#pragma once
// The bulk-merge dialog: price series of another personal store (".Vdeskpds") into
// the store a pane has open. The merge itself is PersonalMerge.h; this arranges it.
//
//   CZAZezozBulkMergeDlg dlg(&node, owner);   // node keeps the settings
//   dlg.AttachZAZezozMsgMgr(mgr);             // the destination store
//   dlg.DoModal();  or  dlg.DoModal(file);    // a file the caller found
//
// Controls: source file 2084 with "..." 2085, source tree 2086, destination tree
// 2002, statics 2089/2090 (paths of the last pair merged), data-type boxes 2127
// "OHLCv", 2128 "Shades", 2129 "Events", 2130 "Time Sets", "Merge >>" 1019, OK 1,
// Cancel 2, and a summary line ("Summary").
// Only price series merge: "OHLCv" starts ticked; the other three boxes start
// unticked and disabled, since no merge of those sets exists.
//
// The source store is opened read-only through the checked store reader and owned
// by the dialog; it is never saved. A source that is no store is reported
// (error event) and the source tree stays empty. Each merge writes into the
// destination at once (paging its data sets in and out); Cancel does not undo it,
// and saving the destination is the caller's business. OK keeps the source path
// in the settings (attribute "CZAZezozBulkMergeDlg" of the node, item "Filename").
//
// Ownership: the caller owns the node and the destination manager. Threads: the
// user-interface thread. Results: IDOK or IDCANCEL.
#include "PersonalMerge.h"
#include "VantroformsDialog.h"

#include <memory>

class CVantroTreeCtrl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VantroMgr;

class CZAZezozBulkMergeDlg : public VantroformsDialog
{
    Q_OBJECT
public:
    CZAZezozBulkMergeDlg(const DovraField* node, QWidget* parent);
    ~CZAZezozBulkMergeDlg() override;

    int AttachZAZezozMsgMgr(VantroMgr* mgr);
    using VantroformsDialog::DoModal;
    int DoModal(const QString& file);

    // Opens the source file and binds the source tree (raises on failure).
    void PopulateSource();

    // The handlers, public for scripts and tests (the controls call them).
    void OnBnClickedMergeFilename();
    void OnBnClickedMerge();
    void OnSelectedItemSource();
    void OnSelectedItemDestin();
    void DoMergeStatusUpdate();
    void accept() override;

    QString SourcePath() const;
    CVantroTreeCtrl* SourceTree() const { return m_sourceTree; }
    CVantroTreeCtrl* DestinTree() const { return m_destTree; }
    VantroMgr* SourceMgr() const { return m_source.get(); }
    const PersonalMergeSummary& LastMerge() const { return m_last; }

protected:
    void OnInitDialog() override;

private:
    void BindTree(CVantroTreeCtrl* tree, VantroMgr* mgr);
    void PopulateSourceFor(const char* member);
    DovraField Selected(CVantroTreeCtrl* tree, Qelpos position) const;

    DovraField m_node;
    DovraField m_settings;
    VantroMgr* m_dest = nullptr;
    std::unique_ptr<VantroMgr> m_source;
    Qelpos m_sourcePos = QelposNone;
    Qelpos m_destPos = QelposNone;
    PersonalMergeSummary m_last;

    QLineEdit* m_file;
    CVantroTreeCtrl* m_sourceTree;
    CVantroTreeCtrl* m_destTree;
    QLabel* m_lastSource;
    QLabel* m_lastDestin;
    QCheckBox* m_ohlcv;
    QPushButton* m_merge;
    QLabel* m_summary;
};
