#pragma once

#include <gc/gc.h>

namespace chip_config {

// A pointer to a collected object, kept in a cell the collector scans but never frees, so that
// ordinary heap objects (settings, records owned by QObjects) can hold code objects between
// generations. Assign and read it like a plain pointer.
template<class T>
class TracedPointer
{
public:
    TracedPointer() : cell(static_cast<T **>(GC_MALLOC_UNCOLLECTABLE(sizeof(T *)))) { *cell = nullptr; }
    TracedPointer(T *pointer) : TracedPointer() { *cell = pointer; }
    TracedPointer(const TracedPointer &other) : TracedPointer(other.get()) {}
    ~TracedPointer() { GC_FREE(cell); }

    TracedPointer &operator=(T *pointer)
    {
        *cell = pointer;
        return *this;
    }
    TracedPointer &operator=(const TracedPointer &other)
    {
        *cell = other.get();
        return *this;
    }

    T *get() const { return *cell; }
    operator T *() const { return *cell; }
    T *operator->() const { return *cell; }

private:
    T **cell;
};

} // namespace chip_config
