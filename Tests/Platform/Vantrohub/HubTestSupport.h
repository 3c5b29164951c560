#pragma once
// Targets and helpers shared by the framework's tests.
#include "DovraField.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "Vantrohub.h"
#include <gtest/gtest.h>
#include <QString>
#include <mutex>
#include <vector>

namespace HubTest {

// One handler call as a test target saw it.
struct Call {
    QString what;        // handler name
    unsigned target;     // GetTargetID of the receiver
    unsigned thread;     // VantroThreadID() inside the handler
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    QString text;        // a payload value the handler read
};

// Thread-safe record of calls (handlers run on several threads).
class CallLog
{
public:
    void Add(Call c)
    {
        std::lock_guard<std::mutex> lock(m_mu);
        m_calls.push_back(std::move(c));
    }
    std::vector<Call> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_calls;
    }
    size_t Count() const
    {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_calls.size();
    }
    size_t Count(const QString& what) const
    {
        std::lock_guard<std::mutex> lock(m_mu);
        size_t n = 0;
        for (const Call& c : m_calls)
            n += c.what == what ? 1 : 0;
        return n;
    }
    bool WaitFor(size_t n, int timeoutMs = 5000) const
    {
        return VantroTest::PumpUntil([&] { return Count() >= n; }, timeoutMs);
    }

private:
    mutable std::mutex m_mu;
    std::vector<Call> m_calls;
};

// Text of a payload child, or "" when absent.
inline QString ItemText(const DovraField& payload, const char* name)
{
    DovraField item = payload.SelectItem(QString::fromUtf8(name));
    return item.IsVoid() ? QString() : item.r_data().c_wstr();
}

// Runs the event loop until no framework traffic is queued anywhere.
inline bool Drained(int timeoutMs = 5000)
{
    return VantroTest::PumpUntil([] { return GetVantroCount(-1) == 0; }, timeoutMs);
}

// A new global sink named name, with target subscribed to code on it.
inline unsigned SubscribedSink(QelpeerTarget& target, const char* name, unsigned code)
{
    const unsigned sink = VantroSinkCreate(name);
    target.RegisterWithTargetSink(sink, code);
    return sink;
}

// Each test starts and ends with a quiet, freshly started framework.
class HubFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(StartupVantro(64), 1); }
    void TearDown() override
    {
        Drained(2000);
        CleanupVantro();
    }
};

} // namespace HubTest
