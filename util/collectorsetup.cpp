// Compiled into every program that links the collector: the collector starts before main, in its
// multi-threaded mode, and every thread started after that is registered with it.
//
// Linking gccpp routes every operator new through the collector, Qt's own threads included (the file
// dialogs' folder readers, the X connection's event reader, the thread pool). Without the multi-threaded
// mode the collector takes no allocation lock and concurrent allocations corrupt its heap. An unregistered
// thread is worse still: a collection its allocation starts aborts the program ("Collecting from unknown
// thread"), and one started elsewhere neither stops it nor scans its stack, so objects it holds only there
// can be freed under it. Qt creates its threads with pthread_create, which this file takes over: each new
// thread registers itself before it runs and unregisters when it ends, as the collector's own wrapper does.

#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

using CreateThread = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);

std::atomic<bool> registerNewThreads{false};

CreateThread nextCreateThread()
{
    static const auto next = reinterpret_cast<CreateThread>(dlsym(RTLD_NEXT, "pthread_create"));
    return next;
}

// The collector's own threads (its parallel markers) must stay unregistered.
bool isCollectorCode(void *(*routine)(void *))
{
    Dl_info routineInfo{};
    Dl_info collectorInfo{};
    return dladdr(reinterpret_cast<void *>(routine), &routineInfo) != 0 &&
           dladdr(reinterpret_cast<void *>(&GC_init), &collectorInfo) != 0 &&
           routineInfo.dli_fbase == collectorInfo.dli_fbase;
}

struct ThreadStart
{
    void *(*routine)(void *);
    void *argument;
};

// Unregisters on every way out: return, pthread_exit and cancellation all unwind through it.
class Registration
{
public:
    Registration()
    {
        GC_stack_base base{};
        m_registered = GC_get_stack_base(&base) == GC_SUCCESS && GC_register_my_thread(&base) == GC_SUCCESS;
    }
    ~Registration()
    {
        if (m_registered)
            GC_unregister_my_thread();
    }
    Registration(const Registration &) = delete;
    Registration &operator=(const Registration &) = delete;

private:
    bool m_registered = false;
};

void *runRegistered(void *raw)
{
    const ThreadStart start = *static_cast<ThreadStart *>(raw);
    std::free(raw);
    const Registration registration;
    return start.routine(start.argument);
}

__attribute__((constructor)) void startCollector()
{
    GC_INIT();
    GC_allow_register_threads();
    registerNewThreads.store(true, std::memory_order_release);
}

} // namespace

// Weak: an executable may compile this file in more than once (through an object library and itself); the
// linker keeps one copy, and the dynamic linker still prefers it to the C library's.
extern "C" __attribute__((weak, visibility("default"))) int
pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*routine)(void *), void *argument) noexcept
{
    const CreateThread next = nextCreateThread();
    if (next == nullptr)
        return EAGAIN;
    if (!registerNewThreads.load(std::memory_order_acquire) || isCollectorCode(routine))
        return next(thread, attributes, routine, argument);
    // malloc, not new: the block is known only to the new thread's argument, which the collector cannot see.
    auto *start = static_cast<ThreadStart *>(std::malloc(sizeof(ThreadStart)));
    if (start == nullptr)
        return EAGAIN;
    *start = ThreadStart{routine, argument};
    const int result = next(thread, attributes, runRegistered, start);
    if (result != 0)
        std::free(start);
    return result;
}
