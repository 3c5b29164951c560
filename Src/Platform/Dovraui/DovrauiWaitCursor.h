#pragma once
// The wait cursor for the length of a scope, as long operations show it. Does
// nothing without a GUI application (tests, tools).
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

class CWaitCursor
{
public:
    CWaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~CWaitCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    bool m_set = false;
};
