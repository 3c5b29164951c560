#pragma once
// A document window of any kind, for tests: it shows the (wParam, lParam) it
// was opened with and counts the commands it is offered.
#include "CVantroView.h"

#include <QLabel>
#include <QStringList>

class FakeView : public QLabel, public CVantroView
{
public:
    FakeView(VantroTemplate kind, const QString& documentPath) : QLabel(documentPath), m_kind(kind), m_path(documentPath)
    {
        setWindowTitle(documentPath);
    }
    VantroTemplate Kind() const override { return m_kind; }
    bool Shows(WPARAM wParam, LPARAM lParam) const override { return DocOpenPath(wParam, lParam) == m_path; }
    QWidget* Widget() override { return this; }
    bool OnCommand(int id) override
    {
        if (id != handled)
            return false;
        ++commands;
        return true;
    }
    bool OnUpdateCommand(int id, bool& enabled, bool& checked) override
    {
        if (id != handled)
            return false;
        enabled = checked = true;
        return true;
    }
    QString CommandText(int id) const override { return id == handled || id == editId ? text : QString(); }
    bool OnCommandEdit(int id, const QString& typed) override
    {
        if (id != editId)
            return false;
        edits << typed;
        bool ok = false;
        if (typed.toInt(&ok) > 0 && ok)
            text = typed;   // positive numbers are kept, anything else refused
        return true;
    }
    QList<QPair<int, QString>> CommandMenu(int id) const override { return id == menuId ? menu : QList<QPair<int, QString>>(); }
    int handled = -1;
    int commands = 0;
    QString text;   // the handled command's button text, or the edit's value
    int editId = -1;
    QStringList edits;   // what the edit handed over
    int menuId = -1;
    QList<QPair<int, QString>> menu;

private:
    VantroTemplate m_kind;
    QString m_path;
};
