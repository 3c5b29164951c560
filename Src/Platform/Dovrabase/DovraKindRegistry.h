#pragma once
// A registry of kinds: each kind adds its entry from its own file while the
// program loads (a static initialiser calls Register), so no list elsewhere
// names the kinds. The chart's drawing tools, curve fits and markups and the
// desk's attachment panes each keep one registry of this template.
//
// A kind registered from a static initialiser must live in a shared library or
// an object library: the linker drops an object file of a static archive that
// nothing references, and its registration with it.
//
// Threads: static initialisation and the user-interface thread; not locked.
// Ownership: the registry keeps copies of the entries in Container. In a list
// (the default) an entry's address stays valid until its kind is unregistered; a
// vector keeps them only while no kind is added or removed (registries filled
// once as the program loads). A later registration of a kind replaces its entry
// in place. "No value": FindIf returns null.
#include <list>
#include <vector>

template <class Entry, class Container = std::list<Entry>>
class DovraKindRegistry
{
public:
    // Whether two entries stand for one kind.
    using SameKind = bool (*)(const Entry&, const Entry&);

    explicit DovraKindRegistry(SameKind same) : m_same(same) {}
    DovraKindRegistry(const DovraKindRegistry&) = delete;
    DovraKindRegistry& operator=(const DovraKindRegistry&) = delete;

    // Adds the entry, or replaces the entry of the same kind where it stands.
    // Returns true, so a kind's file can keep the result of its static registration.
    bool Register(const Entry& entry)
    {
        for (Entry& e : m_entries)
            if (m_same(e, entry)) {
                e = entry;
                return true;
            }
        m_entries.push_back(entry);
        return true;
    }

    // Removes the entries the predicate picks; how many went.
    template <class Pred>
    int UnregisterIf(Pred pred)
    {
        return int(std::erase_if(m_entries, pred));
    }

    // The first entry, in registration order, the predicate picks; null when none.
    template <class Pred>
    const Entry* FindIf(Pred pred) const
    {
        for (const Entry& e : m_entries)
            if (pred(e))
                return &e;
        return nullptr;
    }

    // Every entry, in registration order (which follows the order libraries and
    // their files start in: sort where order matters).
    const Container& Entries() const { return m_entries; }

private:
    SameKind m_same;
    Container m_entries;
};
