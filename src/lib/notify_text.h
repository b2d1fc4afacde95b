// Text rules of desktop notifications raised by the page.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmor {

inline constexpr std::size_t NOTIFY_TITLE_MAX_CHARS = 120;
inline constexpr std::size_t NOTIFY_BODY_MAX_CHARS = 300;

// The first `max_chars` Unicode scalar values of UTF-8 text.
std::string cut_scalars(std::string_view text, std::size_t max_chars);

struct NotificationText {
    std::string title;
    std::optional<std::string> body; // none when the page gave none or the empty text
};

NotificationText notification_text(std::string_view title, const std::optional<std::string>& body);

} // namespace velmor
