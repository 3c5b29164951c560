#pragma once
// MarkupRecords<R>: a markup's records in list order (the order they were appended,
// which is the draw and hit order), with a case-folded index of their keys and an
// index of their dates for culling to the dates in view. R has `QString tag` and the
// span `double x1, x2` (x1 == x2 for a one-day record).
//
// The date index is rebuilt on the first query after a change, not per append. A
// record whose dates are not finite is listed and found by key, but never returned
// by InView (it is not drawn and not hit).
//
// Ownership: the container owns its records (stable addresses until Clear). Window
// free; one thread at a time.
#include <QHash>
#include <QString>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

template <class R>
class MarkupRecords
{
public:
    // Appends a record (also when its key is listed already); returns it.
    R& Append(R record)
    {
        return Append(std::make_unique<R>(std::move(record)));
    }
    // Appends a record made before (a record taken out earlier keeps its address).
    R& Append(std::unique_ptr<R> record)
    {
        indexKey(record->tag, m_list.size());
        m_list.push_back(std::move(record));
        m_datesStale = true;
        return *m_list.back();
    }
    // Takes every record out, in list order, and leaves the container empty.
    std::vector<std::unique_ptr<R>> TakeAll()
    {
        std::vector<std::unique_ptr<R>> out = std::move(m_list);
        Clear();
        return out;
    }
    // The first listed record of that key (case ignored), or null.
    R* Find(const QString& key) const
    {
        auto it = m_keys.constFind(key.toCaseFolded());
        return it == m_keys.constEnd() ? nullptr : m_list[*it].get();
    }
    // The record's dates changed: the date index is rebuilt at the next query.
    void DatesChanged() { m_datesStale = true; }
    void Clear()
    {
        m_list.clear();
        m_keys.clear();
        m_dates.clear();
        m_maxSpan = 0.0;
        m_datesStale = false;
    }
    // Removes the records the predicate takes; keeps the order of the rest. Returns how
    // many were removed.
    template <class P>
    int RemoveIf(P take)
    {
        std::vector<std::unique_ptr<R>> kept;
        for (auto& r : m_list)
            if (!take(*r))
                kept.push_back(std::move(r));
        const int removed = int(m_list.size() - kept.size());
        m_list.clear();
        m_keys.clear();
        for (auto& r : kept) {
            indexKey(r->tag, m_list.size());
            m_list.push_back(std::move(r));
        }
        m_datesStale = true;
        return removed;
    }
    int Count() const { return int(m_list.size()); }
    bool Empty() const { return m_list.empty(); }
    R& At(int i) const { return *m_list[size_t(i)]; }

    // Indices (list order) of the records whose span meets [from, to].
    std::vector<int> InView(double from, double to) const
    {
        rebuildDates();
        std::vector<int> out;
        if (!(from <= to))
            return out;
        // Spans start at most m_maxSpan before `from` and still reach it.
        auto lo = std::lower_bound(m_dates.begin(), m_dates.end(), from - m_maxSpan,
                                   [](const std::pair<double, int>& e, double v) { return e.first < v; });
        for (auto it = lo; it != m_dates.end() && it->first <= to; ++it) {
            const R& r = *m_list[size_t(it->second)];
            if (std::max(r.x1, r.x2) >= from)
                out.push_back(it->second);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    auto begin() const { return m_list.begin(); }
    auto end() const { return m_list.end(); }

private:
    // The index keeps the first record of a key.
    void indexKey(const QString& tag, size_t index)
    {
        const qsizetype before = m_keys.size();
        size_t& slot = m_keys[tag.toCaseFolded()];
        if (m_keys.size() != before)
            slot = index;
    }
    void rebuildDates() const
    {
        if (!m_datesStale)
            return;
        m_dates.clear();
        m_maxSpan = 0.0;
        for (size_t i = 0; i < m_list.size(); ++i) {
            const R& r = *m_list[i];
            if (!std::isfinite(r.x1) || !std::isfinite(r.x2))
                continue;
            m_dates.emplace_back(std::min(r.x1, r.x2), int(i));
            m_maxSpan = std::max(m_maxSpan, std::fabs(r.x2 - r.x1));
        }
        std::stable_sort(m_dates.begin(), m_dates.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        m_datesStale = false;
    }

    std::vector<std::unique_ptr<R>> m_list;
    QHash<QString, size_t> m_keys;
    mutable std::vector<std::pair<double, int>> m_dates;
    mutable double m_maxSpan = 0.0;
    mutable bool m_datesStale = false;
};
