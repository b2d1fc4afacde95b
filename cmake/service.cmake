# The local messaging service (service/): its own tests, and the tests that run the web client or
# the real program against it. Its npm packages come from scripts/setup.sh (npm ci).
find_program(VELMOR_NPM npm REQUIRED)
find_program(VELMOR_NODE node REQUIRED)

set(VELMOR_SERVICE_DIR "${CMAKE_SOURCE_DIR}/service" CACHE INTERNAL "The local service's package")

if(BUILD_TESTING)
    add_test(NAME service_unit COMMAND "${VELMOR_NPM}" run --silent test WORKING_DIRECTORY "${VELMOR_SERVICE_DIR}")
endif()
