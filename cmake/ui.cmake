# The web client: `ui` builds the pages with Vite into the build tree (VELMOR_UI_DIST), with the
# messaging core module under /wasm/ when the core is built, and registers the web tests.
# The npm packages come from scripts/setup.sh (npm ci of ui/package-lock.json).

find_program(VELMOR_NPM npm REQUIRED)

set(ui_dir "${CMAKE_SOURCE_DIR}/ui")
set(VELMOR_UI_DIST "${CMAKE_BINARY_DIR}/ui-dist" CACHE INTERNAL "The built web client's pages")
set(ui_stamp "${CMAKE_BINARY_DIR}/ui-dist.stamp")
set(VELMOR_UI_STAMP "${ui_stamp}" CACHE INTERNAL "Touched after every build of the web client")

file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS
    "${ui_dir}/src/*" "${ui_dir}/public/*" "${ui_dir}/build-tools/*" "${CMAKE_SOURCE_DIR}/core/js/src/*")
file(GLOB ui_pages CONFIGURE_DEPENDS "${ui_dir}/*.html" "${ui_dir}/*/index.html")
list(APPEND ui_sources ${ui_pages}
    "${ui_dir}/package-lock.json" "${ui_dir}/tsconfig.json" "${ui_dir}/vite.config.ts")

set(ui_env
    "VELMOR_UI_OUT_DIR=${VELMOR_UI_DIST}"
    "VELMOR_API_BASE=${VELMOR_API_BASE}"
    "VELMOR_WEB_HOST=${VELMOR_WEB_HOST}")
set(ui_depends ${ui_sources})

# The emoji data module and the local web host's stand-in emoji images, written by
# ui/build-tools/build-emoji.ts from Debian's unicode-data and fonts-noto-color-emoji.
set(VELMOR_EMOJI_DIR "${CMAKE_BINARY_DIR}/emoji")
set(VELMOR_EMOJI_IMAGES "${VELMOR_EMOJI_DIR}/web-host" CACHE INTERNAL "The local web host's emoji images")
file(GLOB emoji_tools CONFIGURE_DEPENDS
    "${ui_dir}/build-tools/build-emoji.ts" "${ui_dir}/build-tools/emoji-*" "${ui_dir}/build-tools/color-bitmap-font.ts")
add_custom_command(
    OUTPUT "${VELMOR_EMOJI_DIR}/emoji-data.js" "${VELMOR_EMOJI_DIR}/images.stamp"
    COMMAND "${ui_dir}/node_modules/.bin/vite-node" build-tools/build-emoji.ts
            --out "${VELMOR_EMOJI_DIR}" --images "${VELMOR_EMOJI_IMAGES}"
    COMMAND ${CMAKE_COMMAND} -E touch "${VELMOR_EMOJI_DIR}/images.stamp"
    WORKING_DIRECTORY "${ui_dir}"
    DEPENDS ${emoji_tools} "${ui_dir}/src/emoji/dataset.ts" "${ui_dir}/package-lock.json"
            /usr/share/unicode/emoji/emoji-test.txt /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf
    COMMENT "Building the emoji data and images into ${VELMOR_EMOJI_DIR}"
    VERBATIM USES_TERMINAL)
add_custom_target(emoji_data ALL DEPENDS "${VELMOR_EMOJI_DIR}/emoji-data.js" "${VELMOR_EMOJI_DIR}/images.stamp")
list(APPEND ui_env "VELMOR_EMOJI_DATA_MODULE=${VELMOR_EMOJI_DIR}/emoji-data.js")
list(APPEND ui_depends "${VELMOR_EMOJI_DIR}/emoji-data.js")
if(TARGET core_wasm AND VELMOR_CORE_WASM_MANIFEST)
    # The digest is known only once the module is built: the build reads it from the manifest.
    list(APPEND ui_env "VELMOR_CORE_WASM_MANIFEST=${VELMOR_CORE_WASM_MANIFEST}")
    list(APPEND ui_depends core_wasm "${VELMOR_CORE_WASM_MANIFEST}")
    message(STATUS "Web client: ships the messaging core module of ${VELMOR_CORE_WASM_MANIFEST}")
elseif(TARGET core_wasm AND VELMOR_CORE_WASM_FILE)
    list(APPEND ui_env
        "VELMOR_CORE_WASM_FILE=${VELMOR_CORE_WASM_FILE}"
        "VELMOR_CORE_WASM_SHA256=${VELMOR_CORE_WASM_SHA256}")
    list(APPEND ui_depends core_wasm "${VELMOR_CORE_WASM_FILE}")
    message(STATUS "Web client: ships the messaging core module ${VELMOR_CORE_WASM_FILE}")
else()
    message(STATUS "Web client: built without the messaging core module (no core_wasm target)")
endif()

add_custom_command(
    OUTPUT "${ui_stamp}"
    COMMAND ${CMAKE_COMMAND} -E env ${ui_env} "${VELMOR_NPM}" run --silent build
    COMMAND ${CMAKE_COMMAND} -E touch "${ui_stamp}"
    WORKING_DIRECTORY "${ui_dir}"
    DEPENDS ${ui_depends}
    COMMENT "Building the web client into ${VELMOR_UI_DIST}"
    VERBATIM USES_TERMINAL)
add_custom_target(ui ALL DEPENDS "${ui_stamp}")

if(BUILD_TESTING)
    # A set of pages beside the program's (never part of it): built by `npm run <script>` into
    # <output>, with <out_variable> naming that directory for Vite, after the program's pages.
    function(velmor_add_test_pages target script output out_variable comment)
        set(stamp "${output}.stamp")
        add_custom_command(
            OUTPUT "${stamp}"
            COMMAND ${CMAKE_COMMAND} -E env ${ui_env} "${out_variable}=${output}"
                    "${VELMOR_NPM}" run --silent ${script}
            COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
            WORKING_DIRECTORY "${ui_dir}"
            DEPENDS "${ui_stamp}" ${ui_depends} ${ARGN}
            COMMENT "${comment} into ${output}"
            VERBATIM USES_TERMINAL)
        add_custom_target(${target} ALL DEPENDS "${stamp}")
    endfunction()

    # The kit's gallery page, for the screenshot step only.
    set(VELMOR_UI_GALLERY "${CMAKE_BINARY_DIR}/ui-gallery")
    file(GLOB gallery_sources CONFIGURE_DEPENDS "${ui_dir}/gallery/*")
    velmor_add_test_pages(ui_gallery build:gallery "${VELMOR_UI_GALLERY}" VELMOR_UI_GALLERY_OUT_DIR
        "Building the kit gallery" ${gallery_sources} "${ui_dir}/vite.gallery.config.ts")

    # The test-only pages (ui/harness/<name>/), for the browser tests and benchmarks.
    set(VELMOR_UI_HARNESS "${CMAKE_BINARY_DIR}/ui-harness")
    file(GLOB_RECURSE harness_sources CONFIGURE_DEPENDS "${ui_dir}/harness/*")
    velmor_add_test_pages(ui_harness build:harness "${VELMOR_UI_HARNESS}" VELMOR_UI_HARNESS_OUT_DIR
        "Building the test-only pages" ${harness_sources} "${ui_dir}/vite.harness.config.ts")

    add_test(NAME ui_unit COMMAND "${VELMOR_NPM}" run --silent test WORKING_DIRECTORY "${ui_dir}")
    if(TARGET core_wasm)
        # The core loader's and the device operations' tests run on the built module.
        set_tests_properties(ui_unit PROPERTIES ENVIRONMENT "VELMOR_CORE_WASM_FILE=${VELMOR_CORE_WASM_FILE}")
    endif()
    add_test(NAME ui_typecheck COMMAND "${VELMOR_NPM}" run --silent typecheck WORKING_DIRECTORY "${ui_dir}")
    # The built pages in Chromium under the page security policy; writes the screenshots.
    add_test(NAME ui_browser COMMAND "${VELMOR_NPM}" run --silent test:browser WORKING_DIRECTORY "${ui_dir}")
    set_tests_properties(ui_browser PROPERTIES
        ENVIRONMENT "VELMOR_WEB_HOST=${VELMOR_WEB_HOST};VELMOR_EMOJI_IMAGES=${VELMOR_EMOJI_IMAGES};VELMOR_UI_DIST=${VELMOR_UI_DIST};VELMOR_UI_GALLERY_DIST=${VELMOR_UI_GALLERY};VELMOR_UI_HARNESS_DIST=${VELMOR_UI_HARNESS};VELMOR_UI_SCREENSHOTS=${CMAKE_BINARY_DIR}/ui-screenshots;VELMOR_API_BASE=${VELMOR_API_BASE}"
        TIMEOUT 600)
endif()
