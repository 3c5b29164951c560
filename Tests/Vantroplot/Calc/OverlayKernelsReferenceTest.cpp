// The kernels of the adaptive and multiple averages, the TD counts and the pivots over
// every unit of the shared fixture, against the independent overlay reference
// (DSeries/reference/overlays_reference.py, written from the overlays' definitions by
// someone who has not read this code; its committed output under expected/). Each unit
// is the unit's own bars in date order, as the per-unit replay fixture_units.csv holds
// them. Every item is compared: none where the reference has none, else within 1e-9
// relative (absolute below magnitude 1); tags exactly.
#include "Calc/AdaptiveAverages.h"
#include "Calc/DemarkCounts.h"
#include "Calc/MovingAverages.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace OverlayKernelsReferenceTest {

QString ReferenceDir()
{
    // The macro has to be a string literal, since it is joined to the relative path at compile
    // time; cleanPath then folds the ".." away.
    return QDir::cleanPath(QStringLiteral(VANTRO_TEST_DATA "/../DSeries/reference"));
}

// The bars of one unit as parallel columns: the same index in each vector is the same bar, so a
// reader must append to all of them together.
struct Unit
{
    std::vector<QString> dates;
    std::vector<double> open, high, low, close;
};

// A per-unit bar file: unit,date,open,high,low,close,volume,shorts (empty: none).
std::array<Unit, 6> ReadUnits(const char* file)
{
    // Slot 0 stays empty so that a unit's number, 1 to 5, is also its index.
    std::array<Unit, 6> units;
    QFile f(QDir(ReferenceDir()).filePath(QLatin1String(file)));
    // A file that cannot be opened gives units without bars, which FixtureHasEveryUnit then
    // reports.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return units;
    QTextStream in(&f);
    // The first line holds the column names and is dropped.
    in.readLine();
    auto value = [](const QString& s) { return s.isEmpty() ? kCalcNone : s.toDouble(); };
    while (!in.atEnd()) {
        const QStringList c = in.readLine().split(QLatin1Char(','));
        // Six columns reach as far as the close; the volume and shorts after it are not needed
        // here.
        if (c.size() < 6)
            continue;
        // toInt answers 0 for text that is no number, so the range check below drops such lines
        // too.
        const int u = c[0].toInt();
        if (u < 1 || u > 5)
            continue;
        Unit& unit = units[size_t(u)];
        unit.dates.push_back(c[1]);
        unit.open.push_back(value(c[2]));
        unit.high.push_back(value(c[3]));
        unit.low.push_back(value(c[4]));
        unit.close.push_back(value(c[5]));
    }
    return units;
}

}   // namespace OverlayKernelsReferenceTest

// The expected-file reader of the indicator catalog comparison (same test program).
namespace IndicatorReferenceTest {
using Expected = std::map<QString, std::array<std::vector<double>, 6>>;
// Keyed by field name, then indexed by unit number: e.at("KAMA")[3] is the KAMA column of unit 3.
Expected ReadExpected(const QString& path);
}   // namespace IndicatorReferenceTest

namespace OverlayKernelsReferenceTest {

using IndicatorReferenceTest::Expected;

// The two fixtures: the shared one (units aggregated from days) and the edge one
// (independent paths per unit: a long rise, flat stretches, closes below 1, a bar
// without a close, a bar of zeros); each with its expected files ("<name><suffix>").
struct Fixture
{
    const char* file;
    // Goes between the name and ".csv": "KAMA" with "-edge" reads expected/KAMA-edge.csv, and an
    // empty suffix reads expected/KAMA.csv.
    const char* suffix;
};

class OverlayKernelsReference : public ::testing::TestWithParam<Fixture>
{
protected:
    // Runs before each test, so every test reads the bars afresh and shares no state with another.
    void SetUp() override { units = ReadUnits(GetParam().file); }
    Expected ReadExpected(const char* name) const
    {
        // The member hides the free function of the same name, hence the full qualification. The
        // two-argument arg() fills both places in one pass, so text put in for %1 is not searched
        // again.
        return IndicatorReferenceTest::ReadExpected(QDir(ReferenceDir()).filePath(
            QStringLiteral("expected/%1%2.csv").arg(QLatin1String(name), QLatin1String(GetParam().suffix))));
    }
    std::array<Unit, 6> units;
};

// Compares one field of one unit; returns the number of mismatches (reported once).
int Compare(const std::vector<double>& got, const std::vector<double>& expected, const QString& what)
{
    // Counts differing items only; unequal lengths are reported by the check below and add nothing
    // to this count.
    int bad = 0;
    EXPECT_EQ(got.size(), expected.size()) << qPrintable(what);
    // Stopping at the shorter length keeps both indices valid after a length mismatch, and the
    // common items are still compared.
    for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
        const double e = expected[i], g = got[i];
        bool ok;
        // NaN in the expected values stands for none, and the kernel must then have no value
        // either. Otherwise a value is required: for a reference of 250 it may be off by 2.5e-7,
        // for one of 0.2 by 1e-9.
        if (std::isnan(e))
            ok = !Calc_Has(g);
        else
            ok = Calc_Has(g) && std::abs(g - e) <= 1e-9 * std::max(1.0, std::abs(e));
        // Every mismatch is counted but only the first adds a failure, so one early divergence
        // does not flood the log with the rest of the series.
        if (!ok && ++bad == 1)
            ADD_FAILURE() << qPrintable(what) << " item " << i << ": got " << g << ", reference " << e;
    }
    return bad;
}

// Lets codes and ages go through the same Compare as prices. Small whole numbers convert exactly
// and differ by at least 1, so the relative tolerance still amounts to an exact match.
std::vector<double> Doubles(const std::vector<int>& v)
{
    return std::vector<double>(v.begin(), v.end());
}

// The same for tags: at most 65535, they have a tolerance far below 1.
std::vector<double> Doubles(const std::vector<char16_t>& v)
{
    return std::vector<double>(v.begin(), v.end());
}

TEST_P(OverlayKernelsReference, FixtureHasEveryUnit)
{
    // Guards the other tests against running over nothing, as an unreadable bar file leaves all
    // units empty.
    for (int u = 1; u <= 5; ++u)
        EXPECT_GT(units[size_t(u)].close.size(), 10u) << u;
}

TEST_P(OverlayKernelsReference, KAMA)
{
    const Expected e = ReadExpected("KAMA");
    // Stops the test here when no expected values were read; the at() calls below would throw on a
    // missing field.
    ASSERT_FALSE(e.empty());
    for (int u = 1; u <= 5; ++u) {
        const Unit& unit = units[size_t(u)];
        const size_t n = unit.close.size();
        std::vector<double> kama(n), er(n);
        // One call fills both the average and its ratio, and each is compared with its own field.
        Calc_KAMA(unit.close.data(), n, 10, 2, 30, kama.data(), er.data());
        Compare(kama, e.at(QStringLiteral("KAMA"))[size_t(u)], QStringLiteral("KAMA unit %1").arg(u));
        Compare(er, e.at(QStringLiteral("ER"))[size_t(u)], QStringLiteral("ER unit %1").arg(u));
    }
}

TEST_P(OverlayKernelsReference, MAMA)
{
    const Expected e = ReadExpected("MAMA");
    ASSERT_FALSE(e.empty());
    for (int u = 1; u <= 5; ++u) {
        const Unit& unit = units[size_t(u)];
        const size_t n = unit.close.size();
        std::vector<double> mama(n), fama(n);
        std::vector<int> code(n), age(n);
        Calc_MAMA(unit.high.data(), unit.low.data(), n, 0.5, 0.05, mama.data(), fama.data());
        // Works on the two lines just calculated, so it must follow Calc_MAMA; an error in a line
        // can therefore show up in the codes and ages as well.
        Calc_MAMASignals(mama.data(), fama.data(), n, code.data(), age.data());
        Compare(mama, e.at(QStringLiteral("MAMA"))[size_t(u)], QStringLiteral("MAMA unit %1").arg(u));
        Compare(fama, e.at(QStringLiteral("FAMA"))[size_t(u)], QStringLiteral("FAMA unit %1").arg(u));
        Compare(Doubles(code), e.at(QStringLiteral("SignalCode"))[size_t(u)], QStringLiteral("code unit %1").arg(u));
        Compare(Doubles(age), e.at(QStringLiteral("SignalAge"))[size_t(u)], QStringLiteral("age unit %1").arg(u));
    }
}

// Each average of a multiple-average overlay: one kernel run over the unit's closes.
void CompareAverages(const Expected& e, const std::array<Unit, 6>& units, bool exponential)
{
    // Driven by the fields of the expected file, so an empty map would compare nothing and pass;
    // callers check the number of fields first.
    for (const auto& [field, perUnit] : e) {
        QString digits = field;
        // The period is read from the field's name by keeping its digits: "MA12" gives 12.
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        const int p = digits.toInt();
        // A name without digits converts to 0 and stops here. The assertion leaves only this
        // function, so the caller goes on with its next statement.
        ASSERT_GT(p, 0) << qPrintable(field);
        for (int u = 1; u <= 5; ++u) {
            const Unit& unit = units[size_t(u)];
            std::vector<double> out(unit.close.size());
            // Both forms pass over closes that are not positive, which matters for the bar of
            // zeros in the edge fixture.
            if (exponential)
                Calc_EMASeeded(unit.close.data(), out.size(), p, CalcSkip::NotPositive, out.data());
            else
                Calc_SMA(unit.close.data(), out.size(), p, CalcSkip::NotPositive, out.data());
            Compare(out, perUnit[size_t(u)], QStringLiteral("%1 unit %2").arg(field).arg(u));
        }
    }
}

TEST_P(OverlayKernelsReference, MultipleAveragesSimpleAndSeededExponential)
{
    const Expected simple = ReadExpected("MMA"), exponential = ReadExpected("MMA-EMA");
    // CompareAverages checks only the fields it is given, so a lost column would go unnoticed
    // without these counts.
    ASSERT_EQ(simple.size(), 12u);
    ASSERT_EQ(exponential.size(), 12u);
    CompareAverages(simple, units, false);
    CompareAverages(exponential, units, true);
}

TEST_P(OverlayKernelsReference, RainbowAverages)
{
    const Expected e = ReadExpected("Rainbow");
    // The count catches a surplus field and the loop below a period without one. The comparison
    // itself takes its periods from the file, so it would notice neither.
    ASSERT_EQ(e.size(), Calc_RainbowPeriods(3, 100, 0.05).size());
    for (int p : Calc_RainbowPeriods(3, 100, 0.05))
        EXPECT_TRUE(e.count(QStringLiteral("MA%1").arg(p))) << p;
    CompareAverages(e, units, false);
}

TEST_P(OverlayKernelsReference, TDMA)
{
    const Expected e = ReadExpected("TDMA");
    ASSERT_FALSE(e.empty());
    for (int u = 1; u <= 5; ++u) {
        const Unit& unit = units[size_t(u)];
        const size_t n = unit.close.size();
        std::vector<double> bull(n), bear(n);
        // The average uses only highs and lows; the closes serve here just for the number of bars.
        Calc_TDMA(unit.high.data(), unit.low.data(), n, 12, 5, 4, bull.data(), bear.data());
        Compare(bull, e.at(QStringLiteral("Bullish"))[size_t(u)], QStringLiteral("bullish unit %1").arg(u));
        Compare(bear, e.at(QStringLiteral("Bearish"))[size_t(u)], QStringLiteral("bearish unit %1").arg(u));
    }
}

// Options 10 (combo, tags) and 9 (sequential, tags): setups, then the one pass chosen;
// the other pass's tags stay 0.
void CompareTD(const Expected& e, const char* name, bool combo, const std::array<Unit, 6>& units)
{
    ASSERT_FALSE(e.empty()) << name;
    for (int u = 1; u <= 5; ++u) {
        const Unit& unit = units[size_t(u)];
        const size_t n = unit.close.size();
        // Everything starts at 0, so the vectors of the pass that is not run can be compared with
        // the reference too.
        std::vector<char16_t> bs(n), ss(n), bc(n, 0), sc(n, 0), bm(n, 0), sm(n, 0);
        // Must come first: either pass below reads the setup tags written here.
        Calc_TDSetup(unit.close.data(), n, 4, 9, bs.data(), ss.data());
        if (combo)
            Calc_TDCombo(unit.close.data(), bs.data(), ss.data(), n, 2, 13, bm.data(), sm.data());
        else
            Calc_TDCountdown(unit.close.data(), bs.data(), ss.data(), n, 2, 13, bc.data(), sc.data());
        // Pointers to the vectors, so nothing is copied; all six are compared whichever pass ran.
        const std::pair<const char*, const std::vector<char16_t>*> fields[] = {
            {"BuySetup", &bs},     {"SellSetup", &ss}, {"BuyCountdown", &bc},
            {"SellCountdown", &sc}, {"BuyCombo", &bm},  {"SellCombo", &sm},
        };
        for (const auto& [field, tags] : fields)
            Compare(Doubles(*tags), e.at(QString::fromLatin1(field))[size_t(u)],
                    QStringLiteral("%1 %2 unit %3").arg(QLatin1String(name), QLatin1String(field)).arg(u));
    }
}

TEST_P(OverlayKernelsReference, TDSequentialCombo)
{
    // This reference runs the combo pass, so its two countdown fields are compared with zeros; the
    // sequential test below does the reverse.
    CompareTD(ReadExpected("TDemark"), "TDemark", true, units);
}

TEST_P(OverlayKernelsReference, TDSequentialCountdown)
{
    CompareTD(ReadExpected("TDemark-Sequential"), "TDemark-Sequential", false, units);
}

// Pivot records of each shown unit come from the bars of its level unit.
void ComparePivots(const Expected& e, const char* name, int method, const std::array<Unit, 6>& units)
{
    ASSERT_FALSE(e.empty()) << name;
    for (int shown = 1; shown <= 5; ++shown) {
        // Level 0 means the shown unit has no pivots: nothing is calculated, and the reference
        // must have no records for it either.
        const int level = Calc_PivotLevelOfUnit(shown);
        std::map<QString, std::vector<double>> got;
        if (level != 0) {
            const Unit& unit = units[size_t(level)];
            for (size_t i = 0; i < unit.close.size(); ++i) {
                // A bar lacking its close, high or low gives no record, so the lists are indexed
                // by record and not by bar. The open is not tested and goes to the kernel as it
                // is.
                if (!Calc_Has(unit.close[i]) || !Calc_Has(unit.high[i]) || !Calc_Has(unit.low[i]))
                    continue;
                const SPivotLevels l = Calc_PivotLevels(method, unit.open[i], unit.high[i], unit.low[i], unit.close[i]);
                const std::pair<const char*, double> values[] = {{"R3", l.r3}, {"R2", l.r2}, {"R1", l.r1}, {"P", l.p},
                                                                 {"S1", l.s1}, {"S2", l.s2}, {"S3", l.s3}};
                // Each bar kept adds one value to all seven lists, so the same index stays the
                // same record in each.
                for (const auto& [field, v] : values)
                    got[QString::fromLatin1(field)].push_back(v);
            }
        }
        // Walks the fixed names and not the map, so a unit without any record is compared as well.
        for (const char* field : {"R3", "R2", "R1", "P", "S1", "S2", "S3"}) {
            const QString key = QString::fromLatin1(field);
            // Indexing got creates an empty list for a key not yet there, and a field absent from
            // the reference counts as empty. Two empty lists agree; a value on one side only fails
            // the length check.
            Compare(got[key], e.count(key) ? e.at(key)[size_t(shown)] : std::vector<double>(),
                    QStringLiteral("%1 %2 shown unit %3").arg(QLatin1String(name), key).arg(shown));
        }
    }
}

TEST_P(OverlayKernelsReference, PivotsPerShownUnit)
{
    // Each expected file belongs to one method, so the pair of names and the method constant must
    // be kept in step.
    ComparePivots(ReadExpected("PIVOT-Standard"), "PIVOT-Standard", PivotMethod_Standard, units);
    ComparePivots(ReadExpected("PIVOT-Fibo"), "PIVOT-Fibo", PivotMethod_Fibonacci, units);
    ComparePivots(ReadExpected("PIVOT-Demark"), "PIVOT-Demark", PivotMethod_Demark, units);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OverlayKernelsReference,
                         ::testing::Values(Fixture{"fixture_units.csv", ""}, Fixture{"fixture_units_edge.csv", "-edge"}),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "-edge" cannot serve as one; an empty suffix starts with the
                             // terminating zero and gives "Shared".
                             return std::string(*info.param.suffix ? "Edge" : "Shared");
                         });

}   // namespace OverlayKernelsReferenceTest
