/*
 * Holds the elements of a small dense matrix and inverts square ones by Gauss-Jordan elimination.
 * Copy assignment and products build a complete new matrix and then move it in, so a failed
 * allocation leaves the target as it was. gjinverse puts the input and an identity side by side in
 * one work matrix through block views, reduces the left half to the identity and copies the right
 * half out as the inverse.
 */
#include "DMatrix.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>

namespace {

std::unique_ptr<double[]> NewElements(uint32_t rows, uint32_t cols)
{
    const uint64_t count = uint64_t(rows) * cols;
    if (count * sizeof(double) > UINT32_MAX)
        throw std::bad_alloc();
    // A matrix without elements holds a null pointer, which the copy constructor tests for before
    // copying.
    if (count == 0)
        return nullptr;
    return std::unique_ptr<double[]>(new double[count]);   // deliberately uninitialised
}

}   // namespace

DMatrix::DMatrix(uint32_t rows, uint32_t cols)
    : m_rows(rows), m_cols(cols), m_elements(NewElements(rows, cols))
{
}

DMatrix::DMatrix(const DMatrix& other)
    : m_rows(other.m_rows), m_cols(other.m_cols), m_elements(NewElements(other.m_rows, other.m_cols))
{
    if (m_elements)
        std::memcpy(m_elements.get(), other.m_elements.get(), size_t(m_rows) * m_cols * sizeof(double));
}

DMatrix::DMatrix(DMatrix&& other) noexcept
    : m_rows(other.m_rows), m_cols(other.m_cols), m_elements(std::move(other.m_elements))
{
    other.m_rows = other.m_cols = 0;
}

DMatrix::DMatrix(const DMatrixView& block) : DMatrix(block.RowCount(), block.ColCount())
{
    const DMatrix& m = block.Matrix();
    // Each row is copied separately because the block's rows lie a full source row apart; with no
    // columns there is no element to take the address of.
    for (uint32_t i = 0; m_cols != 0 && i < m_rows; ++i)
        std::memcpy(&(*this)(i, 0), &m(block.FirstRow() + i, block.FirstCol()), size_t(m_cols) * sizeof(double));
}

DMatrix& DMatrix::operator=(const DMatrix& other)
{
    if (this != &other)
        *this = DMatrix(other);
    return *this;
}

DMatrix& DMatrix::operator=(DMatrix&& other) noexcept
{
    m_rows = other.m_rows;
    m_cols = other.m_cols;
    m_elements = std::move(other.m_elements);
    other.m_rows = other.m_cols = 0;
    return *this;
}

void DMatrix::Allocate(uint32_t rows, uint32_t cols)
{
    // The new array is obtained first, so if that throws the old elements and dimensions still
    // match.
    m_elements = NewElements(rows, cols);
    m_rows = rows;
    m_cols = cols;
}

DMatrix DMatrix::Transpose(const DMatrix& a)
{
    DMatrix t(a.m_cols, a.m_rows);
    for (uint32_t i = 0; i < t.m_rows; ++i)
        for (uint32_t j = 0; j < t.m_cols; ++j)
            t(i, j) = a(j, i);
    return t;
}

void DMatrix::MultiplyInto(DMatrix& c, const DMatrix& a, const DMatrix& b)
{
    // c is written while a and b are still being read, so it must be neither of them;
    // AssignProduct goes through a separate matrix to allow that.
    for (uint32_t i = 0; i < c.m_rows; ++i)
        for (uint32_t j = 0; j < c.m_cols; ++j) {
            double sum = 0.0;
            for (uint32_t k = 0; k < a.m_cols; ++k)
                sum += a(i, k) * b(k, j);
            c(i, j) = sum;
        }
}

void DMatrix::AssignProduct(const DMatrix& a, const DMatrix& b)
{
    DMatrix product(a.m_rows, b.m_cols);
    MultiplyInto(product, a, b);
    *this = std::move(product);
}

// The extents are read once here, so a later Allocate on the matrix does not reach the view.
DMatrixView::DMatrixView(DMatrix& m, Range rows, Range cols)
    : m_matrix(&m),
      m_firstRow(rows.all ? 0 : rows.first), m_rowCount(rows.all ? m.Rows() : rows.count),
      m_firstCol(cols.all ? 0 : cols.first), m_colCount(cols.all ? m.Cols() : cols.count)
{
}

DMatrixView& DMatrixView::operator=(const DMatrix& s)
{
    for (uint32_t i = 0; m_colCount != 0 && i < m_rowCount; ++i)
        std::memcpy(&(*m_matrix)(m_firstRow + i, m_firstCol), &s(i, 0), size_t(m_colCount) * sizeof(double));
    return *this;
}

namespace {

void SwapRows(DMatrix& w, uint32_t a, uint32_t b)
{
    std::swap_ranges(&w(a, 0), &w(a, 0) + w.Cols(), &w(b, 0));
}

}   // namespace

DMatrix gjinverse(const DMatrix& a, bool& singular)
{
    singular = true;
    const uint32_t n = a.Rows();
    if (n == 0 || a.Cols() != n)
        return DMatrix();
    if (n == 1) {
        DMatrix r(1, 1);
        r(0, 0) = a(0, 0) == 0.0 ? 0.0 : 1.0 / a(0, 0);
        singular = a(0, 0) == 0.0;
        return r;
    }

    const uint32_t n2 = 2 * n;
    DMatrix w(n, n2);
    // Assigning to the view copies elements into w; it does not make the view refer to another
    // matrix.
    DMatrixView(w, DMatrixView::Range::All(), {0, n}) = a;
    DMatrix identity(n, n);
    std::fill(identity.Data(), identity.Data() + size_t(n) * n, 0.0);
    for (uint32_t i = 0; i < n; ++i)
        identity(i, i) = 1.0;
    DMatrixView(w, DMatrixView::Range::All(), {n, n}) = identity;

    // A zero diagonal with nothing non-zero below it in a row not yet pivoted need not
    // mean a singular matrix: the pivots before it may still fill it in. Elimination
    // goes on, and only a zero pivot ends it; the left block as it stood when the
    // first such row was seen is what a singular input returns.
    std::optional<DMatrix> firstDeadEnd;
    for (uint32_t p = 0; p < n; ++p) {
        // The scan covers the whole diagonal, not just p. Rows above p already hold 1 there, so
        // exchanges touch only rows from p down and finished columns stay intact. For {0, 2; 4, 0}
        // the rows swap at once, the pivots are 4 and 2, and the right half ends as {0, 0.25; 0.5,
        // 0}.
        for (uint32_t i = 0; i < n; ++i) {
            if (w(i, i) != 0.0)
                continue;
            uint32_t j = i + 1;
            while (j < n && w(j, i) == 0.0)   // a NaN counts as non-zero
                ++j;
            if (j < n) {
                SwapRows(w, i, j);
                continue;
            }
            if (!firstDeadEnd)
                firstDeadEnd.emplace(DMatrixView(w, DMatrixView::Range::All(), {0, n}));
            if (i == p) {
                std::cerr << "Error:" << "gjinverse" << ":" << "Input matrix is singular, because cannot find"
                          << " a row to swap while eliminating zero-diagonal." << std::flush;
                return std::move(*firstDeadEnd);
            }
        }
        const double pivot = w(p, p);
        double* const rowP = &w(p, 0);
        // Columns left of p are already zero in this row, so only those to its right need
        // dividing.
        for (uint32_t c = p + 1; c < n2; ++c)
            rowP[c] /= pivot;
        rowP[p] = 1.0;
        for (uint32_t r = 0; r < n; ++r) {
            double* const rowR = &w(r, 0);
            const double factor = rowR[p];
            if (r == p || factor == 0.0)
                continue;
            for (uint32_t c = p + 1; c < n2; ++c)
                rowR[c] -= rowP[c] * factor;
            rowR[p] = 0.0;
        }
    }
    singular = false;
    return DMatrix(DMatrixView(w, DMatrixView::Range::All(), {n, n}));
}
