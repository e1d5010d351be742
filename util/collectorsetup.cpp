// Linked once into every program that links the collector (cmake/Dependencies.cmake): the collector starts
// before main, in its multi-threaded mode, and every thread started after that is registered with it and
// keeps the collector's suspend and restart signals unblocked.
//
// Linking gccpp routes every operator new through the collector, Qt's own threads included (the file
// dialogs' folder readers, the X connection's event reader, the thread pool). Without the multi-threaded
// mode the collector takes no allocation lock and concurrent allocations corrupt its heap. An unregistered
// thread is worse still: a collection its allocation starts aborts the program ("Collecting from unknown
// thread"), and one started elsewhere neither stops it nor scans its stack, so objects it holds only there
// can be freed under it. Libraries create their threads with pthread_create, which this file takes over:
// each new thread unblocks the two signals, registers itself before it runs and unregisters when it ends.
//
// A collection stops every registered thread with the suspend signal and waits for its answer; a thread
// that blocks it never answers, and the collector aborts the program after some seconds of resending. GLib
// starts its worker thread with every signal blocked, other C libraries block them in their workers, so
// this file also takes over pthread_sigmask and sigprocmask: a set to block or to install never holds the
// two signals, on any thread. The thread's other signals stay as its creator or the thread set them.
//
// The three functions are strong definitions in the executable, exported so that the shared libraries bind
// to them, and each passes on to the next one:
// - release build (GCC): the C library's, found with dlsym(RTLD_NEXT);
// - sanitizer build (GCC, ./test.sh): the shared sanitizer runtime's interceptor, __interceptor_<name>;
// - fuzz build (clang, sanitizer and libFuzzer): the runtime is linked into the executable, where its weak
//   definitions of the three lose to these (weak ones of ours would lose to it, silently); its interceptor
//   is reached as __interceptor_<name>.
// Under a sanitizer it thus still sees every thread start. At start-up checkTakeover() aborts the program
// with one line when the libraries would not reach these definitions, or when a sanitizer runtime is linked
// whose interceptors cannot be reached under that name.
//
// What the collector still cannot handle:
// - Allocation after a thread has unregistered: destructors of thread-local data run after the start
//   routine returns, so an allocation there that starts a collection aborts the program, and objects
//   reachable only from such data are not scanned.
// - Threads started before the collector (by another library's constructor) or with clone() directly are
//   not registered.
// - A mask set by a raw rt_sigprocmask system call, or only for the length of one call (sigsuspend, ppoll,
//   pselect, epoll_pwait), is not filtered: a registered thread that waits long with the two signals
//   blocked that way stalls a collection and then aborts the program.
// - Pointers kept only in memory the collector does not scan (malloc, Qt containers, TLS of libraries
//   loaded with dlopen).
// - The collector's own marker threads stay unregistered.

#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

using CreateThread = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
using SetThreadMask = int (*)(int, const sigset_t *, sigset_t *);

// A sanitizer linked into the executable: its entry and its interceptors, null elsewhere.
extern "C" {
__attribute__((weak)) void *__asan_get_report_address();
__attribute__((weak)) int __interceptor_pthread_create(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
__attribute__((weak)) int __interceptor_pthread_sigmask(int, const sigset_t *, sigset_t *);
__attribute__((weak)) int __interceptor_sigprocmask(int, const sigset_t *, sigset_t *);
}

namespace {

// The functions these definitions pass on to: the sanitizer's interceptor when one is linked, else the
// next definition after the executable's.
template<typename Function>
Function nextFunction(Function intercepted, const char *name)
{
    if (intercepted != nullptr)
        return intercepted;
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

CreateThread nextCreateThread()
{
    static const CreateThread next = nextFunction<CreateThread>(&__interceptor_pthread_create, "pthread_create");
    return next;
}

SetThreadMask nextThreadMask()
{
    static const SetThreadMask next = nextFunction<SetThreadMask>(&__interceptor_pthread_sigmask, "pthread_sigmask");
    return next;
}

SetThreadMask nextProcessMask()
{
    static const SetThreadMask next = nextFunction<SetThreadMask>(&__interceptor_sigprocmask, "sigprocmask");
    return next;
}

std::atomic<bool> collectorStarted{false};
// The collector's suspend and restart signals, known once it has started.
std::atomic<int> suspendSignal{0};
std::atomic<int> restartSignal{0};

// `set` without the collector's signals, for a call that blocks or installs it.
const sigset_t *withoutCollectorSignals(int how, const sigset_t *set, sigset_t &copy)
{
    if (set == nullptr || (how != SIG_BLOCK && how != SIG_SETMASK) || !collectorStarted.load(std::memory_order_acquire))
        return set;
    copy = *set;
    sigdelset(&copy, suspendSignal.load(std::memory_order_relaxed));
    sigdelset(&copy, restartSignal.load(std::memory_order_relaxed));
    return &copy;
}

// Whatever mask the thread started with (inherited from its creator, or set through the thread
// attributes), the collector's signals reach it.
void unblockCollectorSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, suspendSignal.load(std::memory_order_relaxed));
    sigaddset(&signals, restartSignal.load(std::memory_order_relaxed));
    nextThreadMask()(SIG_UNBLOCK, &signals, nullptr);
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
    unblockCollectorSignals();
    const Registration registration;
    return start.routine(start.argument);
}

void failTakeover(const char *what, const char *name)
{
    static const char prefix[] = "Collector set-up: ";
    static const char suffix[] = "; the threads that libraries start would not be safe for the collector.\n";
    (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
    (void)!write(STDERR_FILENO, what, std::strlen(what));
    (void)!write(STDERR_FILENO, name, std::strlen(name));
    (void)!write(STDERR_FILENO, suffix, sizeof suffix - 1);
    std::abort();
}

void checkTakeover()
{
    struct Taken
    {
        const char *name;
        void *ours;
    };
    const Taken taken[] = {
        {"pthread_create", reinterpret_cast<void *>(&pthread_create)},
        {"pthread_sigmask", reinterpret_cast<void *>(&pthread_sigmask)},
        {"sigprocmask", reinterpret_cast<void *>(&sigprocmask)},
    };
    for (const Taken &function : taken) {
        if (dlsym(RTLD_DEFAULT, function.name) != function.ours)
            failTakeover("the shared libraries do not reach this program's own ", function.name);
    }
    if (&__asan_get_report_address != nullptr &&
        (&__interceptor_pthread_create == nullptr || &__interceptor_pthread_sigmask == nullptr ||
         &__interceptor_sigprocmask == nullptr))
        failTakeover("the address sanitizer's interceptors cannot be reached as ", "__interceptor_<name>");
    if (nextCreateThread() == nullptr || nextThreadMask() == nullptr || nextProcessMask() == nullptr)
        failTakeover("the C library's thread functions cannot be found", "");
}

__attribute__((constructor)) void startCollector()
{
    checkTakeover();
    GC_INIT();
    GC_allow_register_threads();
    suspendSignal.store(GC_get_suspend_signal(), std::memory_order_relaxed);
    restartSignal.store(GC_get_thr_restart_signal(), std::memory_order_relaxed);
    collectorStarted.store(true, std::memory_order_release);
    // The main thread was registered by GC_INIT with whatever mask it had.
    unblockCollectorSignals();
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*routine)(void *), void *argument) noexcept
{
    const CreateThread next = nextCreateThread();
    if (next == nullptr)
        return EAGAIN;
    if (!collectorStarted.load(std::memory_order_acquire) || isCollectorCode(routine))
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

extern "C" __attribute__((visibility("default"))) int pthread_sigmask(int how, const sigset_t *set,
                                                                      sigset_t *old) noexcept
{
    const SetThreadMask next = nextThreadMask();
    if (next == nullptr)
        return ENOSYS;
    sigset_t copy;
    return next(how, withoutCollectorSignals(how, set, copy), old);
}

extern "C" __attribute__((visibility("default"))) int sigprocmask(int how, const sigset_t *set, sigset_t *old) noexcept
{
    const SetThreadMask next = nextProcessMask();
    if (next == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    sigset_t copy;
    return next(how, withoutCollectorSignals(how, set, copy), old);
}
