// The moving-average kinds of the price chart's overlay registry: the simple and
// exponential managers (ChartxMAnnnMgr) behind the registry's manager interface; and the
// volume overlay's series. Registered when the library loads.
#include "Controls/PriceOverlays.h"

#include "DSeries/GraphDSeriesVolume.h"
#include "DSeries/GraphDSeriesxMAnnn.h"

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
    void AddMenuItems(QMenu* popup) override { m_manager->AddMenuItems(popup); }
    void OnDSeriesRange(unsigned id) override { m_manager->OnDSeriesRange(id); }
    void OnUpdateDSeriesRange(VantroCmdUI& ui) override { m_manager->OnUpdateDSeriesRange(ui); }

private:
    ChartxMAnnnMgr* m_manager;
};

std::unique_ptr<PriceOverlayManager> MakeMAnnnManager(GraphForm* pane, int type)
{
    return std::make_unique<MAnnnOverlayManager>(pane, type);
}

// The price chart's volume: bars on an axis of their own.
GraphDSeries* MakeVolumeOverlay(const QString& tag, int)
{
    return new GraphDSeriesVolume(tag, DrawStyleVolume_Bars);
}

const bool kRegistered = [] {
    PriceOverlays_RegisterManager(QStringLiteral("DSeriesMgrSMA"), MakeMAnnnManager);
    PriceOverlays_RegisterManager(QStringLiteral("DSeriesMgrEMA"), MakeMAnnnManager);
    PriceOverlays_RegisterSeries(QStringLiteral("Volume"), MakeVolumeOverlay);
    return true;
}();

}   // namespace
