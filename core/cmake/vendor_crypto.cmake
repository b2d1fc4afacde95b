# BearSSL and libsodium from their Debian source packages, fetched into the build tree on first
# configure and compiled down to the files the core uses. Defines the static library
# `tw_vendor_crypto` and, for other build modes, the cache variables TW_BEARSSL_DIR and
# TW_LIBSODIUM_DIR.

set(tw_vendor_work "${CMAKE_BINARY_DIR}/third_party")

function(tw_fetch_debian_source package out_var)
    set(stamp "${tw_vendor_work}/${package}.path")
    if(NOT EXISTS "${stamp}")
        message(STATUS "Fetching the Debian source package ${package}")
        execute_process(
            COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/../third_party/fetch-debian-source.sh" "${tw_vendor_work}" "${package}" "${stamp}"
            RESULT_VARIABLE status
            OUTPUT_FILE "${tw_vendor_work}/${package}.log"
            ERROR_FILE "${tw_vendor_work}/${package}.log")
        if(NOT status EQUAL 0)
            file(REMOVE "${stamp}")
            message(FATAL_ERROR "apt-get source ${package} failed; see ${tw_vendor_work}/${package}.log")
        endif()
    endif()
    file(STRINGS "${stamp}" tree LIMIT_COUNT 1)
    set(${out_var} "${tree}" PARENT_SCOPE)
endfunction()

if(NOT TW_BEARSSL_DIR OR NOT EXISTS "${TW_BEARSSL_DIR}/inc/bearssl.h")
    file(MAKE_DIRECTORY "${tw_vendor_work}")
    tw_fetch_debian_source(bearssl bearssl_dir)
    set(TW_BEARSSL_DIR "${bearssl_dir}" CACHE INTERNAL "")
endif()
if(NOT TW_LIBSODIUM_DIR OR NOT EXISTS "${TW_LIBSODIUM_DIR}/src/libsodium/include/sodium.h")
    file(MAKE_DIRECTORY "${tw_vendor_work}")
    tw_fetch_debian_source(libsodium libsodium_dir)
    set(TW_LIBSODIUM_DIR "${libsodium_dir}" CACHE INTERNAL "")
endif()

# BearSSL: SHA-256, HMAC, HKDF, GCM over the constant-time AES (ct64) and GHASH (ctmul64).
set(bearssl_sources
    hash/sha2small.c hash/ghash_ctmul64.c mac/hmac.c kdf/hkdf.c aead/gcm.c
    symcipher/aes_ct64.c symcipher/aes_ct64_enc.c symcipher/aes_ct64_ctr.c
    codec/ccopy.c codec/dec32be.c codec/enc32be.c codec/dec64be.c codec/enc64be.c
    codec/dec32le.c codec/enc32le.c codec/dec64le.c codec/enc64le.c)
list(TRANSFORM bearssl_sources PREPEND "${TW_BEARSSL_DIR}/src/")

# libsodium: Ed25519 and X25519 (ref10) and what they stand on.
set(sodium_root "${TW_LIBSODIUM_DIR}/src/libsodium")
set(sodium_sources
    crypto_sign/ed25519/ref10/keypair.c crypto_sign/ed25519/ref10/sign.c crypto_sign/ed25519/ref10/open.c
    crypto_scalarmult/curve25519/scalarmult_curve25519.c crypto_scalarmult/curve25519/ref10/x25519_ref10.c
    crypto_core/ed25519/ref10/ed25519_ref10.c crypto_hash/sha512/cp/hash_sha512_cp.c
    crypto_verify/sodium/verify.c)
list(TRANSFORM sodium_sources PREPEND "${sodium_root}/")

# The configure-time header libsodium's own build would generate.
set(VERSION "1.0.18")
set(SODIUM_LIBRARY_VERSION_MAJOR 10)
set(SODIUM_LIBRARY_VERSION_MINOR 3)
set(SODIUM_LIBRARY_MINIMAL_DEF "")
set(sodium_generated "${tw_vendor_work}/sodium-include")
configure_file("${sodium_root}/include/sodium/version.h.in" "${sodium_generated}/sodium/version.h" @ONLY)

add_library(tw_vendor_crypto OBJECT ${bearssl_sources} ${sodium_sources})
target_include_directories(tw_vendor_crypto
    PRIVATE "${TW_BEARSSL_DIR}/src" "${sodium_root}/include/sodium"
    PUBLIC "${TW_BEARSSL_DIR}/inc" "${sodium_generated}" "${sodium_root}/include")
target_compile_definitions(tw_vendor_crypto PRIVATE CONFIGURED=1 NATIVE_LITTLE_ENDIAN=1)
# libsodium's field arithmetic in 51-bit limbs on 64-bit targets, which multiply 64 by 64 bits into
# 128 in one instruction; its 25.5-bit limbs otherwise. A build may set TW_SODIUM_TI_MODE itself.
if(NOT DEFINED TW_SODIUM_TI_MODE)
    include(CheckCSourceCompiles)
    check_c_source_compiles([[
        #include <stdint.h>
        #if !defined(__SIZEOF_INT128__) || UINTPTR_MAX <= 0xffffffffu
        #error no native 64x64->128 multiply
        #endif
        int main(void) { return 0; }]] TW_SODIUM_TI_MODE)
endif()
if(TW_SODIUM_TI_MODE)
    target_compile_definitions(tw_vendor_crypto PRIVATE HAVE_TI_MODE=1)
endif()
target_compile_options(tw_vendor_crypto PRIVATE -O2 -w)
set_target_properties(tw_vendor_crypto PROPERTIES C_STANDARD 99 POSITION_INDEPENDENT_CODE ON)
