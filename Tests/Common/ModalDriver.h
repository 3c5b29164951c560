#pragma once
// Answers the modal dialogs that open while it lives, with real keys and clicks,
// for tests that run the program's real choosers headless: a file chooser gets a
// name typed into its name box and Enter; a question box (such as "replace?")
// gets the chosen button clicked. A chooser that stays open after its question
// was answered No is cancelled with Escape, and anything still open after the
// time limit is rejected, so no test ever hangs. Needs Qt6::Test.
// User-interface thread only.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace VantroTest {

class ModalDriver
{
public:
    explicit ModalDriver(const QString& typedName, QMessageBox::StandardButton answer = QMessageBox::Yes,
                         int limitMs = 10000)
        : m_name(typedName), m_answer(answer), m_limitMs(limitMs)
    {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Step(); });
        m_timer.start();
    }

    QString typedPrefix;    // typed before the name (a folder path, say)
    QStringList choosers;   // titles of the file choosers seen, in order
    QStringList questions;  // texts of the question boxes answered, in order
    bool timedOut = false;

private:
    void Step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (m_clock.elapsed() > m_limitMs) {
            timedOut = true;
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            questions << box->text();
            // A chooser still open after its question (a No, a refusal) is cancelled.
            if (m_answer != QMessageBox::Yes || !box->button(m_answer))
                m_cancelNext = true;
            Later([box = QPointer<QMessageBox>(box), answer = m_answer] {
                if (!box)
                    return;
                if (QAbstractButton* b = box->button(answer))
                    b->click();
                else
                    box->reject();
            });
            return;
        }
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        if (!chooser)
            return;
        if (chooser == m_typedInto) {
            if (m_cancelNext) {
                m_cancelNext = false;
                Later([chooser = QPointer<QFileDialog>(chooser)] {
                    if (chooser)
                        QTest::keyClick(chooser, Qt::Key_Escape);
                });
            }
            return;
        }
        auto* edit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit || !chooser->isVisible())
            return;
        m_typedInto = chooser;
        choosers << chooser->windowTitle();
        Later([edit = QPointer<QLineEdit>(edit), name = typedPrefix + m_name] {
            if (!edit)
                return;
            edit->setFocus();
            QTest::keyClicks(edit, name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }

    // Runs the step from the event loop, not from the timer: a key that opens a
    // nested modal loop must not block the timer that answers it.
    static void Later(std::function<void()> step)
    {
        QTimer::singleShot(0, qApp, std::move(step));
    }

    QString m_name;
    QMessageBox::StandardButton m_answer;
    int m_limitMs;
    bool m_cancelNext = false;
    QPointer<QFileDialog> m_typedInto;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

} // namespace VantroTest
