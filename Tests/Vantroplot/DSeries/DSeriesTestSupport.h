#pragma once
// Helpers of the series tests: an axis with a plain linear mapping (so that pixel
// positions are known without the real axes' scaling), a minimal series on the base
// class, and the dates of a known week.
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"

#include <cmath>
#include <vector>

namespace DSeriesTest {

// Monday 1 January 2024 .. Monday 8 January 2024 as DATE values.
inline constexpr double kMon = 45292.0;
inline constexpr double kFri = 45296.0;
inline constexpr double kSat = 45297.0;
inline constexpr double kSun = 45298.0;
inline constexpr double kMonNext = 45299.0;

// Value v lies at device x origin + (v - v0) * pixelsPerUnit, or at device y
// origin - (v - v0) * pixelsPerUnit (upwards).
class LinearTestAxis : public GraphAxis
{
public:
    LinearTestAxis(const QString& tag, double v0, double origin, double pixelsPerUnit)
        : GraphAxis(tag), m_v0(v0), m_origin0(origin), m_ppu(pixelsPerUnit)
    {
    }

    double Axis2devX_d(double a, int) override { return m_origin0 + (a - m_v0) * m_ppu; }
    int Axis2devX(double a, int) override { return int(std::floor(m_origin0 + (a - m_v0) * m_ppu + 0.4)); }
    int Axis2devY(double a, int) override { return int(m_origin0 - std::floor((a - m_v0) * m_ppu + 0.4)); }
    double Dev2ValueY(int py) override { return m_v0 + (m_origin0 - py) / m_ppu; }

    // Geometry used by the clip rectangle.
    void Place(int originX, int originY, int length)
    {
        m_origin.x = originX;
        m_origin.y = originY;
        m_length = length;
    }

private:
    double m_v0;
    double m_origin0;
    double m_ppu;
};

// The base class with the plainest item: value y = close, pane rule for units.
class PlainSeries : public GraphDSeries
{
public:
    explicit PlainSeries(int withSignals = 1, const QString& tag = QStringLiteral("Plain"))
        : GraphDSeries(tag, 1, 1, withSignals)
    {
    }

    void AppendOHLCv(DATE date, char16_t unit, double, double, double, double close, double) override
    {
        auto* item = new GraphDSet(date, static_cast<signed char>(GraphDSeries_UnitCode(unit)));
        item->valueY = close;
        AppendItem(item);
    }
    void RecalcDSetPUnits(int unit) override
    {
        if (unit >= 0 && unit <= 5)
            ++calls[unit];
    }

    std::vector<STradeSignal>& Buy() { return m_buySignals; }
    std::vector<STradeSignal>& Sell() { return m_sellSignals; }
    int calls[6] = {0, 0, 0, 0, 0, 0};
};

} // namespace DSeriesTest
