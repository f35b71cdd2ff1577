#pragma once
// The state of the Caps Lock, Num Lock and Scroll Lock keys, where the desktop tells it.
struct LockKeyState {
    bool known = false; // false: this desktop does not tell (Wayland, no display)
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// Reads the keyboard's lock indicators. On an X11 desktop this asks the X server; elsewhere the
// state is not known.
LockKeyState readLockKeys();
