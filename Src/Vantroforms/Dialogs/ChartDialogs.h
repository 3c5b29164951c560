#pragma once
// The dialogs of the Workspace Explorer's chart and scan nodes and of the
// advisor explorer's directory maps. Each edits one item under a parent node; a
// void item asks for a new one, which OK appends under the parent (a name already
// used there is refused and the dialog stays open).
//
//   CChartOHLCvDlg            price chart: "Description", "CopyrightStamp" (its
//                             attribute "Check"), "DataSetPath", "$Template", all
//                             attributes; a new chart gets the child "OHLCv".
//   CWSChartOHLCvsMissingDlg  the same dialog under another class name.
//   CChartPFigureDlg          point-and-figure chart: the same keys (attributes too,
//                             where the chart window reads them; older children
//                             are moved there at open), and "ViewList" with one
//                             child "PFigure".
//   CWSChartsEAdvisorScanDlg  scan: "Description", "CopyrightStamp", "DatasetFolder",
//                             "EAdvisorScan" (script node path), "EAdvisorFile" (the
//                             script file it names); a new scan gets the child "EAscan".
//   CMapEAdvisorsDlg          a map of a script directory: "Description",
//                             "MappeDirectory", the item's value; a new map gets
//                             "$EAMap" and "$Folder".
//
// The "..." buttons run the data-item picker (CWSDataExplorerDlg) on the list of
// attached stores that the caller puts in m_pLstDStores before DoModal: product
// stores ("$ZQStore") for the price chart's data set and the scan's folder, every
// store for the point-and-figure chart, advisor maps ("$WSAdvisors") for the
// scan's script. A picker run changes only the dialog's texts; paths are not
// checked against the stores (a typed path is stored as typed).
//
// Opening declares the keys with their defaults (kept after Cancel) and removes
// obsolete ones. Ownership: the caller owns the nodes and the store list.
// Threads: user-interface thread only. "No value": a void item (new node).
#include "VantroformsDialog.h"

#include <QList>

class QCheckBox;
class QLineEdit;
class QPushButton;
class VantroMgr;

// What differs between the chart and scan dialogs.
struct WSChartsDlgShape {
    const char* className;
    int templateId;
    const char* caption;
    const char* nameExists;
    const char* nameLabel;
    const char* descLabel;
    int descMax;
    const char* copyLabel;
    const char* pathLabel;
    int pathMax;
    bool templateMode;        // check box 2009
    bool scan;                // script edit 2144 and its "..." 2145
    const char* pathKind;     // the picker's store kind for 2005; null: every store
    QList<const char*> notes; // static texts
};

// The shared frame of the chart and scan dialogs.
class WSChartsItemDlg : public VantroformsItemDialog
{
    Q_OBJECT
public:
    WSChartsItemDlg(const WSChartsDlgShape& shape, const DovraField* parentNode, const DovraField* item, QWidget* parent);

    QString NameText() const override;
    // Enables the copyright edit while its box is checked; the caption follows the name.
    void UpdateControls();
    // The "..." of the path edit: the picker on the attached stores.
    void OnBtnClickedVantroNodeDlg();

    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* PathEdit() const { return m_path; }

    // The application's list of attached stores; set by the caller, never owned.
    QList<VantroMgr*>* m_pLstDStores = nullptr;

protected:
    // Runs the picker on `kind` stores (empty: all) opening on `path`: true with
    // the picked path and node when the user confirmed.
    bool RunPicker(const QString& kind, const QString& path, QString& picked, DovraField* node = nullptr);
    // Reads the shared keys (all attributes of the item) into the controls.
    void ReadCommonKeys();
    // Stores the shared keys, overwriting.
    void WriteCommonKeys() const;

    const WSChartsDlgShape& m_shape;
    QLineEdit* m_name;
    QLineEdit* m_desc;
    QCheckBox* m_copyCheck;
    QLineEdit* m_copyText;
    QLineEdit* m_path;
    QCheckBox* m_template = nullptr;
    QLineEdit* m_script = nullptr;
    QString m_scriptFile;   // the scan's script file: no control shows it
};

class CChartOHLCvDlg : public WSChartsItemDlg
{
    Q_OBJECT
public:
    CChartOHLCvDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent = nullptr);
    void accept() override;   // OnOK

protected:
    CChartOHLCvDlg(const WSChartsDlgShape& shape, const DovraField* parentNode, const DovraField* item, QWidget* parent);
    void OnInitDialog() override;
};

class CWSChartOHLCvsMissingDlg : public CChartOHLCvDlg
{
    Q_OBJECT
public:
    CWSChartOHLCvsMissingDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent = nullptr);
};

class CChartPFigureDlg : public WSChartsItemDlg
{
    Q_OBJECT
public:
    CChartPFigureDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent = nullptr);
    void accept() override;

protected:
    void OnInitDialog() override;
};

class CWSChartsEAdvisorScanDlg : public WSChartsItemDlg
{
    Q_OBJECT
public:
    CWSChartsEAdvisorScanDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent = nullptr);
    void accept() override;
    // The "..." of the script edit: picks a script node of an advisor map.
    void OnBtnClickedEAdvisorScript();
    QString ScriptFileText() const { return m_scriptFile; }

protected:
    void OnInitDialog() override;
};

class CMapEAdvisorsDlg : public VantroformsItemDialog
{
    Q_OBJECT
public:
    CMapEAdvisorsDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent = nullptr);
    QString NameText() const override;
    void accept() override;
    // OK is enabled only while both the name and the directory are filled in.
    void UpdateControls();
    // The "..." of the directory: the folder chooser.
    void OnBtnClickedVantroNodeDlg();

    // Set by callers as on the other dialogs; a map does not read it.
    QList<VantroMgr*>* m_pLstDStores = nullptr;

protected:
    void OnInitDialog() override;

private:
    QLineEdit* m_name;
    QLineEdit* m_desc;
    QLineEdit* m_dir;
};
