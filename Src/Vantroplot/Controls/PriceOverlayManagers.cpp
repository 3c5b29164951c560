// The kinds of the price chart's overlay registry that this library brings: the simple
// and exponential managers (ChartxMAnnnMgr) behind the registry's manager interface, the
// advisor result series (GraphDSeriesCTA, its shading drawn as full-height columns) and
// the volume overlay's series. Registered when the library loads.
#include "Controls/PriceOverlays.h"

#include "DSeries/GraphDSeriesCTA.h"
#include "DSeries/GraphDSeriesVolume.h"
#include "DSeries/GraphDSeriesxMAnnn.h"
#include "ObjectModel/VantroplotCodes.h"

#include "DovrauiCommands.h"

#include <QAction>
#include <QMenu>

QMenu* PriceOverlays_MenuHolding(QMenu* menu, unsigned id)
{
    QAction* action = VantroMenu_FindCommand(menu, id);
    for (QObject* holder : action ? action->associatedObjects() : QList<QObject*>())
        if (auto* m = qobject_cast<QMenu*>(holder))
            return m;
    return nullptr;
}

namespace {

class MAnnnOverlayManager : public PriceOverlayManager
{
public:
    MAnnnOverlayManager(GraphForm* pane, int type)
        : m_manager(new ChartxMAnnnMgr(pane, type == CalcTypeMAnnn_EMA ? CalcTypeMAnnn_EMA : CalcTypeMAnnn_SMA))
    {
    }
    ~MAnnnOverlayManager() override { m_manager->Release(); }
    MAnnnOverlayManager(const MAnnnOverlayManager&) = delete;
    MAnnnOverlayManager& operator=(const MAnnnOverlayManager&) = delete;

    void Create(GraphObject* chart, QObject* window, const DovraField& chartNode, GraphDSeries* price) override
    {
        m_manager->SetPriceSeries(price);
        m_manager->SetChartCtrl(chart, window);
        DovraField node = chartNode;
        m_manager->CreateGridProps(chart, node);
        if (chart)
            chart->RegisterTarget(m_manager);
        if (m_manager->IsEMAnnnMgr())
            m_manager->RecreateEMAaverages();
        else
            m_manager->RecreateSMAaverages();
    }
    int ObjectEoD(int on) override { return m_manager->ObjectEoD(on); }
    // The items go before "EoD" in the manager's own submenu: the one with its "Manage
    // List..." (the TDMA submenu repeats the simple "EoD").
    void AddMenuItems(QMenu* popup) override
    {
        const bool ema = m_manager->IsEMAnnnMgr();
        QMenu* target = PriceOverlays_MenuHolding(popup, ema ? ID_EMAnnnManageList : ID_SMAnnnManageList);
        m_manager->AddMenuItems(target ? target : popup);
    }
    void OnDSeriesRange(unsigned id) override { m_manager->OnDSeriesRange(id); }
    void OnUpdateDSeriesRange(VantroCmdUI& ui) override { m_manager->OnUpdateDSeriesRange(ui); }

private:
    ChartxMAnnnMgr* m_manager;
};

std::unique_ptr<PriceOverlayManager> MakeMAnnnManager(GraphForm* pane, int type)
{
    return std::make_unique<MAnnnOverlayManager>(pane, type);
}

GraphDSeries* MakeResultSeries(const QString& tag, int)
{
    return new GraphDSeriesCTA(tag, DrawStyleCTA_Shades);
}

// The price chart's volume: bars on an axis of their own.
GraphDSeries* MakeVolumeOverlay(const QString& tag, int)
{
    return new GraphDSeriesVolume(tag, DrawStyleVolume_Bars);
}

const bool kRegistered = [] {
    PriceOverlays_RegisterManager(QStringLiteral("DSeriesMgrSMA"), MakeMAnnnManager);
    PriceOverlays_RegisterManager(QStringLiteral("DSeriesMgrEMA"), MakeMAnnnManager);
    PriceOverlays_RegisterSeries(QStringLiteral("CTA"), MakeResultSeries);
    PriceOverlays_RegisterSeries(QStringLiteral("Volume"), MakeVolumeOverlay);
    return true;
}();

}   // namespace
