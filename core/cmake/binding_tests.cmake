# The page binding (core/js) tested in Node against the built module.
if(NOT TARGET core_wasm)
    return()
endif()
find_program(VELMOR_NPM npm REQUIRED)
set(tw_binding_dir "${TW_CORE_DIR}/js")
add_test(NAME core_js_binding COMMAND "${VELMOR_NPM}" run --silent test WORKING_DIRECTORY "${tw_binding_dir}")
set_tests_properties(core_js_binding PROPERTIES ENVIRONMENT "VELMOR_CORE_WASM_FILE=${VELMOR_CORE_WASM_FILE}")
add_test(NAME core_js_typecheck COMMAND "${VELMOR_NPM}" run --silent typecheck WORKING_DIRECTORY "${tw_binding_dir}")
# Interoperability with an independent MLS implementation (a dev dependency of the binding).
add_test(NAME core_js_interop COMMAND "${VELMOR_NPM}" run --silent test:interop WORKING_DIRECTORY "${tw_binding_dir}")
set_tests_properties(core_js_interop PROPERTIES ENVIRONMENT "VELMOR_CORE_WASM_FILE=${VELMOR_CORE_WASM_FILE}")
