#include "TransImport.h"

#include "EoDImport.h"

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
    if (cells) {
        cells->clear();
        for (qsizetype i = 0; i < m_style.columns.size(); ++i)
            cells->append(QString());
    }
    auto setCell = [&](int column, const QString& text) {
        if (cells && column >= 0 && column < cells->size())
            (*cells)[column] = text;
    };
    bool defective = false;
    for (const SParseItem& item : m_style.items) {
        if (item.nKind != TransKind_Original && (defective || m_parser.AtEnd()))
            continue;
        int n = 1;
        switch (item.nKind) {
        case ParseKind_Day:
        case ParseKind_Month:
        case ParseKind_Year: {
            int v = 0;
            n = m_parser.Scanf(item.sFragment, {&v});
            if (n >= 1) {
                if (item.nKind == ParseKind_Day)
                    r.nDay = v;
                else if (item.nKind == ParseKind_Month)
                    r.nMonth = v;
                else
                    r.nYear = v = ExpandParsedYear(v, m_currentYear);
                setCell(item.nColumn, QString::number(v));
            }
            break;
        }
        case ParseKind_Code:
        case TransKind_Company:
        case TransKind_ContractNo:
        case TransKind_BoS:
            m_text.truncate(0);
            n = m_parser.Scanf(item.sFragment, {1024, &m_text});
            if (n >= 1) {
                if (item.nKind == ParseKind_Code)
                    r.sCode = m_text;
                else if (item.nKind == TransKind_Company)
                    r.sCompany = m_text;
                else if (item.nKind == TransKind_ContractNo)
                    r.sContractNo = m_text;
                else
                    r.cTradeType = m_text.isEmpty() ? QChar() : m_text.at(0);
                setCell(item.nColumn, m_text);
            }
            break;
        case TransKind_Quantity:
        case TransKind_UnitPrice:
        case TransKind_TradeValue:
        case TransKind_Brokerage:
        case TransKind_GST:
        case TransKind_TotalValue: {
            double v = 0;
            n = m_parser.Scanf(item.sFragment, {&v});
            if (n >= 1) {
                if (item.dScale != 0)
                    v *= item.dScale;
                double* dst = item.nKind == TransKind_Quantity     ? &r.dQuantity
                              : item.nKind == TransKind_UnitPrice  ? &r.dUnitPrice
                              : item.nKind == TransKind_TradeValue ? &r.dTradeValue
                              : item.nKind == TransKind_Brokerage  ? &r.dBrokerage
                              : item.nKind == TransKind_GST        ? &r.dGST
                                                                   : &r.dTotalValue;
                *dst = v;
                setCell(item.nColumn,
                        QString::asprintf(item.nKind == TransKind_Quantity ? "%.0f" : "%.2f", v));
            }
            break;
        }
        case TransKind_Original:
            setCell(item.nColumn, m_parser.Line().toString());
            break;
        default:
            n = 0;
            break;
        }
        if (n < 1) {
            defective = true;
            if (cells) {
                for (QString& c : *cells)
                    c.clear();
            }
        }
    }
    if (defective || r.nYear <= 100)
        return false;
    r.date = QDate(r.nYear, r.nMonth, r.nDay);
    return true;
}
