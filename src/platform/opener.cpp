/*
 * Opens links from the page in the desktop's default handler. A click caught by the injected
 * script comes back as an "open_url" command, which must pass the scope check before the URL is
 * launched. Mailto URLs lose their attachment fields on the way, inside open_url, so direct
 * callers of that method get the same filtering.
 */
#include "platform/opener.h"

#include "platform/gobject_ptr.h"

#include <algorithm>
#include <cctype>
#include <gio/gio.h>

namespace velmor::platform {
namespace {

constexpr std::string_view kMailtoPrefix = "mailto:";

// The prefix must be in lower case already, since only the text is lowered.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char expected, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == expected;
           });
}

// Gives 0 to 15 for a hex digit of either case, such as 15 for "F", and -1 for any other
// character.
int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

std::string percent_decoded_lower(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist: a "%" too near the end, or one before other characters, is kept
        // as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%41" gives 4 * 16 + 1 = 65, an "A", stored as "a". Decoding is done once, so
                // "%2541" becomes "%41" and no more.
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(high * 16 + low)));
                i += 2;
                continue;
            }
        }
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
    return out;
}

bool asks_for_attachment(std::string_view field) {
    // The field is split at "=" before decoding, so an encoded "%3D" stays part of the name. A
    // field without "=" is all name.
    const std::string decoded = percent_decoded_lower(field.substr(0, field.find('=')));
    const std::size_t first = decoded.find_first_not_of(" \t");
    // A blank name is handled apart, as it has no first character to cut from. For " attach " the
    // cut starts at 1 and takes 6 - 1 + 1 = 6 characters. The match is exact: "attachx" is kept.
    const std::string name = first == std::string::npos
                                 ? std::string()
                                 : decoded.substr(first, decoded.find_last_not_of(" \t") - first + 1);
    return name == "attach" || name == "attachment" || name == "attachments";
}

// Follows a link click the way a browser would open it in a new window, and gives such links to
// the system opener; the page's own handlers run first and may keep the click.
constexpr std::string_view kLinkClickScript = R"js((() => {
  const external = new Set(["http:", "https:", "mailto:", "tel:"]);
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.target instanceof Element ? event.target.closest("a[href], area[href]") : null;
    if (!link) return;
    const base = document.querySelector("base[target]");
    const target = link.target || (base ? base.target : "");
    if (target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try { url = new URL(link.href, document.baseURI); } catch { return; }
    if (!external.has(url.protocol)) return;
    event.preventDefault();
    window.__SHELL__.invoke("plugin:opener|open_url", { url: url.href }).catch(() => {});
  });
})();)js";

} // namespace

std::string without_mailto_attachments(std::string_view url) {
    if (!starts_with_ignoring_case(url, kMailtoPrefix)) {
        return std::string(url);
    }
    const std::size_t question = url.find('?');
    if (question == std::string_view::npos) {
        return std::string(url);
    }
    // Mail programs split everything after the "?" on "&", a "#" included, so the filter does too.
    std::string kept;
    std::string_view rest = url.substr(question + 1);
    // "mailto:a?subject=x&attach=y&cc=z" becomes "mailto:a?subject=x&cc=z". The last field has no
    // "&" after it, so the exit test comes after the field is handled. Empty fields are dropped
    // too.
    while (true) {
        const std::size_t amp = rest.find('&');
        const std::string_view field = rest.substr(0, amp);
        if (!field.empty() && !asks_for_attachment(field)) {
            kept += kept.empty() ? "" : "&";
            kept += field;
        }
        if (amp == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(amp + 1);
    }
    std::string result(url.substr(0, question));
    // With no field left the "?" goes as well: "mailto:a?attach=y" becomes "mailto:a".
    if (!kept.empty()) {
        result += '?';
        result += kept;
    }
    return result;
}

bool OpenerPlugin::handle(const std::string& command, IpcCall& call, Reply& reply) {
    // False means only that the command is unknown. Once it is known, every path answers the reply
    // and returns true, even when the call is rejected.
    if (command != "open_url") {
        return false;
    }
    auto url = required_arg<std::string>(call, "url");
    if (!url) {
        reply.reject(url.error());
        return true;
    }
    // Must come before open_url, which does no scope check of its own. The URL is tested as the
    // page sent it, before the mailto filter.
    if (auto allowed = check_scope(call, *url); !allowed) {
        reply.reject(allowed.error());
        return true;
    }
    if (auto opened = open_url(*url); !opened) {
        reply.reject(opened.error());
        return true;
    }
    reply.resolve(nullptr);
    return true;
}

std::vector<std::string> OpenerPlugin::page_scripts() const {
    return {std::string(kLinkClickScript)};
}

std::expected<void, std::string> OpenerPlugin::open_url(const std::string& url) {
    const std::string target = without_mailto_attachments(url);
    GError* raw_error = nullptr;
    if (!g_app_info_launch_default_for_uri(target.c_str(), nullptr, &raw_error)) {
        // Takes ownership of the error, whose message is copied before it is freed.
        const GErrorPtr error(raw_error);
        return std::unexpected(error ? std::string(error->message) : std::string("failed to open the URL"));
    }
    return {};
}

} // namespace velmor::platform
