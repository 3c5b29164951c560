/*
 * Converts between a day number and the calendar date in a picker: the constructor builds the
 * picker and the OK button, OnInitDialog fills the picker and Date() reads it back.
 */
#include "CustomScanDateDlg.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QDate kDayZero(1899, 12, 30);
} // namespace

CustomScanDateDlg::CustomScanDateDlg(double date, QWidget* parent)
    : VantroformsDialog(QStringLiteral("CustomScanDateDlg"), 101, QString(), parent), m_date(date)
{
    auto* layout = new QVBoxLayout(this);
    m_picker = SetId(new QDateEdit(this), 1010);
    m_picker->setCalendarPopup(true);
    m_picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_picker->setAlignment(Qt::AlignRight);
    auto* ok = SetId(new QPushButton(QStringLiteral("OK"), this), 1);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_picker);
    layout->addWidget(ok);
}

void CustomScanDateDlg::OnInitDialog()
{
    // The cast drops any time of day: 2.75 becomes 2 and opens as 1900-01-01, which Date() returns
    // as 2.0.
    const QDate day = m_date > 0.0 ? kDayZero.addDays(qint64(m_date)) : QDate::currentDate();
    m_picker->setDate(day);
}

double CustomScanDateDlg::Date() const
{
    return double(kDayZero.daysTo(m_picker->date()));
}
