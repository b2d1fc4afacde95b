# Optimises the linked module and publishes it under its content name:
#   tw_core.wasm, tw_core-<first 16 hex of its SHA-256>.wasm, tw_core.wasm.sha256, tw_core.json
# Arguments: INPUT, OUTPUT_DIR, WASM_OPT.
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
set(optimised "${OUTPUT_DIR}/tw_core.wasm")
execute_process(
    COMMAND "${WASM_OPT}" -O2 --strip-debug --strip-producers "${INPUT}" -o "${optimised}.tmp"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "wasm-opt failed on ${INPUT}")
endif()
file(RENAME "${optimised}.tmp" "${optimised}")

file(SHA256 "${optimised}" digest)
string(SUBSTRING "${digest}" 0 16 short_digest)
set(named "${OUTPUT_DIR}/tw_core-${short_digest}.wasm")
file(GLOB stale "${OUTPUT_DIR}/tw_core-*.wasm")
list(REMOVE_ITEM stale "${named}")
if(stale)
    file(REMOVE ${stale})
endif()
file(COPY_FILE "${optimised}" "${named}" ONLY_IF_DIFFERENT)
file(WRITE "${OUTPUT_DIR}/tw_core.wasm.sha256" "${digest}\n")
file(WRITE "${OUTPUT_DIR}/tw_core.json" "{\"file\": \"${named}\", \"sha256\": \"${digest}\"}\n")
