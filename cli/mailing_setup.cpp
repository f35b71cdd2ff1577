/*
 * Reads a mailing file for a command, reporting a failure with its path and reason and leaving the
 * exit status to the caller.
 */
#include "cli/mailing_setup.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

std::optional<BvlMailing> loadMailingOrReport(const std::string& path, std::FILE* out) {
    BvlReadResult loaded = loadBvlFile(path);
    if (!loaded.ok) {
        std::fprintf(out, "brevolin-cli: %s\n",
                     formatString(LoadString(IDS_CLI_CANNOT_OPEN_MAILING).c_str(), path.c_str(),
                                  loaded.error.c_str())
                         .c_str());
        return std::nullopt;
    }
    // A returned member is not moved implicitly: without std::move the whole mailing would be
    // copied.
    return std::move(loaded.mailing);
}
