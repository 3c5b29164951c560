#include "VantrodeskMain.h"

#include <QApplication>
#include <QMainWindow>

int VantrodeskMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vantrodesk"));
    window.show();
    return app.exec();
}
