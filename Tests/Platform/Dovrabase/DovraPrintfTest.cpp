// CString_Printf: the C library's rounding (an exact binary half goes to the even
// digit) where QString::asprintf rounds it away from zero, UTF-8 in and out, texts
// longer than the first buffer.
#include "DovraPrintf.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

TEST(DovraPrintf, ExactHalvesRoundToTheEvenDigit)
{
    const struct Row {
        const char* name;
        const char* format;
        double value;
        const char* text;
    } rows[] = {
        {"half below one", "%.0f", 0.5, "0"},
        {"one and a half", "%.0f", 1.5, "2"},
        {"two and a half", "%.0f", 2.5, "2"},
        {"twelve and a half units", "%.0f", 12.5, "12"},
        {"minus two and a half", "%.0f", -2.5, "-2"},
        {"an eighth to cents", "%.2f", 0.125, "0.12"},
        {"three eighths to cents", "%.2f", 0.375, "0.38"},
        {"a quarter to tenths", "%.1f", 0.25, "0.2"},
        {"three quarters to tenths", "%.1f", 0.75, "0.8"},
        {"a sixteenth to thousandths", "%.3f", 2.0625, "2.062"},
        // 1.005 is 1.00499999999999989... as a double: no half at all.
        {"a decimal half that is below it in binary", "%.2f", 1.005, "1.00"},
        {"one and an eighth to cents", "%.2f", 1.125, "1.12"},
        {"zero width", "%.02f", 40.0, "40.00"},
        {"infinite", "%.2f", INFINITY, "inf"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CString_Printf(r.format, r.value), QString::fromLatin1(r.text)) << r.name;
}

TEST(DovraPrintf, TextsAreUtf8AndMayBeLong)
{
    EXPECT_EQ(CString_Printf("%s@%.2f", "Zürich", 2.5), QStringLiteral("Zürich@2.50"));
    EXPECT_EQ(CString_Printf("%c%.0f", 'B', 100.0), QStringLiteral("B100"));
    const QString wide = CString_Printf("%0300d|%.1f", 7, 0.25);
    EXPECT_EQ(wide.size(), 300 + 4);
    EXPECT_TRUE(wide.endsWith(QStringLiteral("7|0.2")));
    EXPECT_EQ(CString_Printf("%.0f", DBL_MAX).size(), 309);
}

}   // namespace
