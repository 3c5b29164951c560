// The kind registry: a later registration of a kind replaces its entry where it
// stands (holders of the entry see the new one), other kinds keep their addresses
// while kinds come and go, and lookups follow registration order.
#include "DovraKindRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Entry {
    std::string key;
    int value = 0;
};

TEST(DovraKindRegistry, SameKindReplacesInPlaceOthersKeepTheirPlace)
{
    DovraKindRegistry<Entry> r([](const Entry& a, const Entry& b) { return a.key == b.key; });
    EXPECT_TRUE(r.Register({"line", 1}));
    EXPECT_TRUE(r.Register({"wedge", 2}));
    EXPECT_TRUE(r.Register({"flag", 3}));
    const Entry* line = r.FindIf([](const Entry& e) { return e.key == "line"; });
    const Entry* flag = r.FindIf([](const Entry& e) { return e.key == "flag"; });
    ASSERT_NE(line, nullptr);
    ASSERT_NE(flag, nullptr);

    r.Register({"line", 10});
    EXPECT_EQ(line->value, 10);   // the holder sees the replacement
    EXPECT_EQ(r.UnregisterIf([](const Entry& e) { return e.key == "wedge"; }), 1);
    for (int i = 0; i < 100; ++i)
        r.Register({"k" + std::to_string(i), i});
    EXPECT_EQ(flag->value, 3);    // still the same entry, at the same address
    EXPECT_EQ(r.FindIf([](const Entry& e) { return e.key == "wedge"; }), nullptr);

    const auto& all = r.Entries();
    ASSERT_EQ(all.size(), 102u);
    auto it = all.begin();
    EXPECT_EQ(&*it++, line);
    EXPECT_EQ(&*it++, flag);
    EXPECT_EQ(it->key, "k0");
    // The first match in registration order.
    EXPECT_EQ(r.FindIf([](const Entry& e) { return e.value >= 10; }), line);
    EXPECT_EQ(r.UnregisterIf([](const Entry& e) { return e.key == "none"; }), 0);
}

} // namespace
