#pragma once
// What the chart-view load tests share: running what a load posted, the item
// picker's answer a user gives (the store "Prices", then the item, OK or Cancel), and
// the store they pick from: three bars in ABC, a markup folder "Politics" for the
// sets, and an empty workspace beside it.
// Test equipment.
#include "../ZQStore/ZQStoreTestSupport.h"
#include "PumpSettled.h"
#include "TestSupport.h"

#include "CVantroOHLCvView.h"
#include "CVantroTreeCtrl.h"
#include "DovrauiPrompt.h"
#include "DovrauiPump.h"
#include "VantroMgr.h"

#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace StorePicking {

inline void RunPosted()
{
    // Bounded only against work that never ends: it returns once drained.
    VantroTest::PumpSettled();
    QCoreApplication::processEvents();
}

inline VantroScriptedPrompt::DialogFill Pick(const DovraField& item, bool ok = true)
{
    return [item, ok](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QStringLiteral("2035"));
        ASSERT_NE(list, nullptr);
        const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("Prices"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found.first());
        ASSERT_TRUE(d.findChild<CVantroTreeCtrl*>(QStringLiteral("2001"))->SelectQelpos(item.GetQelpos()));
        d.findChild<QPushButton*>(QString::number(ok ? IDOK : IDCANCEL))->click();
    };
}

// The workspace's chart node "ABC chart" of the store's ABC series, with its price chart.
inline DovraField PriceChartNode(VantroMgr* ws)
{
    DovraField node = ws->GetRoot().DeclareItem(QStringLiteral("ABC chart"));
    node.r_Attr().DeclareItem(QStringLiteral("$Charts"));
    node.r_Attr().DeclareItem(QStringLiteral("DataSetPath")).r_data() = QStringLiteral("Prices\\Land1\\XYZ\\ABC");
    node.DeclareItem(QStringLiteral("OHLCv"));
    return node;
}

// Opens (again) the price window of a chart node at 1000 x 700, runs what its opening
// posted and paints it once; null when it did not open.
inline CVantroOHLCvView* OpenPriceView(VantroMgr* ws, const DovraField& chartNode,
                                       std::unique_ptr<CVantroOHLCvView>& price)
{
    price.reset();
    price.reset(static_cast<CVantroOHLCvView*>(
        ChartViews_OpenPriceView(ws, DocOpenPath(WPARAM(ws), LPARAM(chartNode.GetQelpos())))));
    if (!price)
        return nullptr;
    price->resize(1000, 700);
    RunPosted();
    price->grab();
    return price.get();
}

class PoliticsStore : public ZQTest::StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // A few bars: the charts need a data set, the sets none of its days.
        ZQTest::AddBar(m_set, 2020, 1, 2, 100.0);
        ZQTest::AddBar(m_set, 2020, 1, 3, 104.0);
        ZQTest::AddBar(m_set, 2020, 1, 6, 98.0);
        m_markup = m_store->NewMarkup(m_country);
        ASSERT_TRUE(m_store->Rename(m_markup, QStringLiteral("Politics"), nullptr));
        ASSERT_TRUE(m_wsDir.isValid());
        m_ws.reset(VantroMgr::Factory(m_wsDir.filePath(QStringLiteral("w.Vdeskws")), VantroMgr::ModeCreate));
        ASSERT_TRUE(m_ws);
    }

    QTemporaryDir m_wsDir;
    std::unique_ptr<VantroMgr> m_ws;
    DovraField m_markup;
};

} // namespace StorePicking
