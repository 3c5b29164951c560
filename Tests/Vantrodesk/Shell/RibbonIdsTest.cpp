// Every ribbon row names an id of the context that answers it: the frame's rows the
// frame's commands, a chart category's rows its view's commands, the context
// categories the ribbon categories; so a button never reaches a handler of
// another meaning.
#include "VantrodeskRibbon.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string_view>

namespace {

bool Holds(std::initializer_list<std::span<const VantroIdName>> tables, int id)
{
    for (std::span<const VantroIdName> t : tables)
        for (const VantroIdName& e : t)
            if (e.id == id)
                return true;
    return false;
}

TEST(RibbonIds, EveryRowIsAnIdOfItsContext)
{
    for (const VantroRibbonItem& row : kVantroRibbon)
        EXPECT_TRUE(Holds({kVantroFrameIds}, row.id)) << row.text << " " << row.id;
    for (const VantroRibbonItem& row : kVantroRibbonOHLCv)
        EXPECT_TRUE(Holds({ChartBaseCmd::kIds, ChartCmd::kIds}, row.id)) << row.text << " " << row.id;
    for (const VantroRibbonItem& row : kVantroRibbonPFigure)
        EXPECT_TRUE(Holds({ChartBaseCmd::kIds, PFigureCmd::kIds}, row.id)) << row.text << " " << row.id;
    for (const VantroRibbonItem& row : kVantroRibbonPortfolio)
        EXPECT_TRUE(Holds({FolioListCmd::kIds}, row.id)) << row.text << " " << row.id;
    for (const VantroRibbonContext& row : kVantroRibbonContexts)
        EXPECT_TRUE(Holds({kVantroRibbonContextIds}, row.id)) << row.text << " " << row.id;
    for (const VantroCloseCommand& row : kVantroCloseCommands)
        EXPECT_TRUE(Holds({kVantroFrameIds}, row.id)) << row.text << " " << row.id;
    for (const VantroRibbonViewItem& row : kVantroRibbonViewItems) {
        const VantroRibbonItem& item = row.item;
        switch (row.kind) {
        case VantroTemplate::PriceChart:
        case VantroTemplate::PFigureChart:
            EXPECT_TRUE(Holds({ChartBaseCmd::kIds, ChartScriptCmd::kIds}, item.id)) << item.text << " " << item.id;
            break;
        case VantroTemplate::Scan:
            EXPECT_TRUE(Holds({ScanCmd::kIds}, item.id) || (item.id >= ScanCmd::PeriodFirst && item.id <= ScanCmd::PeriodLast))
                << item.text << " " << item.id;
            break;
        default: ADD_FAILURE() << item.text << ": no view of this kind answers ribbon buttons";
        }
        // The category is one the frame shows for that kind of view.
        bool shown = false;
        for (const VantroRibbonContext& context : kVantroRibbonContexts)
            shown = shown || std::string_view(context.text) == item.category;
        EXPECT_TRUE(shown) << item.text << " in " << item.category;
    }
}

} // namespace
