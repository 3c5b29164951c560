// The price-pattern and price-histogram kernels against the independent overlay
// reference (DSeries/reference/overlays_reference.py, written from the overlays'
// definitions without this code; its committed expected/*.csv): each unit's bars of the
// committed per-unit replays (the shared fixture and the edge fixture) go through the
// kernels as the series feed them, and every item of every unit is compared: no value
// where the reference has none, else within 1e-9 relative (absolute below magnitude 1);
// codes and flags exactly. The series themselves are compared through the catalog.
#include "Calc/PriceHistogram.h"
#include "Calc/PricePatterns.h"
#include "Calc/VolumeFlow.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace PatternKernelsReferenceTest {

// The macro is a string literal joined to the relative path at compile time; cleanPath then folds
// the ".." textually, without asking the file system whether the folder exists.
QString ReferenceDir()
{
    return QDir::cleanPath(QStringLiteral(VANTRO_TEST_DATA "/../DSeries/reference"));
}

// Parallel columns with one entry per bar. ReadUnits appends to the seven together, so they keep
// equal length and one index names the same bar in each; the kernels get raw pointers with a
// single count and rely on that.
struct UnitBars
{
    std::vector<double> date, open, high, low, close, volume, shorts;
};
using Units = std::array<UnitBars, 6>;

// Days counted from 1899-12-30 as day 0, so 1900-01-01 gives 2 and 2019-01-01 gives 43466. Bar
// dates and the histogram views both go through here, which keeps them on one scale.
double OleDay(const QString& iso)
{
    return double(QDate(1899, 12, 30).daysTo(QDate::fromString(iso, Qt::ISODate)));
}

double Cell(const QString& text)
{
    return text.isEmpty() ? kCalcNone : text.toDouble();
}

// Slots 1 to 5 hold the units and slot 0 stays empty, so a unit number is its own index. A file
// that can't be opened gives empty units instead of an error; the tests notice it by the bar count
// or by the size check in Compare.
Units ReadUnits(const QString& name)
{
    Units units;
    QFile f(QDir(ReferenceDir()).filePath(name));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return units;
    QTextStream in(&f);
    in.readLine();
    while (!in.atEnd()) {
        // Empty parts are kept by split, so a bar without some price still has eight fields and
        // its other values stay in their columns.
        const QStringList c = in.readLine().split(QLatin1Char(','));
        if (c.size() != 8)
            continue;
        const int unit = c[0].toInt();
        // Keeps the index inside the array of six; text that is no number converts to 0 and is
        // dropped here too.
        if (unit < 1 || unit > 5)
            continue;
        UnitBars& u = units[size_t(unit)];
        u.date.push_back(OleDay(c[1]));
        u.open.push_back(Cell(c[2]));
        u.high.push_back(Cell(c[3]));
        u.low.push_back(Cell(c[4]));
        u.close.push_back(Cell(c[5]));
        u.volume.push_back(Cell(c[6]));
        u.shorts.push_back(Cell(c[7]));
    }
    return units;
}

// expected[field][unit] = values by index (NaN for none).
using Expected = std::map<QString, std::array<std::vector<double>, 6>>;

// Reads one value per row: unit, index, a column not used here, field name, value. Rows may come
// in any order, because each is placed by its index.
Expected ReadExpected(const QString& name)
{
    Expected out;
    QFile f(QDir(ReferenceDir()).filePath(QStringLiteral("expected/") + name));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&f);
    in.readLine();
    while (!in.atEnd()) {
        const QStringList c = in.readLine().split(QLatin1Char(','));
        if (c.size() != 5)
            continue;
        const int unit = c[0].toInt();
        const size_t index = c[1].toULongLong();
        if (unit < 1 || unit > 5)
            continue;
        std::vector<double>& v = out[c[3]][size_t(unit)];
        // Grows to the highest index seen and fills the gap with NaN: index 4 arriving first gives
        // five entries, four of them NaN until their own rows come.
        if (v.size() <= index)
            v.resize(index + 1, std::nan(""));
        // A row with an empty value still counts towards the length, so trailing items without a
        // value are part of the size that Compare demands.
        v[index] = c[4].isEmpty() ? std::nan("") : c[4].toDouble();
    }
    return out;
}

// The ASSERT macros return from this function only, so after a failure the caller goes on to its
// next field.
void Compare(const Expected& expected, const QString& field, int unit, const std::vector<double>& got)
{
    SCOPED_TRACE(qPrintable(QStringLiteral("%1 unit %2").arg(field).arg(unit)));
    const auto want = expected.find(field);
    ASSERT_NE(want, expected.end()) << "field missing in the reference";
    const std::vector<double>& w = want->second[size_t(unit)];
    // Must come before the loop, which indexes both vectors by the same i.
    ASSERT_EQ(got.size(), w.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (std::isnan(w[i])) {
            EXPECT_FALSE(Calc_Has(got[i])) << "at " << i << ": " << got[i] << ", the reference has none";
            continue;
        }
        ASSERT_TRUE(Calc_Has(got[i])) << "at " << i << ": none, the reference has " << w[i];
        // A reference of 50 allows 5e-8, one of 0.01 allows 1e-9. Whole-number codes pass through
        // here as well: the allowance is far below 1 for small codes, so a neighbouring code
        // fails.
        EXPECT_NEAR(got[i], w[i], 1e-9 * std::max(1.0, std::abs(w[i]))) << "at " << i;
    }
}

// Converts int codes so that Compare can serve them too; a 32-bit int fits a double exactly.
template <class T>
std::vector<double> AsDoubles(const std::vector<T>& v)
{
    return std::vector<double>(v.begin(), v.end());
}

struct Fixture
{
    const char* name;
    const char* units;
    const char* suffix;
    SCalcHistogramView view;
};

// The views are inputs to Calc_PriceHistogram, while the expected values come from disk; changing
// a bound here calls for matching PBV and PBS files.
std::vector<Fixture> Fixtures()
{
    SCalcHistogramView main;
    main.x0 = OleDay(QStringLiteral("2019-01-01"));
    main.x1 = OleDay(QStringLiteral("2020-12-31"));
    main.ymin = 46.0;
    main.ymax = 56.0;
    SCalcHistogramView edge;
    edge.x0 = OleDay(QStringLiteral("1990-01-01"));
    edge.x1 = OleDay(QStringLiteral("2030-12-31"));
    edge.ymin = 0.0;
    edge.ymax = 4.0;
    return {{"shared fixture", "fixture_units.csv", "", main}, {"edge fixture", "fixture_units_edge.csv", "-edge", edge}};
}

// Tag "SAR" with the edge fixture gives "SAR-edge.csv"; the shared fixture has an empty suffix and
// gives "SAR.csv".
QString ExpectedName(const char* tag, const Fixture& fx)
{
    return QString::fromLatin1(tag) + QString::fromLatin1(fx.suffix) + QStringLiteral(".csv");
}

TEST(PatternKernelsReference, SAR)
{
    for (const Fixture& fx : Fixtures()) {
        SCOPED_TRACE(fx.name);
        const Units units = ReadUnits(QString::fromLatin1(fx.units));
        const Expected expected = ReadExpected(ExpectedName("SAR", fx));
        // An unreadable file leaves the map empty, and the test ends here instead of failing once
        // per field and unit.
        ASSERT_FALSE(expected.empty());
        for (int unit = 1; unit <= 5; ++unit) {
            const UnitBars& u = units[size_t(unit)];
            const size_t n = u.close.size();
            // Also catches a units file that could not be opened, since ReadUnits then returns
            // units without bars.
            ASSERT_GT(n, 0u);
            std::vector<double> sar(n);
            std::vector<int> trend(n);
            Calc_SAR(u.high.data(), u.low.data(), n, 0.02, 0.2, sar.data(), trend.data(), nullptr);
            Compare(expected, QStringLiteral("SAR"), unit, sar);
            Compare(expected, QStringLiteral("AoB"), unit, AsDoubles(trend));
        }
    }
}

TEST(PatternKernelsReference, ZigZag)
{
    for (const Fixture& fx : Fixtures()) {
        SCOPED_TRACE(fx.name);
        const Units units = ReadUnits(QString::fromLatin1(fx.units));
        const Expected expected = ReadExpected(ExpectedName("ZigZag", fx));
        ASSERT_FALSE(expected.empty());
        for (int unit = 1; unit <= 5; ++unit) {
            const UnitBars& u = units[size_t(unit)];
            std::vector<double> zz(u.close.size());
            // The 7.5 has to be the setting the expected file was made with, as do the two
            // constants given to Calc_SAR.
            Calc_ZigZag(u.close.data(), u.close.size(), 7.5, zz.data());
            Compare(expected, QStringLiteral("ZigZag"), unit, zz);
        }
    }
}

TEST(PatternKernelsReference, Reversals)
{
    for (const Fixture& fx : Fixtures()) {
        SCOPED_TRACE(fx.name);
        const Units units = ReadUnits(QString::fromLatin1(fx.units));
        const Expected expected = ReadExpected(ExpectedName("Reversals", fx));
        ASSERT_FALSE(expected.empty());
        for (int unit = 1; unit <= 5; ++unit) {
            const UnitBars& u = units[size_t(unit)];
            const size_t n = u.close.size();
            std::vector<int> pattern(n), bullish(n);
            std::vector<double> body(n), upper(n), lower(n), range(n);
            // One call fills the six outputs, each sized to n beforehand because the kernel gets
            // bare pointers.
            Calc_Reversals(u.open.data(), u.high.data(), u.low.data(), u.close.data(), n,
                           {pattern.data(), bullish.data(), body.data(), upper.data(), lower.data(), range.data()});
            Compare(expected, QStringLiteral("Pattern"), unit, AsDoubles(pattern));
            Compare(expected, QStringLiteral("Bullish"), unit, AsDoubles(bullish));
            Compare(expected, QStringLiteral("Body"), unit, body);
            Compare(expected, QStringLiteral("Upper"), unit, upper);
            Compare(expected, QStringLiteral("Lower"), unit, lower);
            Compare(expected, QStringLiteral("Range"), unit, range);
        }
    }
}

TEST(PatternKernelsReference, PriceHistograms)
{
    for (const Fixture& fx : Fixtures()) {
        // Both kinds share one kernel: PBV feeds it volumes, PBS the changes computed from the
        // shorts. Data, mode and expected file are picked by the same flag and must stay in step.
        for (const bool shorts : {false, true}) {
            SCOPED_TRACE(std::string(fx.name) + (shorts ? " PBS" : " PBV"));
            const Units units = ReadUnits(QString::fromLatin1(fx.units));
            const Expected expected = ReadExpected(ExpectedName(shorts ? "PBS" : "PBV", fx));
            ASSERT_FALSE(expected.empty());
            for (int unit = 1; unit <= 5; ++unit) {
                const UnitBars& u = units[size_t(unit)];
                const size_t n = u.close.size();
                // Negative shorts count as none (the series feeds them so).
                std::vector<double> s(u.shorts), change(n);
                for (double& v : s)
                    if (v < 0.0)
                        v = kCalcNone;
                Calc_ShortsDelta(u.close.data(), s.data(), n, change.data());
                std::vector<SCalcPriceBin> bins(kCalcPriceBins);
                const int count = Calc_PriceHistogram(u.date.data(), u.close.data(),
                                                      shorts ? change.data() : u.volume.data(), n,
                                                      shorts ? CalcHistogramBy::Change : CalcHistogramBy::Volume,
                                                      fx.view, bins.data());
                // Checked before the bins are read, so the loop below takes just the entries the
                // kernel reported.
                ASSERT_EQ(count, 20);
                // Turns the bins into one column per field for Compare; the index in these
                // expected files is therefore the bin number, not the bar.
                std::vector<double> low, high, up, down;
                for (int i = 0; i < count; ++i) {
                    low.push_back(bins[size_t(i)].low);
                    high.push_back(bins[size_t(i)].high);
                    up.push_back(bins[size_t(i)].up);
                    down.push_back(bins[size_t(i)].down);
                }
                Compare(expected, QStringLiteral("Low"), unit, low);
                Compare(expected, QStringLiteral("High"), unit, high);
                Compare(expected, QStringLiteral("Up"), unit, up);
                Compare(expected, QStringLiteral("Down"), unit, down);
            }
        }
    }
}

}   // namespace PatternKernelsReferenceTest
