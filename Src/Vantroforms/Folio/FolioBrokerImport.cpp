#include "FolioBrokerImport.h"

#include "FolioContractRule.h"
#include "FolioRecords.h"
#include "ImportText.h"
#include "Qelpevent.h"

#include "DovraNodeImpl.h"

#include <QDate>
#include <deque>
#include <iterator>
#include <vector>

namespace FolioBrokerImport_detail {

const QDate kTradeDayZero(1899, 12, 30);
constexpr qsizetype kTradeNoteChars = 128;

bool IsBlankLine(QStringView text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

void NoteLine(ImportParseSummary& out, qsizetype line, ImportLineNote::Kind kind, const QString& text)
{
    if (out.notes.size() < kImportMaxNotes)
        out.notes.append({line, kind, text.left(kTradeNoteChars)});
}

// 'B' or 'S' for the texts a broker writes, in any case; null otherwise.
QChar BuyOrSell(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(u"Buy", Qt::CaseInsensitive) == 0 || t.compare(u"B", Qt::CaseInsensitive) == 0)
        return u'B';
    if (t.compare(u"Sell", Qt::CaseInsensitive) == 0 || t.compare(u"S", Qt::CaseInsensitive) == 0)
        return u'S';
    return QChar();
}

bool HasAmount(double v) { return v != kStoredBarNoValue; }

qsizetype RoomBytes(const QList<SFolioTrade>& trades) { return trades.capacity() * qsizetype(sizeof(SFolioTrade)); }

static_assert(kFolioNoValue == kStoredBarNoValue, "a trade's missing amount is the contract rule's no value");

} // namespace FolioBrokerImport_detail

using namespace FolioBrokerImport_detail;

FolioBrokerParse::FolioBrokerParse(const SParseStyle& style, int currentYear) : m_parser(style, currentYear) {}

void FolioBrokerParse::Clear()
{
    m_trades.clear();
    m_contracts.Clear();
    m_texts.clear();
    m_summary = ImportParseSummary();
}

bool FolioBrokerParse::ParseLine(QStringView line, SFolioTrade& t, QString* why, bool* repeated, QStringList* cells)
{
    STransRecord r;
    return Take(Scan(false, line, {}, r, cells, why), line, r, &t, why, repeated);
}

bool FolioBrokerParse::Scan(bool isAscii, QStringView text, QByteArrayView ascii, STransRecord& r, QStringList* cells,
                            QString* why)
{
    why->clear();
    try {
        return isAscii ? m_parser.ParseLineLatin1(ascii, r, cells) : m_parser.ParseLine(text, r, cells);
    } catch (const Qelpevent& e) {
        // What the scanner cannot read is this line's fault alone.
        *why = m_parser.LastField() + QStringLiteral(": ") + e.GetMessage();
        if (cells) {
            for (QString& c : *cells)
                c.clear();
        }
        return false;
    }
}

size_t FolioContractHash::operator()(const QString& s) const
{
    // FNV-1a over the lower-case units, its bits mixed down at the end: the
    // tables index by the low bits, which FNV alone mixes least.
    auto over = [](const QChar* p, qsizetype n) {
        quint64 h = 14695981039346656037ull;
        for (qsizetype i = 0; i < n; ++i)
            h = (h ^ p[i].unicode()) * 1099511628211ull;
        h ^= h >> 32;
        h *= 0x9E3779B97F4A7C15ull;
        return size_t(h ^ (h >> 29));
    };
    QChar lower[kFolioNameMax + 1];
    const qsizetype n = s.size();
    if (n <= kFolioNameMax) {
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t c = s.at(i).unicode();
            if (c >= 0x80)
                break;
            lower[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
        }
        if (i == n)
            return over(lower, n);
    }
    const QString l = s.toLower();
    return over(l.constData(), l.size());
}

bool FolioContractEq::operator()(const QString& a, const QString& b) const
{
    const qsizetype n = a.size();
    if (n == b.size()) {
        qsizetype i = 0;
        for (; i < n; ++i) {
            char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
            if (x >= 0x80 || y >= 0x80)
                break;
            if (x >= u'A' && x <= u'Z')
                x = char16_t(x + 32);
            if (y >= u'A' && y <= u'Z')
                y = char16_t(y + 32);
            if (x != y)
                return false;
        }
        if (i == n)
            return true;
    }
    // Lower case may change the length (and map a non-ASCII unit to ASCII).
    return a.toLower() == b.toLower();
}

void FolioContractSlots::Reserve(qsizetype n)
{
    // At most three quarters full: short probes, and little fresh memory to
    // touch (its pages cost more than the probes).
    size_t size = 16;
    while (size * 3 < size_t(n) * 4)
        size *= 2;
    if (size <= m_slots.size())
        return;
    std::vector<Slot> table(size);
    for (const Slot& old : m_slots) {
        if (old.index < 0)
            continue;
        size_t i = old.hash & (size - 1);
        while (table[i].index >= 0)
            i = (i + 1) & (size - 1);
        table[i] = old;
    }
    m_slots.swap(table);
}

void FolioContractSlots::Insert(quint32 hash, qint32 index)
{
    if (size_t(m_count + 1) * 4 > m_slots.size() * 3)
        Reserve(m_count + 1);
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].index >= 0)
        i = (i + 1) & mask;
    m_slots[i] = {index, hash};
    ++m_count;
}

bool FolioBrokerParse::EnterContract(const QString& contractNo)
{
    const quint32 hash = FolioContractSlots::Hash(contractNo);
    if (m_contracts.Find(contractNo, hash, [this](qint32 i) -> const QString& { return m_trades.at(i).contractNo; }) >= 0)
        return false;
    m_contracts.Insert(hash, qint32(m_trades.size()));
    return true;
}

QString FolioBrokerParse::Shared(QStringView text)
{
    if (text.isEmpty())
        return QString();
    const auto it = m_texts.find(text);
    if (it != m_texts.end())
        return *it;
    return *m_texts.insert(text.toString()).first;
}

bool FolioBrokerParse::Take(bool parsed, QStringView line, const STransRecord& r, SFolioTrade* out, QString* why,
                            bool* repeated)
{
    *repeated = false;
    if (!parsed) {
        if (why->isEmpty() && !IsBlankLine(line)) {
            const QString field = m_parser.FailedField();
            *why = QStringLiteral("does not fit the style: ") + (field.isEmpty() ? QStringLiteral("no year") : field);
        }
        return false;
    }
    why->clear();
    const QChar type = BuyOrSell(r.sBoS);
    if (const QString year = FolioYearFault(r.nYear); !year.isEmpty())
        *why = QStringLiteral("date: ") + year;
    else if (!r.date.isValid())
        *why = QStringLiteral("no calendar date");
    else if (type.isNull())
        *why = QStringLiteral("buy-or-sell is not Buy or Sell");
    else if (r.sContractNo.isEmpty())
        *why = QStringLiteral("no contract number");
    else if (r.sContractNo.size() > kFolioNameMax)
        *why = QStringLiteral("contract number longer than %1 characters").arg(kFolioNameMax);
    else if (r.sCode.isEmpty())
        *why = QStringLiteral("no stock code");
    else if (r.sCode.size() > kFolioCodeMax)
        *why = QStringLiteral("stock code longer than %1 characters").arg(kFolioCodeMax);
    else if (r.sCompany.size() > kFolioNameMax)
        *why = QStringLiteral("company longer than %1 characters").arg(kFolioNameMax);
    else
        *why = FolioContractFault(r.dQuantity, r.dUnitPrice, double(kTradeDayZero.daysTo(r.date)));
    if (!why->isEmpty())
        return false;
    // Copies of their own size: the record's texts stay the parser's buffers for
    // the next line, and a trade holds no more than its characters. Codes and
    // companies repeat from line to line: one copy each, shared.
    QString contractNo(r.sContractNo.constData(), r.sContractNo.size());
    if (!EnterContract(contractNo)) {
        *repeated = true;
        return false;
    }
    SFolioTrade& t = m_trades.emplaceBack();
    t.code = Shared(r.sCode);
    t.company = Shared(r.sCompany);
    t.contractNo = std::move(contractNo);
    t.date = double(kTradeDayZero.daysTo(r.date));
    t.tradeType = type;
    t.qty = r.dQuantity;
    t.unitPrice = r.dUnitPrice;
    t.tradeValue = r.dTradeValue;
    t.brokerage = r.dBrokerage;
    t.gst = r.dGST;
    t.totalValue = r.dTotalValue;
    if (out)
        *out = t;
    return true;
}

void FolioBrokerParse::Read(ImportTextReader& reader, const QString& module, int previewRows,
                            const ImportProgress& progress)
{
    QStringList cells;
    STransRecord record;
    QString why;
    bool repeated = false;
    qint64 lastReport = 0;
    while (reader.Next()) {
        const qsizetype number = reader.Number();
        ++m_summary.nLines;
        const bool preview = m_summary.firstRows.size() < previewRows;
        if (reader.Overlong()) {
            ++m_summary.nBad;
            NoteLine(m_summary, number, ImportLineNote::Overlong, reader.Text().toString());
            if (preview)
                m_summary.firstRows.append({number, false, {}});
            continue;
        }
        // ASCII lines take the scanner's fast path, as the price importers do.
        QStringList* const shown = preview ? &cells : nullptr;
        const bool parsed = reader.IsAscii() ? Scan(true, {}, reader.Ascii(), record, shown, &why)
                                             : Scan(false, reader.Text(), {}, record, shown, &why);
        // The line's text only for a line that did not parse: an ASCII line
        // would otherwise be widened for nothing.
        const bool kept = Take(parsed, parsed ? QStringView() : reader.Text(), record, nullptr, &why, &repeated);
        if (preview)
            m_summary.firstRows.append({number, kept, cells});
        if (kept) {
            ++m_summary.nRecords;
        } else if (repeated) {
            ++m_summary.nRepeated;
            NoteLine(m_summary, number, ImportLineNote::Repeated, reader.Text().toString());
        } else if (!why.isEmpty()) {
            ++m_summary.nBad;
            NoteLine(m_summary, number, ImportLineNote::Bad, why + QStringLiteral(": ") + reader.Text().left(96).toString());
        }
        if (progress && reader.BytesRead() != lastReport) {
            lastReport = reader.BytesRead();
            progress(lastReport, reader.Size());
        }
    }
    m_summary.bLatin1 = m_summary.bLatin1 || reader.GetEncoding() == ImportTextReader::Encoding::Latin1;
    if (reader.Failed())
        ImportText_Raise(module, reader);
    if (progress)
        progress(reader.Size(), reader.Size());
}

void FolioBrokerParse::ParseFile(const QString& path, const QString& module, int previewRows,
                                 const ImportProgress& progress)
{
    ImportTextReader reader(kPriceLineMax);
    if (!reader.Open(path))
        ImportText_Raise(module, reader);
    // A broker line is rarely shorter than 64 bytes: room for the trades at once.
    const qsizetype room = m_trades.size() + qsizetype(qMin<qint64>(reader.Size() / 64, 1 << 20));
    const qsizetype had = m_trades.capacity();
    m_trades.reserve(room);
    if (m_trades.capacity() != had && RoomBytes(m_trades) > kFolioHugeTradeBytes)
        // A million trades would otherwise fault in some 35,000 fresh small pages one by one.
        Dovra_detail::AdviseHugePages(m_trades.data(), size_t(RoomBytes(m_trades)));
    m_contracts.Reserve(m_trades.capacity());
    Read(reader, module, previewRows, progress);
}

void FolioBrokerParse::ParseBytes(const QByteArray& bytes, const QString& module, int previewRows)
{
    ImportTextReader reader(kPriceLineMax);
    reader.OpenBytes(bytes, QStringLiteral("(bytes)"));
    Read(reader, module, previewRows, {});
}

// The record's item names, made once: a write of many lines would otherwise
// build each name from its literal for every item of every line.
struct RecordKeys {
    const QString contract = FolioKey::Contract, qtyBkd = FolioKey::QtyBkd;
    const QString code = FolioKey::Cde, company = FolioKey::CpyDsc, number = FolioKey::CntNum;
    const QString date = FolioKey::Dte, type = FolioKey::TrdTyp, qty = FolioKey::Qty;
    const QString brokerage = FolioKey::Brkage, total = FolioKey::TotVal, value = FolioKey::TrdVal;
    const QString price = FolioKey::UntPrc, gst = FolioKey::GST;
    // The record's items for a DovraRecordMaker: indices into Names().
    enum Index { Contract, Code, Company, Number, Date, Type, Brokerage, Total, Value, Price, Qty, Gst };
    QStringList Names() const
    {
        return {contract, code, company, number, date, type, brokerage, total, value, price, qty, gst};
    }
};

namespace FolioBrokerImport_detail {

// "Y" and four digits: the name FolioYearFolderName gives, in any case.
bool IsYearFolderName(const QString& name)
{
    if (name.size() != 5 || name.at(0).toUpper() != u'Y')
        return false;
    for (qsizetype i = 1; i < name.size(); ++i)
        if (name.at(i) < u'0' || name.at(i) > u'9')
            return false;
    return true;
}

// Why an overwrite by `t` would move a booked record off its bookings: a
// changed code (its case aside), type, date or quantity. Empty when the
// record is not booked or the line keeps all four.
QString BookedChange(const DovraField& record, const SFolioTrade& t, const RecordKeys& k)
{
    const DovraField booked = record.SelectItem(k.qtyBkd);
    if (!booked || (FolioUnits(booked.r_data().c_double()) == 0 && booked.GetCount() == 0))
        return QString();
    QStringList changed;
    if (!FolioSameCode(record[k.code].r_data().c_wstr(), t.code))
        changed << QStringLiteral("code");
    if (record[k.type].r_data().c_wstr() != QString(t.tradeType))
        changed << QStringLiteral("type");
    if (record[k.date].r_data().c_double() != t.date)
        changed << QStringLiteral("date");
    if (HasAmount(t.qty) && FolioUnits(t.qty) != FolioUnits(record[k.qty].r_data().c_double()))
        changed << QStringLiteral("quantity");
    if (changed.isEmpty())
        return QString();
    return QStringLiteral("booked, its %1 cannot change (undo its bookings first)")
        .arg(changed.join(QStringLiteral(", ")));
}

// The type's text, the common two shared by every record that holds them.
QString TypeText(QChar type)
{
    static const QString buy(u'B'), sell(u'S');
    return type == u'B' ? buy : type == u'S' ? sell : QString(type);
}

// The contracts of an account by number (FolioContractHash/Eq): an
// open-addressed table of indices into the records, one allocation per growth.
class ContractTable
{
public:
    quint32 Hash(const QString& number) const { return FolioContractSlots::Hash(number); }
    void Reserve(qsizetype n)
    {
        m_records.reserve(size_t(n));
        m_names.reserve(size_t(n));
        m_slots.Reserve(n);
    }
    DovraField* Find(const QString& number, quint32 hash)
    {
        const qint32 i = m_slots.Find(number, hash, [this](qint32 i) -> const QString& { return *m_names[size_t(i)]; });
        return i >= 0 ? &m_records[size_t(i)] : nullptr;
    }
    // A number not in the table (Find gave null); `number` must outlive the table.
    void Add(const QString& number, quint32 hash, DovraField record)
    {
        m_slots.Insert(hash, qint32(m_records.size()));
        m_names.push_back(&number);
        m_records.push_back(std::move(record));
    }
    // Adds, or replaces the record of that number (a copy of it is kept).
    void Enter(const QString& number, const DovraField& record)
    {
        const quint32 hash = Hash(number);
        if (DovraField* f = Find(number, hash))
            *f = record;
        else
            Add(m_kept.emplace_back(number), hash, record);
    }

private:
    FolioContractSlots m_slots;
    std::vector<const QString*> m_names;   // the trades' numbers, or m_kept's
    std::deque<QString> m_kept;            // numbers of the records found (stable)
    std::vector<DovraField> m_records;
};

} // namespace FolioBrokerImport_detail

FolioBrokerWrite FolioWriteTrades(const DovraField& target, const QList<SFolioTrade>& trades, bool overwrite)
{
    static const RecordKeys k;
    FolioBrokerWrite out;
    // One walk finds every contract already below the target.
    ContractTable existing;
    existing.Reserve(trades.size());
    for (VantroRecurs r(target); !r.IsEoRecurs(); ++r) {
        const DovraField item = r.r_item();
        if (FolioIsContract(item))
            existing.Enter(item.GetName(), item);   // the last of a name wins
        else
            r.Push();
    }
    // Each year's folder is looked up (or made) once.
    QHash<int, DovraField> years;
    const double stamp = FolioStampNow();
    const DovraData stampValue(stamp);
    DovraRecordMaker make(k.Names());
    DovraData text{QString()}, number(0.0);
    for (const SFolioTrade& t : trades) {
        if (t.contractNo.isEmpty() || !(t.date > 0))
            continue;
        const quint32 hash = existing.Hash(t.contractNo);
        DovraField* const found = existing.Find(t.contractNo, hash);
        DovraField record = found ? *found : DovraField();
        const QString type = TypeText(t.tradeType);
        // Amounts in the book's order; what a line lacks is not written.
        const struct {
            const QString& key;
            int index;
            double value;
        } amounts[] = {{k.brokerage, RecordKeys::Brokerage, t.brokerage}, {k.total, RecordKeys::Total, t.totalValue},
                       {k.value, RecordKeys::Value, t.tradeValue},        {k.price, RecordKeys::Price, t.unitPrice},
                       {k.qty, RecordKeys::Qty, t.qty},                   {k.gst, RecordKeys::Gst, t.gst}};
        if (!record) {
            // A new record has none of its items: appended in order, no lookups.
            DovraField& folder = years[FolioDateYear(t.date)];
            if (!folder)
                folder = FolioYearFolder(target, t.date);
            // The record's value is the save's stamp, as for a record found.
            // Built whole, then linked: names made once, texts shared.
            make.Begin(t.contractNo, stamp, 1, 5 + int(std::size(amounts)));
            make.Attr(RecordKeys::Contract, 0);
            make.Item(RecordKeys::Code, t.code);
            make.Item(RecordKeys::Company, t.company);
            make.Item(RecordKeys::Number, t.contractNo);
            make.Item(RecordKeys::Date, t.date);
            make.Item(RecordKeys::Type, type);
            for (const auto& a : amounts)
                if (HasAmount(a.value))
                    make.Item(a.index, a.value);
            existing.Add(t.contractNo, hash, make.AppendTo(folder.r_Desc()));
            ++out.nNew;
            continue;
        }
        const int flag = overwrite ? 1 : 0;
        if (overwrite) {
            // A booked record keeps what its bookings rest on: a line that
            // would change it is refused whole, so that no half of it lands.
            const QString why = BookedChange(record, t, k);
            if (!why.isEmpty()) {
                out.refused << t.contractNo + QStringLiteral(": ") + why;
                continue;
            }
        }
        ++out.nExisting;
        record.DeclareItem(k.code, text = t.code, flag);
        record.DeclareItem(k.company, text = t.company, flag);
        record.DeclareItem(k.number, text = t.contractNo, flag);
        record.DeclareItem(k.date, number = t.date, flag);
        record.DeclareItem(k.type, text = type, flag);
        for (const auto& a : amounts)
            if (HasAmount(a.value))
                record.DeclareItem(a.key, number = a.value, flag);
        // A record filed in a year folder of the target follows its date to
        // that year's folder; one the user filed elsewhere stays where it is.
        const DovraField parent = record.GetParent();
        const QString yearName = FolioYearFolderName(t.date);
        if (overwrite && parent && parent.GetParent() == target && IsYearFolderName(parent.GetName()) &&
            parent.GetName().compare(yearName, Qt::CaseInsensitive) != 0) {
            DovraField& folder = years[FolioDateYear(t.date)];
            if (!folder)
                folder = FolioYearFolder(target, t.date);
            const DovraField moved = folder.Append(record);
            record.Drop();
            record = moved;
            *found = record;
        }
        record.r_data() = stampValue;
    }
    // One change of many records: announced once, so an open list rebuilds once.
    if (out.nNew || out.nExisting)
        FolioAnnounce(target, true);
    return out;
}
