#include "TransImport.h"

#include "StyledLine.h"

TransLineParser::TransLineParser(const SParseStyle& style, int currentYear)
    : m_style(style)
    , m_currentYear(currentYear > 0 ? currentYear : QDate::currentDate().year())
    , m_compiled(style, &TransLineParser::FieldArg)
{
}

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

template <class Scanner>
bool TransLineParser::Apply(Scanner& scanner, STransRecord& r, QStringList* cells)
{
    r = STransRecord();
    auto readField = [&](qsizetype index, const SParseItem& item, QString* cell) -> int {
        switch (item.nKind) {
        case ParseKind_Code:
        case TransKind_Company:
        case TransKind_ContractNo:
        case TransKind_BoS: {
            const int n = ScanStyledText(scanner, index, item, 1024, m_text, cell);
            if (n >= 1) {
                if (item.nKind == ParseKind_Code)
                    r.sCode = m_text;
                else if (item.nKind == TransKind_Company)
                    r.sCompany = m_text;
                else if (item.nKind == TransKind_ContractNo)
                    r.sContractNo = m_text;
                else {
                    r.sBoS = m_text;
                    r.cTradeType = m_text.isEmpty() ? QChar() : m_text.at(0);
                }
            }
            return n;
        }
        case TransKind_Quantity: return ScanStyledNumber(scanner, index, item, r.dQuantity, "%.0f", cell);
        case TransKind_UnitPrice: return ScanStyledNumber(scanner, index, item, r.dUnitPrice, "%.2f", cell);
        case TransKind_TradeValue: return ScanStyledNumber(scanner, index, item, r.dTradeValue, "%.2f", cell);
        case TransKind_Brokerage: return ScanStyledNumber(scanner, index, item, r.dBrokerage, "%.2f", cell);
        case TransKind_GST: return ScanStyledNumber(scanner, index, item, r.dGST, "%.2f", cell);
        case TransKind_TotalValue: return ScanStyledNumber(scanner, index, item, r.dTotalValue, "%.2f", cell);
        default: return 0;
        }
    };
    const bool defective = !ScanStyledLineWith(scanner, m_style, TransKind_Original, m_currentYear, r.nDay, r.nMonth,
                                           r.nYear, cells, readField);
    if (defective || r.nYear <= 100)
        return false;
    r.date = QDate(r.nYear, r.nMonth, r.nDay);
    return true;
}
