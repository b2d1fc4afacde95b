// The notification service of the real-program tests: owns org.freedesktop.Notifications on the
// session bus, renders body markup, writes "ready" once it serves, then each notification as one
// JSON line ({"app","title","body"}) on standard output. It stops when its standard input closes.
#include "notification_test_support.h"

#include <cstdio>
#include <nlohmann/json.hpp>

int main() {
    velmor::test_support::FakeNotificationService service({"body", "body-markup"}, [](const velmor::
                                                                                          test_support::Shown&
                                                                                              shown) {
        const nlohmann::json line = {{"app", shown.app_name}, {"title", shown.summary}, {"body", shown.body}};
        std::printf("%s\n", line.dump().c_str());
        std::fflush(stdout);
    });
    if (!service.owns_name()) {
        std::fprintf(stderr, "fake notification server: the name is taken on this bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
