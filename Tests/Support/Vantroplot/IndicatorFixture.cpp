/*
 * Turns a text file of daily bars into harness bars, writes a bar set of several units back as
 * text, and collects what the indicator series compute, item by item, for comparison by name. A
 * catalog ties a series name to a maker, a list of fields and, where needed, a configuring step.
 * An entry goes first to IndicatorFixture_MakeChart, which builds a chart around the series, and
 * later to IndicatorFixture_Values, which recalculates that series and reads its fields for units
 * 1 to 5. The readers cast the series to its concrete class without a check, so an entry must be
 * used with a series from its own maker.
 */
#include "Vantroplot/IndicatorFixture.h"
#include "Calc/CalcNone.h"

#include "DSeries/GraphDSeriesBands.h"
#include "DSeries/GraphDSeriesKAMA.h"
#include "DSeries/GraphDSeriesMAMA.h"
#include "DSeries/GraphDSeriesMAverages.h"
#include "DSeries/GraphDSeriesTDMA.h"
#include "Labels/GraphLabelMAverages.h"
#include "ObjectModel/VantroplotCodes.h"
#include "DSeries/GraphDSeriesIchimoku.h"
#include "DSeries/GraphDSeriesDeviationSlope.h"
#include "DSeries/GraphDSeriesMACD.h"
#include "DSeries/GraphDSeriesMSA.h"
#include "DSeries/GraphDSeriesMomentum.h"
#include "DSeries/GraphDSeriesPatterns.h"
#include "DSeries/GraphDSeriesPriceChange.h"
#include "DSeries/GraphDSeriesRSI.h"
#include "DSeries/GraphDSeriesRange.h"
#include "DSeries/GraphDSeriesTDemark.h"
#include "DSeries/GraphDSeriesTrend.h"
#include "DSeries/GraphDSeriesVolume.h"
#include "DSeries/GraphDSeriesVolumeFlow.h"
#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphAxisLinear.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "ObjectModel/GraphForm.h"
#include "Labels/GraphLabelDemark.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>
#include <cmath>
#include <memory>
#include <string>

namespace IndicatorFixture_detail {

// A series that only records what the bar set replays into it.
class ReplayCapture : public GraphDSeries
{
public:
    ReplayCapture() : GraphDSeries(QStringLiteral("Capture"), 1, 1, 0) {}
    // One replayed bar. The unit is kept with it because bars of different units arrive through
    // the same call and end in one list.
    struct Bar
    {
        DATE date;
        char16_t unit;
        double open, high, low, close, volume, shorts;
    };
    // Appends in the order of the calls, which therefore becomes the row order of the file
    // IndicatorFixture_WriteUnits produces. The last argument is not recorded.
    void AppendOHLCvs(DATE date, char16_t unit, double open, double high, double low, double close, double volume,
                      double shorts, int) override
    {
        bars.push_back({date, unit, open, high, low, close, volume, shorts});
    }
    std::vector<Bar> bars;
};

QString number(double v)
{
    // A missing value becomes an empty field, which parseNumber reads back as 0.0. Other values
    // take the shortest text that converts back to the same double, so 0.1 is written as 0.1 and
    // nothing is lost by rounding.
    if (!Calc_Has(v))
        return QString();
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

bool parseNumber(const QString& text, double& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        out = 0.0;   // the store's missing value
        return true;
    }
    // Qt's conversion also accepts the words inf and nan, so the finite check is needed to refuse
    // them. On failure the content of out is of no use to the caller; the return value decides.
    bool ok = false;
    out = t.toDouble(&ok);
    return ok && std::isfinite(out);
}

double signalOf(GraphDSeries& s, const GraphDSet* item, const char*)
{
    // Reached from IndicatorFixture_Values for entries with signalLine set, so that flag may be
    // given only to a series derived from GraphDSeriesSignal. The field name is ignored.
    return static_cast<const GraphDSeriesSignal&>(s).SignalValue(item);
}

double rsiOf(GraphDSeries& s, const GraphDSet* item, const char*)
{
    // Serves both the RSI and the StochRSI entry, whose makers build the same class with different
    // calculation types.
    return static_cast<const GraphDSeriesRSI&>(s).RSIValue(item);
}

double stochRsiOf(GraphDSeries& s, const GraphDSet* item, const char*)
{
    return static_cast<const GraphDSeriesRSI&>(s).StochRSIValue(item);
}

}   // namespace IndicatorFixture_detail

bool IndicatorFixture_ReadDaily(const QString& path, std::vector<SHarnessBar>& days, QString& error)
{
    using namespace IndicatorFixture_detail;
    QFile file(path);
    // A file that cannot be opened leaves days as the caller passed it. Once it is open, days is
    // cleared, and a later error returns false with the rows read so far still in it, so the list
    // counts only when the result is true.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("%1: cannot be read").arg(path);
        return false;
    }
    QTextStream in(&file);
    int line = 0;
    days.clear();
    while (!in.atEnd()) {
        const QString text = in.readLine();
        ++line;
        // The header must be the very first line, apart from letter case and outer blanks; a blank
        // line before it is an error. It fixes the column order the rest of the loop relies on.
        if (line == 1) {
            if (text.trimmed().toLower() != QLatin1String("date,open,high,low,close,volume,shorts")) {
                error = QStringLiteral("%1:1: the header must be date,open,high,low,close,volume,shorts").arg(path);
                return false;
            }
            continue;
        }
        // Blank lines are skipped but have been counted, so the number in an error message is the
        // one an editor shows.
        if (text.trimmed().isEmpty())
            continue;
        // The split keeps empty parts, so a row with missing values still has its seven fields:
        // 2024-03-05,1,2,0.5,1.5,, gives empty texts for volume and shorts, and both become 0.0.
        const QStringList f = text.split(QLatin1Char(','));
        if (f.size() != 7) {
            error = QStringLiteral("%1:%2: expected 7 fields, found %3").arg(path).arg(line).arg(f.size());
            return false;
        }
        const QDate d = QDate::fromString(f[0].trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) {
            error = QStringLiteral("%1:%2: \"%3\" is no date (YYYY-MM-DD)").arg(path).arg(line).arg(f[0]);
            return false;
        }
        SHarnessBar bar{};
        // The time of day stays zero, so the resulting date is a whole number and equals the
        // floored dates used elsewhere in the harness.
        SYSTEMTIME st{};
        st.wYear = uint16_t(d.year());
        st.wMonth = uint16_t(d.month());
        st.wDay = uint16_t(d.day());
        SystemTimeToVariantTime(&st, &bar.date);
        // Both arrays follow the column order of the header. Index k belongs to field k + 1,
        // because field 0 is the date; a new column has to be added to both arrays, the header
        // text and the field count.
        double* values[] = {&bar.open, &bar.high, &bar.low, &bar.close, &bar.volume, &bar.shorts};
        static const char* names[] = {"open", "high", "low", "close", "volume", "shorts"};
        for (int k = 0; k < 6; ++k) {
            if (!parseNumber(f[k + 1], *values[k])) {
                error = QStringLiteral("%1:%2: %3 \"%4\" is not a number").arg(path).arg(line).arg(
                    QString::fromLatin1(names[k]), f[k + 1]);
                return false;
            }
        }
        days.push_back(bar);
    }
    // An empty file and one with just a header both end here, so a true result means at least one
    // bar.
    if (days.empty()) {
        error = QStringLiteral("%1: holds no bars").arg(path);
        return false;
    }
    return true;
}

bool IndicatorFixture_WriteUnits(const GraphOHLCvsDSet& bars, const QString& path, QString& error)
{
    using namespace IndicatorFixture_detail;
    // Made with new because it is reference counted: the Release on either way out gives up the
    // one reference held here. Replaying calls AppendOHLCvs, and the rows are written afterwards
    // from the recorded bars.
    auto* capture = new ReplayCapture;
    bars.LoadOHLCvsDSet(capture);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        error = QStringLiteral("%1: cannot be written").arg(path);
        capture->Release();
        return false;
    }
    QTextStream out(&file);
    // The columns ReadDaily expects, with the unit in front. Because of that extra column the file
    // is not itself an input for ReadDaily.
    out << "unit,date,open,high,low,close,volume,shorts\n";
    for (const ReplayCapture::Bar& b : capture->bars) {
        SYSTEMTIME st{};
        VariantTimeToSystemTime(std::floor(b.date), &st);
        // Padded with zeros to the form ReadDaily parses, so 5 March 2024 reads 2024-03-05 and the
        // texts of one unit sort by date.
        const QString date = QString::asprintf("%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
        out << GraphDSeries_UnitCode(b.unit) << ',' << date << ',' << number(b.open) << ',' << number(b.high) << ','
            << number(b.low) << ',' << number(b.close) << ',' << number(b.volume) << ',' << number(b.shorts) << '\n';
    }
    capture->Release();
    return true;
}

// A field kept in the columns of a trend or range series.
template <class Series, size_t Field>
SIndicatorField columnField(const char* name)
{
    // The column number is a template argument, so the lambda captures nothing and can serve as a
    // plain function pointer. The second slot, the reader that needs just the item, stays null,
    // and gather then calls this one with the series as well.
    return {name, nullptr,
            [](GraphDSeries& s, const GraphDSet* i, const char*) { return static_cast<Series&>(s).Field(i, Field); }};
}

std::vector<SIndicatorField> tdemarkFields()
{
    // Shared by the two TDemark entries, which read the same six columns and differ in the mode
    // their counts are made in.
    return {columnField<GraphDSeriesTDemark, TD_BuySetup>("BuySetup"),
            columnField<GraphDSeriesTDemark, TD_SellSetup>("SellSetup"),
            columnField<GraphDSeriesTDemark, TD_BuyCountdown>("BuyCountdown"),
            columnField<GraphDSeriesTDemark, TD_SellCountdown>("SellCountdown"),
            columnField<GraphDSeriesTDemark, TD_BuyCombo>("BuyCombo"),
            columnField<GraphDSeriesTDemark, TD_SellCombo>("SellCombo")};
}

// The style is a template argument because a catalog maker takes no arguments. The tag chosen here
// has to equal the entry's name, since IndicatorFixture_MakeChart names the value axis after the
// entry.
template <CalcStyleSTO_e Style>
GraphDSeries* makeSTO()
{
    const char* tag = Style == CalcStyleSTO_Full ? "STO" : Style == CalcStyleSTO_Fast ? "STO-Fast" : "STO-Slow";
    auto* s = new GraphDSeriesSTO(QString::fromLatin1(tag), DrawStyleSTO_Lines);
    s->SetCalcType(Style);
    return s;
}

std::vector<SIndicatorField> stoFields()
{
    // The three stochastic entries list the same seven columns, whichever style the series was set
    // to, so a style is checked on its intermediate lines too.
    return {columnField<GraphDSeriesSTO, STO_RawK>("RawK"),   columnField<GraphDSeriesSTO, STO_FastK>("FastK"),
            columnField<GraphDSeriesSTO, STO_FastD>("FastD"), columnField<GraphDSeriesSTO, STO_SlowK>("SlowK"),
            columnField<GraphDSeriesSTO, STO_SlowD>("SlowD"), columnField<GraphDSeriesSTO, STO_FullK>("FullK"),
            columnField<GraphDSeriesSTO, STO_FullD>("FullD")};
}

// An average of a multiple-average overlay by its reference name: "Short<p>" and
// "Long<p>" (the MMA groups) or "MA<p>" (Rainbow), the periods p.
double averageNamed(GraphDSeries& s, const GraphDSet* item, const char* field)
{
    // The name is taken apart again to find the average: Long30 gives group 1 and 30 periods,
    // Short12 gives group 0 and 12, and MA55 gives group 0 and 55. Anything that does not start
    // with Long counts as group 0.
    const QString name = QString::fromLatin1(field);
    const int group = name.startsWith(QLatin1String("Long")) ? 1 : 0;
    // Works on a copy, because remove changes the string it is called on. Stripping the leading
    // letters of Short12 leaves 12; a name without digits gives 0.
    const int periods = QString(name).remove(QRegularExpression(QStringLiteral("^[A-Za-z]+"))).toInt();
    const auto& set = static_cast<GraphDSeriesAverageSet&>(s);
    // The list is fetched for the unit of the item, and the position found in it is the index
    // AverageValue expects, so both must use the same list. A period that the series does not hold
    // ends in kCalcNone rather than in a neighbour's value.
    const std::vector<SOverlayAverage>& list = set.Averages(item->unit);
    for (size_t k = 0; k < list.size(); ++k)
        if (list[k].group == group && list[k].periods == periods)
            return set.AverageValue(item, k);
    return kCalcNone;
}

// Names of `periods` with a prefix, kept for the life of the process.
std::vector<SIndicatorField> averageFields(const char* prefix, const std::vector<int>& periods)
{
    // The fields hold bare pointers into these strings. Each string has its own allocation, so
    // growth of the vector moves the owners and not the characters; with strings stored directly,
    // short ones would move along and leave the earlier pointers dangling.
    static std::vector<std::unique_ptr<std::string>> names;
    std::vector<SIndicatorField> out;
    for (int p : periods) {
        // The number is appended in decimal without padding, the form averageNamed parses: prefix
        // Short and period 3 make Short3. A second call with the same periods adds new strings and
        // leaves the earlier ones untouched.
        names.push_back(std::make_unique<std::string>(prefix + std::to_string(p)));
        out.push_back({names.back()->c_str(), nullptr, averageNamed});
    }
    return out;
}

// The default lists "3,5,8,10,12,15" and "30,35,40,45,50,60".
std::vector<SIndicatorField> mmaFields()
{
    // Twelve fields, the short group first. The periods must agree with the defaults of the
    // series, because averageNamed looks them up by number and reports a missing value for one it
    // cannot find.
    std::vector<SIndicatorField> out = averageFields("Short", {3, 5, 8, 10, 12, 15});
    for (const SIndicatorField& f : averageFields("Long", {30, 35, 40, 45, 50, 60}))
        out.push_back(f);
    return out;
}

// The default rainbow, 3 .. 100 growing by 5 %: 3 to 32 by 1, 34 to 52 by 2, 55 to 73
// by 3, 77 to 93 by 4, and 98 (worked out by hand from the growth rule).
std::vector<SIndicatorField> rainbowFields()
{
    // Makes 53 names from MA3 to MA98: 30 in steps of 1, then 10, 7 and 5 in the wider steps, and
    // the last one alone. They are spelled out instead of computed, so an error in the series' own
    // growth rule shows up as a missing average.
    std::vector<int> periods;
    for (int p = 3; p <= 32; ++p)
        periods.push_back(p);
    for (int p = 34; p <= 52; p += 2)
        periods.push_back(p);
    for (int p = 55; p <= 73; p += 3)
        periods.push_back(p);
    for (int p = 77; p <= 93; p += 4)
        periods.push_back(p);
    periods.push_back(98);
    return averageFields("MA", periods);
}

// The exponential form, chosen as the user does: the label's context command.
void mmaExponential(GraphDSeries& s)
{
    // This first calculation is run for its side effect: with no label there is nothing to send
    // the command to, and the series would keep its default averages. IndicatorFixture_Values
    // recalculates after configuring, so the gathered values are those of the exponential form.
    s.RecalcDSet(GRM_DSet, 1);   // makes the label
    if (GraphLabelMMA* label = static_cast<GraphDSeriesMMA&>(s).MMALabel())
        label->OnLabelContextRange(ID_MMAExponential);
}

// Shortens the readers below. The PPO entry uses them too, so its series has to be a
// GraphDSeriesMACD as well.
GraphDSeriesMACD& macd(GraphDSeries& s)
{
    return static_cast<GraphDSeriesMACD&>(s);
}

// A result column of a series that keeps them in columns.
template <class Series, size_t K>
SIndicatorField result(const char* name)
{
    // The counterpart of columnField for classes that answer through Result instead of Field. K is
    // again a template argument, which keeps the lambda free of captures.
    return {name, nullptr,
            [](GraphDSeries& s, const GraphDSet* i, const char*) { return static_cast<const Series&>(s).Result(i, K); }};
}

// The fields of the EMA-difference oscillators, named as their value answers.
std::vector<SIndicatorField> emaDifferenceFields(const char* line, const char* signal)
{
    // The two names passed in are what separates the MACD entry from the PPO entry; the readers
    // are the same. The crossing and its age are converted to double so that they fit the
    // signature the other fields have.
    return {
        {"FastEMA", nullptr, [](GraphDSeries& s, const GraphDSet* i, const char*) { return macd(s).Fast(i); }},
        {"SlowEMA", nullptr, [](GraphDSeries& s, const GraphDSet* i, const char*) { return macd(s).Slow(i); }},
        {line, nullptr, [](GraphDSeries& s, const GraphDSet* i, const char*) { return macd(s).Line(i); }},
        {signal, nullptr, [](GraphDSeries& s, const GraphDSet* i, const char*) { return macd(s).Signal(i); }},
        {"Smoothed", nullptr, [](GraphDSeries& s, const GraphDSet* i, const char*) { return macd(s).Smoothed(i); }},
        {"BoS", nullptr, [](GraphDSeries& s, const GraphDSet* i, const char*) { return double(macd(s).Crossing(i)); }},
        {"BoSage", nullptr,
         [](GraphDSeries& s, const GraphDSet* i, const char*) { return double(macd(s).CrossingAge(i)); }},
    };
}

// The fields of a momentum oscillator: its result columns and, with crossings, BoS.
std::vector<SIndicatorField> momentumFields(const SMomentumDesc& desc)
{
    // One reader serves the whole list: gather hands the field's name back to it, and Value looks
    // the column up by that name. The names therefore have to match the description exactly and
    // stay alive as long as the catalog.
    std::vector<SIndicatorField> out;
    for (const char* column : desc.columns)
        out.push_back({column, nullptr, [](GraphDSeries& s, const GraphDSet* i, const char* f) {
                           return static_cast<GraphDSeriesMomentum&>(s).Value(i, f);
                       }});
    // A series whose description declares no crossing gets no BoS field, so Crossing is not asked
    // for it.
    if (desc.crossing != EMomentumCrossing::None)
        out.push_back({"BoS", nullptr, [](GraphDSeries& s, const GraphDSet* i, const char*) {
                           return double(static_cast<GraphDSeriesMomentum&>(s).Crossing(i));
                       }});
    return out;
}

template <class Series>
SIndicatorEntry momentumEntry()
{
    // The type text of the description is the entry's name and the series' tag at once, which
    // keeps the two equal. The maker asks StaticDesc again instead of using the local reference,
    // so it captures nothing.
    const SMomentumDesc& desc = Series::StaticDesc();
    return {desc.type,
            [] { return static_cast<GraphDSeries*>(new Series(QString::fromLatin1(Series::StaticDesc().type), 1)); },
            momentumFields(desc), desc.signalLineBase};
}

const std::vector<SIndicatorEntry>& IndicatorCatalog()
{
    using namespace IndicatorFixture_detail;
    // Built on the first call and kept until the process ends, so references and pointers to its
    // entries stay valid. An entry holds its name, maker and fields, then optionally the
    // signal-line flag and the configuring step. A field fills one of two reader slots: the second
    // position for readers that need just the item, the third for those that need the series.
    static const std::vector<SIndicatorEntry> catalog = {
        {"RSI",
         [] { return static_cast<GraphDSeries*>(new GraphDSeriesRSI(QStringLiteral("RSI"), CalcTypeRSI_RSI, DrawStyleRSI_RSI)); },
         {{"RSI", nullptr, rsiOf}},
         true},
        {"StochRSI",
         [] {
             // The class is the one the RSI entry uses; the calculation type makes the difference.
             // The signal-line flag is left out, so IndicatorFixture_Values makes no signal passes
             // for this entry.
             return static_cast<GraphDSeries*>(
                 new GraphDSeriesRSI(QStringLiteral("StochRSI"), CalcTypeRSI_StochRSI, DrawStyleRSI_StochRSI));
         },
         {{"RSI", nullptr, rsiOf}, {"StochRSI", nullptr, stochRsiOf}}},
        {"MACD", [] { return static_cast<GraphDSeries*>(new GraphDSeriesMACD(QStringLiteral("MACD"), 1)); },
         emaDifferenceFields("MACD", "MACDsignal")},
        {"PPO", [] { return static_cast<GraphDSeries*>(new GraphDSeriesPPO(QStringLiteral("PPO"), 1)); },
         emaDifferenceFields("PPO", "PPOsignal")},
        {"ADX",
         [] { return static_cast<GraphDSeries*>(new GraphDSeriesADX(QStringLiteral("ADX"), CalcTypeADX_ADX, DrawStyleADX_Lines)); },
         {columnField<GraphDSeriesADX, ADX_TR>("TR"), columnField<GraphDSeriesADX, ADX_ATR>("ATR"),
          columnField<GraphDSeriesADX, ADX_DMplus>("DMplus"), columnField<GraphDSeriesADX, ADX_DMminus>("DMminus"),
          columnField<GraphDSeriesADX, ADX_DIplus>("DIplus"), columnField<GraphDSeriesADX, ADX_DIminus>("DIminus"),
          columnField<GraphDSeriesADX, ADX_ADX>("ADX")}},
        {"ATR", [] { return static_cast<GraphDSeries*>(new GraphDSeriesATR(QStringLiteral("ATR"), DrawStyleATR_Line)); },
         {columnField<GraphDSeriesATR, ATR_ATR>("ATR")},
         true},
        {"VORTEX",
         [] { return static_cast<GraphDSeries*>(new GraphDSeriesVORTEX(QStringLiteral("VORTEX"), DrawStyleVORTEX_Lines)); },
         {columnField<GraphDSeriesVORTEX, VTX_TR>("TR"), columnField<GraphDSeriesVORTEX, VTX_VIplus>("VIplus"),
          columnField<GraphDSeriesVORTEX, VTX_VIminus>("VIminus")}},
        {"STO", makeSTO<CalcStyleSTO_Full>, stoFields()},
        {"STO-Fast", makeSTO<CalcStyleSTO_Fast>, stoFields()},
        {"STO-Slow", makeSTO<CalcStyleSTO_Slow>, stoFields()},
        {"WmR", [] { return static_cast<GraphDSeries*>(new GraphDSeriesWmR(QStringLiteral("WmR"), DrawStyleWilliams_Line)); },
         {columnField<GraphDSeriesWmR, 0>("WmR")},
         true},
        {"CCI", [] { return static_cast<GraphDSeries*>(new GraphDSeriesCCI(QStringLiteral("CCI"), DrawStyleCCI_Line)); },
         {columnField<GraphDSeriesCCI, CCI_TP>("TP"), columnField<GraphDSeriesCCI, CCI_CCI>("CCI")},
         true},
        momentumEntry<GraphDSeriesPVO>(),
        momentumEntry<GraphDSeriesPMO>(),
        momentumEntry<GraphDSeriesTRIX>(),
        momentumEntry<GraphDSeriesROC>(),
        momentumEntry<GraphDSeriesKST>(),
        momentumEntry<GraphDSeriesRatio>(),
        momentumEntry<GraphDSeriesCoppock>(),
        momentumEntry<GraphDSeriesTSI>(),
        // The volume-flow series keep their results in per-unit columns.
        {"Chaikin",
         [] {
             return static_cast<GraphDSeries*>(new GraphDSeriesChaikin(
                 QStringLiteral("Chaikin"), CalcTypeChaikin_Default, DrawStyleChaikin_Default));
         },
         {result<GraphDSeriesChaikin, GraphDSeriesChaikin::ADL>("ADL"),
          result<GraphDSeriesChaikin, GraphDSeriesChaikin::Osc>("Chaikin")}},
        {"CMF",
         [] {
             return static_cast<GraphDSeries*>(
                 new GraphDSeriesCMF(QStringLiteral("CMF"), CalcTypeCMF_Default, DrawStyleCMF_Default));
         },
         {result<GraphDSeriesCMF, GraphDSeriesCMF::MFV>("MFV"), result<GraphDSeriesCMF, GraphDSeriesCMF::CMF>("CMF")},
         true},
        {"MFI",
         [] {
             return static_cast<GraphDSeries*>(
                 new GraphDSeriesMFI(QStringLiteral("MFI"), CalcTypeMFI_Default, DrawStyleMFI_Default));
         },
         {result<GraphDSeriesMFI, GraphDSeriesMFI::MFI>("MFI")},
         true},
        {"OBV", [] { return static_cast<GraphDSeries*>(new GraphDSeriesOBV(QStringLiteral("OBV"), DrawStyleOBV_Default)); },
         {result<GraphDSeriesOBV, GraphDSeriesOBV::OBV>("OBV")},
         true},
        {"EFI", [] { return static_cast<GraphDSeries*>(new GraphDSeriesEFI(QStringLiteral("EFI"), DrawStyleEFI_Default)); },
         {result<GraphDSeriesEFI, GraphDSeriesEFI::Force>("Force"), result<GraphDSeriesEFI, GraphDSeriesEFI::EFI>("EFI")}},
        {"Aroon",
         [] { return static_cast<GraphDSeries*>(new GraphDSeriesAroon(QStringLiteral("Aroon"), DrawStyleAroon_UpDown)); },
         {result<GraphDSeriesAroon, GraphDSeriesAroon::Up>("AroonHi"),
          result<GraphDSeriesAroon, GraphDSeriesAroon::Down>("AroonLo"),
          result<GraphDSeriesAroon, GraphDSeriesAroon::Osc>("AroonDiff"),
          {"BoS", [](const GraphDSet* i) { return double(static_cast<const AroonItem*>(i)->bos); }},
          {"BoSage", [](const GraphDSet* i) { return double(static_cast<const AroonItem*>(i)->bosAge); }}}},
        {"Volume",
         [] { return static_cast<GraphDSeries*>(new GraphDSeriesVolume(QStringLiteral("Volume"), DrawStyleVolume_Bars)); },
         {{"Volume", [](const GraphDSet* i) { return static_cast<const VolumeItem*>(i)->volume; }}}},
        {"Shorts",
         [] { return static_cast<GraphDSeries*>(new GraphDSeriesShorts(QStringLiteral("Shorts"), DrawStyleShorts_Bars)); },
         {{"Shorts", [](const GraphDSet* i) { return static_cast<const ShortsItem*>(i)->shorts; }},
          {"Delta", nullptr,
           [](GraphDSeries& s, const GraphDSet* i, const char*) { return static_cast<const GraphDSeriesShorts&>(s).Change(i); }}}},
        // Band and channel overlays of the price pane (reference: overlays_reference.py).
        {"BB", [] { return static_cast<GraphDSeries*>(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands)); },
         {columnField<GraphDSeriesBB, BB_Upper>("BB+"), columnField<GraphDSeriesBB, BB_SMA>("BBsma"),
          columnField<GraphDSeriesBB, BB_Lower>("BB-")}},
        {"Keltner",
         [] { return static_cast<GraphDSeries*>(new GraphDSeriesKeltner(QStringLiteral("Keltner"), DrawStyleKeltner_Channels)); },
         {columnField<GraphDSeriesKeltner, Keltner_EMA>("EMA"), columnField<GraphDSeriesKeltner, Keltner_ATR>("ATR"),
          columnField<GraphDSeriesKeltner, Keltner_Upper>("KeltnerHi"),
          columnField<GraphDSeriesKeltner, Keltner_Lower>("KeltnerLo")}},
        {"Donchian",
         [] { return static_cast<GraphDSeries*>(new GraphDSeriesDonchian(QStringLiteral("Donchian"), DrawStyleDonchian_Channel)); },
         {columnField<GraphDSeriesDonchian, Donchian_Upper>("DChi"), columnField<GraphDSeriesDonchian, Donchian_Mean>("DC"),
          columnField<GraphDSeriesDonchian, Donchian_Lower>("DClo")}},
        {"Chandelier",
         [] {
             // The ATR field of this entry reads the column of the long side, Chandelier_ATRLong.
             return static_cast<GraphDSeries*>(new GraphDSeriesChandelier(
                 QStringLiteral("Chandelier"), CalcTypeChandelier_Both, CalcTypeChandelier_Both));
         },
         {columnField<GraphDSeriesChandelier, Chandelier_TR>("TR"),
          columnField<GraphDSeriesChandelier, Chandelier_ATRLong>("ATR"),
          columnField<GraphDSeriesChandelier, Chandelier_Long>("Long"),
          columnField<GraphDSeriesChandelier, Chandelier_Short>("Short")}},
        {"Ichimoku",
         [] { return static_cast<GraphDSeries*>(new GraphDSeriesIchimoku(QStringLiteral("Ichimoku"), DrawStyleIchimoku_Cloud)); },
         {columnField<GraphDSeriesIchimoku, Ichimoku_Tenkan>("TenkanSen"),
          columnField<GraphDSeriesIchimoku, Ichimoku_Kijun>("KijunSen"),
          columnField<GraphDSeriesIchimoku, Ichimoku_Chikou>("Chikou"),
          columnField<GraphDSeriesIchimoku, Ichimoku_SenkouA>("SenkouA"),
          columnField<GraphDSeriesIchimoku, Ichimoku_SenkouB>("SenkouB")}},
        // Pattern overlays of the price pane (same reference script).
        {"SAR", [] { return static_cast<GraphDSeries*>(new GraphDSeriesSAR(QStringLiteral("SAR"), DrawStyleSAR_Dots)); },
         {columnField<GraphDSeriesSAR, SAR_SAR>("SAR"), columnField<GraphDSeriesSAR, SAR_Trend>("AoB")}},
        {"ZigZag",
         [] { return static_cast<GraphDSeries*>(new GraphDSeriesZigZag(QStringLiteral("ZigZag"), DrawStyleZigZag_Line)); },
         {columnField<GraphDSeriesZigZag, ZZ_Value>("ZigZag")}},
        {"Reversals",
         [] {
             return static_cast<GraphDSeries*>(
                 new GraphDSeriesReversals(QStringLiteral("Reversals"), DrawStyleReversals_Ellipses));
         },
         {columnField<GraphDSeriesReversals, RV_Pattern>("Pattern"),
          columnField<GraphDSeriesReversals, RV_Bullish>("Bullish"),
          columnField<GraphDSeriesReversals, RV_Body>("Body"), columnField<GraphDSeriesReversals, RV_Upper>("Upper"),
          columnField<GraphDSeriesReversals, RV_Lower>("Lower"), columnField<GraphDSeriesReversals, RV_Range>("Range")}},
        // The adaptive-average overlay of the price pane (same reference script).
        {"KAMA", [] { return static_cast<GraphDSeries*>(new GraphDSeriesKAMA(QStringLiteral("KAMA"), DrawStyleKAMA_Line)); },
         {columnField<GraphDSeriesKAMA, KAMA_KAMA>("KAMA"), columnField<GraphDSeriesKAMA, KAMA_ER>("ER")}},
        {"TDemark",
         [] { return static_cast<GraphDSeries*>(new GraphDSeriesTDemark(QStringLiteral("TDemark"), DrawStyleTDemark_Tags)); },
         tdemarkFields()},
        // The same counts in the Sequential mode (the label's command, as a user picks it).
        {"TDemark-Sequential",
         [] {
             // The maker builds a series in its default mode; the tag alone differs from the plain
             // TDemark entry. The mode changes later, in the configuring step.
             return static_cast<GraphDSeries*>(
                 new GraphDSeriesTDemark(QStringLiteral("TDemark-Sequential"), DrawStyleTDemark_Tags));
         },
         tdemarkFields(), false,
         [](GraphDSeries& s) {
             // Called before the first recalculation in IndicatorFixture_Values, so the counts are
             // made in the new mode from the start. Without a label the command is skipped and the
             // mode stays as it was.
             if (GraphLabelTDemark* label = static_cast<GraphDSeriesTDemark&>(s).TDemarkLabel(true))
                 label->OnLabelContextRange(ID_TDemarkSequential);
         }},
        // The other moving-average overlays of the price pane (same reference script).
        {"MAMA", [] { return static_cast<GraphDSeries*>(new GraphDSeriesMAMA(QStringLiteral("MAMA"), DrawStyleMAMA_Lines)); },
         {columnField<GraphDSeriesMAMA, MAMA_MAMA>("MAMA"), columnField<GraphDSeriesMAMA, MAMA_FAMA>("FAMA"),
          columnField<GraphDSeriesMAMA, MAMA_Code>("SignalCode"), columnField<GraphDSeriesMAMA, MAMA_Age>("SignalAge")}},
        {"MMA", [] { return static_cast<GraphDSeries*>(new GraphDSeriesMMA(QStringLiteral("MMA"), DrawStyleMMA_Lines)); },
         mmaFields()},
        {"MMA-EMA", [] { return static_cast<GraphDSeries*>(new GraphDSeriesMMA(QStringLiteral("MMA-EMA"), DrawStyleMMA_Lines)); },
         mmaFields(), false, mmaExponential},
        {"Rainbow",
         [] { return static_cast<GraphDSeries*>(new GraphDSeriesRainbow(QStringLiteral("Rainbow"), DrawStyleRainbow_Lines)); },
         rainbowFields()},
        {"TDMA", [] { return static_cast<GraphDSeries*>(new GraphDSeriesTDMA(QStringLiteral("TDMA"), CalcTypeTDaver_I)); },
         {columnField<GraphDSeriesTDMA, TDMA_Bullish>("Bullish"), columnField<GraphDSeriesTDMA, TDMA_Bearish>("Bearish")}},
        // The deviation, slope and Fisher-transform panes.
        {"STDEV", [] { return static_cast<GraphDSeries*>(new GraphDSeriesSTDEV(QStringLiteral("STDEV"), DrawStyleStdDev_Line)); },
         {columnField<GraphDSeriesSTDEV, STD_STDEV>("STDEV")}},
        {"DPO", [] { return static_cast<GraphDSeries*>(new GraphDSeriesDPO(QStringLiteral("DPO"), DrawStyleDPO_Line)); },
         {columnField<GraphDSeriesDPO, DPO_DPO>("DPO")}},
        {"SLOPE", [] { return static_cast<GraphDSeries*>(new GraphDSeriesSLOPE(QStringLiteral("SLOPE"), DrawStyleSLOPE_Line)); },
         {columnField<GraphDSeriesSLOPE, SLP_Slope>("SLOPE"), columnField<GraphDSeriesSLOPE, SLP_BoS>("BoS"),
          columnField<GraphDSeriesSLOPE, SLP_Age>("BoSage")},
         true},
        {"SLOPE-Poly2",
         [] {
             // The constructor takes just a tag and a draw style, so the second-degree calculation
             // type is set afterwards, before the series is attached to a pane or calculated.
             auto* s = new GraphDSeriesSLOPE(QStringLiteral("SLOPE-Poly2"), DrawStyleSLOPE_Line);
             s->SetCalcType(CalcTypeSLOPE_Poly2);
             // The cast gives this lambda the same return type as the other makers.
             return static_cast<GraphDSeries*>(s);
         },
         {columnField<GraphDSeriesSLOPE, SLP_Slope>("SLOPE"), columnField<GraphDSeriesSLOPE, SLP_BoS>("BoS"),
          columnField<GraphDSeriesSLOPE, SLP_Age>("BoSage")},
         true},
        {"EhlerFT",
         [] { return static_cast<GraphDSeries*>(new GraphDSeriesEhlerFT(QStringLiteral("EhlerFT"), DrawStyleEhlerFT_Lines)); },
         {columnField<GraphDSeriesEhlerFT, EFT_Fisher>("EhlerFT"), columnField<GraphDSeriesEhlerFT, EFT_Trigger>("EhlerFTsignal"),
          columnField<GraphDSeriesEhlerFT, EFT_BoS>("BoS")}},
        {"PBars", [] { return static_cast<GraphDSeries*>(new GraphDSeriesPBars(QStringLiteral("PBars"), DrawStylePBars_Price)); },
         {columnField<GraphDSeriesPBars, PB_Percent>("PC"), columnField<GraphDSeriesPBars, PB_Change>("PD"),
          columnField<GraphDSeriesPBars, PB_Runs>("PBage")}},
        {"MSA", [] { return static_cast<GraphDSeries*>(new GraphDSeriesMSA(QStringLiteral("MSA"), DrawStyleOHLCv_Lines)); },
         {columnField<GraphDSeriesMSA, MSA_Average>("Average"), columnField<GraphDSeriesMSA, MSA_Open>("OpenRel"),
          columnField<GraphDSeriesMSA, MSA_High>("HighRel"), columnField<GraphDSeriesMSA, MSA_Low>("LowRel"),
          columnField<GraphDSeriesMSA, MSA_Close>("CloseRel"), columnField<GraphDSeriesMSA, MSA_Percent>("PC"),
          columnField<GraphDSeriesMSA, MSA_Change>("PD"),
          {"PBage", nullptr,
           [](GraphDSeries& s, const GraphDSet* i, const char*) {
               // The run count is read through Code, not through Field like the other columns of
               // this entry, and is converted to double for the common signature.
               return double(static_cast<GraphDSeriesMSA&>(s).Code(i, MSA_Runs));
           }}}},
    };
    return catalog;
}

const SIndicatorEntry* IndicatorCatalog_Find(const QString& name)
{
    // The whole name is compared, without regard to case: rsi finds RSI but not StochRSI. An
    // unknown name gives null, which the caller must check; a pointer that is returned leads into
    // the static catalog and must not be deleted.
    for (const SIndicatorEntry& e : IndicatorCatalog())
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

ChartCtrl* IndicatorFixture_MakeChart(const SIndicatorEntry& entry)
{
    // The entry's name serves as the chart's name, the tag of the main series and the name of the
    // value axis. The series is attached to that axis by name, so these uses have to stay equal.
    const QString tag = QString::fromLatin1(entry.name);
    auto* chart = new ChartCtrl(tag, tag);
    const RECT r{0, 0, 100, 100};
    auto* pane = new GraphForm(QStringLiteral("Form"), &r);
    pane->SetPUnits(EPUnits_Day);
    pane->r_MainSeriesTag() = tag;
    auto* period = new GraphAxisPeriod(QStringLiteral("Period"), 7);
    period->SetStyle(0x20, 0x2000);
    period->SetAnnotations(0x3, 0);
    pane->AttachAxis(period, GraphSide_Bottom);
    // A linear axis, unlike the logarithmic one of GraphHarness::MakePane, because oscillators
    // such as MACD go below zero, which a logarithmic scale cannot show.
    auto* value = new GraphAxisLinear(tag);
    value->SetStyle(0x20, 0);
    value->SetAnnotations(0x201, 0);
    pane->AttachAxis(value, GraphSide_Left);
    chart->SetGraphForm(pane);
    chart->SetPUnits(EPUnits_Day);
    GraphDSeries* series = entry.make();
    pane->AttachDSeries(series, QStringLiteral("Period"), tag);
    // The maker's reference is given up once the pane has the series, which from then on lives as
    // long as the pane holds it. The pointer must not be used here after this line. The finished
    // chart is handed to the caller.
    series->Release();
    return chart;
}

SIndicatorValues IndicatorFixture_Values(const SIndicatorEntry& entry, GraphDSeries& series)
{
    using namespace IndicatorFixture_detail;
    SIndicatorValues out;
    // Collects one field for the five units. With a named reader the series and the field's name
    // are passed along, which averageNamed and the momentum reader need to find their column;
    // otherwise the item alone is enough.
    auto gather = [&](const char* name, double (*value)(const GraphDSet*),
                      double (*named)(GraphDSeries&, const GraphDSet*, const char*) = nullptr) {
        auto& perUnit = out.fields[QString::fromLatin1(name)];
        // Units are numbered from 1, so slot 0 of the arrays stays empty and the arrays need at
        // least six slots.
        for (int unit = 1; unit <= 5; ++unit) {
            perUnit[size_t(unit)].clear();
            for (const GraphDSet* item : series.UnitItems(unit))
                perUnit[size_t(unit)].push_back(named ? named(series, item, name) : value(item));
        }
    };
    // Has to come before the calculation below, or the values read would be those of the default
    // mode.
    if (entry.configure)
        entry.configure(series);
    series.RecalcDSet(GRM_DSet, 1);
    // The dates come from the same item lists the fields are read from, so position k in a field's
    // list belongs to position k in the dates of that unit. No calculation may come between this
    // loop and the reading of the fields.
    for (int unit = 1; unit <= 5; ++unit)
        for (const GraphDSet* item : series.UnitItems(unit))
            out.dates[size_t(unit)].push_back(item->date);
    for (const SIndicatorField& f : entry.fields)
        gather(f.name, f.value, f.named);
    // The series answers one signal value per item, so the two kinds of average need a pass each:
    // choose the kind, recalculate, and gather before the next choice replaces the values. The
    // results are stored as SignalEMA and SignalSMA beside the entry's own fields.
    if (entry.signalLine) {
        series.SetConfig_i(QStringLiteral("Signaline"), 1);
        series.SetConfig_i(QStringLiteral("SignalineEMA"), 1);
        series.RecalcDSet(GRM_DSet, 1);
        gather("SignalEMA", nullptr, signalOf);
        series.SetConfig_i(QStringLiteral("SignalineSMA"), 1);
        series.RecalcDSet(GRM_DSet, 1);
        gather("SignalSMA", nullptr, signalOf);
        // Turns the signal line off again and recalculates, so the caller does not get the series
        // back with a line it had not asked for. The kind of average chosen last is not put back.
        series.SetConfig_i(QStringLiteral("Signaline"), 0);
        series.RecalcDSet(GRM_DSet, 1);
    }
    return out;
}
