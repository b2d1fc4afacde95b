# The local messaging service (service/): its own tests, and the tests that run the web client or
# the real program against it. Its npm packages come from scripts/setup.sh (npm ci).
find_program(VELMOR_NPM npm REQUIRED)
find_program(VELMOR_NODE node REQUIRED)

set(VELMOR_SERVICE_DIR "${CMAKE_SOURCE_DIR}/service" CACHE INTERNAL "The local service's package")

if(BUILD_TESTING)
    add_test(NAME service_unit COMMAND "${VELMOR_NPM}" run --silent test WORKING_DIRECTORY "${VELMOR_SERVICE_DIR}")
endif()

# Tests of the real program reach the service on the API host's port built into it, so they take
# this lock and never run at the same time. Browser tests start their own service on a free port.
set(service_port_lock "velmor-api-port")

# A Chromium test of ui/<folder>/ against its own service over TLS: the fake shell's HTTP bridge
# carries the pages' API calls there. Extra arguments are further environment entries.
function(velmor_add_web_test name folder timeout)
    add_test(NAME ${name}
        COMMAND "${VELMOR_NPM}" exec --no -- vitest run --config ${folder}/vitest.config.ts
        WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/ui")
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "VELMOR_API_BASE=${VELMOR_API_BASE};VELMOR_DEV_SERVER_CERT=${VELMOR_DEV_SERVER_CERT};VELMOR_DEV_SERVER_KEY=${VELMOR_DEV_SERVER_KEY};NODE_EXTRA_CA_CERTS=${VELMOR_DEV_CA_CERT};${ARGN}"
        TIMEOUT ${timeout})
endfunction()

if(BUILD_TESTING AND DEFINED VELMOR_UI_DIST AND DEFINED VELMOR_DEV_SERVER_CERT)
    # The start page's account check and the sign-in journeys.
    velmor_add_web_test(web_session_browser session-browser 600
        "VELMOR_UI_DIST=${VELMOR_UI_DIST}" "VELMOR_UI_SCREENSHOTS=${CMAKE_BINARY_DIR}/ui-screenshots")
endif()

if(BUILD_TESTING AND DEFINED VELMOR_UI_HARNESS AND DEFINED VELMOR_DEV_SERVER_CERT)
    # The messaging engine on the test-only engine page: several clients, each a Chromium of its own.
    velmor_add_web_test(web_engine_browser engine-browser 900 "VELMOR_UI_HARNESS_DIST=${VELMOR_UI_HARNESS}")
    # The realtime client on the test-only realtime page: its socket, the back-off on the page clock
    # and the typing indicators between two pages over the service's socket.
    velmor_add_web_test(web_realtime_browser realtime-browser 600 "VELMOR_UI_HARNESS_DIST=${VELMOR_UI_HARNESS}")
    # The chat view between two users on the test-only chat view page; writes its screenshots.
    velmor_add_web_test(web_chat_view_browser chat-view-browser 900 "VELMOR_UI_HARNESS_DIST=${VELMOR_UI_HARNESS}"
        "VELMOR_UI_SCREENSHOTS=${CMAKE_BINARY_DIR}/ui-screenshots")
    # Files, photos and GIFs between two clients of the test-only attachments page, and the storage
    # settings; writes their screenshots.
    velmor_add_web_test(web_attachments_browser attachments-browser 900 "VELMOR_UI_HARNESS_DIST=${VELMOR_UI_HARNESS}"
        "VELMOR_EMOJI_IMAGES=${VELMOR_EMOJI_IMAGES}" "VELMOR_WEB_HOST=${VELMOR_WEB_HOST}"
        "VELMOR_UI_SCREENSHOTS=${CMAKE_BINARY_DIR}/ui-screenshots")
    # The chat info panel on the test-only chat-info page between two clients; writes its screenshots.
    velmor_add_web_test(web_chat_info_browser chat-info-browser 600 "VELMOR_UI_HARNESS_DIST=${VELMOR_UI_HARNESS}"
        "VELMOR_UI_SCREENSHOTS=${CMAKE_BINARY_DIR}/ui-screenshots")
    # The business card and quick replies between clients of the test-only business page, a peer's
    # page clock pinned; writes its screenshots.
    velmor_add_web_test(web_business_browser business-browser 600 "VELMOR_UI_HARNESS_DIST=${VELMOR_UI_HARNESS}"
        "VELMOR_UI_SCREENSHOTS=${CMAKE_BINARY_DIR}/ui-screenshots")
    # Custom emoji packs, the emoji status and the badge card between two clients of the test-only
    # emoji-packs page, with the web host's stand-in images; writes its screenshots.
    velmor_add_web_test(web_emoji_browser emoji-browser 900 "VELMOR_UI_HARNESS_DIST=${VELMOR_UI_HARNESS}"
        "VELMOR_EMOJI_IMAGES=${VELMOR_EMOJI_IMAGES}" "VELMOR_WEB_HOST=${VELMOR_WEB_HOST}"
        "VELMOR_UI_SCREENSHOTS=${CMAKE_BINARY_DIR}/ui-screenshots")
endif()

if(BUILD_TESTING AND DEFINED VELMOR_UI_DIST AND DEFINED VELMOR_UI_HARNESS AND DEFINED VELMOR_DEV_SERVER_CERT)
    # The settings screen on the test-only settings page: the account journey, a peer's view of the
    # profile, the narrow layout, and other devices of the account logging in on the start page;
    # writes its screenshots.
    velmor_add_web_test(web_settings_browser settings-browser 900
        "VELMOR_UI_DIST=${VELMOR_UI_DIST}" "VELMOR_UI_HARNESS_DIST=${VELMOR_UI_HARNESS}"
        "VELMOR_UI_SCREENSHOTS=${CMAKE_BINARY_DIR}/ui-screenshots")
    # The chats page as a user meets it, with other users writing from the engine page; writes its screenshots.
    velmor_add_web_test(web_home_browser home-browser 900
        "VELMOR_UI_DIST=${VELMOR_UI_DIST}" "VELMOR_UI_HARNESS_DIST=${VELMOR_UI_HARNESS}"
        "VELMOR_UI_SCREENSHOTS=${CMAKE_BINARY_DIR}/ui-screenshots")
endif()

if(BUILD_TESTING AND DEFINED VELMOR_PROGRAM AND DEFINED VELMOR_DEV_SERVER_CERT)
    # The real program under Xvfb against the service over TLS, through the shell's HTTP bridge.
    add_test(NAME program_service_first_api_call
        COMMAND "${CMAKE_SOURCE_DIR}/scripts/with-session.sh" "${VELMOR_NODE}"
                "${CMAKE_SOURCE_DIR}/tests/service/first_api_call.test.mjs")
    set_tests_properties(program_service_first_api_call PROPERTIES
        ENVIRONMENT "VELMOR_PROGRAM=${VELMOR_PROGRAM};VELMOR_API_BASE=${VELMOR_API_BASE};VELMOR_DEV_CA_CERT=${VELMOR_DEV_CA_CERT};VELMOR_DEV_SERVER_CERT=${VELMOR_DEV_SERVER_CERT};VELMOR_DEV_SERVER_KEY=${VELMOR_DEV_SERVER_KEY}"
        RESOURCE_LOCK "${service_port_lock}"
        TIMEOUT 300)
endif()
