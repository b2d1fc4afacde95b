// A call's answer as it came: its value, its binary result or its error text.
#pragma once

#include "platform/ipc.h"

#include <optional>
#include <string>

namespace velmor::platform::testing {

struct Answer : Reply::Sink {
    bool answered = false;
    Json value;
    Bytes data;
    bool done = false;
    std::optional<std::string> error;

    void resolve(Json v) override {
        answered = true;
        value = std::move(v);
    }
    void resolve_binary(Bytes d, bool finished) override {
        answered = true;
        data = std::move(d);
        done = finished;
    }
    void reject(std::string text) override {
        answered = true;
        error = std::move(text);
    }
};

} // namespace velmor::platform::testing
