// Errors as values: every fallible core operation returns Result<T>.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace tw {

// The error half of a Result. It carries text alone, with no code to branch on; the wasm exports
// copy this text into the error block the page reads.
struct Error {
    std::string message;
};

// Tests true when it holds a value. Dereferencing one that holds an error is undefined, so check
// it first; Result<void> carries nothing but success or the error.
template <class T> using Result = std::expected<T, Error>;

// Returns std::unexpected and not a Result, so the same call converts to whichever Result<T> the
// enclosing function returns, as in read_list, which yields a Result<std::vector<Bytes>>.
inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected(Error{std::move(message)});
}

} // namespace tw

// Propagates the error of a Result-returning expression; evaluates to its value otherwise.
#define TW_TRY(expr)                                                                                         \
    ({                                                                                                       \
        auto tw_try_result_ = (expr);                                                                        \
        if (!tw_try_result_)                                                                                 \
            return std::unexpected(std::move(tw_try_result_.error()));                                       \
        std::move(*tw_try_result_);                                                                          \
    })

// Propagates the error of a Result<void>-returning expression.
#define TW_CHECK(expr)                                                                                       \
    do {                                                                                                     \
        auto tw_check_result_ = (expr);                                                                      \
        if (!tw_check_result_)                                                                               \
            return std::unexpected(std::move(tw_check_result_.error()));                                     \
    } while (0)
