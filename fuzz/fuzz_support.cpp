#include "fuzz/fuzz_support.h"

#include "platform/message_box.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

void PrepareFuzzEnvironment() {
    char folder[] = "/tmp/brevolin-fuzz-XXXXXX";
    if (::mkdtemp(folder))
        ::setenv("BREVOLIN_CONFIG_DIR", folder, 1);
    SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; },
                         MessageBoxThread::CallingThread);
}
