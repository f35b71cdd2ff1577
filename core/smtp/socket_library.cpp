#include "core/smtp/socket_library.h"

#include "core/platform/message_box.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace {

std::mutex g_dirLock;
std::string g_dir;

// The file the last search loaded, and the places that search looked in. A send opens the
// library for every attempt; remembering where it was found spares each attempt the failed
// opens of the names and folders before it (the whole library path for a missing first name).
// When the remembered file no longer opens, or the places change, the search runs again.
struct FoundLibrary {
    std::vector<std::string> candidates;
    std::string file;
};
std::mutex g_foundLock;
FoundLibrary g_found;

std::vector<std::string> libraryCandidates() {
    std::vector<std::string> files;
    const std::string only = socketLibraryDir();
    const std::string beside = programDir();
    for (const char* name : kSocketLibraryNames) {
        if (!only.empty()) {
            files.push_back(only + "/" + name);
            continue;
        }
        if (!beside.empty())
            files.push_back(beside + "/" + name);
        // A name without a folder makes the loader search the library path.
        files.emplace_back(name);
    }
    return files;
}

} // namespace

SocketLibrary::~SocketLibrary() {
    if (m_handle != nullptr)
        ::dlclose(m_handle);
}

void setSocketLibraryDir(const std::string& dir) {
    std::lock_guard guard(g_dirLock);
    g_dir = dir;
}

std::string socketLibraryDir() {
    {
        std::lock_guard guard(g_dirLock);
        if (!g_dir.empty())
            return g_dir;
    }
    const char* env = std::getenv("BREVOLIN_GENSOCK_DIR");
    return env ? std::string(env) : std::string();
}

std::string programDir() {
    // The running program's file does not move while it runs: read once.
    static const std::string dir = [] {
        std::string path(256, '\0');
        for (;;) {
            const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
            if (n < 0)
                return std::string();
            if (static_cast<std::size_t>(n) < path.size()) {
                path.resize(static_cast<std::size_t>(n));
                break;
            }
            path.resize(path.size() * 2);
        }
        const auto slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash);
    }();
    return dir;
}

std::unique_ptr<SocketLibrary> LoadSocketLibrary() {
    void* handle = nullptr;
    std::string loaded;
    const std::vector<std::string> candidates = libraryCandidates();
    {
        std::lock_guard guard(g_foundLock);
        if (g_found.candidates == candidates && !g_found.file.empty()) {
            handle = ::dlopen(g_found.file.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle != nullptr)
                loaded = g_found.file;
        }
    }
    for (size_t i = 0; handle == nullptr && i < candidates.size(); ++i) {
        handle = ::dlopen(candidates[i].c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr)
            loaded = candidates[i];
    }
    {
        std::lock_guard guard(g_foundLock);
        g_found = {candidates, loaded};
    }
    if (handle == nullptr) {
        showBoxById(IDS_NO_SOCKET_LIBRARY);
        return nullptr;
    }

    std::unique_ptr<SocketLibrary> lib(new SocketLibrary(handle, loaded));
    bool complete = true;
    auto resolve = [&](auto& entry, const char* name) {
        if (!complete)
            return;
        void* symbol = ::dlsym(handle, name);
        if (symbol == nullptr) {
            complete = false;
            showBox(formatString(LoadString(IDS_NO_SOCKET_ENTRY_POINT).c_str(), name));
            return;
        }
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(symbol);
    };
    resolve(lib->connect, "gensock_connect");
    resolve(lib->getchar, "gensock_getchar");
    resolve(lib->put_data, "gensock_put_data");
    resolve(lib->close, "gensock_close");
    resolve(lib->gethostname, "gensock_gethostname");
    resolve(lib->put_data_buffered, "gensock_put_data_buffered");
    resolve(lib->put_data_flush, "gensock_put_data_flush");
    if (!complete)
        return nullptr;
    lib->starttls = reinterpret_cast<gensock_starttls_fn>(::dlsym(handle, "gensock_starttls"));
    lib->tls_error = reinterpret_cast<gensock_tls_error_fn>(::dlsym(handle, "gensock_tls_error"));
    lib->local_name =
        reinterpret_cast<gensock_local_name_fn>(::dlsym(handle, "gensock_local_name"));
    return lib;
}
