#include "FolioTestSupport.h"

namespace FolioTest {

const Qelp_MSGMAP* Markup::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Exception(&Markup::On_Catch),
    });
    return &map;
}

const Qelp_SNKMAP* Markup::QelpeerSnkMap()
{
    // The three reply codes the markups of trades, models and dividends name.
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(2835, &Markup::On_Record),
        Qelp_SNKMAP::On(2838, &Markup::On_Record),
        Qelp_SNKMAP::On(2839, &Markup::On_Record),
    });
    return &map;
}

} // namespace FolioTest
