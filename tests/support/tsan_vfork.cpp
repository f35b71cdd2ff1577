// Linked into every test program of a ThreadSanitizer build (see tests/CMakeLists.txt).
//
// QProcess starts a program with clone(CLONE_VM | CLONE_VFORK): the child borrows the parent's
// memory until it runs exec. GCC 12's ThreadSanitizer handles every clone as a fork and, for such
// a child, leaves the parent thread ignoring its own memory accesses and locks from then on: after
// the first server a test starts, every race of that thread goes unseen and its locks look like
// races. A clone that shares memory is no fork, so it goes to the C library directly; any other
// clone still goes through the sanitizer.
#include <dlfcn.h>
#include <sched.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const Clone sanitizer = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    static const Clone libc =
        reinterpret_cast<Clone>(dlsym(dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD), "clone"));
    va_list rest;
    va_start(rest, arg);
    void* parentTid = va_arg(rest, void*);
    void* tls = va_arg(rest, void*);
    void* childTid = va_arg(rest, void*);
    va_end(rest);
    return ((flags & CLONE_VM) ? libc : sanitizer)(fn, stack, flags, arg, parentTid, tls, childTid);
}
