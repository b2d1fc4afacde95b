# A development certificate authority and a server certificate for localhost / 127.0.0.1, made at
# build time in the build tree. The local service serves TLS with the server certificate; only
# development and test builds of the shell trust the authority (compiled in; a release build
# leaves it out).

# Script mode: writes the authority's certificate as a C++ header.
if(CMAKE_SCRIPT_MODE_FILE)
    file(READ "${DEVCA_PEM}" pem)
    file(READ "${DEVCA_SERVER_PEM}" server_pem)
    file(WRITE "${DEVCA_HEADER}" "// Generated from the development CA and its server certificate.\n#pragma once\n"
        "inline constexpr const char* kDevCaPem = R\"PEM(${pem})PEM\";\n"
        "inline constexpr const char* kDevServerPem = R\"PEM(${server_pem})PEM\";\n")
    return()
endif()

find_program(VELMOR_OPENSSL openssl REQUIRED)

set(devca_dir "${CMAKE_BINARY_DIR}/devca")
file(MAKE_DIRECTORY "${devca_dir}")
file(WRITE "${devca_dir}/server.ext"
    "basicConstraints=critical,CA:FALSE\n"
    "keyUsage=critical,digitalSignature,keyEncipherment\n"
    "extendedKeyUsage=serverAuth\n"
    "subjectAltName=DNS:localhost,IP:127.0.0.1\n")

set(VELMOR_DEV_CA_CERT "${devca_dir}/ca.pem" CACHE INTERNAL "Development CA certificate (PEM)")
set(VELMOR_DEV_SERVER_CERT "${devca_dir}/server.pem" CACHE INTERNAL "Server certificate for localhost (PEM)")
set(VELMOR_DEV_SERVER_KEY "${devca_dir}/server.key" CACHE INTERNAL "Key of the server certificate (PEM)")

add_custom_command(
    OUTPUT "${VELMOR_DEV_CA_CERT}" "${VELMOR_DEV_SERVER_CERT}" "${VELMOR_DEV_SERVER_KEY}"
    COMMAND "${VELMOR_OPENSSL}" req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes
            -keyout ca.key -out ca.pem -days 3650 -subj "/CN=Velmor Development CA"
            -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
    COMMAND "${VELMOR_OPENSSL}" req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes
            -keyout server.key -out server.csr -subj "/CN=localhost"
    COMMAND "${VELMOR_OPENSSL}" x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial
            -days 825 -extfile server.ext -out server.pem
    COMMAND chmod 0600 ca.key server.key
    WORKING_DIRECTORY "${devca_dir}"
    DEPENDS "${CMAKE_CURRENT_LIST_FILE}"
    COMMENT "Making the development CA and the localhost server certificate"
    VERBATIM)
add_custom_command(
    OUTPUT "${devca_dir}/dev_ca_pem.h"
    COMMAND "${CMAKE_COMMAND}" -DDEVCA_PEM=${VELMOR_DEV_CA_CERT} -DDEVCA_SERVER_PEM=${VELMOR_DEV_SERVER_CERT}
            -DDEVCA_HEADER=${devca_dir}/dev_ca_pem.h -P "${CMAKE_CURRENT_LIST_FILE}"
    DEPENDS "${VELMOR_DEV_CA_CERT}" "${VELMOR_DEV_SERVER_CERT}"
    VERBATIM)
add_custom_target(devca ALL DEPENDS "${VELMOR_DEV_CA_CERT}" "${VELMOR_DEV_SERVER_CERT}" "${VELMOR_DEV_SERVER_KEY}"
    "${devca_dir}/dev_ca_pem.h")

# Once every target exists: development builds of the shell compile the authority in
# (platform/dev_ca.cpp), and the bridge tests learn where the server's files are.
function(velmor_wire_dev_ca)
    if(TARGET velmor_shell AND NOT VELMOR_RELEASE)
        add_dependencies(velmor_shell devca)
        target_include_directories(velmor_shell PRIVATE "${CMAKE_BINARY_DIR}/devca")
        # The webview loads the web host's images itself: it trusts the server certificate there.
        target_compile_definitions(velmor_shell PRIVATE VELMOR_DEV_CA=1 VELMOR_DEV_WEB_HOST="${VELMOR_WEB_HOST}")
    endif()
    foreach(test shell_http_bridge_test shell_websocket_bridge_test shell_update_http_test)
        if(TARGET ${test})
            add_dependencies(${test} devca)
            target_compile_definitions(${test} PRIVATE
                VELMOR_DEV_CA_CERT="${VELMOR_DEV_CA_CERT}"
                VELMOR_DEV_SERVER_CERT="${VELMOR_DEV_SERVER_CERT}"
                VELMOR_DEV_SERVER_KEY="${VELMOR_DEV_SERVER_KEY}")
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL velmor_wire_dev_ca)
