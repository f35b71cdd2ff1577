#pragma once
// Where a dry run of brevolin-cli send puts its messages instead of a server: one file per message
// in a folder, or all of them in one mbox file. Each message is the text the SMTP transfer would
// carry (before dot doubling, the body as a server that takes 8BITMIME gets it), with its
// recipients on an "X-Envelope-To:" first line.
//
//     DryRunOutput::OpenError why;
//     auto out = DryRunOutput::openFolder(dir, sender, why);   // or openMbox(file, ...)
//     job->deliver = out->delivery(stderr);
//     ... run the worker ...
//     std::string error;
//     if (!out->finish(error)) ...
//
// A folder gets DIR/00001.eml, DIR/00002.eml, ..., each written with one write. An mbox file is
// written through one large buffer in the mboxrd form: a "From " line before each message, LF
// line ends, a line that begins with "From " (after any '>') gets one more '>', and an empty line
// after each message. Neither form replaces anything of the user's: the folder must be new or
// empty, the mbox file new or empty.
#include "core/mailing/send_job.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

class DryRunOutput {
public:
    virtual ~DryRunOutput() = default;

    // Why a place cannot be used: it holds something already (a usage fault), or it cannot be
    // made or opened.
    struct OpenError {
        std::string text;
        bool notEmpty = false;
    };
    // Null with error set when the place cannot be used.
    static std::unique_ptr<DryRunOutput> openFolder(const std::string& dir,
                                                    const std::string& sender, OpenError& error);
    static std::unique_ptr<DryRunOutput> openMbox(const std::string& file,
                                                  const std::string& sender, OpenError& error);

    // The worker's delivery: writes one message, 1 when it was written; a failure is told on out.
    // The returned function refers to this object, which must outlive the run.
    virtual DeliverFunction delivery(std::FILE* out) = 0;

    // Writes out what is still buffered; false with error set when something could not be written.
    virtual bool finish(std::string& error) = 0;
};

// The text of one message as the dry run keeps it: "X-Envelope-To:" and the transfer text.
std::string dryRunMessageText(const std::string& sender, const std::string& to,
                              const std::string& subject, const std::string& body,
                              const MessageExtras& extras = {});

// Appends message (CR LF lines) to mbox in the mboxrd form, with its "From " line and the empty
// line after it.
void appendMboxMessage(std::string& mbox, const std::string& sender, std::time_t when,
                       const std::string& message);
