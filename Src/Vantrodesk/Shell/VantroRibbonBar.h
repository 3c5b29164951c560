#pragma once
// The ribbon: one tab per category across the top of the main window; each tab a
// row of panels, each panel small buttons in columns of three with its caption
// beneath. Buttons show the frame's actions (their icons drawn here, from shapes
// only, so nothing depends on the fonts installed); a panel may show icons alone,
// its texts then being the buttons' tooltips. A button is never narrower than its
// whole text: when a page needs more width than the ribbon has, its panels fold to
// icons alone, from the right end leftwards, until it fits (as ribbons do), and
// unfold again when there is room. Panels with an edit do not fold.
//
// A page's panels and buttons are made when it is first shown (made current):
// most pages are context categories nobody sees at start. Its actions() list
// every button's action from the start. BuildPages() makes them all at once.
//
// Ownership: the bar owns its pages, panels and buttons; the actions are the
// frame's. User-interface thread only. "No value": a null action is not shown.
#include <QIcon>
#include <QTabWidget>

#include <memory>
#include <vector>

class QAction;
class QLineEdit;

class VantroRibbonBar : public QTabWidget
{
    Q_OBJECT
public:
    explicit VantroRibbonBar(QWidget* parent = nullptr);
    ~VantroRibbonBar() override;

    // A new category page (its tab). The page's actions() list every button's action.
    QWidget* AddCategory(const QString& text);
    // A button in the named panel of the page; panels are made in the order first named.
    void AddButton(QWidget* page, const QString& panel, QAction* action);
    // A caption and a number edit (sized for four digits) in the panel; the edit
    // follows the action's enabled state.
    void AddEdit(QWidget* page, const QString& panel, const QString& caption, QLineEdit* edit, QAction* action);
    // Panels whose buttons show icons only.
    void SetIconsOnly(const QString& panel) { m_iconsOnly << panel; }
    // Makes every page's panels and buttons now, for code that looks up the
    // buttons of pages not shown yet. The same widgets a first show makes.
    void BuildPages();

    // The number of pages whose panels and buttons are made.
    int BuiltPages() const;

    // The small image of a button: a shape that tells its panel, tinted by its place.
    static QIcon ButtonIcon(const QString& panel, int place);

    // The tab bar's width: the panels fold to whatever width the window gives.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Panel;
    struct Entry;
    class Page;
    Panel& PanelOf(QWidget* page, const QString& caption);
    void Add(QWidget* page, Entry entry);
    void Build(Page* page);
    void Make(const Entry& entry);
    void MakePanel(Panel& panel);
    // Folds the page's panels, from the right, until its row fits the ribbon's width.
    void Fit(QWidget* page);
    void SetFolded(Panel& panel, bool folded);

    std::vector<std::unique_ptr<Panel>> m_panels;
    QStringList m_iconsOnly;
    bool m_fitting = false;
};
