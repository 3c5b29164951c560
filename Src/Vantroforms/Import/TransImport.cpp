/*
 * Turns one line of a broker's trade list into a record by walking the items of a parsing style
 * over it. Either line method loads the text into the compiled scanner or the interpreter and
 * hands it to Apply, which resets the record, wraps the scanner so that failures are noted, and
 * runs the shared walk. The notes stay in the parser until the next line, so FailedField has to be
 * asked before another line is parsed.
 */
#include "TransImport.h"

#include "StyledLine.h"

namespace TransImport_detail {

// A scanner that notes the item being read and the first that read nothing.
template <class Scanner>
struct TrackedLine {
    // All members but inner refer to fields of the TransLineParser, so what they hold outlives
    // this wrapper, even when a scanner error breaks off the walk.
    Scanner& inner;
    qsizetype& item;
    qsizetype& failedItem;
    ScanFieldArg& failedArg;

    int note(qsizetype at, int n, ScanFieldArg arg)
    {
        // Only the first failure of a line is kept; Apply sets failedItem back to -1 for the next
        // one.
        if (n < 1 && failedItem < 0) {
            failedItem = at;
            failedArg = arg;
        }
        return n;
    }
    bool AtEnd() const { return inner.AtEnd(); }
    QString LineText() const { return inner.LineText(); }
    qsizetype Cursor() const { return inner.Cursor(); }
    char16_t At(qsizetype i) const { return inner.At(i); }
    int ScanInt(qsizetype at, const SParseItem& parseItem, int& v)
    {
        // Set before the read, so a scanner that throws leaves item at the field it stopped on.
        // Day, month and year come here straight from the walk, not through readField, so this is
        // where they get noted.
        item = at;
        return note(at, inner.ScanInt(at, parseItem, v), ScanFieldArg::Int);
    }
    int ScanDouble(qsizetype at, const SParseItem& parseItem, double& v)
    {
        item = at;
        return note(at, inner.ScanDouble(at, parseItem, v), ScanFieldArg::Double);
    }
    int ScanText(qsizetype at, const SParseItem& parseItem, int width, QString& text)
    {
        item = at;
        return note(at, inner.ScanText(at, parseItem, width, text), ScanFieldArg::Text);
    }
};

} // namespace TransImport_detail

TransLineParser::TransLineParser(const SParseStyle& style, int currentYear)
    : m_style(style)
    , m_currentYear(currentYear > 0 ? currentYear : QDate::currentDate().year())
    , m_compiled(style, &TransLineParser::FieldArg)
{
}

// Has to agree with how the walk and Apply's readField read each kind, since the compiled style is
// built from it: a kind read there by ScanStyledNumber must be Double here. A new field needs its
// case in both places.
ScanFieldArg TransLineParser::FieldArg(int kind)
{
    switch (kind) {
    case ParseKind_Day:
    case ParseKind_Month:
    case ParseKind_Year: return ScanFieldArg::Int;
    case ParseKind_Code:
    case TransKind_Company:
    case TransKind_ContractNo:
    case TransKind_BoS: return ScanFieldArg::Text;
    case TransKind_Quantity:
    case TransKind_UnitPrice:
    case TransKind_TradeValue:
    case TransKind_Brokerage:
    case TransKind_GST:
    case TransKind_TotalValue: return ScanFieldArg::Double;
    // TransKind_Original ends here too: the walk shows the whole line for it and scans nothing.
    default: return ScanFieldArg::None;
    }
}

bool TransLineParser::ParseLine(QStringView line, STransRecord& record, QStringList* cells)
{
    if (Compiled()) {
        m_compiled.SetLine(line);
        CompiledLine scanner{m_compiled};
        return Apply(scanner, record, cells);
    }
    m_parser.SetLine(line);
    InterpretedLine scanner{m_parser};
    return Apply(scanner, record, cells);
}

bool TransLineParser::ParseLineLatin1(QByteArrayView line, STransRecord& record, QStringList* cells)
{
    if (Compiled()) {
        m_compiled.SetLineLatin1(line);
        CompiledLine scanner{m_compiled};
        return Apply(scanner, record, cells);
    }
    m_parser.SetLineLatin1(line);
    InterpretedLine scanner{m_parser};
    return Apply(scanner, record, cells);
}

QString TransLineParser::FailedField() const
{
    if (m_failedItem < 0)
        return QString();
    const char* expected = m_failedArg == ScanFieldArg::Double ? "a number expected"
                           : m_failedArg == ScanFieldArg::Int  ? "a whole number expected"
                           : m_failedArg == ScanFieldArg::Text ? "a text expected"
                                                               : "not a field of this style";
    // If the third item failed on a number and has no column heading, m_failedItem is 2 and the
    // text is "Field 3: a number expected".
    return StyleItemHeading(m_style, m_failedItem) + QStringLiteral(": ") + QLatin1String(expected);
}

template <class Inner>
bool TransLineParser::Apply(Inner& inner, STransRecord& r, QStringList* cells)
{
    // Reset field by field: each text keeps its buffer from line to line, so a
    // line's texts are read without an allocation while no one shares them.
    r.nDay = r.nMonth = r.nYear = r.nYearDigits = 0;
    for (QString* text : {&r.sCode, &r.sCompany, &r.sContractNo, &r.sBoS})
        text->truncate(0);
    r.cTradeType = QChar();
    for (double* value : {&r.dQuantity, &r.dUnitPrice, &r.dTradeValue, &r.dBrokerage, &r.dGST, &r.dTotalValue})
        *value = kStoredBarNoValue;
    r.date = QDate();
    m_item = m_failedItem = -1;
    m_failedArg = ScanFieldArg::None;
    TransImport_detail::TrackedLine<Inner> scanner{inner, m_item, m_failedItem, m_failedArg};
    auto readField = [&](qsizetype index, const SParseItem& item, QString* cell) -> int {
        // Repeated here because the default case returns without calling the scanner, which would
        // otherwise set it.
        m_item = index;
        switch (item.nKind) {
        case ParseKind_Code:
        case TransKind_Company:
        case TransKind_ContractNo:
        case TransKind_BoS: {
            QString& text = item.nKind == ParseKind_Code       ? r.sCode
                            : item.nKind == TransKind_Company  ? r.sCompany
                            : item.nKind == TransKind_ContractNo ? r.sContractNo
                                                                 : r.sBoS;
            const int n = ScanStyledText(scanner, index, item, 1024, text, cell);
            if (n >= 1 && item.nKind == TransKind_BoS)
                r.cTradeType = text.isEmpty() ? QChar() : text.at(0);
            return n;
        }
        // The format shapes only the preview: a quantity of 12.7 shows as "13", while the record
        // keeps 12.7.
        case TransKind_Quantity: return ScanStyledNumber(scanner, index, item, r.dQuantity, "%.0f", cell);
        case TransKind_UnitPrice: return ScanStyledNumber(scanner, index, item, r.dUnitPrice, "%.2f", cell);
        case TransKind_TradeValue: return ScanStyledNumber(scanner, index, item, r.dTradeValue, "%.2f", cell);
        case TransKind_Brokerage: return ScanStyledNumber(scanner, index, item, r.dBrokerage, "%.2f", cell);
        case TransKind_GST: return ScanStyledNumber(scanner, index, item, r.dGST, "%.2f", cell);
        case TransKind_TotalValue: return ScanStyledNumber(scanner, index, item, r.dTotalValue, "%.2f", cell);
        default:
            // A token the style compiler did not know: the line stops here.
            if (m_failedItem < 0)
                m_failedItem = index;
            // m_failedArg is still None here, which FailedField words as "not a field of this
            // style". The count of 0 makes the walk abandon the line.
            return 0;
        }
    };
    const bool defective = !ScanStyledLineWith(scanner, m_style, TransKind_Original, m_currentYear, r.nDay, r.nMonth,
                                               r.nYear, r.nYearDigits, cells, readField);
    // A line that ends before its year item fails no field but leaves nYearDigits at 0. On either
    // refusal the record keeps the fields read so far and its date stays invalid.
    if (defective || r.nYearDigits == 0)
        return false;
    // 31 February gives an invalid QDate and the line still counts as a trade, so the caller has
    // to check the date.
    r.date = QDate(r.nYear, r.nMonth, r.nDay);
    return true;
}
