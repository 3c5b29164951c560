#pragma once
// The ribbon: one tab per category across the top of the main window; each tab a
// row of panels, each panel small buttons in columns of three with its caption
// beneath. Buttons show the frame's actions (their icons drawn here, from shapes
// only, so nothing depends on the fonts installed); a panel may show icons alone,
// its texts then being the buttons' tooltips.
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
    // A caption and an edit in the panel; the edit follows the action's enabled state.
    void AddEdit(QWidget* page, const QString& panel, const QString& caption, QLineEdit* edit, QAction* action);
    // Panels whose buttons show icons only.
    void SetIconsOnly(const QString& panel) { m_iconsOnly << panel; }

    // The small image of a button: a shape that tells its panel, tinted by its place.
    static QIcon ButtonIcon(const QString& panel, int place);

private:
    struct Panel;
    Panel& PanelOf(QWidget* page, const QString& caption);

    std::vector<std::unique_ptr<Panel>> m_panels;
    QStringList m_iconsOnly;
};
