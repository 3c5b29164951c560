#pragma once
// The scan's reference-date dialog: one date picker (id 1010) and "OK" (id 1). A
// date that is not above 0 ("Today") opens as the current local date. Dates are
// the framework's day numbers (days since 1899-12-30).
//
// Ownership: none beyond its controls. Threads: user-interface thread.
// "No value": 0.0 stands for today.
#include "VantroformsDialog.h"

class QDateEdit;

class CustomScanDateDlg : public VantroformsDialog
{
    Q_OBJECT
public:
    CustomScanDateDlg(double date, QWidget* parent = nullptr);
    // The chosen day (start of day), as a day number.
    double Date() const;

protected:
    void OnInitDialog() override;

private:
    double m_date;
    QDateEdit* m_picker = nullptr;
};
