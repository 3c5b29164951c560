// Every indicator of the catalog against the independent reference: the Python script
// under reference/ (written from the indicators' definitions by someone who has not read
// this code) computes each field of each unit from the committed per-unit replay of the
// fixture; the series computes the same from the same bars through the real bar set.
// Every item of every unit is compared, warm-up included: no value where the reference
// has none, else within 1e-9 relative (absolute below magnitude 1).
#include "Vantroplot/IndicatorFixture.h"

#include "Controls/ChartCtrl.h"
#include "DSeries/GraphDSeriesPFigure.h"
#include "DSeries/GraphDSeriesPIVOT.h"
#include "ObjectModel/GraphForm.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace IndicatorReferenceTest {

QString ReferenceDir()
{
    return QDir::cleanPath(QStringLiteral(VANTRO_TEST_DATA "/../DSeries/reference"));
}

QString ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The shared daily fixture as the bar set holds it (null with `error` when unreadable).
GraphOHLCvsDSet* FixtureBars(QString& error)
{
    std::vector<SHarnessBar> days;
    if (!IndicatorFixture_ReadDaily(QDir(ReferenceDir()).filePath(QStringLiteral("fixture_daily.csv")), days, error))
        return nullptr;
    return GraphHarness::MakeBars(days);
}

// expected[field][unit] = values by index (NaN for none), from expected/<name>.csv.
using Expected = std::map<QString, std::array<std::vector<double>, 6>>;

Expected ReadExpected(const QString& path)
{
    Expected out;
    QFile f(path);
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
        if (v.size() <= index)
            v.resize(index + 1, std::nan(""));
        v[index] = c[4].isEmpty() ? std::nan("") : c[4].toDouble();
    }
    return out;
}

// Every field of every unit against the reference's values: none where the reference
// has none, else within 1e-9 relative (absolute below magnitude 1); at most five
// failures reported per field and unit.
void CompareWithReference(const SIndicatorValues& got, const Expected& expected)
{
    ASSERT_FALSE(got.fields.empty());
    for (const auto& [field, perUnit] : got.fields) {
        const auto want = expected.find(field);
        ASSERT_NE(want, expected.end()) << "field " << qPrintable(field) << " missing in the reference";
        for (int unit = 1; unit <= 5; ++unit) {
            const std::vector<double>& g = perUnit[size_t(unit)];
            const std::vector<double>& w = want->second[size_t(unit)];
            ASSERT_EQ(g.size(), w.size()) << qPrintable(field) << " unit " << unit;
            int failures = 0;
            for (size_t i = 0; i < g.size() && failures < 5; ++i) {
                const bool has = g[i] > -DBL_MAX;
                if (std::isnan(w[i])) {
                    if (has) {
                        ADD_FAILURE() << qPrintable(field) << " unit " << unit << " item " << i << ": " << g[i]
                                      << ", the reference has none";
                        ++failures;
                    }
                    continue;
                }
                if (!has) {
                    ADD_FAILURE() << qPrintable(field) << " unit " << unit << " item " << i
                                  << ": none, the reference has " << w[i];
                    ++failures;
                    continue;
                }
                const double tolerance = 1e-9 * std::max(1.0, std::abs(w[i]));
                if (std::abs(g[i] - w[i]) > tolerance) {
                    ADD_FAILURE() << qPrintable(field) << " unit " << unit << " item " << i << ": " << g[i]
                                  << " against " << w[i];
                    ++failures;
                }
            }
        }
    }
}

class IndicatorReference : public ::testing::Test
{
protected:
    // Runs the reference over the committed replay into a temporary folder (once per
    // process, when a test first needs it); false with the script's errors otherwise.
    static bool RunReference(QString& errors)
    {
        if (!s_dir) {
            s_dir = new QTemporaryDir;
            const QString script = QDir(ReferenceDir()).filePath(QStringLiteral("indicators_reference.py"));
            QProcess run;
            run.start(QStringLiteral("python3"),
                      {script, QDir(ReferenceDir()).filePath(QStringLiteral("fixture_units.csv")), s_dir->path()});
            run.waitForFinished(240000);
            s_status = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
            s_stderr = QString::fromUtf8(run.readAllStandardError());
        }
        errors = s_stderr;
        return s_status == 0;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    static QTemporaryDir* s_dir;
    static int s_status;
    static QString s_stderr;
};

QTemporaryDir* IndicatorReference::s_dir = nullptr;
int IndicatorReference::s_status = -1;
QString IndicatorReference::s_stderr;

TEST_F(IndicatorReference, CommittedReplayIsTheBarSetsOwn)
{
    QString error;
    GraphOHLCvsDSet* bars = FixtureBars(error);
    ASSERT_NE(bars, nullptr) << qPrintable(error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("units.csv"));
    ASSERT_TRUE(IndicatorFixture_WriteUnits(*bars, path, error)) << qPrintable(error);
    bars->Release();
    EXPECT_EQ(ReadAll(path), ReadAll(QDir(ReferenceDir()).filePath(QStringLiteral("fixture_units.csv"))))
        << "regenerate with: vplot-indicators --bars fixture_daily.csv --units-out fixture_units.csv";
}

// The bar file reader of the fixture and the tool: a malformed line is named.
TEST(IndicatorFixtureFile, MalformedLinesAreNamed)
{
    struct Row
    {
        const char* name;
        const char* text;
        const char* error;
    };
    const Row rows[] = {
        {"bad header", "day,open\n", ":1: the header"},
        {"price not a number", "date,open,high,low,close,volume,shorts\n2020-01-02,1,2,1,1.5,9,\n2020-01-03,1,2,x,1,9,\n",
         ":3: low \"x\" is not a number"},
        {"bad date", "date,open,high,low,close,volume,shorts\n2020-13-02,1,2,1,1.5,9,\n", ":2: \"2020-13-02\" is no date"},
        {"missing field", "date,open,high,low,close,volume,shorts\n2020-01-02,1,2,1,1.5\n", ":2: expected 7 fields"},
        {"no bars", "date,open,high,low,close,volume,shorts\n", "holds no bars"},
    };
    QTemporaryDir dir;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = dir.filePath(QStringLiteral("bars.csv"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(r.text);
        f.close();
        std::vector<SHarnessBar> days;
        QString error;
        EXPECT_FALSE(IndicatorFixture_ReadDaily(path, days, error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(r.error))) << qPrintable(error);
    }
    // Empty prices are read as missing (the store's 0).
    const QString path = dir.filePath(QStringLiteral("good.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("date,open,high,low,close,volume,shorts\n2020-01-02,1,,1,1.5,,3\n");
    f.close();
    std::vector<SHarnessBar> days;
    QString error;
    ASSERT_TRUE(IndicatorFixture_ReadDaily(path, days, error)) << qPrintable(error);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].high, 0.0);
    EXPECT_EQ(days[0].close, 1.5);
    EXPECT_EQ(days[0].shorts, 3.0);
}

TEST_F(IndicatorReference, EveryFieldOfEveryUnit)
{
    QString errors;
    ASSERT_TRUE(RunReference(errors)) << qPrintable(errors);
    QString error;
    GraphOHLCvsDSet* bars = FixtureBars(error);
    ASSERT_NE(bars, nullptr) << qPrintable(error);
    for (const SIndicatorEntry& entry : IndicatorCatalog()) {
        SCOPED_TRACE(entry.name);
        // The indicators' values as the script computes them now; the overlays' as their
        // own script committed them (its check keeps them what it produces).
        const QString file = QString::fromLatin1(entry.name) + QStringLiteral(".csv");
        Expected expected = ReadExpected(s_dir->filePath(file));
        if (expected.empty())
            expected = ReadExpected(QDir(ReferenceDir()).filePath(QStringLiteral("expected/") + file));
        ASSERT_FALSE(expected.empty()) << "the reference has no " << entry.name;
        GraphHarness view(800, 600);
        ChartCtrl* chart = view.AddChart(IndicatorFixture_MakeChart(entry));
        bars->AddRef();
        view.LatchBars(bars);
        GraphDSeries* series = chart->GetGraphForm()->SelectDSeries(QString::fromLatin1(entry.name));
        ASSERT_NE(series, nullptr);
        const SIndicatorValues got = IndicatorFixture_Values(entry, *series);
        CompareWithReference(got, expected);
        ASSERT_FALSE(HasFatalFailure());
    }
    bars->Release();
}

// Every item's main value as its series answers it (what curve fits take), for series
// that keep their results in columns and leave the items' value y unset: the field of
// the series' name.
TEST_F(IndicatorReference, SeriesAnswerTheMainValueOfEveryItem)
{
    QString error;
    GraphOHLCvsDSet* bars = FixtureBars(error);
    ASSERT_NE(bars, nullptr) << qPrintable(error);
    for (const char* name : {"RSI", "ATR", "WmR", "CCI", "CMF", "MFI", "ADX"}) {
        SCOPED_TRACE(name);
        const SIndicatorEntry* entry = IndicatorCatalog_Find(QString::fromLatin1(name));
        ASSERT_NE(entry, nullptr);
        GraphHarness view(800, 600);
        ChartCtrl* chart = view.AddChart(IndicatorFixture_MakeChart(*entry));
        bars->AddRef();
        view.LatchBars(bars);
        GraphDSeries* series = chart->GetGraphForm()->SelectDSeries(QString::fromLatin1(name));
        ASSERT_NE(series, nullptr);
        const SIndicatorValues got = IndicatorFixture_Values(*entry, *series);
        const auto main = got.fields.find(QString::fromLatin1(name));
        ASSERT_NE(main, got.fields.end());
        size_t valued = 0;
        for (int unit = 1; unit <= 5; ++unit) {
            const auto items = series->UnitItems(unit);
            const std::vector<double>& want = main->second[size_t(unit)];
            ASSERT_EQ(items.size(), want.size()) << "unit " << unit;
            ASSERT_FALSE(items.empty());
            for (size_t i = 0; i < items.size(); ++i) {
                ASSERT_EQ(series->GetDSetValue(items[i], QString()), want[i]) << "unit " << unit << " item " << i;
                valued += want[i] > -DBL_MAX;
            }
        }
        EXPECT_GT(valued, 1000u);
    }
    bars->Release();
}

// --- the edge fixture --------------------------------------------------------------------------

// One bar of a per-unit bar file (unit,date,open,high,low,close,volume,shorts; an empty
// value is none, as the bar set replays a missing price).
struct UnitBar
{
    int unit;
    DATE date;
    double open, high, low, close, volume, shorts;
};

std::vector<UnitBar> ReadUnitBars(const QString& file)
{
    std::vector<UnitBar> bars;
    QFile f(QDir(ReferenceDir()).filePath(file));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return bars;
    QTextStream in(&f);
    in.readLine();
    auto value = [](const QString& t) { return t.isEmpty() ? kCalcNone : t.toDouble(); };
    while (!in.atEnd()) {
        const QStringList c = in.readLine().split(QLatin1Char(','));
        if (c.size() != 8)
            continue;
        const QStringList ymd = c[1].split(QLatin1Char('-'));
        if (ymd.size() != 3)
            continue;
        const COleDateTime d(ymd[0].toInt(), ymd[1].toInt(), ymd[2].toInt(), 0, 0, 0);
        bars.push_back({c[0].toInt(), DATE(d), value(c[2]), value(c[3]), value(c[4]), value(c[5]), value(c[6]),
                        value(c[7])});
    }
    return bars;
}

// The edge fixture's units are independent paths: each bar goes to the series with its
// own unit code, as the bar set hands bars over.
void FeedUnitBars(GraphDSeries& series, const std::vector<UnitBar>& bars)
{
    for (const UnitBar& b : bars)
        series.AppendOHLCvs(b.date, char16_t(b.unit), b.open, b.high, b.low, b.close, b.volume, b.shorts, 0);
}

// Every overlay series of the catalog for which the reference has edge-fixture files
// (long monotone runs, flat stretches, closes below 1, a bar without a close, a bar of
// zeros), compared as on the shared fixture.
TEST(IndicatorReferenceEdge, EveryFieldOfEveryUnit)
{
    const std::vector<UnitBar> bars = ReadUnitBars(QStringLiteral("fixture_units_edge.csv"));
    ASSERT_GT(bars.size(), 400u);
    std::set<std::string> compared;
    for (const SIndicatorEntry& entry : IndicatorCatalog()) {
        const QString file =
            QDir(ReferenceDir()).filePath(QStringLiteral("expected/%1-edge.csv").arg(QString::fromLatin1(entry.name)));
        if (!QFile::exists(file))
            continue;
        SCOPED_TRACE(entry.name);
        const Expected expected = ReadExpected(file);
        ASSERT_FALSE(expected.empty());
        GraphHarness view(800, 600);
        ChartCtrl* chart = view.AddChart(IndicatorFixture_MakeChart(entry));
        GraphDSeries* series = chart->GetGraphForm()->SelectDSeries(QString::fromLatin1(entry.name));
        ASSERT_NE(series, nullptr);
        FeedUnitBars(*series, bars);
        CompareWithReference(IndicatorFixture_Values(entry, *series), expected);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        compared.insert(entry.name);
    }
    for (const char* name : {"BB", "Keltner", "Donchian", "Chandelier", "Ichimoku", "KAMA", "SAR", "ZigZag",
                             "Reversals", "TDemark", "TDemark-Sequential"})
        EXPECT_TRUE(compared.count(name)) << name << " was not compared on the edge fixture";
}

// --- pivot records ------------------------------------------------------------------------------

// expected/PIVOT-<method>[-edge].csv: per shown unit, the records in list order with
// their from date ("YYYY-MM-DD") and fields ToDay, R3, R2, R1, P, S1, S2, S3.
struct PivotExpected
{
    QString from;
    std::map<QString, double> fields;
};

std::array<std::vector<PivotExpected>, 6> ReadPivotExpected(const QString& path)
{
    std::array<std::vector<PivotExpected>, 6> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&f);
    in.readLine();
    while (!in.atEnd()) {
        const QStringList c = in.readLine().split(QLatin1Char(','));
        const int unit = c.size() == 5 ? c[0].toInt() : 0;
        if (unit < 1 || unit > 5)
            continue;
        std::vector<PivotExpected>& v = out[size_t(unit)];
        const size_t index = c[1].toULongLong();
        if (v.size() <= index)
            v.resize(index + 1);
        v[index].from = c[2];
        v[index].fields[c[3]] = c[4].toDouble();
    }
    return out;
}

// The pivot series with all three methods on, fed by `feed`, against the reference's
// records of every shown unit: the from date, the last day of the period, every level
// (exactly 0 where the method has none).
void ComparePivots(const std::function<void(GraphHarness&, GraphDSeries&)>& feed, const char* suffix)
{
    const SIndicatorEntry entry{
        "PIVOT", [] { return static_cast<GraphDSeries*>(new GraphDSeriesPIVOT(QStringLiteral("PIVOT"), DrawStylePIVOT_Standard)); },
        {}};
    GraphHarness view(800, 600);
    ChartCtrl* chart = view.AddChart(IndicatorFixture_MakeChart(entry));
    auto* series = dynamic_cast<GraphDSeriesPIVOT*>(chart->GetGraphForm()->SelectDSeries(QStringLiteral("PIVOT")));
    ASSERT_NE(series, nullptr);
    feed(view, *series);
    series->SetCalcType(PivotMethod_Standard | PivotMethod_Fibonacci | PivotMethod_Demark);
    series->RecalcDSet(GRM_DSet, 1);
    struct Method
    {
        const char* file;
        int method;
    };
    for (const Method& m : {Method{"PIVOT-Standard", PivotMethod_Standard}, Method{"PIVOT-Fibo", PivotMethod_Fibonacci},
                            Method{"PIVOT-Demark", PivotMethod_Demark}}) {
        SCOPED_TRACE(m.file);
        const auto expected = ReadPivotExpected(QDir(ReferenceDir()).filePath(
            QStringLiteral("expected/%1%2.csv").arg(QLatin1String(m.file), QLatin1String(suffix))));
        ASSERT_TRUE(expected[1].empty());
        ASSERT_FALSE(expected[5].empty());
        for (int unit = 1; unit <= 5; ++unit) {
            const std::vector<SPivotRecord>& got = series->Records(m.method, unit);
            const std::vector<PivotExpected>& want = expected[size_t(unit)];
            ASSERT_EQ(got.size(), want.size()) << "unit " << unit;
            int failures = 0;
            for (size_t i = 0; i < got.size() && failures < 5; ++i) {
                const SPivotRecord& r = got[i];
                const PivotExpected& w = want[i];
                const std::pair<const char*, double> levels[] = {
                    {"R3", r.levels.r3}, {"R2", r.levels.r2}, {"R1", r.levels.r1}, {"P", r.levels.p},
                    {"S1", r.levels.s1}, {"S2", r.levels.s2}, {"S3", r.levels.s3}};
                bool ok = DATE_Format(Normalised2DATE(r.from), QStringLiteral("%Y-%m-%d")) == w.from &&
                          std::floor(r.to) == w.fields.at(QStringLiteral("ToDay"));
                for (const auto& [name, value] : levels) {
                    const double e = w.fields.at(QString::fromLatin1(name));
                    ok = ok && std::abs(value - e) <= 1e-9 * std::max(1.0, std::abs(e));
                }
                if (!ok) {
                    ADD_FAILURE() << "unit " << unit << " record " << i << " from " << qPrintable(w.from);
                    ++failures;
                }
            }
        }
    }
}

TEST_F(IndicatorReference, PivotRecordsOfEveryShownUnit)
{
    QString error;
    GraphOHLCvsDSet* bars = FixtureBars(error);
    ASSERT_NE(bars, nullptr) << qPrintable(error);
    ComparePivots([bars](GraphHarness& view, GraphDSeries&) { view.LatchBars(bars); }, "");
}

TEST(IndicatorReferenceEdge, PivotRecordsOfEveryShownUnit)
{
    const std::vector<UnitBar> bars = ReadUnitBars(QStringLiteral("fixture_units_edge.csv"));
    ASSERT_FALSE(bars.empty());
    ComparePivots([&bars](GraphHarness&, GraphDSeries& series) { FeedUnitBars(series, bars); }, "-edge");
}

// The point-and-figure series against the overlay reference: the bar set replays the
// fixture into the series, each unit is shown in turn (only the shown unit is computed)
// and every item's column fields are compared with expected/PFigure-<method>.csv.
// BoxSize is compared where the reference gives one (bars with a glyph): the series
// leaves 0 on the others, a value nothing reads.
TEST(PFigureReference, EveryItemOfEveryUnitPerMethod)
{
    QString error;
    GraphOHLCvsDSet* bars = FixtureBars(error);
    ASSERT_NE(bars, nullptr) << qPrintable(error);
    struct Method
    {
        const char* file;
        int calcType;
    };
    struct Field
    {
        const char* name;
        double (*value)(const PFigureItem&);
        bool onlyWhereSet;
    };
    const Field fields[] = {
        {"Column", [](const PFigureItem& i) { return i.column; }, false},
        {"Box", [](const PFigureItem& i) { return i.box; }, false},
        {"BoxPrice", [](const PFigureItem& i) { return i.boxPrice; }, false},
        {"BoxSize", [](const PFigureItem& i) { return i.boxSize; }, true},
        {"Glyph", [](const PFigureItem& i) { return double(i.glyph); }, false},
        // The item's X value: its column once it carries a glyph.
        {"X", [](const PFigureItem& i) { return i.date; }, false},
    };
    for (const Method& m : {Method{"PFigure-Traditional", PFigure_Traditional}, Method{"PFigure-Manual", PFigure_Manual},
                            Method{"PFigure-Percent", PFigure_Percent}}) {
        SCOPED_TRACE(m.file);
        const Expected expected =
            ReadExpected(QDir(ReferenceDir()).filePath(QStringLiteral("expected/%1.csv").arg(QString::fromLatin1(m.file))));
        ASSERT_EQ(expected.size(), std::size(fields));
        auto* series = new GraphDSeriesPFigure(QStringLiteral("Price"), 1);
        series->SetCalcType(m.calcType);
        bars->LoadOHLCvsDSet(series);
        for (int unit = 1; unit <= 5; ++unit) {
            series->SetPUnits(unit);
            series->RecalcDSet(GRM_DSet, 1);
            ASSERT_EQ(series->ComputedUnit(), unit);
            const auto items = series->UnitItems<PFigureItem>(unit);
            size_t glyphs = 0;
            for (const Field& f : fields) {
                const auto want = expected.find(QString::fromLatin1(f.name));
                ASSERT_NE(want, expected.end()) << f.name;
                const std::vector<double>& w = want->second[size_t(unit)];
                ASSERT_EQ(items.size(), w.size()) << f.name << " unit " << unit;
                int failures = 0;
                size_t i = 0;
                for (const PFigureItem* item : items) {
                    const double g = f.value(*item);
                    const bool has = g > -DBL_MAX;
                    const size_t at = i++;
                    if (failures >= 5)
                        break;
                    if (std::isnan(w[at])) {
                        if (has && !f.onlyWhereSet) {
                            ADD_FAILURE() << f.name << " unit " << unit << " item " << at << ": " << g
                                          << ", the reference has none";
                            ++failures;
                        }
                        continue;
                    }
                    if (!has || std::abs(g - w[at]) > 1e-9 * std::max(1.0, std::abs(w[at]))) {
                        ADD_FAILURE() << f.name << " unit " << unit << " item " << at << ": "
                                      << (has ? QString::number(g, 'g', 17) : QStringLiteral("none")).toStdString()
                                      << " against " << w[at];
                        ++failures;
                    }
                    glyphs += f.name == std::string_view("Glyph") && w[at] != 0.0;
                }
            }
            EXPECT_GT(glyphs, 0u) << "unit " << unit;
        }
        series->Release();
    }
    bars->Release();
}

}   // namespace IndicatorReferenceTest
