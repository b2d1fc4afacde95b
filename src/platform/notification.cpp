/*
 * Sends desktop notifications with blocking D-Bus calls. With a body, the service is first asked
 * whether it renders markup, which decides if the text is escaped; then one Notify call carries
 * it. A failed call ends the attempt and its error text goes to the caller.
 */
#include "notification.h"

#include "app.h"
#include "gobject_ptr.h"

namespace velmor::platform {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// Applies to each call, so a notification with a body can block for two such waits.
constexpr int kCallTimeoutMs = 10000;

// Whether the service interprets markup in bodies; asked on every call, as the service may change.
std::expected<bool, std::string> renders_markup(GDBusConnection* bus) {
    GError* error = nullptr;
    GVariantPtr reply(g_dbus_connection_call_sync(bus, kService, kPath, kService, "GetCapabilities", nullptr,
                                                  G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
                                                  kCallTimeoutMs, nullptr, &error));
    if (!reply)
        return std::unexpected(take_error_text(error));
    GVariantPtr caps(g_variant_get_child_value(reply.get(), 0));
    gsize n = 0;
    // Only the array is newly allocated; the strings belong to `caps`, which must live until the
    // loop is done.
    const gchar** names = g_variant_get_strv(caps.get(), &n);
    bool markup = false;
    for (gsize i = 0; i < n; ++i)
        markup = markup || g_strcmp0(names[i], "body-markup") == 0;
    g_free(names);
    return markup;
}

} // namespace

std::expected<void, std::string> NotificationPlugin::initialize(App& app) {
    // Until this has run, notifications go out under the member's default name.
    app_name_ = app.context().product_name;
    return {};
}

std::expected<void, std::string> NotificationPlugin::show(const std::string& title,
                                                          const std::optional<std::string>& body,
                                                          GDBusConnection* bus) const {
    // Holds the reference to a bus fetched here until the function returns; a bus passed in stays
    // the caller's.
    GObjectPtr<GDBusConnection> session;
    if (!bus) {
        GError* error = nullptr;
        session.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
        if (!session)
            return std::unexpected(take_error_text(error));
        bus = session.get();
    }
    std::string body_text;
    // Without a body the capability query is skipped and an empty text is sent.
    if (body) {
        auto markup = renders_markup(bus);
        if (!markup)
            return std::unexpected(markup.error());
        if (*markup) {
            // Escaping lets the "&" in "R&D" show as typed instead of starting an entity.
            gchar* escaped = g_markup_escape_text(body->c_str(), static_cast<gssize>(body->size()));
            body_text = escaped;
            g_free(escaped);
        } else {
            body_text = *body;
        }
    }
    // Set up after the last early return before the call: g_variant_new consumes both builders, so
    // neither needs clearing.
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    GError* error = nullptr;
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus, kService, kPath, kService, "Notify",
        g_variant_new("(susssasa{sv}i)", app_name_.c_str(), 0u, "", title.c_str(), body_text.c_str(),
                      &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error));
    if (!reply)
        return std::unexpected(take_error_text(error));
    return {};
}

} // namespace velmor::platform
