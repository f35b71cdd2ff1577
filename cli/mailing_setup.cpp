#include "cli/mailing_setup.h"

std::optional<BvlMailing> loadMailingOrReport(const std::string& path, std::FILE* out) {
    BvlReadResult loaded = loadBvlFile(path);
    if (!loaded.ok) {
        std::fprintf(out, "brevolin-cli: cannot open the mailing '%s': %s\n", path.c_str(),
                     loaded.error.c_str());
        return std::nullopt;
    }
    return std::move(loaded.mailing);
}
