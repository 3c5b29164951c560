#pragma once
// Legend labels of the two Demark overlays of the price chart, each a settings table
// (GraphLabelTable):
//   GraphLabelTDMA     one per TD moving average (name and tag the owner series' tag,
//                      "TDMA-A", "TDMA-B" or "TDMA-C"; priority 20141); the average's type
//                      is the owner's calculation type (1 type I, 2 type II);
//   GraphLabelTDemark  the TD sequential counts ("TDemark", 20130); "TDemarkOptions" bits
//                      1 Sequential, 2 Combo, 4 Countdown (one of the three), 8 Tags,
//                      0x10 Projection, 0x20 Moving Average.
// Periods are unsigned. Stored, pasted and edited values are kept within a range (an
// unsigned read from a negative number would otherwise ask for billions of bars):
// look-backs and the TD average's periods within 1..kMaxPeriods, the sequence lengths
// of the sequential counts within 1..19, so that every count has a character of the
// 20-character tag alphabet. Neither label keeps legend values.
// Rows carry the markers "$LabelTDMAI" and "$LabelTDemark". User-interface thread only.
#include "Labels/GraphLabelTable.h"

class GraphLabelTDMA : public GraphLabelTable
{
public:
    static constexpr unsigned kMaxPeriods = 1000;

    explicit GraphLabelTDMA(GraphDSeries* owner);

    const SGraphSettings& Table() const override;
    static const SGraphSettings& Settings();
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    void DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force) override;
    // Popup 0 with only this average's overlay command left.
    QMenu* DoContextMenu(QWidget* wnd, QPoint& point) override;
    int IsOverlay() const override { return 1; }
    // A type other than 1 and 2 is first set to 1 on the owner.
    void DoDraw(QPainter& g) override;
    // 33242 type I, 33243 type II; every id of 33242..33248 recalculates the owner and
    // repaints.
    void OnLabelContextRange(unsigned id) override;
    void OnUpdateLabelContextRange(VantroCmdUI& ui) override;

    unsigned PeriodILB() const { return m_periodLB.c_uint(); }
    unsigned PeriodIaverage() const { return m_periodAverage.c_uint(); }
    unsigned PeriodIExtend() const { return m_periodExtend.c_uint(); }
    LOGPEN PenBullish() const { return PenSetting("PenBullish"); }
    LOGPEN PenBearish() const { return PenSetting("PenBearish"); }
    // The legend entry (empty while hidden); sets a stray owner type to 1.
    QString EntryText();

private:
    DovraData m_penBullish;
    DovraData m_penBearish;
    DovraData m_penII;
    DovraData m_options;
    DovraData m_periodLB;
    DovraData m_periodAverage;
    DovraData m_periodExtend;
};

class GraphLabelTDemark : public GraphLabelTable
{
public:
    static constexpr unsigned kMaxLookBack = 1000;

    enum : unsigned {
        Sequential = 0x01,
        Combo = 0x02,
        Countdown = 0x04,
        Tags = 0x08,
        Projection = 0x10,
        MAverage = 0x20,
    };

    explicit GraphLabelTDemark(GraphDSeries* owner);

    const SGraphSettings& Table() const override;
    static const SGraphSettings& Settings();
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    void DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force) override;
    QMenu* DoContextMenu(QWidget* wnd, QPoint& point) override;
    int IsOverlay() const override { return 1; }
    // Options without a mode bit first get Countdown (stored).
    void DoDraw(QPainter& g) override;
    void OnLabelContextRange(unsigned id) override;
    void OnUpdateLabelContextRange(VantroCmdUI& ui) override;

    unsigned Options() const { return m_options.c_uint(); }
    unsigned PeriodSetupLB() const { return m_setupLB.c_uint(); }
    unsigned PeriodSetup() const { return m_setup.c_uint(); }
    unsigned PeriodCountdownLB() const { return m_countdownLB.c_uint(); }
    unsigned PeriodCountdown() const { return m_countdown.c_uint(); }
    unsigned PeriodComboLB() const { return m_comboLB.c_uint(); }
    unsigned PeriodCombo() const { return m_combo.c_uint(); }
    LOGPEN PenSetup() const { return PenSetting("PenSetup"); }
    LOGPEN PenCombo() const { return PenSetting("PenCombo"); }
    LOGPEN PenBuildup() const { return PenSetting("PenBuildup"); }
    LOGFONTcrx FontTags() const { return FontSetting("FontTags"); }
    LOGFONTcrx FontCount() const { return FontSetting("FontCount"); }
    LOGFONTcrx FontCombo() const { return FontSetting("FontCombo"); }
    // The label's own font colour (the series writes the setup numbers in it).
    COLORREF OwnTextColour() const { return LabelTextColour(); }
    // The legend entry by the mode bits (a missing mode becomes Countdown, stored).
    QString EntryText();

private:
    LOGFONTcrx FontSetting(const char* key) const;

    DovraData m_penSetup;
    DovraData m_penCombo;
    DovraData m_penCountdown;
    DovraData m_penBuildup;
    DovraData m_fontTags;
    DovraData m_fontCount;
    DovraData m_fontCombo;
    DovraData m_options;
    DovraData m_setupLB;
    DovraData m_setup;
    DovraData m_countdownLB;
    DovraData m_countdown;
    DovraData m_comboLB;
    DovraData m_combo;
};
