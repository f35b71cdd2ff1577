// A socket library that lacks entry points: built once without gensock_put_data_flush and once
// without gensock_close and gensock_put_data_flush. Loading has to stop at the first missing one;
// none of these is ever called.
#include "core/gensock/gensock.h"

extern "C" {

GENSOCK_API int gensock_connect(const char*, const char*, gensock_socket* out) {
    *out = nullptr;
    return 1;
}
GENSOCK_API int gensock_getchar(gensock_socket, int, char*) {
    return 1;
}
GENSOCK_API int gensock_put_data(gensock_socket, const char*, unsigned long) {
    return 1;
}
GENSOCK_API int gensock_put_data_buffered(gensock_socket, const char*, unsigned long) {
    return 1;
}
GENSOCK_API int gensock_gethostname(char*, int) {
    return 1;
}
#ifndef STUB_WITHOUT_CLOSE
GENSOCK_API int gensock_close(gensock_socket) {
    return 1;
}
#endif

} // extern "C"
