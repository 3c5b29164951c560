#include "Controls/ChartRequestReceivers.h"

#include <map>
#include <utility>

namespace {

// Counted, so that two holders of one code on one sink may come and go in any order.
std::map<std::pair<unsigned, unsigned>, int>& receivers()
{
    static std::map<std::pair<unsigned, unsigned>, int> codes;
    return codes;
}

}   // namespace

void ChartRequests_SetReceiver(unsigned sink, unsigned sinkCode, bool present)
{
    if (!sink || !sinkCode)
        return;
    const auto key = std::make_pair(sink, sinkCode);
    int& n = receivers()[key];
    n = present ? n + 1 : (n > 0 ? n - 1 : 0);
    if (n == 0)
        receivers().erase(key);
}

bool ChartRequests_HasReceiver(unsigned sink, unsigned sinkCode)
{
    return receivers().count(std::make_pair(sink, sinkCode)) != 0;
}

ChartRequestReceiver::ChartRequestReceiver(unsigned sink, unsigned sinkCode) : m_sink(sink), m_code(sinkCode)
{
    ChartRequests_SetReceiver(m_sink, m_code, true);
}

ChartRequestReceiver::~ChartRequestReceiver()
{
    ChartRequests_SetReceiver(m_sink, m_code, false);
}
