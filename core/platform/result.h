#pragma once
// The one result type of the core: a value, or the message that says why there is none.
//
// A function whose caller must look at the outcome returns Status (nothing to hand back) or
// Result<T>; both are [[nodiscard]], so a failed write cannot pass silently. The message is
// written for the user, in the program's own words, with the system's reason where there is
// one ("Cannot write /tmp/a.csv: No space left on device").
//
//     Result<std::string> text = readWholeFile(path);
//     if (!text)
//         return Status::failure(text.error());
//     use(*text);
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

class [[nodiscard]] Status {
public:
    static Status success() { return Status(); }
    static Status failure(std::string message) { return Status(std::move(message)); }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // Empty when ok().
    const std::string& error() const { return m_error; }

private:
    Status() = default;
    explicit Status(std::string message) : m_failed(true), m_error(std::move(message)) {}

    bool m_failed = false;
    std::string m_error;
};

// The first of several outcomes that failed, else success: for writes that all go to one place,
// where the first failure speaks for the rest. The outcomes are taken in the order written.
inline Status firstFailure(std::initializer_list<Status> outcomes) {
    for (const Status& s : outcomes)
        if (!s)
            return s;
    return Status::success();
}

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    static Result failure(std::string message) { return Result(Failed{std::move(message)}); }
    // A failed Status carried on as a failed Result of another type.
    Result(const Status& failed) : m_error(failed.error()) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return m_error; }

    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T& operator*() const& { return *m_value; }
    T& operator*() & { return *m_value; }
    const T* operator->() const { return &*m_value; }
    T* operator->() { return &*m_value; }

    Status status() const { return ok() ? Status::success() : Status::failure(m_error); }

private:
    struct Failed {
        std::string message;
    };
    explicit Result(Failed failed) : m_error(std::move(failed.message)) {}

    std::optional<T> m_value;
    std::string m_error;
};
