#include "Controls/ChartRequestReceivers.h"

#include <map>

namespace {

// Counted, so that two holders of one code may come and go in any order.
std::map<unsigned, int>& receivers()
{
    static std::map<unsigned, int> codes;
    return codes;
}

}   // namespace

void ChartRequests_SetReceiver(unsigned sinkCode, bool present)
{
    if (!sinkCode)
        return;
    int& n = receivers()[sinkCode];
    n = present ? n + 1 : (n > 0 ? n - 1 : 0);
    if (n == 0)
        receivers().erase(sinkCode);
}

bool ChartRequests_HasReceiver(unsigned sinkCode)
{
    return receivers().count(sinkCode) != 0;
}

ChartRequestReceiver::ChartRequestReceiver(unsigned sinkCode) : m_code(sinkCode)
{
    ChartRequests_SetReceiver(m_code, true);
}

ChartRequestReceiver::~ChartRequestReceiver()
{
    ChartRequests_SetReceiver(m_code, false);
}
