#pragma once
// The about box: version line, the program file's path and a link to the
// maker's home page, opened in the system browser. Run through RunDialog.
#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    static QString VersionText();
    static QString HomePage();
    // The link's action: asks for the home page in the system browser.
    void OnClickHomePage();
};
