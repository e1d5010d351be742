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
    TracedPointer() : m_cell(static_cast<T **>(GC_MALLOC_UNCOLLECTABLE(sizeof(T *)))) { *m_cell = nullptr; }
    TracedPointer(T *pointer) : TracedPointer() { *m_cell = pointer; }
    TracedPointer(const TracedPointer &other) : TracedPointer(other.get()) {}
    ~TracedPointer() { GC_FREE(m_cell); }

    TracedPointer &operator=(T *pointer)
    {
        *m_cell = pointer;
        return *this;
    }
    TracedPointer &operator=(const TracedPointer &other)
    {
        *m_cell = other.get();
        return *this;
    }

    T *get() const { return *m_cell; }
    operator T *() const { return *m_cell; }
    T *operator->() const { return *m_cell; }

private:
    T **m_cell;
};

} // namespace chip_config
