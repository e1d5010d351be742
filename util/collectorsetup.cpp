// Compiled into every program that links the collector: the collector starts before main, and in its
// multi-threaded mode. Linking gccpp routes every operator new through the collector, Qt's own threads
// included, and those threads are never registered with it; without this the collector believes the
// process has one thread, takes no allocation lock, and concurrent allocations corrupt its heap.

#define GC_THREADS
#include <gc/gc.h>

namespace {

__attribute__((constructor)) void startCollector()
{
    GC_INIT();
    GC_allow_register_threads();
}

} // namespace
