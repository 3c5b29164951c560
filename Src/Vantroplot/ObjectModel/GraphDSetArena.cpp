#include "ObjectModel/GraphDSetArena.h"

#include <algorithm>
#include <cstdint>

namespace {
// A fill that did not say its length starts small and doubles up to this, so that the
// slack of the last block stays a small share of a long series.
constexpr size_t kFirstBlock = 4096;
constexpr size_t kLargestGrownBlock = size_t(1) << 20;

size_t alignUp(size_t v, size_t align) { return (v + align - 1) & ~(align - 1); }
} // namespace

void* GraphDSetArena::allocateSlow(size_t bytes, size_t align)
{
    align = std::max<size_t>(align, 1);
    for (;;) {
        if (m_current < m_blocks.size()) {
            Block& b = m_blocks[m_current];
            const size_t at = alignUp(m_used, align);
            if (at + bytes <= b.size) {
                m_used = at + bytes;
                return b.data.get() + at;
            }
            if (m_current + 1 < m_blocks.size()) {   // a kept block of an earlier fill
                ++m_current;
                m_used = 0;
                continue;
            }
        }
        const size_t grown = m_blocks.empty() ? kFirstBlock : std::min(m_blocks.back().size * 2, kLargestGrownBlock);
        const size_t size = std::max({grown, m_expected, alignUp(bytes, kMaxAlign)});
        m_expected = 0;
        m_blocks.push_back(Block{std::make_unique_for_overwrite<std::byte[]>(size), size});
        m_current = m_blocks.size() - 1;
        m_used = 0;
    }
}

void GraphDSetArena::Expect(size_t bytes)
{
    // What the kept blocks still offer counts against the request.
    size_t room = 0;
    for (size_t i = m_current; i < m_blocks.size(); ++i)
        room += m_blocks[i].size - (i == m_current ? m_used : 0);
    m_expected = bytes > room ? bytes - room : 0;
}

void GraphDSetArena::Rewind()
{
    m_current = 0;
    m_used = 0;
    m_expected = 0;
}

void GraphDSetArena::TrimUnused()
{
    const size_t keep = m_current < m_blocks.size() && (m_used > 0 || m_current > 0) ? m_current + 1 : 0;
    m_blocks.resize(std::min(keep, m_blocks.size()));
    if (m_blocks.empty()) {
        m_current = 0;
        m_used = 0;
    }
}

void GraphDSetArena::Release()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    Rewind();
}

size_t GraphDSetArena::CapacityBytes() const
{
    size_t total = 0;
    for (const Block& b : m_blocks)
        total += b.size;
    return total;
}

bool GraphDSetArena::Holds(const void* p) const
{
    const auto* q = static_cast<const std::byte*>(p);
    return std::any_of(m_blocks.begin(), m_blocks.end(),
                       [q](const Block& b) { return q >= b.data.get() && q < b.data.get() + b.size; });
}
