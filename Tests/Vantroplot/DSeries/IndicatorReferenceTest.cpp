// Every indicator of the catalog against the independent reference: the Python script
// under reference/ (written from the indicators' definitions by someone who has not read
// this code) computes each field of each unit from the committed per-unit replay of the
// fixture; the series computes the same from the same bars through the real bar set.
// Every item of every unit is compared, warm-up included: no value where the reference
// has none, else within 1e-9 relative (absolute below magnitude 1).
#include "Vantroplot/IndicatorFixture.h"

#include "ObjectModel/ChartCtrlBase.h"
#include "ObjectModel/GraphForm.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <gtest/gtest.h>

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

class IndicatorReference : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        const QString script = QDir(ReferenceDir()).filePath(QStringLiteral("indicators_reference.py"));
        QProcess run;
        run.start(QStringLiteral("python3"),
                  {script, QDir(ReferenceDir()).filePath(QStringLiteral("fixture_units.csv")), s_dir->path()});
        run.waitForFinished(120000);
        s_status = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
        s_stderr = QString::fromUtf8(run.readAllStandardError());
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
    std::vector<SHarnessBar> days;
    QString error;
    ASSERT_TRUE(IndicatorFixture_ReadDaily(QDir(ReferenceDir()).filePath(QStringLiteral("fixture_daily.csv")), days,
                                           error))
        << qPrintable(error);
    GraphOHLCvsDSet* bars = GraphHarness::MakeBars(days);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("units.csv"));
    ASSERT_TRUE(IndicatorFixture_WriteUnits(*bars, path, error)) << qPrintable(error);
    bars->Release();
    EXPECT_EQ(ReadAll(path), ReadAll(QDir(ReferenceDir()).filePath(QStringLiteral("fixture_units.csv"))))
        << "regenerate with: vplot-indicators --bars fixture_daily.csv --units-out fixture_units.csv";
}

TEST_F(IndicatorReference, EveryFieldOfEveryUnit)
{
    ASSERT_EQ(s_status, 0) << qPrintable(s_stderr);
    std::vector<SHarnessBar> days;
    QString error;
    ASSERT_TRUE(IndicatorFixture_ReadDaily(QDir(ReferenceDir()).filePath(QStringLiteral("fixture_daily.csv")), days,
                                           error));
    GraphOHLCvsDSet* bars = GraphHarness::MakeBars(days);
    for (const SIndicatorEntry& entry : IndicatorCatalog()) {
        SCOPED_TRACE(entry.name);
        const Expected expected = ReadExpected(s_dir->filePath(QString::fromLatin1(entry.name) + QStringLiteral(".csv")));
        ASSERT_FALSE(expected.empty()) << "the reference has no " << entry.name;
        GraphHarness view(800, 600);
        ChartCtrlBase* chart = view.AddChart(IndicatorFixture_MakeChart(entry));
        bars->AddRef();
        view.LatchBars(bars);
        GraphDSeries* series = chart->GetGraphForm()->SelectDSeries(QString::fromLatin1(entry.name));
        ASSERT_NE(series, nullptr);
        const SIndicatorValues got = IndicatorFixture_Values(entry, *series);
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
    bars->Release();
}

}   // namespace IndicatorReferenceTest
