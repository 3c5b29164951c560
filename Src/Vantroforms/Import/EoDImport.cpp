/*
 * Turns end-of-day price lines into records and merges those records into the binary bars stored
 * below a data set. A line runs either through the flat compiled walk or through Apply, and both
 * end in Finish, which fills unread prices, checks the date and notes that a record exists. That
 * note stays in the parser and decides whether a later line may take its Open from its Close, so
 * the order of the lines matters. The free functions after the parser work on the stored bytes at
 * fixed offsets and share no state with it.
 */
#include "EoDImport.h"

#include "Qelpevent.h"
#include "StyledLine.h"

#include <QtEndian>
#include <cerrno>

// A checked box survives in m_synth only when the style does not read that price: with Open and
// High checked and Open read, only High is left to synthesize.
EoDLineParser::EoDLineParser(const SParseStyle& style, unsigned synthChecked, int currentYear)
    : m_style(style)
    , m_synth(synthChecked & ~style.nReadPrices & SynthAll)
    , m_currentYear(currentYear > 0 ? currentYear : QDate::currentDate().year())
    , m_compiled(style, &EoDLineParser::FieldArg)
{
    // The flat walk: day, month and year into the int slots of the same number less
    // one, the code into the one text, the prices and volume into the doubles in
    // their order. Kinds the walk does not read are items that read nothing.
    std::vector<CompiledScan::FlatItem> walk;
    for (qsizetype i = 0; i < style.items.size(); ++i) {
        const SParseItem& item = style.items[i];
        // The skipped item still counts in i, so f.index stays the item's position in the style
        // and not its position in the walk.
        if (item.nKind == ParseKind_Original)
            continue;
        CompiledScan::FlatItem f;
        f.index = i;
        if (item.nKind >= ParseKind_Day && item.nKind <= ParseKind_Year) {
            // Day, month and year land in slots 0, 1 and 2. ApplyFlat reads them back by these
            // numbers and tests the year as bit 4 (1 << 2), so the two must change together.
            f.slot = item.nKind - ParseKind_Day;
        } else if (item.nKind == ParseKind_Code) {
            // The same width that Apply hands to ScanStyledText; different widths could make the
            // two walks give different codes for one line.
            f.width = 128;
        } else if (item.nKind >= ParseKind_Open && item.nKind <= ParseKind_Volume) {
            // Slots 0 to 4 are open, high, low, close and volume, the order in which ApplyFlat
            // copies them into the record.
            f.slot = item.nKind - ParseKind_Open;
            f.scale = item.dScale;
        }
        walk.push_back(f);
    }
    m_compiled.SetFlatWalk(walk);
}

// The compiled form is built with this mapping, so it has to agree with the argument types Apply
// uses for the same kinds: a new kind needs an entry here, in Apply and in the flat walk.
ScanFieldArg EoDLineParser::FieldArg(int kind)
{
    switch (kind) {
    case ParseKind_Day:
    case ParseKind_Month:
    case ParseKind_Year: return ScanFieldArg::Int;
    case ParseKind_Code: return ScanFieldArg::Text;
    case ParseKind_Open:
    case ParseKind_High:
    case ParseKind_Low:
    case ParseKind_Close:
    case ParseKind_Volume: return ScanFieldArg::Double;
    default: return ScanFieldArg::None;
    }
}

bool EoDLineParser::ParseLine(QStringView line, SEoDRecord& record, QStringList* cells)
{
    if (Compiled()) {
        m_compiled.SetLine(line);
        // The flat walk produces no preview texts, so a call that wants cells goes through Apply
        // even when the compiled form is ready.
        if (!cells)
            return ApplyFlat(record);
        CompiledLine scanner{m_compiled};
        return Apply(scanner, record, cells);
    }
    m_parser.SetLine(line);
    InterpretedLine scanner{m_parser};
    return Apply(scanner, record, cells);
}

// Takes the same routes as ParseLine and differs only in how the line is set, so mixing both on
// one parser shares one m_haveRecords.
bool EoDLineParser::ParseLineLatin1(QByteArrayView line, SEoDRecord& record, QStringList* cells)
{
    if (Compiled()) {
        m_compiled.SetLineLatin1(line);
        if (!cells)
            return ApplyFlat(record);
        CompiledLine scanner{m_compiled};
        return Apply(scanner, record, cells);
    }
    m_parser.SetLineLatin1(line);
    InterpretedLine scanner{m_parser};
    return Apply(scanner, record, cells);
}

template <class Scanner>
bool EoDLineParser::Apply(Scanner& scanner, SEoDRecord& record, QStringList* cells)
{
    // Starting from a fresh record keeps the previous line's values and date out of this one when
    // the walk stops early.
    record = SEoDRecord();
    // Handles the code, the prices and the volume only; the date parts go straight into the record
    // through the references passed to ScanStyledLineWith.
    auto readField = [&](qsizetype index, const SParseItem& item, QString* cell) -> int {
        switch (item.nKind) {
        case ParseKind_Code: {
            const int n = ScanStyledText(scanner, index, item, 128, m_code, cell);
            record.sCode = m_code;
            return n;
        }
        case ParseKind_Open: return ScanStyledNumber(scanner, index, item, record.dOpen, "%.2f", cell);
        case ParseKind_High: return ScanStyledNumber(scanner, index, item, record.dHigh, "%.2f", cell);
        case ParseKind_Low: return ScanStyledNumber(scanner, index, item, record.dLow, "%.2f", cell);
        case ParseKind_Close: return ScanStyledNumber(scanner, index, item, record.dClose, "%.2f", cell);
        case ParseKind_Volume: return ScanStyledNumber(scanner, index, item, record.dVolume, "%.0f", cell);
        default: return 0;
        }
    };
    const bool abandoned = !ScanStyledLineWith(scanner, m_style, ParseKind_Original, m_currentYear, record.nDay,
                                               record.nMonth, record.nYear, record.nYearDigits, cells, readField);
    return Finish(abandoned, record);
}

namespace EoDImport_detail {

// A scanner that notes the first item it could not read and the scanner's count there.
template <class Scanner>
struct FailureProbe {
    Scanner& inner;
    // -1 means that no item has failed so far; count and arg mean something only once index is
    // set.
    qsizetype index = -1;
    int count = 1;
    ScanFieldArg arg = ScanFieldArg::None;

    int note(qsizetype at, int n, ScanFieldArg kind)
    {
        // Only the first failure is kept. If item 3 returns 0 and item 5 then returns -1, the
        // probe still holds index 3 and count 0.
        if (n < 1 && index < 0) {
            index = at;
            count = n;
            arg = kind;
        }
        // Handed on unchanged, so the walk takes the same course as it would without the probe.
        return n;
    }
    bool AtEnd() const { return inner.AtEnd(); }
    QString LineText() const { return inner.LineText(); }
    qsizetype Cursor() const { return inner.Cursor(); }
    char16_t At(qsizetype i) const { return inner.At(i); }
    int ScanInt(qsizetype at, const SParseItem& item, int& v)
    {
        return note(at, inner.ScanInt(at, item, v), ScanFieldArg::Int);
    }
    int ScanDouble(qsizetype at, const SParseItem& item, double& v)
    {
        return note(at, inner.ScanDouble(at, item, v), ScanFieldArg::Double);
    }
    int ScanText(qsizetype at, const SParseItem& item, int width, QString& text)
    {
        return note(at, inner.ScanText(at, item, width, text), ScanFieldArg::Text);
    }
};

} // namespace EoDImport_detail

QString EoDLineParser::Explain(QStringView line)
{
    using namespace EoDImport_detail;
    // Uses the interpreter whatever Compiled() says, because the probe wraps a scanner that is
    // called item by item.
    m_parser.SetLine(line);
    InterpretedLine inner{m_parser};
    FailureProbe<InterpretedLine> probe{inner};
    SEoDRecord record;
    // Apply ends in Finish, which sets m_haveRecords for a good line. Without the restore,
    // explaining a line could switch on the synthesis of Open for the next one.
    const bool keep = m_haveRecords;   // explaining keeps no record
    const bool kept = Apply(probe, record, nullptr);
    m_haveRecords = keep;
    if (kept)
        return QString();
    if (probe.index >= 0 && probe.index < m_style.items.size()) {
        const QString field = StyleItemHeading(m_style, probe.index);
        // A negative count means the input ran out before the field; a count of 0 means there was
        // text but it did not match.
        if (probe.count < 0)
            return QStringLiteral("%1: the line ends before it").arg(field);
        const char* expected = probe.arg == ScanFieldArg::Double ? "a number"
                               : probe.arg == ScanFieldArg::Int  ? "a whole number"
                                                                 : "a text";
        return QStringLiteral("%1: %2 expected").arg(field, QLatin1String(expected));
    }
    // From here on the tests follow the order of those in Finish, so the reason given is the first
    // one that made it refuse the line.
    if (record.nYearDigits == 0)
        return QStringLiteral("No year read");
    if (!ImportYearHeld(record.nYear))
        return ImportYearFault(record.nYear);
    return QStringLiteral("No such date: %1-%2-%3").arg(record.nYear).arg(record.nMonth).arg(record.nDay);
}

// The walk of ScanStyledLineWith without cells, as the compiled form's flat walk:
// once the line is used up or a field failed, no later item reads anything. The
// record is reset field by field, so its code keeps its buffer from line to line.
bool EoDLineParser::ApplyFlat(SEoDRecord& record)
{
    int dates[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    // Slots the scan never reaches keep the no-value marker, so a price missing from the line
    // stays distinct from one that was read.
    double values[5] = {kStoredBarNoValue, kStoredBarNoValue, kStoredBarNoValue, kStoredBarNoValue,
                        kStoredBarNoValue};
    CompiledScan::FlatSlots out;
    out.ints = dates;
    out.intDigits = digits;
    out.doubles = values;
    out.texts = &record.sCode;
    // Copies the slots into the record. It is shared by the normal path and the error path, so
    // both leave the record in the same form.
    auto store = [&] {
        // The scan writes straight into record.sCode, which still holds the last line's code. When
        // no text was read it must be emptied, or the old code would pass as this line's.
        if (!(out.textsSet & 1))
            record.sCode.truncate(0);
        record.nDay = dates[0];
        record.nMonth = dates[1];
        // Years widen as read; a later year item replaces an earlier one.
        record.nYearDigits = (out.intsRead & 4) ? digits[2] : 0;
        record.nYear = (out.intsRead & 4) ? ExpandParsedYear(dates[2], digits[2], m_currentYear) : 0;
        record.dOpen = values[0];
        record.dHigh = values[1];
        record.dLow = values[2];
        record.dClose = values[3];
        record.dVolume = values[4];
        // Finish sets the date only on success, so a date left from the previous line has to be
        // cleared here.
        record.date = QDate();
    };
    bool whole = false;
    try {
        whole = m_compiled.ScanFlat(out);
    } catch (...) {
        // What was read before the error stays in the record, as the walk item by
        // item leaves it.
        store();
        // Finish is skipped on this path: nothing is synthesized and m_haveRecords stays as it
        // was.
        throw;
    }
    store();
    return Finish(!whole, record);
}

// Synthesis comes first, so a refused line also leaves with its filled prices. It also runs before
// m_haveRecords is set, so the first record never gets an Open from its own Close.
bool EoDLineParser::Finish(bool abandoned, SEoDRecord& record)
{
    Synthesize(record);
    // A year the date type cannot hold is no record, never a date of another year.
    if (abandoned || record.nYearDigits == 0 || !ImportYearHeld(record.nYear))
        return false;
    // A date the calendar does not know (month 13, day 0) gives no record.
    const QDate date = m_dates(record.nYear, record.nMonth, record.nDay);
    if (!date.isValid())
        return false;
    record.date = date;
    m_haveRecords = true;
    return true;
}

// Fills Open, then High, then Low, each step seeing the ones before. With all three boxes active
// and only Close 12.5 read, a later record gets 12.5 in all three; the first record keeps Open
// missing and takes High and Low from Close. Close and volume are never made up.
void EoDLineParser::Synthesize(SEoDRecord& r) const
{
    auto present = [](double v) { return v != kStoredBarNoValue; };
    if ((m_synth & SynthOpen) && !present(r.dOpen) && m_haveRecords && present(r.dClose))
        r.dOpen = r.dClose;
    if ((m_synth & SynthHigh) && !present(r.dHigh)) {
        if (present(r.dOpen))
            r.dHigh = r.dOpen;
        else if (present(r.dClose))
            r.dHigh = r.dClose;
        else if (present(r.dLow))
            r.dHigh = r.dLow;
    }
    // High is the last resort, for a line that gave neither Open nor Close; a High of 8 alone
    // gives a Low of 8.
    if ((m_synth & SynthLow) && !present(r.dLow)) {
        if (present(r.dOpen))
            r.dLow = r.dOpen;
        else if (present(r.dClose))
            r.dLow = r.dClose;
        else if (present(r.dHigh))
            r.dLow = r.dHigh;
    }
}

// ---------------------------------------------------------------------------

namespace EoDImport_detail {

constexpr int kOffValues = 4;      // open, high, low, close, volume: 5 doubles
// The five doubles fill bytes 4 to 43, so the short position starts at 4 + 5 * 8 = 44. It takes 8
// bytes, which puts the share at 52, and the 4-byte share ends the record at 56.
constexpr int kOffShorts = 44;
constexpr int kOffShare = 52;

QByteArray NewBarBytes(int periodStart)
{
    StoredBar bar;
    bar.nDate = periodStart;
    return StoredBar_Encode(bar);
}

} // namespace EoDImport_detail

// An unset value in the record never erases a stored one, even with overwrite. With Close 10
// stored and 11 read, the bar keeps 10 and the result is false; with overwrite it becomes 11 and
// the result is true.
bool MergeRecordIntoBar(const SEoDRecord& r, StoredBar& bar, bool overwrite)
{
    bool changed = false;
    auto merge = [&](double v, double& stored) {
        if (!StoredBar_IsSet(v))
            return;
        if (overwrite || !StoredBar_IsSet(stored)) {
            // Compared before the assignment, so writing the same value again does not count as a
            // change.
            changed = changed || stored != v;
            stored = v;
        }
    };
    merge(r.dOpen, bar.dOpen);
    merge(r.dHigh, bar.dHigh);
    merge(r.dLow, bar.dLow);
    merge(r.dClose, bar.dClose);
    merge(r.dVolume, bar.dVolume);
    return changed;
}

DovraField FindBarItem(const DovraField& dataSet, const QDate& date, BarPeriod period)
{
    return StoredBar_FindItem(dataSet, date, period);
}

bool WriteRecordToDataSet(const DovraField& dataSet, const SEoDRecord& record, BarPeriod period, bool overwrite)
{
    using namespace EoDImport_detail;
    const DovraField target = StoredBar_DeclareItem(dataSet, record.date, period);
    if (!target)
        return false;
    DovraData data = target.r_data();
    QByteArray bytes = data.c_blob();
    int type = data.c_type();
    // An item of another type is replaced by a new bar even when it is long enough; a blob of at
    // least 44 bytes is taken as a bar and keeps its type.
    if (bytes.size() < kStoredBarSize || (type != DovraType_Bars && type != DovraType_Blob)) {
        bytes = NewBarBytes(BarPeriodStart(record.date, period));
        type = DovraType_Bars;
    }
    StoredBar bar;
    StoredBar_Decode(bytes, bar);
    // The result is dropped: true from this function means the bar item was there to write to, not
    // that a value changed.
    MergeRecordIntoBar(record, bar, overwrite);
    // Only the five values are written back: anything after them (short
    // positions) stays as stored.
    char* p = bytes.data() + kOffValues;
    // Must keep the layout order: open at 4, high at 12, low at 20, close at 28 and volume at 36,
    // ending at 44 just before the short position.
    for (double v : {bar.dOpen, bar.dHigh, bar.dLow, bar.dClose, bar.dVolume}) {
        qToLittleEndian<double>(v, p);
        p += 8;
    }
    data = DovraData(bytes, type);
    return true;
}

bool WriteShortsToBarItem(const DovraField& barItem, double shorts, int share, bool overwrite)
{
    using namespace EoDImport_detail;
    if (!barItem)
        return false;
    DovraData data = barItem.r_data();
    QByteArray bytes = data.c_blob();
    if (bytes.size() < kStoredBarSize)
        return false;
    bool changed = false;
    int type = data.c_type();
    if (bytes.size() < kStoredBarShortsSize) {
        // A partial tail is cut before the zeros go on: 50 bytes become 44, then 56. This counts
        // as a change even when shorts is 0 and no position follows.
        bytes.truncate(kStoredBarSize);
        bytes.append(kStoredBarShortsSize - kStoredBarSize, '\0');
        type = DovraType_Bars;
        changed = true;
    }
    // Read only after the rebuild, when the record has at least 56 bytes and both offsets lie
    // inside it.
    const double storedShorts = qFromLittleEndian<double>(bytes.constData() + kOffShorts);
    const qint32 storedShare = qFromLittleEndian<qint32>(bytes.constData() + kOffShare);
    // Only the stored short position decides whether the place is taken; a stored share beside a
    // position of 0 does not block the write.
    const bool write = shorts != 0 && (overwrite || storedShorts == 0);
    // Position and share are written as a pair, so an equal position with a different share still
    // updates the record when overwrite is set.
    if (write && (storedShorts != shorts || storedShare != share)) {
        qToLittleEndian<double>(shorts, bytes.data() + kOffShorts);
        qToLittleEndian<qint32>(share, bytes.data() + kOffShare);
        changed = true;
    }
    if (changed)
        data = DovraData(bytes, type);
    return changed;
}
