# The WebAssembly module, built as a sub-build with the wasm32-wasi toolchain. Publishes to the
# rest of the build:
#   VELMOR_CORE_WASM_FILE      the optimised module (same bytes as tw_core-<16 hex>.wasm beside it)
#   VELMOR_CORE_WASM_MANIFEST  tw_core.json {"file": <tw_core-<16 hex>.wasm path>, "sha256": <digest>}
#   VELMOR_CORE_WASM_SHA256    empty: the digest exists only once the module is built; it is in the
#                              manifest and in tw_core.wasm.sha256
# and the target core_wasm.
include(ExternalProject)

find_program(TW_WASM_CLANGXX clang++-16)
find_program(WASM_OPT wasm-opt)
if(NOT TW_WASM_CLANGXX OR NOT WASM_OPT)
    message(WARNING "clang++-16 or wasm-opt missing: the core's WebAssembly module is not built")
    return()
endif()

set(tw_wasm_out "${CMAKE_BINARY_DIR}/core")
ExternalProject_Add(core_wasm_build
    SOURCE_DIR "${TW_CORE_DIR}/cmake/wasm"
    BINARY_DIR "${CMAKE_BINARY_DIR}/core-wasm"
    CMAKE_ARGS
        "-DCMAKE_TOOLCHAIN_FILE=${TW_CORE_DIR}/cmake/wasm32-wasi.cmake"
        -DCMAKE_BUILD_TYPE=Release
        "-DTW_CORE_DIR=${TW_CORE_DIR}"
        "-DTW_BEARSSL_DIR=${TW_BEARSSL_DIR}"
        "-DTW_LIBSODIUM_DIR=${TW_LIBSODIUM_DIR}"
        "-DTW_WASM_OUTPUT_DIR=${tw_wasm_out}"
        "-DWASM_OPT=${WASM_OPT}"
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${tw_wasm_out}/tw_core.wasm" "${tw_wasm_out}/tw_core.json" "${tw_wasm_out}/tw_core.wasm.sha256")

add_custom_target(core_wasm ALL DEPENDS core_wasm_build)

set(VELMOR_CORE_WASM_FILE "${tw_wasm_out}/tw_core.wasm" CACHE INTERNAL "")
set(VELMOR_CORE_WASM_MANIFEST "${tw_wasm_out}/tw_core.json" CACHE INTERNAL "")
set(VELMOR_CORE_WASM_SHA256 "" CACHE INTERNAL "")
