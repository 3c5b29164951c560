#pragma once
#include <QString>
#include <QtGlobal>
#include <vector>

// A store file's items read in order without building a tree, for readers that
// want a few values out of a large file (a data set's bars). The file is refused
// as a load refuses it: header and checksum before the first item is delivered;
// a fault of the records (counts, types, nesting, bytes left over) ends the walk
// with false, and what was delivered before it is to be dropped. Items come depth
// first, each one's attributes (and what is below them) before its children.
//
// Ownership: the caller owns the visitor; the bytes of an item point into a buffer
// the calling thread keeps for its next call (valid until Dovra_VisitFile returns).
// Threads: any, one call per thread at a time. No value: a null item has no bytes.
struct DovraFileItem
{
    int depth = 0;             // 0 the root, a child or attribute one deeper than its owner
    bool attribute = false;    // an attribute, or an item below one
    quint32 name = 0;          // index into the name table given to Names()
    int type = 0;              // DovraType_*
    bool null = false;
    const char* bytes = nullptr;   // the value of a Blob or Bars item that is not null
    qsizetype size = 0;
};
class DovraFileVisitor
{
public:
    virtual ~DovraFileVisitor() = default;
    // The file's name table, before the first item.
    virtual void Names(const std::vector<QString>& names) = 0;
    virtual void Item(const DovraFileItem& item) = 0;
};
// False (nothing delivered, `why` set) when the file cannot be opened or read, or
// a load would refuse it.
bool Dovra_VisitFile(const QString& path, DovraFileVisitor& visitor, QString* why = nullptr);
