#pragma once
// Small dense matrix of doubles for the least-squares solvers (polynomial and
// power-law fits, the slope indicator's second-order fit).
//
// Ownership: a DMatrix owns its contiguous row-major element array (element (i, j)
// at i * cols + j) and frees it when destroyed or given new contents. A new matrix's
// elements are NOT initialised: fill or clear them before use. A DMatrixView refers
// to a matrix it does not own; it must not outlive it.
// Threads: no shared state; a matrix is used by one thread at a time.
// No value: there is none; a failed inverse is told by the singular flag only.
// Allocation failure (or an element array over 4 GiB) throws std::bad_alloc.
#include <cstddef>
#include <cstdint>
#include <memory>

class DMatrixView;

class DMatrix
{
public:
    DMatrix() = default;                          // 0 x 0
    DMatrix(uint32_t rows, uint32_t cols);        // contents unset
    DMatrix(const DMatrix& other);
    DMatrix(DMatrix&& other) noexcept;
    explicit DMatrix(const DMatrixView& block);   // copy of a view's block
    DMatrix& operator=(const DMatrix& other);
    DMatrix& operator=(DMatrix&& other) noexcept;
    ~DMatrix() = default;

    // Resizes to rows x cols; the old elements are released, the new ones unset.
    void Allocate(uint32_t rows, uint32_t cols);

    // A new matrix with element (i, j) = a(j, i).
    static DMatrix Transpose(const DMatrix& a);
    // c(i, j) = sum over k of a(i, k) * b(k, j), terms added in increasing k. c must
    // already be rows(a) x cols(b); the inner dimensions are the caller's to match.
    static void MultiplyInto(DMatrix& c, const DMatrix& a, const DMatrix& b);
    // This matrix becomes a * b (a or b may be this matrix).
    void AssignProduct(const DMatrix& a, const DMatrix& b);

    uint32_t Rows() const { return m_rows; }
    uint32_t Cols() const { return m_cols; }
    double* Data() { return m_elements.get(); }
    const double* Data() const { return m_elements.get(); }
    double& operator()(uint32_t i, uint32_t j) { return m_elements[size_t(i) * m_cols + j]; }
    const double& operator()(uint32_t i, uint32_t j) const { return m_elements[size_t(i) * m_cols + j]; }

private:
    uint32_t m_rows = 0;
    uint32_t m_cols = 0;
    std::unique_ptr<double[]> m_elements;
};

// A rectangular block of a matrix: rows [first, first + count) and likewise columns.
class DMatrixView
{
public:
    struct Range
    {
        uint32_t first = 0;
        uint32_t count = 0;
        bool all = false;            // first 0, the matrix's full extent
        static Range All() { return {0, 0, true}; }
    };

    DMatrixView(DMatrix& m, Range rows, Range cols);

    // Copies s into the block: M(firstRow + i, firstCol + j) = s(i, j) for every i, j
    // below the block's counts (s must be at least that large).
    DMatrixView& operator=(const DMatrix& s);

    DMatrix& Matrix() const { return *m_matrix; }
    uint32_t FirstRow() const { return m_firstRow; }
    uint32_t RowCount() const { return m_rowCount; }
    uint32_t FirstCol() const { return m_firstCol; }
    uint32_t ColCount() const { return m_colCount; }

private:
    DMatrix* m_matrix;
    uint32_t m_firstRow, m_rowCount, m_firstCol, m_colCount;
};

// Gauss-Jordan inverse of a square matrix (rows are exchanged only to get rid of an
// exact zero on the diagonal; there is no pivot search). `singular` is set false on
// success. It is set true, and a is left unchanged, when:
// - a is not square or empty: the result is 0 x 0, nothing is written;
// - a is 1 x 1 holding 0.0: the result is 1 x 1 holding 0.0;
// - elimination meets a pivot that is exactly zero with no row below to exchange:
//   one diagnostic line (no line end) goes to standard error and the result is the
//   partly reduced left block at the first zero diagonal found without a row to
//   exchange.
DMatrix gjinverse(const DMatrix& a, bool& singular);
