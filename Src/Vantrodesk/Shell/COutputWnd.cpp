/*
 * Builds a dock of three tabbed lists and writes lines into them by index. Append is the way in
 * for callers: it finds the list through List, drops the sample rows at the first write and brings
 * the pane into view. Each list opens its own context menu, whose Hide entry works on the dock
 * around it.
 */
#include "COutputWnd.h"
#include "DovrauiPrompt.h"
#include "VantrodeskCodes.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>

COutputList::COutputList(QWidget* parent) : QListWidget(parent) {}

void COutputList::OnEditCopy()
{
    Vantro_MessageBox(QStringLiteral("Copy output"), QStringLiteral("Vantrodesk"), MB_OK, this);
}

void COutputList::OnEditClear()
{
    Vantro_MessageBox(QStringLiteral("Clear output"), QStringLiteral("Vantrodesk"), MB_OK, this);
}

void COutputList::OnViewOutput()
{
    // The list sits inside the tab widget, so the dock is some levels up and has to be searched
    // for.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* dock = qobject_cast<QDockWidget*>(w)) {
            dock->hide();
            // The hidden list may have held the focus, so the frame takes it over.
            if (QWidget* frame = dock->parentWidget())
                frame->setFocus();
            break;
        }
}

void COutputList::contextMenuEvent(QContextMenuEvent* e)
{
    // While the dock floats, window() is the dock itself and not the main window, so a right click
    // just takes the focus and no menu opens.
    if (!qobject_cast<QMainWindow*>(window())) {
        setFocus();
        return;
    }
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy"), this, &COutputList::OnEditCopy);
    menu.addAction(QStringLiteral("Clear"), this, &COutputList::OnEditClear);
    menu.addAction(QStringLiteral("Hide"), this, &COutputList::OnViewOutput);
    menu.exec(e->globalPos());
}

COutputWnd::COutputWnd(QWidget* parent) : QDockWidget(QStringLiteral("Output"), parent)
{
    setObjectName(QStringLiteral("OutputWnd"));
    m_tabs = new QTabWidget(this);
    static const char* const titles[3] = {"Build", "Debug", "Find"};
    for (int i = 0; i < 3; ++i) {
        m_lists[i] = new COutputList(m_tabs);
        m_lists[i]->addItem(QStringLiteral("%1 output is being displayed here.").arg(QString::fromLatin1(titles[i])));
        m_lists[i]->addItem(QStringLiteral("The output is being displayed in rows of a list view"));
        m_lists[i]->addItem(QStringLiteral("but you can change the way it is displayed as you wish..."));
        m_tabs->addTab(m_lists[i], QString::fromLatin1(titles[i]));
    }
    setWidget(m_tabs);
    UpdateFonts();
}

COutputList* COutputWnd::List(int index) const
{
    // An index outside 0 to 2 gives null, which Append takes as nothing to do.
    return index >= 0 && index < 3 ? m_lists[index] : nullptr;
}

void COutputWnd::UpdateFonts()
{
    for (COutputList* list : m_lists)
        list->setFont(QApplication::font());
}

void COutputWnd::Append(int index, const QStringList& lines)
{
    COutputList* list = List(index);
    if (!list)
        return;
    // The flag is kept per list: a first Append(1, ...) clears the samples of "Debug" and leaves
    // those of the other two lists.
    if (!m_written[index]) {
        list->clear();
        m_written[index] = true;
    }
    list->addItems(lines);
    list->scrollToBottom();
    m_tabs->setCurrentWidget(list);
    show();
    raise();
}
