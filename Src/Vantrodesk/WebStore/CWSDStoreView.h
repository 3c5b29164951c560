#pragma once
// CWSDStoreView: the web data-store pane. A WSDataSetPane on a ".VdeskWEB" store
// (root marker "$WDStore") without SQL login, property lists or network access: it
// fetches nothing itself. A click empties the property pane. The links its items
// carry (an event's "URL", a set's "WebRef") open only through the program's link
// opener, as a page request for the web view; anything but an http or https address
// with a host is refused with an error event. A stock-details request is taken and
// left unanswered.
//
// Ownership: the pane owns its store manager (the base's). Threads: user-interface
// thread only. "No value": an empty link text opens nothing.
#include "WSDataSetPane.h"

class CWSDStoreView : public WSDataSetPane
{
    Q_OBJECT
    QELP_DECLARE_MSGMAP()
public:
    explicit CWSDStoreView(QWidget* parent = nullptr);
    ~CWSDStoreView() override;

    static const WSDataSetPaneKind& Descriptor();
    QString ClassConfigKey() const override { return QStringLiteral("CWSDStoreView"); }

    // The link of a store item: its "URL" item, else its "WebRef" attribute; empty when none.
    static QString LinkOf(const DovraField& node);
    // Opens the address through the link opener (a page request); false, with an
    // error event, for anything but http or https with a host.
    static bool OpenLink(const QString& address);

    int On_DStoreStockDetailsREQ(QelpeerMsg* msg) override;
    void OnTreeDoubleClick(QTreeWidgetItem* item) override;

protected:
    void ShowItemProperties(QTreeWidgetItem* item) override;
};

// Registers the web data-store kind with the pane framework (once, at start-up).
void CWSDStoreView_RegisterKind();
