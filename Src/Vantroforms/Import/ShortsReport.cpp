/*
 * Turns a short-position report into a table of rows by code and writes it into stored bars. Parse
 * and ParseBytes both clear the old result and hand a reader to Read, which settles the decimal
 * form from the leading lines and lets ReadHeader build the date list before ReadRow handles the
 * stock lines. That order matters, since ReadRow sizes its vectors by m_dates. One index thus
 * links a date, its heading and a row's two values, and WriteShortsReportBelow uses it to find the
 * bar for a pair. Faulty rows become notes in the summary, while faults of the whole file are
 * raised.
 */
#include "ShortsReport.h"

#include "CLParser.h"
#include "ImportText.h"
#include "Qelpevent.h"
#include "DovraPrintf.h"
#include "StyledLine.h"

#include <climits>
#include <cmath>
#include <utility>

namespace ShortsReport_detail {

const QString kDateFormat = QStringLiteral("[ ][,][,][ ]%i[/][-]%i[/][-]%i[ ][,]$C");
const QString kDescFormat = QStringLiteral("[ ]%*T$C");
const QString kCodeFormat = QStringLiteral("[,][ ]%*T$C");
const QString kPairFormat = QStringLiteral(",[%f],[%f]$C");
constexpr int kTextWidth = 128;

// Tab-separated with decimal commas: read as if it were the comma-separated form.
void Convert(QString& line)
{
    // Commas go first: done the other way round, the new separators would turn into dots too. With
    // tabs between them, the cells ABC, 1200 and 0,57 become "ABC,1200,0.57".
    line.replace(u',', u'.');
    line.replace(u'\t', u',');
}

// The digits of the first and of the last number in text: how a header date's
// outer fields were written (its separators hold no digits).
std::pair<int, int> OuterDigits(QStringView text)
{
    // The count in last restarts at 1 with each run of digits, and first follows it until the
    // first run ends: "2019-03-15" gives 4 and 2, and text without digits gives 0 and 0.
    int first = 0, last = 0;
    bool inRun = false, firstDone = false;
    for (QChar c : text) {
        const bool digit = c >= u'0' && c <= u'9';
        if (digit) {
            last = inRun ? last + 1 : 1;
            if (!firstDone)
                first = last;
        } else if (inRun) {
            firstDone = true;
        }
        inRun = digit;
    }
    return {first, last};
}

// A header date as written: from its first digit to its last (the cells' separators
// and blanks around it left out).
QStringView DateText(QStringView text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && !text[from].isDigit())
        ++from;
    while (to > from && !text[to - 1].isDigit())
        --to;
    return text.mid(from, to - from);
}

// Only separators and blanks left: trailing empty cells, not another field.
bool OnlySeparators(QStringView rest)
{
    for (QChar c : rest) {
        if (c != u',' && c != u'\t' && !c.isSpace())
            return false;
    }
    return true;
}

} // namespace ShortsReport_detail

bool ShortsReport_ShareOf(double percent, int& share)
{
    if (!std::isfinite(percent))
        return false;
    double t = percent * 1000.0;
    // A report value has at most a few decimals: 0.57 * 1000 is 569.99999999999994
    // in binary and means 570.
    const double nearest = std::floor(t + 0.5);
    // The tolerance is relative, but at least 1e-9, so only rounding noise is undone: 1.2345 gives
    // 1234.5, which lies 0.5 from 1235, stays as it is and is cut to 1234.
    if (std::fabs(t - nearest) <= 1e-9 * std::max(1.0, std::fabs(t)))
        t = nearest;
    t = std::trunc(t);
    // Tested before the cast, since converting a double outside the int range is undefined. A
    // product that overflowed to infinity is also stopped here.
    if (t > double(INT_MAX) || t < double(INT_MIN))
        return false;
    share = int(t);
    return true;
}

void ShortsReport::Clear()
{
    m_dates.clear();
    m_headings.clear();
    m_rows.clear();
    m_summary = ImportParseSummary();
    m_decimalComma = false;
}

void ShortsReport::Parse(const QString& path, const QString& module, int previewRows, const ImportProgress& progress)
{
    // Cleared before the file is opened, so after a failed open the report is empty rather than
    // holding the previous one.
    Clear();
    ImportTextReader reader(kShortsLineMax);
    reader.SetUnmarkedUtf16LE(true);
    if (!reader.Open(path))
        ImportText_Raise(module, reader);
    Read(reader, module, previewRows, progress);
}

void ShortsReport::ParseBytes(const QByteArray& bytes, const QString& name, const QString& module, int previewRows)
{
    Clear();
    ImportTextReader reader(kShortsLineMax);
    reader.SetUnmarkedUtf16LE(true);
    reader.OpenBytes(bytes, name);
    Read(reader, module, previewRows, {});
}

void ShortsReport::Read(ImportTextReader& reader, const QString& module, int previewRows,
                        const ImportProgress& progress)
{
    using namespace ShortsReport_detail;
    auto raise = [&](const QString& why) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message(reader.Path()).Message(why).Throw(true);
    };
    auto next = [&](QString& line) {
        if (!reader.Next()) {
            if (reader.Failed())
                ImportText_Raise(module, reader);
            raise(QStringLiteral("The short-position report ends before its fourth line"));
        }
        ++m_summary.nLines;
        line = reader.Text().toString();
    };
    QString line;
    next(line);
    m_decimalComma = !line.startsWith(u',');
    next(line);
    if (line.startsWith(u','))
        m_decimalComma = false;
    if (m_decimalComma)
        Convert(line);
    QString headerFault;
    try {
        headerFault = ReadHeader(line);
    } catch (Qelpevent& e) {
        // The scanner's event gets the module and the place, then goes on: a refused header ends
        // the parse, unlike a refused row, which ReadRow turns into a reason.
        e.Module_(module).Message(QStringLiteral("%1, line 2 (the date header)").arg(reader.Path()));
        throw;
    }
    if (!headerFault.isEmpty()) {
        ++m_summary.nBad;
        m_summary.notes.append({reader.Number(), ImportLineNote::Bad,
                                headerFault + QStringLiteral(": ") + reader.Text().left(96).toString()});
    }
    next(line);
    if (line.startsWith(u','))
        m_decimalComma = false;
    next(line);

    QStringList cells;
    qint64 lastReport = 0;
    while (reader.Next()) {
        ++m_summary.nLines;
        const qsizetype number = reader.Number();
        const bool preview = m_summary.firstRows.size() < previewRows;
        auto note = [&](ImportLineNote::Kind kind, const QString& reason) {
            if (m_summary.notes.size() < kImportMaxNotes)
                m_summary.notes.append({number, kind, reason + QStringLiteral(": ") + reader.Text().left(96).toString()});
        };
        if (reader.Overlong()) {
            ++m_summary.nBad;
            note(ImportLineNote::Overlong, QStringLiteral("Line too long"));
            continue;
        }
        line = reader.Text().toString();
        if (line.trimmed().isEmpty())
            continue;
        if (m_decimalComma)
            Convert(line);
        ShortsRow row;
        const QString reason = ReadRow(line, row, preview ? &cells : nullptr);
        if (preview)
            m_summary.firstRows.append({number, reason.isEmpty(), cells});
        if (!reason.isEmpty()) {
            ++m_summary.nBad;
            // With no date in the header, a well-formed row is neither counted nor stored, as it
            // has no value to write.
            note(ImportLineNote::Bad, reason);
        } else if (!m_dates.isEmpty()) {
            if (m_rows.contains(row.sCode)) {
                ++m_summary.nRepeated;
                note(ImportLineNote::Repeated, QStringLiteral("Repeated code"));
            } else {
                ++m_summary.nRecords;
                m_rows.insert(row.sCode, std::move(row));
            }
        }
        if (progress && reader.BytesRead() != lastReport) {
            lastReport = reader.BytesRead();
            progress(lastReport, reader.Size());
        }
    }
    m_summary.bLatin1 = reader.GetEncoding() == ImportTextReader::Encoding::Latin1;
    // Next returns false at the end and on a read error alike, so the error is looked for after
    // the loop. Rows stored by then remain.
    if (reader.Failed())
        ImportText_Raise(module, reader);
}

QString ShortsReport::ReadHeader(QString& line)
{
    using namespace ShortsReport_detail;
    CLParser parser(line);
    QStringList faults;
    while (!parser.AtEnd() && !OnlySeparators(parser.Rest())) {
        int a = 0, b = 0, c = 0;
        // The cursor is kept so the date can be looked at again as text: the scanned integers no
        // longer tell 19 from 0019, and the digit counts decide both the order and the century.
        const qsizetype from = parser.Cursor();
        parser.Scanf(kDateFormat, {&a, &b, &c});
        const QStringView written = parser.Line().mid(from, parser.Cursor() - from);
        auto [first, last] = OuterDigits(written);
        // Year first only as a year written in full leads (2019-03-15): a short
        // year comes last (15/03/19), whatever the day's value.
        if (first >= 3 && (last < 3 || a > c)) {
            // "2019-03-15" scans as a=2019, b=3, c=15 with 4 and 2 digits, so a and c change
            // places, and the digit counts with them, as last must now describe the year.
            // "15/03/19" has two digits first and stays.
            std::swap(a, c);
            std::swap(first, last);
        }
        const int year = ExpandParsedYear(c, last, m_currentYear);
        const QString heading = QString::asprintf("%04i-%02i-%02i", year, b, a);
        if (!ImportYearHeld(year)) {
            // An invalid date is still appended, so that later dates keep their column and
            // m_headings stays in step with m_dates.
            m_dates.append(QDate());
            faults << QStringLiteral("%1 (%2)").arg(ImportYearFault(year), heading);
        } else if (!QDate::isValid(year, b, a)) {
            // 29/02/1900, 31/04/2019: no day to write that column's positions to.
            m_dates.append(QDate());
            faults << QStringLiteral("Date %1 of the header, \"%2\", is no calendar day (%3)")
                          .arg(m_dates.size())
                          .arg(DateText(written), heading);
        } else {
            m_dates.append(QDate(year, b, a));
        }
        m_headings.append(heading);
    }
    return faults.join(QStringLiteral("; "));
}

QString ShortsReport::ReadRow(QString& line, ShortsRow& row, QStringList* cells)
{
    using namespace ShortsReport_detail;
    const qsizetype nDates = m_dates.size();
    if (cells) {
        cells->clear();
        cells->resize(2 + nDates);
    }
    // Every slot starts at 0, so a row that ends early or has an empty pair reads as no short
    // position on those dates.
    row.shorts.assign(size_t(nDates), 0.0);
    row.shares.assign(size_t(nDates), 0);
    try {
        // A line that begins with a separator has no description.
        const bool noDescription = line.startsWith(u'\t') || line.startsWith(u',');
        if (!m_parser)
            m_parser = std::make_unique<CLParser>();
        CLParser& parser = *m_parser;
        // The leading separator is dropped so that the code comes next: ",ABC" leaves sDescription
        // empty and scans "ABC".
        parser.SetLine(noDescription ? QStringView(line).mid(1) : QStringView(line));
        if (!noDescription)
            parser.Scanf(kDescFormat, {kTextWidth, &row.sDescription});
        parser.Scanf(kCodeFormat, {kTextWidth, &row.sCode});
        if (cells) {
            (*cells)[0] = row.sDescription;
            (*cells)[1] = row.sCode;
        }
        for (qsizetype col = 0; !parser.AtEnd() && !OnlySeparators(parser.Rest()); ++col) {
            double x = 0, y = 0;
            const int n = parser.Scanf(kPairFormat, {&x, &y});
            // An empty pair still advances col through the loop, so the pairs after it stay under
            // their own dates.
            if (n == 0)
                continue;
            if (n == 1) {
                if (cells)
                    cells->fill(QString());
                return QStringLiteral("A short position without its share (or a share without its position)");
            }
            // Tested before col is used as an index into the row's vectors. Empty pairs were let
            // through above, so blank columns past the last date do not spoil the row.
            if (col >= nDates) {
                if (cells)
                    cells->fill(QString());
                return QStringLiteral("A value past the last date of the header");
            }
            int share = 0;
            // A position beyond what a store holds (StoredBar.h) is a typo, not a value.
            if (!(std::fabs(x) <= kStoredBarMaxValue) || !ShortsReport_ShareOf(y, share)) {
                if (cells)
                    cells->fill(QString());
                return QStringLiteral("A value out of range");
            }
            row.shorts[size_t(col)] = x;
            row.shares[size_t(col)] = share;
            if (cells)
                (*cells)[2 + col] = CString_Printf("%.0f-%.3f", x, y);
        }
    } catch (const Qelpevent& e) {
        if (cells)
            cells->fill(QString());
        return e.GetMessage().isEmpty() ? e.Text().simplified() : e.GetMessage();
    }
    return QString();
}

ShortsWriteSummary WriteShortsReportBelow(const DovraField& node, const ShortsReport& report, BarPeriod period,
                                          bool overwrite, VantroMgr* mgr, const ImportProgress& progress)
{
    ShortsWriteSummary out;
    const QList<QDate>& dates = report.Dates();
    qsizetype matched = 0;
    PriceImport_ForEachDataSet(node, [&](const DovraField& set) {
        const auto it = report.Rows().constFind(set.GetName());
        if (it == report.Rows().constEnd())
            return;
        ++matched;
        PriceImport_WriteDataSet(mgr, set, out.failed, [&] {
            set.r_Attr().DeclareItem(QStringLiteral("$SHORTS"), DovraData(0));
            bool changed = false;
            for (qsizetype col = 0; col < dates.size(); ++col) {
                // The same col indexes the row's two vectors, so an invalid date is skipped here
                // and not taken out of the list.
                if (!dates[col].isValid())
                    continue;
                const DovraField bar = FindBarItem(set, dates[col], period);
                if (!bar)
                    continue;
                if (WriteShortsToBarItem(bar, it->shorts[size_t(col)], it->shares[size_t(col)], overwrite)) {
                    changed = true;
                    ++out.nBars;
                }
            }
            // A data set counts once however many of its bars changed; without a change the
            // callback returns false.
            if (changed)
                ++out.nDataSets;
            return changed;
        });
        if (progress)
            progress(matched, report.Rows().size());
    });
    return out;
}
