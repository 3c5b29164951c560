#include "TransImport.h"

#include "StyledLine.h"

TransLineParser::TransLineParser(const SParseStyle& style, int currentYear)
    : m_style(style)
    , m_currentYear(currentYear > 0 ? currentYear : QDate::currentDate().year())
{
}

bool TransLineParser::ParseLine(QStringView line, STransRecord& record, QStringList* cells)
{
    m_parser.SetLine(line);
    return Apply(record, cells);
}

bool TransLineParser::ParseLineLatin1(QByteArrayView line, STransRecord& record, QStringList* cells)
{
    m_parser.SetLineLatin1(line);
    return Apply(record, cells);
}

bool TransLineParser::Apply(STransRecord& r, QStringList* cells)
{
    r = STransRecord();
    auto readField = [&](const SParseItem& item, QString* cell) -> int {
        switch (item.nKind) {
        case ParseKind_Code:
        case TransKind_Company:
        case TransKind_ContractNo:
        case TransKind_BoS: {
            const int n = ScanStyledText(m_parser, item, 1024, m_text, cell);
            if (n >= 1) {
                if (item.nKind == ParseKind_Code)
                    r.sCode = m_text;
                else if (item.nKind == TransKind_Company)
                    r.sCompany = m_text;
                else if (item.nKind == TransKind_ContractNo)
                    r.sContractNo = m_text;
                else
                    r.cTradeType = m_text.isEmpty() ? QChar() : m_text.at(0);
            }
            return n;
        }
        case TransKind_Quantity: return ScanStyledNumber(m_parser, item, r.dQuantity, "%.0f", cell);
        case TransKind_UnitPrice: return ScanStyledNumber(m_parser, item, r.dUnitPrice, "%.2f", cell);
        case TransKind_TradeValue: return ScanStyledNumber(m_parser, item, r.dTradeValue, "%.2f", cell);
        case TransKind_Brokerage: return ScanStyledNumber(m_parser, item, r.dBrokerage, "%.2f", cell);
        case TransKind_GST: return ScanStyledNumber(m_parser, item, r.dGST, "%.2f", cell);
        case TransKind_TotalValue: return ScanStyledNumber(m_parser, item, r.dTotalValue, "%.2f", cell);
        default: return 0;
        }
    };
    const bool defective = !ScanStyledLine(m_parser, m_style, TransKind_Original, m_currentYear, r.nDay, r.nMonth,
                                           r.nYear, cells, readField);
    if (defective || r.nYear <= 100)
        return false;
    r.date = QDate(r.nYear, r.nMonth, r.nDay);
    return true;
}
