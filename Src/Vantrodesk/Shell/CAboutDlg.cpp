/*
 * Builds a small dialog of version, program path and home page link, its widgets owned by the
 * dialog through their parent.
 */
#include "CAboutDlg.h"
#include "DovrauiWeb.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Tickmoor"));
    auto* layout = new QVBoxLayout(this);
    auto* version = new QLabel(VersionText(), this);
    version->setObjectName(QStringLiteral("Version"));
    auto* path = new QLabel(QCoreApplication::applicationFilePath(), this);
    path->setObjectName(QStringLiteral("ProgramPath"));
    path->setTextFormat(Qt::PlainText);   // a folder name is no markup
    auto* link = new QPushButton(QStringLiteral("Tickmoor Home Page"), this);
    link->setObjectName(QStringLiteral("HomePage"));
    link->setFlat(true);
    // The link leaves the dialog open; only the button box below is wired to accept.
    connect(link, &QPushButton::clicked, this, &CAboutDlg::OnClickHomePage);
    layout->addWidget(version);
    layout->addWidget(new QLabel(QStringLiteral("Tickmoor Home Directory"), this));
    layout->addWidget(path);
    layout->addWidget(link);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // Ok is the box's sole button, so accepted is the signal that ends the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QString CAboutDlg::VersionText()
{
    // The third number is padded to two digits: 1, 1, 0 and 10825 give "Tickmoor version 1.1.00
    // build 10825", followed by the fixed date text.
    return QString::asprintf("Tickmoor version %i.%i.%02i build %i 8th May, 2019", 1, 1, 0, 10825);
}

QString CAboutDlg::HomePage()
{
    return QStringLiteral("https://tickmoor.example.com/");
}

void CAboutDlg::OnClickHomePage()
{
    CWndApp_PostHtmlURL(HomePage(), 1);
}
