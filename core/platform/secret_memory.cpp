#include "core/platform/secret_memory.h"

#include <cstring>

#include <sys/prctl.h>

void keepSecretsOutOfDumps() {
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

bool secretsKeptOutOfDumps() {
    return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
}

void wipeSecret(std::string& text) {
    // The short-string buffer or the heap block alike: all of it up to the capacity.
    text.resize(text.capacity());
    ::explicit_bzero(text.data(), text.size());
    text.clear();
}
