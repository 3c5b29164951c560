// The one rule for a contract's quantity, unit price and date, at its edges.
#include "FolioContractRule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace FolioContractRuleTest {

// Day numbers by hand: 1900-01-01 is 2, 9999-12-31 is 2958465, 2017-03-15 42809.
constexpr double kFirst = 2, kLast = 2958465, kDay = 42809;
// Marks a value that is missing. In all three places at once it must give no fault, while NaN as a
// quantity or a date is refused, so the two must not be confused.
constexpr double kNo = kFolioNoValue;

TEST(FolioContractRule, EdgesOfEachValue)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The date counts by its whole day: 2958465.99 is still 31 December 9999 and passes, 2958466
    // is year 10000 and fails. The row 1e15 + 2 works because a double holds whole numbers of that
    // size exactly. In the last row all three values are bad, which fixes that the quantity is
    // reported first.
    const struct {
        const char* name;
        double qty, price, date;
        const char* fault;   // "" passes, else the start of the fault
    } cases[] = {
        {"a plain buy", 100, 2.5, kDay, ""},
        {"nothing at all", 0, 0, kDay, ""},
        {"every value missing", kNo, kNo, kNo, ""},
        {"the largest quantity", 1e15, 1, kDay, ""},
        {"past the largest quantity", 1e15 + 2, 1, kDay, "quantity 1000000000000002 is not"},
        {"negative quantity", -100, 1, kDay, "quantity -100 is not a whole number"},
        {"half a unit", 0.5, 1, kDay, "quantity 0.5 is not a whole number"},
        {"NaN quantity", std::nan(""), 1, kDay, "quantity nan"},
        {"negative price", 1, -0.01, kDay, "unit price -0.01 is not a number of 0 or more"},
        {"infinite price", 1, inf, kDay, "unit price inf"},
        {"first day", 1, 1, kFirst, ""},
        {"last day, late in it", 1, 1, kLast + 0.99, ""},
        {"the day before", 1, 1, kFirst - 1, "date: year 1899 is outside 1900 to 9999"},
        {"the day after", 1, 1, kLast + 1, "date: year 10000 is outside 1900 to 9999"},
        {"day zero", 1, 1, 0, "date: year 1899"},
        {"a huge date", 1, 1, 1e300, "date 1e+300 is not a day of the years 1900 to 9999"},
        {"NaN date", 1, 1, std::nan(""), "date nan"},
        {"quantity first", -1, -1, 0, "quantity"},
    };
    for (const auto& c : cases) {
        const QString fault = FolioContractFault(c.qty, c.price, c.date);
        // Every text starts with "", so a passing row needs its own test; startsWith would accept
        // any fault there.
        if (*c.fault == 0)
            EXPECT_TRUE(fault.isEmpty()) << c.name << ": " << fault.toStdString();
        else
            EXPECT_TRUE(fault.startsWith(QLatin1String(c.fault))) << c.name << ": " << fault.toStdString();
    }
}

// Both end years belong to the range. The fault comes without the "date: " that the contract check
// puts in front of the same words.
TEST(FolioContractRule, YearsAlone)
{
    EXPECT_TRUE(FolioYearFault(1900).isEmpty());
    EXPECT_TRUE(FolioYearFault(9999).isEmpty());
    EXPECT_EQ(FolioYearFault(0), QStringLiteral("year 0 is outside 1900 to 9999"));
    EXPECT_EQ(FolioYearFault(1899), QStringLiteral("year 1899 is outside 1900 to 9999"));
    EXPECT_EQ(FolioYearFault(10000), QStringLiteral("year 10000 is outside 1900 to 9999"));
}

} // namespace FolioContractRuleTest
