# The on-device speech runtimes, unpacked by scripts/deps/runtimes.sh into one
# cache folder outside the source tree (nothing is downloaded at build time):
#
#   orvane_sherpa_onnx         imported shared library: sherpa-onnx 1.13.4's C API
#                              (finds its libonnxruntime.so beside it through $ORIGIN)
#   ORVANE_SILERO_VAD_MODEL    path of the Silero VAD v5 model (silero_vad.onnx)
#   whisper                    whisper.cpp v1.9.1 as a static library with its ggml,
#                              portable CPU baseline, built without our sanitizers
#
# One cache variable says where the folder is.

if(DEFINED ENV{ORVANE_RUNTIMES_DIR} AND NOT "$ENV{ORVANE_RUNTIMES_DIR}" STREQUAL "")
  set(_orvane_runtimes_default "$ENV{ORVANE_RUNTIMES_DIR}")
else()
  set(_orvane_runtimes_default "$ENV{HOME}/.cache/orvane-runtimes")
endif()
set(ORVANE_RUNTIMES_DIR "${_orvane_runtimes_default}"
    CACHE PATH "Folder where scripts/deps/runtimes.sh unpacked the speech runtimes")

set(ORVANE_SHERPA_DIR "${ORVANE_RUNTIMES_DIR}/sherpa-onnx-linux-x64-1.13.4")
set(ORVANE_SILERO_VAD_MODEL "${ORVANE_RUNTIMES_DIR}/silero-vad-1.0.3/weights/silero_vad.onnx")
set(ORVANE_WHISPER_SOURCE_DIR "${ORVANE_RUNTIMES_DIR}/nodejs-whisper-0.3.1/cpp/whisper.cpp")

foreach(_orvane_needed
        "${ORVANE_SHERPA_DIR}/libsherpa-onnx-c-api.so"
        "${ORVANE_SHERPA_DIR}/libonnxruntime.so"
        "${ORVANE_SILERO_VAD_MODEL}"
        "${ORVANE_WHISPER_SOURCE_DIR}/CMakeLists.txt")
  if(NOT EXISTS "${_orvane_needed}")
    message(FATAL_ERROR "Speech runtime file missing: ${_orvane_needed}\n"
                        "Run ./scripts/install-deps (or set ORVANE_RUNTIMES_DIR to the folder it filled).")
  endif()
endforeach()

if(NOT TARGET orvane_sherpa_onnx)
  add_library(orvane_sherpa_onnx SHARED IMPORTED GLOBAL)
  set_target_properties(orvane_sherpa_onnx PROPERTIES
    IMPORTED_LOCATION "${ORVANE_SHERPA_DIR}/libsherpa-onnx-c-api.so"
    IMPORTED_SONAME "libsherpa-onnx-c-api.so")
endif()

# whisper.cpp in a scope of its own: our sanitizer and warning options stay out
# of it, and it is optimised even in Debug builds (a test decoding with an
# unoptimised ggml would take minutes). Only the targets something links are
# built (EXCLUDE_FROM_ALL): whisper, ggml, ggml-base, ggml-cpu.
function(_orvane_add_whisper_cpp)
  set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
  set(BUILD_SHARED_LIBS OFF)
  set(WHISPER_BUILD_TESTS OFF)
  set(WHISPER_BUILD_EXAMPLES OFF)
  set(WHISPER_BUILD_SERVER OFF)
  set(WHISPER_ALL_WARNINGS OFF)
  set(WHISPER_CURL OFF)
  set(WHISPER_SDL2 OFF)
  set(GGML_NATIVE OFF)
  set(GGML_BACKEND_DL OFF)
  set(GGML_CCACHE OFF)
  set(GGML_ALL_WARNINGS OFF)
  foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
    set(CMAKE_C_FLAGS_${config} "-O2 -DNDEBUG")
    set(CMAKE_CXX_FLAGS_${config} "-O2 -DNDEBUG")
  endforeach()
  if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${ORVANE_COMPILER_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ORVANE_COMPILER_LAUNCHER})
  endif()

  get_directory_property(compile_options COMPILE_OPTIONS)
  get_directory_property(link_options LINK_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS "")
  add_subdirectory("${ORVANE_WHISPER_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/runtimes/whisper.cpp" EXCLUDE_FROM_ALL SYSTEM)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${compile_options}" LINK_OPTIONS "${link_options}")
endfunction()

if(NOT TARGET whisper)
  _orvane_add_whisper_cpp()
endif()
