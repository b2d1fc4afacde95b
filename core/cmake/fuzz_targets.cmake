# Builds the libFuzzer targets (core/fuzz) with clang-16 in a sub-build and registers a short,
# bounded run of each with ctest (core_fuzz_<name>).
include(ExternalProject)

find_program(TW_CLANGXX16 clang++-16)
if(NOT TW_CLANGXX16)
    message(WARNING "clang++-16 missing: the core's fuzz targets are not built")
    return()
endif()
find_program(TW_FUZZ_CLANG clang-16 REQUIRED)

set(tw_fuzz_dir "${CMAKE_BINARY_DIR}/core-fuzz")
file(GLOB tw_fuzz_sources CONFIGURE_DEPENDS "${TW_CORE_DIR}/fuzz/*_fuzz.cpp")
set(tw_fuzz_binaries "")
foreach(source ${tw_fuzz_sources})
    get_filename_component(name "${source}" NAME_WE)
    list(APPEND tw_fuzz_binaries "${tw_fuzz_dir}/${name}")
endforeach()

ExternalProject_Add(core_fuzz_build
    SOURCE_DIR "${TW_CORE_DIR}/cmake/fuzz"
    BINARY_DIR "${tw_fuzz_dir}"
    CMAKE_ARGS
        "-DCMAKE_C_COMPILER=${TW_FUZZ_CLANG}"
        "-DCMAKE_CXX_COMPILER=${TW_CLANGXX16}"
        -DCMAKE_BUILD_TYPE=RelWithDebInfo
        "-DTW_CORE_DIR=${TW_CORE_DIR}"
        "-DTW_BEARSSL_DIR=${TW_BEARSSL_DIR}"
        "-DTW_LIBSODIUM_DIR=${TW_LIBSODIUM_DIR}"
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${tw_fuzz_binaries})
add_custom_target(core_fuzz ALL DEPENDS core_fuzz_build)

foreach(binary ${tw_fuzz_binaries})
    get_filename_component(name "${binary}" NAME)
    set(corpus "${tw_fuzz_dir}/corpus/${name}")
    file(MAKE_DIRECTORY "${corpus}")
    add_test(NAME core_${name} COMMAND "${binary}" -runs=20000 -seed=1 -max_len=4096 "${corpus}")
endforeach()
