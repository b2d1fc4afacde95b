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

if(BUILD_TESTING AND DEFINED VELMOR_UI_DIST AND DEFINED VELMOR_DEV_SERVER_CERT)
    # The start page's account check in Chromium: the fake shell's HTTP bridge carries the page's
    # API calls to the service over TLS.
    add_test(NAME web_session_browser
        COMMAND "${VELMOR_NPM}" exec --no -- vitest run --config session-browser/vitest.config.ts
        WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/ui")
    set_tests_properties(web_session_browser PROPERTIES
        ENVIRONMENT "VELMOR_UI_DIST=${VELMOR_UI_DIST};VELMOR_API_BASE=${VELMOR_API_BASE};VELMOR_DEV_SERVER_CERT=${VELMOR_DEV_SERVER_CERT};VELMOR_DEV_SERVER_KEY=${VELMOR_DEV_SERVER_KEY};NODE_EXTRA_CA_CERTS=${VELMOR_DEV_CA_CERT};VELMOR_UI_SCREENSHOTS=${CMAKE_BINARY_DIR}/ui-screenshots"
        TIMEOUT 600)
endif()

if(BUILD_TESTING AND DEFINED VELMOR_UI_HARNESS AND DEFINED VELMOR_DEV_SERVER_CERT)
    # The messaging engine on the test-only engine page: several clients, each a Chromium of its own,
    # against the service over TLS.
    add_test(NAME web_engine_browser
        COMMAND "${VELMOR_NPM}" exec --no -- vitest run --config engine-browser/vitest.config.ts
        WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/ui")
    set_tests_properties(web_engine_browser PROPERTIES
        ENVIRONMENT "VELMOR_UI_HARNESS_DIST=${VELMOR_UI_HARNESS};VELMOR_API_BASE=${VELMOR_API_BASE};VELMOR_DEV_SERVER_CERT=${VELMOR_DEV_SERVER_CERT};VELMOR_DEV_SERVER_KEY=${VELMOR_DEV_SERVER_KEY};NODE_EXTRA_CA_CERTS=${VELMOR_DEV_CA_CERT}"
        TIMEOUT 900)
    # The realtime client on the test-only realtime page: its socket, the back-off on the page clock
    # and the typing indicators between two pages over the service's socket.
    add_test(NAME web_realtime_browser
        COMMAND "${VELMOR_NPM}" exec --no -- vitest run --config realtime-browser/vitest.config.ts
        WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/ui")
    set_tests_properties(web_realtime_browser PROPERTIES
        ENVIRONMENT "VELMOR_UI_HARNESS_DIST=${VELMOR_UI_HARNESS};VELMOR_API_BASE=${VELMOR_API_BASE};VELMOR_DEV_SERVER_CERT=${VELMOR_DEV_SERVER_CERT};VELMOR_DEV_SERVER_KEY=${VELMOR_DEV_SERVER_KEY};NODE_EXTRA_CA_CERTS=${VELMOR_DEV_CA_CERT}"
        TIMEOUT 600)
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
