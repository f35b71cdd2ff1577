#include "core/platform/tooltips.h"

#include "core/platform/profile_table.h"
#include "core/platform/ui_thread.h"

#include <mutex>

namespace {

struct Sink {
    std::mutex lock;
    std::function<void(bool)> fn;
};

Sink& sink() {
    static Sink s;
    return s;
}

} // namespace

void setToolTipSink(std::function<void(bool active)> fn) {
    std::lock_guard guard(sink().lock);
    sink().fn = std::move(fn);
}

void SetToolTipsActive(int flag) {
    std::function<void(bool)> fn;
    {
        std::lock_guard guard(sink().lock);
        fn = sink().fn;
    }
    if (!fn)
        return; // no main frame: nothing to act on
    const bool active = flag != 0;
    runOnUiThread([&] { fn(active); });
    // Every message box ends here, so a box about a failed write would bring itself back; Send
    // Options, where the user sets the flag, reports a failure itself.
    keepProfileInt(profile::IsToolTipsActive, active ? 1 : 0);
}

void ApplyToolTipSetting() {
    SetToolTipsActive(GetProfileInt(profile::IsToolTipsActive));
}
