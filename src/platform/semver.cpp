/*
 * Parses version text by cutting it from the right: first the build part after '+', then the
 * pre-release after '-', and what remains must be three numbers. "1.2.3-rc.1+b5" gives build "b5",
 * identifiers "rc" and "1", and the numbers 1, 2, 3. Precedence then relies on what the parser has
 * enforced, above all that numeric identifiers carry no leading zeros.
 */
#include "platform/semver.h"

#include <charconv>
#include <tuple>

namespace velmor::platform {
namespace {

bool is_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool is_identifier(std::string_view text) {
    return !text.empty() &&
           text.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-") ==
               std::string_view::npos;
}

// Accepts "0" but not "01". A value beyond 64 bits, such as 18446744073709551616, makes from_chars
// report an error and gives nothing.
std::optional<std::uint64_t> numeric(std::string_view text) {
    if (!is_digits(text) || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Keeps empty parts, so "1..2" gives "1", "" and "2", and an empty text gives one empty part. The
// callers reject those, which is how "1.0.0-" and "1.0.0+" fail.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

} // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
    SemVer version;
    // The '+' must be cut before '-' is searched for, since build metadata may itself hold a
    // hyphen: "1.0.0+a-b" has no pre-release.
    if (std::size_t plus = text.find('+'); plus != std::string_view::npos) {
        std::string_view build = text.substr(plus + 1);
        for (std::string_view part : split(build, '.')) {
            if (!is_identifier(part)) {
                return std::nullopt;
            }
        }
        version.build = std::string(build);
        text = text.substr(0, plus);
    }
    // Splits at the first hyphen; later ones belong to the identifiers, so "1.0.0-a-b" has the
    // single identifier "a-b".
    if (std::size_t dash = text.find('-'); dash != std::string_view::npos) {
        for (std::string_view part : split(text.substr(dash + 1), '.')) {
            // The number rules bind all-digit identifiers alone: "01" is refused, "01a" is
            // accepted.
            if (!is_identifier(part) || (is_digits(part) && !numeric(part))) {
                return std::nullopt;
            }
            version.pre_release.emplace_back(part);
        }
        text = text.substr(0, dash);
    }
    auto numbers = split(text, '.');
    if (numbers.size() != 3) {
        return std::nullopt;
    }
    auto major = numeric(numbers[0]);
    auto minor = numeric(numbers[1]);
    auto patch = numeric(numbers[2]);
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::strong_ordering semver_precedence(const SemVer& a, const SemVer& b) {
    if (auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
        order != 0) {
        return order;
    }
    // Compares two bools, with false below true: the side without identifiers is the release and
    // ranks higher. Two releases come out equal.
    if (a.pre_release.empty() || b.pre_release.empty()) {
        return a.pre_release.empty() <=> b.pre_release.empty();
    }
    for (std::size_t i = 0; i < a.pre_release.size() && i < b.pre_release.size(); ++i) {
        const std::string& x = a.pre_release[i];
        const std::string& y = b.pre_release[i];
        const bool x_numeric = is_digits(x);
        const bool y_numeric = is_digits(y);
        std::strong_ordering order = std::strong_ordering::equal;
        if (x_numeric && y_numeric) {
            // Without leading zeros the longer number is the larger one, so "9" ranks below "10",
            // where comparing the text alone would say the opposite. Equal lengths compare digit
            // by digit.
            order = x.size() != y.size() ? x.size() <=> y.size() : x <=> y;
        } else if (x_numeric != y_numeric) {
            order = x_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
        } else {
            order = x <=> y;
        }
        if (order != 0) {
            return order;
        }
    }
    // All shared identifiers are equal here, so the longer list wins: "alpha" ranks below
    // "alpha.1".
    return a.pre_release.size() <=> b.pre_release.size();
}

} // namespace velmor::platform
