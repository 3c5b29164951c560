#include "MdiTitles.h"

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
