#pragma once
// The output pane: a dock at the bottom of the frame with three tabbed lists
// ("Build", "Debug", "Find"), each showing three sample lines until the program
// writes to it (what a script prints and its failure go to "Debug"). Owned by the frame;
// user-interface thread only.
#include <QDockWidget>
#include <QListWidget>

class QTabWidget;

// One list of the pane, with the Copy / Clear / Hide context menu.
class COutputList : public QListWidget
{
    Q_OBJECT
public:
    explicit COutputList(QWidget* parent = nullptr);
    void OnEditCopy();
    void OnEditClear();
    void OnViewOutput();

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
};

class COutputWnd : public QDockWidget
{
    Q_OBJECT
public:
    explicit COutputWnd(QWidget* parent = nullptr);
    COutputList* List(int index) const;   // 0 Build, 1 Debug, 2 Find
    QTabWidget* Tabs() const { return m_tabs; }
    // Takes the application's current font again (after a look or settings change).
    void UpdateFonts();
    // Adds lines to a list (its sample lines go at the first), shows the pane with
    // that list in front and its last line in view.
    void Append(int index, const QStringList& lines);

private:
    bool m_written[3] = {false, false, false};
    QTabWidget* m_tabs;
    COutputList* m_lists[3];
};
