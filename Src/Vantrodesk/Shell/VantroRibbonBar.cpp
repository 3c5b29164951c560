/*
 * A tabbed ribbon whose pages make their widgets only when first needed. AddButton and AddEdit
 * find or create a Panel record, give the item the next place in it and pass an Entry to Add,
 * which makes the widget at once on a built page and otherwise queues it. Build empties that queue
 * just before the page shows, or when BuildPages asks. Fit then folds panels to icons until the
 * page fits the ribbon's width, and runs again when that width changes. Pages must come from
 * AddCategory, because the code casts tab widgets to Page unchecked.
 */
#include "VantroRibbonBar.h"
#include "LazyIcon.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResizeEvent>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace VantroRibbonBar_detail {

// Buttons fill a panel downwards, three to a column, before the next column starts.
constexpr int kRows = 3;
// Draw's coordinates are written for a square of this size, and RibbonButton counts it into its
// width; a change here needs both looked at.
constexpr int kIcon = 16;

// Tints cycled through a panel's buttons, dark enough to read on any look.
constexpr QRgb kTints[] = {0x2a6fb0, 0x2e8b57, 0xb5651d, 0x8a3fa0, 0xb03a2e, 0x3a8a8a};

enum class Shape { Page, Clipboard, Box, Eye, Window, Coin, News, Store, Calendar, Lens, Stack, Bars, Pen, Curve, Globe, Chart, Plain };

struct PanelShape {
    const char* panel;
    Shape shape;
};
// Looked up by the exact panel caption, so a renamed panel falls back to Plain unless its entry is
// renamed too.
constexpr PanelShape kShapes[] = {
    {.panel = "Clipboard", .shape = Shape::Clipboard},
    {.panel = "Insert", .shape = Shape::Box},
    {.panel = "Views", .shape = Shape::Eye},
    {.panel = "Window", .shape = Shape::Window},
    {.panel = "Broker", .shape = Shape::Coin},
    {.panel = "News Feeds", .shape = Shape::News},
    {.panel = "Datastore", .shape = Shape::Store},
    {.panel = "Personnel Datastore", .shape = Shape::Store},
    {.panel = "SQL Data Service", .shape = Shape::Box},
    {.panel = "Web Data Service", .shape = Shape::Globe},
    {.panel = "Portfolio", .shape = Shape::Coin},
    {.panel = "Modelling", .shape = Shape::Chart},
    {.panel = "Python Scripts Map", .shape = Shape::Page},
    {.panel = "Period", .shape = Shape::Calendar},
    {.panel = "Period Units", .shape = Shape::Calendar},
    {.panel = "Zoom", .shape = Shape::Lens},
    {.panel = "Stack", .shape = Shape::Stack},
    {.panel = "Bars", .shape = Shape::Bars},
    {.panel = "Modes", .shape = Shape::Eye},
    {.panel = "Drawing Tools", .shape = Shape::Pen},
    {.panel = "Curves", .shape = Shape::Curve},
    {.panel = "Web References", .shape = Shape::Globe},
    {.panel = "Chart", .shape = Shape::Chart},
    {.panel = "Common Parameters", .shape = Shape::Bars},
    {.panel = "Manual", .shape = Shape::Box},
    {.panel = "Percent", .shape = Shape::Box},
};

Shape ShapeOf(const QString& panel)
{
    for (const PanelShape& s : kShapes)
        if (panel == QLatin1String(s.panel))
            return s.shape;
    return Shape::Plain;
}

// Paints in a 16 by 16 square and leaves the pen and brush changed, so each call should get a
// fresh painter, as ShapePixmap gives it.
void Draw(QPainter& g, Shape shape, const QColor& c)
{
    const QColor light = c.lighter(170);
    g.setPen(QPen(c, 1.2));
    switch (shape) {
    case Shape::Page:
        g.setBrush(light);
        g.drawRect(QRectF(3.5, 1.5, 9, 13));
        g.drawLine(QPointF(5.5, 5), QPointF(10.5, 5));
        g.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        g.drawLine(QPointF(5.5, 11), QPointF(10.5, 11));
        break;
    case Shape::Clipboard:
        g.setBrush(light);
        g.drawRoundedRect(QRectF(2.5, 2.5, 11, 12), 1.5, 1.5);
        g.setBrush(c);
        g.drawRect(QRectF(5.5, 1.5, 5, 3));
        break;
    case Shape::Box:
        g.setBrush(light);
        g.drawRect(QRectF(2.5, 4.5, 11, 9));
        g.drawLine(QPointF(2.5, 4.5), QPointF(5.5, 1.5));
        g.drawLine(QPointF(13.5, 4.5), QPointF(10.5, 1.5));
        g.drawLine(QPointF(5.5, 1.5), QPointF(10.5, 1.5));
        break;
    case Shape::Eye: {
        QPainterPath p;
        p.moveTo(1.5, 8);
        p.quadTo(8, 1, 14.5, 8);
        p.quadTo(8, 15, 1.5, 8);
        g.setBrush(light);
        g.drawPath(p);
        g.setBrush(c);
        g.drawEllipse(QPointF(8, 8), 2.5, 2.5);
        break;
    }
    case Shape::Window:
        g.setBrush(light);
        g.drawRect(QRectF(1.5, 2.5, 13, 11));
        g.setBrush(c);
        g.drawRect(QRectF(1.5, 2.5, 13, 3));
        break;
    case Shape::Coin:
        g.setBrush(light);
        g.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        g.drawEllipse(QPointF(8, 8), 3.5, 3.5);
        break;
    case Shape::News:
        g.setBrush(light);
        g.drawRect(QRectF(1.5, 2.5, 13, 11));
        g.setBrush(c);
        g.drawRect(QRectF(3.5, 4.5, 4, 4));
        g.drawLine(QPointF(9, 5), QPointF(13, 5));
        g.drawLine(QPointF(9, 8), QPointF(13, 8));
        g.drawLine(QPointF(3.5, 11), QPointF(13, 11));
        break;
    case Shape::Store:
        g.setBrush(light);
        g.drawRect(QRectF(2.5, 4, 11, 9));
        g.drawEllipse(QRectF(2.5, 1.5, 11, 5));
        // Qt counts arc angles in sixteenths of a degree: this starts at the left and runs half a
        // turn anticlockwise, which is the lower rim. The arc's centre line, y = 13, is the bottom
        // edge of the rectangle.
        g.drawArc(QRectF(2.5, 10.5, 11, 5), 180 * 16, 180 * 16);
        break;
    case Shape::Calendar:
        g.setBrush(light);
        g.drawRect(QRectF(1.5, 3.5, 13, 11));
        g.setBrush(c);
        g.drawRect(QRectF(1.5, 3.5, 13, 3));
        for (int x = 0; x < 3; ++x)
            g.drawRect(QRectF(3.5 + 3.5 * x, 9, 1.5, 1.5));
        break;
    case Shape::Lens:
        g.setBrush(light);
        g.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        g.setPen(QPen(c, 2.2));
        g.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
        break;
    case Shape::Stack:
        g.setBrush(light);
        for (int i = 0; i < 3; ++i)
            g.drawRect(QRectF(2.5, 2.5 + 4 * i, 11, 3));
        break;
    case Shape::Bars:
        g.setBrush(c);
        g.drawRect(QRectF(2, 8, 2.5, 6));
        g.drawRect(QRectF(6.5, 4, 2.5, 10));
        g.drawRect(QRectF(11, 6, 2.5, 8));
        break;
    case Shape::Pen:
        g.setPen(QPen(c, 2));
        g.drawLine(QPointF(2, 14), QPointF(13, 3));
        g.setBrush(light);
        g.drawEllipse(QPointF(2.5, 13.5), 1.5, 1.5);
        g.drawEllipse(QPointF(13, 3), 1.5, 1.5);
        break;
    case Shape::Curve: {
        QPainterPath p;
        p.moveTo(1.5, 14);
        p.cubicTo(6, 13, 9, 10, 14.5, 2);
        g.setPen(QPen(c, 1.8));
        // A path is filled as if closed; without this a brush would colour the area under the
        // curve.
        g.setBrush(Qt::NoBrush);
        g.drawPath(p);
        break;
    }
    case Shape::Globe:
        g.setBrush(light);
        g.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(QPointF(8, 8), 3, 6.5);
        g.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    case Shape::Chart:
        g.setBrush(Qt::NoBrush);
        g.drawLine(QPointF(1.5, 1.5), QPointF(1.5, 14.5));
        g.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
        g.setPen(QPen(c, 1.8));
        g.drawPolyline(QPolygonF({QPointF(3, 12), QPointF(6, 8), QPointF(9, 10), QPointF(14, 3)}));
        break;
    case Shape::Plain:
        g.setBrush(light);
        g.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
        break;
    }
}

// A ribbon button never narrower than its whole text beside the icon (and the
// arrow of a menu button), measured with its own font whatever the look's style.
class RibbonButton : public QToolButton
{
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override
    {
        QSize size = QToolButton::sizeHint();
        if (toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
            // A text 50 pixels wide needs 50 + 16 + 10 = 76 pixels, or 86 with a menu arrow. The
            // style's own hint still wins when it is larger.
            const int whole = fontMetrics().horizontalAdvance(text()) + kIcon + (menu() ? 20 : 10);
            size.setWidth(std::max(size.width(), whole));
        }
        return size;
    }
    // Layouts may shrink a widget to this size, so it equals the full hint. It also feeds the
    // page's minimum width, by which Fit decides whether to fold.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

}   // namespace VantroRibbonBar_detail

using namespace VantroRibbonBar_detail;

// Held by unique_ptr in m_panels, so the pointers kept in queued entries stay valid when that
// vector grows.
struct VantroRibbonBar::Panel {
    QWidget* page = nullptr;
    QString caption;
    QGridLayout* grid = nullptr;   // null until its page is built
    int count = 0;                 // places given out
    bool iconsOnly = false;        // its buttons always show icons only
    bool hasEdit = false;          // an edit cannot fold: neither can its panel
    bool folded = false;           // short of room: its buttons show icons only
    // Only the buttons already made, for SetFolded to switch; edits are not among them.
    std::vector<QToolButton*> buttons;
};

// A button or an edit waiting for its page's build; what the build needs of the
// action is taken when it is added, so a page built late equals one built at once.
struct VantroRibbonBar::Entry {
    Panel* panel = nullptr;
    // Position in the panel, counted from 0 across buttons and edits alike, from which Make works
    // out the row and column.
    int place = 0;
    QAction* action = nullptr;
    bool iconsOnly = false;
    QString caption;               // edits: the caption beside the edit
    QLineEdit* edit = nullptr;     // null: a button
};

// A category page: builds itself just before it first becomes visible, so its
// widgets are shown with it (widgets added to a visible page would show an
// event later).
class VantroRibbonBar::Page : public QWidget
{
public:
    explicit Page(VantroRibbonBar* bar) : QWidget(bar), m_bar(bar) {}
    void setVisible(bool visible) override
    {
        if (visible && !built)
            m_bar->Build(this);
        QWidget::setVisible(visible);
    }

    bool built = false;
    // Entries in the order they were added; emptied by Build and not used again afterwards.
    std::vector<Entry> pending;

private:
    VantroRibbonBar* m_bar;
};

VantroRibbonBar::VantroRibbonBar(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("Ribbon"));
    setDocumentMode(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Defined here because destroying the panels needs the complete Panel type.
VantroRibbonBar::~VantroRibbonBar() = default;

static QPixmap ShapePixmap(const QString& panel, int place)
{
    QPixmap pixmap(kIcon, kIcon);
    pixmap.fill(Qt::transparent);
    QPainter g(&pixmap);
    g.setRenderHint(QPainter::Antialiasing);
    const int n = int(std::size(kTints));
    // The double remainder keeps the index within the table for negative places too: with six
    // tints, place 7 gives 1 and place -1 gives 5.
    Draw(g, ShapeOf(panel), QColor(kTints[((place % n) + n) % n]));
    // The painter must let go of the pixmap before it is returned.
    g.end();
    return pixmap;
}

QIcon VantroRibbonBar::ButtonIcon(const QString& panel, int place)
{
    return QIcon(ShapePixmap(panel, place));
}

QWidget* VantroRibbonBar::AddCategory(const QString& text)
{
    auto* page = new Page(this);
    page->setObjectName(text);
    auto* row = new QHBoxLayout(page);
    // No spacing between panels and their lines: more panels keep their texts.
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(0);
    // This stretch stays the last item of the row: it pushes the panels to the left, and MakePanel
    // inserts in front of it.
    row->addStretch(1);
    // A tab reads a single '&' as a mnemonic, so it is doubled for the tab only; the object name
    // keeps the text as given.
    const int index = addTab(page, QString(text).replace(u'&', QStringLiteral("&&")));
    // The first tab becomes current as it is added, so its page is built here. Build returns at
    // once if showing the page has already done it.
    if (index == currentIndex())
        Build(page);
    return page;
}

void VantroRibbonBar::Build(Page* page)
{
    if (page->built)
        return;
    // Set before the work, so a nested call returns at once, and before Fit, which skips pages not
    // yet built.
    page->built = true;
    for (const Entry& entry : page->pending)
        Make(entry);
    page->pending.clear();
    page->pending.shrink_to_fit();
    Fit(page);
}

void VantroRibbonBar::BuildPages()
{
    for (int i = 0; i < count(); ++i)
        Build(static_cast<Page*>(widget(i)));
}

int VantroRibbonBar::BuiltPages() const
{
    int n = 0;
    for (int i = 0; i < count(); ++i)
        n += static_cast<const Page*>(widget(i))->built ? 1 : 0;
    return n;
}

void VantroRibbonBar::Add(QWidget* page, Entry entry)
{
    // The caller has already copied the old count into the entry's place, so counting up here
    // reserves the next one: the first item has place 0 and leaves the count at 1.
    ++entry.panel->count;
    auto* p = static_cast<Page*>(page);
    if (p->built) {
        Make(entry);
        // One more item can make the page too wide, so the folding is worked out again.
        Fit(p);
    } else {
        p->pending.push_back(std::move(entry));
    }
}

// The page is part of the key: the same caption on two pages means two panels. Whether a panel
// shows icons only is read from m_iconsOnly once, when it is created, so the set has to hold the
// caption before the panel's first item is added.
VantroRibbonBar::Panel& VantroRibbonBar::PanelOf(QWidget* page, const QString& caption)
{
    for (const std::unique_ptr<Panel>& p : m_panels)
        if (p->page == page && p->caption == caption)
            return *p;
    m_panels.push_back(std::make_unique<Panel>(Panel{.page = page, .caption = caption, .iconsOnly = m_iconsOnly.contains(caption)}));
    return *m_panels.back();
}

void VantroRibbonBar::MakePanel(Panel& panel)
{
    QWidget* page = panel.page;
    auto* row = static_cast<QHBoxLayout*>(page->layout());
    // Panels go before the closing stretch, a line between two of them.
    if (row->count() > 1) {
        // A count above 1 means something stands before the stretch. The row grows from [stretch]
        // to [box, stretch], then to [box, line, box, stretch].
        auto* line = new QFrame(page);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setFixedWidth(2);
        row->insertWidget(row->count() - 1, line);
    }
    auto* box = new QWidget(page);
    box->setObjectName(panel.caption);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(1, 0, 1, 0);
    column->setSpacing(1);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The grid takes the spare height, which keeps the caption at the panel's lower edge.
    column->addLayout(grid, 1);
    // The caption is drawn in the look's own text colour: the muted colour is the
    // one of controls that are off, and a caption drawn in it looks switched off.
    auto* label = new QLabel(panel.caption, box);
    label->setObjectName(QStringLiteral("Caption"));
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label);
    row->insertWidget(row->count() - 1, box);
    // Marks the panel as made. SetFolded and Fit also reach the box through this grid's parent
    // widget.
    panel.grid = grid;
}

void VantroRibbonBar::Make(const Entry& e)
{
    Panel& p = *e.panel;
    if (!p.grid)
        MakePanel(p);
    QWidget* page = p.page;
    // Place 7 gives row 7 % 3 = 1 and column 7 / 3 = 2.
    const int row = e.place % kRows, column = e.place / kRows;
    if (e.edit) {
        auto* cell = new QWidget(page);
        auto* line = new QHBoxLayout(cell);
        line->setContentsMargins(2, 0, 2, 0);
        auto* label = new QLabel(e.caption, cell);
        QLineEdit* edit = e.edit;
        QAction* action = e.action;
        // From here the cell owns the edit and destroys it with the page.
        edit->setParent(cell);
        // Room for four digits.
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
        line->addWidget(label);
        line->addWidget(edit);
        p.grid->addWidget(cell, row, column);
        // Fit leaves the panel out from now on, so buttons beside an edit keep their texts too.
        p.hasEdit = true;
        // An edit is not tied to an action as a tool button is, so the enabled state is carried
        // over by hand. The connection ends with the edit.
        const auto follow = [edit, label, action] {
            edit->setEnabled(action->isEnabled());
            label->setEnabled(action->isEnabled());
        };
        connect(action, &QAction::changed, edit, follow);
        // The signal reports only later changes; this call takes over the state as it is now.
        follow();
        return;
    }
    auto* button = new RibbonButton(page);
    button->setDefaultAction(e.action);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kIcon, kIcon));
    // A button added to a panel that is folded at the moment joins it in the icon style, so the
    // panel stays uniform until Fit decides anew.
    button->setToolButtonStyle(e.iconsOnly || p.folded ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    if (e.action->menu())
        button->setPopupMode(QToolButton::InstantPopup);
    // Never narrower than its hint: the whole text beside the icon.
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    p.grid->addWidget(button, row, column);
    p.buttons.push_back(button);
}

// Needs a panel whose grid exists. Fit picks only such panels, and leaves out those that always
// show icons, as unfolding would give them texts.
void VantroRibbonBar::SetFolded(Panel& panel, bool folded)
{
    if (panel.folded == folded)
        return;
    panel.folded = folded;
    for (QToolButton* button : panel.buttons)
        button->setToolButtonStyle(folded ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    // The page's row measures the panel's new width now, not at the next layout pass.
    QWidget* box = panel.grid->parentWidget();
    // Cleared from the inside outwards, since each layout keeps its computed size. With the old
    // sizes still held, Fit would not see the room gained and could fold more panels than needed.
    panel.grid->invalidate();
    box->layout()->invalidate();
    box->updateGeometry();
}

void VantroRibbonBar::Fit(QWidget* page)
{
    auto* p = static_cast<Page*>(page);
    // Switching button styles can resize the ribbon and lead back here; m_fitting stops that inner
    // call.
    if (!p->built || !page->layout() || m_fitting)
        return;
    m_fitting = true;
    // Panels in the order they stand on the page.
    std::vector<Panel*> panels;
    for (const std::unique_ptr<Panel>& panel : m_panels)
        if (panel->page == page && panel->grid && !panel->iconsOnly && !panel->hasEdit)
            panels.push_back(panel.get());
    // A panel's index in the page's row layout, which gives its order from left to right.
    const auto standsAt = [page](const Panel* panel) {
        return page->layout()->indexOf(panel->grid->parentWidget());
    };
    std::sort(panels.begin(), panels.end(), [&](const Panel* a, const Panel* b) { return standsAt(a) < standsAt(b); });
    // Whole texts where there is room; short of room, as ribbons do, panels fold to
    // their icons (the texts become the tooltips) from the right end leftwards.
    for (Panel* panel : panels)
        SetFolded(*panel, false);
    // The ribbon's own width serves for pages that are not showing as well.
    const int room = width();
    // Leaving margins aside, three panels of 200 pixels in a room of 500 need 600; folding the
    // rightmost to 60 gives 460, and the loop stops. If all are folded and the page is still too
    // wide, it stays so.
    for (auto it = panels.rbegin(); it != panels.rend() && page->layout()->minimumSize().width() > room; ++it)
        SetFolded(**it, true);
    m_fitting = false;
}

QSize VantroRibbonBar::minimumSizeHint() const
{
    // Panels fold to fit the width the window gives: the ribbon asks for none of its own.
    QSize size = QTabWidget::minimumSizeHint();
    // The tabs' own minimum is the only width asked for; taking the pages' minimum would keep the
    // window from ever getting narrow enough to fold anything.
    size.setWidth(tabBar()->minimumSizeHint().width());
    return size;
}

void VantroRibbonBar::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    // Height has no part in folding. Every page is fitted, not just the current one, so a built
    // page already has the right form when its tab is chosen; pages not yet built return at once.
    if (event->size().width() != event->oldSize().width())
        for (int i = 0; i < count(); ++i)
            Fit(widget(i));
}

// An action that already has an icon keeps it, so one placed in two panels shows the icon of the
// first. The drawing function copies the place, because the panel's count will have moved on by
// the time it runs.
void VantroRibbonBar::AddButton(QWidget* page, const QString& panel, QAction* action)
{
    if (!action)
        return;
    Panel& p = PanelOf(page, panel);
    // Drawn at the first paint of the button: most pages are not shown at start.
    if (action->icon().isNull())
        action->setIcon(Vantro_LazyIcon([panel, place = p.count] { return ShapePixmap(panel, place); }));
    const bool iconsOnly = p.iconsOnly;
    if (iconsOnly && action->toolTip().isEmpty())
        action->setToolTip(action->text());
    // Done now and not at the build, so the page lists the action before its button exists.
    page->addAction(action);
    Add(page, Entry{.panel = &p,
                    .place = p.count,
                    .action = action,
                    .iconsOnly = iconsOnly});
}

// Neither the action nor the edit may be null, and both must live until the page is built, when
// Make uses them. The edit takes a place in the grid just as a button does.
void VantroRibbonBar::AddEdit(QWidget* page, const QString& panel, const QString& caption, QLineEdit* edit, QAction* action)
{
    Panel& p = PanelOf(page, panel);
    page->addAction(action);
    Add(page, Entry{.panel = &p, .place = p.count, .action = action, .caption = caption, .edit = edit});
}
