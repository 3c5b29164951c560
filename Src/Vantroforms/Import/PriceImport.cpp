/*
 * Turns a price file into a compact table of daily bars and writes those bars into the data sets
 * of a store tree. ParsePriceFile sends each line through the style's parser into an
 * EoDRecordTable, which packs dates into integers and finds codes through a hash index. The write
 * functions walk the tree, look up or filter records by data set name or code, and bracket each
 * write with a PriceImportPage. That object pages the set in on construction, and its Finish must
 * be called after any MarkChanged to page it out. The bulk write collects failures per data set,
 * while the single write lets them reach the caller.
 */
#include "PriceImport.h"

#include "ImportText.h"
#include "Qelpevent.h"
#include "VantroMgr.h"

#include <algorithm>

namespace PriceImport_detail {

constexpr qsizetype kNoteChars = 128;

// Once the list is full, further lines are dropped here without a sign; the callers' counters
// still include them.
void Note(ImportParseSummary& out, qsizetype line, ImportLineNote::Kind kind, QStringView text)
{
    if (out.notes.size() < kImportMaxNotes)
        out.notes.append({line, kind, text.left(kNoteChars).toString()});
}

// An empty text counts as blank too.
bool IsBlank(QStringView text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// "Country\Market\Set" of a node, for the failure list.
QString PathOf(const DovraField& node)
{
    QStringList parts;
    // The walk stops at the node without a parent, so the root's own name is left out of the path.
    for (DovraField n = node; n && n.HasParent(); n = n.GetParent())
        parts.prepend(n.GetName());
    return parts.join(u'\\');
}

} // namespace PriceImport_detail

// ---------------------------------------------------------------------------
QStringView EoDRecordTable::CodeView(int id) const
{
    // The start array holds one entry more than there are codes, so id + 1 is valid for the last
    // code too. The view points into the shared character array and must not be kept across an
    // Add, which may move that array.
    const quint32 from = m_codeStart[size_t(id)];
    return QStringView(m_codeChars.data() + from, qsizetype(m_codeStart[size_t(id) + 1] - from));
}

// Linear probing: start at the hash's slot and step on, wrapping at the end, until the code or a
// free slot turns up. The loop ends because GrowIndex always leaves free slots.
int EoDRecordTable::FindCode(QStringView code, size_t hash) const
{
    if (m_slots.empty())
        return -1;
    // Masking replaces a modulo and works only because the slot count is a power of two.
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const int slot = m_slots[at];
        if (slot == 0)
            return -1;
        // The stored hash is compared first, so characters are compared only when the full hashes
        // agree.
        if (m_codeHash[size_t(slot - 1)] == hash && CodeView(slot - 1) == code)
            return slot - 1;
    }
}

// Keeps the index at most half full.
void EoDRecordTable::GrowIndex()
{
    const size_t codes = m_codeHash.size();
    // The + 1 counts the code about to be added. With 64 slots and 31 codes, 2 * 32 = 64 still
    // fits; with 32 codes, 66 does not and the index grows to 128.
    if (2 * (codes + 1) <= m_slots.size())
        return;
    size_t n = 64;
    while (n < 2 * (codes + 1))
        n *= 2;
    std::vector<int> grown(n, 0);
    // Slot positions depend on the size, so every id is placed anew from its stored hash. The
    // codes are known to differ, so no text is compared.
    for (size_t id = 0; id < codes; ++id) {
        size_t at = m_codeHash[id] & (n - 1);
        while (grown[at] != 0)
            at = (at + 1) & (n - 1);
        grown[at] = int(id + 1);
    }
    m_slots.swap(grown);
}

bool EoDRecordTable::Add(const SEoDRecord& r)
{
    const QStringView code(r.sCode);
    const size_t hash = qHash(code);
    int id = FindCode(code, hash);
    if (id < 0) {
        // Must come before the slot search below: the first code finds no slots at all, and
        // growing changes the mask.
        GrowIndex();
        id = int(m_codeHash.size());
        m_codeChars.insert(m_codeChars.end(), code.utf16(), code.utf16() + code.size());
        // The end of this code is also the start of the next one.
        m_codeStart.push_back(quint32(m_codeChars.size()));
        m_codeHash.push_back(hash);
        // The bar is appended further down, so the current size is the index it will get.
        m_firstOfCode.push_back(Size());
        size_t at = hash & (m_slots.size() - 1);
        while (m_slots[at] != 0)
            at = (at + 1) & (m_slots.size() - 1);
        m_slots[at] = id + 1;
    } else if (m_keyed) {
        // Refused before anything is stored, so the table stays as it was.
        return false;
    }
    // 5 March 2024 becomes 20240305; an invalid date becomes 0, which At turns back into an
    // invalid date.
    const int ymd = r.date.isValid() ? r.date.year() * 10000 + r.date.month() * 100 + r.date.day() : 0;
    m_bars.push_back({ymd, id, r.dOpen, r.dHigh, r.dLow, r.dClose, r.dVolume});
    return true;
}

void EoDRecordTable::Reserve(qsizetype records)
{
    if (records <= 0)
        return;
    m_bars.reserve(m_bars.size() + size_t(records));
    // A keyed table has a code per record; an unkeyed one usually a few codes for
    // many records, so its code arrays are left to grow.
    if (m_keyed) {
        // Eight characters per code is only an estimate; longer codes make the array grow as
        // usual.
        m_codeChars.reserve(m_codeChars.size() + size_t(records) * 8);
        m_codeStart.reserve(m_codeStart.size() + size_t(records));
        m_codeHash.reserve(m_codeHash.size() + size_t(records));
        m_firstOfCode.reserve(m_firstOfCode.size() + size_t(records));
    }
}

void EoDRecordTable::Clear()
{
    m_bars.clear();
    m_codeChars.clear();
    // The leading 0 must stay: it is the start of the first code added next, and CodeView reads
    // it.
    m_codeStart.assign(1, 0);
    m_codeHash.clear();
    m_slots.clear();
    m_firstOfCode.clear();
}

SEoDRecord EoDRecordTable::At(qsizetype i) const
{
    const Packed& p = m_bars[size_t(i)];
    SEoDRecord r;
    // Undoes the packing in Add: 20240305 gives 2024, then 202403 % 100 = 3, then 5.
    r.nYear = p.ymd / 10000;
    r.nMonth = p.ymd / 100 % 100;
    r.nDay = p.ymd % 100;
    r.date = QDate(r.nYear, r.nMonth, r.nDay);
    r.sCode = CodeText(p.code);
    r.dOpen = p.open;
    r.dHigh = p.high;
    r.dLow = p.low;
    r.dClose = p.close;
    r.dVolume = p.volume;
    return r;
}

// In an unkeyed table this gives the first of the code's records.
qsizetype EoDRecordTable::IndexOf(const QString& code) const
{
    const int id = FindCode(code, qHash(QStringView(code)));
    return id < 0 ? -1 : m_firstOfCode[size_t(id)];
}

QString EoDRecordTable::FirstCode() const
{
    for (const Packed& p : m_bars) {
        if (!CodeView(p.code).isEmpty())
            return CodeText(p.code);
    }
    return QString();
}

// ---------------------------------------------------------------------------
void ParsePriceFile(const QString& path, EoDLineParser& parser, EoDRecordTable& table, const QString& module,
                    ImportParseSummary& out, int previewRows, const ImportProgress& progress)
{
    using namespace PriceImport_detail;
    ImportTextReader reader(kPriceLineMax);
    if (!reader.Open(path))
        ImportText_Raise(module, reader);
    // An end-of-day line is rarely shorter than 32 bytes; reserved but untouched
    // pages cost nothing.
    table.Reserve(qsizetype(std::min<qint64>(reader.Size() / 32 + 1, qint64(1) << 26)));
    QStringList cells;
    SEoDRecord record;
    qint64 lastReport = 0;
    while (reader.Next()) {
        const qsizetype number = reader.Number();
        ++out.nLines;
        const bool preview = out.firstRows.size() < previewRows;
        if (reader.Overlong()) {
            ++out.nBad;
            Note(out, number, ImportLineNote::Overlong, reader.Text());
            // The line still takes a preview row, without cells, so the preview keeps step with
            // the file.
            if (preview)
                out.firstRows.append({number, false, {}});
            continue;
        }
        const bool kept = reader.IsAscii() ? parser.ParseLineLatin1(reader.Ascii(), record, preview ? &cells : nullptr)
                                           : parser.ParseLine(reader.Text(), record, preview ? &cells : nullptr);
        if (preview)
            out.firstRows.append({number, kept, cells});
        if (!kept) {
            // Blank lines count in nLines but are neither bad nor listed.
            if (!IsBlank(reader.Text())) {
                ++out.nBad;
                // What is wrong first, then the start of the line it is wrong in.
                if (out.notes.size() < kImportMaxNotes)
                    Note(out, number, ImportLineNote::Bad,
                         parser.Explain(reader.Text()) + QStringLiteral(": ") + reader.Text().left(96).toString());
            }
        } else if (table.Add(record)) {
            ++out.nRecords;
        } else {
            ++out.nRepeated;
            Note(out, number, ImportLineNote::Repeated, reader.Text());
        }
        // Reports only when the reader has taken in more bytes since the last report, not for
        // every line.
        if (progress && reader.BytesRead() != lastReport) {
            lastReport = reader.BytesRead();
            progress(lastReport, reader.Size());
        }
    }
    // Set before the failure check, so the summary has it even when the error is raised.
    out.bLatin1 = reader.GetEncoding() == ImportTextReader::Encoding::Latin1;
    if (reader.Failed())
        ImportText_Raise(module, reader);
    if (progress)
        progress(reader.Size(), reader.Size());
}

// ---------------------------------------------------------------------------
bool PriceImport_IsDataSet(const DovraField& node)
{
    const DovraAttr attrs = node.r_Attr();
    return attrs.Exists(QStringLiteral("$OHLCvs")) || attrs.Exists(QStringLiteral("OHLCv"))
           || attrs.Exists(QStringLiteral("$OHLCv"));
}

void PriceImport_ForEachDataSet(const DovraField& node, const std::function<void(const DovraField&)>& visit)
{
    if (!node)
        return;
    // A data set is visited but never searched for further ones below it. The start node itself
    // needs no "$Folder"; only its children do.
    if (PriceImport_IsDataSet(node)) {
        visit(node);
        return;
    }
    // The children are taken first: a visit may page a data set in or out, which
    // changes that data set's children only.
    const int n = node.GetCount();
    for (int i = 0; i < n; ++i) {
        const DovraField child = node.Child(i);
        // Tested before "$Folder", so a child carrying both is treated as a data set.
        if (PriceImport_IsDataSet(child))
            visit(child);
        else if (child.r_Attr().Exists(QStringLiteral("$Folder")))
            PriceImport_ForEachDataSet(child, visit);
    }
}

PriceImportPage::PriceImportPage(VantroMgr* mgr, const DovraField& dataSet) : m_mgr(mgr), m_set(dataSet)
{
    if (!m_mgr)
        return;
    // Must be read before PageIn, after which the set's earlier state could no longer be told.
    m_wasIn = (m_mgr->PageFlags(m_set, 0, 0) & VantroMgr::PagedIn) != 0;
    if (!m_mgr->PageIn(m_set))
        ThrowQelpevent();
}

PriceImportPage::~PriceImportPage() = default;

void PriceImportPage::MarkChanged()
{
    if (!m_mgr)
        return;
    m_mgr->PageFlags(m_set, VantroMgr::PageModified, 0);
    // Whoever shows the data set (its list window) hears of the new bars.
    m_mgr->TriggerUPDATE(m_set);
}

void PriceImportPage::Finish()
{
    if (m_done)
        return;
    // Set before the page-out, so a second call does not repeat one that failed.
    m_done = true;
    if (m_mgr && !m_mgr->PageOut(m_set, !m_wasIn))
        ThrowQelpevent();
}

bool PriceImport_WriteDataSet(VantroMgr* mgr, const DovraField& set, QStringList& failed,
                              const std::function<bool()>& body)
{
    // The capture spans page-in, body and page-out, so a raise in any of them becomes one line in
    // failed and the caller's walk goes on.
    const std::optional<Qelpevent> failure = Qelpevent_Capture(QStringLiteral("PriceImport::WriteDataSet"), [&] {
        PriceImportPage page(mgr, set);
        if (body())
            page.MarkChanged();
        page.Finish();
    });
    if (failure)
        failed << QStringLiteral("%1: %2").arg(PriceImport_detail::PathOf(set), failure->Text().simplified());
    return !failure;
}

ImportWriteSummary WriteEoDTableBelow(const DovraField& node, const EoDRecordTable& table, BarPeriod period,
                                      bool overwrite, VantroMgr* mgr, const ImportProgress& progress, bool batched)
{
    ImportWriteSummary out;
    std::optional<VantroSaveBatch> batch;
    // The batch has to exist before the first page-out of the walk, and is committed only after
    // the last.
    if (batched)
        batch.emplace();
    qsizetype matched = 0;
    PriceImport_ForEachDataSet(node, [&](const DovraField& set) {
        const qsizetype i = table.IndexOf(set.GetName());
        if (i < 0)
            return;
        // Counted before the write, so a record whose data set fails is reported in failed and not
        // as unmatched.
        ++matched;
        PriceImport_WriteDataSet(mgr, set, out.failed, [&] {
            // Returning false leaves the data set unmarked, though it is still paged out.
            if (!WriteRecordToDataSet(set, table.At(i), period, overwrite))
                return false;
            ++out.nRecords;
            ++out.nDataSets;
            return true;
        });
        if (progress)
            progress(matched, table.Size());
    });
    out.nUnmatched = table.Size() - matched;
    if (batch) {
        const int staged = batch->Staged();
        const std::optional<Qelpevent> failure =
            Qelpevent_Capture(QStringLiteral("PriceImport::WriteDataSet"), [&] {
                if (!batch->Commit())
                    ThrowQelpevent();
            });
        if (failure)
            out.failed << QStringLiteral("%1 page file(s): %2").arg(staged).arg(failure->Text().simplified());
    }
    return out;
}

DovraField PriceImport_FindDataSet(const DovraField& node, const QString& code)
{
    DovraField found;
    if (code.isEmpty())
        return found;
    // The walk has no early exit; a store holds few enough nodes for that.
    PriceImport_ForEachDataSet(node, [&](const DovraField& set) {
        // The first match in walk order stays; later namesakes are ignored.
        if (!found && set.GetName().compare(code, Qt::CaseInsensitive) == 0)
            found = set;
    });
    return found;
}

ImportWriteSummary WriteEoDTableToDataSet(const DovraField& dataSet, const QString& stockCode,
                                          const EoDRecordTable& table, BarPeriod period, bool overwrite,
                                          VantroMgr* mgr)
{
    ImportWriteSummary out;
    PriceImportPage page(mgr, dataSet);
    const qsizetype n = table.Size();
    for (qsizetype i = 0; i < n; ++i) {
        const QString code = table.CodeOf(i);
        // A record without a code is taken to belong to this data set; one with another code is
        // skipped.
        if (!code.isEmpty() && code != stockCode)
            continue;
        if (WriteRecordToDataSet(dataSet, table.At(i), period, overwrite))
            ++out.nRecords;
    }
    if (out.nRecords > 0) {
        page.MarkChanged();
        out.nDataSets = 1;
    }
    // Covers both records of other codes and those WriteRecordToDataSet did not write: 10 records
    // with 6 written give 4.
    out.nUnmatched = n - out.nRecords;
    page.Finish();
    return out;
}
