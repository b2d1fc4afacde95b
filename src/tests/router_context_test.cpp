// Router admission over the generated permission lists: key, sender, bare names, ACL with the
// window glob, not found, argument errors and scopes, in that order.
#include "platform/builtin_modules.h"
#include "platform/router.h"

#include <gtest/gtest.h>

namespace velmor::platform {
namespace {

// Twenty characters; the wrong keys in the tests are built around this length.
constexpr std::string_view kKey = "0123456789abcdefghij";
// Set by the build. It has to be the host the permission lists were generated for, or the scope
// expectations below fail.
const std::string kApiHost = VELMOR_TEST_API_HOST;
constexpr std::string_view kPage = "velmor://app.invalid/chats/";

// Two separate optionals, so a test can tell a value from an error and both from no answer at all.
// A command that resolves to JSON null still fills the first one.
struct Recorded {
    std::optional<Json> resolved;
    std::optional<std::string> rejected;
};

class RecordingSink final : public Reply::Sink {
  public:
    explicit RecordingSink(Recorded& out) : out_(out) {}
    void resolve(Json value) override { out_.resolved = std::move(value); }
    // Keeps just a marker text, not the bytes.
    void resolve_binary(Bytes, bool) override { out_.resolved = "binary"; }
    void reject(std::string text) override { out_.rejected = std::move(text); }

  private:
    // Refers to a local variable of RouterTest::send, so an answer has to arrive before send
    // returns; a reply stored for later would write to an object that is gone.
    Recorded& out_;
};

// Stands in for the HTTP bridge: "fetch" checks its scope, nothing else is implemented.
class FakeHttp final : public Plugin {
  public:
    std::string_view name() const override { return "http"; }
    bool handle(const std::string& command, IpcCall& call, Reply& reply) override {
        // False means the command is not implemented, and the router then reports it as not found.
        // A refusal is different: it rejects the reply and returns true, because the call has been
        // answered.
        if (command != "fetch") {
            return false;
        }
        auto config = required_arg<Json>(call, "clientConfig");
        if (!config) {
            reply.reject(config.error());
            return true;
        }
        std::string url = config->value("url", "");
        // Admission by the router covers the command name; the URL is checked here, by the plugin.
        // A config without a url is checked as an empty string.
        if (auto allowed = check_scope(call, url); !allowed) {
            reply.reject(allowed.error());
            return true;
        }
        reply.resolve(7);
        return true;
    }
};

class RouterTest : public ::testing::Test {
  protected:
    // The context comes first because both the app module and the router are built from it; the
    // order of the member declarations below decides this. The first callback finds a plugin by
    // module name, with null for an unknown module. The second handles commands without a plugin
    // prefix and returns false for those it does not know.
    RouterTest()
        : context_(generate_context(embedded_asset_table())), app_module_(context_),
          router_(
              context_, std::string(kKey),
              [this](std::string_view module) -> Plugin* {
                  if (module == "http") {
                      return &http_;
                  }
                  if (module == "app") {
                      return &app_module_;
                  }
                  return nullptr;
              },
              [this](IpcCall& call, Reply& reply) {
                  // Recorded before the name is looked at, so own_calls_ lists every command that
                  // got through admission, including those this handler then declines.
                  own_calls_.push_back(call.command);
                  if (call.command != "token_get") {
                      return false;
                  }
                  reply.resolve(nullptr);
                  return true;
              }) {}

    // The defaults describe a call that is admitted, so a test names just the part it wants to be
    // wrong. Key and command are taken with their length, which lets NUL characters through to the
    // router.
    Recorded send(std::string_view command, std::string args = "{}", std::string_view key = kKey,
                  std::string window = "main", std::string sender = std::string(kPage),
                  bool body_malformed = false) {
        Recorded out;
        IpcRequest request{std::string(key),
                           std::string(command),
                           std::move(args),
                           Bytes{1, 2, 3},
                           body_malformed,
                           std::move(window),
                           1,
                           std::move(sender)};
        // The plugins here and the own handler answer before handle returns, so out is complete on
        // the next line.
        router_.handle(std::move(request), Reply(std::make_shared<RecordingSink>(out)));
        return out;
    }

    // Declared before the app module and the router, which are constructed from it. Moving it
    // below them would hand them an object that does not exist yet.
    RunContext context_;
    FakeHttp http_;
    AppModule app_module_;
    Router router_;
    std::vector<std::string> own_calls_;
};

// Each row has one thing wrong and the rest valid, so the refusal can come from nothing else.
TEST_F(RouterTest, RefusesWrongKeysAndForeignSenders) {
    struct Case {
        std::string key;
        std::string command;
        std::string sender;
    };
    const std::string key(kKey);
    const std::string version = "plugin:app|version";
    // The NUL is appended as std::string(1, '\0') because a literal would end before it. A key
    // compared as a C string would look equal to the right one here, so the length must count as
    // well.
    const Case cases[] = {
        {"", version, std::string(kPage)},
        {"0123456789abcdefghiJ", version, std::string(kPage)},  // one character off
        {"0123456789abcdefghij0", version, std::string(kPage)}, // longer
        {key + std::string(1, '\0'), version, std::string(kPage)},
        {key, "token_get" + std::string(1, '\0') + "x", std::string(kPage)}, // a NUL in the name
        {key, version, "https://app.invalid/"},                              // right host, other scheme
        {key, version, "velmor://app.invalid:8080/"},                        // explicit port
        {key, version, "velmor://user@app.invalid/"},
        {key, version, "velmor://other.invalid/"},
        {key, version, "velmor://app%2einvalid/"}, // another origin to WebKit: no decoding
        {key, version, "velmor://%61pp.invalid/chats/"},
        {key, version, "velmor://APP.invalid/"},
        {key, version, "velmor://app.invalid.evil/"},
        {key, version, "velmor:app.invalid"},
        {key, version, "about:blank"},
        {key, version, ""},
    };
    for (const auto& c : cases) {
        auto out = send(c.command, "{}", c.key, "main", c.sender);
        // One text for all these cases: the caller does not learn whether key, name or sender was
        // wrong.
        EXPECT_EQ(out.rejected, "IPC request refused") << c.key << " " << c.command << " " << c.sender;
        EXPECT_FALSE(out.resolved);
    }
    // A refused request must not get as far as the own handler.
    EXPECT_TRUE(own_calls_.empty());
    for (std::string sender :
         {"velmor://app.invalid", "velmor://app.invalid/", "VELMOR://app.invalid/x?y#z"}) {
        EXPECT_EQ(send(version, "{}", kKey, "main", sender).resolved, Json("0.1.13")) << sender;
    }
}

// Arguments are admitted whole and shallow, after the permission lists and before any command.
TEST_F(RouterTest, ArgumentTextsThatAreNotAShallowObjectAreArgumentErrors) {
    // The outer object is the first level and the arrays are the others: nested(3) gives
    // {"payload":[[]]}. So nested(64) sits exactly on the limit and nested(65) is one too deep.
    auto nested = [](int levels) {
        return R"({"payload":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
    };
    const std::string not_object = "invalid args `args` for command `plugin:app|version`: the arguments are "
                                   "not the JSON text of an object";
    struct Case {
        std::string args;
        bool body_malformed;
        std::string rejected; // empty: resolves
    };
    // An empty text counts as no arguments and resolves. A deep array without an object around it
    // gets the object error, since there is no key to name for the depth error. The last two rows
    // fix the order: the argument text is judged before the body. The rows with 100000 levels need
    // the depth check to stop early, as a walk down all of them could exhaust the stack.
    const Case cases[] = {
        {"[1]", false, not_object},
        {"{", false, not_object},
        {"5", false, not_object},
        {"null", false, not_object},
        {std::string("{}\0garbage", 10), false, not_object}, // a NUL does not end the text
        {std::string("{\"a\":\"x\0\"}", 9), false, not_object},
        {"", false, ""},
        {nested(64), false, ""},
        {nested(65), false,
         "invalid args `payload` for command `plugin:app|version`: nested deeper than 64 levels"},
        {nested(100000), false,
         "invalid args `payload` for command `plugin:app|version`: nested deeper than 64 levels"},
        {std::string(100000, '[') + std::string(100000, ']'), false, not_object},
        {"{}", true, "invalid args `b` for command `plugin:app|version`: the body is not bytes"},
        {"[1]", true, not_object},
    };
    // The texts in the failure messages are cut to 80 characters, because some rows are 200000
    // long.
    for (const auto& c : cases) {
        auto out = send("plugin:app|version", c.args, kKey, "main", std::string(kPage), c.body_malformed);
        if (c.rejected.empty()) {
            EXPECT_EQ(out.resolved, Json("0.1.13")) << c.args.substr(0, 80);
        } else {
            EXPECT_EQ(out.rejected, c.rejected) << c.args.substr(0, 80);
        }
    }
    // The permission lists come first; an own command never sees arguments that are refused.
    EXPECT_EQ(send("plugin:dialog|message", "[").rejected,
              "Command plugin:dialog|message not allowed by ACL");
    // token_get is granted and the handler knows it, so the depth error shows that the arguments
    // are checked before the handler is called.
    EXPECT_EQ(send("token_get", nested(65)).rejected,
              "invalid args `payload` for command `token_get`: nested deeper than 64 levels");
    EXPECT_TRUE(own_calls_.empty());
}

TEST_F(RouterTest, AdmissionOutcomes) {
    struct Case {
        std::string_view command;
        std::string args;
        std::string window;
        std::string rejected; // empty: resolves
    };
    // An unknown name gets one of two answers. The bare name bogus is not found, while
    // plugin:nosuch|thing is not allowed by the ACL, because plugin names are looked up in the
    // permission lists before a module is sought. The three granted but unimplemented rows each
    // fail in their own way: FakeHttp returns false, there is no menu module, and the own handler
    // declines. In the scope rows the scheme counts too, so http to the right host is refused.
    const Case cases[] = {
        {"plugin:app|version", "{}", "main", ""},
        {"bogus", "{}", "main", "Command bogus not found"},
        {"plugin:app|version", "{}", "other", "Command plugin:app|version not allowed by ACL"},
        {"token_get", "{}", "other", "Command token_get not allowed by ACL"},
        {"plugin:dialog|message", "{}", "main", "Command plugin:dialog|message not allowed by ACL"},
        {"plugin:updater|check", "{}", "main", "Command plugin:updater|check not allowed by ACL"},
        {"plugin:window|set_title", "{}", "main", "Command plugin:window|set_title not allowed by ACL"},
        {"plugin:window|close", "{}", "main", "Command plugin:window|close not allowed by ACL"},
        {"plugin:opener|open_path", "{}", "main", "Command plugin:opener|open_path not allowed by ACL"},
        {"plugin:app|exit", "{}", "main", "Command plugin:app|exit not allowed by ACL"},
        {"plugin:nosuch|thing", "{}", "main", "Command plugin:nosuch|thing not allowed by ACL"},
        // Granted but not implemented.
        {"plugin:http|fetch_send", "{}", "main", "Command plugin:http|fetch_send not found"},
        {"plugin:menu|new", "{}", "main", "Command plugin:menu|new not found"},
        {"update_status", "{}", "main", "Command update_status not found"},
        // Arguments and scopes, after admission.
        {"plugin:http|fetch", "{}", "main",
         "invalid args `clientConfig` for command `plugin:http|fetch`: command plugin:http|fetch missing "
         "required key "
         "clientConfig"},
        {"plugin:http|fetch", R"({"clientConfig":{"url":"https://)" + kApiHost + R"(/v1/accounts/me"}})",
         "main", ""},
        {"plugin:http|fetch", R"({"clientConfig":{"url":"http://)" + kApiHost + R"(/v1/accounts/me"}})",
         "main", "url not allowed on the configured scope: http://" + kApiHost + "/v1/accounts/me"},
        {"plugin:http|fetch", R"({"clientConfig":{"url":"https://example.com/"}})", "main",
         "url not allowed on the configured scope: https://example.com/"},
    };
    for (const auto& c : cases) {
        // A rejected row compares the whole text, because the page receives exactly this string.
        auto out = send(c.command, c.args, kKey, c.window);
        if (c.rejected.empty()) {
            EXPECT_TRUE(out.resolved) << c.command << " " << c.args << ": " << out.rejected.value_or("");
            EXPECT_FALSE(out.rejected);
        } else {
            EXPECT_EQ(out.rejected, c.rejected) << c.command << " " << c.args;
        }
    }
}

TEST_F(RouterTest, OwnCommandsReachTheHandlerOnlyWhenAdmitted) {
    // A plugin command goes to its module and must leave no trace in own_calls_.
    EXPECT_EQ(send("plugin:app|version").resolved, Json("0.1.13"));
    EXPECT_TRUE(send("token_get").resolved);
    // As long as the real key, so it is refused for its characters and not for its length.
    send("token_get", "{}", "wrong-key-wrong-key!");
    send("token_get", "{}", kKey, "other");
    send("bogus");
    // Of the five calls one may arrive here: the version call belongs to a plugin, and the others
    // fail on key, window and name. Comparing the whole list also shows that token_get was handled
    // once.
    EXPECT_EQ(own_calls_, std::vector<std::string>{"token_get"});
}

TEST_F(RouterTest, EveryGrantIsForTheMainWindowAndTheScopesFollowTheApiHost) {
    // Goes through every generated grant, so a new one for another window, or any for the dialog
    // or updater modules, fails here with its name.
    for (const auto& [name, grant] : context_.allowed_commands) {
        EXPECT_EQ(grant.windows, std::vector<std::string>{"main"}) << name;
        EXPECT_FALSE(name.starts_with("plugin:dialog|") || name.starts_with("plugin:updater|")) << name;
    }
    for (std::string_view own : {"notify", "set_badge", "token_clear", "token_get", "token_set",
                                 "update_check", "update_install", "update_status", "vault_key"}) {
        EXPECT_TRUE(context_.allowed_commands.contains(std::string(own))) << own;
    }
    // For commands that have a scope: the grant's scope is dereferenced without a check and used
    // to look up the entry in command_scopes. A command that is not granted makes at() throw,
    // which gtest reports as a failure.
    auto scope_of = [&](const std::string& name) {
        return context_.command_scopes.at(*context_.allowed_commands.at(name).scope);
    };
    // Links for the system opener are limited by scheme alone. The http and websocket scopes below
    // are tied to the API host, and to https and wss.
    EXPECT_EQ(scope_of("plugin:opener|open_url").allow,
              (std::vector<std::string>{"https://*", "http://*", "mailto:*"}));
    EXPECT_EQ(scope_of("plugin:http|fetch_read_body").allow,
              std::vector<std::string>{"https://" + kApiHost + "/*"});
    EXPECT_EQ(scope_of("plugin:websocket|send").allow, std::vector<std::string>{"wss://" + kApiHost + "/*"});
}

} // namespace
} // namespace velmor::platform
