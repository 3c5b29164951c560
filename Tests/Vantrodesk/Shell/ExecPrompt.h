#pragma once
// A prompt that runs every dialog as the program does, shown and modal (exec);
// once it is the active modal window, `drive` works its controls as a user would,
// then Cancel closes it if the drive left it open. Other questions are answered
// as the scripted prompt's.
#include "DovrauiPrompt.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <functional>

class ExecPrompt : public VantroScriptedPrompt
{
public:
    std::function<void(QDialog&)> drive;
    QStringList shown;   // class names, in order

    int RunDialog(QDialog& dialog) override
    {
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() != &dialog)
                return;
            timer.stop();
            shown << QString::fromLatin1(dialog.metaObject()->className());
            if (drive)
                drive(dialog);
            if (dialog.isVisible())
                dialog.reject();
        });
        timer.start();
        return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    }
};
