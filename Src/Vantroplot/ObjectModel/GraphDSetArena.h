#pragma once
// GraphDSetArena: the raw storage of a series' items, taken in append order from a few
// large blocks instead of one heap record per item.
//
// Ownership: the arena owns its blocks, never the objects built in them: whoever builds
// an object there destroys it before Rewind (GraphDSeries::DeleteAllDSet does). Addresses
// stay put until Rewind or Release; Rewind keeps the blocks, so a series refilled with
// about as many items takes no memory from malloc. Not thread-safe: one series, one thread.
#include <cstddef>
#include <memory>
#include <vector>

class GraphDSetArena
{
public:
    // Alignment every block and every allocation honours at most.
    static constexpr size_t kMaxAlign = alignof(std::max_align_t);

    // `bytes` of storage aligned to `align` (a power of two, at most kMaxAlign). Inline
    // while the current block has room: it is called once per item of a fill.
    void* Allocate(size_t bytes, size_t align)
    {
        if (align != 0 && m_current < m_blocks.size()) {
            const size_t at = (m_used + align - 1) & ~(align - 1);
            if (at + bytes <= m_blocks[m_current].size) {
                m_used = at + bytes;
                return m_blocks[m_current].data.get() + at;
            }
        }
        return allocateSlow(bytes, align);
    }
    // The next blocks to be made cover at least `bytes` more in one piece (a fill that
    // knows its length asks once, before its first item).
    void Expect(size_t bytes);
    // Every block becomes free again; nothing is handed back to malloc.
    void Rewind();
    // Frees the blocks the fill since the last Rewind did not reach.
    void TrimUnused();
    // Frees everything.
    void Release();

    size_t BlockCount() const { return m_blocks.size(); }
    size_t CapacityBytes() const;
    // True when `p` lies in one of the blocks.
    bool Holds(const void* p) const;

private:
    void* allocateSlow(size_t bytes, size_t align);
    struct Block
    {
        std::unique_ptr<std::byte[]> data;
        size_t size = 0;
    };
    std::vector<Block> m_blocks;
    size_t m_current = 0;   // block being filled (== size() when none yet)
    size_t m_used = 0;      // bytes taken from the current block
    size_t m_expected = 0;  // size the next new block has at least
};
