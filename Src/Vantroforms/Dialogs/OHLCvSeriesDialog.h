#pragma once
// COHLCvSeriesDlg: the descriptive settings of one stock's price data set: its stock
// code (the item's name, box 2064), "ExchangeCode" 2080, "ISIN" 2115, "StockName" 2066,
// "StockComments" 2067, six web addresses ("StockHPageURL" 2069, "StockWikiURL" 2076,
// "StockBlog1URL" 2068, "StockBlog2URL" 2072, "StockStat1URL" 2082, "StockStat2URL"
// 2085, each with a Test button) and "Overwrite" (check box 2008, int 0/1: a merge may
// replace the name and addresses).
//
// Two nodes: the parent and the data set, void to create one. Opening declares every
// attribute with its default (kept after Cancel). OK names the item (a new one is
// appended under the parent whether or not a store manager is attached; a taken name,
// also on a rename, is refused with "OHLCv stock name already exists" and the dialog
// stays open; a store whose data sets own page files passes its rename with
// SetRenamer), stores the attributes, drops a child "Description", and with a store
// manager marks the data set changed (page flag 1).
//
// Test buttons open only http and https addresses, through the system browser's opener
// (Vantro_OpenWebAddress), never a shell; the four web references take the stock code,
// percent-encoded, for every "<stockcode>". A refused address is reported.
//
// Ownership: the caller owns the nodes and the store manager (may be null). Threads:
// user-interface thread. Results: IDOK or IDCANCEL.
#include "VantroformsDialog.h"

class QCheckBox;
class QLineEdit;
class VantroMgr;

class COHLCvSeriesDlg : public VantroformsItemDialog
{
    Q_OBJECT
public:
    COHLCvSeriesDlg(const DovraField* parentNode, const DovraField* dataset, QWidget* parent);

    // The store manager of a paged store (null: none).
    VantroMgr* m_pMgr = nullptr;

    QString NameText() const override;
    void accept() override;

    // The Test buttons (2075, 2077, 2073, 2074, 2083, 2086).
    void OnBtnClickedHPageURL();
    void OnBtnClickedWikiURL();
    void OnBtnClickedBlog1URL();
    void OnBtnClickedBlog2URL();
    void OnBtnClickedStat1URL();
    void OnBtnClickedStat2URL();

    // The address a Test button opens: with withCode, every "<stockcode>" replaced by
    // the percent-encoded code (unchanged when the code is empty).
    static QString ExpandAddress(const QString& address, const QString& code, bool withCode);

protected:
    void OnInitDialog() override;

private:
    void OpenAddress(const char* member, int editId, bool withCode);

    QLineEdit* m_code;
    QCheckBox* m_overwrite;
};
