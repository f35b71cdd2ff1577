// A stand-in socket library for the SMTP tests: it passes every call on to the real library and
// can be told, through BREVOLIN_STANDIN_FLAGS (a comma-separated list), to answer some calls
// itself:
//   refuse-service-names  gensock_connect answers 4014 to a service that is not a number
//   fail-hostname         gensock_gethostname fails
//   fail-quit             gensock_put_data fails for "QUIT\r\n"
//   fail-close            gensock_close closes the connection but reports a failure
// When BREVOLIN_STANDIN_LOG names a file, each connect, gethostname and close is appended to it as
// one line: "connect <service> <result>", "gethostname <result>", "close <result>".
#include "core/gensock/gensock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>

namespace {

struct Real {
    void* handle = nullptr;
    gensock_connect_fn connect = nullptr;
    gensock_getchar_fn getchar = nullptr;
    gensock_put_data_fn put_data = nullptr;
    gensock_put_data_buffered_fn put_data_buffered = nullptr;
    gensock_put_data_flush_fn put_data_flush = nullptr;
    gensock_gethostname_fn gethostname = nullptr;
    gensock_close_fn close = nullptr;

    Real() {
        handle = ::dlopen(REAL_GENSOCK_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        connect = reinterpret_cast<gensock_connect_fn>(::dlsym(handle, "gensock_connect"));
        getchar = reinterpret_cast<gensock_getchar_fn>(::dlsym(handle, "gensock_getchar"));
        put_data = reinterpret_cast<gensock_put_data_fn>(::dlsym(handle, "gensock_put_data"));
        put_data_buffered = reinterpret_cast<gensock_put_data_buffered_fn>(
            ::dlsym(handle, "gensock_put_data_buffered"));
        put_data_flush =
            reinterpret_cast<gensock_put_data_flush_fn>(::dlsym(handle, "gensock_put_data_flush"));
        gethostname =
            reinterpret_cast<gensock_gethostname_fn>(::dlsym(handle, "gensock_gethostname"));
        close = reinterpret_cast<gensock_close_fn>(::dlsym(handle, "gensock_close"));
    }
    ~Real() {
        if (handle)
            ::dlclose(handle);
    }
};

Real& R() {
    static Real real;
    return real;
}

bool Flag(const char* name) {
    const char* flags = std::getenv("BREVOLIN_STANDIN_FLAGS");
    if (!flags)
        return false;
    const std::string list = std::string(",") + flags + ",";
    return list.find(std::string(",") + name + ",") != std::string::npos;
}

void Log(const std::string& line) {
    const char* path = std::getenv("BREVOLIN_STANDIN_LOG");
    if (!path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

bool IsNumber(const char* text) {
    if (!text || !*text)
        return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

constexpr int kStandInFailure = 4999;

} // namespace

extern "C" {

GENSOCK_API int gensock_connect(const char* host, const char* service, gensock_socket* out) {
    int rc = 0;
    if (Flag("refuse-service-names") && !IsNumber(service)) {
        *out = nullptr;
        rc = GENSOCK_ERR_SERVICE;
    } else {
        rc = R().connect(host, service, out);
    }
    Log(std::string("connect ") + (service ? service : "") + " " + std::to_string(rc));
    return rc;
}

GENSOCK_API int gensock_getchar(gensock_socket s, int nowait, char* ch) {
    return R().getchar(s, nowait, ch);
}

GENSOCK_API int gensock_put_data(gensock_socket s, const char* data, unsigned long length) {
    if (Flag("fail-quit") && length == 6 && std::memcmp(data, "QUIT\r\n", 6) == 0)
        return kStandInFailure;
    return R().put_data(s, data, length);
}

GENSOCK_API int gensock_put_data_buffered(gensock_socket s, const char* data,
                                          unsigned long length) {
    return R().put_data_buffered(s, data, length);
}

GENSOCK_API int gensock_put_data_flush(gensock_socket s) {
    return R().put_data_flush(s);
}

GENSOCK_API int gensock_gethostname(char* name, int size) {
    const int rc = Flag("fail-hostname") ? kStandInFailure : R().gethostname(name, size);
    Log("gethostname " + std::to_string(rc));
    return rc;
}

GENSOCK_API int gensock_close(gensock_socket s) {
    int rc = R().close(s);
    if (Flag("fail-close"))
        rc = kStandInFailure;
    Log("close " + std::to_string(rc));
    return rc;
}

} // extern "C"
