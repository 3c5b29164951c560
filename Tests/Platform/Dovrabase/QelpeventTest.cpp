/*
 * Follows an error event through its life: chained setters build it, then it is thrown, sent to
 * the reporter, stored as the thread's last event, or turned into fields and back. Guard and
 * capture helpers run a body and make such an event from what it throws; the guard reports it, the
 * capture returns it. Two pieces of state outlive a call: the reporter, shared between threads,
 * and the last event, held per thread. The fixture clears the last event around its tests, while a
 * QelpeventCapture replaces the reporter only for its own lifetime. Tables of compiler signatures
 * check how module names are read.
 */
#include "Qelpevent.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

// An event left by SetLast would be seen by the next test on this thread, and
// LastEventIsPerThreadAndThrowTakesItOut starts by expecting none. Clearing on both sides keeps
// the tests independent of their order.
class QelpeventTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearQelpevent(); }
    void TearDown() override { ClearQelpevent(); }
};

TEST_F(QelpeventTest, ChainRecordsEveryPart)
{
    Qelpevent e = Qelpevent::MakeEvent(1);
    // Each setter hands back the event, so the calls work on one object. Message and Advice format
    // in the printf manner: %s takes a.txt, %d takes -3 and %u takes 7u. Each Advice call adds an
    // entry of its own to the list.
    e.Module_("ZQStoreView::OnFolderNew")
        .Message("Cannot open %s (%d of %u)", "a.txt", -3, 7u)
        .Advice("Folder creation abandoned")
        .Advice("Check the folder %s", "/tmp/x")
        .SetFParam("Path", "/tmp/x/a.txt")
        .SetFParam("Count", 12)
        .SetFParam("Ratio", 0.25)
        .HResult(-2147467259LL, "Unspecified failure");

    EXPECT_EQ(e.GetSeverity(), Qelpevent::QelpeventError);
    EXPECT_EQ(e.GetModule(), QStringLiteral("ZQStoreView::OnFolderNew"));
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Cannot open a.txt (-3 of 7)"));
    EXPECT_EQ(e.GetAdvice(), QStringList({"Folder creation abandoned", "Check the folder /tmp/x"}));
    EXPECT_EQ(e.GetFParam("Path").toString(), QStringLiteral("/tmp/x/a.txt"));
    EXPECT_EQ(e.GetFParam("Count").toInt(), 12);
    EXPECT_DOUBLE_EQ(e.GetFParam("Ratio").toDouble(), 0.25);
    // An unknown name gives an invalid QVariant, which a caller can tell from a parameter that is
    // present but empty.
    EXPECT_FALSE(e.GetFParam("Absent").isValid());
    EXPECT_TRUE(e.HasHResult());
    EXPECT_EQ(e.GetHResult(), -2147467259LL);
    EXPECT_EQ(e.GetHResultText(), QStringLiteral("Unspecified failure"));
}

TEST_F(QelpeventTest, FormatsAndPlainText)
{
    // Wide format: %ls takes a char16_t string, %s UTF-8 text.
    Qelpevent w = Qelpevent::MakeEvent(1).Message(u"Store %ls holds %d sets, %s", u"Zürich", 4, "ok");
    EXPECT_EQ(w.GetMessage(), QString::fromUtf8("Store Zürich holds 4 sets, ok"));

    // Outside text given as a QString is never read as a format.
    const QString outside = QStringLiteral("100% sure %s %n");
    Qelpevent p = Qelpevent::MakeEvent(1).Message(outside).Advice(outside);
    EXPECT_EQ(p.GetMessage(), outside);
    EXPECT_EQ(p.GetAdvice().value(0), outside);

    Qelpevent a = Qelpevent::MakeEvent(1).Advice(u"Tag %ls", u"T1");
    EXPECT_EQ(a.GetAdvice().value(0), QStringLiteral("Tag T1"));
}

TEST_F(QelpeventTest, SecondMessageAddsALineAndParamsReplaceByName)
{
    Qelpevent e = Qelpevent::MakeEvent(1);
    // The second text goes on a new line below the first instead of replacing it.
    e.Message("first").Message("second %d", 2);
    EXPECT_EQ(e.GetMessage(), QStringLiteral("first\nsecond 2"));

    // Setting A again replaces its value in place, even with another type: the list goes from A=1,
    // B=two to A=one, B=two. It keeps two entries, and A stays in front of B.
    e.SetFParam("A", 1).SetFParam("B", u"two").SetFParam("A", QStringLiteral("one"));
    ASSERT_EQ(e.GetFParams().size(), 2);
    EXPECT_EQ(e.GetFParams()[0].first, QStringLiteral("A"));
    EXPECT_EQ(e.GetFParams()[0].second.toString(), QStringLiteral("one"));
    EXPECT_EQ(e.GetFParams()[1].second.toString(), QStringLiteral("two"));

    // 5000000000 needs more than 32 bits; squeezed through an int on the way it would come back as
    // 705032704.
    e.SetFParam("Big", 5000000000LL).SetFParam("Size", size_t(7));
    EXPECT_EQ(e.GetFParam("Big").toLongLong(), 5000000000LL);
    EXPECT_EQ(e.GetFParam("Size").toULongLong(), 7u);
}

TEST_F(QelpeventTest, HResultWithoutTextAndInitEventResets)
{
    // A null text is accepted and reads as empty. As -1 is a usable code, HasHResult and not the
    // number tells whether one was set.
    Qelpevent e = Qelpevent::MakeEvent(1).HResult(-1, nullptr);
    EXPECT_TRUE(e.HasHResult());
    EXPECT_EQ(e.GetHResult(), -1);
    EXPECT_TRUE(e.GetHResultText().isEmpty());

    e.Module_("X::Y").Advice("z");
    // InitEvent makes the same object usable for a new event: it takes the new severity and drops
    // the module, advice and result code set before.
    e.InitEvent(2);
    EXPECT_EQ(e.GetSeverity(), Qelpevent::QelpeventCritical);
    EXPECT_TRUE(e.GetModule().isEmpty());
    EXPECT_TRUE(e.GetAdvice().isEmpty());
    EXPECT_FALSE(e.HasHResult());
}

TEST_F(QelpeventTest, ThrowRaisesACopyThatIsNoStdException)
{
    bool caughtAsStd = false;
    // The inner handler would take the event if its class derived from std::exception; since it
    // does not, the event passes on to the outer handler, which names its type.
    try {
        try {
            // The event thrown from is a temporary that is gone once the stack unwinds, so the
            // outer handler can only read a copy.
            Qelpevent::MakeEvent(1).Module_("CLParser::Scanf").Message("Bad token").Throw(true);
        } catch (const std::exception&) {
            caughtAsStd = true;
        }
        // Reached when Throw returns, and also when the inner handler has swallowed the event.
        // FAIL then leaves the test at once.
        FAIL() << "Throw returned";
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetModule(), QStringLiteral("CLParser::Scanf"));
        EXPECT_EQ(e.GetMessage(), QStringLiteral("Bad token"));
    }
    EXPECT_FALSE(caughtAsStd);
}

TEST_F(QelpeventTest, CancelGoesToTheReporterAndReturnsFalse)
{
    // For as long as it lives, the capture is the reporter and collects the events in the order
    // they arrive.
    QelpeventCapture capture;
    // Cancel reports the event and gives false, so a failing function can report and return in one
    // statement.
    const bool r = Qelpevent::MakeEvent(1).Module_("A::B").Message("shown").Cancel(true);
    EXPECT_FALSE(r);
    auto events = capture.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].GetModule(), QStringLiteral("A::B"));
    EXPECT_EQ(events[0].GetMessage(), QStringLiteral("shown"));

    // Reports from another thread reach the same reporter.
    std::thread t([] { Qelpevent::MakeEvent(1).Message("from worker").Cancel(true); });
    // Joining first makes sure that the worker's report is in before the events are fetched again.
    t.join();
    events = capture.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].GetMessage(), QStringLiteral("from worker"));
}

TEST_F(QelpeventTest, SetReporterReturnsPreviousAndCaptureRestoresIt)
{
    std::vector<QString> seen;
    // The lambda refers to the local vector, so it must not stay installed once this function
    // returns. The previous reporter is kept in order to be put back at the end.
    QelpeventReporter before = Qelpevent_SetReporter([&](const Qelpevent& e) { seen.push_back(e.GetMessage()); });
    {
        // The capture's destructor puts the lambda back at the end of this block. So "inner"
        // reaches the capture alone, and the vector later holds "outer" as its only entry.
        QelpeventCapture capture;
        Qelpevent::MakeEvent(1).Message("inner").Cancel();
        EXPECT_EQ(capture.Count(), 1u);
    }
    Qelpevent::MakeEvent(1).Message("outer").Cancel();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], QStringLiteral("outer"));
    // Installing the earlier reporter hands back the one it displaces, here the lambda, which
    // tests true because it can be called.
    QelpeventReporter mine = Qelpevent_SetReporter(before);
    EXPECT_TRUE(bool(mine));
}

TEST_F(QelpeventTest, LastEventIsPerThreadAndThrowTakesItOut)
{
    EXPECT_EQ(GetQelpevent(), nullptr);
    // SetLast returns false as Cancel does, but stores the event for the calling thread.
    EXPECT_FALSE(Qelpevent::MakeEvent(1).Module_("VantroMgr::Factory").Message("No such file").SetLast());
    ASSERT_NE(GetQelpevent(), nullptr);
    EXPECT_EQ(GetQelpevent()->GetMessage(), QStringLiteral("No such file"));

    bool otherHadNone = false;
    // The worker must start with no last event although this thread has one, and the one it stores
    // must not replace this thread's.
    std::thread t([&] {
        otherHadNone = GetQelpevent() == nullptr;
        Qelpevent::MakeEvent(1).Message("worker failure").SetLast();
    });
    t.join();
    EXPECT_TRUE(otherHadNone);
    EXPECT_EQ(GetQelpevent()->GetMessage(), QStringLiteral("No such file"));

    try {
        // Raising the stored event also empties the slot, which is why GetQelpevent gives null
        // afterwards.
        ThrowQelpevent();
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetModule(), QStringLiteral("VantroMgr::Factory"));
    }
    EXPECT_EQ(GetQelpevent(), nullptr);

    // Nothing recorded: still raises, never returns.
    try {
        ThrowQelpevent();
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetMessage(), QStringLiteral("Unknown error"));
    }
}

// One row serves two tests: GuardCatchesThreeWays reads `message`, and
// CaptureWithOneTextForEveryOtherException reads `lastResort`. The module expected is the same in
// both.
struct GuardCase
{
    const char* name;
    std::function<void()> body;
    // True when the body returns normally. No event exists then, and the three texts are not
    // looked at.
    bool completes;
    const char* module;        // expected module of the reported event
    const char* message;       // expected message
    const char* lastResort;    // expected message when every other exception gets one fixed text
};

// A raised Qelpevent keeps its own module and message, even where a fixed text is given. A
// standard exception brings its what() text and gets the handler's module; any other type, such as
// the int 42, has no text to offer and becomes "Unknown exception". With a fixed text these last
// two read the same.
const GuardCase kGuardCases[] = {
    {"completes", [] {}, true, "", "", ""},
    {"raised event keeps its own module",
     [] { Qelpevent::MakeEvent(1).Module_("Inner::Work").Message("inner failure").Throw(); },
     false, "Inner::Work", "inner failure", "inner failure"},
    {"framework exception gets the handler's module",
     [] { throw std::runtime_error("disk full"); }, false, "CView::OnPaste", "disk full", "Last resort"},
    {"anything else", [] { throw 42; }, false, "CView::OnPaste", "Unknown exception", "Last resort"},
};

TEST_F(QelpeventTest, GuardCatchesThreeWays)
{
    for (const GuardCase& c : kGuardCases) {
        SCOPED_TRACE(c.name);
        // A new capture for each row keeps the count at one event per failing body.
        QelpeventCapture capture;
        // The guard returns true only for a body that ran to its end. Nothing may escape it, not
        // even the int, or the test itself would be left by the exception.
        EXPECT_EQ(Qelpevent_Guard("CView::OnPaste", c.body), c.completes);
        auto events = capture.Events();
        if (c.completes) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        // An ASSERT, as the lines below index the first event and need it to be there.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].GetModule(), QString::fromUtf8(c.module));
        EXPECT_EQ(events[0].GetMessage(), QString::fromUtf8(c.message));
    }
}

TEST_F(QelpeventTest, CaptureWithOneTextForEveryOtherException)
{
    for (const GuardCase& c : kGuardCases) {
        SCOPED_TRACE(c.name);
        QelpeventCapture capture;
        // The event comes back as a value and is not reported; the QelpeventCapture above is there
        // to show that nothing was sent.
        const std::optional<Qelpevent> e = Qelpevent_Capture("CView::OnPaste", QStringLiteral("Last resort"), c.body);
        EXPECT_EQ(capture.Count(), 0u);
        // Must stop the test on a mismatch, because the optional is dereferenced below.
        ASSERT_EQ(e.has_value(), !c.completes);
        if (c.completes)
            continue;
        EXPECT_EQ(e->GetModule(), QString::fromUtf8(c.module));
        EXPECT_EQ(e->GetMessage(), QString::fromUtf8(c.lastResort));
    }
}

// A module name composed at run time is built only when the body fails.
TEST_F(QelpeventTest, ModuleMadeOnlyOnFailure)
{
    int made = 0;
    // Passed in place of a fixed module name. The counter shows when it is called: 0 times after
    // the body that succeeds, exactly once after the one that throws.
    auto module = [&made] {
        ++made;
        return QStringLiteral("Hub::Dispatch(%1)").arg(7);
    };
    QelpeventCapture capture;
    EXPECT_TRUE(Qelpevent_Guard(module, [] {}));
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(Qelpevent_Guard(module, [] { throw std::runtime_error("lost"); }));
    EXPECT_EQ(made, 1);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("Hub::Dispatch(7)"));
    EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("lost"));
}

TEST_F(QelpeventTest, CaptureAndFromCurrentDoNotReport)
{
    QelpeventCapture capture;
    auto none = Qelpevent_Capture("M::N", [] {});
    EXPECT_FALSE(none.has_value());
    // Without a fixed text, the exception's own what() becomes the message.
    auto got = Qelpevent_Capture("M::N", [] { throw std::logic_error("bad state"); });
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->GetModule(), QStringLiteral("M::N"));
    EXPECT_EQ(got->GetMessage(), QStringLiteral("bad state"));

    try {
        // A thrown C string is no std::exception, so its text is not taken over and the message is
        // the general one.
        throw "c string";
    } catch (...) {
        // Reads the exception being handled at this moment. The result is an ordinary event, so
        // advice can be added before anything is done with it.
        Qelpevent e = Qelpevent_FromCurrent("P::Q");
        e.Advice("Request abandoned");
        EXPECT_EQ(e.GetMessage(), QStringLiteral("Unknown exception"));
        EXPECT_EQ(e.GetAdvice().value(0), QStringLiteral("Request abandoned"));
    }
    // Outside any catch block it still gives an event instead of terminating.
    EXPECT_EQ(Qelpevent_FromCurrent("R::S").GetMessage(), QStringLiteral("Unknown exception"));
    EXPECT_EQ(capture.Count(), 0u);

    // An empty what() is replaced by the general text, so the event still says something. No
    // module was given, and none is made up.
    const Qelpevent c = Qelpevent_catch(std::runtime_error(""), true);
    EXPECT_EQ(c.GetMessage(), QStringLiteral("Unknown exception"));
    EXPECT_TRUE(c.GetModule().isEmpty());
    const std::out_of_range range("index 7");
    // The pointer form takes the same text as the reference form; a null pointer gives the general
    // text instead of being followed.
    EXPECT_EQ(Qelpevent_catch(&range, true).GetMessage(), QStringLiteral("index 7"));
    EXPECT_EQ(Qelpevent_catch(static_cast<const std::exception*>(nullptr), true).GetMessage(),
              QStringLiteral("Unknown exception"));
}

// Signatures as g++ 12 and clang++ 14 write __PRETTY_FUNCTION__ (printed from
// probe functions of these shapes), with the module names read off by hand.
TEST(QelpeventModuleName, FromCompilerSignatures)
{
    // The two compilers spell the same function differently, and both spellings must give one
    // name. Return type, parameters, template arguments, trailing const and the unnamed namespace
    // all go, and a lambda counts as the function around it. Spaces alone cannot mark the start of
    // the name: in "static std::map<int, T> Box<T>::make() [with T = int]" one lies inside the
    // return type, yet the result is Box::make. Operators need care too, since the < of operator<
    // opens no template list.
    const struct
    {
        const char* signature;
        const char* module;
    } rows[] = {
        {"void {anonymous}::Anon::m()", "Anon::m"},
        {"void (anonymous namespace)::freeAnon()", "freeAnon"},
        {"int N::Outer::Inner::g(int) const", "N::Outer::Inner::g"},
        {"void Box<T>::put(T) [with T = int]", "Box::put"},
        {"void Box<int>::put(T) [T = int]", "Box::put"},
        {"Box<int>::put(int)::<lambda()>", "Box::put"},
        {"auto Box<int>::put(int)::(anonymous class)::operator()() const [T = int]", "Box::put"},
        {"static std::map<int, T> Box<T>::make() [with T = int]", "Box::make"},
        {"A::A()", "A::A"},
        {"A::~A()", "A::~A"},
        {"A::operator bool() const", "A::operator bool"},
        {"bool A::operator bool() const", "A::operator bool"},
        {"bool A::operator()(int)", "A::operator()"},
        {"A& A::operator<<(int)", "A::operator<<"},
        {"A &A::operator<<(int)", "A::operator<<"},
        {"bool A::operator<(const A &) const", "A::operator<"},
        {"const std::string& A::name() const", "A::name"},
        {"const std::string &A::name() const", "A::name"},
        {"std::optional<int> Load(const char*, long int)", "Load"},
        {"Load(const char*, long int)::<lambda(int)>", "Load"},
        {"auto Load(const char *, long)::(anonymous class)::operator()(int) const", "Load"},
        {"void (* FnPtr())(int)", "FnPtr"},
        {"void (*FnPtr())(int)", "FnPtr"},
        {"bool VantroMgr::IsValid() const", "VantroMgr::IsValid"},
        {"main", "main"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Qelpevent_ModuleName(r.signature), QString::fromUtf8(r.module)) << r.signature;
}

// Uses the macro in real member functions, so the compiler building the test supplies the
// signature instead of the table.
struct ModuleProbe
{
    QString Here() const { return QELPEVENT_MODULE; }
    QString InLambda() const
    {
        // Here the macro expands in the lambda's call operator, not in InLambda itself, and must
        // still name InLambda.
        return [] { return QELPEVENT_MODULE; }();
    }
};

TEST(QelpeventModuleName, MacroNamesTheEnclosingFunction)
{
    EXPECT_EQ(ModuleProbe().Here(), QStringLiteral("ModuleProbe::Here"));
    EXPECT_EQ(ModuleProbe().InLambda(), QStringLiteral("ModuleProbe::InLambda"));
}

TEST_F(QelpeventTest, FieldsRoundTrip)
{
    Qelpevent e = Qelpevent::MakeEvent(2);
    e.Module_("CDEDuviv::On_SQLselect").Message("SQLExecDirect failed").Advice("SQL SELECT request abandoned")
        .Advice("second").SetFParam("Rows", 3).SetFParam("Server", "db1").HResult(-1, "SQL_ERROR");

    const Qelpevent::Fields f = e.ToFields();
    ASSERT_GE(f.size(), 3);
    EXPECT_EQ(f[0].first, QStringLiteral("Severity"));
    EXPECT_EQ(f[0].second.toInt(), 2);

    // Adds two fields that FromFields must pass over: a name it does not know, and the bare
    // "Param." prefix with no parameter name after it. Were the second one accepted, the count of
    // 2 parameters below would be 3.
    Qelpevent::Fields withJunk = f;
    withJunk.append(qMakePair(QStringLiteral("Unrelated"), QVariant(9)));
    withJunk.append(qMakePair(QStringLiteral("Param."), QVariant(9)));
    const Qelpevent r = Qelpevent::FromFields(withJunk);
    EXPECT_EQ(r.GetSeverity(), 2);
    EXPECT_EQ(r.GetModule(), e.GetModule());
    EXPECT_EQ(r.GetMessage(), e.GetMessage());
    EXPECT_EQ(r.GetAdvice(), QStringList({"SQL SELECT request abandoned", "second"}));
    EXPECT_TRUE(r.HasHResult());
    EXPECT_EQ(r.GetHResult(), -1);
    EXPECT_EQ(r.GetHResultText(), QStringLiteral("SQL_ERROR"));
    ASSERT_EQ(r.GetFParams().size(), 2);
    EXPECT_EQ(r.GetFParam("Rows").toInt(), 3);
    EXPECT_EQ(r.GetFParam("Server").toString(), QStringLiteral("db1"));

    // An event without result code carries none after the trip.
    EXPECT_FALSE(Qelpevent::FromFields(Qelpevent::MakeEvent(1).Message("m").ToFields()).HasHResult());
}

TEST_F(QelpeventTest, TextShowsEveryPart)
{
    Qelpevent e = Qelpevent::MakeEvent(1);
    e.Module_("A::B").Message("went wrong").Advice("try again").HResult(5, "EIO").SetFParam("File", "x.db");
    // The parts follow one another on separate lines: severity with module, message, advice,
    // result code with its text, then the parameters.
    EXPECT_EQ(e.Text(), QStringLiteral("Error in A::B\nwent wrong\nAdvice: try again\nResult code: 5 (EIO)\nFile = x.db"));
    // Parts that were not set leave no trace: without a module the heading is the severity alone,
    // with no "in" after it.
    EXPECT_EQ(Qelpevent::MakeEvent(0).Message("note").Text(), QStringLiteral("Information\nnote"));
}

} // namespace
