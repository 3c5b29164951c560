// TD sequential and pivot kernels. The tag strings are the output of
// data/overlay_reference.py (written from the rules in words, look-back lists kept as
// lists, not from this code; '.' stands for no tag); the pivot levels and the nine-bar
// setup are worked by hand.
#include "Calc/DemarkCounts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace DemarkCountsTest {

constexpr double kNone = kCalcNone;

std::string Text(const std::vector<char16_t>& tags)
{
    std::string out;
    for (char16_t t : tags)
        out += t == 0 ? '.' : char(t);
    return out;
}

// A fall from 20 to 7, a rise to 17, then 16, 15; a missing close at item 6.
std::vector<double> Closes()
{
    std::vector<double> c = {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 16, 15};
    c.insert(c.begin() + 6, kNone);
    return c;
}

struct Tags
{
    std::vector<char16_t> buy, sell;
    explicit Tags(size_t n) : buy(n), sell(n) {}
};

TEST(CalcDemarkCounts, ReferenceRunOfAllThreePasses)
{
    const std::vector<double> c = Closes();
    const size_t n = c.size();
    Tags setup(n), countdown(n), combo(n);
    Calc_TDSetup(c.data(), n, 4, 9, setup.buy.data(), setup.sell.data());
    EXPECT_EQ(Text(setup.buy), ".O2345.678C12345...........");
    EXPECT_EQ(Text(setup.sell), ".................O2345678C.");
    Calc_TDCountdown(c.data(), setup.buy.data(), setup.sell.data(), n, 2, 13, countdown.buy.data(),
                     countdown.sell.data());
    EXPECT_EQ(Text(countdown.buy), "..........12345++..........");
    EXPECT_EQ(Text(countdown.sell), ".........................++");
    Calc_TDCombo(c.data(), setup.buy.data(), setup.sell.data(), n, 2, 13, combo.buy.data(), combo.sell.data());
    EXPECT_EQ(Text(combo.buy), ".+1234.56789ABC+++++++++++D");
    EXPECT_EQ(Text(combo.sell), ".................+1234567++");
}

TEST(CalcDemarkCounts, NineBarBuySetup)
{
    // Defaults 4, 9: four flat closes, then nine closes each below the close 4 bars
    // earlier, then a close at the reference that breaks the next run. The first
    // counted bar gets 'O', bars 2..8 their counts, the ninth 'C'.
    const std::vector<double> c = {50, 50, 50, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 45, 40};
    const size_t n = c.size();
    Tags setup(n);
    Calc_TDSetup(c.data(), n, 4, 9, setup.buy.data(), setup.sell.data());
    // Item 13 (45) lies above the close 4 back (44): a sell count of 1, ended by item 14
    // (40, below 43), which starts a buy run still running at the end: 'B' and then
    // 'C' on the same last bar leave 'C'.
    EXPECT_EQ(Text(setup.buy), "....O2345678C.C");
    EXPECT_EQ(Text(setup.sell), ".............1.");
}

TEST(CalcDemarkCounts, RunningSetupAtTheEndIsMarkedBuilding)
{
    const std::vector<double> c = {10, 10, 9, 8, 7, 6};
    Tags setup(c.size());
    Calc_TDSetup(c.data(), c.size(), 1, 9, setup.buy.data(), setup.sell.data());
    EXPECT_EQ(Text(setup.buy), "..B23C");
    EXPECT_EQ(Text(setup.sell), "......");
}

TEST(CalcDemarkCounts, SellSetupThenBuySetup)
{
    // Look-back 1, length 2: up, up (a sell setup completes and both sides start
    // again), then down twice (a buy setup).
    const std::vector<double> c = {10, 11, 12, 11, 10};
    Tags setup(c.size());
    Calc_TDSetup(c.data(), c.size(), 1, 2, setup.buy.data(), setup.sell.data());
    EXPECT_EQ(Text(setup.sell), ".OC..");
    EXPECT_EQ(Text(setup.buy), "...OC");
}

TEST(CalcDemarkCounts, CountsPastTheAlphabetHaveNoCharacter)
{
    // A run of 25 falling closes with a length of 30: counts 20 and later get no tag,
    // the run is still marked from its first bar.
    std::vector<double> c;
    for (int i = 0; i < 26; ++i)
        c.push_back(100.0 - i);
    Tags setup(c.size());
    Calc_TDSetup(c.data(), c.size(), 1, 30, setup.buy.data(), setup.sell.data());
    EXPECT_EQ(setup.buy[1], u'B');
    EXPECT_EQ(setup.buy[19], u'J');
    EXPECT_EQ(setup.buy[20], 0);
    EXPECT_EQ(setup.buy[25], u'C');
    EXPECT_EQ(kTDMaxPeriod, 19u);
}

TEST(CalcDemarkCounts, SellCountdownIsNeverCancelledByPrice)
{
    // Setup tags given directly: a sell setup from item 0 to item 1, countdown
    // look-back 1, length 3. Closes then fall below the setup's first close (10):
    // no tag and still armed; a later rise counts.
    const std::vector<double> c = {10, 11, 9, 8, 12, 13, 14};
    const std::u16string buy(7, u'\0');
    const std::u16string sell = u"OC\0\0\0\0\0";
    std::vector<char16_t> ob(7), os(7);
    Calc_TDCountdown(c.data(), buy.data(), sell.data(), 7, 1, 3, ob.data(), os.data());
    // Item 1: 11 > 10 counts 1; 9, 8 below the reference: nothing; 12, 13 count 2 and 3
    // (the end); 14 no longer armed.
    EXPECT_EQ(Text(os), ".1..23.");
    EXPECT_EQ(Text(ob), ".......");
}

TEST(CalcDemarkCounts, BuyCountdownIsCancelledAboveItsReference)
{
    const std::vector<double> c = {10, 9, 9.5, 11, 8};
    const std::u16string buy = u"OC\0\0\0";
    const std::u16string sell(5, u'\0');
    std::vector<char16_t> ob(5), os(5);
    Calc_TDCountdown(c.data(), buy.data(), sell.data(), 5, 1, 3, ob.data(), os.data());
    // Item 1 counts (10 > 9); 9.5 is not below 9 but not above 10: '+'; 11 cancels; 8
    // is not counted any more.
    EXPECT_EQ(Text(ob), ".1+..");
}

TEST(CalcDemarkCounts, CountdownWithoutAReferenceCloseDecidesNothing)
{
    // Setup tags given directly, look-back 1, length 3. A countdown armed by a 'C' whose
    // setup never had its first bar ('O') has no reference close: a bar that does not
    // count is neither cancelled (buy) nor '+' (sell); counting goes on.
    struct Row
    {
        const char* name;
        std::vector<double> close;
        std::u16string buy, sell;
        const char* buyTags;
        const char* sellTags;
    };
    const Row rows[] = {
        // 10 (itself as reference: no count), 9 < 10 counts 1, 11 not below 9 (no
        // reference: still armed), 8 < 11 counts 2.
        {"buy countdown armed without reference", {10, 9, 11, 8}, std::u16string(u"C\0\0\0", 4),
         std::u16string(4, u'\0'), ".1.2", "...."},
        // 10 no count, 11 > 10 counts 1, 9 no count and no '+', 12 > 9 counts 2.
        {"sell countdown armed without reference", {10, 11, 9, 12}, std::u16string(4, u'\0'),
         std::u16string(u"C\0\0\0", 4), "....", ".1.2"},
        // With the reference of a first bar the text's decisions stand: 9.5 is not below 9
        // and not above 10 ('+'), 11 cancels.
        {"buy countdown with its reference", {10, 9, 9.5, 11, 8}, std::u16string(u"OC\0\0\0", 5),
         std::u16string(5, u'\0'), ".1+..", "....."},
        // 9 and 8 lie below the reference 10 (no tag), 12 and 13 count, 10.5 after the end.
        {"sell countdown with its reference", {10, 11, 9, 8, 12, 13, 10.5}, std::u16string(7, u'\0'),
         std::u16string(u"OC\0\0\0\0\0", 7), ".......", ".1..23."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t n = row.close.size();
        std::vector<char16_t> ob(n), os(n);
        Calc_TDCountdown(row.close.data(), row.buy.data(), row.sell.data(), n, 1, 3, ob.data(), os.data());
        EXPECT_EQ(Text(ob), row.buyTags);
        EXPECT_EQ(Text(os), row.sellTags);
    }
}

TEST(CalcDemarkCounts, NoCloseBreaksNothing)
{
    const std::vector<double> with = {10, 10, 9, kNone, 8, 7};
    const std::vector<double> without = {10, 10, 9, 8, 7};
    Tags a(with.size()), b(without.size());
    Calc_TDSetup(with.data(), with.size(), 1, 3, a.buy.data(), a.sell.data());
    Calc_TDSetup(without.data(), without.size(), 1, 3, b.buy.data(), b.sell.data());
    EXPECT_EQ(Text(a.buy), "..O.2C");
    EXPECT_EQ(Text(b.buy), "..O2C");
}

TEST(CalcDemarkCounts, PivotLevelsOfTheWorkedBar)
{
    // H 120, L 80, C 110: P = 310 / 3; the range is 40.
    const double p = 310.0 / 3.0;
    const SPivotLevels st = Calc_PivotLevels(PivotMethod_Standard, 100, 120, 80, 110);
    EXPECT_NEAR(st.p, 103.33, 0.005);
    EXPECT_NEAR(st.r1, 126.67, 0.005);
    EXPECT_NEAR(st.s1, 86.67, 0.005);
    EXPECT_NEAR(st.r2, 143.33, 0.005);
    EXPECT_NEAR(st.s2, 63.33, 0.005);
    EXPECT_EQ(st.r3, 0.0);
    EXPECT_EQ(st.s3, 0.0);
    const SPivotLevels fi = Calc_PivotLevels(PivotMethod_Fibonacci, 100, 120, 80, 110);
    EXPECT_DOUBLE_EQ(fi.p, p);
    EXPECT_NEAR(fi.r1, 118.61, 0.005);
    EXPECT_NEAR(fi.r2, 128.05, 0.005);
    EXPECT_NEAR(fi.r3, 143.33, 0.005);
    EXPECT_NEAR(fi.s1, 88.05, 0.005);
    EXPECT_NEAR(fi.s2, 78.61, 0.005);
    EXPECT_NEAR(fi.s3, 63.33, 0.005);
    // Demark: C > O gives X = 2H + L + C = 430; O = C gives X = H + L + 2C = 420;
    // O > C (O 115, C 110) gives X = H + 2L + C = 390.
    const SPivotLevels up = Calc_PivotLevels(PivotMethod_Demark, 100, 120, 80, 110);
    EXPECT_DOUBLE_EQ(up.p, 107.5);
    EXPECT_DOUBLE_EQ(up.r1, 135.0);
    EXPECT_DOUBLE_EQ(up.s1, 95.0);
    EXPECT_EQ(up.r2, 0.0);
    EXPECT_DOUBLE_EQ(Calc_PivotLevels(PivotMethod_Demark, 110, 120, 80, 110).p, 105.0);
    const SPivotLevels down = Calc_PivotLevels(PivotMethod_Demark, 115, 120, 80, 110);
    EXPECT_DOUBLE_EQ(down.p, 97.5);
    EXPECT_DOUBLE_EQ(down.r1, 115.0);
    EXPECT_DOUBLE_EQ(down.s1, 75.0);
    EXPECT_EQ(Calc_PivotLevels(3, 100, 120, 80, 110).p, 0.0);
}

TEST(CalcDemarkCounts, PivotLevelPerUnit)
{
    const int expected[] = {0, 0, 1, 1, 2, 3, 0};   // units 0..6
    for (int unit = 0; unit <= 6; ++unit)
        EXPECT_EQ(Calc_PivotLevelOfUnit(unit), expected[unit]) << unit;
}

}   // namespace DemarkCountsTest
