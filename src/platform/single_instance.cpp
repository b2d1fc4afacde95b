/*
 * Registers a GApplication under the program's identifier and lets GApplication decide which
 * process is the primary. The primary returns from initialize() and later receives launches
 * through its "command-line" signal. A remote process sends its arguments and working directory
 * over the session bus, waits for the answer and exits without returning to its caller.
 */
#include "platform/single_instance.h"

#include "platform/app.h"
#include "platform/gobject_ptr.h"

#include <cstdio>
#include <gio/gio.h>
#include <unistd.h>

namespace velmor::platform {
namespace {

// Byte strings ("ay") need not be UTF-8, so file names in arguments pass through unchanged. The
// result is a floating reference, which the g_variant_new() call in forward_to_primary() takes
// over.
GVariant* byte_strings(const std::vector<std::string>& texts) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("aay"));
    for (const std::string& text : texts) {
        g_variant_builder_add_value(&builder, g_variant_new_bytestring(text.c_str()));
    }
    return g_variant_builder_end(&builder);
}

// Calls the running instance's command-line method directly: the arguments travel as they are,
// without GApplication's local option parsing.
std::expected<void, std::string> forward_to_primary(GApplication* application,
                                                    const std::vector<std::string>& args) {
    GDBusConnection* connection = g_application_get_dbus_connection(application);
    const char* object_path = g_application_get_dbus_object_path(application);
    if (connection == nullptr || object_path == nullptr) {
        return std::unexpected(std::string("no session bus connection"));
    }
    GVariantBuilder platform_data;
    g_variant_builder_init(&platform_data, G_VARIANT_TYPE("a{sv}"));
    const GCharPtr cwd(g_get_current_dir());
    g_variant_builder_add(&platform_data, "{sv}", "cwd", g_variant_new_bytestring(cwd.get()));
    // The method's signature demands an object path for the primary to send output to;
    // forward_to_primary() exports no object there.
    const std::string reply_path = std::string(object_path) + "/CommandLine/0";
    GError* raw = nullptr;
    // Blocks until the primary answers or the default timeout (-1) expires. In the format, "@aay"
    // takes the finished variant and "a{sv}" consumes the builder. The exit status in the "(i)"
    // reply is not looked at; getting a reply at all counts as success.
    GVariantPtr result(g_dbus_connection_call_sync(
        connection, g_application_get_application_id(application), object_path, "org.gtk.Application",
        "CommandLine", g_variant_new("(o@aaya{sv})", reply_path.c_str(), byte_strings(args), &platform_data),
        G_VARIANT_TYPE("(i)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw));
    if (!result) {
        return std::unexpected(take_error_text(raw));
    }
    return {};
}

} // namespace

SingleInstancePlugin::SingleInstancePlugin(SecondInstance on_second_instance)
    : on_second_instance_(std::move(on_second_instance)) {}

SingleInstancePlugin::~SingleInstancePlugin() = default;

std::expected<void, std::string> SingleInstancePlugin::initialize(App& app) {
    // Kept for on_command_line(), which can run long after this call, so the App has to outlive
    // the signal handler.
    app_ = &app;
    application_.reset(
        g_application_new(app.context().identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE));
    // Connected before registration makes this process reachable on the bus. The handler holds a
    // plain pointer to this plug-in, which must therefore stay at its address while the
    // application can emit the signal.
    g_signal_connect(application_.get(), "command-line", G_CALLBACK(on_command_line), this);
    GError* raw = nullptr;
    if (!g_application_register(application_.get(), nullptr, &raw)) {
        // Without a session bus there is no other instance to find: run as the only one.
        g_error_free(raw);
        return {};
    }
    // Not remote means that this process owns the name, so start-up goes on as usual.
    if (!g_application_get_is_remote(application_.get())) {
        return {};
    }
    if (auto forwarded = forward_to_primary(application_.get(), app.args()); !forwarded) {
        return std::unexpected("failed to forward arguments to the running instance: " + forwarded.error());
    }
    // _exit() skips exit handlers, destructors and the flushing of stdio, so buffered output has
    // to be written out first.
    std::fflush(nullptr);
    _exit(0);
}

// Runs in the primary for a forwarded launch. The argument vector is copied and freed before the
// callback runs, and a missing working directory becomes an empty string. The return value is the
// exit status reported back to the launching process.
int SingleInstancePlugin::on_command_line(GApplication* application, void* command_line,
                                          SingleInstancePlugin* self) {
    (void)application;
    auto* line = static_cast<GApplicationCommandLine*>(command_line);
    int count = 0;
    char** argv = g_application_command_line_get_arguments(line, &count);
    std::vector<std::string> args(argv, argv + count);
    g_strfreev(argv);
    const char* cwd = g_application_command_line_get_cwd(line);
    self->on_second_instance_(*self->app_, args, cwd ? cwd : "");
    return 0;
}

} // namespace velmor::platform
