#pragma once

// Lists of pointers to collected objects. The collector scans only its own heap, the stacks and
// static data, so a list's storage must be visible to it:
// - GcList: storage from the collected heap. Use it as a member of collected objects, on the
//   stack, in static data, or allocated itself with new (GC).
// - TracedList: storage that is never collected but is scanned. Use it as a member of ordinary
//   heap objects (QObject children, new-allocated objects).
// Users link zk::gc.

#include <gc/gc_allocator.h>

#include <vector>

namespace util {

template<class T>
using GcList = std::vector<T *, gc_allocator<T *>>;

template<class T>
using TracedList = std::vector<T *, traceable_allocator<T *>>;

} // namespace util
