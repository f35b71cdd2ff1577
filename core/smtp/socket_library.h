#pragma once
// Loading the socket library at run time.
//
// The library is looked for under two file names, in this order:
//   libgwinsock.so  - a socket library installed to take precedence over the program's own
//   libgensock.so   - the program's own library, built from core/gensock/
// Each name is tried first in the folder that holds the running program (where the build puts
// the library), then by the loader: LD_LIBRARY_PATH, the program's run path, the loader cache,
// the standard folders. The installed program's run path names its private folder,
// $ORIGIN/../lib/<arch>/brevolin (/usr/lib/x86_64-linux-gnu/brevolin/ from the Debian package):
// the loader searches the run path of the object that calls dlopen, which is the program itself,
// since this code is linked into it.
//
// A search folder set with setSocketLibraryDir, or else named by the environment variable
// BREVOLIN_GENSOCK_DIR, replaces both places: only that folder is searched, for both names in
// order. Tests use it to put a stand-in library in the program's place.
#include "core/gensock/gensock.h"

#include <memory>
#include <string>

inline constexpr const char* kSocketLibraryNames[2] = {"libgwinsock.so", "libgensock.so"};

// The loaded library, its seven entry points and, when it offers them, its TLS and greeting-name
// entry points (null when it does not: then it offers no TLS). Destroying it unloads the library
// unless keepLoaded was called.
class SocketLibrary {
public:
    ~SocketLibrary();
    SocketLibrary(const SocketLibrary&) = delete;
    SocketLibrary& operator=(const SocketLibrary&) = delete;

    // Leaves the library loaded for the rest of the process, for when a connection could not be
    // closed and the library may still be busy with it.
    void keepLoaded() { m_handle = nullptr; }
    // The file that was loaded.
    const std::string& path() const { return m_path; }

    gensock_connect_fn connect = nullptr;
    gensock_getchar_fn getchar = nullptr;
    gensock_put_data_fn put_data = nullptr;
    gensock_close_fn close = nullptr;
    gensock_gethostname_fn gethostname = nullptr;
    gensock_put_data_buffered_fn put_data_buffered = nullptr;
    gensock_put_data_flush_fn put_data_flush = nullptr;
    gensock_starttls_fn starttls = nullptr;
    gensock_tls_error_fn tls_error = nullptr;
    gensock_local_name_fn local_name = nullptr;

    bool offersTls() const { return starttls != nullptr && tls_error != nullptr; }

private:
    friend std::unique_ptr<SocketLibrary> LoadSocketLibrary();
    SocketLibrary(void* handle, std::string path) : m_path(std::move(path)), m_handle(handle) {}
    std::string m_path;
    void* m_handle;
};

// Loads the library and resolves gensock_connect, gensock_getchar, gensock_put_data,
// gensock_close, gensock_gethostname, gensock_put_data_buffered and gensock_put_data_flush, in
// that order, then looks for gensock_starttls, gensock_tls_error and gensock_local_name, which may
// be missing without a message. When no file loads, shows "Couldn't load either 'GWINSOCK.DLL' or
// 'GENSOCK.DLL'..." and returns null; at the first missing entry point, shows "couldn't
// getprocaddress for " and its name, unloads the file and returns null. After either box the
// tool-tip setting is re-applied.
std::unique_ptr<SocketLibrary> LoadSocketLibrary();

// Sets the one folder to search (empty: back to the usual places, or BREVOLIN_GENSOCK_DIR).
void setSocketLibraryDir(const std::string& dir);
// The folder set with setSocketLibraryDir or BREVOLIN_GENSOCK_DIR; empty when none is.
std::string socketLibraryDir();
// The folder that holds the running program.
std::string programDir();
