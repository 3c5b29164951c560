#include "MdiTitles.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>

namespace MdiTitles_detail {

// The area sets a tab's text from the window title as it is (on the title's change
// event, before the change signal): set it again, literal.
void ShowLiteral(QMdiArea* area, QMdiSubWindow* sub)
{
    auto* bar = area ? area->findChild<QTabBar*>() : nullptr;
    if (!bar)
        return;
    // Tabs are made in the order the windows were added and cannot be moved here.
    const int index = area->subWindowList(QMdiArea::CreationOrder).indexOf(sub);
    if (index >= 0 && index < bar->count() && !sub->windowTitle().isEmpty())
        bar->setTabText(index, MdiTitles_Literal(sub->windowTitle()));
}

// Watches the window for the tab bars its layout makes for stacked docks, and each
// such bar's paints: a tab showing a dock's title as it is gets it literal.
class DockTabs : public QObject
{
public:
    explicit DockTabs(QMainWindow* window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
        Watch();
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_window && (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildPolished))
            Watch();
        else if (e->type() == QEvent::Paint)
            if (auto* bar = qobject_cast<QTabBar*>(watched))
                Fix(bar);
        return false;
    }

private:
    void Watch()
    {
        for (QTabBar* bar : m_window->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
            if (!m_bars.contains(bar)) {
                m_bars.append(bar);
                bar->installEventFilter(this);
                Fix(bar);
            }
    }
    void Fix(QTabBar* bar)
    {
        const QList<QDockWidget*> docks = m_window->findChildren<QDockWidget*>();
        for (int i = 0; i < bar->count(); ++i)
            for (QDockWidget* dock : docks)
                if (dock->windowTitle().contains(u'&') && bar->tabText(i) == dock->windowTitle()) {
                    bar->setTabText(i, MdiTitles_Literal(dock->windowTitle()));
                    break;
                }
    }

    QMainWindow* m_window;
    QList<QPointer<QTabBar>> m_bars;
};

}   // namespace MdiTitles_detail

QString MdiTitles_Literal(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    return out;
}

void MdiTitles_Follow(QMdiArea* area, QMdiSubWindow* sub, QWidget* view)
{
    if (!sub || !view)
        return;
    const QPointer<QMdiArea> guard(area);
    sub->setWindowTitle(view->windowTitle());
    MdiTitles_detail::ShowLiteral(area, sub);
    QObject::connect(view, &QWidget::windowTitleChanged, sub, [guard, sub](const QString& title) {
        sub->setWindowTitle(title);
        MdiTitles_detail::ShowLiteral(guard, sub);
    });
}

void MdiTitles_FollowDockTabs(QMainWindow* window)
{
    if (window)
        new MdiTitles_detail::DockTabs(window);
}
