// Dovra_AppendContent: a tree's values as bytes, for keys of caches.
#include "DovraContent.h"
#include "DovraNodeImpl.h"

#include <cstring>

namespace {

using Dovra_detail::Node;
using Dovra_detail::NodeList;
using Dovra_detail::Value;

// Copies the raw memory of v, so it suits plain values without pointers; byte order and widths are
// the machine's own.
template <class T>
void put(QByteArray& out, const T& v)
{
    out.append(reinterpret_cast<const char*>(&v), qsizetype(sizeof v));
}

void appendNode(const Node* n, QByteArray& out)
{
    put(out, n->name.hash());
    // Passed to put as an array reference, so sizeof gives both bytes and not the size of a
    // pointer.
    const quint8 head[2] = {n->type, quint8(n->null ? 1 : 0)};
    put(out, head);
    const Value& v = n->v;
    // The kind tells which value bytes follow; a kind without a case below adds none.
    put(out, quint8(v.kind()));
    switch (v.kind()) {
    case Value::Num: put(out, v.num()); break;
    case Value::Dbl: put(out, v.dbl()); break;
    case Value::Str:
    case Value::Bytes: {
        // Units: UTF-16 code units for text, bytes for blocks.
        const qsizetype bytes = v.arraySize() * (v.kind() == Value::Str ? 2 : 1);
        // The length goes first so that the value cannot run into what follows: the text "AB"
        // writes 4, then four bytes.
        put(out, bytes);
        if (bytes > 0 && v.arrayData())
            out.append(static_cast<const char*>(v.arrayData()), bytes);
        break;
    }
    }
    // Attributes come before children. A missing list and an empty one both write 0, and the
    // counts tell a nested item from a sibling.
    for (bool attrs : {true, false}) {
        const NodeList* list = n->list(attrs);
        const quint32 count = list ? quint32(list->size()) : 0;
        put(out, count);
        for (quint32 i = 0; i < count; ++i)
            appendNode((*list)[i], out);
    }
}

} // namespace

void Dovra_AppendContent(const DovraField& root, QByteArray& out)
{
    if (const Node* n = root.node())
        appendNode(n, out);
}
