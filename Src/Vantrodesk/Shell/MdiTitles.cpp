#include "MdiTitles.h"

#include <QDataStream>
#include <QDockWidget>
#include <QHash>
#include <QIcon>
#include <QIODevice>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QTabBar>

#include <algorithm>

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

// The dock whose title a tab stands for: the layout gives each tab its dock's title
// as tooltip (and as text, which Fix replaces).
QDockWidget* DockOfTab(const QList<QDockWidget*>& docks, const QTabBar& bar, int index)
{
    const QString title = bar.tabToolTip(index);
    for (QDockWidget* dock : docks)
        if (dock->windowTitle() == title)
            return dock;
    return nullptr;
}

// Draws a stacked-dock tab with the text DockTabs chose for it, and sizes the tab for
// that text. The bar's own texts stay the dock titles the window's layout gives them:
// a text set on the bar asks for a layout pass, which sets the title back, and the
// window would lay itself out and paint again without end.
class DockTabStyle : public QProxyStyle
{
public:
    explicit DockTabStyle(QTabBar* bar)
    {
        setParent(bar);   // the application's style is the base, not owned
    }

    QHash<int, QString> shown;   // tab index -> text drawn (mnemonics escaped)

    static bool Vertical(QTabBar::Shape shape)
    {
        return shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast || shape == QTabBar::TriangularWest
               || shape == QTabBar::TriangularEast;
    }

    const QString* ShownFor(const QStyleOption* option, const QStyleOptionTab** tab) const
    {
        *tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (!*tab)
            return nullptr;
        const auto it = shown.constFind((*tab)->tabIndex);
        return it == shown.constEnd() ? nullptr : &*it;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const QStyleOptionTab* tab = nullptr;
        const QString* text = element == CE_TabBarTabLabel ? ShownFor(option, &tab) : nullptr;
        if (!text) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionTab copy(*tab);
        copy.text = *text;
        if (!Vertical(copy.shape)) {   // a bar across elides as it paints
            const QRect room = proxy()->subElementRect(SE_TabBarTabText, &copy, widget);
            copy.text = copy.fontMetrics.elidedText(*text, Qt::ElideRight, room.width(), Qt::TextShowMnemonic);
        }
        QProxyStyle::drawControl(element, &copy, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize contents = size;
        const QStyleOptionTab* tab = nullptr;
        if (const QString* text = type == CT_TabBarTab ? ShownFor(option, &tab) : nullptr) {
            // The bar measured its own text; the tab holds the one drawn instead.
            const QFontMetrics fm = widget ? widget->fontMetrics() : tab->fontMetrics;
            const int delta = fm.size(Qt::TextShowMnemonic, *text).width() - fm.size(Qt::TextShowMnemonic, tab->text).width();
            if (Vertical(tab->shape))
                contents.rheight() += delta;
            else
                contents.rwidth() += delta;
        }
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    }
};

DockTabStyle* StyleOf(const QTabBar* bar)
{
    return bar ? bar->findChild<DockTabStyle*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Watches the window for the tab bars its layout makes for stacked docks, and each
// such bar's paints and resizes: every tab shows its dock's name (MdiTitles_DockTabName)
// literally, elided only as far as the bar's length needs and never below
// kDockTabMinChars characters, with the dock's icon and its full title as tooltip.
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
        else if (e->type() == QEvent::Paint || e->type() == QEvent::Resize)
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
                bar->setExpanding(false);
                bar->setUsesScrollButtons(true);
                bar->setStyle(new DockTabStyle(bar));
                bar->installEventFilter(this);
                connect(bar, &QObject::destroyed, this, [this, bar] { m_shapes.remove(bar); });
                Fix(bar);
            }
    }

    // What a bar's layout depends on, read cheaply: its size and each tab's text and
    // icon. Paints far outnumber changes, and a fix walks the window's children.
    static QByteArray Shape(const QTabBar& bar)
    {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s << bar.size() << bar.count() << int(bar.shape()) << bar.font();
        for (int i = 0; i < bar.count(); ++i)
            s << bar.tabText(i) << bar.tabIcon(i).cacheKey() << bar.tabToolTip(i);
        return bytes;
    }

    void Fix(QTabBar* bar)
    {
        if (m_fixing)
            return;
        QByteArray& fixedShape = m_shapes[bar];
        if (!fixedShape.isEmpty() && fixedShape == Shape(*bar))
            return;
        m_fixing = true;
        const QList<QDockWidget*> docks = m_window->findChildren<QDockWidget*>();
        const QFontMetrics fm = bar->fontMetrics();
        const bool vertical = bar->shape() == QTabBar::RoundedWest || bar->shape() == QTabBar::RoundedEast ||
                              bar->shape() == QTabBar::TriangularWest || bar->shape() == QTabBar::TriangularEast;
        auto along = [vertical](const QSize& s) { return vertical ? s.height() : s.width(); };
        auto advance = [&fm](const QString& shown) { return fm.size(Qt::TextShowMnemonic, shown).width(); };
        DockTabStyle* style = StyleOf(bar);
        const int n = bar->count();
        QStringList names;
        QList<int> widths, floors;
        int fixed = 0;
        for (int i = 0; i < n; ++i) {
            QDockWidget* dock = DockOfTab(docks, *bar, i);
            const QString title = dock ? dock->windowTitle() : bar->tabToolTip(i);
            if (dock && !dock->windowIcon().isNull() && bar->tabIcon(i).cacheKey() != dock->windowIcon().cacheKey())
                bar->setTabIcon(i, dock->windowIcon());
            names << MdiTitles_DockTabName(title);
            widths << fm.horizontalAdvance(names.last());
            floors << std::min(widths.last(), fm.horizontalAdvance(MdiTitles_ElideName(names.last(), fm, 0)));
            // What the tab takes besides its text (icon, padding) stays when the text changes.
            fixed += std::max(0, along(bar->tabRect(i).size()) - advance(MdiTitles_DockTabShown(bar, i)));
        }
        // A bar along the window's side is laid out here; one across (the bottom area's)
        // elides its tabs itself, as it gets only the width of the docks above it.
        bar->setElideMode(vertical ? Qt::ElideNone : Qt::ElideRight);
        const QList<int> rooms = vertical ? MdiTitles_DockTabRooms(widths, floors, along(bar->size()) - fixed) : widths;
        QHash<int, QString> shown;
        for (int i = 0; i < n; ++i)
            shown.insert(i, MdiTitles_Literal(MdiTitles_ElideName(names[i], fm, rooms[i])));
        if (style && style->shown != shown) {
            style->shown = shown;
            // The tabs measured again with the texts drawn: the same text set again
            // has the bar lay its tabs out, and the window's layout finds its titles.
            for (int i = 0; i < n; ++i)
                bar->setTabText(i, bar->tabText(i));
        }
        fixedShape = Shape(*bar);
        m_fixing = false;
    }

    QMainWindow* m_window;
    QList<QPointer<QTabBar>> m_bars;
    QHash<const QTabBar*, QByteArray> m_shapes;   // each bar's shape when last fixed
    bool m_fixing = false;
};

}   // namespace MdiTitles_detail

QString MdiTitles_DockTabName(const QString& title)
{
    const qsizetype dash = title.lastIndexOf(QLatin1String(" - "));
    const QString name = dash < 0 ? title : title.mid(dash + 3).trimmed();
    return name.isEmpty() ? title : name;
}

QString MdiTitles_ElideName(const QString& name, const QFontMetrics& fm, int room)
{
    if (fm.horizontalAdvance(name) <= room)
        return name;
    // The longest start that fits with its ellipsis, never shorter than the minimum.
    const QChar ellipsis(0x2026);
    qsizetype keep = std::min<qsizetype>(kDockTabMinChars, name.size());
    while (keep < name.size() && fm.horizontalAdvance(name.left(keep + 1) + ellipsis) <= room)
        ++keep;
    return name.left(keep) + ellipsis;
}

QList<int> MdiTitles_DockTabRooms(const QList<int>& widths, const QList<int>& floors, int budget)
{
    // The largest cap c with sum(max(min(width, c), floor)) <= budget: the widest
    // names give up room first, none below its floor.
    auto total = [&](int cap) {
        long long sum = 0;
        for (qsizetype i = 0; i < widths.size(); ++i)
            sum += std::max(std::min(widths[i], cap), floors[i]);
        return sum;
    };
    int cap = widths.isEmpty() ? 0 : *std::max_element(widths.begin(), widths.end());
    if (total(cap) > budget) {
        int low = 0, high = cap;
        while (low < high) {
            const int mid = (low + high + 1) / 2;
            if (total(mid) <= budget)
                low = mid;
            else
                high = mid - 1;
        }
        cap = low;
    }
    QList<int> rooms;
    for (qsizetype i = 0; i < widths.size(); ++i)
        rooms << std::max(std::min(widths[i], cap), floors[i]);
    return rooms;
}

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

QString MdiTitles_DockTabShown(const QTabBar* bar, int index)
{
    if (const auto* style = MdiTitles_detail::StyleOf(bar))
        if (const auto it = style->shown.constFind(index); it != style->shown.constEnd())
            return *it;
    return bar ? bar->tabText(index) : QString();
}

void MdiTitles_FollowDockTabs(QMainWindow* window)
{
    if (window)
        new MdiTitles_detail::DockTabs(window);
}
