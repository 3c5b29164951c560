// The method tables against the published script interface: names, order, calling
// conventions and documentation texts, transcribed from the interface's table (typos
// and all).
#include "QzModules.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace MethodTableTest {

// Values are the CPython flag bits themselves, so an entry can be compared with ml_flags without a
// lookup. METH_VARARGS is 1 and METH_KEYWORDS is 2, which makes TupleKw 3; METH_NOARGS is a bit of
// its own and is not combined with the others here. Because the enum is unscoped, the table below
// can write the bare names.
enum Args { Tuple = METH_VARARGS, TupleKw = METH_VARARGS | METH_KEYWORDS, None = METH_NOARGS };

// One expected row of a method table. It is an aggregate filled by position, so the order of the
// members must stay name, args, doc to match the braces in published(). Both strings point at
// literals, which live as long as the program, so nothing here owns or frees them.
struct Entry
{
    // Compared by content with ml_name, case included, since this is the attribute name a script
    // uses.
    const char* name;
    Args args;
    // Kept character for character, stray spaces included. It may name another function than the
    // entry does: ChartSummary carries a text that begins with ChartExists, and Getenvar_i one
    // that begins with Value. Tidying such a text here makes the comparison fail.
    const char* doc;
};

// One expected module with its rows. It is also filled by position, and the name serves twice: for
// the registration entry and for the name inside the module definition.
struct Module
{
    const char* name;
    const char* doc;
    // Order matters, because the test pairs rows by index and not by name. A row inserted or
    // removed in the middle makes the later rows be compared with the wrong neighbours, so one
    // slip can show as many failures; the first one reported is the place to look.
    std::vector<Entry> entries;
};

// Gives the expected modules in registration order, from QzRoot to QzMarkup. The caller gets a
// reference to one shared table and must not expect a fresh copy.
const std::vector<Module>& published()
{
    // Being a function-local static, the table is built on the first call and then kept until the
    // program ends, which is what makes it valid to return a reference to it.
    static const std::vector<Module> modules = {
        {"QzRoot", "Python-Tickmoor Root series of functions",
         {{"Instance", None, "Instance(obj) Returns instance number"},
          {"StackExists", TupleKw, "StackExists(obj, CStack) Returns state summary string"},
          {"StackType", TupleKw, "StackType(obj, CStack) Returns category type"},
          {"StackOpen", TupleKw, "StackOpen(obj, CStack) Returns reference handle"},
          {"CScannerExists", TupleKw, "CScannerExists(obj, CScanner) Returns state summary string"},
          {"CScannerType", TupleKw, "CScannerType(obj, CScanner) Returns category type"},
          {"CScannerOpen", TupleKw, "CScannerOpen(obj, CScanner) Returns reference handle"},
          {"Declvar_i", Tuple, "Declvar_i(obj) Declare integer variable"},
          {"Declvar_d", Tuple, "Declvar_d(obj) Declare double variable"},
          {"Setvar_i", Tuple, "Setvar_i(obj) Set integer variable value"},
          {"Setvar_d", Tuple, "Setvar_d(obj,name,value) Set double variable value"},
          {"Getvar_i", Tuple, "Getvar_i(obj) Get integer variable value"},
          {"Getvar_d", Tuple, "Getvar_d(obj) Get double variable value"}}},
        {"QzStack", "Python-Tickmoor CStack series of functions",
         {{"ChartSummary", TupleKw, "ChartExists(obj, sChartName) Returns state summary string"},
          {"Prerequisites", TupleKw, "Prerequisites(obj, sChartName) Creates temporary chart Prerequisites"},
          {"ChartType", TupleKw, "ChartType(obj, sChartName ) Returns chart type"},
          {"ChartOpen", TupleKw, "ChartOpen(obj, sChartName ) Returns reference handle"},
          {"ChartCreate", TupleKw, "ChartCreate(obj, sChartName ) Creates chart and return reference handle"},
          {"DATE", TupleKw, "DATE(obj, sChartName ) Returns operative chart DATE"},
          {"PeriodUnits", TupleKw, "PeriodUnits(obj) Chart Stack stepping period query function"},
          {"StockCode", TupleKw, "StockCode(obj) Chart stock code"},
          {"Rewind", TupleKw, "Rewind(obj) Chart stack position pointers"},
          {"Step", TupleKw, "Step(obj) Chart stack position pointers"},
          {"CA_Update", TupleKw, "CA_Update(obj) Chart stack Custom Analyzer update"},
          {"EA_ClearShadeBar", TupleKw, "EA_ClearShadeBar(obj) Clear all shade bars"},
          {"CA_MaskShadeBars", TupleKw, "CA_MaskShadeBars(obj) Set shade bars mask"},
          {"Getenvar_i", TupleKw, "Value(obj, hDSeries, sEnvarName ) Fetch CStack environment variable integer value"},
          {"Getenvar_s", TupleKw, "Value(obj, hDSeries, sEnvarName ) Fetch CStack environment variable string value"},
          {"Declvar_i", TupleKw, "Declvar_i(obj) Declare integer variable"},
          {"Declvar_d", TupleKw, "Declvar_d(obj) Declare double variable"},
          {"Getvar_i", TupleKw, "Getvar_i(obj) Get integer value"},
          {"Getvar_d", TupleKw, "Getvar_d(obj) Get double value"},
          {"Setvar_i", TupleKw, "Setvar_i(obj) Set integer variable value"},
          {"Setvar_d", TupleKw, "Setvar_d(obj) Set double integer value"}}},
        {"QzScanner", "Python-Tickmoor CScanner series of functions",
         {{"ChartSummary", TupleKw, "ChartExists(obj, sChartName) Returns state summary string"},
          {"Prerequisites", TupleKw, "Prerequisites(obj, sChartName) Creates temporary chart Prerequisites"},
          {"ChartType", TupleKw, "ChartType(obj, sChartName ) Returns chart type"},
          {"ChartOpen", TupleKw, "ChartOpen(obj, sChartName ) Returns reference handle"},
          {"ChartCreate", TupleKw, "ChartCreate(obj, sChartName ) Creates chart and return reference handle"},
          {"DATE", TupleKw, "DATE(obj, sChartName ) Returns operative chart DATE"},
          {"Getenvar_i", TupleKw, "Value(obj, hScanner, sEnvarName ) Get CScanner environment variable integer value"},
          {"Getenvar_s", TupleKw, "Value(obj, hScanner, sEnvarName ) Get CScanner environment variable string value"},
          {"Setenvar_i", TupleKw, "Value(obj, hScanner, sEnvarName, iEnvarvalue ) Set CScanner environment variable integer value"},
          {"Setenvar_s", TupleKw, "Value(obj, hScanner, sEnvarName, iEnvarvalue ) Set CScanner environment variable string value"},
          {"StockCode", TupleKw, "StockCode(obj) Scan stock code"},
          {"LBPeriods", TupleKw, "StockLBPeriods(obj) Scanning look back periods"},
          {"Rewind", TupleKw, "Rewind(obj) Chart stack position pointers"},
          {"Step", TupleKw, "Step(obj) Chart stack position pointers"},
          {"FastForward", TupleKw, "FastForward(obj) Chart stack position pointers"},
          {"CA_Update", TupleKw, "CA_Update(obj) Chart stack Custom Analyzer update"},
          {"EA_ClearShadeBar", TupleKw, "EA_ClearShadeBar(obj) Clear all shade bars"},
          {"CA_MaskShadeBars", TupleKw, "CA_MaskShadeBars(obj) Set shade bars mask"},
          {"ES_Selected", TupleKw, "ES_Selected(obj) Scan selection result"},
          {"Declvar_i", TupleKw, "Declvar_i(obj) Declare integer variable"},
          {"Declvar_d", TupleKw, "Declvar_d(obj) Declare double variable"},
          {"Getvar_i", TupleKw, "Getvar_i(obj) Get integer value"},
          {"Getvar_d", TupleKw, "Getvar_d(obj) Get double value"},
          {"Setvar_i", TupleKw, "Setvar_i(obj) Set integer variable value"},
          {"Setvar_d", TupleKw, "Setvar_d(obj) Set double integer value"}}},
        {"QzChart", "Python-Tickmoor Chart series of functions",
         {{"DSeriesExists", TupleKw, "DSeriesExists(obj, sDSeriesName) Returns state summary string"},
          {"DSeriesType", TupleKw, "DSeriesType(obj, sDSeriesName ) Returns DSeries type"},
          {"DSeriesOpen", TupleKw, "DSeriesOpen(obj, sDSeriesName ) Returns reference handle"},
          {"Prerequisites", TupleKw, "Prerequisites(obj, sDSeriesName) Returns state summary string"},
          {"EA_SetShadeBar", Tuple, "Value(obj, hDSeries, ePUnits, sVName, iOffset ) Update shade bar status"},
          {"EA_GetShadeBar", Tuple, "Value(obj, hDSeries, ePUnits, sVName, iOffset ) Select shade bar status"}}},
        {"QzDraw", "Python-Tickmoor Drawing series of functions",
         {{"Tag", TupleKw, "Tag(obj, kwargs) Draw chart tag function"},
          {"RemoveTags", Tuple, "RemoveTags(obj, args) Draw Remove tags function"},
          {"AttachTag", Tuple, "AttachTag(obj, args) Attach tag function"},
          {"example", TupleKw, "Tag(obj, kwargs) Draw chart tag function"},
          {"random", None, "Generate random number betweeen 0-9"}}},
        {"QzSeries", "Python-Tickmoor DSeries of functions",
         {{"Exists", TupleKw, "Exists(obj, Chart, DSeries) DSeries state query function"},
          {"GetParam_i", Tuple, "Param(obj, hDSeries, sParam ) DSeries get integer param function"},
          {"SetParam_i", Tuple, "Param(obj, hDSeries, sParam ) DSeries set param function"},
          {"GetParam_d", Tuple, "Param(obj, hDSeries, sParam ) DSeries get double param function"},
          {"GetValue_d", Tuple, "Value(obj, hDSeries, ePUnits, sVName, iOffset ) DSeries value select function"},
          {"GetValue_i", Tuple, "Value(obj, hDSeries, ePUnits, sVName, iOffset ) DSeries value select function"},
          {"SetConfig_i", Tuple, "Config(obj, hDSeries, sConfig, iValue ) DSeries set configuration function"},
          {"EA_SetShadeBar", Tuple, "Value(obj, hDSeries, ePUnits, sVName, iOffset ) DSeries update shade bar"},
          {"EA_ClearShadeBar", Tuple, "EA_ClearShadeBar(obj, hDSeries, ePUnits ) Clear DSeries shade bars for period units"},
          {"EA_GetShadeBar", Tuple, "Value(obj, hDSeries, ePUnits, sVName, iOffset ) Select shade bar status"},
          {"Getenvar_i", TupleKw, "Value(obj, hDSeries, sEnvarName ) Get DSeries environment variable integer value"},
          {"Getenvar_s", TupleKw, "Value(obj, hDSeries, sEnvarName ) Get DSeries environment variable string value"},
          {"Setenvar_i", TupleKw, "Value(obj, hDSeries, sEnvarName, iEnvarvalue ) Get DSeries environment variable integer value"},
          {"Setenvar_s", TupleKw, "Value(obj, hDSeries, sEnvarName. sEnvarvalue ) Get DSeries environment variable string value"}}},
        {"QzModel", "Python-Tickmoor Modelling series of functions",
         {{"PerformBuy", Tuple, "PerformBuy(obj, args) Performs model buy trade"},
          {"PerformSell", Tuple, "PerformSell(obj, args) Performs model sell trade"},
          {"Cleanup", Tuple, "Cleanup(obj, args) Cleanup previously modelled trade(s)"}}},
        {"QzTrade", "Python-Tickmoor trade functions",
         {{"Trade", TupleKw, "Trade(Chart, Type, Modelmsg) Opens the modelled-trade dialog at the operative date"},
          {"random", None, "random() Sample: a number 0 to 9"}}},
        {"QzMarkup", "Python-Tickmoor markup functions",
         {{"example", TupleKw, "example(obj, number) Sample"}, {"random", None, "random() Sample: a number 0 to 9"}}},
    };
    return modules;
}

// Walks two lists in step: the expected modules by range-for and the built ones by pointer, up to
// an entry with a null name. ASSERT guards the places where going on would read past an end, while
// EXPECT is used for plain differences so that one run reports as many of them as possible.
TEST(MethodTables, MatchThePublishedInterface)
{
    const QzModuleEntry* built = Qz_Modules();
    for (const Module& expected : published()) {
        // Adds the module's name to every failure inside this iteration; names such as Declvar_i
        // and random occur in several modules and would not tell them apart.
        SCOPED_TRACE(expected.name);
        // A built list that is too short is caught here. The test must stop at once, since the
        // next lines would use the end marker as if it were a module.
        ASSERT_NE(built->name, nullptr);
        EXPECT_STREQ(built->name, expected.name);   // registered in the published order
        // From here on the definition handed to Python is checked, separately from the name in the
        // registration list; the two could differ.
        const PyModuleDef* def = built->definition();
        EXPECT_STREQ(def->m_name, expected.name);
        EXPECT_STREQ(def->m_doc, expected.doc);
        // In CPython, -1 says that the module keeps its state in globals and does not support
        // being set up once per sub-interpreter.
        EXPECT_EQ(def->m_size, -1);
        // No slots means single-phase initialisation. It belongs together with the size above, as
        // CPython refuses a negative size for a module that is initialised in several phases.
        EXPECT_EQ(def->m_slots, nullptr);
        // Declared outside the loop because the count is needed after it, to detect missing rows.
        size_t i = 0;
        // CPython method tables have no length; they end with an entry whose ml_name is null, and
        // the loop relies on that entry being there.
        for (const PyMethodDef* m = def->m_methods; m->ml_name; ++m, ++i) {
            // Must come before the indexing below. With the two rows of QzMarkup, a third built
            // entry arrives with i at 2, 2 < 2 is false, and the test stops with that entry's name
            // instead of reading beyond the vector.
            ASSERT_LT(i, expected.entries.size()) << "extra entry " << m->ml_name;
            const Entry& e = expected.entries[i];
            EXPECT_STREQ(m->ml_name, e.name);
            // Compares the whole flag value, so an additional bit fails as well as a missing one.
            EXPECT_EQ(m->ml_flags, int(e.args)) << e.name;
            EXPECT_STREQ(m->ml_doc, e.doc) << e.name;
            // Only shows that a function is attached; nothing is called here, so what the function
            // does is left to other tests.
            EXPECT_NE(m->ml_meth, nullptr) << e.name;
        }
        // The other half of the length check. If QzModel were built with two of its three rows,
        // the loop would end normally with i at 2 and only this comparison of 2 with 3 would fail.
        EXPECT_EQ(i, expected.entries.size());
        // Advances together with the range-for; without it each expected module would be compared
        // with the first built one.
        ++built;
    }
    // After the last expected module the pointer must stand on the end marker, so a module
    // registered beyond the published ones fails here.
    EXPECT_EQ(built->name, nullptr);
}

}   // namespace MethodTableTest
