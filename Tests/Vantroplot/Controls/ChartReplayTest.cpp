// Market replay and advisor limits without a window: the stepping and default rules,
// the commands and their enable rules, the notifications and the advisor locks, run
// against a recording host.
//
// Dates are the framework's day numbers (days since 1899-12-30), worked out by hand and
// checked with Python's datetime: 45352 = Fri 2024-03-01, 45355 = Mon 2024-03-04,
// 45322 = Wed 2024-01-31, 45351 = Thu 2024-02-29, 45289 = Fri 2023-12-29,
// 45292 = Mon 2024-01-01.
#include "Controls/ChartReplay.h"

#include "ObjectModel/EPUnits.h"
#include "ObjectModel/GraphObject.h"
#include "ObjectModel/VantroplotCodes.h"

#include "DovrauiCommands.h"
#include "DovrauiDate.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>
#include <cfloat>
#include <stdexcept>

namespace ChartReplayTest {

// Drives ChartReplay through a host that only records. The fixture binds the commands to a map; a
// test executes or updates a command id, ChartReplay reads zoom, series range and click date from
// the host's fields, and its posts, form calls and repaint requests land in other fields that the
// test compares. Posts are kept, not delivered, so a test that wants the reaction calls
// On_CtrlReplay or On_CtrlEAdvisor itself. The stepping and default functions take plain numbers
// and are tested without a host. A non-zero sink switches a mode on and 0 switches it off.
constexpr double kFri = 45352;   // 2024-03-01
// Three days after kFri, so a day step that skips the weekend shows as a difference of 3 and not
// 1.
constexpr double kMon = 45355;   // 2024-03-04

// All kinds of notification share this one record and one vector, so a test can compare their
// order across kinds, as the mixed Replay and Play list in LimitMoveRewindEndStopPlay does.
struct Post
{
    // Points at a string literal in each use here, so copying a Post needs no ownership of the
    // text.
    const char* what;
    unsigned sink;
    int action;
    friend bool operator==(const Post& a, const Post& b)
    {
        // Equal literals need not share an address, so the texts are compared and not the
        // pointers.
        return QString::fromLatin1(a.what) == QString::fromLatin1(b.what) && a.sink == b.sink && a.action == b.action;
    }
};

// GoogleTest finds this by argument-dependent lookup when a comparison of posts fails, so it has
// to stay in the namespace of Post.
void PrintTo(const Post& p, std::ostream* os) { *os << p.what << "(" << p.sink << ", " << p.action << ")"; }

class RecordingHost : public ChartReplayHost
{
public:
    // With both ends at 0 the zoom period counts as one without dates; the fixture sets real ones
    // before any command runs.
    double zoomLower = 0.0, zoomUpper = 0.0;
    int units = EPUnits_Day;
    bool hasData = true;
    double rangeLower = 0.0, rangeUpper = 0.0;
    bool hasContextDate = true;
    double contextDate = 0.0;
    int flags = 0;
    std::vector<Post> posts;
    std::vector<unsigned> selfCommands;
    // Neither 0 nor kSink, so a test that reads either value knows that FormReplayCursor was
    // really called.
    unsigned formSink = 99;
    // No test hands over a negative date, so -1 likewise means that the form call has not come
    // yet.
    double formCursor = -1.0, formStart = -1.0, formStop = -1.0;
    int linesChanged = 0, repaints = 0, clearedBits = 0;

    void ReplayZoomPeriod(double& lower, double& upper) const override
    {
        lower = zoomLower;
        upper = zoomUpper;
    }
    int ReplayPUnits() const override { return units; }
    // The bounds are filled in even when hasData is false; the return value alone says whether
    // they count.
    bool ReplayMainRange(double& lower, double& upper) const override
    {
        lower = rangeLower;
        upper = rangeUpper;
        return hasData;
    }
    double ReplayContextDate() const override
    {
        // Stands for a click that has no date under it. ChartReplay has to catch this: an executed
        // command reports it, an update just disables the command.
        if (!hasContextDate)
            throw std::runtime_error("no date under the click");
        return contextDate;
    }
    void PostReplayAction(unsigned sink, int action) override { posts.push_back({"Replay", sink, action}); }
    // Play requests have no sink of their own, so 0 is recorded and expected lists must say
    // {"Play", 0, ...}.
    void PostReplayPlay(int request) override { posts.push_back({"Play", 0, request}); }
    void PostEAdvisorAction(unsigned sink, int action) override { posts.push_back({"EAdvisor", sink, action}); }
    void PostEADrop() override { posts.push_back({"EADrop", 0, 0}); }
    // The id is noted but not executed, so a key press in these tests leaves the cursor where it
    // is.
    void PostSelfCommand(unsigned id) override { selfCommands.push_back(id); }
    void FormReplayCursor(unsigned sink, double cursor) override
    {
        formSink = sink;
        formCursor = cursor;
    }
    void FormLimitEA(double start, double stop) override
    {
        formStart = start;
        formStop = stop;
    }
    void ReplayLinesChanged() override { ++linesChanged; }
    void ReplayRepaint() override { ++repaints; }
    int ReplayChartFlags() const override { return flags; }
    void ClearEALockBits(int clear) override
    {
        // Collects the masks as passed, including bits that were not set in flags, and is not
        // reset between calls.
        clearedBits |= clear;
        // Taken out of flags as well, so a later ReplayChartFlags already sees the cleared state.
        flags &= ~clear;
    }
};

// --- Stepping ------------------------------------------------------------------

struct StepCase
{
    // Becomes part of the GoogleTest name, so it must be unique within the table and hold only
    // letters, digits and underscores.
    const char* name;
    double from;
    int units;
    // 1 steps forward, -1 steps back.
    int direction;
    double expected;
};

class ReplayStep : public testing::TestWithParam<StepCase>
{
};

TEST_P(ReplayStep, MovesByOnePeriodUnit)
{
    const StepCase& c = GetParam();
    // Exact comparison is sound here: whole day numbers and the half day of DayKeepsTime have
    // exact values as doubles.
    EXPECT_EQ(Replay_StepDate(c.from, c.units, c.direction), c.expected);
}

// Day steps pass over Saturday and Sunday: 45352 + 1 and + 2 are a weekend, so the result is
// 45355. Holidays are not known, since 45289 goes to 45292, which is New Year's Day. Longer units
// follow the calendar instead of a fixed length: the quarter from 1 January 2024 is 31 + 29 + 31 =
// 91 days, the year 366. Units of 0 or 9 return the date unchanged.
const StepCase kSteps[] = {
    {"FridayToMonday", kFri, EPUnits_Day, 1, kMon},
    {"MondayBackToFriday", kMon, EPUnits_Day, -1, kFri},
    {"ThursdayToFriday", 45351, EPUnits_Day, 1, kFri},
    {"FridayOverNewYear", 45289, EPUnits_Day, 1, 45292},
    {"SaturdayBackToFriday", kFri + 1, EPUnits_Day, -1, kFri},
    // A time of day rides along with the step.
    {"DayKeepsTime", kFri + 0.5, EPUnits_Day, 1, kMon + 0.5},
    {"WeekForward", kFri, EPUnits_Week, 1, kFri + 7},
    {"WeekBack", kFri, EPUnits_Week, -1, kFri - 7},
    // 31 January + 1 month clamps to 29 February 2024.
    {"MonthClampsDay", 45322, EPUnits_Month, 1, 45351},
    {"MonthBack", kFri, EPUnits_Month, -1, 45322 + 1},   // 2024-02-01
    {"QuarterForward", 45292, EPUnits_Quarter, 1, 45292 + 91},   // 2024-04-01
    {"YearForward", 45292, EPUnits_Year, 1, 45292 + 366},       // 2025-01-01 over a leap year
    {"NoUnitsStays", kFri, 0, 1, kFri},
    {"UnknownUnitsStay", kFri, 9, -1, kFri},
    // Past the last valid date no weekday fits within seven tries: the cursor stays.
    {"DayAtEndOfCalendarStays", MAX_DATE, EPUnits_Day, 1, MAX_DATE},
    {"YearAtEndOfCalendarStays", MAX_DATE, EPUnits_Year, 1, MAX_DATE},
};
// Each row runs as its own test, for example Table/ReplayStep.MovesByOnePeriodUnit/FridayToMonday,
// so a failure names its case.
INSTANTIATE_TEST_SUITE_P(Table, ReplayStep, testing::ValuesIn(kSteps),
                         [](const testing::TestParamInfo<StepCase>& i) { return std::string(i.param.name); });

// A plain TEST may share the name ReplayStep, because the parameterised cases are registered under
// the Table/ prefix and the two suites stay apart.
TEST(ReplayStep, StepTextFollowsUnits)
{
    EXPECT_EQ(Replay_StepText(EPUnits_Year), QStringLiteral("Step (Year)"));
    EXPECT_EQ(Replay_StepText(EPUnits_Quarter), QStringLiteral("Step (Quarter)"));
    EXPECT_EQ(Replay_StepText(EPUnits_Month), QStringLiteral("Step (Month)"));
    EXPECT_EQ(Replay_StepText(EPUnits_Week), QStringLiteral("Step (Week)"));
    EXPECT_EQ(Replay_StepText(EPUnits_Day), QStringLiteral("Step (Day)"));
    // Without units there is no step to name, so the text is empty instead of showing a default
    // unit.
    EXPECT_TRUE(Replay_StepText(0).isEmpty());
}

// --- Defaults ------------------------------------------------------------------

TEST(ReplayDefaults, ReplayOnSetsLimitToMiddleAndCursorTwoDaysLater)
{
    const double d = 40000.0;
    double limit = 0.0, cursor = 0.0;
    // The limit becomes the middle of the zoom, (40000 + 40100) / 2 = 40050, and the cursor is the
    // limit plus two days, 40052.
    Replay_OnDefaults(limit, cursor, d, d + 100);
    EXPECT_EQ(limit, d + 50);
    EXPECT_EQ(cursor, d + 52);

    // Set values stay; 0.01 still counts as unset.
    limit = d + 10;
    cursor = 0.01;
    // The cursor is derived from the limit in force and not from the zoom's middle: the kept limit
    // 40010 gives 40012, where the middle would have given 40052.
    Replay_OnDefaults(limit, cursor, d, d + 100);
    EXPECT_EQ(limit, d + 10);
    EXPECT_EQ(cursor, d + 12);
}

// A chart never laid out (a hidden window) has a zoom period without dates: it sets no
// limit, and no cursor from the unset limit (2.0, before every bar); a chart that shows
// its dates sets both afterwards.
TEST(ReplayDefaults, AZoomPeriodWithoutDatesSetsNothing)
{
    double limit = 0.0, cursor = 0.0;
    Replay_OnDefaults(limit, cursor, 0.0, 0.0);
    EXPECT_EQ(limit, 0.0);
    EXPECT_EQ(cursor, 0.0);
    const double d = 40000.0;
    Replay_OnDefaults(limit, cursor, d, d + 100);
    EXPECT_EQ(limit, d + 50);
    EXPECT_EQ(cursor, d + 52);
}

TEST(ReplayDefaults, AdvisorOnFillsStartAndStop)
{
    const double d = 40000.0;
    double start = 0.0, stop = 0.0;
    // Unset limits take the two edges of the zoom, unlike replay, which starts from its middle.
    EALimits_OnDefaults(start, stop, d, d + 100);
    EXPECT_EQ(start, d);
    EXPECT_EQ(stop, d + 100);

    start = d + 20;
    stop = d + 10;
    // The start 40020 lies after the stop 40010. The start is kept and the stop moves to the end
    // of the zoom, 40100, which puts the pair back in order.
    EALimits_OnDefaults(start, stop, d, d + 100);
    EXPECT_EQ(start, d + 20);
    EXPECT_EQ(stop, d + 100);

    // A start before the stop leaves both.
    start = d + 20;
    stop = d + 30;
    EALimits_OnDefaults(start, stop, d, d + 100);
    EXPECT_EQ(start, d + 20);
    EXPECT_EQ(stop, d + 30);
}

// --- The chart's replay ----------------------------------------------------------

constexpr unsigned kSink = 7001;

// Gives each test a ChartReplay with bound commands, both modes off and no dates set. The zoom is
// centred on kFri, so switching replay on yields the limit kFri and the cursor kFri + 2, values
// many tests below rely on.
class ChartReplayFixture : public testing::Test
{
protected:
    ChartReplayFixture()
    {
        host.zoomLower = kFri - 50;
        host.zoomUpper = kFri + 50;
        // The range is deliberately unlike the zoom: it begins earlier and ends 30 days sooner, so
        // a rule that used the wrong one of the two would give other results.
        host.rangeLower = kFri - 200;
        host.rangeUpper = kFri + 20;
        // Runs in the constructor body, when replay and commands both exist already.
        replay.BindCommands(commands);
    }
    // Asks for the state of a command as a menu would. An id that is not bound fails the test but
    // still returns the ui, since an ASSERT cannot be used in a function that returns a value.
    VantroCmdUI Update(unsigned id)
    {
        VantroCmdUI ui(id);
        EXPECT_TRUE(commands.Update(ui));
        return ui;
    }
    // Must stay declared before replay, which is built from a reference to it: members are
    // constructed in this order and destroyed in reverse.
    RecordingHost host;
    ChartReplay replay{host};
    VantroCommandMap commands;
};

TEST_F(ChartReplayFixture, SwitchingOnAppliesDefaultsAndHandsTheCursorToThePane)
{
    // The sink number is what switches replay on; the defaults are applied within this call,
    // before anything is posted.
    replay.SetReplaySink(kSink);
    EXPECT_EQ(replay.GetReplayLimit(), kFri);
    EXPECT_EQ(replay.GetReplayCursor(), kFri + 2);
    EXPECT_EQ(host.formSink, kSink);
    EXPECT_EQ(host.formCursor, kFri + 2);
    // Fatal, because the lines below index into the vector.
    ASSERT_EQ(replay.Lines().size(), 2u);
    EXPECT_EQ(replay.Lines()[0].date, kFri);
    EXPECT_EQ(replay.Lines()[0].pen, ChartReplay::Pen_Limit);
    EXPECT_EQ(replay.Lines()[1].pen, ChartReplay::Pen_Cursor);
    EXPECT_GE(host.repaints, 1);

    replay.SetReplaySink(0);
    // The sink was kSink before, so the 0 proves that the form was told about switching off too.
    EXPECT_EQ(host.formSink, 0u);
    EXPECT_TRUE(replay.Lines().empty());
    // Switching off keeps the shared dates.
    EXPECT_EQ(replay.GetReplayCursor(), kFri + 2);
}

TEST_F(ChartReplayFixture, SharedDatesLiveInMarketReplayOfTheGlobals)
{
    DovraField globals(QStringLiteral("Globals"));
    // Stored before CreateGridProps, so that binding finds an existing value and has to keep it.
    globals.DeclareItem(QStringLiteral("MarketReplay")).DeclareItem(QStringLiteral("Limit"), DovraData(kMon));
    replay.CreateGridProps(globals);
    EXPECT_EQ(replay.GetReplayLimit(), kMon);   // stored value wins

    // A second chart of the view sees what the first one writes.
    RecordingHost otherHost;
    ChartReplay other(otherHost);
    other.CreateGridProps(globals);
    replay.SetReplayCursor(kFri);
    EXPECT_EQ(other.GetReplayCursor(), kFri);
    // Reads the field itself, to show that the setter writes into the shared tree and not just
    // into something both charts can see.
    EXPECT_EQ(globals.SelectItem(QStringLiteral("MarketReplay")).SelectItem(QStringLiteral("Cursor")).r_data().c_double(), kFri);
    // The test declared Limit alone; the other three items come from ChartReplay.
    for (const char* name : {"Limit", "Cursor", "StartEA", "StopEA"})
        EXPECT_TRUE(globals.SelectItem(QStringLiteral("MarketReplay")).Exists(QString::fromLatin1(name))) << name;
}

TEST_F(ChartReplayFixture, StepAndBackPostOnTheReplaySink)
{
    replay.SetReplaySink(kSink);
    // Switching on left the cursor at kFri + 2, a Sunday. Starting from a Friday makes step and
    // back mirror each other.
    replay.SetReplayCursor(kFri);
    ASSERT_TRUE(commands.Execute(ID_ReplayStep));
    EXPECT_EQ(replay.GetReplayCursor(), kMon);
    ASSERT_TRUE(commands.Execute(ID_ReplayBack));
    EXPECT_EQ(replay.GetReplayCursor(), kFri);
    // Both directions post the same action 3, so a receiver cannot tell them apart and has to take
    // the new cursor. The list has just two entries, which also shows that SetReplaySink and
    // SetReplayCursor post nothing.
    EXPECT_EQ(host.posts, (std::vector<Post>{{"Replay", kSink, 3}, {"Replay", kSink, 3}}));

    // With no period units the cursor stays, yet the notification still goes out.
    host.units = 0;
    host.posts.clear();
    commands.Execute(ID_ReplayStep);
    EXPECT_EQ(replay.GetReplayCursor(), kFri);
    EXPECT_EQ(host.posts, (std::vector<Post>{{"Replay", kSink, 3}}));
}

TEST_F(ChartReplayFixture, LimitMoveRewindEndStopPlay)
{
    host.contextDate = kFri - 10;
    commands.Execute(ID_ReplayLimit);   // replay off: dates change, nothing is posted
    EXPECT_EQ(replay.GetReplayLimit(), kFri - 10);
    // Setting the limit by click takes the cursor along to the same date.
    EXPECT_EQ(replay.GetReplayCursor(), kFri - 10);
    EXPECT_TRUE(host.posts.empty());

    // Limit and cursor are already set, so the defaults leave them alone and the limit stays kFri
    // - 10 for the rewind below.
    replay.SetReplaySink(kSink);
    host.contextDate = kFri + 5;
    commands.Execute(ID_ReplayMove);
    EXPECT_EQ(replay.GetReplayCursor(), kFri + 5);
    commands.Execute(ID_ReplayRewind);
    EXPECT_EQ(replay.GetReplayCursor(), kFri - 10);
    // Moves the cursor off the limit again; otherwise End would have nothing to change and the
    // check would prove nothing.
    replay.SetReplayCursor(kFri);
    commands.Execute(ID_ReplayEnd);
    EXPECT_EQ(replay.GetReplayCursor(), kFri - 10);
    // Stop asks the view to switch replay off (the cursor stays), Play to switch it on.
    commands.Execute(ID_ReplayStop);
    EXPECT_EQ(replay.GetReplayCursor(), kFri - 10);
    // An update would show Play as disabled while replay is on, yet Execute runs the handler: the
    // map does not apply the enable rule to an execution.
    commands.Execute(ID_ReplayPlay);
    // In order of execution: Move posts 4, Rewind 5 and End 8 on the replay sink, while Stop and
    // Play go out as requests without a sink.
    EXPECT_EQ(host.posts, (std::vector<Post>{{"Replay", kSink, 4},
                                             {"Replay", kSink, 5},
                                             {"Replay", kSink, 8},
                                             {"Play", 0, ReplayPlay_Stop},
                                             {"Play", 0, ReplayPlay_Start}}));
    // With replay off Stop has nothing to end.
    replay.SetReplaySink(0);
    host.posts.clear();
    commands.Execute(ID_ReplayStop);
    EXPECT_TRUE(host.posts.empty());
}

TEST_F(ChartReplayFixture, ClickWithoutDateIsReportedAndChangesNothing)
{
    replay.SetReplaySink(kSink);
    // The default cursor kFri + 2, kept so that an unwanted move shows.
    const double cursor = replay.GetReplayCursor();
    host.hasContextDate = false;
    host.posts.clear();
    QelpeventCapture capture;
    commands.Execute(ID_ReplayMove);
    commands.Execute(ID_EAdvisorLimitStart);
    EXPECT_EQ(replay.GetReplayCursor(), cursor);
    // Still 0, which is the unset value: the failed click left no start behind.
    EXPECT_EQ(replay.GetStartEA(), 0.0);
    EXPECT_TRUE(host.posts.empty());
    const auto events = capture.Events();
    ASSERT_EQ(events.size(), 2u);
    // The module names say ChartCtrl although ChartReplay runs the command; renaming them breaks
    // this comparison.
    EXPECT_EQ(events[0].GetModule(), QStringLiteral("ChartCtrl::OnMarketReplayMove"));
    EXPECT_EQ(events[1].GetModule(), QStringLiteral("ChartCtrl::OnEAdvisorLimitStart"));
}

TEST_F(ChartReplayFixture, EnableRulesFollowTheMode)
{
    // Replay off.
    EXPECT_TRUE(Update(ID_ReplayLimit).IsEnabled());
    EXPECT_TRUE(Update(ID_ReplayPlay).IsEnabled());
    EXPECT_FALSE(Update(ID_ReplayStep).IsEnabled());
    EXPECT_FALSE(Update(ID_ReplayBack).IsEnabled());
    EXPECT_FALSE(Update(ID_ReplayMove).IsEnabled());
    EXPECT_FALSE(Update(ID_ReplayStop).IsEnabled());
    EXPECT_FALSE(Update(ID_ReplayRewind).IsEnabled());   // no limit yet
    EXPECT_FALSE(Update(ID_ReplayProperties).IsEnabled());

    replay.SetReplaySink(kSink);
    EXPECT_FALSE(Update(ID_ReplayLimit).IsEnabled());
    EXPECT_FALSE(Update(ID_ReplayPlay).IsEnabled());
    // Kept in a variable because one update carries both the enabled state and the text, which
    // follows the host's units.
    VantroCmdUI step = Update(ID_ReplayStep);
    EXPECT_TRUE(step.IsEnabled());
    EXPECT_EQ(step.GetText(), QStringLiteral("Step (Day)"));
    EXPECT_TRUE(Update(ID_ReplayStop).IsEnabled());
    // The defaults put the cursor two days after the limit, so there is a way back to offer.
    EXPECT_TRUE(Update(ID_ReplayRewind).IsEnabled());
    EXPECT_TRUE(Update(ID_ReplayEnd).IsEnabled());
    EXPECT_FALSE(Update(ID_ReplayProperties).IsEnabled());
}

TEST_F(ChartReplayFixture, LimitTextShowsTheDateAndNeedsData)
{
    // The click date is left at 0 here, so the date in the text can only come from the stored
    // limit. Move differs: its text shows the clicked date.
    replay.SetReplayLimit(kFri);
    VantroCmdUI ui = Update(ID_ReplayLimit);
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_EQ(ui.GetText(), QStringLiteral("Limit 2024-03-01"));
    host.hasData = false;
    EXPECT_FALSE(Update(ID_ReplayLimit).IsEnabled());
}

struct MoveCase
{
    const char* name;
    double click;
    bool enabled;
};

// Uses WithParamInterface because ChartReplayFixture already derives from testing::Test;
// TestWithParam would bring in a second Test base.
class ReplayMoveEnable : public ChartReplayFixture, public testing::WithParamInterface<MoveCase>
{
};

// The series' range is [kFri - 200, kFri + 20): lower bound in, upper bound out. Replay
// switched on puts the cursor at the middle of the zoom plus two days, kFri + 2: a move
// there would change nothing.
TEST_P(ReplayMoveEnable, OnlyInsideTheSeriesRange)
{
    replay.SetReplaySink(kSink);
    host.contextDate = GetParam().click;
    VantroCmdUI ui = Update(ID_ReplayMove);
    EXPECT_EQ(ui.IsEnabled(), GetParam().enabled);
    // For a disabled Move the text is left open, so it is checked in the enabled cases only.
    if (GetParam().enabled) {
        EXPECT_EQ(ui.GetText(), "Move " + DATE_Format(GetParam().click, QStringLiteral("%Y-%m-%d")));
    }
}

// The rows separate the range from the zoom: kFri - 200 is far outside the zoom and still allowed,
// while kFri + 30 is inside the zoom and refused.
const MoveCase kMoves[] = {
    {"Inside", kFri, true},
    {"AtFirstDate", kFri - 200, true},
    {"AtLastDate", kFri + 20, false},
    {"BeyondLastDate", kFri + 30, false},
    {"BeforeFirstDate", kFri - 201, false},
    {"AtTheCursor", kFri + 2, false},
};
INSTANTIATE_TEST_SUITE_P(Table, ReplayMoveEnable, testing::ValuesIn(kMoves),
                         [](const testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.name); });

TEST_F(ChartReplayFixture, MoveDisabledWithoutClickDate)
{
    replay.SetReplaySink(kSink);
    // The host now throws when asked for the date, just as in the test of an executed Move, which
    // does report it.
    host.hasContextDate = false;
    QelpeventCapture capture;
    EXPECT_FALSE(Update(ID_ReplayMove).IsEnabled());
    EXPECT_EQ(capture.Count(), 0u);   // an update never reports
}

// Rewind and End take the cursor to the limit: offered while a limit is set and the
// cursor lies elsewhere, replay on or off.
struct RewindCase
{
    const char* name;
    bool on;
    double limit;
    double cursor;
    bool offered;
};

// Without this GoogleTest would print the raw bytes of the case, pointers included.
void PrintTo(const RewindCase& c, std::ostream* os) { *os << c.name; }

// There is no row with replay on and no limit, because switching on would fill in a limit from the
// zoom and the case could not be held.
const RewindCase kRewinds[] = {
    {.name = "no_limit", .on = false, .limit = 0.0, .cursor = kFri, .offered = false},
    {.name = "off_cursor_at_the_limit", .on = false, .limit = kFri, .cursor = kFri, .offered = false},
    {.name = "off_cursor_after_the_limit", .on = false, .limit = kFri, .cursor = kMon, .offered = true},
    {.name = "on_cursor_at_the_limit", .on = true, .limit = kFri, .cursor = kFri, .offered = false},
    {.name = "on_cursor_after_the_limit", .on = true, .limit = kFri, .cursor = kMon, .offered = true},
    {.name = "on_cursor_before_the_limit", .on = true, .limit = kMon, .cursor = kFri, .offered = true},
};

class ReplayRewindEnable : public ChartReplayFixture, public testing::WithParamInterface<RewindCase>
{
};

TEST_P(ReplayRewindEnable, OnlyWhileTheCursorIsAwayFromTheLimit)
{
    const RewindCase& c = GetParam();
    // Both dates are set before the sink, so that the defaults find them set and leave them.
    replay.SetReplayLimit(c.limit);
    replay.SetReplayCursor(c.cursor);
    if (c.on) {
        replay.SetReplaySink(kSink);
        // Makes sure that switching on did not shift the cursor; otherwise the enable checks would
        // test another case than the row describes.
        ASSERT_EQ(replay.GetReplayCursor(), c.cursor);
    }
    EXPECT_EQ(Update(ID_ReplayRewind).IsEnabled(), c.offered);
    EXPECT_EQ(Update(ID_ReplayEnd).IsEnabled(), c.offered);
}

INSTANTIATE_TEST_SUITE_P(Table, ReplayRewindEnable, testing::ValuesIn(kRewinds),
                         [](const testing::TestParamInfo<RewindCase>& info) { return std::string(info.param.name); });

TEST_F(ChartReplayFixture, ArrowKeysOnlyWhileReplayIsOn)
{
    // A false return means that the key was not used, so the caller may still handle it.
    EXPECT_FALSE(replay.OnKeyRelease(Qt::Key_Right));
    EXPECT_TRUE(host.selfCommands.empty());

    replay.SetReplaySink(kSink);
    EXPECT_TRUE(replay.OnKeyRelease(Qt::Key_Right));
    EXPECT_TRUE(replay.OnKeyRelease(Qt::Key_Left));
    EXPECT_TRUE(replay.OnKeyRelease(Qt::Key_Home));
    EXPECT_TRUE(replay.OnKeyRelease(Qt::Key_End));
    EXPECT_FALSE(replay.OnKeyRelease(Qt::Key_Up));
    // One id for each key used, in the order pressed. Up adds none, and neither does the first
    // Right, pressed while replay was off.
    EXPECT_EQ(host.selfCommands, (std::vector<unsigned>{ID_ReplayStep, ID_ReplayBack,
                                                        ID_ReplayRewind, ID_ReplayEnd}));
}

TEST_F(ChartReplayFixture, NotificationsRedrawLinesOrRepaint)
{
    replay.SetReplaySink(kSink);
    // Switching on has already asked for a repaint, so the counters start again from 0.
    host.linesChanged = host.repaints = 0;
    replay.SetReplayCursor(kMon);
    // Action 1 hands the cursor to the form and redraws just the lines, 3 repaints the chart, and
    // an action without a rule, such as 9, does neither. The return value is 1 in all three cases.
    EXPECT_EQ(replay.On_CtrlReplay(1), 1);
    EXPECT_EQ(host.formCursor, kMon);
    EXPECT_EQ(host.linesChanged, 1);
    EXPECT_EQ(host.repaints, 0);
    EXPECT_EQ(replay.On_CtrlReplay(3), 1);
    EXPECT_EQ(host.repaints, 1);
    EXPECT_EQ(replay.On_CtrlReplay(9), 1);
    EXPECT_EQ(host.linesChanged, 1);
    EXPECT_EQ(host.repaints, 1);
}

TEST_F(ChartReplayFixture, AdvisorLimitsAndTheirCommands)
{
    replay.SetAdvisorSink(kSink);
    // The zoom runs from kFri - 50 to kFri + 50, and its edges become start and stop.
    EXPECT_EQ(replay.GetStartEA(), kFri - 50);
    EXPECT_EQ(replay.GetStopEA(), kFri + 50);
    EXPECT_EQ(host.formStart, kFri - 50);
    EXPECT_EQ(host.formStop, kFri + 50);
    ASSERT_EQ(replay.Lines().size(), 2u);
    EXPECT_EQ(replay.Lines()[0].pen, ChartReplay::Pen_Advisor);

    host.contextDate = kFri - 5;
    commands.Execute(ID_EAdvisorLimitStart);
    host.contextDate = kFri + 5;
    commands.Execute(ID_EAdvisorLimitStop);
    EXPECT_EQ(replay.GetStartEA(), kFri - 5);
    EXPECT_EQ(replay.GetStopEA(), kFri + 5);
    // Both ends post the same action 4, so a receiver has to read both limits again.
    EXPECT_EQ(host.posts, (std::vector<Post>{{"EAdvisor", kSink, 4}, {"EAdvisor", kSink, 4}}));
    // The click date is kFri + 5 by now, so a text with kFri - 5, 25 February, shows the stored
    // start and not the click.
    EXPECT_EQ(Update(ID_EAdvisorLimitStart).GetText(), QStringLiteral("Model Begin 2024-02-25"));
    EXPECT_EQ(Update(ID_EAdvisorLimitStop).GetText(), QStringLiteral("Model End 2024-03-06"));

    // Mode off: the limits still move, nothing is posted, no line drawn.
    replay.SetAdvisorSink(0);
    host.posts.clear();
    commands.Execute(ID_EAdvisorLimitStart);
    EXPECT_TRUE(host.posts.empty());
    EXPECT_TRUE(replay.Lines().empty());

    host.repaints = 0;
    EXPECT_EQ(replay.On_CtrlEAdvisor(2), 1);
    EXPECT_EQ(replay.On_CtrlEAdvisor(3), 1);
    // The two notifications together cause one repaint, although both return 1.
    EXPECT_EQ(host.repaints, 1);
}

TEST_F(ChartReplayFixture, ClearEALocksDropsAChartTheRunCreated)
{
    host.flags = 0x301;
    replay.ClearEALocks();
    EXPECT_EQ(host.posts, (std::vector<Post>{{"EADrop", 0, 0}}));
    // 0x301 loses 0x200 and keeps 0x100 and 0x001.
    EXPECT_EQ(host.flags, 0x101);
    // The mask is the same whatever bits were set, so both locks are named here even if a chart
    // holds one of them.
    EXPECT_EQ(host.clearedBits, EALock_Opened | EALock_Enabled);

    host.posts.clear();
    // 0x200 and 0x001 are set in both runs, so the missing post comes from the bits that differ,
    // 0x100 and 0x080. Here 0x281 loses 0x280 and leaves 0x001.
    host.flags = 0x281;
    replay.ClearEALocks();
    EXPECT_TRUE(host.posts.empty());
    EXPECT_EQ(host.flags, 0x001);
}

}   // namespace ChartReplayTest
