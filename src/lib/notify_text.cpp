/*
 * Shortens a notification's title and body by counting UTF-8 lead bytes, so a cut does not split a
 * multi-byte character.
 */
#include "notify_text.h"

namespace velmor {

std::string cut_scalars(std::string_view text, std::size_t max_chars) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool lead = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        // The cut falls before the lead byte that exceeds the limit: "aéb" with a limit of 2 is
        // cut at byte 3, keeping "aé".
        if (lead && count++ == max_chars)
            return std::string(text.substr(0, i));
    }
    return std::string(text);
}

NotificationText notification_text(std::string_view title, const std::optional<std::string>& body) {
    NotificationText out{cut_scalars(title, NOTIFY_TITLE_MAX_CHARS), std::nullopt};
    if (body && !body->empty())
        out.body = cut_scalars(*body, NOTIFY_BODY_MAX_CHARS);
    return out;
}

} // namespace velmor
