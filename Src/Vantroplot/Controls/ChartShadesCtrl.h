#pragma once
// ChartShadesCtrl: the shades chart of a chart stack (type keyword "Shades"). It keeps a
// list of shaded periods (bands: a tag, begin and end dates, a colour and an enabled
// flag) in its saved node "ShadeItems", shows them over a period axis and hands them to
// every chart that joined SNK_CtrlShades (2821) on the view's sink, itself included:
// append (1), remove by pattern (2) and replace (4), each with this chart's id as lParam.
// Its own set is made with the show-all flag (disabled bands stay drawn here only).
//
// Each band is stored as a child of "ShadeItems" named by its tag, whose value is a
// ShadeItemBlob (type 32, exactly 40 bytes). A stored or posted value of another type or
// size is refused with an error event and left as it is: it is never broadcast or
// changed.
//
// The selected band is remembered by its key and tag and looked up again in the pane's
// set each time: a replace notification deletes the band object and appends a new one,
// and the selection follows it.
//
// "WebRef" is an outside address: only http and https addresses are stored (an edit
// with any other is refused with an error event and the stored one kept; a stored one
// that is not usable gets the default back).
//
// "Load..." asks through the program's prompt (Vantro_MessageBox) before a filled list
// is replaced. User-interface thread only. No value: no selected band is an empty tag.
#include "Controls/ChartCtrl.h"

#include <QUuid>
#include <memory>

class QContextMenuEvent;
class QMenu;
class GraphShadeItem;

inline constexpr char kShadesDefaultWebRef[] = "https://duckduckgo.com/";

class ChartShadesCtrl : public ChartCtrl
{
    QELP_DECLARE_SNKMAP()

public:
    explicit ChartShadesCtrl(const QString& name);
    ~ChartShadesCtrl() override;

    // The chart node (value "Shades"), "ShadeItems" with its four attributes, the legacy
    // items "*" and "ShadeItems" under the owner's props removed, then the base's settings.
    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    DovraField& r_GridProps() override { return m_chartItem; }
    // The window (a failure is reported and answered false), the pane with its axes and
    // show-all shades, the shades subscription, then every stored band broadcast.
    bool Create(unsigned style, const RECT& rect, QWidget* parent, unsigned id) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;

    void SetShadesTag(const QString& text);
    void SetDescription(const QString& text);
    void SetDataSource(const QString& text);
    // Appends a band (enabled) and posts it; returns the number of bands.
    int AppendItem(const QString& tag, double begin, double end, double low, double high, COLORREF colour);
    // Posts the remove-all (a payload "*" holding a zeroed 40-byte blob) and empties the
    // list; a non-empty name renames the node.
    void ResetItems(const QString& name = QString());
    // Posts every sound band to `to` (null: every subscriber). Returns 1.
    unsigned BCastItems(QelpeerTarget* to);

    // Commands.
    void OnLoadShades();
    void OnShadesItemEnable(int on);
    void OnShadesChartProperties();
    void OnShadesItemProperties();

    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam);
    QMenu* OnContextMenu(const QPoint& screenPoint) override;
    void HitTestLButtonUp(const QPoint& point) override;

    // The selected band, looked up by its key and tag (null when none or gone).
    GraphShadeItem* GetSelectedBand() const;
    void SelectBand(GraphShadeItem* band);
    DovraField ShadeItems() const { return m_shadeItems; }
    QString GetShadesTag() const { return m_shadesTag.c_wstr(); }
    QString GetDataSource() const { return m_dataSource.c_wstr(); }
    QString GetDescription() const { return m_description.c_wstr(); }
    QString GetWebRef() const { return m_webRef.c_wstr(); }
    const QUuid& GetPageId() const { return m_pageId; }
    const QUuid& GetBandPageId() const { return m_bandPageId; }

protected:

private:
    // The band's blob when the child holds a sound one (else reported, false).
    bool ReadBlob(const DovraField& child, ShadeItemBlob& blob) const;
    void PostBand(unsigned action, const DovraField& payload, QelpeerTarget* to = nullptr);
    void HitTestAll(const QPoint& client, int mode);

    DovraField m_chartItem;
    DovraField m_shadeItems;
    DovraData m_shadesTag;
    DovraData m_dataSource;
    DovraData m_description;
    DovraData m_webRef;
    QString m_webRefAccepted;   // written back over a refused edit
    QUuid m_pageId;
    QUuid m_bandPageId;
    unsigned m_selectedKey = 0;
    QString m_selectedTag;
};
