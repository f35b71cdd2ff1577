/*
 * Reads the lock lights of an X11 keyboard through functions looked up in libX11 at run time.
 * Whenever something needed is missing (xcb support, the application, the display, the library or
 * the state itself), readLockKeys returns the default state with known false. The library lookup
 * and the indicator positions are kept between calls, so a later call only fetches the state bits.
 */
#include "ui/shell/lock_keys.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <dlfcn.h>

#if QT_CONFIG(xcb)
namespace {

// The few Xkb calls needed, taken from the X library at run time so that the program neither
// needs its headers to build nor an X server to run.
struct XkbCalls {
    using Atom = unsigned long;
    using InternAtomFn = Atom (*)(Display*, const char*, int);
    using GetNamedIndicatorFn = int (*)(Display*, Atom, int*, int*, void*, int*);
    using GetIndicatorStateFn = int (*)(Display*, unsigned int, unsigned int*);

    InternAtomFn internAtom = nullptr;
    GetNamedIndicatorFn getNamedIndicator = nullptr;
    GetIndicatorStateFn getIndicatorState = nullptr;
    bool loaded = false;

    XkbCalls() {
        // The handle is not closed, since the function pointers stay in use for the rest of the
        // run.
        void* lib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!lib)
            return;
        internAtom = reinterpret_cast<InternAtomFn>(::dlsym(lib, "XInternAtom"));
        getNamedIndicator =
            reinterpret_cast<GetNamedIndicatorFn>(::dlsym(lib, "XkbGetNamedIndicator"));
        getIndicatorState =
            reinterpret_cast<GetIndicatorStateFn>(::dlsym(lib, "XkbGetIndicatorState"));
        loaded = internAtom && getNamedIndicator && getIndicatorState;
    }
};

constexpr unsigned int kXkbUseCoreKbd = 0x0100;

// The indicator's bit in the indicator state, or -1 when the keyboard has no such indicator.
int indicatorIndex(const XkbCalls& x, Display* display, const char* name) {
    // The 0 lets the server create a missing atom, so it is the XkbGetNamedIndicator call that
    // tells whether the keyboard has the indicator.
    const XkbCalls::Atom atom = x.internAtom(display, name, 0);
    int index = -1;
    int on = 0;
    if (atom == 0 || !x.getNamedIndicator(display, atom, &index, &on, nullptr, nullptr))
        return -1;
    return index;
}

} // namespace
#endif

LockKeyState readLockKeys() {
    LockKeyState state;
#if QT_CONFIG(xcb)
    auto* app = qGuiApp;
    if (!app)
        return state;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return state;
    static const XkbCalls calls;
    if (!calls.loaded)
        return state;
    struct Indexes {
        int caps, num, scroll;
    };
    // Kept static because the main frame's idle timer calls this function every 200 ms.
    static const Indexes idx{indicatorIndex(calls, display, "Caps Lock"),
                             indicatorIndex(calls, display, "Num Lock"),
                             indicatorIndex(calls, display, "Scroll Lock")};
    unsigned int bits = 0;
    if (calls.getIndicatorState(display, kXkbUseCoreKbd, &bits) != 0)
        return state;
    // With bits 0x5, index 0 gives 5 & 1 = 1, lit, and index 1 gives 2 & 1 = 0, dark. The range
    // test must come first: a missing indicator has index -1, and shifting by that is undefined.
    auto lit = [bits](int index) { return index >= 0 && index < 32 && (bits >> index) & 1u; };
    state.known = true;
    state.caps = lit(idx.caps);
    state.num = lit(idx.num);
    state.scroll = lit(idx.scroll);
#endif
    return state;
}
